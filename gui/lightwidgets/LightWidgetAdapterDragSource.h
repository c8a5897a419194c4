// The host's one drag source while any light widget of its tree has one: a drag
// starts at the light widget's source found under the pointer, which then gets
// every step of the drag with positions in its own widget's coordinates.
#pragma once

#include <memory>

#include "gui/windowing/LightWidgetInterfaces.h"

namespace Wexel::GUI {

class CLightWidgetAdapterDragSource : public IDragDropSource {
 public:
  explicit CLightWidgetAdapterDragSource(ILightWidget* root) noexcept : m_root(root) {}
  CLightWidgetAdapterDragSource(const CLightWidgetAdapterDragSource&) = delete;
  CLightWidgetAdapterDragSource& operator=(const CLightWidgetAdapterDragSource&) = delete;

  // IClipboardDataProvider: the current source's; nothing without one.
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
  bool SaveDataForType(System::IClipboard& clipboard, const char* type) const override;
  // IDragDropSource; points in the host's client coordinates.
  bool HitTest(const Core::C2DPoint& point) override;
  Graphics::I2DGraphics* GetDragImage() override;
  // The current source's origin, moved into the host's coordinates.
  Core::C2DPoint GetDragImageOrigin() override;
  bool HasDataType(const char* type) override;
  // 0 when no light widget offers a drag at the event's position.
  int BeginDrag(const IMouseEvent& event) override;
  bool GiveFeedback(DragDropOperation operation) override;
  void EndDrag(DragDropOperation operation) override;

  // The widget leaves the tree: its source is not reached any more.
  void ForgetWidget(ILightWidget* widget) noexcept;
  ILightWidget* GetCurrentWidget() const noexcept { return m_widget; }

 private:
  IDragDropSource* m_source = nullptr;
  ILightWidget* m_widget = nullptr;
  ILightWidget* m_root;
};

}  // namespace Wexel::GUI
