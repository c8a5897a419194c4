/*
 * Shows errors, warnings and notes through one sink shared by the whole process, or as message
 * boxes when no sink is set. Each method tests the sink at the time of the call, so a change takes
 * effect from the next message on.
 */
#include "appengine/skinui/dialogs/SkinMessageBoxes.h"

#include <atomic>

#include "gui/dialogs/MessageBox.h"

namespace Wexel::AppEngine {

namespace {
GUI::NativeHandle Owner(void* parent) { return reinterpret_cast<GUI::NativeHandle>(parent); }
std::atomic<CoreUtilities::IMessageBoxes*> g_sink{nullptr};
}  // namespace

void SetSkinReportSink(CoreUtilities::IMessageBoxes* sink) noexcept { g_sink = sink; }

void CSkinMessageBoxes::ShowErrorMessageBox(void* parent, const char* text, const char* title) {
  // The pointer is loaded once into a local, so the sink tested is the sink called even if another
  // thread replaces it in between.
  if (CoreUtilities::IMessageBoxes* sink = g_sink) return sink->ShowErrorMessageBox(parent, text, title);
  GUI::ShowErrorMessageBox(Owner(parent), text, title);
}

void CSkinMessageBoxes::ShowWarningMessageBox(void* parent, const char* text, const char* title) {
  if (CoreUtilities::IMessageBoxes* sink = g_sink) return sink->ShowWarningMessageBox(parent, text, title);
  GUI::ShowWarningMessageBox(Owner(parent), text, title);
}

void CSkinMessageBoxes::ShowInfoMessageBox(void* parent, const char* text, const char* title) {
  if (CoreUtilities::IMessageBoxes* sink = g_sink) return sink->ShowInfoMessageBox(parent, text, title);
  GUI::ShowInfoMessageBox(Owner(parent), text, title);
}

}  // namespace Wexel::AppEngine
