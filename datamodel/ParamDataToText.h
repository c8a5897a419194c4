// Texts of a captured parameter made from a template with placeholders: "{value}",
// "{unit}", "{min}", "{max}", "{default}", "{comment}", "{name}", "{display_name}",
// "{text_value}" and "{as_string}"; "{{" stands for "{".
#pragma once

#include "core/CaptureObject.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"

namespace Wexel::DataModel::Objects {

// No lock and no state beyond the template and the formatter: every FormatText call
// formats afresh, on the calling thread. The change events tell users to format again.
class CParamDataToText {
 public:
  CParamDataToText(const char* valueFormat, bool valueSuffix, const char* textTemplate);
  CParamDataToText(const CParamDataToText&) = delete;
  CParamDataToText& operator=(const CParamDataToText&) = delete;
  virtual ~CParamDataToText();

  // The number formatter of "{value}", "{min}", "{max}" and "{default}"; its owner
  // configures it, and every change of it notifies this object's change events.
  CParamValueToText m_valueToText;

  // Stores a different template and notifies; the same template changes nothing.
  void SetTextFormat(const char* textTemplate);
  const char* GetTextFormat() const noexcept { return m_template.CStr(); }
  // Sets *text to a new[] text of the parameter (the caller frees it). Unknown
  // placeholders, a lone "}" and an unmatched "{" with what follows are copied as they
  // stand.
  virtual void FormatText(const TIConstCaptureObject<double, IConstParamInfo>& param, char** text) const;
  Core::IEventProvider& GetChangedEvents() const noexcept { return m_changeEvents; }

 private:
  void OnFormatterChanged() { m_changeEvents.Notify(); }
  void AppendNumber(Core::CCharString& out, double value) const;

  Core::TCommand<CParamDataToText> m_formatterListener{this, &CParamDataToText::OnFormatterChanged};
  Core::CCharString m_template;
  mutable Core::CEventProvider m_changeEvents;
};

}  // namespace Wexel::DataModel::Objects
