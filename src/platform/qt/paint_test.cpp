// Drawing: a status strip painted through GetDC outside WM_PAINT and checked pixel by pixel on a
// grab; WM_PAINT from the loop after invalidation; the OEM font; scroll bars.
#include <QImage>
#include <QScrollBar>

#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

// Exercises drawing, painting and scroll bars on a live window. The fixture registers a class
// whose procedure logs each message before DefWindowProc handles it, then shows a popup with a
// vertical scroll bar and pumps the loop. The tests draw through the public calls and compare
// pixels of a saved grab, or look at the messages in the log. That log is shared, so a test clears
// it just before the action whose messages it counts.
LRESULT PlainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Log().push_back({h, m, wp, lp});
  return DefWindowProc(h, m, wp, lp);
}

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kDark = RGB(128, 128, 128);

// Paints the record view's status bar the way the shell does: bar, panel edges, centred text.
void PaintStatusStrip(HWND window, const char* text) {
  RECT client;
  GetClientRect(window, &client);
  int right = client.right, bottom = client.bottom, top = bottom - 26;
  HDC dc = GetDC(window);
  COLORREF old_bk = SetBkColor(dc, kGrey);
  {
    HDC bar = GetDC(window);  // a second context of the same window, open at the same time
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN dark = CreatePen(PS_SOLID, 1, kDark);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HBRUSH grey = CreateSolidBrush(kGrey);
    HGDIOBJ old_pen = SelectObject(bar, black);
    Rectangle(bar, 0, top, right, bottom);
    // Starts one row below the top, so of the black outline only the top line survives; the fill
    // covers the other three sides.
    RECT fill{0, top + 1, right, bottom};
    FillRect(bar, &fill, grey);
    SelectObject(bar, dark);
    // The path starts at the bottom left, goes up and then right in dark grey. Changing the pen
    // keeps the current point, so the white lines go on down and back, which gives a sunken panel.
    MoveTo(bar, 10, bottom - 4);
    LineTo(bar, 10, top + 4);
    LineTo(bar, right - 10, top + 4);
    SelectObject(bar, white);
    LineTo(bar, right - 10, bottom - 4);
    LineTo(bar, 10, bottom - 4);
    // The old pen goes back in before the others are deleted, so the context does not hold a
    // deleted one.
    SelectObject(bar, old_pen);
    for (HGDIOBJ o : {black, dark, white, grey}) DeleteObject(o);
    ReleaseDC(window, bar);
  }
  RECT text_rect{10, top + 5, right - 11, top + 23};
  // Drawn through the outer context, whose grey background colour makes the opaque text box blend
  // with the fill.
  DrawText(dc, text, -1, &text_rect, DT_CENTER);
  SetBkColor(dc, old_bk);
  ReleaseDC(window, dc);
}

class PaintTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PlainProc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "PaintTestClass";
    RegisterClass(&wc);
    window_ = CreateWindow("PaintTestClass", "Paint", WS_POPUP | WS_VSCROLL, 0, 0, 300, 120,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    Pump();
  }
  void TearDown() override {
    PlatformTest::TearDown();
    UnregisterClass("PaintTestClass", nullptr);
  }
  // Converting to one fixed pixel format lets the tests compare exact colours. Each grab
  // overwrites the one before.
  QImage Grab() {
    std::string path = (dir_ / "grab.png").string();
    EXPECT_TRUE(GrabWindow(window_, path.c_str()));
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  }
  // QRgb keeps red in the higher byte and COLORREF in the lowest, so the channels are taken apart
  // and put together again.
  static COLORREF At(const QImage& image, int x, int y) {
    QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
  HWND window_ = nullptr;
};

TEST_F(PaintTest, StatusStripPixels) {
  PaintStatusStrip(window_, "Record         5 of        20");
  QImage image = Grab();
  RECT client;
  GetClientRect(window_, &client);
  int right = client.right, bottom = client.bottom, top = bottom - 26;
  // The image may be larger than the client area but not smaller, or the lookups below would fall
  // outside it.
  ASSERT_GE(image.width(), right);
  ASSERT_GE(image.height(), bottom);
  // Offsets follow PaintStatusStrip: for a client height of 120 the bar starts at row 94, and the
  // left edge runs from row 116 up to 98. The corner at the right end of row 98 must be white,
  // because the dark line stops one pixel before it and the white line starts on it.
  struct Pixel {
    const char* what;
    int x, y;
    COLORREF colour;
  } pixels[] = {
      {"above the bar", 5, top - 2, RGB(255, 255, 255)},
      {"top line", 5, top, RGB(0, 0, 0)},
      {"top line, right end", right - 1, top, RGB(0, 0, 0)},
      {"fill", 5, top + 2, kGrey},
      {"fill, bottom row", 5, bottom - 1, kGrey},
      {"left edge", 10, top + 12, kDark},
      {"left edge start", 10, bottom - 4, kDark},
      {"top edge", 50, top + 4, kDark},
      {"right edge", right - 10, top + 12, RGB(255, 255, 255)},
      {"right edge top (end point of the top edge, not drawn by it)", right - 10, top + 4,
       RGB(255, 255, 255)},
      {"bottom edge", 50, bottom - 4, RGB(255, 255, 255)},
      {"outside the panel", 8, top + 12, kGrey},
      {"below the panel", 50, bottom - 2, kGrey},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(At(image, p.x, p.y), p.colour) << p.what;
  // The text is dark on grey and centred within the text rectangle.
  int first = -1, last = -1;
  for (int x = 11; x < right - 11; ++x) {
    for (int y = top + 5; y < top + 23; ++y) {
      COLORREF c = At(image, x, y);
      // The limit of 100 on red picks out the dark parts of glyphs and leaves out both the fill
      // (192) and the dark edges (128).
      if (c != kGrey && GetRValue(c) < 100) {
        if (first < 0) first = x;
        last = x;
      }
    }
  }
  ASSERT_GE(first, 0) << "no text drawn";
  int centre = (10 + right - 11) / 2;
  // The tolerance of 3 pixels allows for rounding and for the blank margins of the first and last
  // glyph.
  EXPECT_LE(std::abs((first + last) / 2 - centre), 3) << first << ".." << last;
}

TEST_F(PaintTest, DrawingOutsidePaintIsRetainedAndPaintComesFromTheLoop) {
  PaintStatusStrip(window_, "kept");
  Grab();
  RECT client;
  GetClientRect(window_, &client);
  EXPECT_EQ(At(Grab(), 5, client.bottom - 26), RGB(0, 0, 0)) << "a second grab still shows it";
  Log().clear();
  RECT r{0, 0, 20, 20};
  // The invalid square is in the top left corner, away from the strip, so the strip must survive
  // the erase.
  InvalidateRect(window_, &r, TRUE);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(msg.hwnd, window_);
  DispatchMessage(&msg);
  // WM_PAINT comes back for as long as a window has an invalid region, so an empty queue shows
  // that the region was cleared.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "validated by DefWindowProc";
  EXPECT_EQ(At(Grab(), 5, client.bottom - 26), RGB(0, 0, 0)) << "only the invalid part erased";
  // UpdateWindow paints at once.
  InvalidateRect(window_, nullptr, FALSE);
  // Cleared after the invalidation, so the count covers only what UpdateWindow sends.
  Log().clear();
  UpdateWindow(window_);
  EXPECT_EQ(Only(WM_PAINT).size(), 1u);
}

TEST_F(PaintTest, OemFixedFontIsMonospaceAndMetricsAreSane) {
  HDC dc = GetDC(window_);
  SelectObject(dc, GetStockObject(OEM_FIXED_FONT));
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_GT(tm.tmHeight, 0);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GE(tm.tmExternalLeading, 0);
  // In a proportional font "iiii" is much narrower than "MMMM"; equal widths show that cells are
  // being counted.
  DWORD narrow = GetTextExtent(dc, "iiii", 4);
  DWORD wide = GetTextExtent(dc, "MMMM", 4);
  EXPECT_EQ(LOWORD(narrow), LOWORD(wide));
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "\xB3\xC4\xC2", 3)), 3 * tm.tmAveCharWidth)
      << "box-drawing bytes are one cell each";
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  TextOut(dc, 0, 0, "\xC4\xC4\xC4\xC4", 4);
  ReleaseDC(window_, dc);
  QImage image = Grab();
  int dark = 0;
  for (int x = 0; x < 4 * tm.tmAveCharWidth; ++x) {
    for (int y = 0; y < tm.tmHeight; ++y) dark += GetRValue(At(image, x, y)) < 128;
  }
  // Asks for dark pixels worth half the width of four cells: with an 8 pixel cell, at least 16
  // across 32 columns.
  EXPECT_GE(dark, 2 * tm.tmAveCharWidth) << "a horizontal line across the cells";
}

TEST_F(PaintTest, ScrollBarsKeepTheWindowsPosition) {
  SetScrollRange(window_, SB_VERT, 0, 100, FALSE);
  struct Case {
    int set, expected, previous;
  } cases[] = {{40, 40, 0}, {150, 100, 40}, {-5, 0, 100}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetScrollPos(window_, SB_VERT, c.set, TRUE), c.previous) << c.set;
    EXPECT_EQ(GetScrollPos(window_, SB_VERT), c.expected) << c.set;
  }
  SetScrollPos(window_, SB_VERT, 30, TRUE);
  auto* bar = WidgetOf(window_)->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  Log().clear();
  // Acts like a click on the lower arrow. PlainProc never calls SetScrollPos, so the position has
  // to stay at 30 and the slider has to match it.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  auto scrolls = Only(WM_VSCROLL);
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].wParam, SB_LINEDOWN);
  EXPECT_EQ(GetScrollPos(window_, SB_VERT), 30) << "the window decides where the thumb goes";
  EXPECT_EQ(bar->sliderPosition(), 30);
}

}  // namespace
}  // namespace win::testing
