// The objects of one plug-in instance that the block cycle, the state, the presets and the
// timers all work on: the product's filter and editor object, the host's parameter list with
// "Bypass" in front, the input and output items with the locks that guard them, the MIDI
// controller and its settings values, the display names, the custom property values and the
// process-wide settings' listeners. The bottom of the instance's class chain; the adapters
// reach it through CAudioPluginInternalsBase (AudioPluginInternals.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/dsp/OutputDataSync.h"
#include "audio/dsp/PluginDescription.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "core/MessageLoop.h"
#include "core/Value.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CustomPropertyInitHook.h"
#include "datamodel/PackageInfo.h"
#include "datamodel/SharedMetadata.h"
#include "plugin/AudioPluginCustomProperties.h"
#include "plugin/AudioPluginModel.h"
#include "plugin/AudioPluginStaticSettings.h"
#include "plugin/DSPStateProperty.h"
#include "plugin/GUIConnections.h"
#include "plugin/MIDIController.h"
#include "plugin/MTCaptureObjectFactory.h"
#include "plugin/PluginGUI.h"

namespace Wexel::Audio::Plugin {

// The adapter's side of an instance: told when output parameters were refreshed
// outside a block (the idle tick), so that it can publish them to its host.
class IHostConnection {
 public:
  virtual void NotifyOutputsUpdated() = 0;
  virtual ~IHostConnection() = default;
};

// Told (without arguments) that a persistent input other than a parameter changed.
class IInputChangeReceiver {
 public:
  virtual void NotifyInputChanged() = 0;
  virtual ~IInputChangeReceiver() = default;
};

// The input parameter value objects an adapter hands to Initialize: one thread-safe
// parameter per description, at its default.
class CInputParamValues : public Containers::IVector<DataModel::ICaptureParam> {
 public:
  explicit CInputParamValues(const Containers::IConstVector<DataModel::IConstParamInfo>& infos);
  std::int32_t GetCount() const override { return std::int32_t(m_params.size()); }
  const DataModel::ICaptureParam& GetAt(int index) const override { return *m_params[std::size_t(index)]; }
  DataModel::ICaptureParam& GetAt(int index) override { return *m_params[std::size_t(index)]; }

 private:
  std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_params;
};

using SetupProcessingRecord = DSP::FilterSetup;

// The record of FillProcessInfo.
using PluginProcessInfo = DataModel::AudioProcessInfo;

using CInputParamValueList = Containers::IVector<DataModel::ICaptureParam>;
using CInputStringFactories = TMTRefCountCaptureObjectFactories<const char*, DataModel::IConstStringInfo,
                                                                DataModel::Objects::CStringInfo>;
using CInputCurveFactories =
    TMTRefCountCaptureObjectFactories<const Math::IFunction&, DataModel::IConstCurveInfo,
                                      DataModel::Objects::CCurveInfo>;
using CInputSurfaceFactories =
    TMTRefCountCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::IConstSurfaceInfo,
                                      DataModel::Objects::CSurfaceInfo>;
using CInputCustomPropertyFactories =
    TMTRefCountCaptureObjectFactories<const DataModel::Objects::IDynamicPropertyValue&,
                                      DataModel::IConstCustomPropertyInfo,
                                      DataModel::Objects::CCustomPropertyInfo>;
using COutputStringFactories =
    TConstMTCaptureObjectFactories<DataModel::IConstStringInfo, DataModel::Objects::CStringInfo>;
using COutputCurveFactories =
    TConstMTCaptureObjectFactories<DataModel::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
using COutputSurfaceFactories =
    TConstMTCaptureObjectFactories<DataModel::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
using COutputCustomPropertyFactories =
    TConstMTCaptureObjectFactories<DataModel::IConstCustomPropertyInfo,
                                   DataModel::Objects::CCustomPropertyInfo>;

using CBoolValue = Core::TValue<bool, System::CMTEventProvider>;
using CIntValue = Core::TValue<std::int32_t, System::CMTEventProvider>;
using CDoubleValue = Core::TValue<double, System::CMTEventProvider>;

class CAudioPluginCoreObjects : public virtual ICustomPropertyFactory {
 public:
  CAudioPluginCoreObjects(const CAudioPluginCoreObjects&) = delete;
  CAudioPluginCoreObjects& operator=(const CAudioPluginCoreObjects&) = delete;

  void FillProcessInfo(PluginProcessInfo& info) const;
  const DSP::IConstFilterProductInfo* GetProductInfo() const;
  // Over the filter's persistent state and the DSP-state lock; offered through the GUI
  // connections only when the filter keeps such a state.
  DataModel::Objects::CCaptureCustomProperty* CreateDSPStateProperty() override;
  DSP::IOutputDataSync& GetOutputDataSync();

  // --- Accessors for the adapters ---
  const PluginOptions& GetOptions() const noexcept { return m_options; }
  bool IsMIDIOutForInputParamsEnabled() const { return m_midi.IsMIDIOutForInputParamsEnabled(); }
  void LockOutputs() { m_outputsLock.Lock(); }
  void UnlockOutputs() { m_outputsLock.Unlock(); }
  bool TestAndClearDisplayNamesChanged();
  DSP::IFilter* GetFilter() const noexcept { return m_filter; }
  const Containers::IConstVector<DataModel::IConstParamInfo>& GetInputParamInfos() const noexcept {
    return m_inputParamInfos;
  }
  const DSP::IConstParamInfos& GetSecondaryOutputParamInfos() const { return *m_secondaryOutputInfos; }
  CMIDIController& GetMIDIController() noexcept { return m_midi; }
  CInputParamValueList* GetInputParamValues() const noexcept { return m_inputValues; }
  CIntValue& GetProgramChangeChannelValue() noexcept { return m_programChangeChannel; }
  CBoolValue& GetMIDIInputDefaultValue() noexcept { return m_midiInputDefault; }
  CBoolValue& GetMIDIOutputDefaultValue() noexcept { return m_midiOutputDefault; }
  CIntValue& GetSelectedIOConfigurationValue() noexcept { return m_selectedIOConfig; }
  CDoubleValue& GetSampleRateValue() noexcept { return m_sampleRate; }
  CDoubleValue& GetMaxBlockSizeValue() noexcept { return m_maxBlockSize; }
  CIntValue& GetInputCountValue() noexcept { return m_inputCount; }
  CIntValue& GetOutputCountValue() noexcept { return m_outputCount; }
  const char* GetFormatName() const noexcept { return m_formatName.CStr(); }
  // Fired for every change of an input other than a parameter, of the selected
  // configuration or of the GUI object.
  Core::IEventProvider& GetChangeEvents() noexcept { return m_changeEvents; }
  // What the editor and the plug-in model reach of this core; complete after Initialize.
  const IPluginGUIConnections& GetGUIConnections() const noexcept { return m_guiConnections; }
  // The editor object, owned by the core; null without one.
  IPluginGUI* GetGUI() const noexcept { return m_gui; }
  CInputStringFactories& GetInputStrings() noexcept { return *m_inputStrings; }
  CInputCustomPropertyFactories& GetInputCustomProperties() noexcept { return *m_inputCustomProperties; }
  // One per input custom property.
  CAudioPluginCustomPropertyInit& GetCustomPropertyInit(int index) {
    return *m_customPropertyInits.at(std::size_t(index));
  }
  DataModel::CCustomPropertyDelayLoadHandler& GetDelayLoadHandler(int index) {
    return *m_delayLoadHandlers.at(std::size_t(index));
  }
  Containers::IVector<DataModel::ICaptureParam>& GetOutputParams() noexcept { return m_outputParams; }
  bool IsShutDown() const noexcept { return m_shutDown.load(); }
  bool IsLoadedDSPStatePending() const noexcept { return m_dspStatePending.load(); }
  // Null when no library of models is linked.
  IAudioPluginModel* GetPluginModel() const noexcept { return m_pluginModel.get(); }
  // The instance model's objects for new custom property values, or null.
  const Runtime::INamedObjectsFactory* GetPluginModelObjects() const noexcept {
    return m_pluginModel ? m_pluginModel->GetObjects() : nullptr;
  }

  // The input index of a filter parameter (filter parameter i is input i + 1).
  static constexpr std::int32_t kBypassIndex = 0;

 protected:
  // Takes over the description's filter (and GUI object); reads the rest during the
  // call. settings: the static settings (not owned).
  CAudioPluginCoreObjects(const PluginDescription& description, IStaticSettings* settings,
                          const char* formatName);
  ~CAudioPluginCoreObjects() override;

  // The GUI object, the filter and the plug-in model go, and the global settings are no
  // longer heard: the instance's destructor, once construction has finished (until then the
  // filter and the GUI object are still the caller's).
  void ReleaseObjects();
  bool HasInputItems() const;
  // Display names are made on the timer thread's invoker.
  void CreateDisplayNames(System::IThreadInvoker* invoker);
  void ReleaseDisplayNames();
  void RelayChange() { m_changeEvents.Notify(); }
  // Takes back from the current values what the core and the plug-in model gave them.
  void DetachCustomPropertyValues();
  void RefreshCustomPropertyValues();
  void ApplyInputDefaults();
  void ForEachInputCapture(bool begin);

  DSP::IFilter* m_filter;
  IPluginGUI* m_gui;
  std::unique_ptr<DataModel::Objects::CMTSharedMetadata> m_bypassMetadata;
  std::unique_ptr<DataModel::Objects::CParamInfo> m_bypassInfo;
  std::unique_ptr<CoreUtilities::TCollection<DataModel::Objects::CParamInfo, DataModel::IConstParamInfo>>
      m_bypassList;
  std::unique_ptr<Containers::TConstVectorMux<DataModel::IConstParamInfo>> m_inputParamList;
  Containers::TConstVectorMux<DataModel::IConstParamInfo>& m_inputParamInfos;
  const DSP::IConstParamInfos* m_secondaryOutputInfos;
  CGUIConnections m_guiConnections;
  std::unique_ptr<DSP::CFilterProductInfo> m_productInfo;
  CMIDIController m_midi;
  DataModel::CObjectInfo m_midiDescription;
  CBoolValue m_midiInputDefault{true};
  CBoolValue m_midiOutputDefault{true};
  CIntValue m_programChangeChannel{-1};
  CIntValue m_inputCount{0};
  CIntValue m_outputCount{0};
  CIntValue m_connectedInputCount{0};
  CIntValue m_connectedOutputCount{0};
  CIntValue m_selectedIOConfig{-1};
  CDoubleValue m_sampleRate{0.0};
  CDoubleValue m_maxBlockSize{0.0};
  IStaticSettings* m_settings;
  void* m_hostState;
  std::vector<DataModel::TICaptureObject<const char*, DataModel::IConstStringInfo>*> m_inputDisplayNames;
  std::vector<DataModel::TICaptureObject<const char*, DataModel::IConstStringInfo>*> m_outputDisplayNames;
  CPackageInfo m_packageInfo;
  mutable System::CCriticalSection m_paramsLock;
  mutable System::CCriticalSection m_dspStateLock;
  bool m_dspStatePresent = false;
  std::atomic<bool> m_dspStatePending{false};
  mutable System::CCriticalSection m_outputsLock;
  std::unique_ptr<CInputCurveFactories> m_inputCurves;
  std::unique_ptr<CInputStringFactories> m_inputStrings;
  std::unique_ptr<CInputSurfaceFactories> m_inputSurfaces;
  std::unique_ptr<CInputCustomPropertyFactories> m_inputCustomProperties;
  CInputParamValues m_outputParams;
  std::unique_ptr<COutputCurveFactories> m_outputCurves;
  std::unique_ptr<COutputStringFactories> m_outputStrings;
  std::unique_ptr<COutputSurfaceFactories> m_outputSurfaces;
  std::unique_ptr<COutputCustomPropertyFactories> m_outputCustomProperties;
  CAudioCustomPropInitFactory m_customPropInitFactory{*this};
  DataModel::CCustomPropertyInitHookFactory m_modelStateTarget{m_customPropInitFactory};
  // Owned by the input custom property factories they are handed to.
  std::vector<CAudioPluginCustomPropertyInit*> m_customPropertyInits;
  CDelayLoadHandlers m_delayLoadHandlers;
  // The input custom properties that hold this plug-in itself.
  std::vector<int> m_selfPlugins;
  IInputChangeReceiver* m_changeReceiver = nullptr;
  CInputParamValueList* m_inputValues = nullptr;
  CInputParamValueList* m_hostOutputValues = nullptr;
  DSP::COutputDataSync m_outputDataSync;
  PluginOptions m_options;
  Core::TCommand<CAudioPluginCoreObjects> m_changeRelay{this, &CAudioPluginCoreObjects::RelayChange};
  System::CMTEventProvider m_changeEvents;
  std::atomic<bool> m_shutDown{false};
  std::int32_t m_filterParamCount = 0;
  Core::CCharString m_formatName;
  // Last: its models point at the members above; the instance's destructor releases it first.
  std::unique_ptr<IAudioPluginModel> m_pluginModel;

 private:
  void BuildBypassParameter();
  void CreateItemFactories();
  void ListenToInputItems();
  void SubscribeGlobalSettings();
  void UnsubscribeGlobalSettings();
  void OnInputCCSettingsChanged();
  void OnOutputCCSettingsChanged();
  void OnOutputRefreshRateChanged();
  void OnMIDIOutChanged();
  void OnDisplayNameChanged() { m_displayNamesChanged.store(1); }
  // Makes the initialisers and delay-load handlers and prepares the current values.
  void PrepareCustomPropertyValues();

  Core::TCommand<CAudioPluginCoreObjects> m_inputCCListener{
      this, &CAudioPluginCoreObjects::OnInputCCSettingsChanged};
  Core::TCommand<CAudioPluginCoreObjects> m_outputCCListener{
      this, &CAudioPluginCoreObjects::OnOutputCCSettingsChanged};
  Core::TCommand<CAudioPluginCoreObjects> m_refreshRateListener{
      this, &CAudioPluginCoreObjects::OnOutputRefreshRateChanged};
  Core::TCommand<CAudioPluginCoreObjects> m_midiOutListener{this, &CAudioPluginCoreObjects::OnMIDIOutChanged};
  Core::TCommand<CAudioPluginCoreObjects> m_displayNameCommand{
      this, &CAudioPluginCoreObjects::OnDisplayNameChanged};
  std::atomic<std::int32_t> m_displayNamesChanged{0};
  bool m_released = false;
};

}  // namespace Wexel::Audio::Plugin
