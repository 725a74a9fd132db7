// The printer setup dialog on Qt widgets, the printers libcups lists, and where the choice is
// kept. The widgets carry object names (printer, port, address, paper, offsetX, offsetY, scaleX,
// scaleY, calibrate) for tools that look at the dialog.
#include "platform/qt/printer_setup.h"

#include <cups/cups.h>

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

#include "base/ascii.h"
#include "base/printer_address.h"
#include "base/profile.h"
#include "platform/qt/automation_hooks.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

// Asks which printer to use, with its paper, offsets and scales, and stores the result in two
// profile files. RunPrinterSetup leads: it fills in a missing device from WIN.INI, loads the
// stored values through CurrentPrinterSetup, gets a decision and calls StorePrinterSetup only if
// that was an OK. The decision comes from the function installed here if there is one; otherwise
// installed automation notes the request and it counts as cancelled, and failing that ShowDialog
// asks the user. Calibration values have a section for each printer, while WIN.INI holds the one
// current device.
PrinterSetupAnswer& answer() {
  static PrinterSetupAnswer a;
  return a;
}

const char* const kPapers[] = {"Letter", "Legal", "A4", "A5"};
// How long the list waits for printers on the network to answer.
constexpr int kDiscoveryMs = 1500;

std::string& calibration_style() {
  static std::string path;
  return path;
}

bool IsPdf(const std::string& name) {
  return rostelle::AsciiLowerText(name) == rostelle::AsciiLowerText(kPdfPrinter);
}

std::string WinIni() { return rostelle::ResolveProfilePath("WIN.INI"); }
std::string CalibrationIni() { return rostelle::ResolveProfilePath(kCalibrationFile); }

// A missing key and a text that does not parse as a number both end in default_value.
double Number(const std::string& section, const char* key, double default_value) {
  return rostelle::ProfileDecimal(rostelle::GetProfileText(CalibrationIni(), section, key, ""))
      .value_or(default_value);
}

// Eight significant digits are enough for the four decimals of the scale fields: 1.0125 is written
// as "1.0125". QString::number uses a point in every locale, so the file does not depend on the
// user's settings.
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
  int at = 0;
  const std::vector<PrinterEntry> entries = DialogPrinters(SystemPrinters(), *choice, &at);
  for (const PrinterEntry& e : entries) printer->addItem(QString::fromStdString(e.name));
  printer->setCurrentIndex(at);
  const PrinterKind shown_kind = entries[at].kind;
  auto* port =
      new QLineEdit(QString::fromStdString(shown_kind == PrinterKind::kPdf ? choice->port : ""));
  port->setObjectName("port");
  auto* address = new QLineEdit(
      QString::fromStdString(shown_kind == PrinterKind::kAddress ? choice->port : ""));
  address->setObjectName("address");
  address->setPlaceholderText("ipp://printer.local/ipp/print");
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
  form->addRow("A&ddress:", address);
  form->addRow("P&aper:", paper);
  form->addRow("Offset &X (mm):", offset_x);
  form->addRow("Offset &Y (mm):", offset_y);
  form->addRow("Scale X:", scale_x);
  form->addRow("Scale Y:", scale_y);
  auto read = [&] {
    PrinterSetupChoice c;
    ChooseEntry(entries[std::max(0, printer->currentIndex())], port->text().toStdString(),
                address->text().trimmed().toStdString(), &c);
    c.paper = paper->currentText().toStdString();
    c.offset_x = offset_x->value();
    c.offset_y = offset_y->value();
    c.scale_x = scale_x->value();
    c.scale_y = scale_y->value();
    return c;
  };
  auto show_port = [&] {
    PrinterKind kind = entries[std::max(0, printer->currentIndex())].kind;
    port->setEnabled(kind == PrinterKind::kPdf);
    address->setEnabled(kind == PrinterKind::kAddress);
  };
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
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    PrinterKind kind = entries[std::max(0, printer->currentIndex())].kind;
    // What was typed, not what would be kept (which has no password to find).
    std::string typed_text = address->text().trimmed().toStdString();
    if (kind == PrinterKind::kAddress && !rostelle::IsPrinterAddress(typed_text)) {
      MessageBox(owner, "Type the printer's address, such as ipp://printer.local/ipp/print.",
                 "Print Setup", MB_OK | MB_ICONINFORMATION);
      address->setFocus();
      return;
    }
    // A password is never kept in the settings: the printer asks for it when it prints.
    rostelle::PrinterAddress typed;
    if (kind == PrinterKind::kAddress && rostelle::ParsePrinterAddress(typed_text, &typed) &&
        !typed.password.empty()) {
      MessageBox(owner,
                 "Type the address without the password: it is not kept in the settings, and "
                 "the printer asks for it when it prints.",
                 "Print Setup", MB_OK | MB_ICONINFORMATION);
      address->setFocus();
      return;
    }
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  *choice = read();
  return true;
}

}  // namespace

PrinterEntry PrinterOfDestination(const std::string& name, const std::string& type,
                                  const std::string& uri) {
  unsigned long bits = std::strtoul(type.c_str(), nullptr, 10);
  if ((bits & CUPS_PRINTER_DISCOVERED) && rostelle::IsPrinterAddress(uri)) {
    return {PrinterKind::kNetwork, name, uri};
  }
  return {PrinterKind::kQueue, name, kCupsPort};
}

std::vector<PrinterEntry> SystemPrinters() {
  std::vector<PrinterEntry> out;
  auto take = [](void* data, unsigned flags, cups_dest_t* dest) -> int {
    auto* list = static_cast<std::vector<PrinterEntry>*>(data);
    if ((flags & CUPS_DEST_FLAGS_REMOVED) || !dest->name || dest->instance) return 1;
    const char* type = cupsGetOption("printer-type", dest->num_options, dest->options);
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    PrinterEntry e = PrinterOfDestination(dest->name, type ? type : "", uri ? uri : "");
    if (!IsPdf(e.name) && e.name != kAddressEntry) list->push_back(e);
    return 1;
  };
  cupsEnumDests(CUPS_DEST_FLAGS_NONE, kDiscoveryMs, nullptr, 0, 0, take, &out);
  return out;
}

std::vector<PrinterEntry> DialogPrinters(const std::vector<PrinterEntry>& system,
                                         const PrinterSetupChoice& current, int* selected) {
  std::vector<PrinterEntry> entries = system;
  entries.push_back({PrinterKind::kPdf, kPdfPrinter, ""});
  entries.push_back({PrinterKind::kAddress, kAddressEntry, ""});
  int pdf = static_cast<int>(entries.size()) - 2;
  *selected = pdf;
  bool address = rostelle::IsPrinterAddress(current.port);
  for (std::size_t i = 0; i < system.size(); ++i) {
    const PrinterEntry& e = system[i];
    bool same = address ? e.kind == PrinterKind::kNetwork && e.port == current.port
                        : e.kind == PrinterKind::kQueue && e.name == current.printer;
    if (same) {
      *selected = static_cast<int>(i);
      return entries;
    }
  }
  if (address) {
    *selected = pdf + 1;
  } else if (!IsPdf(current.printer) && !current.printer.empty()) {
    // A queue the system does not list now: kept, so that OK does not change it unasked.
    entries.insert(entries.begin() + pdf, {PrinterKind::kQueue, current.printer, kCupsPort});
    *selected = pdf;
  }
  return entries;
}

std::string AddressPrinterName(const std::string& address) {
  rostelle::PrinterAddress a;
  if (!rostelle::ParsePrinterAddress(address, &a)) return "IPP";
  std::string host;
  for (char c : a.host) {
    // The name is a WIN.INI field and a RAZEZUZU.INI section: no commas or brackets.
    if (c != ',' && c != '[' && c != ']') host += c;
  }
  return "IPP " + host;
}

void ChooseEntry(const PrinterEntry& entry, const std::string& pdf_file,
                 const std::string& address, PrinterSetupChoice* choice) {
  switch (entry.kind) {
    case PrinterKind::kPdf:
      choice->printer = kPdfPrinter;
      choice->port = pdf_file;
      break;
    case PrinterKind::kAddress:
      choice->printer = AddressPrinterName(address);
      choice->port = rostelle::KeptPrinterAddress(address);
      break;
    case PrinterKind::kQueue:
    case PrinterKind::kNetwork:
      choice->printer = entry.name;
      choice->port = entry.port;
      break;
  }
}

bool PrinterReady(const std::string& device, const std::string& port) {
  if (IsPdf(device)) return !port.empty();
  if (rostelle::IsPrinterAddress(port)) return true;
  if (!device.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(device)).isNull()) {
    return true;
  }
  return !QPrinterInfo::defaultPrinterName().isEmpty();
}

// Leaves an existing device setting alone. Otherwise it writes the system's default printer as
// "name,driver,port", and returns false if there is none or the write fails.
bool EnsurePrinterDevice() {
  if (!rostelle::GetProfileText(WinIni(), "windows", "device", "").empty()) return true;
  std::string name = QPrinterInfo::defaultPrinterName().toStdString();
  if (name.empty()) return false;
  std::string device = name + "," + kPrinterDriver + ",CUPS";
  return rostelle::WriteProfileText(WinIni(), "windows", "device", &device);
}

// An empty device means the PDF printer. A printer with no stored section gets Letter, offsets of
// 0 and scales of 1, which change nothing.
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
  const char* driver = IsPdf(c.printer)                      ? "pdf"
                       : rostelle::IsPrinterAddress(c.port) ? kNetworkDriver
                                                            : kPrinterDriver;
  std::string device = c.printer + "," + driver + "," + c.port;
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
  // The setting is read only if the caller named no device; its port then replaces the caller's
  // too. If there is no default printer either, the name stays empty and the PDF printer is
  // chosen.
  if (shown_device.empty() && EnsurePrinterDevice()) {
    std::string setting = rostelle::GetWholeProfileText(WinIni(), "windows", "device", "");
    std::string driver;
    rostelle::SplitDeviceSetting(setting, &shown_device, &driver, &shown_port);
  }
  PrinterSetupChoice choice = CurrentPrinterSetup(shown_device, shown_port);
  bool ok = false;
  if (answer()) {
    // A separate copy, so the function can write to choice without changing what it was shown.
    PrinterSetupChoice shown = choice;
    ok = answer()(shown, &choice);
  } else if (AutomationHooks* hooks = InstalledAutomation()) {
    hooks->Note("PrinterSetup", {{"printer", choice.printer}, {"answer", "none"}});
  } else {
    ok = ShowDialog(owner, &choice);
  }
  // True needs both an OK and a successful write of each value.
  return ok && StorePrinterSetup(choice);
}

void SetCalibrationStyle(const std::string& definition_path) {
  calibration_style() = definition_path;
}

const std::string& CalibrationStyle() { return calibration_style(); }

bool PrintCalibrationSheet(const PrinterSetupChoice& choice, std::string* error) {
  QStringList args;
  if (IsPdf(choice.printer)) {
    args << "--calibration-pdf" << QString::fromStdString(choice.port);
  } else {
    // The engine is handed the printer, so nothing is stored before the dialog's OK.
    std::string device = choice.printer + "," + kPrinterDriver + "," + choice.port;
    args << "--print-calibration" << "--device" << QString::fromStdString(device);
  }
  if (!calibration_style().empty()) args << QString::fromStdString(calibration_style());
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
