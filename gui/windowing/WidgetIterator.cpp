/*
 * Steps through a parent's virtual children by index, while remembering the current child as a
 * handle and not as a position. A step fetches the child list afresh, looks the current handle up
 * in it and scans on from there in one direction until a window qualifies. First and SeekTop enter
 * the list at its two ends. Running off either end leaves the handle at 0, which is what ends a
 * walk.
 */
#include "gui/windowing/WidgetIterator.h"

#include <algorithm>

#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"

namespace Wexel::GUI {

bool CWidgetIterator::Qualifies(NativeHandle handle) const {
  if (!IsNativeWindow(handle)) return false;
  return m_allWindows || GetWidgetFromWindow(handle) != nullptr;
}

// m_current is cleared before the scan, so a scan that finds nothing leaves the iterator done. The
// index is signed so that stepping below 0 stops the loop: for an empty list SeekTop passes -1 and
// the body never runs.
void CWidgetIterator::Seek(std::ptrdiff_t i, int direction) {
  m_current = 0;
  const std::vector<NativeHandle> children =
      GetVirtualChildren(m_parent != nullptr ? m_parent->GetHandle() : 0);
  for (; i >= 0 && i < static_cast<std::ptrdiff_t>(children.size()); i += direction) {
    if (Qualifies(children[static_cast<std::size_t>(i)])) {
      m_current = children[static_cast<std::size_t>(i)];
      return;
    }
  }
}

void CWidgetIterator::First() {
  m_started = true;
  Seek(0, +1);
}

void CWidgetIterator::SeekTop() {
  m_started = true;
  const auto n = GetVirtualChildren(m_parent != nullptr ? m_parent->GetHandle() : 0).size();
  Seek(static_cast<std::ptrdiff_t>(n) - 1, -1);
}

namespace {
std::ptrdiff_t IndexOf(const std::vector<NativeHandle>& children, NativeHandle h) {
  auto it = std::find(children.begin(), children.end(), h);
  return it == children.end() ? -1 : it - children.begin();
}
}  // namespace

void CWidgetIterator::StepUp() {
  if (m_current == 0 || m_parent == nullptr) return;
  const std::ptrdiff_t i = IndexOf(GetVirtualChildren(m_parent->GetHandle()), m_current);
  // The current child went away: the walk ends.
  if (i < 0) {
    m_current = 0;
    return;
  }
  Seek(i + 1, +1);
}

void CWidgetIterator::StepDown() {
  if (m_current == 0 || m_parent == nullptr) return;
  const std::ptrdiff_t i = IndexOf(GetVirtualChildren(m_parent->GetHandle()), m_current);
  if (i < 0) {
    m_current = 0;
    return;
  }
  Seek(i - 1, -1);
}

IWidget* CWidgetIterator::Current() const {
  if (m_current == 0 || !IsNativeWindow(m_current)) return nullptr;
  return m_allWindows ? GetWidgetForWindow(m_current) : static_cast<IWidget*>(GetWidgetFromWindow(m_current));
}

IWidget* CWidgetIterator::Next() {
  if (!m_started)
    First();
  else
    StepUp();
  return Current();
}

}  // namespace Wexel::GUI
