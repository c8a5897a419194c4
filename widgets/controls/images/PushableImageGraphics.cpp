/*
 * Shows one whole image out of a set, chosen by the value of a watched state object. A change of
 * state sets the drawer's image index, and areas the drawer invalidates are passed on as
 * invalidations of these graphics.
 */
#include "widgets/controls/images/PushableImageGraphics.h"

namespace Wexel::DataModel::GUIWidgets {

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(
    Core::TIConstValue<PushableWidget::EStateValue>* state)
    : m_state(state) {
  m_drawer.GetCatalog().SetCount(PushableWidget::kStateCount);
  m_state->GetValueChangedEvents().AddListener(&m_stateCommand);
  m_drawer.GetInvalidateEvents().AddListener(&m_relay);
  // The listener hears later changes only, so the index is first taken from the present value
  // here.
  OnStateChanged();
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics() {
  m_state->GetValueChangedEvents().RemoveListener(&m_stateCommand);
  m_drawer.GetInvalidateEvents().RemoveListener(&m_relay);
}

void CPushableImageWidgetGraphics::SetImage(int state, const Graphics::ISharedBitmap& image,
                                            const Graphics::ISharedBitmap* mask) {
  m_drawer.GetCatalog().SetImage(state, image, mask);
}

void CPushableImageWidgetGraphics::SetAlphaImage(int state, const Graphics::ISharedBitmap& image,
                                                 const Graphics::ISharedBitmap* mask, std::uint8_t alpha) {
  m_drawer.GetCatalog().SetAlphaImage(state, image, mask, alpha);
}

void CPushableImageWidgetGraphics::UpdateSize() {
  m_drawer.FitToImages();
  SetSize(m_drawer.GetSize());
}

}  // namespace Wexel::DataModel::GUIWidgets
