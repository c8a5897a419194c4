#include "gui/layout/LayoutOptions.h"

#include <cmath>

namespace Wexel::Layout {

namespace {

template <class T, class V>
void Store(T& field, V value, Core::CEventProvider& changed) {
  if (field == static_cast<T>(value)) return;
  field = static_cast<T>(value);
  changed.Notify();
}

void StorePosition(int& field, bool& set, int value, Core::CEventProvider& changed) {
  if (field == value && set) return;
  field = value;
  set = true;
  changed.Notify();
}

}  // namespace

CLayoutOptions::CLayoutOptions(const CLayoutOptions& other)
    : m_hAlign(other.m_hAlign),
      m_vAlign(other.m_vAlign),
      m_hPosition(other.m_hPosition),
      m_vPosition(other.m_vPosition),
      m_hPositionSet(other.m_hPositionSet),
      m_vPositionSet(other.m_vPositionSet),
      m_relativeWidth(other.m_relativeWidth),
      m_relativeHeight(other.m_relativeHeight),
      m_flex(other.m_flex) {}

void CLayoutOptions::SetVAlign(int align) { Store(m_vAlign, align, m_changed); }
void CLayoutOptions::SetHAlign(int align) { Store(m_hAlign, align, m_changed); }
void CLayoutOptions::SetHPosition(int position) {
  StorePosition(m_hPosition, m_hPositionSet, position, m_changed);
}
void CLayoutOptions::SetVPosition(int position) {
  StorePosition(m_vPosition, m_vPositionSet, position, m_changed);
}
void CLayoutOptions::SetRelativeWidth(float fraction) { Store(m_relativeWidth, fraction, m_changed); }
void CLayoutOptions::SetRelativeHeight(float fraction) { Store(m_relativeHeight, fraction, m_changed); }
void CLayoutOptions::SetFlex(float flex) { Store(m_flex, flex, m_changed); }

double CLayoutOptions::GetEffectiveFlex() const noexcept {
  return std::isfinite(m_flex) && m_flex > 0.0 ? m_flex : 0.0;
}

}  // namespace Wexel::Layout
