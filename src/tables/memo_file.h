// The memo file (.dbt) beside a table: memo texts of any length in fixed-size blocks, addressed
// by the block number that the record's M field holds. One MemoFile per open table; the table
// holds its append lock while a write allocates blocks, so writers never collide.
//
// Texts are never written over: a changed memo goes to new blocks at the end of the file and the
// record is then pointed at them, so a failed or interrupted write leaves the old text whole, and
// a block that two records share (other programs make such files) is never changed for both.
// The blocks left behind are reclaimed when the table is packed.
//
// dBASE III memo file (what we write):
//   block 0 is the header, 512 bytes:
//     offset 0   4 bytes  next free block number, little-endian
//     offset 16  1 byte   0x03
//     every other byte zero
//   a memo starts at the beginning of a block and runs over as many 512-byte blocks as it needs;
//   its text ends with 0x1A 0x1A (a reader stops at the first 0x1A); the rest of the last block
//   is zero. The file is next-free-block * 512 bytes long.
// dBASE IV memo file (read, and written in kind when a table has one):
//     offset 0   4 bytes  next free block number
//     offset 20  2 bytes  block size (512 when zero or unreasonable)
//   each memo block starts FF FF 08 00, then 4 bytes: the length of the memo including these 8
//   bytes, then the text.
// FoxPro memo file (.FPT, read only): described in xbase_dialect.h.
#ifndef ROSTELLE_TABLES_MEMO_FILE_H_
#define ROSTELLE_TABLES_MEMO_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/dbf_header.h"
#include "tables/error.h"
#include "tables/file_io.h"

namespace rostelle {

inline constexpr int kMemoBlockSize = 512;
inline constexpr char kMemoEnd = 0x1A;

class MemoFile {
 public:
  MemoFile() = default;

  // Creates (or empties) a dBASE III memo file at `path`. With `like_fd` (an open file, usually
  // the table's) the memo file takes its permission bits; otherwise the umask applies.
  static bool Create(const std::string& path, ErrorRecord* error, int like_fd = -1);

  bool Open(const std::string& path, MemoKind kind, Access access, ErrorRecord* error);
  void Close();
  bool is_open() const { return fd_.valid(); }
  const std::string& path() const { return path_; }
  int block_size() const { return block_size_; }

  // The memo text starting at `block` (0 means none and gives the empty text). A block beyond
  // the end of the file, or a text that runs off the end without its terminator, is an error.
  bool Read(uint32_t block, std::string* text, ErrorRecord* error) const;

  // Stores `text` in new blocks at the end of the file and sets *block to where it lives (0 for
  // the empty text, which writes nothing): the text first, then the header's next free block.
  // No existing block is written. The caller holds the table's append lock.
  bool Write(std::string_view text, uint32_t* block, ErrorRecord* error);

  // Flushes the memo file's data to disk (nothing for a read-only one).
  bool Sync(ErrorRecord* error);

 private:
  bool ReadNextFree(uint32_t* next, ErrorRecord* error) const;
  // The text of a .FPT block whose first bytes (`got` of them) are `head`.
  bool ReadFoxPro(const char* head, int64_t got, uint64_t offset, int64_t size,
                  std::string* text, ErrorRecord* error) const;
  ErrorRecord Failure(int gen_code, const std::string& description, int err = 0) const;

  UniqueFd fd_;
  std::string path_;
  MemoKind kind_ = MemoKind::kDbase3;
  Access access_ = Access::kReadWrite;
  int block_size_ = kMemoBlockSize;
};

// The block number an M field's ten bytes hold: blanks or zero give 0; false for anything that
// is not a number.
bool ParseMemoPointer(std::string_view bytes, uint32_t* block);
// The ten bytes for `block` (right-aligned digits, blanks for 0).
std::string FormatMemoPointer(uint32_t block);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_MEMO_FILE_H_
