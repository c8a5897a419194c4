/*
 * Holds the key test, fine scale and dialog replacement as free functions without state; the
 * caller owns the dialog pointer.
 */
#include "widgets/controls/input/ParamGestures.h"

namespace Wexel::DataModel::GUIWidgets {

// Must match the keys OnKeyDown acts on: a stepping key left out here would not end its edit on
// release.
bool IsParamEditKey(const GUI::IKeyEvent& e) {
  switch (e.GetKey()) {
    case GUI::Key::Character: {
      const unsigned c = e.GetChar();
      return c == '+' || c == '-' || c == 'D' || c == 'd' || c == 'E' || c == 'e';
    }
    case GUI::Key::ArrowUp:
    case GUI::Key::ArrowDown:
    case GUI::Key::ArrowLeft:
    case GUI::Key::ArrowRight:
    case GUI::Key::PgUp:
    case GUI::Key::PgDn:
      return true;
    default:
      return false;
  }
}

double FineScale(const Controls::IParamControl& binding) {
  const int factor = binding.GetFineFactor();
  // A factor below 1 counts as no scaling, which also avoids dividing by 0.
  return binding.IsFineMode() && factor >= 1 ? 1.0 / factor : 1.0;
}

void ReopenFineEdit(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl* binding,
                    GUI::ILightWidget* widget, Core::C2DPoint point) {
  // Assignment alone would destroy the old dialog only after constructing the new one.
  dialog.reset();
  dialog = std::make_unique<CGUISysParamFineEditDialog>(binding);
  dialog->OpenAt(widget, point);
}

}  // namespace Wexel::DataModel::GUIWidgets
