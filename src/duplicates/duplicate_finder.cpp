// Blocking, scoring within blocks and joining matched pairs into groups.
#include "duplicates/duplicate_finder.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "duplicates/contact_text.h"
#include "tables/error.h"

namespace rostelle {
namespace {

// Blocks up to this size are compared pair by pair; a bigger one (a whole town under one
// postcode, a switchboard number) is sorted by name and each record compared with the next
// kWindow records only.
constexpr size_t kMaxBlock = 64;
constexpr size_t kWindow = 12;

uint64_t Hash(char kind, std::string_view text, uint64_t number) {
  uint64_t h = (kFnvOffset ^ static_cast<unsigned char>(kind)) * kFnvPrime;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
  for (int i = 0; i < 8; ++i) h = (h ^ ((number >> (8 * i)) & 0xff)) * kFnvPrime;
  return h;
}

struct BlockEntry {
  uint64_t block;
  uint32_t index;  // into the keys
  bool operator<(const BlockEntry& o) const {
    return block != o.block ? block < o.block : index < o.index;
  }
};

std::vector<BlockEntry> BlockEntries(const std::vector<ContactKey>& keys) {
  std::vector<BlockEntry> entries;
  entries.reserve(keys.size() * 3);
  for (uint32_t i = 0; i < keys.size(); ++i) {
    const ContactKey& k = keys[i];
    if (!k.postcode.empty()) entries.push_back({Hash('P', k.postcode, 0), i});
    // The same house of the same street under a name that sounds alike: a postcode mistyped.
    if (k.house != 0 && !k.last.empty()) {
      std::vector<std::string_view> street = StreetWords(k.street);
      std::string key = PhoneticKey(k.last);
      if (!street.empty()) key.append(street.front());
      entries.push_back({Hash('H', key, k.house), i});
    }
    for (size_t p = 0; p < k.phones.size(); ++p) {
      uint64_t phone = k.phones[p];
      // A number given twice in one record is one entry.
      if (phone != 0 && std::find(k.phones.begin(), k.phones.begin() + p, phone) ==
                            k.phones.begin() + p) {
        entries.push_back({Hash('T', "", phone), i});
      }
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

class UnionFind {
 public:
  explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  uint32_t Find(uint32_t x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void Join(uint32_t a, uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<uint32_t> parent_;
};

}  // namespace

std::pair<uint64_t, uint64_t> FingerprintPair(uint64_t a, uint64_t b) {
  return a <= b ? std::make_pair(a, b) : std::make_pair(b, a);
}

std::vector<DuplicateGroup> GroupDuplicates(const std::vector<ContactKey>& keys, int threshold,
                                            const NotDuplicatePairs& not_duplicates,
                                            FinderStats* stats) {
  FinderStats local;
  FinderStats& s = stats != nullptr ? *stats : local;
  s.records += keys.size();
  std::vector<BlockEntry> entries = BlockEntries(keys);
  std::vector<std::pair<uint32_t, uint32_t>> matches;  // indexes, smaller first
  auto compare = [&](uint32_t i, uint32_t j) {
    ++s.compared;
    if (ScorePair(keys[i], keys[j], false).score < threshold) return;
    if (!not_duplicates.empty() &&
        not_duplicates.count(FingerprintPair(keys[i].fingerprint, keys[j].fingerprint)) != 0) {
      return;
    }
    matches.emplace_back(std::min(i, j), std::max(i, j));
  };
  std::vector<uint32_t> block;
  for (size_t start = 0; start < entries.size();) {
    size_t end = start;
    block.clear();
    while (end < entries.size() && entries[end].block == entries[start].block) {
      block.push_back(entries[end++].index);
    }
    start = end;
    if (block.size() < 2) continue;
    if (block.size() <= kMaxBlock) {
      for (size_t x = 0; x < block.size(); ++x) {
        for (size_t y = x + 1; y < block.size(); ++y) compare(block[x], block[y]);
      }
      continue;
    }
    std::sort(block.begin(), block.end(), [&](uint32_t x, uint32_t y) {
      const ContactKey& a = keys[x];
      const ContactKey& b = keys[y];
      return a.last != b.last ? a.last < b.last : a.first != b.first ? a.first < b.first : x < y;
    });
    for (size_t x = 0; x < block.size(); ++x) {
      for (size_t y = x + 1; y < block.size() && y <= x + kWindow; ++y) compare(block[x], block[y]);
    }
  }
  std::sort(matches.begin(), matches.end());
  matches.erase(std::unique(matches.begin(), matches.end()), matches.end());

  UnionFind sets(keys.size());
  for (auto [i, j] : matches) sets.Join(i, j);
  std::map<uint32_t, DuplicateGroup> by_root;
  for (auto [i, j] : matches) {
    DuplicateGroup& g = by_root[sets.Find(i)];
    PairScore score = ScorePair(keys[i], keys[j], true);
    DuplicatePair pair{std::min(keys[i].recno, keys[j].recno),
                       std::max(keys[i].recno, keys[j].recno), score.score,
                       std::move(score.reasons)};
    g.score = std::max(g.score, pair.score);
    g.pairs.push_back(std::move(pair));
    for (uint32_t r : {keys[i].recno, keys[j].recno}) {
      if (std::find(g.records.begin(), g.records.end(), r) == g.records.end()) {
        g.records.push_back(r);
      }
    }
  }
  std::vector<DuplicateGroup> groups;
  groups.reserve(by_root.size());
  for (auto& [root, g] : by_root) {
    std::sort(g.records.begin(), g.records.end());
    std::sort(g.pairs.begin(), g.pairs.end(),
              [](const DuplicatePair& x, const DuplicatePair& y) {
                return x.a != y.a ? x.a < y.a : x.b < y.b;
              });
    groups.push_back(std::move(g));
  }
  std::sort(groups.begin(), groups.end(), [](const DuplicateGroup& x, const DuplicateGroup& y) {
    return x.records.front() < y.records.front();
  });
  return groups;
}

std::vector<ContactKey> ReadContactKeys(Table& table) {
  std::vector<ContactKey> keys;
  uint32_t remembered = table.RecordNumber();
  keys.reserve(table.RecordCount());
  {
    Table::SequentialScope walk(table);
    for (table.GoTop(); !table.eof(); table.Skip()) {
      if (table.Deleted()) continue;
      keys.push_back(MakeContactKey(table.format(), table.Record(), table.RecordNumber()));
    }
  }
  table.GoTo(remembered);
  return keys;
}

std::vector<DuplicateGroup> FindDuplicates(Table& table, int threshold,
                                           const NotDuplicatePairs& not_duplicates,
                                           FinderStats* stats) {
  return GroupDuplicates(ReadContactKeys(table), threshold, not_duplicates, stats);
}

}  // namespace rostelle
