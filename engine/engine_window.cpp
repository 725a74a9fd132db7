// The frame window's procedure and the steps of the command machine carried out on it.
#include "engine/engine_window.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QWidget>
#include <cstdio>

#include "engine/calibration.h"
#include "engine/ipp_client.h"
#include "engine/preview_widget.h"
#include "engine/printer_output.h"
#include "engine/report_definition.h"
#include "platform/qt/window_table.h"

namespace rostelle::engine {
namespace {

using namespace win;

// Turns commands, from a DDE client or RunCommand, into work on a report and its preview in a
// single frame window. The command machine answers a command with steps, which are queued and
// carried out later from a message the window posts to itself, so the handler of a command returns
// before its work begins. Results of opening, printing and previewing go back to the machine,
// whose follow-up steps run next. The preview is given a plain pointer to the report, so it is
// closed before the report is freed.
constexpr UINT kRunSteps = WM_USER + 1;
EngineWindow* g_instance = nullptr;

QWidget* ClientWidgetOf(HWND hwnd) {
  backend::Window* w = backend::Find(hwnd);
  return w ? w->client.data() : nullptr;
}

// The password a printer asks for, typed by the user over the frame window each time: it is
// kept nowhere.
bool AskPrinterPassword(HWND frame, const std::string& user, const std::string& printer,
                        std::string* password) {
  bool given = false;
  const QString who = user.empty() ? QString() : " for " + QString::fromStdString(user);
  QString typed = QInputDialog::getText(
      ClientWidgetOf(frame), "Printer Password",
      "The printer at " + QString::fromStdString(printer) + " asks for a password" + who + ":",
      QLineEdit::Password, QString(), &given);
  if (!given || typed.isEmpty()) return false;
  *password = typed.toStdString();
  typed.fill(QChar(' '));
  return true;
}

}  // namespace

EngineWindow* EngineWindow::Instance() { return g_instance; }

EngineWindow::EngineWindow(HWND hwnd)
    : hwnd_(hwnd),
      dde_(hwnd,
           [this](const std::string& command) {
             // The return value tells whether the command was accepted, not how it turns out: its
             // steps have not run yet at this point.
             Reply reply = machine_.Execute(command);
             Queue(reply);
             return reply.accepted;
           },
           [this] { Queue(machine_.ClientGone()); }) {}

EngineWindow* EngineWindow::Create(int show) {
  if (g_instance && IsWindow(g_instance->hwnd_)) return g_instance;
  delete g_instance;  // an engine that has ended; only reached outside its procedure
  g_instance = nullptr;
  backend::EnsureApplication();
  WNDCLASS wc;
  wc.lpfnWndProc = &EngineWindow::Proc;
  wc.lpszClassName = kFrameClass;
  wc.hbrBackground = GetStockObject(LTGRAY_BRUSH);
  RegisterClass(&wc);
  HWND hwnd = CreateWindow(kFrameClass, kEngineTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, 900, 700, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  g_instance = new EngineWindow(hwnd);  // lives until the process ends or a new one is made
  SetPasswordQuestion([hwnd](const std::string& user, const std::string& printer,
                             std::string* password) {
    return AskPrinterPassword(hwnd, user, printer, password);
  });
  ShowWindow(hwnd, show);
  return g_instance;
}

LRESULT EngineWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages sent while CreateWindow runs arrive before g_instance is set, so they get the default
  // handling.
  EngineWindow* self = g_instance && g_instance->hwnd_ == hwnd ? g_instance : nullptr;
  if (!self) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message >= WM_DDE_INITIATE && message <= WM_DDE_EXECUTE &&
      self->dde_.HandleMessage(message, wParam, lParam)) {
    return 0;
  }
  switch (message) {
    case kRunSteps:
      self->RunQueued();
      return 0;
    case WM_SIZE:
      self->LayoutPreview();
      return 0;
    case WM_CLOSE:
      // The window is not destroyed here: the machine decides what closing means, and a
      // kExitProgram step does the destroying.
      self->Queue(self->machine_.WindowClosed());
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void EngineWindow::RunCommand(const std::string& command) { Queue(machine_.Execute(command)); }

// One message is posted per reply that has steps, though a single run empties the queue; a message
// that finds nothing left does nothing.
void EngineWindow::Queue(const Reply& reply) {
  if (reply.steps.empty()) return;
  pending_.insert(pending_.end(), reply.steps.begin(), reply.steps.end());
  PostMessage(hwnd_, kRunSteps, 0, 0);
}

void EngineWindow::RunQueued() {
  if (running_) return;  // a message box's loop: the outer run carries on afterwards
  running_ = true;
  while (!pending_.empty()) {
    // Copied and taken off before it runs, since a step may put others at the front or clear the
    // queue.
    Step step = pending_.front();
    pending_.pop_front();
    Run(step);
  }
  running_ = false;
}

void EngineWindow::Run(const Step& step) {
  // Outcomes go to the front, so they come before whatever commands arrived meanwhile.
  auto then = [this](const Reply& reply) {
    // With a print step already waiting, a finished open gives this order: its follow-up steps as
    // the machine listed them, then the print.
    pending_.insert(pending_.begin(), reply.steps.begin(), reply.steps.end());
  };
  switch (step.kind) {
    case StepKind::kHideWindow:
      ShowWindow(hwnd_, SW_HIDE);
      break;
    case StepKind::kSetTitle:
      title_ = step.text;
      UpdateTitle();
      break;
    case StepKind::kCloseReport:
      CloseReport();
      break;
    case StepKind::kOpenReport:
      then(machine_.OpenFinished(OpenReport(step.text)));
      break;
    case StepKind::kPrintReport:
      then(machine_.PrintFinished(PrintOpenReport()));
      break;
    case StepKind::kShowPreview:
      then(machine_.PreviewShown(ShowPreview()));
      break;
    case StepKind::kShowError:
      std::fprintf(stderr, "RAZEZUZU: %s\n", step.text.c_str());
      MessageBox(hwnd_, step.text.c_str(), "Report Engine", MB_OK | MB_ICONSTOP);
      break;
    case StepKind::kNotify:
      dde_.Notify(step.text);
      break;
    case StepKind::kEndConversation:
      dde_.TerminateAll();
      break;
    case StepKind::kExitProgram:
      Exit();
      break;
  }
}

std::string EngineWindow::OpenReport(const std::string& path) {
  // The old report goes first, so a failed open leaves none open. The new one is stored after it
  // has opened fully; an empty string means success.
  CloseReport();
  ReportDefinition definition;
  DefinitionError error;
  if (!ReadReportDefinitionFile(path, &definition, &error)) {
    return "The report definition " + path + " cannot be used: " + error.ToString("");
  }
  UsePrinterPaper(ReadPrinterDevice(), &definition);  // the engine window only prints
  auto report = std::make_unique<ReportRenderer>();
  std::string message;
  if (!report->Open(definition, &message)) return message;
  if (!report->bitmap_problem().empty()) {
    std::fprintf(stderr, "RAZEZUZU: %s\n", report->bitmap_problem().c_str());
  }
  report_ = std::move(report);
  UpdateTitle();
  return {};
}

std::string EngineWindow::PrintOpenReport() {
  if (!report_) return "No report is open to print.";
  std::string error;
  bool ok;
  {
    // The block ends the wait cursor's life before the result is returned.
    WaitCursor wait;
    ok = PrintReport(report_.get(), ReadPrinterDevice(), &error);
  }
  return ok ? std::string() : error;
}

std::string EngineWindow::ShowPreview() {
  if (!report_) return "No report is open to preview.";
  QWidget* client = ClientWidgetOf(hwnd_);
  if (!client) return "The preview window cannot be made.";
  ClosePreview();
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  Calibration calibration = ReadCalibration(CalibrationPrinterName(ReadPrinterDevice()));
  preview_ = new PreviewWidget(report_.get(), calibration, client);
  // The machine's steps for a closed preview are queued, not run inside the preview's own
  // callback.
  preview_->SetOnClose([this] { Queue(machine_.PreviewClosed()); });
  preview_->SetOnPrint([this] {
    // A print from the preview bypasses the machine, so its error is shown here and no follow-up
    // step comes of it.
    std::string error = PrintOpenReport();
    if (!error.empty()) MessageBox(hwnd_, error.c_str(), "Report Engine", MB_OK | MB_ICONSTOP);
  });
  LayoutPreview();
  preview_->show();
  preview_->setFocus();
  return {};
}

void EngineWindow::LayoutPreview() {
  QWidget* client = ClientWidgetOf(hwnd_);
  if (preview_ && client) preview_->setGeometry(client->rect());
}

void EngineWindow::ClosePreview() {
  if (preview_) {
    preview_->hide();
    // deleteLater keeps the widget alive until control is back in the event loop, so a handler of
    // its own still on the stack can finish.
    preview_->deleteLater();
    preview_ = nullptr;
  }
}

void EngineWindow::CloseReport() {
  ClosePreview();
  report_.reset();
  UpdateTitle();
}

void EngineWindow::UpdateTitle() {
  std::string title = title_;
  if (report_ && !report_->definition().name.empty()) {
    title += " - " + report_->definition().name;
  }
  SetWindowText(hwnd_, title.c_str());
}

void EngineWindow::Exit() {
  // Clearing the queue makes RunQueued stop after this step. Further down, the preview goes before
  // the report it draws.
  pending_.clear();
  dde_.TerminateAll();
  ClosePreview();
  report_.reset();
  DestroyWindow(hwnd_);  // WM_DESTROY ends the message loop
}

}  // namespace rostelle::engine
