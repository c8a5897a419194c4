/*
 * Presents bool values, double values and enabled states as captured parameters by pairing the
 * target's getter and setter with its own change events; Keep takes ownership, so callers hold
 * borrowed pointers that end with Clear or the store.
 */
#include "plugin/gui/SettingsValueWrappers.h"

namespace Wexel::Audio::Plugin {

ICaptureParam* CSettingsValueStore::WrapBool(Core::TIValue<bool>* value) {
  return Keep(MakeValueWrapper<Core::TIValue<bool>, bool>(value, &Core::TIValue<bool>::GetValue,
                                                          &Core::TIValue<bool>::SetValue,
                                                          &value->GetValueChangedEvents(), BooleanInfo()));
}

ICaptureParam* CSettingsValueStore::WrapDouble(Core::TIValue<double>* value, const CParamInfo& info) {
  return Keep(MakeValueWrapper<Core::TIValue<double>, double>(value, &Core::TIValue<double>::GetValue,
                                                              &Core::TIValue<double>::SetValue,
                                                              &value->GetValueChangedEvents(), info));
}

ICaptureParam* CSettingsValueStore::WrapEnable(Core::IEnable* enable) {
  return Keep(MakeValueWrapper<Core::IEnable, bool>(enable, &Core::IEnable::IsEnabled, &Core::IEnable::Enable,
                                                    &enable->GetEnableEvents(), BooleanInfo()));
}

// No target stands behind this one: the value lives in the parameter itself, so an edit has to be
// read out before Clear destroys it.
DataModel::Objects::CCaptureParam* CSettingsValueStore::NewParam(const CParamInfo& info) {
  auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
  param->GetInfoObject().Assign(info);
  param->SetValue(info.GetDefaultValue());
  return Keep(std::move(param));
}

}  // namespace Wexel::Audio::Plugin
