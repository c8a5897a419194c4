#include "platform/aax/AAXEffectGUI.h"

AAX_CEffectGUI::~AAX_CEffectGUI() {
  // The derived part is gone here; the container only goes back to the host.
  if (m_viewContainer) m_viewContainer->Release();
}

AAX_Result AAX_CEffectGUI::Initialize(AAX_CEffectParameters* effectParameters) {
  if (!effectParameters) return AAX_ERROR_NULL_OBJECT;
  m_effectParameters = effectParameters;
  CreateViewContents();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container) {
  if (m_viewContainer) {
    DeleteViewContainer();
    m_viewContainer->Release();
  }
  m_viewContainer = container;
  if (m_viewContainer) CreateViewContainer();
  return AAX_SUCCESS;
}
