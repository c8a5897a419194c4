// The host's one drop target while any light widget of its tree takes a data type:
// each step of a drag goes to the light widget's target under the pointer, with
// positions in that widget's coordinates; moving from one light target to another
// leaves the first before entering the second.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "gui/windowing/LightWidgetInterfaces.h"

namespace Wexel::GUI {

class CLightWidgetAdapterDropTarget : public IDragDropTarget {
 public:
  explicit CLightWidgetAdapterDropTarget(ILightWidget* root) noexcept : m_root(root) {}
  CLightWidgetAdapterDropTarget(const CLightWidgetAdapterDropTarget&) = delete;
  CLightWidgetAdapterDropTarget& operator=(const CLightWidgetAdapterDropTarget&) = delete;
  ~CLightWidgetAdapterDropTarget() override { *m_alive = false; }

  // One registration more (less) of the type; a type without any leaves the list.
  void AddType(const char* type);
  void RemoveType(const char* type);

  bool HitTest(const Core::C2DPoint& point) override;
  // The registered types in string order.
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
  DragDropOperation DragEnter(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override;
  DragDropOperation DragOver(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override;
  void DragLeave() override;
  DragDropOperation CanDrop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override;
  DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override;

  // The widget leaves the tree: its target is not reached any more.
  void ForgetWidget(ILightWidget* widget) noexcept;
  ILightWidget* GetCurrentWidget() const noexcept { return m_current.widget; }

  struct CFound {
    ILightWidget* widget = nullptr;
    IDragDropTarget* target = nullptr;
    bool operator==(const CFound&) const = default;
  };

 private:
  // Looks again unless the last look-up is valid, found a target and was made at the point.
  void LookUp(const Core::C2DPoint& point);
  // The current target is left and the looked-up one entered; false when that
  // deleted the bridge.
  bool SwitchTarget(System::IClipboard& clipboard, const IMouseEvent& event, int allowed,
                    DragDropOperation& entered);
  void Clear() noexcept;

  std::map<std::string, int> m_types;
  ILightWidget* m_root;
  CFound m_current;
  bool m_lookupValid = false;
  CFound m_lookedUp;
  Core::C2DPoint m_lookedUpAt;
  // A target may unregister the last drop type, which deletes the bridge under its call.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Wexel::GUI
