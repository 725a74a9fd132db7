// Reading and appending the merge journal.
#include "duplicates/merge_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tables/file_io.h"

namespace rostelle {
namespace {

constexpr std::chrono::milliseconds kLockWait{3000};
constexpr std::chrono::milliseconds kLockPoll{5};

constexpr char kHeader[] =
    "# Rostelle merge journal. One entry a line, fields separated by one blank, the last the\n"
    "# CRC-32 (hex) of the line before it:\n"
    "#   M id kept recno=hex... plan=hex   a merge begins: the records as they were\n"
    "#   W id hex                          the merge is written: the kept record now\n"
    "#   U id                              the merge is undone\n"
    "#   N fingerprint fingerprint         two records are not duplicates\n"
    "# Lines with a wrong CRC are skipped.\n";

uint32_t Crc32(std::string_view data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : data) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
    out.push_back(digits[static_cast<unsigned char>(c) & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unhex(std::string_view hex, std::string* out) {
  if (hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]);
    int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

std::string Hex64(uint64_t value) {
  std::string bytes;
  for (int i = 7; i >= 0; --i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return Hex(bytes);
}

bool Number(std::string_view text, uint64_t* value, int base = 10) {
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

MergeEntry* MergeWithId(JournalContents* c, uint64_t id) {
  for (MergeEntry& m : c->merges) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

// One checked entry (its CRC already stripped); a malformed one is skipped.
void ParseEntry(std::string_view body, JournalContents* c) {
  std::vector<std::string_view> f = Fields(body);
  uint64_t id = 0;
  if (f[0] == "N" && f.size() == 3) {
    uint64_t a = 0, b = 0;
    if (Number(f[1], &a, 16) && Number(f[2], &b, 16)) c->not_duplicates.insert(FingerprintPair(a, b));
    return;
  }
  if (f.size() < 2 || !Number(f[1], &id) || id == 0 || id > 0xFFFFFFFFu) return;
  if (f[0] == "M" && f.size() >= 5) {
    MergeEntry m;
    m.id = static_cast<uint32_t>(id);
    uint64_t kept = 0;
    if (!Number(f[2], &kept)) return;
    m.kept = static_cast<uint32_t>(kept);
    for (size_t i = 3; i < f.size(); ++i) {
      size_t eq = f[i].find('=');
      if (eq == std::string_view::npos) return;
      std::string bytes;
      if (!Unhex(f[i].substr(eq + 1), &bytes)) return;
      if (f[i].substr(0, eq) == "plan") {
        m.planned = std::move(bytes);
        continue;
      }
      uint64_t recno = 0;
      if (!Number(f[i].substr(0, eq), &recno)) return;
      m.before.emplace_back(static_cast<uint32_t>(recno), std::move(bytes));
    }
    if (MergeWithId(c, id) == nullptr) c->merges.push_back(std::move(m));
    c->next_id = std::max<uint32_t>(c->next_id, static_cast<uint32_t>(id) + 1);
  } else if (f[0] == "W" && f.size() == 3) {
    MergeEntry* m = MergeWithId(c, id);
    if (m != nullptr) Unhex(f[2], &m->written);
  } else if (f[0] == "U" && f.size() == 2) {
    MergeEntry* m = MergeWithId(c, id);
    if (m != nullptr) m->undone = true;
  }
}


// Opens the journal without following a link; the file must be regular.
UniqueFd OpenJournal(const std::string& path, int flags, ErrorRecord* error) {
  UniqueFd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    *error = TableErrnoRecord(kEgOpen, "Open error", path, errno, "MERGE JOURNAL");
    return fd;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = TableErrorRecord(kEgOpen, "Open error: not a regular file", path, kOsAccessDenied,
                              "MERGE JOURNAL");
    return UniqueFd();
  }
  return fd;
}

bool ReadAll(int fd, const std::string& path, std::string* text, ErrorRecord* error) {
  int64_t size = FileSize(fd);
  if (size < 0) {
    *error = TableErrnoRecord(kEgRead, "Read error", path, errno, "MERGE JOURNAL");
    return false;
  }
  text->resize(static_cast<size_t>(size));
  int64_t got = size == 0 ? 0 : PreadAll(fd, text->data(), text->size(), 0);
  if (got != size) {
    *error = TableErrnoRecord(kEgRead, "Read error", path, errno, "MERGE JOURNAL");
    return false;
  }
  return true;
}

bool LockWithin(int fd, const std::string& path, ErrorRecord* error) {
  auto deadline = std::chrono::steady_clock::now() + kLockWait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      *error = TableErrnoRecord(kEgWrite, "Lock error", path, errno, "MERGE JOURNAL");
      return false;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
  return true;
}

}  // namespace

void ParseMergeJournal(std::string_view text, JournalContents* c) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;  // a line without its end was cut short
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#' || line.size() < 10) continue;
    std::string_view body = line.substr(0, line.size() - 9);
    uint64_t crc = 0;
    if (line[line.size() - 9] != ' ' || !Number(line.substr(line.size() - 8), &crc, 16)) continue;
    if (Crc32(body) != crc) continue;
    ParseEntry(body, c);
  }
}

std::string MergeJournalLine(std::string_view entry) {
  char crc[16];
  std::snprintf(crc, sizeof crc, " %08x\n", Crc32(entry));
  return std::string(entry) + crc;
}


std::string MergeJournalPath(const std::string& table_path) {
  std::string found = FindCompanion(table_path, ".mrj");
  return found.empty() ? CompanionName(table_path, ".mrj") : found;
}

bool ReadMergeJournal(const std::string& path, JournalContents* contents, ErrorRecord* error) {
  *contents = JournalContents();
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
  UniqueFd fd = OpenJournal(path, O_RDONLY, error);
  if (!fd.valid()) return false;
  std::string text;
  if (!ReadAll(fd.get(), path, &text, error)) return false;
  ParseMergeJournal(text, contents);
  return true;
}

bool AppendMergeJournal(const std::string& path,
                        const std::function<std::string(const JournalContents&)>& make,
                        ErrorRecord* error) {
  UniqueFd fd = OpenJournal(path, O_RDWR | O_CREAT, error);
  if (!fd.valid() || !LockWithin(fd.get(), path, error)) return false;
  std::string text;
  if (!ReadAll(fd.get(), path, &text, error)) return false;
  JournalContents contents;
  ParseMergeJournal(text, &contents);
  std::string out;
  if (text.empty()) out = kHeader;
  if (!text.empty() && text.back() != '\n') out.push_back('\n');
  out += MergeJournalLine(make(contents));
  if (!PwriteAll(fd.get(), out, text.size()) || ::fdatasync(fd.get()) != 0) {
    *error = TableErrnoRecord(kEgWrite, "Write error", path, errno, "MERGE JOURNAL");
    return false;
  }
  return true;
}

std::string MergeBeginEntry(uint32_t id, const MergeEntry& merge) {
  std::string line = "M " + std::to_string(id) + " " + std::to_string(merge.kept);
  for (const auto& [recno, bytes] : merge.before) {
    line += " " + std::to_string(recno) + "=" + Hex(bytes);
  }
  line += " plan=" + Hex(merge.planned);
  return line;
}

std::string MergeWrittenEntry(uint32_t id, const std::string& written) {
  return "W " + std::to_string(id) + " " + Hex(written);
}

std::string MergeUndoneEntry(uint32_t id) { return "U " + std::to_string(id); }

std::string NotDuplicatesEntry(uint64_t a, uint64_t b) {
  auto [x, y] = FingerprintPair(a, b);
  return "N " + Hex64(x) + " " + Hex64(y);
}

}  // namespace rostelle
