// skin-view <skin file> [--scale <factor>] [--screenshot <picture.png>]
// Shows the skin in a window of its size until the window is closed; with a picture
// path, draws the open skin into that PNG file once it is on screen and exits, and
// the skin's load reports go to standard error instead of boxes waiting for a click.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appengine/skinui/dialogs/SkinMessageBoxes.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/x11/X11Display.h"

// After our headers: its macros would clash with their names.
#include <X11/Xutil.h>
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/display/GraphElements.h"
#include "widgets/opengl/View3DElements.h"

namespace {

using namespace Wexel;

int Usage() {
  std::fprintf(stderr, "usage: skin-view <skin file> [--scale <factor>] [--screenshot <picture.png>]\n");
  return 2;
}

// The X windows inside the skin's window (its OpenGL views) draw themselves: their pixels are
// taken from the server and laid over the light widgets' drawing.
void PaintChildWindows(cairo_t* context, ::Window parent) {
  Display* display = GUI::CX11Display::Get().GetDisplay();
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!display || !XQueryTree(display, parent, &root, &up, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.depth < 24)
      continue;
    XImage* pixels = XGetImage(display, children[i], 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!pixels) continue;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    auto* rows = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < a.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(rows + y * stride);
      for (int x = 0; x < a.width; ++x)
        row[x] = static_cast<std::uint32_t>(XGetPixel(pixels, x, y)) & 0xFFFFFF;
    }
    cairo_surface_mark_dirty(image);
    XDestroyImage(pixels);
    cairo_set_source_surface(context, image, a.x, a.y);
    cairo_paint(context);
    cairo_surface_destroy(image);
  }
  if (children) XFree(children);
}

// A picture is taken unattended: a report box would wait for ever.
class CReportToStandardError : public CoreUtilities::IMessageBoxes {
 public:
  void ShowErrorMessageBox(void*, const char* text, const char* title) override { Write(text, title); }
  void ShowWarningMessageBox(void*, const char* text, const char* title) override { Write(text, title); }
  void ShowInfoMessageBox(void*, const char* text, const char* title) override { Write(text, title); }

 private:
  static void Write(const char* text, const char* title) {
    std::fprintf(stderr, "skin-view: %s: %s\n", title ? title : "", text ? text : "");
  }
};

bool WritePicture(AppEngine::CGUISkinWidget& skin, GUI::NativeHandle window, const char* path) {
  const Core::C2DSize size = skin.GetSize();
  if (size.width <= 0 || size.height <= 0) return false;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* context = cairo_create(image);
  {
    Graphics::CairoDrawSurface surface(context);
    skin.GetLightRoot()->GetGraphics()->Draw(surface);
  }
  PaintChildWindows(context, static_cast<::Window>(window));
  cairo_surface_flush(image);
  const bool ok = cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(context);
  cairo_surface_destroy(image);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  double scale = 1.0;
  const char* picture = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      picture = argv[++i];
    } else {
      return Usage();
    }
  }
  if (!(scale > 0.0)) return Usage();
  const char* path = argv[1];
  GUI::CGuiLoop loop;
  CReportToStandardError report;
  if (picture) AppEngine::SetSkinReportSink(&report);
  AppEngine::CGUISkinWidget skin;
  DataModel::GUIWidgets::AddControlElements(skin.GetFactory().GetHandler());
  DataModel::GUIWidgets::AddDisplayElements(skin.GetFactory().GetHandler());
  DataModel::GUIWidgets::AddOpenGLElements(skin.GetFactory().GetHandler());
  if (!skin.LoadSkin(path) || !skin.OpenSkin(path, scale, true)) {
    std::fprintf(stderr, "skin-view: %s: the skin did not load\n", path);
    return 1;
  }
  GUI::CFrameWindow frame;
  frame.SetTitle(path);
  frame.SetSize(skin.GetSize());
  if (!frame.Create(0) || !skin.CreateInWindow(&frame)) {
    std::fprintf(stderr, "skin-view: no window (is there an X display?)\n");
    return 1;
  }
  frame.Show(true);
  if (picture) {
    loop.RunUntil([&] { return GUI::IsNativeWindowVisible(frame.GetHandle()); }, 5'000'000'000);
    // The views that draw themselves paint once they are exposed.
    loop.RunUntil([] { return false; }, 300'000'000);
    if (!WritePicture(skin, frame.GetHandle(), picture)) {
      std::fprintf(stderr, "skin-view: %s: could not write the picture\n", picture);
      return 1;
    }
    return 0;
  }
  loop.RunUntil([&] { return !frame.IsCreated(); }, INT64_MAX);
  return 0;
}
