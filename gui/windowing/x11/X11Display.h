// This module's own connection to the X server. Every module opens its own, so
// that two copies of the framework in one host never share Xlib state; nothing
// here calls XInitThreads, so the connection is used only on the user-interface
// thread that opened it (other threads reach windows through their invokers).
#pragma once

#include <X11/Xlib.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace Wexel::GUI {

class CX11Display {
 public:
  // The module's connection object; the connection itself opens on first use.
  static CX11Display& Get();

  CX11Display(const CX11Display&) = delete;
  CX11Display& operator=(const CX11Display&) = delete;
  // Closing the connection releases every X resource the module still holds.
  ~CX11Display();

  // Null when no X server can be reached ($DISPLAY unset or refused).
  Display* GetDisplay();
  bool IsOpen() const noexcept { return m_display != nullptr; }
  int GetFd();
  Atom GetAtom(const char* name);
  // The input method of the connection, or null when none could be opened
  // (characters then come from the keysym).
  XIM GetInputMethod();

  // Closes the connection (tests that start over, module unload).
  void Close();

 private:
  CX11Display() = default;

  std::recursive_mutex m_mutex;
  Display* m_display = nullptr;
  bool m_triedOpen = false;
  XIM m_inputMethod = nullptr;
  bool m_triedInputMethod = false;
  std::unordered_map<std::string, Atom> m_atoms;
};

// Turns X protocol errors into a flag for its lifetime instead of the default
// handler's exit; used around calls on windows that may have gone (foreign ids).
class CX11ErrorTrap {
 public:
  explicit CX11ErrorTrap(Display* display);
  CX11ErrorTrap(const CX11ErrorTrap&) = delete;
  CX11ErrorTrap& operator=(const CX11ErrorTrap&) = delete;
  ~CX11ErrorTrap();
  // Waits for the server's answers so far; true when any call failed.
  bool HadError();

 private:
  Display* m_display;
  int (*m_previous)(Display*, XErrorEvent*);
  CX11ErrorTrap* m_outer;
  bool m_error = false;

  static int OnError(Display*, XErrorEvent*);
};

}  // namespace Wexel::GUI
