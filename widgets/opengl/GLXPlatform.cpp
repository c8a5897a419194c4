/*
 * Answers the OpenGL widgets' platform calls with GLX on the shared X connection. A caller goes
 * from ChooseFormat to a window made with the returned visual, then CreateContext, and brackets
 * its drawing with MakeCurrent and DoneCurrent. Choosing a format and making a context check the
 * GLX version first; the other calls need just the display. Failures come back as false or null,
 * and each of the three kinds is logged once.
 */
#include <GL/glx.h>

#include "core/DebugOutput.h"
#include "gui/windowing/x11/X11Display.h"
#include "widgets/opengl/GLPlatform.h"

namespace Wexel::GUI::OpenGL {

namespace {

void LogOnce(bool& logged, const char* line) {
  if (logged) return;
  logged = true;
  System::OutputDebugLine(line);
}

// Among the fitting formats, one whose visual has the screen's depth: a 32-bit
// visual would let the cleared alpha of a view show through under a compositor.
GLXFBConfig PickConfig(Display* d, GLXFBConfig* configs, int count, XVisualInfo*& chosen) {
  // With a 24-bit screen and visuals of depth 32, 24, 24, the first is kept as the fallback, then
  // freed and replaced by the second, which ends the search.
  const int depth = DefaultDepth(d, DefaultScreen(d));
  GLXFBConfig any = nullptr;
  for (int i = 0; i < count; ++i) {
    XVisualInfo* info = glXGetVisualFromFBConfig(d, configs[i]);
    // A configuration may have no X visual, and no window could be made with it.
    if (info == nullptr) continue;
    if (info->depth == depth) {
      if (chosen != nullptr) XFree(chosen);
      chosen = info;
      return configs[i];
    }
    if (any == nullptr) {
      any = configs[i];
      chosen = info;
    } else {
      XFree(info);
    }
  }
  // No visual had the screen's depth: the first usable one serves, or null if there was none. The
  // caller frees chosen.
  return any;
}

class CGLXPlatform : public IGLPlatform {
 public:
  bool ChooseFormat(bool multisample, GLFormat& format) override {
    Display* d = Usable();
    if (d == nullptr) return false;
    const CX11ErrorScope errors;
    // The best quality comes first; without multisampling the loop goes straight to 0 samples.
    for (int samples : {4, 2, 0}) {
      if (samples > 0 && !multisample) continue;
      if (Choose(d, samples, format)) return true;
    }
    LogOnce(m_loggedNoConfig, "OpenGL: the display offers no double-buffered RGBA format for windows");
    return false;
  }

  GLContext CreateContext(const GLFormat& format) override {
    Display* d = Usable();
    if (d == nullptr || format.config == nullptr) return nullptr;
    const CX11ErrorScope errors;
    // The null share list keeps the context's textures and display lists its own; True asks for
    // direct rendering.
    GLXContext context =
        glXCreateNewContext(d, static_cast<GLXFBConfig>(format.config), GLX_RGBA_TYPE, nullptr, True);
    if (context == nullptr) LogOnce(m_loggedNoContext, "OpenGL: no context could be made");
    return context;
  }

  void DestroyContext(GLContext context) override {
    Display* d = CX11Display::Get().GetDisplay();
    if (d == nullptr || context == nullptr) return;
    const CX11ErrorScope errors;
    // GLX puts off destroying a context that is still current, so this thread lets go of it first.
    if (glXGetCurrentContext() == static_cast<GLXContext>(context)) glXMakeCurrent(d, None, nullptr);
    glXDestroyContext(d, static_cast<GLXContext>(context));
  }

  bool MakeCurrent(NativeHandle window, GLContext context) override {
    Display* d = CX11Display::Get().GetDisplay();
    if (d == nullptr || window == 0 || context == nullptr) return false;
    const CX11ErrorScope errors;
    return glXMakeCurrent(d, static_cast<GLXDrawable>(window), static_cast<GLXContext>(context)) == True;
  }

  void DoneCurrent() override {
    Display* d = CX11Display::Get().GetDisplay();
    if (d == nullptr || glXGetCurrentContext() == nullptr) return;
    const CX11ErrorScope errors;
    glXMakeCurrent(d, None, nullptr);
  }

  void SwapBuffers(NativeHandle window) override {
    Display* d = CX11Display::Get().GetDisplay();
    if (d == nullptr || window == 0) return;
    const CX11ErrorScope errors;
    glXSwapBuffers(d, static_cast<GLXDrawable>(window));
  }

  std::string GetString(unsigned name) override {
    // glGetString needs a current context; a null answer, as for an unknown name, becomes an empty
    // string.
    if (glXGetCurrentContext() == nullptr) return {};
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
  }

 private:
  // The connection when it has GLX 1.3 (frame-buffer configurations), else null.
  Display* Usable() {
    Display* d = CX11Display::Get().GetDisplay();
    if (d == nullptr) return nullptr;
    int error = 0, event = 0, major = 0, minor = 0;
    // The FBConfig calls used here arrived with GLX 1.3: 1.2 is refused, 1.4 passes.
    if (!glXQueryExtension(d, &error, &event) || !glXQueryVersion(d, &major, &minor) ||
        (major == 1 && minor < 3)) {
      LogOnce(m_loggedNoGlx, "OpenGL: the display has no GLX 1.3");
      return nullptr;
    }
    return d;
  }

  static bool Choose(Display* d, int samples, GLFormat& format) {
    int attributes[32] = {GLX_X_RENDERABLE,  True,
                          GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                          GLX_RENDER_TYPE,   GLX_RGBA_BIT,
                          GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                          GLX_DOUBLEBUFFER,  True,
                          GLX_RED_SIZE,      8,
                          GLX_GREEN_SIZE,    8,
                          GLX_BLUE_SIZE,     8,
                          GLX_ALPHA_SIZE,    8,
                          GLX_STENCIL_SIZE,  0};
    // The ten pairs above fill 0 to 19. Depth and multisampling add at most six entries, so the
    // terminator lands at 26 at the latest, within the 32.
    int n = 20;
    // The multisampled formats ask 16 depth bits; the plain one the deepest buffer
    // offered (24 bits where 32 are not).
    attributes[n++] = GLX_DEPTH_SIZE;
    attributes[n++] = samples > 0 ? 16 : 24;
    if (samples > 0) {
      attributes[n++] = GLX_SAMPLE_BUFFERS;
      attributes[n++] = 1;
      attributes[n++] = GLX_SAMPLES;
      attributes[n++] = samples;
    }
    attributes[n] = None;
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(d, DefaultScreen(d), attributes, &count);
    if (configs == nullptr) return false;
    XVisualInfo* info = nullptr;
    GLXFBConfig config = PickConfig(d, configs, count, info);
    // This frees just the array; the chosen handle in it stays valid.
    XFree(configs);
    if (config == nullptr || info == nullptr) return false;
    // The format is written after the last check, so a failed attempt leaves it untouched.
    format.visual = info->visual;
    format.depth = info->depth;
    format.config = config;
    format.samples = samples;
    // The Visual belongs to the display and outlives this description of it.
    XFree(info);
    return true;
  }

  bool m_loggedNoGlx = false;
  bool m_loggedNoConfig = false;
  bool m_loggedNoContext = false;
};

}  // namespace

// Built on the first call and shared by the process, which makes the logging flags process-wide.
IGLPlatform& GetSystemGLPlatform() {
  static CGLXPlatform platform;
  return platform;
}

}  // namespace Wexel::GUI::OpenGL
