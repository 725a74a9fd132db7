// The knx3d plugin's entry points: the program registers, turns on automatic 3D look for its
// dialogs and controls, reports colour changes and unregisters. The look is a style and palette
// installed on the QApplication; unregistering puts back the style and palette found before.
#include "knx3d.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

#include "knx3d_style.h"

namespace knx3d {
namespace {

// Held from registration to unregistration; the saved look is what unregistering restores.
struct State {
  bool applied = false;
  QString saved_style;
  QPalette saved_palette;
};

std::unique_ptr<State>& state() {
  static std::unique_ptr<State> s;
  return s;
}

QApplication* App() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

void Apply(State* s) {
  s->saved_style = QApplication::style()->name();
  s->saved_palette = QApplication::palette();
  auto* style = new Style3d(s->saved_style);
  QApplication::setStyle(style);  // QApplication owns it from here on
  QApplication::setPalette(style->standardPalette());
  s->applied = true;
}

void Restore(State* s) {
  if (!s->applied) return;
  // Setting the saved style deletes ours, so none of this library's code stays in use.
  QStyle* original = QStyleFactory::create(s->saved_style);
  if (!original) original = QStyleFactory::create("Fusion");
  QApplication::setStyle(original);
  QApplication::setPalette(s->saved_palette);
  s->applied = false;
}

}  // namespace
}  // namespace knx3d

extern "C" void knx3dRegister(void* /*instance*/) {
  if (!knx3d::App() || knx3d::state()) return;
  knx3d::state() = std::make_unique<knx3d::State>();
}

extern "C" void knx3dAutoSubclass(void* /*instance*/) {
  knx3d::State* s = knx3d::state().get();
  if (!s || s->applied || !knx3d::App()) return;
  knx3d::Apply(s);
}

extern "C" void knx3dUnregister(void* /*instance*/) {
  knx3d::State* s = knx3d::state().get();
  if (!s) return;
  if (knx3d::App()) knx3d::Restore(s);
  knx3d::state().reset();
}

extern "C" void knx3dColorChange() {
  knx3d::State* s = knx3d::state().get();
  if (!s || !s->applied || !knx3d::App()) return;
  QApplication::setPalette(knx3d::Palette3d());
}
