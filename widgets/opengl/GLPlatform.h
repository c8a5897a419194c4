// The system's OpenGL binding as the OpenGL widgets use it: a frame-buffer format
// chosen before the window is made, contexts, making one current on a window,
// swapping, and the driver's texts. The system one speaks GLX on the module's own
// X connection; tests put a recording one in its place.
#pragma once

#include <string>

#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI::OpenGL {

// What the window must be made with: its X visual and depth, and the format itself.
struct GLFormat {
  void* visual = nullptr;
  int depth = 0;
  void* config = nullptr;
  int samples = 0;
};

using GLContext = void*;

class IGLPlatform {
 public:
  // With multisampling asked, 4 samples, then 2, then none. False without an OpenGL
  // binding on the display or without any fitting format.
  virtual bool ChooseFormat(bool multisample, GLFormat& format) = 0;
  // Null when no context can be made.
  virtual GLContext CreateContext(const GLFormat& format) = 0;
  virtual void DestroyContext(GLContext context) = 0;
  virtual bool MakeCurrent(NativeHandle window, GLContext context) = 0;
  // No context current on this thread.
  virtual void DoneCurrent() = 0;
  virtual void SwapBuffers(NativeHandle window) = 0;
  // glGetString of the current context; empty for none.
  virtual std::string GetString(unsigned name) = 0;
  virtual ~IGLPlatform() = default;
};

// GLX on the module's X connection. Its failures are logged once per process.
IGLPlatform& GetSystemGLPlatform();

}  // namespace Wexel::GUI::OpenGL
