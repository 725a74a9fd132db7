// The message queue: SendMessage, PostMessage and the calls a message loop is made of.
#ifndef ROSTELLE_PLATFORM_WIN_QUEUE_H_
#define ROSTELLE_PLATFORM_WIN_QUEUE_H_

#include "platform/win_types.h"

namespace win {

// SendMessage calls the window's procedure at once. PostMessage queues. GetMessage and
// PeekMessage first let Qt deliver its pending events, then return the oldest posted message,
// then a WM_PAINT for a window with an invalid area; GetMessage waits, PeekMessage does not
// (though from the third empty poll in a row on it waits a few milliseconds for Qt events, so a
// polling loop does not spin).
//
// What arrives how: input and window changes reach the procedures at once while Qt delivers
// its events (inside GetMessage/PeekMessage): WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_SETFOCUS,
// WM_KILLFOCUS, WM_SIZE, WM_MOVE, WM_HSCROLL, WM_VSCROLL, WM_SYSCOMMAND (close box, minimise
// button), WM_INITMENUPOPUP and the controls' WM_COMMAND notifications. Queued, so the loop sees
// them: WM_COMMAND of a chosen menu item, WM_PAINT, WM_QUIT, and WM_SETFOCUS to the owner when
// a window that had the focus is destroyed (wParam: the destroyed window).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);  // FALSE for WM_QUIT
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// Returns at once when a message or a paint is waiting; else sleeps until an event arrives
// (input, a posted message, a timer, a peer's message) and delivers it, taking no time while
// nothing happens. A loop that polls with PeekMessage calls it when a poll found nothing and
// what it waits for has not happened yet.
BOOL WaitMessage();
LRESULT DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);  // keys are translated as they arrive; always FALSE
// TRUE when `msg` belongs to `dialog` or its children (it is then dispatched). Tab, Enter and
// Esc are handled by the dialog manager as the keys arrive.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
void PostQuitMessage(int exit_code);
HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFF));

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_QUEUE_H_
