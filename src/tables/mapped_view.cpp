// The mapped view and its guard against a file cut short under it: a bus error inside a copy
// jumps back out of the copy; any other goes on to the handler that was there before.
#include "tables/mapped_view.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace rostelle {
namespace {

// Set only around a copy; volatile and fenced, so that the stores around the copy stay where
// they are for the handler to see.
thread_local sigjmp_buf* volatile g_copy_jump = nullptr;
struct sigaction g_previous_bus_handler;
std::once_flag g_installed;

void OnBusError(int signal_number, siginfo_t* info, void* context) {
  if (g_copy_jump != nullptr) siglongjmp(*g_copy_jump, 1);
  const struct sigaction& previous = g_previous_bus_handler;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal_number);
  } else {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
  }
}

void InstallGuard() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;  // not blocked after the jump out
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &g_previous_bus_handler);
}

}  // namespace

bool MappedView::Map(int fd, uint64_t size) {
  Unmap();
  if (size == 0) return false;
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return false;
  std::call_once(g_installed, InstallGuard);
  data_ = static_cast<const char*>(data);
  size_ = size;
  return true;
}

void MappedView::Unmap() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

bool MappedView::Copy(uint64_t offset, size_t length, char* out) const {
  if (data_ == nullptr || offset > size_ || length > size_ - offset) return false;
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    g_copy_jump = nullptr;
    return false;
  }
  g_copy_jump = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(out, data_ + offset, length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_copy_jump = nullptr;
  return true;
}

}  // namespace rostelle
