// The program's side of the link with the report engine RAZEZUZU: one DDE conversation per Print
// or Preview, in which the engine opens the report definition file and prints or previews it.
// Each wait is a nested message loop, so the program's windows (the Print Records dialog among
// them) keep working; the engine ending the conversation or going away ends every wait.
//
// Sequence: INITIATE "RAZEZUZU"/"SYSTEM" (when nobody answers: start the engine and initiate
// "RAZEZUZU"/"System"), ADVISE "CARETEVENTS" (CF_TEXT), then EXECUTE "App.Hide" (printing only),
// "Set.Title(Rostelle)", "Window.Close.All", "File.Open(<path>)" awaiting "Report.Opened";
// printing: "File.Print(0,0)" awaiting "Report.Complete", "File.Exit" awaiting "DOZAR.Close";
// previewing: "File.Preview" awaiting "DOZAR.Close"; then TERMINATE.
#ifndef ROSTELLE_PRINT_ENGINE_LINK_H_
#define ROSTELLE_PRINT_ENGINE_LINK_H_

#include <string>
#include <vector>

#include "platform/win.h"

namespace rostelle {

inline constexpr char kEngineProgram[] = "RAZEZUZU";
inline constexpr char kEngineService[] = "RAZEZUZU";
inline constexpr char kEngineFrameClass[] = "VRWRunFrame";
inline constexpr char kEngineAdviseItem[] = "CARETEVENTS";

enum class EngineJob { kPrint, kPreview };
enum class Await { kNoWait, kNotification };

// One conversation: our client window, the engine's server window and the command blocks sent,
// freed together at the end.
struct Conversation {
  win::HWND client = nullptr;
  win::HWND server = nullptr;
  std::vector<win::HGLOBAL> blocks;
  bool ended = false;        // TERMINATE sent or received
  bool engine_gone = false;  // the engine ended it (TERMINATE from it)
};

// Runs the whole conversation for the definition file at `path`; returns when the engine has
// finished: true when it reported the print complete (a preview: when it was shown). Shows 9073
// when the engine cannot be started or goes away before the job is done without having told
// the user why itself (its "Report.Error" notification). Sets PrintBusy once the report is open
// and clears it at the end.
bool XPRINTIT(const std::string& path, win::HWND dialog, EngineJob job,
              const std::string& program_dir);

// Starts the engine from `program_dir`; true when WinExec gave 32 or more.
bool XSTARTCARE(const std::string& program_dir);

// Sends one command. With Await::kNotification, dispatches every other message until a
// notification beginning (without regard to case) with `awaited` comes, or the conversation
// ends. Returns false when the conversation has ended.
bool XDDEEXECUT(Conversation* conversation, const std::string& command, Await await,
                const std::string& awaited);

// Frees the conversation's command blocks.
void XFREEGLOBA(Conversation* conversation);

// Beeps and shows `text` with the caption "Error: Print/Preview Engine", owned by the focus.
void XERRORMSG(const std::string& text);

// How long an engine just started has to answer the start of conversation.
inline constexpr int kEngineStartMs = 20000;

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_ENGINE_LINK_H_
