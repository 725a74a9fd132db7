// Creating the temporary import table: the header of an empty table written into a file made
// exclusively.
#include "transfer/core/temporary_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/fd_io.h"
#include "tables/dbf_header.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/memo_file.h"

namespace rostelle {

namespace {

// How many table names are passed over whose memo name is taken.
constexpr int kMemoNameTries = 16;

}  // namespace

bool TemporaryTable::Create(const std::string& dir, const FieldList& fields) {
  bool has_memo = false;
  for (const FieldDescriptor& f : fields) has_memo = has_memo || f.type == FieldType::kMemo;
  ErrorRecord error;
  // A table name whose memo name is taken (by anything: it is never opened) stays held while
  // the next one is tried, so that each try gets a new name.
  std::vector<TempFile> passed;
  TempFile file;
  TempFile memo;
  for (int tries = 0;; ++tries) {
    file = TempFile::Create(dir, 'T', ".dbf", &error);
    if (!file.valid() || !has_memo) break;
    memo = TempFile::CreateAt(MemoNameFor(file.path()), &error);
    if (memo.valid() || errno != EEXIST || tries + 1 == kMemoNameTries) break;
    passed.push_back(std::move(file));
  }
  if (!file.valid() || (has_memo && !memo.valid())) {
    error.operation = "IMPORT";
    RaiseError(error);
    return false;
  }
  std::string bytes = EncodeDbfHeader(fields, 0);
  bytes.push_back(kDbfEndOfFile);
  if (!WriteAll(file.fd(), bytes)) {
    RaiseError(TableErrnoRecord(kEgWrite, "Write error", file.path(), errno, "IMPORT"));
    return false;
  }
  if (has_memo && !MemoFile::Create(memo.path(), &error, file.fd())) {
    error.operation = "IMPORT";
    RaiseError(error);
    return false;
  }
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) {
    RaiseError(TableErrnoRecord(kEgCreate, "Create error", file.path(), errno, "IMPORT"));
    return false;
  }
  // The descriptors stay open: they hold the files' life locks while the import reads them.
  file_ = std::move(file);
  memo_ = std::move(memo);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

bool TemporaryTable::NamesItsFile() const {
  struct stat st;
  return valid() && ::stat(path().c_str(), &st) == 0 && st.st_dev == device_ &&
         st.st_ino == inode_;
}

bool TemporaryTable::CheckOpened(Table& table) const {
  if (NamesItsFile()) return true;
  table.Close();
  RaiseError(TableErrorRecord(kEgOpen, "The temporary import table was replaced", path(), 0,
                              "IMPORT"));
  return false;
}

}  // namespace rostelle
