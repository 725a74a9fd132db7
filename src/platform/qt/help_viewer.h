// The help viewer behind WinHelp: one top-level window per process showing the topics of one
// help file, with Contents, Search and Back, and the keyword search dialog. The viewer owns its
// help file and its search dialog; WinHelp creates it on demand and deletes it on HELP_QUIT.
#ifndef ROSTELLE_PLATFORM_QT_HELP_VIEWER_H_
#define ROSTELLE_PLATFORM_QT_HELP_VIEWER_H_

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "help/help_file.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace win::backend {

class HelpViewer;

// The keyword search: the user types the first letters of a keyword, the list shows the
// keywords that begin with them, Show Topics lists the topics of the chosen keyword and Open
// shows the chosen topic in the viewer (and closes the dialog). Window-modal over the viewer.
class HelpSearchDialog : public QDialog {
 public:
  explicit HelpSearchDialog(HelpViewer* viewer);

  // What the user has typed; setting it refreshes the keyword list as typing does.
  void SetTyped(const QString& text);
  QStringList Keywords() const;      // the keyword list, top to bottom
  int CurrentKeyword() const;        // its selected row, -1 for none
  void ShowTopics(int keyword_row);  // selects the keyword and lists its topics
  QStringList TopicTitles() const;   // the topic list, top to bottom
  // Shows topic `row` of the topic list in the viewer and closes the dialog; false when the
  // row is out of range.
  bool OpenTopic(int row);

 protected:
  // Up and Down in the typed field move through the keyword list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshKeywords();
  void ShowTopicsOfSelection();

  HelpViewer* viewer_;
  QLineEdit* typed_;
  QListWidget* keywords_;
  QListWidget* topics_;
  QPushButton* show_topics_;
  QPushButton* open_;
  std::vector<rostelle::HelpKeyword> found_;  // what the keyword list shows
  std::vector<const rostelle::HelpTopic*> listed_;  // what the topic list shows
};

class HelpViewer : public QWidget {
 public:
  HelpViewer();

  // Reads the help file at `path` (when it is not the one already shown). On failure the
  // viewer keeps what it had and `error` says why.
  bool Open(const std::string& path, std::string* error);
  const std::string& path() const { return path_; }
  const rostelle::HelpFile& file() const { return file_; }

  // Navigation. A topic shown from another one can be left with Back.
  bool ShowTopic(const rostelle::HelpTopic* topic);
  bool ShowContents();
  bool Back();
  void OpenSearch();

  const std::string& current_topic() const { return current_; }  // id, "" before the first
  bool can_go_back() const { return !history_.empty(); }
  // The keyword search while it is shown, else null.
  HelpSearchDialog* search_dialog() const {
    return search_ && search_->isVisible() ? search_.data() : nullptr;
  }
  QTextBrowser* browser() const { return browser_; }
  // Follows a link of the topic text as a click on it does: only "topic:ID" targets lead
  // anywhere (inside the viewer); anything else is ignored.
  void FollowLink(const QString& target);

 private:
  void UpdateButtons();

  std::string path_;
  rostelle::HelpFile file_;
  std::string current_;
  std::vector<std::string> history_;
  QTextBrowser* browser_;
  QPushButton* back_;
  QPointer<HelpSearchDialog> search_;
};

// The viewer WinHelp opened and has not closed, or null.
HelpViewer* ActiveHelpViewer();

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_HELP_VIEWER_H_
