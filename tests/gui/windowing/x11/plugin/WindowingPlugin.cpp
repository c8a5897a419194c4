// A plug-in module built on the windowing library, loaded twice by the tests:
// each copy must keep its own names and its own X connection.
#include <cstring>
#include <string>

#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/x11/X11Display.h"

extern "C" __attribute__((visibility("default"))) void WindowingPluginClassName(char* out, int size) {
  const std::string name = Wexel::GUI::FormatModuleName("_Wexel_GUI_FrameWindowClass_");
  std::strncpy(out, name.c_str(), static_cast<std::size_t>(size) - 1);
  out[size - 1] = 0;
}

extern "C" __attribute__((visibility("default"))) const void* WindowingPluginDisplay() {
  return Wexel::GUI::CX11Display::Get().GetDisplay();
}

// A bare native window of the module's own connection; it lives until the
// module unloads.
extern "C" __attribute__((visibility("default"))) unsigned long WindowingPluginOpenWindow() {
  Wexel::GUI::NativeWindowParams params;
  params.className = Wexel::GUI::FormatModuleName("_Wexel_GUI_FrameWindowClass_");
  params.style = Wexel::GUI::Style::Frame;
  params.rect = {10, 10, 80, 60};
  return Wexel::GUI::CreateNativeWindow(params, nullptr);
}
