// What the OpenGL window tests share: a fixture that skips without GLX, a recording
// OpenGL binding, and pixels read back from the current context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/gui/windowing/x11/X11Fixture.h"
#include "widgets/opengl/GLPlatform.h"

namespace Wexel::GUI::OpenGL::Testing {

class GLTest : public GUI::Testing::X11Test {
 protected:
  void SetUp() override;
  // The whole screen to $WEXEL_SCREENSHOT_DIR/<name>.png when that is set.
  void ShotIfAsked(const char* name);
};

// Every call as a line ("MakeCurrent", "SwapBuffers", ...), with answers set by the test.
class CRecordingGLPlatform : public IGLPlatform {
 public:
  bool ChooseFormat(bool multisample, GLFormat& format) override;
  GLContext CreateContext(const GLFormat& format) override;
  void DestroyContext(GLContext context) override;
  bool MakeCurrent(NativeHandle window, GLContext context) override;
  void DoneCurrent() override;
  void SwapBuffers(NativeHandle window) override;
  std::string GetString(unsigned name) override;

  std::vector<std::string> log;
  bool formatFound = true;
  bool contextMade = true;
  bool currentWorks = true;
  int strings = 0;
};

// RGBA rows of the current context's colour buffer, bottom row first.
struct CGLPixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  void Read(int w, int h);
  // (r, g, b) as 0xRRGGBB at (x, y), y counted from the top.
  std::uint32_t At(int x, int y) const;
  // Pixels whose colour differs from the background by more than the tolerance.
  int CountNot(std::uint32_t background, int tolerance) const;
  // For looking at a frame.
  void SavePng(const char* path) const;
  // Writes $WEXEL_SCREENSHOT_DIR/<name>.png when that is set, as the other window tests do.
  void Shot(const char* name) const;
};

}  // namespace Wexel::GUI::OpenGL::Testing
