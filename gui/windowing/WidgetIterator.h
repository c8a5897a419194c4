// Walks the child windows of a widget's window as widgets, in painting order: from
// the bottom of the z-order to the top. Either framework widgets only, or every
// child window (a window without a widget gets an adapter). The iterator holds
// handles, so a child destroyed meanwhile ends the walk instead of dangling.
#pragma once

#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

class CWidgetIterator : public IWidgetIterator {
 public:
  CWidgetIterator(IWidget* parent, bool allWindows) : m_parent(parent), m_allWindows(allWindows) {}

  // The first call starts at the bottom; each later one steps up. Null when done.
  IWidget* Next() override;

  bool IsDone() const noexcept { return m_current == 0; }
  void End() noexcept { m_current = 0; }
  // Bottom-most child.
  void First();
  // The child above the current one.
  void StepUp();
  // Top-most child, and the child below the current one.
  void SeekTop();
  void StepDown();
  IWidget* Current() const;

 private:
  bool Qualifies(NativeHandle handle) const;
  // From index i in the direction, the first child that qualifies.
  void Seek(std::ptrdiff_t i, int direction);

  IWidget* m_parent;
  bool m_allWindows;
  NativeHandle m_current = 0;
  bool m_started = false;
};

}  // namespace Wexel::GUI
