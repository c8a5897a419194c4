// The plug-in's edit controller: publishes the core's input and output parameters, one
// program parameter and the MIDI pseudo-parameters through which hosts deliver program
// changes and controllers, converts between values and texts, maps MIDI controllers,
// describes units and the program list, and carries edits and restart requests to the
// host's component handler on the host's user-interface thread.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "adapters/vst3/VST3ParamAdapter.h"
#include "adapters/vst3/VST3ParamLayout.h"
#include "adapters/vst3/VST3UIThread.h"
#include "plugin/AudioPluginInternals.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace WexelExt::VST3Plugin {

class CVST3Plug;

class CVST3Controller final : public Steinberg::Vst::IEditController,
                              public Steinberg::Vst::IMidiMapping,
                              public Steinberg::Vst::IUnitInfo,
                              public Wexel::Audio::Plugin::IHostConnection,
                              public Wexel::Audio::Plugin::IInputChangeReceiver,
                              private CVST3UIThread::IClient {
 public:
  // Made by the component, which gives the core its parameter adapters through here; the
  // two share the user-interface thread service.
  CVST3Controller(CVST3Plug& component, std::shared_ptr<CVST3UIThread> ui);

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IEditController
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API terminate() override;
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kNotImplemented; }
  Steinberg::int32 PLUGIN_API getParameterCount() override { return m_layout.Count(); }
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 index,
                                                 Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue value,
                                                      Steinberg::Vst::String128 text) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* text,
                                                      Steinberg::Vst::ParamValue& value) override;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue value) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue value) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  // An editor view for "editor" when the core has an editor object.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // IMidiMapping
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 bus, Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber controller,
                                                            Steinberg::Vst::ParamID& id) override;

  // IUnitInfo
  Steinberg::int32 PLUGIN_API getUnitCount() override { return 1 + kMIDIChannels; }
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 index, Steinberg::Vst::UnitInfo& info) override;
  Steinberg::int32 PLUGIN_API getProgramListCount() override { return 1; }
  Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 index,
                                                   Steinberg::Vst::ProgramListInfo& info) override;
  Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID list, Steinberg::int32 index,
                                               Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                               Steinberg::Vst::CString, Steinberg::Vst::String128) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID,
                                                     Steinberg::int32) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                    Steinberg::int16, Steinberg::Vst::String128) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return 0; }
  Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unit) override {
    return unit == 0 ? Steinberg::kResultTrue : Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 bus, Steinberg::int32 channel,
                                             Steinberg::Vst::UnitID& unit) override;
  Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32, Steinberg::int32,
                                                   Steinberg::IBStream*) override {
    return Steinberg::kNotImplemented;
  }

  // The core's side: outputs refreshed outside blocks, and other inputs changed.
  void NotifyOutputsUpdated() override;
  void NotifyInputChanged() override;

  // For the component.
  const CParamLayout& GetLayout() const noexcept { return m_layout; }
  CVST3ParamAdapter& GetInputAdapter(int index) noexcept { return m_inputs->Adapter(index); }
  CVST3ParamAdapter& GetOutputAdapter(int index) noexcept { return m_outputs->Adapter(index); }
  // Tells listeners about values the audio thread changed (every tick).
  void FlushNotifications();
  // Audio thread: output values changed since the last report, into the host's output changes.
  void ReportOutputs(Steinberg::Vst::IParameterChanges* changes) noexcept;
  // The component is going: forget it and the core; later calls answer from the copies.
  void Detach();

 private:
  ~CVST3Controller();
  CVST3ParamAdapter* CoreAdapter(Steinberg::Vst::ParamID id) noexcept;
  void FillCoreParameterInfo(int index, Steinberg::Vst::ParameterInfo& info);
  void OnTick() override { FlushNotifications(); }

  std::atomic<Steinberg::uint32> m_refCount{1};
  CVST3Plug* m_component;
  Wexel::Audio::Plugin::CAudioPluginInternals* m_core;
  std::shared_ptr<CVST3UIThread> m_ui;
  CParamLayout m_layout;
  std::unique_ptr<CVST3ParamAdapters> m_inputs;
  std::unique_ptr<CVST3ParamAdapters> m_outputs;
  std::vector<std::atomic<double>> m_controllerValues;
  std::vector<std::atomic<double>> m_programChangeValues;
};

}  // namespace WexelExt::VST3Plugin
