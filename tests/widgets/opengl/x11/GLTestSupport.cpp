/*
 * Gives OpenGL window tests a skip when the display has no GLX, a platform that records calls and
 * answers from flags, and a copy of the frame as plain bytes. Read fills the bytes from the
 * current context, and At turns them into top-down 0xRRGGBB colours that the counting and the PNG
 * writer build on. Read must run while a context is current; the other pixel methods need none.
 */
#include "tests/widgets/opengl/x11/GLTestSupport.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI::OpenGL::Testing {

void GLTest::SetUp() {
  X11Test::SetUp();
  // A skip inside the base SetUp returns from that function alone, so it is tested here before the
  // display is used.
  if (IsSkipped()) return;
  int error = 0, event = 0;
  if (!glXQueryExtension(CX11Display::Get().GetDisplay(), &error, &event))
    GTEST_SKIP() << "the X server has no GLX";
}

bool CRecordingGLPlatform::ChooseFormat(bool multisample, GLFormat& format) {
  log.push_back(multisample ? "ChooseFormat multisample" : "ChooseFormat");
  if (!formatFound) return false;
  format = {};
  format.samples = multisample ? 4 : 0;
  return true;
}

GLContext CRecordingGLPlatform::CreateContext(const GLFormat&) {
  log.push_back("CreateContext");
  // The recorder's own address serves as a non-null context handle; no GL context exists behind
  // it.
  return contextMade ? this : nullptr;
}

void CRecordingGLPlatform::DestroyContext(GLContext) { log.push_back("DestroyContext"); }

bool CRecordingGLPlatform::MakeCurrent(NativeHandle, GLContext) {
  log.push_back(currentWorks ? "MakeCurrent" : "MakeCurrent failed");
  return currentWorks;
}

void CRecordingGLPlatform::DoneCurrent() { log.push_back("DoneCurrent"); }

void CRecordingGLPlatform::SwapBuffers(NativeHandle) { log.push_back("SwapBuffers"); }

std::string CRecordingGLPlatform::GetString(unsigned name) {
  ++strings;
  return "text " + std::to_string(name);
}

void CGLPixels::Read(int w, int h) {
  width = w;
  height = h;
  rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  // At computes offsets for rows of exactly w * 4 bytes, so the rows must be packed without
  // padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

std::uint32_t CGLPixels::At(int x, int y) const {
  // The top byte is set, so an outside point equals no 24-bit colour.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  // glReadPixels delivers the bottom row first: with height 300, y = 0 reads row 299.
  const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
  return (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
}

int CGLPixels::CountNot(std::uint32_t background, int tolerance) const {
  int n = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = At(x, y);
      for (int shift : {16, 8, 0}) {
        if (std::abs(int((c >> shift) & 0xFF) - int((background >> shift) & 0xFF)) > tolerance) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

void GLTest::ShotIfAsked(const char* name) {
  const char* folder = std::getenv("WEXEL_SCREENSHOT_DIR");
  if (folder != nullptr && *folder != 0) SaveScreenshot((std::string(folder) + "/" + name + ".png").c_str());
}

void CGLPixels::Shot(const char* name) const {
  const char* folder = std::getenv("WEXEL_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == 0) return;
  SavePng((std::string(folder) + "/" + name + ".png").c_str());
}

void CGLPixels::SavePng(const char* path) const {
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
  const int stride = cairo_image_surface_get_stride(png) / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) data[y * stride + x] = At(x, y);
  // cairo has to be told of pixels written directly into its memory before it reads the surface
  // again.
  cairo_surface_mark_dirty(png);
  cairo_surface_write_to_png(png, path);
  cairo_surface_destroy(png);
}

}  // namespace Wexel::GUI::OpenGL::Testing
