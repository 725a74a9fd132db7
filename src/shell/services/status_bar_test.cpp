// The status bar: the record-position texts character for character, and the painted bar
// checked pixel by pixel on a grab of a window of known size.
#include "shell/services/status_bar.h"

#include <QImage>

#include "platform/qt/test_support.h"
#include "shell/services/shell_services.h"

namespace rostelle {
namespace {

TEST(RecordPositionText, Cases) {
  struct Case {
    const char* what;
    bool new_record;
    std::uint32_t record, count;
    bool deleted;
    const char* text;
  } cases[] = {
      {"record 5 of 20", false, 5, 20, false, "Record         5 of        20"},
      {"empty table", true, 0, 0, false, "Record         1 of         1  is a new record"},
      {"new record after 7", true, 3, 7, false, "Record         8 of         8  is a new record"},
      {"deleted record", false, 2, 9, true,
       "Record         2 of         9  is marked for deletion"},
      {"new on a deleted one", true, 2, 9, true, "Record        10 of        10  is a new record"},
      {"ten digits", false, 1234567890u, 1234567890u, false, "Record1234567890 of1234567890"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordPositionText(c.new_record, c.record, c.count, c.deleted), c.text) << c.what;
  }
}

win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  return win::DefWindowProc(h, m, wp, lp);
}

class StatusBarPaint : public win::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    win::WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.hbrBackground = win::GetStockObject(win::WHITE_BRUSH);
    wc.lpszClassName = "StatusBarTest";
    win::RegisterClass(&wc);
    window_ = win::CreateWindow("StatusBarTest", "Bar", win::WS_POPUP, 0, 0, 320, 100, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    win::ShowWindow(window_, win::SW_SHOW);
    win::testing::Pump();
  }
  void TearDown() override {
    win::DestroyWindow(window_);
    win::UnregisterClass("StatusBarTest", nullptr);
    PlatformTest::TearDown();
  }
  QImage Grab() {
    std::string path = (dir_ / "bar.png").string();
    EXPECT_TRUE(win::GrabWindow(window_, path.c_str()));
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  }
  static win::COLORREF At(const QImage& image, int x, int y) {
    QRgb p = image.pixel(x, y);
    return win::RGB(qRed(p), qGreen(p), qBlue(p));
  }
  // Text pixels, smoothed or not, are much darker than the grey ground.
  static bool Dark(win::COLORREF c) {
    return win::GetRValue(c) + win::GetGValue(c) + win::GetBValue(c) < 3 * 100;
  }
  win::HWND window_ = nullptr;
};

TEST_F(StatusBarPaint, GeometryAndText) {
  XMESSAGE(window_, "Saving");
  EXPECT_EQ(LastStatusText(), "Saving");
  QImage image = Grab();
  win::RECT client;
  win::GetClientRect(window_, &client);
  const int right = client.right, bottom = client.bottom, top = bottom - 26;
  constexpr win::COLORREF kGrey = win::RGB(192, 192, 192), kDark = win::RGB(128, 128, 128),
                          kWhite = win::RGB(255, 255, 255), kBlack = win::RGB(0, 0, 0);
  struct Pixel {
    const char* what;
    int x, y;
    win::COLORREF colour;
  } pixels[] = {
      {"above the bar", 5, top - 1, kWhite},
      {"top line", 5, top, kBlack},
      {"top line at the right", right - 2, top, kBlack},
      {"fill left of the panel", 5, top + 10, kGrey},
      {"fill right of the panel", right - 5, top + 10, kGrey},
      {"fill at the bottom", 5, bottom - 1, kGrey},
      {"dark left edge", 10, top + 12, kDark},
      {"dark top edge", right / 2, top + 4, kDark},
      {"light right edge", right - 10, top + 12, kWhite},
      {"light bottom edge", right / 2, bottom - 4, kWhite},
      {"inside the panel, left", 12, top + 20, kGrey},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(At(image, p.x, p.y), p.colour) << p.what;

  // The text is centred: dark pixels in the middle of the panel, none near its ends.
  auto dark_in = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = top + 5; y < top + 23; ++y) n += Dark(At(image, x, y));
    return n;
  };
  EXPECT_GT(dark_in(right / 2 - 40, right / 2 + 40), 10) << "the word is drawn in the middle";
  EXPECT_EQ(dark_in(12, 60), 0) << "nothing at the panel's left end";
  EXPECT_EQ(dark_in(right - 60, right - 12), 0) << "nothing at the panel's right end";
}

TEST_F(StatusBarPaint, EachCallReplacesTheText) {
  XMESSAGE(window_, "Record         1 of         1  is a new record");
  XMESSAGE(window_, "x");
  QImage image = Grab();
  win::RECT client;
  win::GetClientRect(window_, &client);
  int top = client.bottom - 26, n = 0;
  for (int x = 12; x < client.right / 2 - 20; ++x)
    for (int y = top + 5; y < top + 23; ++y) n += Dark(At(image, x, y));
  EXPECT_EQ(n, 0) << "the longer text left nothing behind";
}

}  // namespace
}  // namespace rostelle
