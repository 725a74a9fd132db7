// An open table file and its memo file: header, record reads and writes, appends and the
// xBase lock scheme. The file layout is described in dbf_header.h and memo_file.h. Table (table.h)
// builds positioning and values on this; DbfFile knows nothing of visibility or orders.
//
// Locks, shared with other xBase programs (lock_region.h has the layout): opening takes the
// open lock without waiting; record n is locked at RecordLockOffset(n), the header (appends,
// memo allocation) at kHeaderLockOffset. All locks go when the file is closed.
#ifndef ROSTELLE_TABLES_DBF_FILE_H_
#define ROSTELLE_TABLES_DBF_FILE_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/dbf_header.h"
#include "tables/error.h"
#include "tables/field.h"
#include "tables/file_io.h"
#include "tables/lock_region.h"
#include "tables/mapped_view.h"
#include "tables/memo_file.h"
#include "tables/xbase_dialect.h"

namespace rostelle {

class DbfFile {
 public:
  DbfFile() = default;
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Creates an empty table (and its memo file, named by MemoNameFor, when a field has type M),
  // replacing a file of that name unless another program has it open. A new table file gets
  // the umask's mode; the memo file takes the table file's. Refused, with nothing written, when
  // a memo file of that name exists that another table may own (CompanionsShared).
  static bool Create(const std::string& path, const FieldList& fields, ErrorRecord* error);

  // Opens the table and its memo file. On a refusal because another program holds the table,
  // *sharing_refused is set (error: EG_OPEN with osCode 32). With `held_fd`, the table is the
  // file open there (already locked by the caller) instead of one opened afresh.
  bool Open(const std::string& path, OpenMode mode, Access access, ErrorRecord* error,
            bool* sharing_refused, int held_fd = -1);
  void Close();
  bool is_open() const { return fd_.valid(); }

  const std::string& path() const { return path_; }
  const DbfHeader& header() const { return header_; }
  const RecordFormat& format() const { return format_; }
  bool shared() const { return mode_ == OpenMode::kShared; }
  bool read_only() const { return access_ == Access::kReadOnly; }
  const MemoFile& memo() const { return memo_; }
  // The table of another xBase program, opened read-only, whose records every read translates
  // (xbase_dialect.h); kNone for the tables read as they are.
  XbaseDialect dialect() const { return dialect_.dialect; }

  // The record count last read from the header, never more than the file holds.
  uint32_t record_count() const { return count_; }
  // Whether the header claimed more records than the file holds (the count was cut down).
  bool count_clamped() const { return count_clamped_; }
  // Re-reads the record count from the header (another program may have appended).
  bool RefreshCount(ErrorRecord* error);

  // Reads `count` records from `first` into `buffer` (count * record length bytes).
  bool ReadRecords(uint32_t first, uint32_t count, char* buffer, ErrorRecord* error) const;
  // Reads record `recno` through a view of the file in memory (made or grown as needed), for a
  // walk that reads many records in no order; false when the view cannot serve it (the caller
  // reads the file instead). DropView ends the view.
  bool ReadRecordMapped(uint32_t recno, char* buffer);
  void DropView() {
    view_.Unmap();
    view_refused_ = false;
  }
  // Writes the whole of record `recno` in one write. When that fails, `before` (the record as
  // stored) is written back as far as it goes, so a partly made write does not stay.
  bool WriteRecord(uint32_t recno, std::string_view record, std::string_view before,
                   ErrorRecord* error);
  // Appends `record` under the header lock: re-reads the count, writes the record with the
  // end-of-file byte after it in one write, then the new count. When a write fails, the bytes it
  // covered are put back and the file cut to its old size. *recno is the new record's number.
  bool Append(std::string_view record, uint32_t* recno, ErrorRecord* error);
  // Allocates the space of the next record ahead, so that a full disk refuses an append before
  // anything of it (its memo texts included) is written.
  bool ReserveAppend(ErrorRecord* error);

  bool ReadMemo(uint32_t block, std::string* text, ErrorRecord* error) const;
  // Stores a memo text in new blocks under the header lock; *block is where it lives (0 for
  // none). No block already in the memo file is written.
  bool WriteMemo(std::string_view text, uint32_t* block, ErrorRecord* error);

  // A run of appends under one hold of the header lock: while held, the appends and memo
  // allocations take no lock of their own and the count is read from the header once (nobody
  // else can append meanwhile). Holds nest; false (nothing held) when the lock was not had in
  // time, and the appends then lock one by one as usual.
  bool BeginHeldAppends();
  void EndHeldAppends();

  // Record locks; false when another holder has it (errno EAGAIN) or on failure.
  bool LockRecord(uint32_t recno);
  void UnlockRecord(uint32_t recno);

  // Flushes the table and memo file to disk (fdatasync of both).
  bool Sync(ErrorRecord* error);
  // fstat of the table file; false with errno on failure.
  bool Stat(struct stat* st) const;

 private:
  friend class HeaderLock;
  ErrorRecord Failure(int gen_code, const std::string& description, int err = 0) const;
  // Fills *error for a header lock not had in time; false.
  bool LockFailure(ErrorRecord* error) const;
  bool ReadCountFromDisk(uint32_t* count, ErrorRecord* error);
  // Reads the header of a table that is not dBASE III; false with *error.
  bool OpenDialect(std::string_view bytes, std::string problem, ErrorRecord* error);
  uint64_t RecordOffset(uint32_t recno) const {
    return header_.header_length + static_cast<uint64_t>(recno - 1) * header_.record_length;
  }

  UniqueFd fd_;
  OpenLock open_lock_;
  std::string path_;
  OpenMode mode_ = OpenMode::kShared;
  Access access_ = Access::kReadWrite;
  DbfHeader header_;
  RecordFormat format_;
  MemoFile memo_;
  uint32_t count_ = 0;
  uint32_t size_limit_ = 0;  // records the file held when last measured
  bool count_clamped_ = false;
  uint64_t end_mark_at_ = 0;   // where this handle's last append put the end-of-file byte
  int held_appends_ = 0;       // nesting of BeginHeldAppends: the header lock is held
  bool count_read_in_hold_ = false;  // the count was read since the hold began
  MappedView view_;            // for ReadRecordMapped
  bool view_refused_ = false;  // the system would not map the file during this walk
  DialectLayout dialect_;      // how a foreign table's records translate
  std::string stored_;         // one stored record of a foreign table, for ReadRecordMapped
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_DBF_FILE_H_
