// The root of a layout tree laid out at the module's display scale: the root cell
// scales by the zoom times the display scale, and follows that scale as it
// changes, so a skin's cells take device pixels at any scale. The same factor is
// the scale its pictures load at from the graphic resources; the owner hears a
// change after the tree is laid out again and reloads them at GetScale().
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "gui/layout/LayoutInterfaces.h"

namespace Wexel::Layout {

class CDisplayScaledRoot {
 public:
  // The root is not owned; null: none yet.
  explicit CDisplayScaledRoot(ILayoutCell* root = nullptr, double zoom = 1);
  CDisplayScaledRoot(const CDisplayScaledRoot&) = delete;
  CDisplayScaledRoot& operator=(const CDisplayScaledRoot&) = delete;
  ~CDisplayScaledRoot();

  void SetRoot(ILayoutCell* root);
  ILayoutCell* GetRoot() const noexcept { return m_root; }
  // The skin's own zoom; a zoom that is not a positive number counts as 1.
  void SetZoom(double zoom);
  double GetZoom() const noexcept { return m_zoom; }
  // The zoom times the display scale: the root cell's scaling and the pictures' scale.
  double GetScale() const;
  // Notified when the scale changed (on the user-interface thread).
  Core::IEventProvider& GetScaleEvents() noexcept { return m_scaleEvents; }

 private:
  void Apply();
  void OnDisplayScaleChanged() { Apply(); }

  ILayoutCell* m_root;
  double m_zoom = 1;
  double m_applied = 0;
  Core::CEventProvider m_scaleEvents;
  Core::TCommand<CDisplayScaledRoot> m_displayListener{this, &CDisplayScaledRoot::OnDisplayScaleChanged};
};

}  // namespace Wexel::Layout
