#include "gui/windowing/x11/X11Display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cstdio>
#include <cstdlib>

#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/x11/BackBufferBlit.h"
#include "gui/windowing/x11/X11Clipboard.h"

namespace Wexel::GUI {

namespace {
thread_local CX11ErrorTrap* t_trap = nullptr;
using ErrorHandler = int (*)(Display*, XErrorEvent*);
// The handler ours was installed over: other connections' errors go there.
std::atomic<ErrorHandler> g_next{nullptr};
thread_local int t_scopeDepth = 0;
}  // namespace

int OnModuleXError(Display* display, XErrorEvent* error) {
  // A handler we passed an error to came back to us: it has nobody else.
  thread_local int depth = 0;
  if (depth > 0) return 0;
  for (CX11ErrorTrap* trap = t_trap; trap != nullptr; trap = trap->m_outer) {
    if (trap->m_display != display) continue;
    trap->m_error = true;
    return 0;
  }
  CX11Display& x = CX11Display::Get();
  if (display != nullptr && display == x.m_display) {
    // A host may destroy its window, and ours in it, whenever it likes: what we asked of ours
    // before we heard is expected to fail, and waits for no answer.
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        IsInForeignWindow(error->resourceid))
      return 0;
    ++x.m_untrappedErrors;
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error on the editor's connection: %s (request %d.%d, resource 0x%lx)\n", text,
                 error->request_code, error->minor_code, error->resourceid);
    return 0;
  }
  const ErrorHandler next = g_next.load();
  if (next == nullptr) return 0;
  ++depth;
  const int result = next(display, error);
  --depth;
  return result;
}

CX11Display& CX11Display::Get() {
  // The clipboard is made first so that it outlives the display, whose end takes
  // the X clipboard out of it again while statics are destroyed.
  static const bool clipboardFirst = (System::CClipboard::Instance(), true);
  static CX11Display display;
  (void)clipboardFirst;
  return display;
}

CX11Display::~CX11Display() { Close(); }

Display* CX11Display::GetDisplay() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_display == nullptr && !m_triedOpen) {
    m_triedOpen = true;
    m_display = XOpenDisplay(nullptr);
    // A held key repeats as presses alone, without a release before each.
    Bool supported = False;
    if (m_display != nullptr) XkbSetDetectableAutoRepeat(m_display, True, &supported);
    if (m_display != nullptr) Graphics::SetSystemDisplayScale(ReadXftDisplayScale(m_display));
    // The system clipboard reaches other programs from now on.
    if (m_display != nullptr) InstallX11Clipboard(m_display);
  }
  return m_display;
}

double ReadXftDisplayScale(Display* display) {
  if (display == nullptr) return 0;
  // The property itself, not the copy Xlib took when the connection opened: the
  // user may have changed it since.
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  double scale = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 16, False,
                         XA_STRING, &type, &format, &items, &after, &data) == Success &&
      data != nullptr && format == 8) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(reinterpret_cast<const char*>(data))) {
      char* kind = nullptr;
      XrmValue value{};
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &kind, &value) && value.addr != nullptr) {
        const double dpi = std::strtod(value.addr, nullptr);
        if (dpi > 0) scale = dpi / 96.0;
      }
      XrmDestroyDatabase(database);
    }
  }
  if (data != nullptr) XFree(data);
  return scale;
}

void CX11Display::RefreshDisplayScale() {
  if (Display* display = GetDisplay()) Graphics::SetSystemDisplayScale(ReadXftDisplayScale(display));
}

int CX11Display::GetFd() {
  Display* display = GetDisplay();
  return display != nullptr ? ConnectionNumber(display) : -1;
}

Atom CX11Display::GetAtom(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  Display* display = GetDisplay();
  if (display == nullptr) return None;
  auto it = m_atoms.find(name);
  if (it != m_atoms.end()) return it->second;
  const Atom atom = XInternAtom(display, name, False);
  m_atoms.emplace(name, atom);
  return atom;
}

XIM CX11Display::GetInputMethod() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_triedInputMethod && GetDisplay() != nullptr) {
    m_triedInputMethod = true;
    m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
  }
  return m_inputMethod;
}

void CX11Display::Close() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_inputMethod != nullptr) XCloseIM(m_inputMethod);
  m_inputMethod = nullptr;
  m_triedInputMethod = false;
  if (m_display != nullptr) {
    // Closing reads the server's last answers; an error among them is ours to contain.
    const CX11ErrorScope errors;
    UninstallX11Clipboard();
    DetachSharedBackBuffers(m_display);
    ForgetQuietErrors(m_display);
    XCloseDisplay(m_display);
  }
  m_display = nullptr;

  m_triedOpen = false;
  m_atoms.clear();
}

CX11ErrorScope::CX11ErrorScope() {
  if (t_scopeDepth++ > 0) return;
  const ErrorHandler top = XSetErrorHandler(&OnModuleXError);
  if (top != &OnModuleXError) {
    m_previous = top;
    g_next = top;
  }
}

CX11ErrorScope::~CX11ErrorScope() {
  if (--t_scopeDepth > 0 || m_previous == nullptr) return;
  // Put back only over ours: a handler installed meanwhile stays.
  const ErrorHandler top = XSetErrorHandler(m_previous);
  if (top != &OnModuleXError) XSetErrorHandler(top);
}

CX11ErrorTrap::CX11ErrorTrap(Display* display) : m_display(display), m_outer(t_trap) {
  if (m_display != nullptr) XSync(m_display, False);
  t_trap = this;
}

CX11ErrorTrap::~CX11ErrorTrap() {
  if (m_display != nullptr) XSync(m_display, False);
  t_trap = m_outer;
}

bool CX11ErrorTrap::HadError() {
  if (m_display != nullptr) XSync(m_display, False);
  return m_error;
}

}  // namespace Wexel::GUI
