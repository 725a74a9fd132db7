// The command texts parsed and mapped to steps.
#include "engine/command_machine.h"

#include "base/ascii.h"

namespace rostelle::engine {

// Turns a command text into steps but carries none of them out; the caller does the work and
// reports its outcome, which moves the state on. The text is trimmed, freed of one pair of square
// brackets and split into a lower-cased name and an argument. File.Open leaves the state at kIdle
// until OpenFinished reports success, so a print sent before that fails. Once the state is kEnded,
// no more steps are given out.
Reply CommandMachine::Execute(std::string_view command) {
  command = TrimAscii(command);
  // The client may bracket a command as a DDE macro: "[File.Exit]".
  if (command.size() >= 2 && command.front() == '[' && command.back() == ']') {
    command = TrimAscii(command.substr(1, command.size() - 2));
  }
  std::string name;
  std::string argument;
  // The argument runs from the first '(' to the last ')', so "File.Open(c (copy).ret)" yields "c
  // (copy).ret"; text after the last ')' is dropped.
  size_t open = command.find('(');
  if (open == std::string_view::npos) {
    name = AsciiLowerText(TrimAscii(command));
  } else {
    size_t close = command.rfind(')');
    if (close == std::string_view::npos || close < open) return {false, {}};
    name = AsciiLowerText(TrimAscii(command.substr(0, open)));
    argument = std::string(command.substr(open + 1, close - open - 1));
  }
  Reply reply;
  // After the end a well-formed command counts as accepted, even with an unknown name, but gives
  // no steps.
  if (state_ == State::kEnded) return reply;
  if (name == "app.hide") {
    hidden_ = true;
    reply.steps.push_back({StepKind::kHideWindow, {}});
  } else if (name == "set.title") {
    reply.steps.push_back({StepKind::kSetTitle, argument});
  } else if (name == "window.close.all") {
    if (state_ != State::kIdle) reply.steps.push_back({StepKind::kCloseReport, {}});
    state_ = State::kIdle;
  } else if (name == "file.open") {
    if (state_ != State::kIdle) reply.steps.push_back({StepKind::kCloseReport, {}});
    state_ = State::kIdle;
    reply.steps.push_back({StepKind::kOpenReport, std::string(TrimAscii(argument))});
  } else if (name == "file.print") {
    if (state_ == State::kIdle) return Failure("No report is open to print.");
    reply.steps.push_back({StepKind::kPrintReport, {}});
  } else if (name == "file.preview") {
    if (state_ == State::kIdle) return Failure("No report is open to preview.");
    // While a preview is already showing, the command is accepted without steps. Clearing hidden_
    // here means that a preview that then fails does not end the program.
    if (state_ == State::kOpen) {
      hidden_ = false;
      reply.steps.push_back({StepKind::kShowPreview, {}});
    }
  } else if (name == "file.exit") {
    state_ = State::kEnded;
    reply.steps.push_back({StepKind::kNotify, kNoteClose});
    reply.steps.push_back({StepKind::kExitProgram, {}});
  } else {
    reply.accepted = false;
  }
  return reply;
}

// The notification must come before the end of the conversation, which carries it. A visible
// engine keeps its state, so a failed print leaves the report open for another try.
Reply CommandMachine::Failure(const std::string& error) {
  Reply reply;
  reply.steps.push_back({StepKind::kShowError, error});
  reply.steps.push_back({StepKind::kNotify, kNoteErrorPrefix + error});
  reply.steps.push_back({StepKind::kEndConversation, {}});
  if (hidden_) {
    state_ = State::kEnded;
    reply.steps.push_back({StepKind::kExitProgram, {}});
  }
  return reply;
}

Reply CommandMachine::OpenFinished(const std::string& error) {
  if (state_ == State::kEnded) return {};
  if (!error.empty()) {
    state_ = State::kIdle;
    return Failure(error);
  }
  state_ = State::kOpen;
  return {true, {{StepKind::kNotify, kNoteOpened}}};
}

Reply CommandMachine::PrintFinished(const std::string& error) {
  if (state_ == State::kEnded) return {};
  if (!error.empty()) return Failure(error);
  return {true, {{StepKind::kNotify, kNoteComplete}}};
}

Reply CommandMachine::PreviewShown(const std::string& error) {
  if (state_ == State::kEnded) return {};
  if (!error.empty()) return Failure(error);
  state_ = State::kPreviewing;
  return {};
}

// Does nothing outside kPreviewing, so a closing reported after Window.Close.All has reset the
// state to kIdle does not end the engine.
Reply CommandMachine::PreviewClosed() {
  if (state_ != State::kPreviewing) return {};
  state_ = State::kEnded;
  return {true, {{StepKind::kNotify, kNoteClose}, {StepKind::kExitProgram, {}}}};
}

Reply CommandMachine::ClientGone() {
  // A preview stays for the user; a hidden engine has no one left to serve.
  if (state_ == State::kPreviewing || state_ == State::kEnded || !hidden_) return {};
  state_ = State::kEnded;
  return {true, {{StepKind::kExitProgram, {}}}};
}

Reply CommandMachine::WindowClosed() {
  if (state_ == State::kPreviewing) return PreviewClosed();
  if (state_ == State::kEnded) return {};
  state_ = State::kEnded;
  return {true, {{StepKind::kNotify, kNoteClose}, {StepKind::kExitProgram, {}}}};
}

}  // namespace rostelle::engine
