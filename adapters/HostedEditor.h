// The core's editor as a format's view shows it in a host's X window: before the host gives a
// window (a host asking for the size first) it opens in a hidden window of the module's own,
// from which opening in the host's window re-parents it, and where it waits while the host has
// closed it; it follows the editor's size changes through one listener at a time; and it runs
// the thread's GUI loop for hosts that give no run loop of their own. It opens the editor at the
// display scale its host gave, else at the module's display scale (the system's).
#pragma once

#include <memory>

#include "core/Command.h"
#include "core/Geometry2D.h"
#include "plugin/PluginGUI.h"

namespace Wexel::GUI {
class CNullWindow;
}

namespace WexelExt {

class CHostedEditor {
 public:
  // gui may be null (no editor): every size is then (0, 0) and nothing opens.
  explicit CHostedEditor(Wexel::Audio::Plugin::IPluginGUI* gui);
  CHostedEditor(const CHostedEditor&) = delete;
  CHostedEditor& operator=(const CHostedEditor&) = delete;
  // Withdraws the listener, closes the editor and destroys the hidden window.
  ~CHostedEditor();

  Wexel::Audio::Plugin::IPluginGUI* GetGUI() const noexcept { return m_gui; }
  // The editor's size; an editor with no window yet is opened in the hidden window first,
  // so that its skin is loaded (without the hidden window the size as it stands).
  Wexel::Core::C2DSize GetSize();
  // Opens and shows the editor in the host's window; false without editor or parent.
  bool Open(Wexel::Audio::Plugin::PluginWindowHandle parent);
  // Takes the editor out of the host's window into the hidden one, where it stays whole until
  // it opens again or this object goes.
  void Close();
  bool IsOpenInHost() const noexcept { return m_inHost; }
  // The scale the host gives this editor, handed on to it; the module's display scale no longer
  // applies to it.
  void SetHostScale(double scale);
  // The one listener of the editor's size changes; null withdraws it.
  void SetSizeListener(Wexel::Core::ICommand* listener);
  // One round of this thread's GUI loop without waiting: X events, queued calls, due timers.
  static void PumpGuiLoop();
  // The same after a round trip to the X server, so that a window the host destroyed before
  // this call is heard in it.
  static void CatchUpGuiLoop();
  // The calls queued on this thread's loop now, without its X events or timers.
  static void RunQueuedCalls();

 private:
  bool OpenHidden();
  // Before each open: a host that gave no scale leaves the editor at the system's.
  void FollowDisplayScale();

  Wexel::Audio::Plugin::IPluginGUI* m_gui;
  std::unique_ptr<Wexel::GUI::CNullWindow> m_hidden;
  Wexel::Core::ICommand* m_sizeListener = nullptr;
  bool m_inHost = false;
  double m_hostScale = 0;
};

}  // namespace WexelExt
