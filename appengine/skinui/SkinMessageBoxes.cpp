/*
 * Forwards a skin's error, warning and information boxes to the matching GUI functions, changing
 * only the type of the parent handle.
 */
#include "appengine/skinui/SkinMessageBoxes.h"

#include "gui/dialogs/MessageBox.h"

namespace Wexel::AppEngine {

namespace {
// The opaque pointer is reinterpreted, not looked up, so callers must pass a native handle.
GUI::NativeHandle Owner(void* parent) { return reinterpret_cast<GUI::NativeHandle>(parent); }
}  // namespace

void CSkinMessageBoxes::ShowErrorMessageBox(void* parent, const char* text, const char* title) {
  GUI::ShowErrorMessageBox(Owner(parent), text, title);
}

void CSkinMessageBoxes::ShowWarningMessageBox(void* parent, const char* text, const char* title) {
  GUI::ShowWarningMessageBox(Owner(parent), text, title);
}

void CSkinMessageBoxes::ShowInfoMessageBox(void* parent, const char* text, const char* title) {
  GUI::ShowInfoMessageBox(Owner(parent), text, title);
}

}  // namespace Wexel::AppEngine
