// The command machine driven through the link's sequences: a print, a preview, an engine that
// is reused, and reports that cannot be opened or printed.
#include "engine/command_machine.h"

#include <gtest/gtest.h>

namespace rostelle::engine {
namespace {

using K = StepKind;

// Drives the state machine by hand, playing both the client that sends commands and the engine
// that reports outcomes. The tests compare whole step lists, so the order of the steps is checked
// along with their content. Outcome calls such as OpenFinished must follow their command, because
// the machine does no work itself and would otherwise stay in its earlier state.
std::vector<Step> Steps(const Reply& reply) { return reply.steps; }

TEST(CommandMachineTest, PrintSequence) {
  CommandMachine m;
  EXPECT_EQ(Steps(m.Execute("App.Hide")), (std::vector<Step>{{K::kHideWindow, ""}}));
  EXPECT_TRUE(m.hidden());
  EXPECT_EQ(Steps(m.Execute("Set.Title(Rostelle)")), (std::vector<Step>{{K::kSetTitle, "Rostelle"}}));
  // Nothing is open yet, so the command is accepted but there is no report to close.
  EXPECT_TRUE(Steps(m.Execute("Window.Close.All")).empty());
  EXPECT_EQ(Steps(m.Execute("File.Open(/home/u/R$101500.ret)")),
            (std::vector<Step>{{K::kOpenReport, "/home/u/R$101500.ret"}}));
  // An empty error means success; this call, not File.Open, moves the state to kOpen.
  EXPECT_EQ(Steps(m.OpenFinished("")), (std::vector<Step>{{K::kNotify, "Report.Opened"}}));
  EXPECT_EQ(m.state(), CommandMachine::State::kOpen);
  EXPECT_EQ(Steps(m.Execute("File.Print(0,0)")), (std::vector<Step>{{K::kPrintReport, ""}}));
  EXPECT_EQ(Steps(m.PrintFinished("")), (std::vector<Step>{{K::kNotify, "Report.Complete"}}));
  EXPECT_EQ(Steps(m.Execute("File.Exit")),
            (std::vector<Step>{{K::kNotify, "DOZAR.Close"}, {K::kExitProgram, ""}}));
  EXPECT_EQ(m.state(), CommandMachine::State::kEnded);
  EXPECT_TRUE(Steps(m.Execute("File.Print(0,0)")).empty());  // nothing after the end
}

TEST(CommandMachineTest, PreviewSequence) {
  CommandMachine m;
  m.Execute("Set.Title(Rostelle)");
  m.Execute("Window.Close.All");
  m.Execute("File.Open(/t/R$1.ret)");
  m.OpenFinished("");
  EXPECT_EQ(Steps(m.Execute("File.Preview")), (std::vector<Step>{{K::kShowPreview, ""}}));
  EXPECT_TRUE(Steps(m.PreviewShown("")).empty());
  EXPECT_EQ(m.state(), CommandMachine::State::kPreviewing);
  // The state stays kPreviewing here, which is why the PreviewClosed below still produces the
  // closing steps.
  EXPECT_TRUE(Steps(m.ClientGone()).empty());  // the preview stays for the user
  EXPECT_EQ(Steps(m.PreviewClosed()),
            (std::vector<Step>{{K::kNotify, "DOZAR.Close"}, {K::kExitProgram, ""}}));
}

TEST(CommandMachineTest, ReusedEngineClosesTheEarlierReport) {
  CommandMachine m;
  m.Execute("File.Open(a.ret)");
  m.OpenFinished("");
  // With a report open the same command gives a close step, unlike in the print sequence, where it
  // gave none.
  EXPECT_EQ(Steps(m.Execute("Window.Close.All")), (std::vector<Step>{{K::kCloseReport, ""}}));
  EXPECT_EQ(m.state(), CommandMachine::State::kIdle);
  m.Execute("File.Open(b.ret)");
  m.OpenFinished("");
  // No Window.Close.All is sent this time: File.Open puts the close step ahead of the open step by
  // itself. The lower-case name and the parentheses inside the path are tested along with it.
  EXPECT_EQ(Steps(m.Execute("file.open(c (copy).ret)")),
            (std::vector<Step>{{K::kCloseReport, ""}, {K::kOpenReport, "c (copy).ret"}}));
}

TEST(CommandMachineTest, FailuresShowNotifyAndEndTheConversation) {
  const std::string message = "The report definition x cannot be used: line 2: unknown key";
  {
    CommandMachine hidden;
    // Being hidden is what adds the fourth step, kExitProgram, to the failure.
    hidden.Execute("App.Hide");
    hidden.Execute("File.Open(x)");
    EXPECT_EQ(Steps(hidden.OpenFinished(message)),
              (std::vector<Step>{{K::kShowError, message},
                                 {K::kNotify, "Report.Error: " + message},
                                 {K::kEndConversation, ""},
                                 {K::kExitProgram, ""}}));
  }
  {
    CommandMachine shown;  // a preview's engine stays on screen
    shown.Execute("File.Open(x)");
    EXPECT_EQ(Steps(shown.OpenFinished(message)),
              (std::vector<Step>{{K::kShowError, message},
                                 {K::kNotify, "Report.Error: " + message},
                                 {K::kEndConversation, ""}}));
    EXPECT_EQ(shown.state(), CommandMachine::State::kIdle);
    // The failed open put the state back to kIdle, so printing fails at once, without a
    // kPrintReport step. Index 0 is the message box, 1 the notification and 2 the end of the
    // conversation.
    Reply print = shown.Execute("File.Print(0,0)");  // no report open
    ASSERT_FALSE(print.steps.empty());
    EXPECT_EQ(print.steps[0].kind, K::kShowError);
    EXPECT_EQ(print.steps[2].kind, K::kEndConversation);
  }
  {
    // Here the open succeeds and the print fails later, so the failure comes through PrintFinished
    // and not through OpenFinished.
    CommandMachine printing;
    printing.Execute("App.Hide");
    printing.Execute("File.Open(x)");
    printing.OpenFinished("");
    printing.Execute("File.Print(0,0)");
    std::vector<Step> steps = Steps(printing.PrintFinished("No printer is set up."));
    // An assertion that stops the test, since the indexes 1 and 3 below need all four steps.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1], (Step{K::kNotify, "Report.Error: No printer is set up."}));
    EXPECT_EQ(steps[3].kind, K::kExitProgram);
  }
}

TEST(CommandMachineTest, CommandsAreReadLeniently) {
  struct Case {
    const char* command;
    bool accepted;
    std::vector<Step> steps;
  } cases[] = {
      {"  app.hide \r\n", true, {{K::kHideWindow, ""}}},
      {"[Set.Title(Rostelle)]", true, {{K::kSetTitle, "Rostelle"}}},
      {"SET.TITLE()", true, {{K::kSetTitle, ""}}},
      {"File.Format(c:)", false, {}},
      {"File.Open(unclosed", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // A new machine for each row keeps one command from affecting the next, as app.hide would by
    // setting the hidden flag.
    CommandMachine m;
    Reply r = m.Execute(c.command);
    EXPECT_EQ(r.accepted, c.accepted) << c.command;
    EXPECT_EQ(r.steps, c.steps) << c.command;
  }
}

// Losing the client ends only a hidden engine, and without a notification, as nobody is left to
// read it. Closing the window of a visible engine does notify before the exit.
TEST(CommandMachineTest, AHiddenEngineEndsWhenItsClientGoes) {
  CommandMachine hidden;
  hidden.Execute("App.Hide");
  EXPECT_EQ(Steps(hidden.ClientGone()), (std::vector<Step>{{K::kExitProgram, ""}}));
  CommandMachine shown;
  EXPECT_TRUE(Steps(shown.ClientGone()).empty());
  EXPECT_EQ(Steps(shown.WindowClosed()),
            (std::vector<Step>{{K::kNotify, "DOZAR.Close"}, {K::kExitProgram, ""}}));
}

}  // namespace
}  // namespace rostelle::engine
