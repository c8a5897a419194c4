// Fields of other objects presented as captured parameters for the settings dialogs'
// controls: a controller setting's fields, the last message's numbers, plain values
// handed in by the dialog's caller and a control's enabled state.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/Enable.h"
#include "core/Value.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/MIDICCSetting.h"
#include "datamodel/ParamInfo.h"
#include "plugin/MIDIController.h"

namespace Wexel::Audio::Plugin {

using DataModel::ICaptureParam;
using DataModel::IConstCaptureParam;
using DataModel::Objects::CParamInfo;

template <class TTarget, class TProp>
using TSettingWrapper =
    DataModel::TCaptureValueWrapper<TTarget, DataModel::IConstParamInfo, CParamInfo, TProp, TProp>;

// One writable wrapper (getter and setter: member pointers or callables) with the description copied in; the
// changes of the target reach it through the given provider (the target's own change events).
template <class TTarget, class TProp, class TGet, class TSet>
std::unique_ptr<TSettingWrapper<TTarget, TProp>> MakeValueWrapper(TTarget* target, TGet get, TSet set,
                                                                  Core::IEventProvider* changed,
                                                                  const CParamInfo& info) {
  auto wrapper = std::make_unique<TSettingWrapper<TTarget, TProp>>(
      target, [get](TTarget& t) { return static_cast<TProp>(std::invoke(get, t)); },
      [set](TTarget& t, TProp v) { std::invoke(set, t, v); }, changed);
  wrapper->GetInfoObject().Assign(info);
  return wrapper;
}

// The descriptions the pages share: a check box's, and a whole-number range's.
inline CParamInfo BooleanInfo() { return CParamInfo(DataModel::kBoolean, 0, 1, 0); }
inline CParamInfo IntegerInfo(double min, double max, double defaultValue) {
  return CParamInfo(DataModel::kInteger, min, max, defaultValue);
}

// Keeps every wrapper a page builds, destroyed together with the page's controls.
class CSettingsValueStore {
 public:
  template <class T>
  T* Keep(std::unique_ptr<T> object) {
    T* raw = object.get();
    m_objects.push_back(std::unique_ptr<Holder>(new THolder<T>(std::move(object))));
    return raw;
  }
  ICaptureParam* WrapBool(Core::TIValue<bool>* value);
  ICaptureParam* WrapDouble(Core::TIValue<double>* value, const CParamInfo& info);
  ICaptureParam* WrapEnable(Core::IEnable* enable);
  // A new captured value of its own with the description, set to its default.
  DataModel::Objects::CCaptureParam* NewParam(const CParamInfo& info);
  void Clear() { m_objects.clear(); }

 private:
  struct Holder {
    virtual ~Holder() = default;
  };
  template <class T>
  struct THolder : Holder {
    explicit THolder(std::unique_ptr<T> o) : object(std::move(o)) {}
    std::unique_ptr<T> object;
  };
  std::vector<std::unique_ptr<Holder>> m_objects;
};

}  // namespace Wexel::Audio::Plugin
