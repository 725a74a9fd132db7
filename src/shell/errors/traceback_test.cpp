// The traceback stack: order, lines, unwinding and one stack per thread.
#include "shell/errors/traceback.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace rostelle {
namespace {

int g_outer_line = 0;
int g_inner_line = 0;

std::vector<TraceEntry> InnerRoutine() {
  TRACE_ROUTINE("DOGATHER"); g_inner_line = __LINE__;
  return CurrentTraceback();
}

std::vector<TraceEntry> OuterRoutine() {
  TRACE_ROUTINE("OPENDLGMOD"); g_outer_line = __LINE__;
  return InnerRoutine();
}

TEST(TracebackTest, InnermostRoutineComesFirstWithItsLine) {
  ASSERT_TRUE(CurrentTraceback().empty());
  std::vector<TraceEntry> trace;
  {
    TRACE_ROUTINE("MAIN");
    trace = OuterRoutine();
  }
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].routine, "DOGATHER");
  EXPECT_EQ(trace[0].line, g_inner_line);
  EXPECT_EQ(trace[1].routine, "OPENDLGMOD");
  EXPECT_EQ(trace[1].line, g_outer_line);
  EXPECT_EQ(trace[2].routine, "MAIN");
  EXPECT_TRUE(CurrentTraceback().empty()) << "every frame ends with its routine";
}

TEST(TracebackTest, TraceLineMovesOnlyTheInnermostFrame) {
  TRACE_ROUTINE("DOSCATTER");
  const int start = __LINE__ - 1;
  {
    TRACE_ROUTINE("XMESSAGE");
    TRACE_LINE(); const int marked = __LINE__;
    std::vector<TraceEntry> trace = CurrentTraceback();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].line, marked);
    EXPECT_EQ(trace[1].line, start);
  }
}

TEST(TracebackTest, AnExceptionLeavingRoutinesPopsTheirFrames) {
  TRACE_ROUTINE("DOUSEABX");
  try {
    TRACE_ROUTINE("XCHKSTRU");
    TRACE_ROUTINE("XGETCUR");
    throw std::runtime_error("left");
  } catch (const std::runtime_error&) {
  }
  std::vector<TraceEntry> trace = CurrentTraceback();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].routine, "DOUSEABX");
}

TEST(TracebackTest, EachThreadHasItsOwnStack) {
  TRACE_ROUTINE("MAIN");
  std::size_t seen_in_thread = 99;
  std::thread worker([&] {
    TRACE_ROUTINE("WORKER");
    seen_in_thread = CurrentTraceback().size();
  });
  worker.join();
  EXPECT_EQ(seen_in_thread, 1u);
  EXPECT_EQ(CurrentTraceback().size(), 1u);
}

}  // namespace
}  // namespace rostelle
