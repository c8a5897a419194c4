// A captured string holding the item list of an enumeration parameter ("a;b;c"), which
// keeps the parameter's value-to-text and maximum in step with the list and with the
// parameter's minimum. Lists whose values do not fit an int are refused: the parameter
// keeps its texts and maximum.
#pragma once

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "datamodel/CaptureString.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"

namespace Wexel::DataModel::Objects {

// Single-threaded: used on the thread of the skin model that owns it.
class CParamTextEnumValueBuilderString
    : public CCaptureString,
      public virtual TICaptureObjectWrapper<const char*, IConstStringInfo> {
 public:
  // param: not owned, may be null. fallback: owned, may be null; the numeric
  // value-to-text installed while the list is empty.
  CParamTextEnumValueBuilderString(IParamInfo* param, IParamValueToText* fallback);
  CParamTextEnumValueBuilderString(const CParamTextEnumValueBuilderString&) = delete;
  CParamTextEnumValueBuilderString& operator=(const CParamTextEnumValueBuilderString&) = delete;
  ~CParamTextEnumValueBuilderString() override;

  void SetCaseSensitive(bool on) { m_enumeration.SetCaseSensitive(on); }
  // The text of values outside the list; rebuilds.
  void SetOutOfBoundsValue(const char* text);
  // Stops following and changing the parameter. The parameter keeps its texts: it gets
  // an owned copy of the converter this object had lent it.
  void Disconnect() override;

  const CEnumToText& GetEnumeration() const noexcept { return m_enumeration; }

 protected:
  void ApplyValue(const char* text) override;

 private:
  // The value of the first item: the minimum rounded; false when an int cannot hold it.
  bool FirstValue(int& first) const;
  void Rebuild();
  void OnParamChanged();

  CEnumToText m_enumeration{"", 0};
  IParamValueToText* m_fallback;
  IParamInfo* m_param;
  Core::TCommand<CParamTextEnumValueBuilderString> m_paramListener{
      this, &CParamTextEnumValueBuilderString::OnParamChanged};
};

}  // namespace Wexel::DataModel::Objects
