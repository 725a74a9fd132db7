// Qt greys every widget inside a disabled one; a window's controls keep their looks when only
// the window is disabled, and show the system's disabled colours when disabled themselves.
#include "platform/qt/control_looks.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QStyleOption>

#include "platform/qt/gdi_objects.h"

namespace win::backend {
namespace {

const char kLookProperty[] = "rostelle_disabled_look";

// True when `widget` is greyed only because its window is.
bool DisabledByItsWindow(const QWidget* widget) {
  QVariant look = widget->property(kLookProperty);
  if (!look.isValid() || widget->isEnabled()) return false;
  return static_cast<DisabledLook>(look.toInt()) == DisabledLook::kAsItsWindow ||
         !widget->testAttribute(Qt::WA_ForceDisabled);
}

// The style draws such a widget's parts (button bevels, the combo box arrow) as enabled ones;
// the option is the widget's own, lent for the one call.
class EnabledParts {
 public:
  EnabledParts(const QStyleOption* option, const QWidget* widget)
      : option_(DisabledByItsWindow(widget) ? const_cast<QStyleOption*>(option) : nullptr) {
    if (option_) {
      was_enabled_ = option_->state & QStyle::State_Enabled;
      option_->state |= QStyle::State_Enabled;
    }
  }
  ~EnabledParts() {
    if (option_ && !was_enabled_) option_->state &= ~QStyle::State_Enabled;
  }
  EnabledParts(const EnabledParts&) = delete;
  EnabledParts& operator=(const EnabledParts&) = delete;

 private:
  QStyleOption* option_;
  bool was_enabled_ = false;
};

class ControlStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    EnabledParts parts(option, widget);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    EnabledParts parts(option, widget);
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    EnabledParts parts(option, widget);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
};

// One style for every control, kept for the program's life: widgets may outlive the application
// object and still unpolish with it.
ControlStyle* Style() {
  static ControlStyle* style = new ControlStyle;
  return style;
}

void Apply(QWidget* widget) {
  QVariant look_property = widget->property(kLookProperty);
  if (!look_property.isValid()) return;
  auto look = static_cast<DisabledLook>(look_property.toInt());
  QPalette palette = QApplication::palette(widget);
  if (DisabledByItsWindow(widget)) {
    // Drawn as when enabled in a window that is not the active one.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      auto r = static_cast<QPalette::ColorRole>(role);
      palette.setBrush(QPalette::Disabled, r, palette.brush(QPalette::Inactive, r));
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
  widget->setPalette(palette);
}

class LookFilter : public QObject {
 public:
  explicit LookFilter(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && watched->isWidgetType()) {
      Apply(static_cast<QWidget*>(watched));
    }
    return false;
  }
};

}  // namespace

void KeepDisabledLook(QWidget* widget, DisabledLook look) {
  widget->setProperty(kLookProperty, static_cast<int>(look));
  widget->setStyle(Style());
  Apply(widget);
  widget->installEventFilter(new LookFilter(widget));
}

void UpdateDisabledLook(QWidget* widget) { Apply(widget); }

}  // namespace win::backend
