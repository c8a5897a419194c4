// A DPF plug-in's editor through our VST2 host, inside a plain X window of ours: it opens at the
// size its rectangle gives, as a child of our window, closes and opens again. A screenshot of
// each opening is written beside the test.
#include <gtest/gtest.h>

#include <cairo/cairo.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "plugin-host/ModuleLoading.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "testing/PackageFiles.h"
#include "tests/platform/TempTree.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Wexel::Audio::VSTHost::CVSTPluginAdapter;

// The first child of the window and its size, or none.
bool ChildSize(Display* display, Window window, int& width, int& height) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  const bool found = count > 0;
  if (found) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, children[0], &attributes);
    width = attributes.width;
    height = attributes.height;
  }
  if (children) XFree(children);
  return found;
}

void SaveWindow(Display* display, Window window, int width, int height, const std::string& path) {
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return;
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
  const int stride = cairo_image_surface_get_stride(png) / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * stride + x] = std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
  cairo_surface_mark_dirty(png);
  cairo_surface_write_to_png(png, path.c_str());
  cairo_surface_destroy(png);
  XDestroyImage(image);
}

TEST(VST2EditorX11Test, ADPFEditorOpensInOurWindowAtItsSizeClosesAndOpensAgain) {
  const std::string path = TestKit::InstalledPackageFile("dpf-plugins-vst", "3BandEQ-vst.so");
  if (path.empty()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
  // Kept mapped: what the plug-in keeps for the process stays reachable for the leak check.
  ASSERT_NE(Wexel::Audio::PluginHost::LoadModule(path.c_str()), nullptr);
  const WexelTest::TempHome home;
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X display";
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 500, 0, 0, 0x303030);
  XMapWindow(display, window);
  XSync(display, False);

  std::string error;
  auto plugin = CVSTPluginAdapter::Create(path.c_str(), 0, &error);
  ASSERT_TRUE(plugin) << error;
  auto* editor = plugin->GetEditor();
  ASSERT_NE(editor, nullptr) << "the plug-in declares an editor";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(editor->Open(reinterpret_cast<void*>(window)));
    const auto size = editor->GetSize();
    EXPECT_GT(size.width, 100);
    EXPECT_GT(size.height, 50);
    int width = 0, height = 0;
    bool shown = false;
    // The editor draws on idle calls; a bounded number of them, never a sleep.
    for (int idle = 0; idle < 200 && !shown; ++idle) {
      editor->Idle();
      XSync(display, False);
      shown = ChildSize(display, window, width, height) && width == size.width && height == size.height;
    }
    for (int idle = 0; idle < 50; ++idle) editor->Idle();
    XSync(display, False);
    EXPECT_TRUE(shown) << "a child window of the editor's size: " << width << "x" << height;
    SaveWindow(display, window, 800, 500,
               std::string(SCREENSHOT_DIR) + "/dpf-editor-" + std::to_string(round) + ".png");
    editor->Close();
    XSync(display, False);
    EXPECT_FALSE(ChildSize(display, window, width, height)) << "closing removes the editor's window";
  }
  plugin.reset();
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
