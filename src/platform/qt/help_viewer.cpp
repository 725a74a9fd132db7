// The help viewer, its keyword search and WinHelp. The viewer shows topics as the help file
// reader renders them (all text escaped there); it never opens anything outside the help file:
// links other than "topic:ID" are ignored and no resource (image, style sheet) is loaded.
#include "platform/qt/help_viewer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/qt/automation_hooks.h"
#include "platform/qt/window_table.h"
#include "platform/win.h"

namespace win::backend {
namespace {

QPointer<HelpViewer>& viewer() {
  static QPointer<HelpViewer> v;
  return v;
}

// A text browser that loads nothing on its own.
class TopicBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

HelpViewer* ActiveHelpViewer() { return viewer().data(); }

// ---- The search dialog -------------------------------------------------------------------------

HelpSearchDialog::HelpSearchDialog(HelpViewer* viewer) : QDialog(viewer), viewer_(viewer) {
  setObjectName("HelpSearch");
  setWindowTitle("Search");
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  typed_ = new QLineEdit(this);
  keywords_ = new QListWidget(this);
  topics_ = new QListWidget(this);
  show_topics_ = new QPushButton("&Show Topics", this);
  open_ = new QPushButton("&Open", this);
  auto* close = new QPushButton("Close", this);
  auto* typed_label = new QLabel("&Type the first letters of a word:", this);
  typed_label->setBuddy(typed_);
  auto* topics_label = new QLabel("Topics with the chosen &keyword:", this);
  topics_label->setBuddy(topics_);

  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(typed_label);
  left->addWidget(typed_);
  left->addWidget(keywords_);
  top->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(show_topics_);
  buttons->addWidget(close);
  buttons->addStretch();
  top->addLayout(buttons);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(topics_, 1);
  auto* open_column = new QVBoxLayout;
  open_column->addWidget(open_);
  open_column->addStretch();
  bottom->addLayout(open_column);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 3);
  all->addWidget(topics_label);
  all->addLayout(bottom, 2);
  resize(420, 380);

  show_topics_->setDefault(true);
  connect(typed_, &QLineEdit::textEdited, this, [this] { RefreshKeywords(); });
  connect(typed_, &QLineEdit::returnPressed, this, [this] { ShowTopicsOfSelection(); });
  connect(keywords_, &QListWidget::itemDoubleClicked, this, [this] { ShowTopicsOfSelection(); });
  connect(keywords_, &QListWidget::currentRowChanged, this, [this](int row) {
    show_topics_->setEnabled(row >= 0);
  });
  connect(show_topics_, &QPushButton::clicked, this, [this] { ShowTopicsOfSelection(); });
  connect(topics_, &QListWidget::itemDoubleClicked, this,
          [this] { OpenTopic(topics_->currentRow()); });
  connect(topics_, &QListWidget::currentRowChanged, this,
          [this](int row) { open_->setEnabled(row >= 0); });
  connect(open_, &QPushButton::clicked, this, [this] { OpenTopic(topics_->currentRow()); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  typed_->installEventFilter(this);
  RefreshKeywords();
  open_->setEnabled(false);
  typed_->setFocus();
}

bool HelpSearchDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == typed_ && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      int row = keywords_->currentRow() + (key == Qt::Key_Down ? 1 : -1);
      if (row >= 0 && row < keywords_->count()) keywords_->setCurrentRow(row);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void HelpSearchDialog::SetTyped(const QString& text) {
  typed_->setText(text);
  RefreshKeywords();
}

QStringList HelpSearchDialog::Keywords() const {
  QStringList out;
  for (int i = 0; i < keywords_->count(); ++i) out << keywords_->item(i)->text();
  return out;
}

int HelpSearchDialog::CurrentKeyword() const { return keywords_->currentRow(); }

void HelpSearchDialog::ShowTopics(int keyword_row) {
  if (keyword_row < 0 || keyword_row >= keywords_->count()) return;
  keywords_->setCurrentRow(keyword_row);
  ShowTopicsOfSelection();
}

QStringList HelpSearchDialog::TopicTitles() const {
  QStringList out;
  for (int i = 0; i < topics_->count(); ++i) out << topics_->item(i)->text();
  return out;
}

bool HelpSearchDialog::OpenTopic(int row) {
  if (row < 0 || row >= static_cast<int>(listed_.size())) return false;
  const rostelle::HelpTopic* topic = listed_[static_cast<std::size_t>(row)];
  accept();
  return viewer_->ShowTopic(topic);
}

void HelpSearchDialog::RefreshKeywords() {
  found_ = viewer_->file().SearchKeywords(typed_->text().toStdString());
  keywords_->clear();
  // Plain list items: keyword texts are shown as they are, never read as markup.
  for (const rostelle::HelpKeyword& k : found_) keywords_->addItem(FromUtf8(k.keyword));
  keywords_->setCurrentRow(found_.empty() ? -1 : 0);
  show_topics_->setEnabled(!found_.empty());
  topics_->clear();
  listed_.clear();
  open_->setEnabled(false);
}

void HelpSearchDialog::ShowTopicsOfSelection() {
  int row = keywords_->currentRow();
  topics_->clear();
  listed_.clear();
  if (row < 0 || row >= static_cast<int>(found_.size())) return;
  listed_ = found_[static_cast<std::size_t>(row)].topics;
  for (const rostelle::HelpTopic* topic : listed_) topics_->addItem(FromUtf8(topic->title));
  topics_->setCurrentRow(listed_.empty() ? -1 : 0);
  open_->setEnabled(!listed_.empty());
}

// ---- The viewer --------------------------------------------------------------------------------

HelpViewer::HelpViewer() {
  setObjectName("HelpViewer");
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* contents = new QPushButton("&Contents", this);
  auto* search = new QPushButton("&Search", this);
  back_ = new QPushButton("&Back", this);
  browser_ = new TopicBrowser(this);
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(search);
  buttons->addWidget(back_);
  buttons->addStretch();
  auto* all = new QVBoxLayout(this);
  all->addLayout(buttons);
  all->addWidget(browser_, 1);
  resize(600, 460);
  connect(contents, &QPushButton::clicked, this, [this] { ShowContents(); });
  connect(search, &QPushButton::clicked, this, [this] { OpenSearch(); });
  connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  connect(browser_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { FollowLink(url.toString()); });
  UpdateButtons();
}

bool HelpViewer::Open(const std::string& path, std::string* error) {
  if (path == path_) return true;
  rostelle::HelpParseResult result = rostelle::HelpFile::Load(path);
  if (!result.ok()) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    *error = result.error.ToString(name);
    return false;
  }
  if (search_) search_->close();  // its lists point into the old file
  file_ = std::move(result.file);
  path_ = path;
  current_.clear();
  history_.clear();
  browser_->clear();
  setWindowTitle(FromUtf8(file_.title().empty() ? std::string("Help") : file_.title()));
  UpdateButtons();
  return true;
}

bool HelpViewer::ShowTopic(const rostelle::HelpTopic* topic) {
  if (!topic) return false;
  if (!current_.empty() && current_ != topic->id) history_.push_back(current_);
  current_ = topic->id;
  browser_->setHtml(FromUtf8(file_.RenderHtml(*topic)));
  UpdateButtons();
  return true;
}

bool HelpViewer::ShowContents() { return ShowTopic(file_.Contents()); }

bool HelpViewer::Back() {
  if (history_.empty()) return false;
  const rostelle::HelpTopic* topic = file_.FindById(history_.back());
  history_.pop_back();
  if (!topic) return false;
  current_ = topic->id;
  browser_->setHtml(FromUtf8(file_.RenderHtml(*topic)));
  UpdateButtons();
  return true;
}

void HelpViewer::OpenSearch() {
  if (!search_) search_ = new HelpSearchDialog(this);
  search_->open();
  search_->raise();
}

void HelpViewer::FollowLink(const QString& target) {
  static const QString kScheme = "topic:";
  if (!target.startsWith(kScheme)) return;
  ShowTopic(file_.FindById(target.mid(kScheme.size()).toStdString()));
}

void HelpViewer::UpdateButtons() { back_->setEnabled(!history_.empty()); }

}  // namespace win::backend

namespace win {
using namespace backend;

namespace {

void Report(HWND window, const std::string& text) {
  MessageBox(window, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
}

void LogHelp(const std::string& file, UINT command, DWORD data, bool ok) {
  AutomationHooks* automation = InstalledAutomation();
  if (!automation) return;
  HelpViewer* v = ActiveHelpViewer();
  automation->Note("WinHelp", {{"file", file},
                         {"command", std::to_string(command)},
                         {"data", std::to_string(data)},
                         {"topic", v ? v->current_topic() : ""},
                         {"search", v && v->search_dialog() ? "open" : "closed"},
                         {"result", ok ? "ok" : "failed"}});
}

bool RunHelpCommand(HWND window, const std::string& file, UINT command, DWORD data) {
  if (command == HELP_QUIT) {
    delete viewer().data();
    return true;
  }
  if (command != HELP_CONTENTS && command != HELP_CONTEXT && command != HELP_HELPONHELP &&
      command != HELP_PARTIALKEY) {
    return false;
  }
  bool created = !viewer();
  if (created) viewer() = new HelpViewer;
  HelpViewer* v = viewer().data();
  std::string error;
  if (!v->Open(file, &error)) {
    if (created) delete v;
    Report(window, "The help file " + file + " cannot be read.\n" + error);
    return false;
  }
  const rostelle::HelpFile& help = v->file();
  bool shown = true;
  switch (command) {
    case HELP_CONTENTS:
      shown = v->ShowContents();
      break;
    case HELP_HELPONHELP:
      shown = v->ShowTopic(help.HelpOnHelp());
      if (!shown) Report(window, "The help file " + file + " has no topic on using Help.");
      break;
    case HELP_CONTEXT:
      shown = v->ShowTopic(help.FindByContext(static_cast<int>(data)));
      if (!shown) {
        Report(window, "The help file " + file + " has no topic for context number " +
                           std::to_string(data) + ".");
      }
      break;
    case HELP_PARTIALKEY:
      if (v->current_topic().empty()) v->ShowContents();
      break;
  }
  if (!shown && v->current_topic().empty()) {
    // Nothing to show: do not leave an empty window behind.
    if (created) delete v;
    return false;
  }
  v->show();
  v->raise();
  v->activateWindow();
  if (command == HELP_PARTIALKEY) v->OpenSearch();
  return shown;
}

}  // namespace

BOOL WinHelp(HWND window, const char* help_file, UINT command, DWORD data) {
  EnsureApplication();
  std::string file = help_file ? help_file : "";
  bool ok = RunHelpCommand(window, file, command, data);
  LogHelp(file, command, data, ok);
  return ok ? TRUE : FALSE;
}

}  // namespace win
