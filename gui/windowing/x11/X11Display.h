// This module's own connection to the X server. Every module opens its own, so
// that two copies of the framework in one host never share Xlib state; nothing
// here calls XInitThreads, so the connection is used only on the user-interface
// thread that opened it (other threads reach windows through their invokers).
#pragma once

#include <X11/Xlib.h>

#include <atomic>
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
  // Reads Xft.dpi again into the system display scale (also done when the
  // connection opens).
  void RefreshDisplayScale();

  // X errors on this connection outside any trap: logged, counted and contained.
  unsigned long GetUntrappedErrorCount() const noexcept { return m_untrappedErrors.load(); }

 private:
  CX11Display() = default;

  std::recursive_mutex m_mutex;
  Display* m_display = nullptr;
  bool m_triedOpen = false;
  XIM m_inputMethod = nullptr;
  bool m_triedInputMethod = false;
  std::unordered_map<std::string, Atom> m_atoms;
  std::atomic<unsigned long> m_untrappedErrors{0};

  friend int OnModuleXError(Display*, XErrorEvent*);
};

// Xft.dpi / 96 from the server's resource database; 0 when it is not set.
double ReadXftDisplayScale(Display* display);

// The module's X error handler: errors on our connection go to the trap active
// on this thread, else those naming a window of ours inside a host's window (gone
// with it) are dropped and the rest logged and contained; errors on other
// connections (a host's, on any thread) go to the handler that was there before ours.
int OnModuleXError(Display* display, XErrorEvent* error);

// Installs the module's handler while our code runs (loop rounds, window creation
// and destruction, copies to the screen, traps), and puts the one before it back
// afterwards. Never left installed: a copy of the module unloaded by its host
// must leave no handler of its code in the process, and errors on our connection
// are only read while our code runs. Scopes nest.
class CX11ErrorScope {
 public:
  CX11ErrorScope();
  CX11ErrorScope(const CX11ErrorScope&) = delete;
  CX11ErrorScope& operator=(const CX11ErrorScope&) = delete;
  ~CX11ErrorScope();

 private:
  int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

// Turns X protocol errors on its connection (ours, as a rule) into a flag for its
// lifetime, without a log line; used around calls on windows that may have gone
// (foreign ids). Errors of other connections, on other threads too, are not its
// business.
class CX11ErrorTrap {
 public:
  explicit CX11ErrorTrap(Display* display);
  CX11ErrorTrap(const CX11ErrorTrap&) = delete;
  CX11ErrorTrap& operator=(const CX11ErrorTrap&) = delete;
  ~CX11ErrorTrap();
  // Waits for the server's answers so far; true when any call failed.
  bool HadError();

 private:
  CX11ErrorScope m_scope;
  Display* m_display;
  CX11ErrorTrap* m_outer;
  bool m_error = false;

  friend int OnModuleXError(Display*, XErrorEvent*);
};

// Lets the errors of the core requests made on its connection in its lifetime go whenever the
// server's answers come, without waiting for them: for calls on windows that may be gone whose
// caller needs no word of a failure, or hears of it from the reply itself. They are dropped on
// the connection, before any handler, so they may come in a later round, or while a host reads
// our connection under a handler of its own (or Xlib's, which ends the process).
class CX11QuietErrors {
 public:
  explicit CX11QuietErrors(Display* display);
  CX11QuietErrors(const CX11QuietErrors&) = delete;
  CX11QuietErrors& operator=(const CX11QuietErrors&) = delete;
  ~CX11QuietErrors();

 private:
  // Other errors read meanwhile (of calls before) reach the module's handler, as in a trap.
  CX11ErrorScope m_scope;
  Display* m_display;
  unsigned long m_first = 0;
};

// The connection is closing: what its quiet scopes kept goes.
void ForgetQuietErrors(Display* display);

}  // namespace Wexel::GUI
