/*
 * Passes a native drag on to the light widget source found where the drag began. BeginDrag
 * searches the tree and stores the widget with its source; the data, image and feedback calls then
 * go to that stored source without a new search, and answer null or false while there is none.
 * EndDrag and ForgetWidget empty the pair.
 */
#include "gui/lightwidgets/LightWidgetAdapterDragSource.h"

#include "gui/lightwidgets/LightWidgetAdapter.h"

namespace Wexel::GUI {

Containers::IConstValueIterator<const char*>* CLightWidgetAdapterDragSource::BuildSupportedTypesIterator()
    const {
  return m_source != nullptr ? m_source->BuildSupportedTypesIterator() : nullptr;
}

bool CLightWidgetAdapterDragSource::SaveDataForType(System::IClipboard& clipboard, const char* type) const {
  return m_source != nullptr && m_source->SaveDataForType(clipboard, type);
}

bool CLightWidgetAdapterDragSource::HitTest(const Core::C2DPoint& point) {
  return FindDragSource(m_root, point).second != nullptr;
}

Graphics::I2DGraphics* CLightWidgetAdapterDragSource::GetDragImage() {
  return m_source != nullptr ? m_source->GetDragImage() : nullptr;
}

// A widget at (40, 10) in the window whose source gives (5, 3) yields (45, 13).
Core::C2DPoint CLightWidgetAdapterDragSource::GetDragImageOrigin() {
  Core::C2DPoint origin;
  if (m_widget != nullptr) origin += m_widget->GetPositionInWindow();
  if (m_source != nullptr) origin += m_source->GetDragImageOrigin();
  return origin;
}

bool CLightWidgetAdapterDragSource::HasDataType(const char* type) {
  return m_source != nullptr && m_source->HasDataType(type);
}

int CLightWidgetAdapterDragSource::BeginDrag(const IMouseEvent& event) {
  const auto [widget, source] = FindDragSource(m_root, event.GetPosition());
  // Stored before the source's BeginDrag, so that calls made during it already reach this source.
  // A search without a result is stored too, which drops the pair of an earlier drag.
  m_widget = widget;
  m_source = source;
  if (source == nullptr) return kDragDropNone;
  return source->BeginDrag(TranslateEvent(widget, event));
}

bool CLightWidgetAdapterDragSource::GiveFeedback(DragDropOperation operation) {
  return m_source != nullptr && m_source->GiveFeedback(operation);
}

// Forgotten before the call: ending the drag may remove the last source, and this bridge with it.
void CLightWidgetAdapterDragSource::EndDrag(DragDropOperation operation) {
  IDragDropSource* source = m_source;
  m_source = nullptr;
  m_widget = nullptr;
  if (source != nullptr) source->EndDrag(operation);
}

// A later EndDrag then finds no source and calls nothing.
void CLightWidgetAdapterDragSource::ForgetWidget(ILightWidget* widget) noexcept {
  if (widget == nullptr || widget != m_widget) return;
  m_widget = nullptr;
  m_source = nullptr;
}

}  // namespace Wexel::GUI
