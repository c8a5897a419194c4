#include "gui/windowing/x11/X11Display.h"

#include <X11/XKBlib.h>

namespace Wexel::GUI {

namespace {
thread_local CX11ErrorTrap* t_trap = nullptr;
}

CX11Display& CX11Display::Get() {
  static CX11Display display;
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
  }
  return m_display;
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
  if (m_display != nullptr) XCloseDisplay(m_display);
  m_display = nullptr;
  m_triedOpen = false;
  m_atoms.clear();
}

CX11ErrorTrap::CX11ErrorTrap(Display* display) : m_display(display), m_outer(t_trap) {
  if (m_display != nullptr) XSync(m_display, False);
  t_trap = this;
  m_previous = XSetErrorHandler(&CX11ErrorTrap::OnError);
}

CX11ErrorTrap::~CX11ErrorTrap() {
  if (m_display != nullptr) XSync(m_display, False);
  XSetErrorHandler(m_previous);
  t_trap = m_outer;
}

bool CX11ErrorTrap::HadError() {
  if (m_display != nullptr) XSync(m_display, False);
  return m_error;
}

int CX11ErrorTrap::OnError(Display*, XErrorEvent*) {
  if (t_trap != nullptr) t_trap->m_error = true;
  return 0;
}

}  // namespace Wexel::GUI
