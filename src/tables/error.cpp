// The handler hook of the storage core and the errno mapping.
#include "tables/error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace rostelle {
namespace {

ErrorHandler& CurrentHandler() {
  static ErrorHandler handler;
  return handler;
}

}  // namespace

int OsCodeFromErrno(int err) {
  switch (err) {
    case 0: return kOsNone;
    case ENOENT: return kOsFileNotFound;
    case ENOTDIR: return kOsPathNotFound;
    case EMFILE:
    case ENFILE: return kOsTooManyFiles;
    case EACCES:
    case EPERM: return kOsAccessDenied;
    case EBADF: return kOsInvalidHandle;
    case ENOMEM: return kOsInsufficientMemory;
    case EROFS: return kOsWriteProtected;
    case ESPIPE: return kOsSeekError;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return kOsWriteFault;
    case EIO: return kOsReadFault;
    case EWOULDBLOCK: return kOsLockViolation;
    case EEXIST: return kOsFileExists;
    case EINVAL: return kOsInvalidParameter;
    default: return kOsGeneralFailure;
  }
}

TableError::TableError(ErrorRecord record) : record_(std::move(record)) {
  what_ = DescribeError(record_);
}

ErrorHandler SetErrorHandler(ErrorHandler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}

ErrorAction RaiseError(const ErrorRecord& record) {
  const ErrorHandler& handler = CurrentHandler();
  if (!handler) throw TableError(record);
  return handler(record);
}

bool RunWithRetry(const std::function<bool(ErrorRecord* record)>& attempt) {
  for (int tries = 1;; ++tries) {
    ErrorRecord record;
    if (attempt(&record)) return true;
    record.tries = tries;
    if (RaiseError(record) != ErrorAction::kRetry) return false;
  }
}

std::string DescribeError(const ErrorRecord& record) {
  std::string text = record.description.empty() ? "Error" : record.description;
  if (!record.filename.empty()) {
    text += ": " + record.filename;
  } else if (!record.operation.empty()) {
    text += ": " + record.operation;
  }
  if (record.os_code != 0) {
    text += " (DOS Error " + std::to_string(record.os_code);
    if (record.os_errno != 0) text += ": " + std::string(std::strerror(record.os_errno));
    text += ")";
  } else if (record.os_errno != 0) {
    text += " (" + std::string(std::strerror(record.os_errno)) + ")";
  }
  return text;
}

}  // namespace rostelle
