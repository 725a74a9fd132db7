// The engine program's frame window (class "VRWRunFrame"): owns the DDE server, the command
// machine, the open report and its preview, and carries out the machine's steps. One per
// process, made by EngineWindow::Create on the GUI thread.
#ifndef ROSTELLE_ENGINE_ENGINE_WINDOW_H_
#define ROSTELLE_ENGINE_ENGINE_WINDOW_H_

#include <deque>
#include <memory>
#include <string>

#include "engine/command_machine.h"
#include "engine/dde_server.h"
#include "engine/report_renderer.h"
#include "platform/win.h"

namespace rostelle::engine {

class PreviewWidget;

inline constexpr char kFrameClass[] = "VRWRunFrame";
inline constexpr char kEngineTitle[] = "Report Engine";

class EngineWindow {
 public:
  // Registers the class and makes the frame, shown with `show`. Null when it cannot be made.
  static EngineWindow* Create(int show);
  static EngineWindow* Instance();

  win::HWND hwnd() const { return hwnd_; }
  const CommandMachine& machine() const { return machine_; }
  PreviewWidget* preview() const { return preview_; }

  // Runs a command as if a client had sent it (for tests and scripts).
  void RunCommand(const std::string& command);

 private:
  explicit EngineWindow(win::HWND hwnd);
  static win::LRESULT Proc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam);
  void Queue(const Reply& reply);
  void RunQueued();
  void Run(const Step& step);
  std::string OpenReport(const std::string& path);
  std::string PrintOpenReport();
  std::string ShowPreview();
  void CloseReport();
  void ClosePreview();
  void UpdateTitle();
  void LayoutPreview();
  void Exit();

  win::HWND hwnd_;
  DdeServer dde_;
  CommandMachine machine_;
  std::deque<Step> pending_;
  bool running_ = false;
  std::string title_ = kEngineTitle;
  std::unique_ptr<ReportRenderer> report_;
  PreviewWidget* preview_ = nullptr;  // owned by Qt's widget tree
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_ENGINE_WINDOW_H_
