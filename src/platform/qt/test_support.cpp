// Test helpers: forces the offscreen platform before Qt starts, gives each test process its
// own socket directory for other processes (so tests running side by side never see each
// other's windows) and records messages.
#include "platform/qt/test_support.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "platform/qt/message_queue.h"
#include "platform/qt/window_table.h"

namespace win::testing {
namespace {

// Prepares the process environment during static initialisation and offers helpers that record,
// filter, deliver and simulate what windows receive. Test procedures append to one shared log, and
// the filters return copies of its entries. The input helpers go from a dialog and control id to
// the Qt widget behind it. The fixture clears the log and creates its directory before starting
// the application; afterwards it destroys the windows and delivers what is left before deleting
// the directory.
char g_runtime_dir[64];
// The process that created the directory, or 0 if it was inherited or could not be created. A
// forked child copies the value but has another pid, so its exit handler leaves the directory
// alone.
pid_t g_runtime_owner = 0;

void RemoveRuntimeDir() {
  if (g_runtime_owner != getpid()) return;
  // The overload with an error code reports file system errors without throwing; an exception
  // leaving an exit handler would end in std::terminate.
  std::error_code ec;
  std::filesystem::remove_all(g_runtime_dir, ec);
}

const bool kOffscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("ROSTELLE_AUTOMATION");
  // A program a test starts inherits the directory, so the test can talk to it.
  if (!std::getenv("ROSTELLE_TEST_RUNTIME_DIR")) {
    // mkdtemp replaces the six X's in place, so this buffer then holds the final path, which the
    // exit handler needs later.
    std::snprintf(g_runtime_dir, sizeof g_runtime_dir, "/tmp/rostelle_rt_XXXXXX");
    if (mkdtemp(g_runtime_dir)) {
      setenv("ROSTELLE_TEST_RUNTIME_DIR", g_runtime_dir, 1);
      setenv("XDG_RUNTIME_DIR", g_runtime_dir, 1);
      g_runtime_owner = getpid();
      std::atexit(RemoveRuntimeDir);
    }
  }
  return true;
}();

constexpr UINT kRunStep = WM_USER + 90;
constexpr int kMostWaits = 100000;  // loops a step waits for its window before it gives up

std::map<LPARAM, std::function<void()>>& PendingSteps() {
  static std::map<LPARAM, std::function<void()>> steps;
  return steps;
}

LRESULT DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunStep) return DefWindowProc(window, message, wParam, lParam);
  auto it = PendingSteps().find(lParam);
  if (it == PendingSteps().end()) return 0;
  std::function<void()> step = std::move(it->second);
  PendingSteps().erase(it);
  step();
  return 0;
}

HWND ShownWindow(const char* caption) {
  HWND window = FindWindow(nullptr, caption);
  return window && IsWindowVisible(window) ? window : nullptr;
}

}  // namespace

std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

std::vector<Seen> Only(UINT message) {
  std::vector<Seen> out;
  for (const Seen& s : Log()) {
    if (s.message == message) out.push_back(s);
  }
  return out;
}

std::vector<Seen> CommandMessages(Focus focus) {
  std::vector<Seen> out;
  for (const Seen& s : Only(WM_COMMAND)) {
    UINT code = CommandCode(s.lParam);
    // A low word of 0 means that no control sent the message, as with a menu command, so its code
    // is not taken for a focus change.
    bool focus_code = LOWORD(s.lParam) != 0 && (code == EN_SETFOCUS || code == EN_KILLFOCUS);
    if (focus == Focus::kKeep || !focus_code) out.push_back(s);
  }
  return out;
}

std::vector<std::pair<int, UINT>> Commands(Focus focus) {
  std::vector<std::pair<int, UINT>> out;
  for (const Seen& s : CommandMessages(focus)) {
    out.push_back({static_cast<int>(s.wParam), CommandCode(s.lParam)});
  }
  return out;
}

QWidget* WidgetOf(HWND window) {
  backend::Window* w = backend::Find(window);
  return w ? w->frame.data() : nullptr;
}

void Pump() {
  (void)kOffscreen;
  // Dispatching a message can cause new ones, hence several rounds. WM_QUIT is taken off the queue
  // and ends only the current round.
  for (int i = 0; i < 3; ++i) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      DispatchMessage(&msg);
    }
  }
}

std::vector<std::string> LoggedBoxes(const std::string& log_path) {
  std::vector<std::string> boxes;
  std::ifstream in(log_path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("MessageBox", 0) != 0) continue;
    // "MessageBox | caption=... | text=... | ..."
    auto field = [&](const std::string& key) {
      size_t at = line.find(" | " + key + "=");
      if (at == std::string::npos) return std::string();
      // Skips the separator of three characters, the key and the equals sign: for caption that is
      // 7 + 4 = 11. The value then runs to the next separator or to the end of the line.
      at += key.size() + 4;
      const size_t end = line.find(" | ", at);
      return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    boxes.push_back(field("caption") + ": " + field("text"));
  }
  return boxes;
}

void Click(HWND dialog, int id) {
  // The cast gives null both for a missing control and for one that is no button. The assertion
  // then leaves only this helper; the calling test goes on.
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(GetDlgItem(dialog, id)));
  ASSERT_NE(button, nullptr) << "button " << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

int DarkestLevel(QWidget* widget, QRect part) {
  QImage image = widget->grab().toImage();
  part = part.isEmpty() ? image.rect() : part & image.rect();
  int darkest = 255;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
  }
  return darkest;
}

bool PictureShowsDrawing(const std::filesystem::path& path) {
  QImage picture(QString::fromStdString(path.string()));
  if (picture.isNull()) return false;
  // Text, frames and a background come to a handful of colours at least.
  constexpr std::size_t kFewestColours = 3;
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height() && colours.size() < kFewestColours; ++y) {
    for (int x = 0; x < picture.width() && colours.size() < kFewestColours; ++x) {
      colours.insert(picture.pixel(x, y));
    }
  }
  return colours.size() >= kFewestColours;
}

void Type(HWND dialog, int id, const char* text) {
  SetDlgItemText(dialog, id, "");
  HWND box = GetDlgItem(dialog, id);
  SetFocus(box);
  QTest::keyClicks(WidgetOf(box), QString::fromUtf8(text));
}

std::string Text(HWND dialog, int id) { return GetWindowTextString(GetDlgItem(dialog, id)); }

void PlatformTest::SetUp() {
  Log().clear();
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("rostelle_win_" + std::to_string(rd()) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  setenv("ROSTELLE_WINDIR", dir_.c_str(), 1);
  backend::EnsureApplication();
}

void PlatformTest::TearDown() {
  ScriptStop();
  for (backend::Window* w : backend::AllWindows()) {
    // Children go with their top-level window, so only those are destroyed directly.
    if (!(w->style & WS_CHILD)) DestroyWindow(w->handle);
  }
  // Delivers what the destruction left queued, so that it does not turn up in the next test.
  Pump();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

namespace {

using backend::Kind;
using backend::Window;

// A caption as shown: "&&" is one "&", a single "&" marks the next letter.
QString Shown(const QString& text, QChar* mnemonic) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && mnemonic) *mnemonic = text[i].toLower();
    }
    out += text[i];
  }
  return out;
}

bool IsGroupBox(const Window* c) {
  return c->kind == Kind::kButton && (c->style & BS_TYPEMASK) == BS_GROUPBOX;
}

// How much of a control's width its caption may take.
int RoomForCaption(const QWidget* widget) {
  if (qobject_cast<const QPushButton*>(widget)) return widget->width() - 6;
  if (auto* box = qobject_cast<const QAbstractButton*>(widget)) {
    return widget->width() - (box->sizeHint().width() -
                              box->fontMetrics().horizontalAdvance(Shown(box->text(), nullptr)));
  }
  if (qobject_cast<const QGroupBox*>(widget)) return widget->width() - 16;
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->contentsRect().width();
  return widget->width();
}

QString Caption(const QWidget* widget) {
  if (auto* box = qobject_cast<const QAbstractButton*>(widget)) return box->text();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  return {};
}

}  // namespace

void ExpectSoundLayout(HWND dialog, const char* name) {
  Window* d = backend::Find(dialog);
  ASSERT_TRUE(d && d->client) << name;
  Pump();
  QRect room = d->client->rect();
  std::vector<Window*> controls;
  for (Window* c : backend::ChildrenOf(dialog)) {
    if (c->frame && c->frame->isVisibleTo(d->client)) controls.push_back(c);
  }
  std::map<QChar, QString> mnemonics;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    QWidget* widget = controls[i]->frame;
    QRect rect = widget->geometry();
    QString caption = Caption(widget);
    EXPECT_TRUE(room.contains(rect)) << name << ": \"" << caption.toStdString() << "\" (id "
                                     << controls[i]->id << ") reaches outside the dialog";
    QChar mnemonic;
    QString shown = Shown(caption, &mnemonic);
    if (!shown.contains('\n')) {
      EXPECT_LE(widget->fontMetrics().horizontalAdvance(shown), RoomForCaption(widget))
          << name << ": \"" << shown.toStdString() << "\" is cut";
    }
    if (!mnemonic.isNull()) {
      auto [it, added] = mnemonics.try_emplace(mnemonic, caption);
      EXPECT_TRUE(added) << name << ": \"" << caption.toStdString() << "\" and \""
                         << it->second.toStdString() << "\" share a mnemonic";
    }
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      QRect other = controls[j]->frame->geometry();
      if (!rect.intersects(other)) continue;
      bool held = (IsGroupBox(controls[i]) && rect.contains(other)) ||
                  (IsGroupBox(controls[j]) && other.contains(rect));
      EXPECT_TRUE(held) << name << ": \"" << caption.toStdString() << "\" (id "
                        << controls[i]->id << ") overlaps \""
                        << Caption(controls[j]->frame).toStdString() << "\" (id "
                        << controls[j]->id << ")";
    }
  }
}

std::vector<int> TabOrder(HWND dialog) {
  std::vector<int> order;
  std::vector<Window*> children = backend::ChildrenOf(dialog);
  if (children.empty()) return order;
  QWidget* first = children.front()->frame;
  QWidget* at = first;
  do {
    Window* c = backend::FindByWidget(at);
    if (c && c->parent == dialog && (at->focusPolicy() & Qt::TabFocus) && at->isEnabled() &&
        at->isVisibleTo(at->window())) {
      order.push_back(c->id);
    }
    at = at->nextInFocusChain();
  } while (at && at != first);
  return order;
}

}  // namespace win::testing

namespace win::testing {

void DriverTest::SetUp() {
  PlatformTest::SetUp();
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = DriverProc;
    wc.lpszClassName = "TestDriver";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  owner_ = CreateWindow("TestDriver", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                        nullptr, nullptr, nullptr);
  driver_ = CreateWindow("TestDriver", "Driver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                         nullptr, nullptr);
}

void DriverTest::TearDown() {
  PendingSteps().clear();
  DestroyWindow(driver_);
  DestroyWindow(owner_);
  PlatformTest::TearDown();
}

void DriverTest::Later(std::function<void()> step) {
  static LPARAM next = 1;
  LPARAM id = next++;
  PendingSteps()[id] = std::move(step);
  PostMessage(driver_, kRunStep, 0, id);
}

void DriverTest::WhenShown(const char* caption, std::function<void(HWND)> step) {
  StepOnceShown(caption, std::move(step), 0);
}

void DriverTest::StepOnceShown(const char* caption, std::function<void(HWND)> step, int waits) {
  Later([this, caption, step = std::move(step), waits] {
    if (HWND window = ShownWindow(caption)) {
      step(window);
    } else if (waits < kMostWaits) {
      StepOnceShown(caption, step, waits + 1);  // not up yet: again from the next loop
    } else {
      ADD_FAILURE() << caption << " never came up";
    }
  });
}

void DriverTest::EndLeftOpen(const char* caption, int result) {
  Later([caption, result] {
    if (HWND window = FindWindow(nullptr, caption)) {
      ADD_FAILURE() << "the steps left " << caption << " open";
      EndDialog(window, result);
    }
  });
}

}  // namespace win::testing
