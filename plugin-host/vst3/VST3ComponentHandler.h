// What a hosted VST3 plug-in's controller calls back: the begin, perform and end of an edit made
// in its own editor become the capture and change events of the hosted parameters.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace Wexel::Audio::VST3Host {

class CVST3HostParamsAdapter;

class CVST3ComponentHandler : public Steinberg::FObject,
                              public Steinberg::Vst::IComponentHandler,
                              public Steinberg::Vst::IUnitHandler,
                              public Steinberg::Vst::IComponentHandler2 {
 public:
  // The collection is not counted: Detach before it goes.
  explicit CVST3ComponentHandler(CVST3HostParamsAdapter* params) : m_params(params) {}
  void Detach() noexcept { m_params = nullptr; }

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                            Steinberg::Vst::ParamValue normalized) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  // Parameters, latency and buses stay as they were.
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

  Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID) override {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID,
                                                        Steinberg::int32) override {
    return Steinberg::kResultOk;
  }

  Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kResultOk; }

  OBJ_METHODS(CVST3ComponentHandler, Steinberg::FObject)
  REFCOUNT_METHODS(Steinberg::FObject)
  DEFINE_INTERFACES
  DEF_INTERFACE(Steinberg::Vst::IComponentHandler)
  DEF_INTERFACE(Steinberg::Vst::IUnitHandler)
  DEF_INTERFACE(Steinberg::Vst::IComponentHandler2)
  END_DEFINE_INTERFACES(Steinberg::FObject)

 private:
  CVST3HostParamsAdapter* m_params;
};

}  // namespace Wexel::Audio::VST3Host
