// Qt greys every widget inside a disabled one; a window's controls keep their looks when only
// the window is disabled, and show the system's disabled colours when disabled themselves.
#include "platform/qt/control_looks.h"

#include <QApplication>
#include <QEvent>

#include "platform/qt/gdi_objects.h"

namespace win::backend {

constexpr char kLookProperty[] = "rostelle_disabled_look";

bool DisabledByItsWindow(const QWidget* widget) {
  QVariant look = widget->property(kLookProperty);
  if (!look.isValid() || widget->isEnabled()) return false;
  return static_cast<DisabledLook>(look.toInt()) == DisabledLook::kAsItsWindow ||
         !widget->testAttribute(Qt::WA_ForceDisabled);
}

namespace {

// Sets only the disabled colours, so the others still follow the application's palette (the
// 3D look, a change of the system colours) and a change of it comes here again.
void Apply(QWidget* widget) {
  static bool applying = false;
  QVariant look_property = widget->property(kLookProperty);
  if (applying || !look_property.isValid()) return;
  auto look = static_cast<DisabledLook>(look_property.toInt());
  QPalette system = QApplication::palette(widget);
  QPalette palette;
  palette.setResolveMask(0);
  if (DisabledByItsWindow(widget)) {
    // Drawn as when enabled in a window that is not the active one.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      auto r = static_cast<QPalette::ColorRole>(role);
      palette.setBrush(QPalette::Disabled, r, system.brush(QPalette::Inactive, r));
    }
  } else if (look != DisabledLook::kAsItsWindow) {
    QColor grey = ToQColor(GetSysColor(COLOR_GRAYTEXT));
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(QPalette::Disabled, r, grey);
    }
    if (look == DisabledLook::kGreyTextOnFace) {
      palette.setColor(QPalette::Disabled, QPalette::Base, ToQColor(GetSysColor(COLOR_BTNFACE)));
    }
  }
  applying = true;
  widget->setPalette(palette);
  applying = false;
}

class LookFilter : public QObject {
 public:
  explicit LookFilter(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QEvent::Type type = event->type();
    if ((type == QEvent::EnabledChange || type == QEvent::PaletteChange ||
         type == QEvent::ApplicationPaletteChange) &&
        watched->isWidgetType()) {
      Apply(static_cast<QWidget*>(watched));
    }
    return false;
  }
};

}  // namespace

void KeepDisabledLook(QWidget* widget, DisabledLook look) {
  widget->setProperty(kLookProperty, static_cast<int>(look));
  Apply(widget);
  widget->installEventFilter(new LookFilter(widget));
}

void UpdateDisabledLook(QWidget* widget) { Apply(widget); }

}  // namespace win::backend
