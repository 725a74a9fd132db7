// The printer setup dialog on Qt widgets, and where its choice is kept. The widgets carry object
// names (printer, port, paper, offsetX, offsetY, scaleX, scaleY, calibrate) for tools that look
// at the dialog.
#include "platform/qt/printer_setup.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/profile.h"
#include "platform/qt/automation_hooks.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

PrinterSetupAnswer& answer() {
  static PrinterSetupAnswer a;
  return a;
}

const char* const kPapers[] = {"Letter", "Legal", "A4", "A5"};

std::string WinIni() { return rostelle::ResolveProfilePath("WIN.INI"); }
std::string CalibrationIni() { return rostelle::ResolveProfilePath(kCalibrationFile); }

double Number(const std::string& section, const char* key, double default_value) {
  return rostelle::ProfileDecimal(rostelle::GetProfileText(CalibrationIni(), section, key, ""))
      .value_or(default_value);
}

std::string NumberText(double value) { return QString::number(value, 'g', 8).toStdString(); }

// Bounds on the wait for the engine that prints a calibration sheet.
constexpr int kEngineStartMs = 10000;
constexpr int kSheetPrintMs = 120000;

// The dialog itself; the choice comes back through *choice on OK.
bool ShowDialog(HWND owner, PrinterSetupChoice* choice) {
  Window* w = Find(owner);
  QDialog dialog(w ? w->frame.data() : nullptr);
  dialog.setWindowTitle("Print Setup");
  auto* printer = new QComboBox;
  printer->setObjectName("printer");
  for (const std::string& name : SystemPrinters()) printer->addItem(QString::fromStdString(name));
  printer->addItem(kPdfPrinter);
  int at = printer->findText(QString::fromStdString(choice->printer));
  printer->setCurrentIndex(at >= 0 ? at : printer->count() - 1);
  auto* port =
      new QLineEdit(QString::fromStdString(choice->printer == kPdfPrinter ? choice->port : ""));
  port->setObjectName("port");
  auto* paper = new QComboBox;
  paper->setObjectName("paper");
  for (const char* p : kPapers) paper->addItem(p);
  paper->setCurrentIndex(std::max(0, paper->findText(QString::fromStdString(choice->paper))));
  auto spin = [](const char* name, double min, double max, double step, int decimals,
                 double value) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setValue(value);
    return box;
  };
  auto* offset_x = spin("offsetX", -50, 50, 0.1, 2, choice->offset_x);
  auto* offset_y = spin("offsetY", -50, 50, 0.1, 2, choice->offset_y);
  auto* scale_x = spin("scaleX", 0.8, 1.2, 0.001, 4, choice->scale_x);
  auto* scale_y = spin("scaleY", 0.8, 1.2, 0.001, 4, choice->scale_y);
  auto* form = new QFormLayout;
  form->addRow("&Printer:", printer);
  form->addRow("PDF &file:", port);
  form->addRow("P&aper:", paper);
  form->addRow("Offset &X (mm):", offset_x);
  form->addRow("Offset &Y (mm):", offset_y);
  form->addRow("Scale X:", scale_x);
  form->addRow("Scale Y:", scale_y);
  auto read = [&] {
    PrinterSetupChoice c;
    c.printer = printer->currentText().toStdString();
    c.port = c.printer == kPdfPrinter ? port->text().toStdString() : "CUPS";
    c.paper = paper->currentText().toStdString();
    c.offset_x = offset_x->value();
    c.offset_y = offset_y->value();
    c.scale_x = scale_x->value();
    c.scale_y = scale_y->value();
    return c;
  };
  auto show_port = [&] { port->setEnabled(printer->currentText() == kPdfPrinter); };
  QObject::connect(printer, &QComboBox::currentIndexChanged, &dialog, show_port);
  show_port();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* calibrate =
      buttons->addButton("Print &Calibration Sheet", QDialogButtonBox::ActionRole);
  calibrate->setObjectName("calibrate");
  QObject::connect(calibrate, &QPushButton::clicked, &dialog,
                   [&] {
                     std::string error;
                     if (!PrintCalibrationSheet(read(), &error)) {
                       MessageBox(owner, error.c_str(), "Print Calibration Sheet",
                                  MB_OK | MB_ICONEXCLAMATION);
                     }
                   });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  *choice = read();
  return true;
}

}  // namespace

std::vector<std::string> SystemPrinters() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    if (name != kPdfPrinter) names.push_back(name.toStdString());
  }
  return names;
}

bool EnsurePrinterDevice() {
  if (!rostelle::GetProfileText(WinIni(), "windows", "device", "").empty()) return true;
  std::string name = QPrinterInfo::defaultPrinterName().toStdString();
  if (name.empty()) return false;
  std::string device = name + "," + kPrinterDriver + ",CUPS";
  return rostelle::WriteProfileText(WinIni(), "windows", "device", &device);
}

PrinterSetupChoice CurrentPrinterSetup(const std::string& device, const std::string& port) {
  PrinterSetupChoice c;
  c.printer = device.empty() ? std::string(kPdfPrinter) : device;
  c.port = port;
  c.paper = rostelle::GetProfileText(CalibrationIni(), c.printer, "Paper", "Letter");
  c.offset_x = Number(c.printer, "Offset X", 0);
  c.offset_y = Number(c.printer, "Offset Y", 0);
  c.scale_x = Number(c.printer, "Scale X", 1);
  c.scale_y = Number(c.printer, "Scale Y", 1);
  return c;
}

bool StorePrinterSetup(const PrinterSetupChoice& c) {
  std::string device =
      c.printer + "," + (c.printer == kPdfPrinter ? "pdf" : kPrinterDriver) + "," + c.port;
  const std::pair<const char*, std::string> values[] = {{"Offset X", NumberText(c.offset_x)},
                                                        {"Offset Y", NumberText(c.offset_y)},
                                                        {"Scale X", NumberText(c.scale_x)},
                                                        {"Scale Y", NumberText(c.scale_y)},
                                                        {"Paper", c.paper}};
  bool ok = true;
  for (const auto& [key, value] : values) {
    ok = rostelle::WriteProfileText(CalibrationIni(), c.printer, key, &value) && ok;
  }
  return rostelle::WriteProfileText(WinIni(), "windows", "device", &device) && ok;
}

void SetPrinterSetupAnswer(PrinterSetupAnswer a) { answer() = std::move(a); }

bool RunPrinterSetup(HWND owner, const std::string& device, const std::string& port) {
  std::string shown_device = device, shown_port = port;
  if (shown_device.empty() && EnsurePrinterDevice()) {
    std::string setting = rostelle::GetWholeProfileText(WinIni(), "windows", "device", "");
    std::string driver;
    rostelle::SplitDeviceSetting(setting, &shown_device, &driver, &shown_port);
  }
  PrinterSetupChoice choice = CurrentPrinterSetup(shown_device, shown_port);
  bool ok = false;
  if (answer()) {
    PrinterSetupChoice shown = choice;
    ok = answer()(shown, &choice);
  } else if (AutomationHooks* hooks = InstalledAutomation()) {
    hooks->Note("PrinterSetup", {{"printer", choice.printer}, {"answer", "none"}});
  } else {
    ok = ShowDialog(owner, &choice);
  }
  return ok && StorePrinterSetup(choice);
}

bool PrintCalibrationSheet(const PrinterSetupChoice& choice, std::string* error) {
  QStringList args;
  if (choice.printer == kPdfPrinter) {
    args << "--calibration-pdf" << QString::fromStdString(choice.port);
  } else {
    // The engine is handed the printer, so nothing is stored before the dialog's OK.
    std::string device = choice.printer + "," + kPrinterDriver + "," + choice.port;
    args << "--print-calibration" << "--device" << QString::fromStdString(device);
  }
  QProcess engine;
  engine.setProcessChannelMode(QProcess::SeparateChannels);
  engine.start(QString::fromStdString(ProgramDirectory() + "/RAZEZUZU"), args);
  if (!engine.waitForStarted(kEngineStartMs)) {
    *error = "The report engine RAZEZUZU cannot be started.";
    return false;
  }
  if (!engine.waitForFinished(kSheetPrintMs)) {
    engine.kill();
    engine.waitForFinished(kEngineStartMs);
    *error = "The report engine did not finish printing the calibration sheet.";
    return false;
  }
  if (engine.exitStatus() == QProcess::NormalExit && engine.exitCode() == 0) return true;
  *error = QString::fromLocal8Bit(engine.readAllStandardError()).trimmed().toStdString();
  if (error->empty()) *error = "The calibration sheet could not be printed.";
  return false;
}

}  // namespace win::backend
