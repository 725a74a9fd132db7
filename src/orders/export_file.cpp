// Writing an export's file under a temporary name and renaming it into place.
#include "orders/export_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/temp_file.h"

namespace rostelle {

bool ExportThroughTemporary(Table& source, const std::string& final_path,
                            const std::function<bool(int fd)>& write) {
  auto fail = [&](const char* description, int gen_code, const std::string& file) {
    RaiseError(TableErrnoRecord(gen_code, description, file, errno, "COPY"));
    return false;
  };
  ErrorRecord error;
  TempFile temp = TempFile::Create(DirectoryOf(final_path), 'E', ".tmp", &error);
  if (!temp.valid()) {
    error.operation = "COPY";
    RaiseError(error);
    return false;
  }
  UniqueFd like(::open(source.path().c_str(), O_RDONLY | O_CLOEXEC));
  if (!like.valid() || !CopyFileMode(like.get(), temp.fd())) {
    return fail("Create error", kEgCreate, temp.path());
  }
  if (!write(temp.fd())) return false;
  if (::fsync(temp.fd()) != 0) return fail("Write error", kEgWrite, final_path);
  if (::rename(temp.path().c_str(), final_path.c_str()) != 0) {
    return fail("Rename error", kEgCreate, final_path);
  }
  temp.Keep();
  if (!SyncDirectory(final_path)) return fail("Write error", kEgWrite, final_path);
  return true;
}

}  // namespace rostelle
