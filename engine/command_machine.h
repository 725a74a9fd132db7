// The report engine's command state machine: takes the command texts a client sends over DDE
// and the outcomes of the work they start, and answers with the steps to carry out, in order
// (window changes, report work, notifications, the end of the conversation or of the program).
// Pure C++: it does no work itself, so it is tested alone by feeding it texts.
//
// Commands (names without regard to case; the argument runs to the last ')'):
//   App.Hide             hide the engine's window
//   Set.Title(text)      take `text` as the window title
//   Window.Close.All     close the open report (and its preview)
//   File.Open(path)      open the definition at `path`; "Report.Opened" once it is open
//   File.Print(a,b)      print the open report (the arguments are not used);
//                        "Report.Complete" once done
//   File.Preview         show the preview; "DOZAR.Close" when the user closes it, then the
//                        engine ends
//   File.Exit            "DOZAR.Close", then the engine ends
// A report that cannot be opened, printed or previewed: a message box, the notification
// "Report.Error: <message>", then the end of the conversation (WM_DDE_TERMINATE), so that a
// client waiting for "Report.Opened" or "Report.Complete" stops waiting. A hidden engine then
// ends; a visible one stays until the user closes it.
#ifndef ROSTELLE_ENGINE_COMMAND_MACHINE_H_
#define ROSTELLE_ENGINE_COMMAND_MACHINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace rostelle::engine {

inline constexpr char kNoteOpened[] = "Report.Opened";
inline constexpr char kNoteComplete[] = "Report.Complete";
inline constexpr char kNoteClose[] = "DOZAR.Close";
inline constexpr char kNoteErrorPrefix[] = "Report.Error: ";

enum class StepKind {
  kHideWindow,
  kSetTitle,         // text: the title
  kCloseReport,
  kOpenReport,       // text: the path; the outcome goes to OpenFinished
  kPrintReport,      // the outcome goes to PrintFinished
  kShowPreview,      // the outcome goes to PreviewShown; its closing to PreviewClosed
  kShowError,        // text: the message for the box
  kNotify,           // text: the notification
  kEndConversation,  // post WM_DDE_TERMINATE to the client
  kExitProgram,
};

struct Step {
  StepKind kind;
  std::string text;
  bool operator==(const Step&) const = default;
};

struct Reply {
  bool accepted = true;  // false: not a command of the engine (answered with a negative ack)
  std::vector<Step> steps;
};

class CommandMachine {
 public:
  enum class State { kIdle, kOpen, kPreviewing, kEnded };

  Reply Execute(std::string_view command);
  // Outcomes of the steps above; `error` empty on success.
  Reply OpenFinished(const std::string& error);
  Reply PrintFinished(const std::string& error);
  Reply PreviewShown(const std::string& error);
  Reply PreviewClosed();
  // The client ended the conversation (or died).
  Reply ClientGone();
  // The user closed the engine's window.
  Reply WindowClosed();

  State state() const { return state_; }
  bool hidden() const { return hidden_; }

 private:
  Reply Failure(const std::string& error);

  State state_ = State::kIdle;
  bool hidden_ = false;
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_COMMAND_MACHINE_H_
