// A position in an index file: walking its entries in order, seeking, and ordinal positions.
// A cursor belongs to one IndexFile, which must outlive it. When the file changed since the
// cursor's last step (through any handle or process), the cursor first finds its entry again
// by (key, record number); if that entry is gone it stands on the next one.
#ifndef ROSTELLE_TABLES_INDEX_INDEX_CURSOR_H_
#define ROSTELLE_TABLES_INDEX_INDEX_CURSOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/index/index_file.h"

namespace rostelle {

class IndexCursor {
 public:
  explicit IndexCursor(IndexFile* index) : index_(index) {}

  // Each positioning call returns whether the cursor now stands on an entry. Running off
  // either end, an empty index or a reported failure leaves it not Valid().
  bool First();
  bool Last();
  // The first entry >= (key, recno); `key` must be key_length() long.
  bool Seek(std::string_view key, uint32_t recno);
  // The first entry whose key is >= `prefix`; returns true only when that key starts with it.
  bool SeekKey(std::string_view prefix);
  bool Next();
  bool Prev();
  // The entry at 1-based position `ordinal` (1..size()).
  bool GoToOrdinal(uint64_t ordinal);

  bool Valid() const { return valid_; }
  // The current entry; meaningful only while Valid().
  uint32_t recno() const { return recno_; }
  const std::string& key() const { return key_; }
  // Whether the cursor stands on an entry of the file as this handle last read it: nothing
  // changed since the cursor moved there.
  bool Unchanged() const;
  // 1-based position of the current entry among all entries; 0 when not Valid().
  uint64_t Ordinal();

 private:
  struct Step {
    std::shared_ptr<const Page> page;
    int index;  // item taken in this page
  };
  enum class Resync { kSame, kMovedForward, kPastEnd };

  // Runs `body` under the shared lock, guarded (IndexFile::Guard); false when it failed or
  // left the cursor off the entries. Defined in the .cpp, where every caller is.
  template <typename Body>
  bool Run(const char* operation, Body&& body);
  // Keeps the entry the running operation starts from (see RestoreSaved).
  void SaveEntry();
  void RestoreSaved();
  Resync Refind();
  void Invalidate();
  void PushRoot(bool rightmost);
  void PushChild(int index);
  void FillDown(bool rightmost);
  void Locate(std::string_view key, uint32_t recno);
  void LoadEntry();
  void StepForward();
  void StepBack();

  IndexFile* index_;
  std::vector<Step> path_;  // root first, leaf last
  bool valid_ = false;
  std::string key_;
  uint32_t recno_ = 0;
  uint64_t ordinal_ = 0;
  uint64_t counter_ = 0;  // the file's change counter when path_ was built
  // The entry at the start of the running operation.
  bool saved_valid_ = false;
  uint32_t saved_recno_ = 0;
  uint64_t saved_ordinal_ = 0;
  std::string saved_key_;
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_INDEX_INDEX_CURSOR_H_
