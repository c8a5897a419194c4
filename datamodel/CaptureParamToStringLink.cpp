/*
 * Pushes a parameter's formatted text into the string target. Update does the writing, and both
 * listeners lead to it through OnTextOrDescriptionChanged. The description listener follows the
 * source, moving in OnSourceDetaching and OnSourceAttached, while the template listener lasts as
 * long as the link.
 */
#include "datamodel/CaptureParamToStringLink.h"

namespace Wexel::DataModel::Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureString* target)
    : TBaseCaptureObjectLink(source, target) {
  m_text.GetChangedEvents().AddListener(&m_textListener);
  // The base attached the source before this part existed.
  OnSourceAttached();
}

CCaptureParamToStringLink::~CCaptureParamToStringLink() {
  m_text.GetChangedEvents().RemoveListener(&m_textListener);
  // Done here because a base destructor no longer reaches this class's OnSourceDetaching.
  if (m_source) m_source->GetInfo().GetChangedEventProvider().RemoveListener(&m_descriptionListener);
}

void CCaptureParamToStringLink::Update() {
  if (!m_source || !m_target) return;
  char* text = nullptr;
  // FormatText hands over an array that this method must free.
  m_text.FormatText(*m_source, &text);
  m_target->SetValue(text);
  delete[] text;
}

void CCaptureParamToStringLink::OnSourceDetaching() {
  if (m_source) m_source->GetInfo().GetChangedEventProvider().RemoveListener(&m_descriptionListener);
  if (!IsTriggerOnModify()) Update();
}

void CCaptureParamToStringLink::OnSourceAttached() {
  if (m_source) m_source->GetInfo().GetChangedEventProvider().AddListener(&m_descriptionListener);
  if (!IsTriggerOnModify()) Update();
}

void CCaptureParamToStringLink::OnTextOrDescriptionChanged() {
  if (!IsTriggerOnModify()) Update();
}

}  // namespace Wexel::DataModel::Objects
