// The protected step: an error leaves the step at once, the caller gets the record, and the
// handler that was installed before is back afterwards in every case.
#include "shell/errors/protected_step.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/errors/traceback.h"

namespace rostelle {
namespace {

ErrorRecord OpenError(const std::string& file) {
  ErrorRecord record;
  record.gen_code = kEgOpen;
  record.os_code = kOsFileNotFound;
  record.sub_system = "DBFNTX";
  record.sub_code = 1001;
  record.description = "Open error";
  record.filename = file;
  record.can_default = true;
  return record;
}

// Installs a handler that counts what reaches it and answers kDefault.
class ProtectedStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetErrorHandler([this](const ErrorRecord&) {
      ++outer_calls_;
      return ErrorAction::kDefault;
    });
  }
  void TearDown() override { SetErrorHandler(std::move(previous_)); }

  // Raises an error through the current handler and says whether the handler returned.
  bool RaiseAndSeeIfHandled() {
    int before = outer_calls_;
    RaiseError(OpenError("after.dbf"));
    return outer_calls_ == before + 1;
  }

  int outer_calls_ = 0;
  ErrorHandler previous_;
};

TEST_F(ProtectedStepTest, AnErrorAbandonsTheStepAndHandsBackTheRecord) {
  bool reached_after_error = false;
  ErrorRecord error;
  bool finished = RunProtected(
      [&] {
        RaiseError(OpenError("velradd.dbf"));
        reached_after_error = true;
      },
      &error);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(reached_after_error) << "the step is left at the error";
  EXPECT_EQ(error.gen_code, kEgOpen);
  EXPECT_EQ(error.filename, "velradd.dbf");
  EXPECT_EQ(error.description, "Open error");
  EXPECT_EQ(outer_calls_, 0) << "the error never reached the handler outside";
  EXPECT_TRUE(RaiseAndSeeIfHandled()) << "the previous handler is back";
}

TEST_F(ProtectedStepTest, AFinishedStepLeavesTheRecordAloneAndRestoresTheHandler) {
  ErrorRecord error;
  error.description = "untouched";
  int runs = 0;
  EXPECT_TRUE(RunProtected([&] { ++runs; }, &error));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(error.description, "untouched");
  EXPECT_TRUE(RaiseAndSeeIfHandled());
}

TEST_F(ProtectedStepTest, NestedStepsEachRecoverTheirOwnError) {
  ErrorRecord inner_error, outer_error;
  bool inner_finished = true;
  bool outer_went_on = false;
  bool outer_finished = RunProtected(
      [&] {
        inner_finished = RunProtected([] { RaiseError(OpenError("inner.dbf")); }, &inner_error);
        outer_went_on = true;
        RaiseError(OpenError("outer.dbf"));
      },
      &outer_error);
  EXPECT_FALSE(inner_finished);
  EXPECT_TRUE(outer_went_on) << "the inner recovery runs, then the outer step goes on";
  EXPECT_FALSE(outer_finished);
  EXPECT_EQ(inner_error.filename, "inner.dbf");
  EXPECT_EQ(outer_error.filename, "outer.dbf");
  EXPECT_EQ(outer_calls_, 0);
  EXPECT_TRUE(RaiseAndSeeIfHandled());
}

TEST_F(ProtectedStepTest, OtherExceptionsPassThroughAndStillRestoreTheHandler) {
  EXPECT_THROW(RunProtected([] { throw std::runtime_error("not an error record"); }, nullptr),
               std::runtime_error);
  EXPECT_TRUE(RaiseAndSeeIfHandled());
}

TEST_F(ProtectedStepTest, TheGuardAloneRestoresTheHandlerWhenUnwound) {
  try {
    ProtectedStep guard;
    RaiseError(OpenError("guarded.dbf"));
    FAIL() << "MYERRORHAN returned";
  } catch (const StepAbandoned& abandoned) {
    EXPECT_EQ(abandoned.record().filename, "guarded.dbf");
  }
  EXPECT_TRUE(RaiseAndSeeIfHandled());
}

TEST_F(ProtectedStepTest, RoutinesLeftByTheAbandonedStepLeaveTheTraceback) {
  TRACE_ROUTINE("DOUSEABX");
  RunProtected(
      [] {
        TRACE_ROUTINE("XCHKSTRU");
        RaiseError(OpenError("x.dbf"));
      },
      nullptr);
  std::vector<TraceEntry> trace = CurrentTraceback();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].routine, "DOUSEABX");
}

TEST_F(ProtectedStepTest, StorageRetriesStopAtTheFirstErrorInsideAStep) {
  int attempts = 0;
  ErrorRecord error;
  EXPECT_FALSE(RunProtected(
      [&] {
        RunWithRetry([&](ErrorRecord* record) {
          ++attempts;
          *record = OpenError("retry.dbf");
          record->can_retry = true;
          return false;
        });
      },
      &error));
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(error.tries, 1);
}

}  // namespace
}  // namespace rostelle
