// Widgets for windows the framework did not make as widgets: a host's window, our
// own top-level windows, windows met while walking children. The adapter goes in
// front of the window's own handling, lives exactly as long as the window and
// deletes itself once the outermost message call after NcDestroy returns.
#pragma once

#include "gui/windowing/WidgetBase.h"
#include "gui/windowing/WindowThreadInvoker.h"

namespace Wexel::GUI {

class CWidgetAdapter : public CWidgetBase, public virtual IObjectAdapter {
 public:
  explicit CWidgetAdapter(NativeHandle handle);
  ~CWidgetAdapter() override;

  // IObjectAdapter: the window's own handling is restored; the adapter stays.
  void Detach() override;
  void ProcessNativeEvent(INativeEvent& event) override;
  System::IThreadInvoker* GetThreadInvoker() override { return &m_threadInvoker; }
  void SetPaintOnErase(bool) override {}
  void SetDoubleBuffering(int) override {}

 private:
  // A window of another client is gone: the messages its destruction would bring.
  void OnForeignWindowDestroyed();

  CThreadInvoker m_threadInvoker;
  bool m_destroyed = false;
  int m_depth = 0;
  NativeHandle m_watched = 0;
  std::uint64_t m_watch = 0;
};

// The widget of the window: the one attached to it, else a new adapter (which the
// caller does not own). Null for a null handle or a window that does not exist.
IWidget* GetWidgetForWindow(NativeHandle handle);

}  // namespace Wexel::GUI
