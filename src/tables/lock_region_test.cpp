// The open lock and the lock region: shared and exclusive opens meet in the region whatever
// the descriptors' access, a lock over the whole file is named, no lock of an open table covers
// its bytes, and copies that lock the earlier way (flock only) are met: beside them on a local
// disk, refused on a share. Also run with the locks of an NFS and an SMB share simulated.
#include "tables/lock_region.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

const FieldList kFields = {{"NAME", FieldType::kCharacter, 10, 0},
                           {"NOTE", FieldType::kMemo, 10, 0}};

class OpenLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.dbf");
    ASSERT_TRUE(Table::Create(path_, kFields));
    Table table;
    ASSERT_TRUE(table.Open(path_, OpenMode::kShared, Access::kReadWrite));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(table.AppendBlank());
  }
  UniqueFd Descriptor(Access access) const {
    return UniqueFd(::open(path_.c_str(), access == Access::kReadOnly ? O_RDONLY : O_RDWR));
  }
  bool network() const { return OnNetworkFileSystem(Descriptor(Access::kReadOnly).get()); }
  // The lock another description finds over [start, start + length), F_UNLCK when none.
  short LockOn(uint64_t start, uint64_t length) const {
    UniqueFd fd = Descriptor(Access::kReadWrite);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(start);
    lock.l_len = static_cast<off_t>(length);
    EXPECT_EQ(::fcntl(fd.get(), F_OFD_GETLK, &lock), 0);
    return lock.l_type;
  }

  testing::TempDir dir_;
  std::string path_;
};

const char* Name(OpenMode mode, Access access) {
  if (mode == OpenMode::kExclusive) return access == Access::kReadOnly ? "exclusive read-only"
                                                                       : "exclusive";
  return access == Access::kReadOnly ? "shared read-only" : "shared";
}

TEST_F(OpenLockTest, OpensMeetWhateverTheirDescriptorsAccess) {
  struct Case {
    OpenMode first_mode;
    Access first_access;
    OpenMode second_mode;
    Access second_access;
    OpenLockOutcome second;
  } cases[] = {
      {OpenMode::kShared, Access::kReadWrite, OpenMode::kShared, Access::kReadWrite,
       OpenLockOutcome::kHeld},
      {OpenMode::kShared, Access::kReadOnly, OpenMode::kShared, Access::kReadOnly,
       OpenLockOutcome::kHeld},
      {OpenMode::kShared, Access::kReadWrite, OpenMode::kExclusive, Access::kReadWrite,
       OpenLockOutcome::kInUse},
      {OpenMode::kShared, Access::kReadOnly, OpenMode::kExclusive, Access::kReadWrite,
       OpenLockOutcome::kInUse},
      {OpenMode::kExclusive, Access::kReadWrite, OpenMode::kShared, Access::kReadOnly,
       OpenLockOutcome::kInUse},
      {OpenMode::kExclusive, Access::kReadWrite, OpenMode::kShared, Access::kReadWrite,
       OpenLockOutcome::kInUse},
      {OpenMode::kExclusive, Access::kReadOnly, OpenMode::kExclusive, Access::kReadWrite,
       OpenLockOutcome::kInUse},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(Name(c.second_mode, c.second_access)) + " beside " +
                             Name(c.first_mode, c.first_access);
    UniqueFd first = Descriptor(c.first_access);
    UniqueFd second = Descriptor(c.second_access);
    OpenLock first_lock, second_lock;
    ASSERT_EQ(first_lock.Take(first.get(), c.first_mode), OpenLockOutcome::kHeld) << what;
    EXPECT_EQ(second_lock.Take(second.get(), c.second_mode), c.second) << what;
  }
}

TEST_F(OpenLockTest, AReadOnlyOpenLetsGoOfItsSlotWhenReleased) {
  UniqueFd reader = Descriptor(Access::kReadOnly);
  OpenLock reading;
  ASSERT_EQ(reading.Take(reader.get(), OpenMode::kShared), OpenLockOutcome::kHeld);
  EXPECT_EQ(LockOn(kOpenLockBase, kOpenSlots), F_WRLCK) << "a write lock, through a second fd";
  reading.Release();
  reader.Reset();
  UniqueFd writer = Descriptor(Access::kReadWrite);
  OpenLock exclusive;
  EXPECT_EQ(exclusive.Take(writer.get(), OpenMode::kExclusive), OpenLockOutcome::kHeld);
}

// A program that locks the whole file (LibreOffice's dBASE driver takes an fcntl write lock
// over the whole file; on a share, flock is such a lock) is named when it refuses an open.
TEST_F(OpenLockTest, ALockOverTheWholeFileIsNamed) {
  for (short type : {F_RDLCK, F_WRLCK}) {
    const char* what = type == F_RDLCK ? "read lock" : "write lock";
    UniqueFd other = Descriptor(Access::kReadWrite);
    struct flock whole = {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(other.get(), F_OFD_SETLK, &whole), 0) << what;
    for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
      std::vector<ErrorRecord> errors;
      ScopedErrorHandler handler([&](const ErrorRecord& e) {
        errors.push_back(e);
        return ErrorAction::kDefault;
      });
      Table table;
      EXPECT_FALSE(table.Open(path_, mode, Access::kReadWrite)) << what;
      EXPECT_TRUE(table.open_failed_for_sharing()) << what;
      ASSERT_EQ(errors.size(), 1u) << what;
      EXPECT_EQ(errors[0].os_code, kOsSharingViolation) << what;
      EXPECT_NE(errors[0].description.find(kWholeFileHolderText), std::string::npos)
          << what << ": " << errors[0].description;
    }
  }
}

// Whatever an open table holds (its open lock, a record lock, the header lock of a run of
// appends), another program finds no lock on the table's bytes.
TEST_F(OpenLockTest, NoLockOfAnOpenTableCoversItsBytes) {
  for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
    Table table;
    ASSERT_TRUE(table.Open(path_, mode, Access::kReadWrite));
    table.GoTo(2);
    ASSERT_TRUE(table.LockRecord());
    Table::AppendRun run(table);
    const bool shared = mode == OpenMode::kShared;
    const char* what = shared ? "shared" : "exclusive";
    EXPECT_EQ(LockOn(0, kLockBase), F_UNLCK) << what;
    // An exclusive open needs no record locks.
    EXPECT_EQ(LockOn(RecordLockOffset(2), 1), shared ? F_WRLCK : F_UNLCK) << what;
    EXPECT_EQ(LockOn(kHeaderLockOffset, 1), F_WRLCK) << what;
    // And the bytes read and write from another descriptor (refused on a share that enforces
    // locks, if any covered them).
    UniqueFd other = Descriptor(Access::kReadWrite);
    std::string bytes(4096, '\0');
    const ssize_t got = ::pread(other.get(), bytes.data(), bytes.size(), 0);
    ASSERT_GT(got, 32) << what;
    EXPECT_EQ(::pwrite(other.get(), bytes.data(), static_cast<size_t>(got), 0), got) << what;
  }
}

// Copies of the program that open with flock alone. On a local disk they share the table
// with this one (flock both ways); on a share their flock is a lock over the whole file, and
// each side refuses the other, this one saying why.
TEST_F(OpenLockTest, CopiesLockingWithFlockAloneAreMetOrRefused) {
  const bool share = network();
  struct Case {
    const char* what;
    int flock_op;
    OpenMode mode;
    OpenLockOutcome local, on_share;
  } earlier_first[] = {
      {"shared beside an earlier copy's shared open", LOCK_SH, OpenMode::kShared,
       OpenLockOutcome::kHeld, OpenLockOutcome::kWholeFileHolder},
      {"exclusive beside an earlier copy's shared open", LOCK_SH, OpenMode::kExclusive,
       OpenLockOutcome::kInUse, OpenLockOutcome::kWholeFileHolder},
      {"shared beside an earlier copy's exclusive open", LOCK_EX, OpenMode::kShared,
       OpenLockOutcome::kInUse, OpenLockOutcome::kWholeFileHolder},
  };
  for (const Case& c : earlier_first) {
    UniqueFd earlier = Descriptor(Access::kReadWrite);
    ASSERT_EQ(::flock(earlier.get(), c.flock_op | LOCK_NB), 0) << c.what;
    UniqueFd fd = Descriptor(Access::kReadWrite);
    OpenLock lock;
    EXPECT_EQ(lock.Take(fd.get(), c.mode), share ? c.on_share : c.local) << c.what;
  }
  struct Later {
    const char* what;
    OpenMode mode;
    int flock_op;
    bool local, on_share;  // whether the earlier copy's flock is granted
  } earlier_later[] = {
      {"an earlier copy's shared open beside a shared one", OpenMode::kShared, LOCK_SH, true,
       false},
      {"an earlier copy's exclusive open beside a shared one", OpenMode::kShared, LOCK_EX, false,
       false},
      {"an earlier copy's shared open beside an exclusive one", OpenMode::kExclusive, LOCK_SH,
       false, false},
  };
  for (const Later& c : earlier_later) {
    UniqueFd fd = Descriptor(Access::kReadWrite);
    OpenLock lock;
    ASSERT_EQ(lock.Take(fd.get(), c.mode), OpenLockOutcome::kHeld) << c.what;
    UniqueFd earlier = Descriptor(Access::kReadWrite);
    EXPECT_EQ(::flock(earlier.get(), c.flock_op | LOCK_NB) == 0, share ? c.on_share : c.local)
        << c.what;
  }
}

}  // namespace
}  // namespace rostelle
