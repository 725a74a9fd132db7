// Drawing: device contexts on the retained surface of a window, pens, brushes, fonts, text,
// painting and scroll bars.
#ifndef ROSTELLE_PLATFORM_WIN_DRAWING_H_
#define ROSTELLE_PLATFORM_WIN_DRAWING_H_

#include "platform/win_types.h"

namespace win {

// Drawing goes to a retained surface per window, which Qt paints from; so what is drawn outside
// WM_PAINT (through GetDC) stays until it is drawn over.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
struct TEXTMETRIC {
  int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
  int tmAveCharWidth = 0, tmMaxCharWidth = 0;
};
struct SIZE {
  int cx = 0, cy = 0;
};

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // null rect: all
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL UpdateWindow(HWND window);  // sends WM_PAINT now when part of the window is invalid

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 1;
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 20;  // monospace; text drawn with it is OEM bytes
constexpr int ANSI_FIXED_FONT = 21;
constexpr int SYSTEM_FONT = 22;     // the default font of a device context
HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns the previous object of that kind
BOOL DeleteObject(HGDIOBJ object);             // stock objects are left alone

BOOL MoveTo(HDC dc, int x, int y);
BOOL LineTo(HDC dc, int x, int y);  // the end point is not drawn
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // current pen and brush

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0008;
constexpr UINT DT_NOPREFIX = 0x0010;
int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format);  // -1: NUL-ended
BOOL TextOut(HDC dc, int x, int y, const char* text, int length);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
DWORD GetTextExtent(HDC dc, const char* text, int length);  // MAKELONG(width, height)

constexpr int COLOR_WINDOW = 0;
constexpr int COLOR_WINDOWTEXT = 1;
constexpr int COLOR_BTNFACE = 2;
constexpr int COLOR_BTNSHADOW = 3;
constexpr int COLOR_GRAYTEXT = 4;
constexpr int COLOR_BTNTEXT = 5;
constexpr int COLOR_BTNHIGHLIGHT = 6;
COLORREF GetSysColor(int index);

// Scroll bars of a window made with WS_HSCROLL / WS_VSCROLL.
constexpr int SB_HORZ = 1;
constexpr int SB_VERT = 2;
constexpr WPARAM SB_LINEUP = 1;
constexpr WPARAM SB_LINEDOWN = 2;
constexpr WPARAM SB_PAGEUP = 3;
constexpr WPARAM SB_PAGEDOWN = 4;
constexpr WPARAM SB_THUMBPOSITION = 5;
constexpr WPARAM SB_THUMBTRACK = 6;
constexpr WPARAM SB_TOP = 7;
constexpr WPARAM SB_BOTTOM = 8;
constexpr WPARAM SB_ENDSCROLL = 9;
BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);  // returns the previous position
int GetScrollPos(HWND window, int bar);
BOOL GetScrollRange(HWND window, int bar, int* min, int* max);

// Grabs the window (with its children) as a PNG file. TRUE on success.
BOOL GrabWindow(HWND window, const char* png_path);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_DRAWING_H_
