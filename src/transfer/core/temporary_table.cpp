// Creating the temporary import table: the header of an empty table written into a file made
// exclusively.
#include "transfer/core/temporary_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/fd_io.h"
#include "tables/dbf_header.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/memo_file.h"

namespace rostelle {

bool TemporaryTable::Create(const std::string& dir, const FieldList& fields) {
  ErrorRecord error;
  TempFile file = TempFile::Create(dir, 'T', ".dbf", &error);
  if (!file.valid()) {
    error.operation = "IMPORT";
    RaiseError(error);
    return false;
  }
  const bool has_memo = std::any_of(fields.begin(), fields.end(), [](const FieldDescriptor& f) {
    return f.type == FieldType::kMemo;
  });
  TempFile memo;
  if (has_memo) {
    memo = TempFile::CreateAt(MemoNameFor(file.path()), &error);
    if (!memo.valid() || !MemoFile::Create(memo.path(), &error)) {
      error.operation = "IMPORT";
      RaiseError(error);
      return false;
    }
  }
  std::string bytes = EncodeDbfHeader(fields, 0);
  bytes.push_back(kDbfEndOfFile);
  if (!WriteAll(file.fd(), bytes)) {
    RaiseError(TableErrnoRecord(kEgWrite, "Write error", file.path(), errno, "IMPORT"));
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
