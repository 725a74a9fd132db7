// Helpers shared by the platform tests and the dialogs' tests: the offscreen Qt platform, a
// message recorder, access to a window's widget, event pumping, clicks and typing into dialog
// controls, and a temporary directory per test.
#ifndef ROSTELLE_PLATFORM_QT_TEST_SUPPORT_H_
#define ROSTELLE_PLATFORM_QT_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"

namespace win::testing {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages recorded by the test procedures, oldest first.
std::vector<Seen>& Log();
// The recorded messages of one kind.
std::vector<Seen> Only(UINT message);
// WM_COMMAND messages recorded, leaving out EN_SETFOCUS / EN_KILLFOCUS (which every focus
// change brings) unless asked for.
enum class Focus { kLeaveOut, kKeep };
std::vector<Seen> CommandMessages(Focus focus = Focus::kLeaveOut);
// Their ids, in order, with their notification codes.
std::vector<std::pair<int, UINT>> Commands(Focus focus = Focus::kLeaveOut);

QWidget* WidgetOf(HWND window);  // the frame or control widget
void Pump();                     // lets Qt and the queue deliver everything pending

// The message boxes the scripted mode logged to `log_path` (ScriptStart), oldest first, each as
// "caption: text".
std::vector<std::string> LoggedBoxes(const std::string& log_path);

// True when the PNG picture at `path` shows something drawn: it loads and holds more than a few
// colours (a blank or failed grab is one flat colour).
bool PictureShowsDrawing(const std::filesystem::path& path);
// The darkest grey level of the pixels of `widget` inside `part` (all of it when empty): dark
// text shows near 0, greyed text at 100 or more.
int DarkestLevel(QWidget* widget, QRect part = QRect());

// A dialog's controls used as the user would: a mouse click on a button, emptying a box and then
// typing keys into it, and reading a control's text.
void Click(HWND dialog, int id);
void Type(HWND dialog, int id, const char* text);
std::string Text(HWND dialog, int id);

// What a user of the open `dialog` would see as faults of its layout, each a test failure naming
// `name`: a control reaching outside the dialog, two controls overlapping (a group box holds
// the controls wholly inside it), a caption wider than its control, two controls with the same
// mnemonic (the letter after "&", case-blind).
void ExpectSoundLayout(HWND dialog, const char* name);
// The ids of the dialog's controls in the order Tab visits them, from the first one made.
std::vector<int> TabOrder(HWND dialog);

// Clears the log and gives each test its own directory (also the Windows directory).
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir_;
};

// For tests that run a program's modal dialog in its own loop: an owner window for the dialog
// and a hidden driver window, whose posted messages carry the test's steps into whichever loop
// runs when they come up (the dialog's, once it is open). No timers are involved.
class DriverTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs `step` from the next loop that dispatches messages; steps run in the order queued.
  void Later(std::function<void()> step);
  // Runs `step` on the visible top-level window captioned `caption` once there is one, from the
  // loops that follow (a dialog opened by a step before comes up first).
  void WhenShown(const char* caption, std::function<void(HWND)> step);
  // The window captioned `caption`, if any is still open, is ended with `result` and fails the
  // test: its steps left it open. Queued after the steps of a run.
  void EndLeftOpen(const char* caption, int result);

  HWND owner_ = nullptr;   // "Owner", an overlapped window
  HWND driver_ = nullptr;  // "Driver", a hidden popup

 private:
  void StepOnceShown(const char* caption, std::function<void(HWND)> step, int waits);
};

}  // namespace win::testing

#endif  // ROSTELLE_PLATFORM_QT_TEST_SUPPORT_H_
