// What makes an AAX parameter behave like the framework parameter: its steps and type, the
// taper through the parameter's control setting, and texts through its own converter and unit.
#pragma once

#include <memory>

#include "datamodel/MIDICCSetting.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "platform/aax/AAXParameterDelegates.h"

namespace WexelExt::AAXPlugin {

struct CAAXParameterSteps {
  std::int32_t steps;
  AAX_EParameterType type;
};
// Switches 2 discrete steps, integer lists one per value, continuous values 1024 continuous steps.
CAAXParameterSteps GetAAXParameterSteps(const Wexel::DataModel::IConstParamInfo& info) noexcept;

class CAAXCustomTaperDelegate final : public AAX_ITaperDelegate<double> {
 public:
  CAAXCustomTaperDelegate(const Wexel::DataModel::IConstParamInfo& info,
                          const Wexel::Audio::Plugin::IMIDICCSetting& setting) noexcept
      : m_info(info), m_setting(setting) {}

  CAAXCustomTaperDelegate* Clone() const override { return new CAAXCustomTaperDelegate(m_info, m_setting); }
  double GetMaximumValue() const override { return m_info.GetMax(); }
  double GetMinimumValue() const override { return m_info.GetMin(); }
  double ConstrainRealValue(double value) const override;
  double NormalizedToReal(double normalized) const override;
  double RealToNormalized(double real) const override;

 private:
  const Wexel::DataModel::IConstParamInfo& m_info;
  const Wexel::Audio::Plugin::IMIDICCSetting& m_setting;
};

class CAAXPluginDisplayDelegate final : public AAX_IDisplayDelegate<double> {
 public:
  // Keeps its own clone of the converter (may be null).
  CAAXPluginDisplayDelegate(const Wexel::DataModel::Objects::IParamValueToText* converter, const char* unit);

  CAAXPluginDisplayDelegate* Clone() const override;
  // The converter's text, a space and the unit when there is one.
  bool ValueToString(double value, std::string* text) const override;
  // The same fitted into maxChars, punctuation kept.
  bool ValueToString(double value, std::int32_t maxChars, std::string* text) const override;
  bool StringToValue(const std::string& text, double* value) const override;

 private:
  std::unique_ptr<Wexel::DataModel::Objects::IParamValueToText> m_converter;
  std::string m_unit;
};

}  // namespace WexelExt::AAXPlugin
