// Windows and the queue: class registration, handles (process, slot, generation), SendMessage
// against PostMessage, GetMessage/PeekMessage and WM_QUIT, destruction and the close request.
#include <unistd.h>

#include <QPointer>
#include <QWidget>

#include "platform/qt/message_queue.h"
#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

// The message is logged before it is handled, so messages that DefWindowProc sends in turn are
// logged after the one that caused them. The answer 77 for WM_USER lets a test tell a call that
// reached this procedure from the 0 SendMessage gives for a dead handle.
LRESULT RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Log().push_back({h, m, wp, lp});
  if (m == WM_USER) return 77;
  return DefWindowProc(h, m, wp, lp);
}

class WindowTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TestMain";
    // RegisterClass returns 0 for a taken name, so a "TestMain" left registered by an earlier test
    // stops the next one here, before its body runs.
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override {
    PlatformTest::TearDown();
    UnregisterClass("TestMain", nullptr);
  }
  // The 50 by 50 window at -150, -150 ends at -100, so all of it has negative coordinates. The
  // style lacks WS_VISIBLE, so it stays hidden until ShowWindow, and lacks WS_CHILD, so `owner`
  // becomes an owner rather than a parent.
  HWND Make(HWND owner = nullptr, const char* title = "Main") {
    return CreateWindow("TestMain", title, WS_OVERLAPPEDWINDOW, -150, -150, 50, 50, owner,
                        nullptr, nullptr, nullptr);
  }
  std::vector<UINT> Messages(HWND h) {
    std::vector<UINT> out;
    for (const Seen& s : Log()) {
      if (s.hwnd == h) out.push_back(s.message);
    }
    return out;
  }
};

TEST_F(WindowTest, ClassesRegisterOnceAndWithoutCase) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "testmain";
  EXPECT_EQ(RegisterClass(&wc), 0) << "names compare without case";
  wc.lpszClassName = "Edit";
  EXPECT_EQ(RegisterClass(&wc), 0) << "a control class";
  wc.lpszClassName = nullptr;
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_FALSE(UnregisterClass("NoSuchClass", nullptr));
}

TEST_F(WindowTest, HandlesCarryTheProcessAndGoStale) {
  HWND a = Make();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ProcessOfWindow(a), static_cast<DWORD>(getpid()));
  EXPECT_NE(LOWORD(reinterpret_cast<std::uintptr_t>(a)), 0);
  // MAKELONG(low word, 0) has the shape of a WM_COMMAND lParam with notification code 0; the full
  // handle, process and generation included, must come back from the low word alone.
  EXPECT_EQ(CommandWindow(MAKELONG(LOWORD(reinterpret_cast<std::uintptr_t>(a)), 0)), a);
  EXPECT_EQ(CommandWindow(0), nullptr);
  EXPECT_TRUE(IsWindow(a));
  EXPECT_TRUE(DestroyWindow(a));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(DestroyWindow(a));
  Pump();  // the record is freed; its slot may be used again
  HWND b = Make();
  // Even if b takes over a's slot, its generation differs, so the two values cannot be equal.
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindow(a)) << "a new window never revives an old handle";
  EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
  // Builds a handle by hand: the next process id in the high half, generation 1 and slot 5
  // (0x10005). The cast comes before the shift because a 32-bit int cannot be shifted by 32.
  HWND remote = reinterpret_cast<HWND>((static_cast<std::uintptr_t>(getpid() + 1) << 32) | 0x10005);
  EXPECT_FALSE(IsWindow(remote));
  EXPECT_EQ(SendMessage(remote, WM_USER, 0, 0), 0) << "no such process to deliver to";
  EXPECT_FALSE(PostMessage(remote, WM_USER, 0, 0));
}

TEST_F(WindowTest, SendCallsAtOncePostWaitsForTheLoop) {
  HWND h = Make();
  // Drops what creating the window logged, so the counts below cover only this test's messages.
  Log().clear();
  EXPECT_EQ(SendMessage(h, WM_USER, 1, 2), 77);
  ASSERT_EQ(Only(WM_USER).size(), 1u);
  PostMessage(h, WM_USER + 1, 10, 0);
  PostMessage(h, WM_USER + 2, 20, 0);
  PostMessage(nullptr, WM_USER + 3, 30, 0);  // for the loop itself
  EXPECT_TRUE(Only(WM_USER + 1).empty());
  MSG msg;
  // The filter skips the older WM_USER + 1. PM_NOREMOVE leaves the match queued, so the loop below
  // must still receive it in its proper place.
  ASSERT_TRUE(PeekMessage(&msg, h, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 20u) << "a filter picks out one message";
  std::vector<std::pair<UINT, WPARAM>> got;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Paint requests come from invalid areas, not from PostMessage, so they are dispatched but
    // kept out of the comparison.
    if (msg.message == WM_PAINT) {
      DispatchMessage(&msg);
      continue;
    }
    got.push_back({msg.message, msg.wParam});
    DispatchMessage(&msg);
  }
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_USER + 1, 10}, {WM_USER + 2, 20}, {WM_USER + 3, 30}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(Only(WM_USER + 1).size(), 1u);
  EXPECT_TRUE(Only(WM_USER + 3).empty()) << "a message for no window is not dispatched";
}

TEST_F(WindowTest, QuitEndsGetMessageWithItsCode) {
  HWND h = Make();
  PostMessage(h, WM_USER, 0, 0);
  PostQuitMessage(5);
  MSG msg;
  // The message posted before PostQuitMessage must come out first; only the next call returns
  // FALSE, and it still fills in `msg`, with the exit code in wParam.
  EXPECT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(WindowTest, DestroyReachesParentThenChildrenAndOwnedWindows) {
  HWND main = Make();
  HWND owned = Make(main, "Owned");
  HWND child = CreateWindow("TestMain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owned,
                            ControlId(7), nullptr, nullptr);
  // Taken while the handle is still valid. A QPointer becomes null when its widget is deleted,
  // which makes the deletion visible at the end of the test.
  QPointer<QWidget> main_widget = WidgetOf(main);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), owned);
  EXPECT_EQ(GetParent(owned), main);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  // Left in the queue on purpose: destroying its target must discard it, as the loop at the end
  // checks.
  PostMessage(owned, WM_USER, 0, 0);
  Log().clear();
  DestroyWindow(main);
  std::vector<HWND> destroyed;
  for (const Seen& s : Only(WM_DESTROY)) destroyed.push_back(s.hwnd);
  // Destroying main first destroys the window it owns: owned gets WM_DESTROY, then its child, and
  // main comes last.
  EXPECT_EQ(destroyed, (std::vector<HWND>{owned, child, main}));
  for (HWND h : {main, owned, child}) EXPECT_FALSE(IsWindow(h));

  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(msg.hwnd, owned);
  EXPECT_TRUE(main_widget.isNull()) << "the loop deletes a destroyed window's widgets";
}

TEST_F(WindowTest, CloseRequestIsASysCommandAndDefaultHandlingDestroys) {
  HWND h = Make();
  ShowWindow(h, SW_SHOWNA);
  Log().clear();
  // No pump follows, so the whole chain must run inside close(): the procedure passes
  // WM_SYSCOMMAND to DefWindowProc, which leads to WM_CLOSE, and that in turn to WM_DESTROY.
  WidgetOf(h)->close();
  std::vector<UINT> expected = {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
  EXPECT_EQ(Messages(h), expected);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, DestroyingTheFocusedWindowHandsTheFocusToItsOwner) {
  HWND main = Make();
  ShowWindow(main, SW_SHOWNA);
  HWND view = Make(main, "View");
  ShowWindow(view, SW_SHOWNORMAL);
  SetFocus(view);
  // Lets the events from showing and focusing the windows go by first, so that a WM_SETFOCUS seen
  // later comes from the destruction.
  Pump();
  Log().clear();
  DestroyWindow(view);
  MSG msg;
  bool focus_event = false;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Checks the messages taken from the queue, not the log, because the log would also hold a
    // WM_SETFOCUS sent straight to the procedure, which a program's loop never sees.
    focus_event = focus_event || (msg.hwnd == main && msg.message == WM_SETFOCUS);
    DispatchMessage(&msg);
  }
  EXPECT_TRUE(focus_event) << "the loop sees an event after the view is gone";
}

TEST_F(WindowTest, MinimisingTheOwnerHidesOwnedWindowsUntilRestored) {
  HWND main = Make();
  ShowWindow(main, SW_SHOWNA);
  HWND view = Make(main, "View");
  ShowWindow(view, SW_SHOWNORMAL);
  Log().clear();
  ShowWindow(main, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(main));
  EXPECT_FALSE(IsWindowVisible(view));
  ShowWindow(main, SW_RESTORE);
  EXPECT_FALSE(IsIconic(main));
  EXPECT_TRUE(IsWindowVisible(view));
  std::vector<WPARAM> sizes;
  for (const Seen& s : Only(WM_SIZE)) {
    if (s.hwnd == main) sizes.push_back(s.wParam);
  }
  // Only the first and last sizes are compared, so extra WM_SIZE messages in between are allowed.
  // The assertion also keeps front() and back() off an empty vector.
  ASSERT_GE(sizes.size(), 2u);
  EXPECT_EQ(sizes.front(), SIZE_MINIMIZED);
  EXPECT_EQ(sizes.back(), SIZE_RESTORED);
  // The user's minimise button asks the window first.
  Log().clear();
  // Changing the state on the Qt widget, not through ShowWindow, takes the user's path: the window
  // gets WM_SYSCOMMAND and is minimised because RecordingProc passes it on.
  WidgetOf(view)->setWindowState(Qt::WindowMinimized);
  auto sys = Only(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].hwnd, view);
  EXPECT_EQ(sys[0].wParam, SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(view)) << "DefWindowProc minimises it";
}

// A window's rectangle includes a nominal frame, so a placement the program derives from its
// client area and WM_MOVE gives the same window again.
TEST_F(WindowTest, PlacementRoundTripsThroughClientAreaAndMove) {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL;
  HWND h = CreateWindow("TestMain", "Table View of Velradd", style, 30, 30, 525, 200, nullptr,
                        nullptr, nullptr, nullptr);
  ShowWindow(h, SW_SHOWNORMAL);
  Pump();
  RECT outer, client;
  GetWindowRect(h, &outer);
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 30);
  EXPECT_EQ(outer.right - outer.left, 525);
  EXPECT_EQ(outer.bottom - outer.top, 200);
  GetClientRect(h, &client);
  // The thick frame takes 4 on each side, 8 in all, and the remaining 16 goes to the vertical
  // scroll bar, so the client width is 501. In height, 8 for the frame, 19 for the caption and 16
  // for the horizontal bar make 43, leaving 157.
  EXPECT_EQ(client.right + 24, 525);
  EXPECT_EQ(client.bottom + 43, 200);
  Log().clear();
  MoveWindow(h, 70, 50, 525, 200, TRUE);
  Pump();
  auto moves = Only(WM_MOVE);
  ASSERT_FALSE(moves.empty());
  // WM_MOVE carries the client area's origin: 70 + 4 = 74 across and 50 + 4 + 19 = 73 down. Taking
  // the frame off again gives the position passed to MoveWindow. The last move is used because
  // earlier ones may be intermediate.
  EXPECT_EQ(LOWORD(moves.back().lParam) - 4, 70);
  EXPECT_EQ(HIWORD(moves.back().lParam) - 23, 50);
}

TEST_F(WindowTest, DialogsOfAnOffScreenOwnerStayOnTheScreen) {
  HWND main = Make();  // at -150, -150 like the program's hidden main window
  ShowWindow(main, SW_SHOWNA);
  // Position 0, 0 is relative to the owner's client area, so without a correction the dialog would
  // open at negative screen coordinates.
  const DialogTemplate t{"Record view", 0, 0, 100, 50, "Helv", 8,
                         WS_POPUP | WS_CAPTION | WS_VISIBLE, {}};
  // A lambda without captures converts to a plain DLGPROC. It claims only WM_INITDIALOG and leaves
  // the rest to the dialog manager.
  HWND d = CreateDialog(nullptr, &t, main, [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
    return m == WM_INITDIALOG;
  });
  RECT r;
  ASSERT_TRUE(GetWindowRect(d, &r));
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_EQ(GetParent(d), main);
}

TEST_F(WindowTest, ShowTextMoveAndRects) {
  HWND h = Make();
  EXPECT_FALSE(IsWindowVisible(h));
  // The result is the earlier visibility, not success: FALSE on this first show, then TRUE when
  // the visible window is hidden.
  EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_EQ(GetWindowTextString(h), "Main");
  SetWindowText(h, "Address Book - VELRADD");
  EXPECT_EQ(GetWindowTextString(h), "Address Book - VELRADD");
  // The window is hidden by now and must still be found. A null argument matches anything, while
  // two given names must both match, so the right class with the wrong title finds nothing.
  EXPECT_EQ(FindWindow("testmain", nullptr), h);
  EXPECT_EQ(FindWindow(nullptr, "Address Book - VELRADD"), h);
  EXPECT_EQ(FindWindow("TestMain", "nothing"), nullptr);
  EXPECT_TRUE(IsWindowEnabled(h));
  EnableWindow(h, FALSE);
  EXPECT_FALSE(IsWindowEnabled(h));
  EnableWindow(h, TRUE);
  // The user value reads 0 until the program sets one.
  EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 0);
  SetWindowLong(h, GWL_USERDATA, 1234);
  EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 1234);
}

}  // namespace
}  // namespace win::testing
