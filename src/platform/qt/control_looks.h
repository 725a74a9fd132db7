// How a control looks while disabled: greyed as the system draws it when the program disables
// it itself, unchanged when only its window is disabled (the owner of a modal dialog).
#ifndef ROSTELLE_PLATFORM_QT_CONTROL_LOOKS_H_
#define ROSTELLE_PLATFORM_QT_CONTROL_LOOKS_H_

#include <QStyle>
#include <QWidget>

namespace win::backend {

enum class DisabledLook {
  kGreyText,          // grey text on the control's own background (buttons, statics, lists)
  kGreyTextOnFace,    // grey text on the button face (edits)
  kAsItsWindow,       // never greyed on its own: disabled only with its window (the menu bar)
};

// Keeps `widget`'s colours following its enabled state from now on.
void KeepDisabledLook(QWidget* widget, DisabledLook look);
// Redraws the look after EnableWindow on the widget itself: Qt sends no change when a control
// inside a disabled window is disabled or enabled on its own.
void UpdateDisabledLook(QWidget* widget);

// True when `widget` is greyed only because its window is.
bool DisabledByItsWindow(const QWidget* widget);

// A control widget whose style draws it (bevels, box, arrow) as enabled while only its window is
// disabled; the palette gives the colours.
template <class Widget, class Option>
class KeepsLook : public Widget {
 public:
  using Widget::Widget;

 protected:
  void initStyleOption(Option* option) const override {
    Widget::initStyleOption(option);
    if (DisabledByItsWindow(this)) option->state |= QStyle::State_Enabled;
  }
};

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_CONTROL_LOOKS_H_
