// The 3D look through the program's own link to it (XKNX3D, KNX3DCOLOR), with the library
// beside the test program: the look is installed silently, painted as bevels, reaches the
// platform's dialogs, follows colour changes and is taken back at the end.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <fstream>

#include "platform/qt/test_support.h"
#include "shell/support/support.h"

namespace rostelle {
namespace {

const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kDark(128, 128, 128);
const QColor kShadow(0, 0, 0);

class Knx3dTest : public win::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    log_ = (dir_ / "script.log").string();
    win::ScriptStart({}, log_.c_str());
    style_before_ = QApplication::style()->name();
    palette_before_ = QApplication::palette();
  }
  void TearDown() override {
    XKNX3D(false);
    QApplication::setPalette(palette_before_);
    PlatformTest::TearDown();
  }
  int MessageBoxes() {
    std::ifstream in(log_);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind("MessageBox |", 0) == 0;
    return n;
  }
  static bool LookIsOn() { return QApplication::style()->objectName() == "knx3d"; }
  // The colours at the corners of a widget's painting: top-left, one in, bottom-right.
  static std::vector<QColor> Corners(QWidget* w) {
    w->resize(100, 26);
    QImage image = w->grab().toImage();
    return {image.pixelColor(0, 0), image.pixelColor(1, 1),
            image.pixelColor(image.width() - 1, image.height() - 1)};
  }
  std::string log_;
  QString style_before_;
  QPalette palette_before_;
};

TEST_F(Knx3dTest, LoadingGivesTheLookAndUnloadingRestoresThePlainOne) {
  ASSERT_FALSE(LookIsOn());
  XKNX3D(true);
  EXPECT_EQ(MessageBoxes(), 0) << "the library is found: no message";
  EXPECT_TRUE(LookIsOn());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), kFace);
  EXPECT_EQ(QApplication::palette().color(QPalette::Button), kFace);
  EXPECT_EQ(QApplication::palette().color(QPalette::Base), kLight);
  XKNX3D(false);
  EXPECT_FALSE(LookIsOn());
  EXPECT_EQ(QApplication::style()->name(), style_before_);
  EXPECT_EQ(QApplication::palette(), palette_before_);
}

TEST_F(Knx3dTest, ControlsArePaintedWithBevels) {
  XKNX3D(true);
  QLineEdit edit;
  QPushButton button("OK");
  struct Case {
    const char* name;
    QWidget* widget;
    std::vector<QColor> corners;
  } cases[] = {
      {"edit field, sunken", &edit, {kDark, kShadow, kLight}},
      {"push button, raised", &button, {kLight, kFace, kShadow}},
  };
  for (const Case& c : cases) EXPECT_EQ(Corners(c.widget), c.corners) << c.name;
}

TEST_F(Knx3dTest, ThePlatformsDialogsGetTheLook) {
  XKNX3D(true);
  const win::DialogTemplate tmpl{"Look", 10, 10, 120, 60, "Helv", 8,
                                 win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE,
                                 {{"EDIT", 101, "", 10, 10, 80, 12, win::WS_BORDER},
                                  {"BUTTON", win::IDOK, "OK", 10, 30, 40, 14,
                                   win::BS_DEFPUSHBUTTON}}};
  win::HWND dialog = win::CreateDialog(nullptr, &tmpl, nullptr,
                                       [](win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
                                         return win::BOOL{0};
                                       });
  ASSERT_NE(dialog, nullptr);
  win::testing::Pump();
  for (int id : {0, 101, win::IDOK}) {
    QWidget* w = win::testing::WidgetOf(id ? win::GetDlgItem(dialog, id) : dialog);
    ASSERT_NE(w, nullptr) << id;
    EXPECT_EQ(w->style()->objectName(), "knx3d") << id;
    EXPECT_EQ(w->palette().color(QPalette::Button), kFace) << id;
  }
  win::DestroyWindow(dialog);
}

TEST_F(Knx3dTest, AColourChangePutsTheLookBack) {
  XKNX3D(true);
  QApplication::setPalette(QPalette(Qt::red));
  KNX3DCOLOR();
  EXPECT_EQ(QApplication::palette().color(QPalette::Button), kFace);
  XKNX3D(false);
  QApplication::setPalette(QPalette(Qt::red));
  KNX3DCOLOR();
  EXPECT_EQ(QApplication::palette().color(QPalette::Button), QColor(Qt::red))
      << "once released, colour changes reach nothing";
}

TEST_F(Knx3dTest, LoadingTwiceKeepsOneRegistration) {
  XKNX3D(true);
  XKNX3D(true);
  EXPECT_TRUE(LookIsOn());
  XKNX3D(false);
  EXPECT_FALSE(LookIsOn()) << "one release undoes the look";
  EXPECT_EQ(QApplication::style()->name(), style_before_);
  XKNX3D(false);
  EXPECT_EQ(QApplication::style()->name(), style_before_);
  EXPECT_EQ(MessageBoxes(), 0);
}

}  // namespace
}  // namespace rostelle
