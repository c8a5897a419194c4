// A link that keeps a captured string equal to the text of a captured parameter.
#pragma once

#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ParamDataToText.h"

namespace Wexel::DataModel::Objects {

// The target is written with the parameter's text made from the template of m_text
// ("{as_string}" to start with) when the source value changes, as any link does, and
// also when the template, the value formatter or the source's description change: those
// writes happen even while the link is disabled or paused, unless trigger on modify is set.
// On construction the target is written at once when both ends are given (unless trigger
// on modify is set), although the link starts disabled.
class CCaptureParamToStringLink : public TBaseCaptureObjectLink<IConstCaptureParam, ICaptureString> {
 public:
  CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureString* target);
  ~CCaptureParamToStringLink() override;

  CParamDataToText m_text{"%.1f", false, "{as_string}"};

 protected:
  void Update() override;
  void OnSourceDetaching() override;
  void OnSourceAttached() override;

 private:
  void OnTextOrDescriptionChanged();

  Core::TCommand<CCaptureParamToStringLink> m_textListener{
      this, &CCaptureParamToStringLink::OnTextOrDescriptionChanged};
  Core::TCommand<CCaptureParamToStringLink> m_descriptionListener{
      this, &CCaptureParamToStringLink::OnTextOrDescriptionChanged};
};

}  // namespace Wexel::DataModel::Objects
