// The format-independent plug-in: one object per plug-in instance that owns the
// product's filter and runs, around it, what every format adapter needs: the host's
// parameter list with "Bypass" in front, the block cycle, set-up and shutdown, the
// plug-in state in its four contexts, presets, MIDI controllers and the timers that
// keep the instance working while the host sends no blocks.
//
// Threads: construction, Initialize, state and preset calls and Shutdown run on the
// host's user-interface thread; the block cycle on the audio thread; the timers on
// one process-wide timer thread. The audio thread takes only the process lock
// outright, tries every other lock, never allocates and never notifies: what MIDI
// changes on it is marked in atomics and handed to the value objects by the timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/dsp/FilterBypassManager.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/OutputDataSync.h"
#include "audio/dsp/PluginDescription.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "core/MessageLoop.h"
#include "core/MessageTargetInvoker.h"
#include "core/PreciseCPUWatch.h"
#include "core/SingletonInstance.h"
#include "core/Value.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CustomPropertyInitHook.h"
#include "datamodel/PackageInfo.h"
#include "datamodel/SharedMetadata.h"
#include "plugin/AudioPluginCustomProperties.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginModel.h"
#include "plugin/DSPStateProperty.h"
#include "plugin/GUIConnections.h"
#include "plugin/MIDIController.h"
#include "plugin/MTCaptureObjectFactory.h"
#include "plugin/PluginGUI.h"
#include "plugin/PresetsManager.h"
#include "serialization/DataStream.h"
#include "serialization/HistoryManager.h"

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

// The process-wide settings of the plug-in: the data folders and the global settings.
class IStaticSettings {
 public:
  // Hands the descriptions to the global settings and loads their file; only the
  // first call of the process has an effect.
  virtual void InitParameterDescriptions(const CParamInfoList& inputs, const CParamInfoList& outputs) = 0;
  virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
  virtual const IAudioPluginDataPath& GetDataPath() = 0;
  virtual ~IStaticSettings() = default;
};

// Static settings over one set of paths (the process-wide ones, or a test's).
class CStaticSettings : public IStaticSettings {
 public:
  // Takes over paths.
  explicit CStaticSettings(IAudioPluginDataPath* paths);
  void InitParameterDescriptions(const CParamInfoList& inputs, const CParamInfoList& outputs) override;
  CAudioPluginDefaultSettings& GetDefaultSettings() override { return m_settings; }
  const IAudioPluginDataPath& GetDataPath() override { return *m_paths; }

  // The process's settings, made by the first call from the paths of the plug-in
  // file that holds this code; kept until the library unloads.
  static IStaticSettings* GetProcessWide(const IPackageInfo* package);

 private:
  std::unique_ptr<IAudioPluginDataPath> m_paths;
  CAudioPluginDefaultSettings m_settings;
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

class CAudioPluginInternalsBase : public virtual Serialization::ISerializable,
                                  public virtual IPresetsManager,
                                  public virtual ICustomPropertyFactory,
                                  public virtual IConnectNotify,
                                  public virtual ICpuMeter {
 public:
  // Takes over the description's filter (and GUI object); reads the rest during the
  // call. settings: the static settings (not owned). timers: where the core's three
  // timers run; null for the process-wide timer thread.
  CAudioPluginInternalsBase(const PluginDescription& description, IStaticSettings* settings,
                            const char* formatName, System::ITimerProvider* timers = nullptr);
  CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
  CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
  ~CAudioPluginInternalsBase() override;

  // --- Set-up, initialisation and shutdown ---
  // inputs: one value object per input parameter ("Bypass" first); outputs: one per
  // secondary output. Both, the receiver and the host connection are borrowed and
  // must live until Shutdown.
  void Initialize(CInputParamValueList* inputs, CInputParamValueList* outputs, IInputChangeReceiver* receiver,
                  IHostConnection* host);
  void SetupProcessing(double sampleRate, const SetupProcessingRecord& setup);
  void Shutdown();
  void FillProcessInfo(PluginProcessInfo& info) const;
  const DSP::IConstFilterProductInfo* GetProductInfo() const;
  // The process-wide timer thread, made by the first core that asks.
  static System::CMessageLoop* GetMessageLoop();

  // --- The block cycle, in the order every adapter calls it ---
  // False when set-up or the idle tick holds the process lock: the adapter then
  // outputs silence for the block and calls nothing else of the cycle.
  bool BeginProcess();
  // out: channel 1..16, controller number and value of the control change.
  bool HandleMIDIInputEvent(const MIDI::IConstMIDIEvent& event, MIDICCMessageData& out);
  // Records the block's last control change for the controller's last-message
  // object, which the timer updates (the audio thread notifies nobody).
  void SetLastMIDIMessage(const MIDICCMessageData& message);
  void CountDownEditGestures(std::int32_t sampleCount);
  // overrides: one pointer per filter parameter (null keeps the value), or none.
  const DSP::IConstFilterPropertiesVariations* BeginBlockParams(std::int32_t sampleCount,
                                                                const double* const* overrides = nullptr);
  void AfterProcess(std::int32_t sampleCount);
  void CommitVariations() { m_variations.Commit(true); }
  void IdleAfterProcess();
  bool SendInputParamMIDI(std::int32_t index, MIDI::IMIDIEvent& event);
  bool SendOutputParamMIDI(std::int32_t index, MIDI::IMIDIEvent& event);
  // Refreshes the filter's outputs under the outputs lock and publishes them: the one way the
  // adapters refresh outputs. False when the lock was busy (only without force): nothing refreshed.
  bool UpdateOutputValues(bool force);
  DSP::IOutputDataSync& GetOutputDataSync();
  void EndProcess(std::int32_t sampleCount);
  // The bypass switch of step 2 (a value above 0.5 bypasses).
  void SetBypass(bool bypassed) noexcept { m_bypass.SetBypass(bypassed); }
  DSP::CFilterBypassManager& GetBypassManager() noexcept { return m_bypass; }
  bool IsOutputRetryPending() const noexcept { return m_outputRetry; }
  void SetOutputRetryPending(bool retry) noexcept { m_outputRetry = retry; }

  // Over the filter's persistent state and the DSP-state lock; offered through the GUI
  // connections only when the filter keeps such a state.
  DataModel::Objects::CCaptureCustomProperty* CreateDSPStateProperty() override;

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
  Serialization::CIncrementalHistoryManager& GetHistory() noexcept { return m_history; }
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
  // Fired after a re-preparation for a new configuration.
  Core::IEventProvider& GetConfigurationEvents() noexcept { return m_secondEvents; }
  // What the editor and the plug-in model reach of this core; complete after Initialize.
  const IPluginGUIConnections& GetGUIConnections() const noexcept { return m_guiConnections; }
  // The editor object, owned by the core; null without one.
  IPluginGUI* GetGUI() const noexcept { return m_gui; }
  // Given to the editor, which runs it on the user-interface thread.
  Core::ICommand& GetMainThreadTick() noexcept { return m_mainThreadTickCommand; }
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
  bool IsSetupDone() const noexcept { return m_setupDone; }
  bool IsShutDown() const noexcept { return m_shutDown.load(); }
  bool IsLoadedDSPStatePending() const noexcept { return m_dspStatePending.load(); }
  // Null when no library of models is linked.
  IAudioPluginModel* GetPluginModel() const noexcept { return m_pluginModel.get(); }
  // The instance model's objects for new custom property values, or null.
  const Runtime::INamedObjectsFactory* GetPluginModelObjects() const noexcept {
    return m_pluginModel ? m_pluginModel->GetObjects() : nullptr;
  }
  bool IsProcessingActive();

  // --- Timers (run by the timer thread; tests may call them) ---
  void IdleWatchdogTick();
  void DeferredPresetTick();
  void ReleaseTick();
  // Hands what the audio thread marked (MIDI values, edits, the last controller
  // message, output values) to the value objects; runs with each deferred tick.
  void PublishAudioThreadChanges();
  void SendAllInputValues();
  // Makes the filter's copies of curves, surfaces and custom property values published
  // since the last call, for the next block to take; releases the copies no set holds
  // any more. Never on the audio thread.
  void PrepareFilterCopies();
  // The tick's share of it: without a published value or a copy waiting, it leaves alone the
  // lock that each block takes for its values, so that no block's changes wait a block.
  void PrepareChangedFilterCopies();
  void ReleaseFilterCopies();

  // --- The plug-in state ---
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // The host state: nothing written (and success) when state saving is off.
  bool WritePluginState(Serialization::IWriteDataStream& stream) const;
  bool ReadPluginState(const Serialization::IReadDataStream& stream) { return DeSerializeFrom(stream); }
  bool IsReadingState() const noexcept { return m_readingState.load(); }

  // --- Presets ---
  IPresets& GetFactoryPresets() override { return m_factoryView; }
  IPresetFolder& GetFactoryPresetsTree() override { return m_factoryTree; }
  IPresets& GetUserPresets() override { return m_userView; }
  IPresetFolder& GetUserPresetsTree() override { return m_userTree; }
  void RescanUserPresets() override;
  char* GetCurrentPresetName() const override;
  char* GetCurrentPresetPath() const override;
  std::int32_t GetCurrentPresetIndex() const override;
  void SelectPreviousPreset() override;
  void SelectNextPreset() override;
  Core::IEventProvider& GetPresetEvents() override { return m_presetEvents; }
  void SetCurrentPresetPath(const char* path) override;
  bool SavePreset(const char* path, const char* context) override;
  bool LoadPresetFile(const char* path, const char* context) override {
    return LoadPresetFile(path, context, -1);
  }
  bool LoadPresetFile(const char* path, const char* context, std::int32_t index);
  bool SaveAsDefaultPreset() override;
  bool LoadInitState() override;
  void DeleteDefaultPreset() override;
  void SelectPresetByIndex(std::int32_t index);
  void SelectProgram(std::int32_t bank, std::int32_t program);
  void SetCurrentPresetIndex(std::int32_t index);
  void UpdateCurrentPresetIndex();
  // The first flat index of each user bank.
  std::vector<std::int32_t> GetPresetBankStarts() const;
  std::int32_t GetProgramBank() const noexcept { return m_bank.load(); }
  // The preset that serves as the initial state, or null.
  const CXMLPresetFile* GetDefaultPreset() const;
  std::int32_t GetDefaultPresetMode() const noexcept { return m_options.defaultPresetMode; }

  // --- Meter and connection ---
  double GetLoad() const override { return m_smoothedLoad; }
  double GetPeakLoad() const override { return m_peakLoad; }
  void SetConnected(bool connected) override { m_connected.store(connected); }
  bool IsConnected() const noexcept { return m_connected.load(); }

  // The input index of a filter parameter (filter parameter i is input i + 1).
  static constexpr std::int32_t kBypassIndex = 0;

 private:
  struct MIDIPending {
    std::atomic<double> value{0.0};
    // kMIDIValue | kMIDIBegin | kMIDIEnd
    std::atomic<std::uint32_t> state{0};
  };
  enum : std::uint32_t { kMIDIValue = 1, kMIDIBegin = 2, kMIDIEnd = 4 };
  using PresetList = std::vector<std::unique_ptr<CXMLPresetFile>>;
  class CPresetView : public IPresets {
   public:
    explicit CPresetView(const PresetList& list) : m_list(list) {}
    std::int32_t GetCount() const override { return std::int32_t(m_list.size()); }
    const IPreset& GetAt(int index) const override { return *m_list[std::size_t(index)]; }
    IPreset& GetAt(int index) override { return *m_list[std::size_t(index)]; }

   private:
    const PresetList& m_list;
  };
  using CPresetFolder = Containers::Folder<std::int32_t>;

  void BuildBypassParameter();
  void CreateItemFactories();
  void ListenToInputItems();
  void CreateDisplayNames();
  void SubscribeGlobalSettings();
  void UnsubscribeGlobalSettings();
  void OnInputCCSettingsChanged();
  void OnOutputCCSettingsChanged();
  void OnOutputRefreshRateChanged();
  void OnMIDIOutChanged();
  void OnSelectedConfigurationChanged();
  void RelayChange() { m_changeEvents.Notify(); }
  void OnDisplayNameChanged() { m_displayNamesChanged.store(1); }
  void MainThreadTick();
  void RunDeferredChanges();
  void RunPostedDeferredChanges();
  void FlushCustomProperties();
  // Makes the initialisers and delay-load handlers and prepares the current values.
  void PrepareCustomPropertyValues();
  void RefreshCustomPropertyValues();
  // Takes back from the current values what the core and the plug-in model gave them.
  void DetachCustomPropertyValues();
  // The input custom properties marked "self_plugin" get a built-in plug-in value around a
  // wrapper of this core (when that value's class is registered), released before the core goes.
  void InstallSelfPlugins();
  void ReleaseSelfPlugins();
  bool IsSelfPlugin(int index) const;
  void RunPostedFlush();
  void ApplyInputDefaults();
  void OpenBlock();
  void CloseBlock();
  // Collects changed inputs into the pending set; returns it when anything changed.
  DSP::CFilterProperties* ApplyInputValues(const double* const* overrides);
  template <class F>
  void CollectItems(F& factories, std::int32_t kind, bool& changed);
  void ComputeLoad(std::int32_t sampleCount);
  void ComputeSlopeLimits(double sampleRate);
  void ResetLastSentMIDI();
  std::int32_t FilterParamCount() const noexcept { return m_filterParamCount; }

  // State helpers.
  void WriteMIDISettings(Serialization::IWriteDataStream& stream, bool& ok) const;
  void ReadMIDISettings(const Serialization::IReadDataStream& stream);
  bool IsAcceptableState(const Serialization::IReadDataStream& stream) const;
  bool AreSettingsAcceptable(const Serialization::IReadDataStream& stream) const;
  // The load itself, between the GUI object's begin and end of a state load.
  bool ReadAcceptedState(const Serialization::IReadDataStream& stream);
  void StartTimers();
  void ReadPresetPathKeys(const Serialization::IReadDataStream& stream);
  void ForEachInputCapture(bool begin);
  // The path as stored: relative to a preset root (root 0 factory, 1 user) or -1.
  void EncodePresetPath(const char* path, Core::CCharString& encoded, std::int32_t& root) const;
  void ResolvePresetPath(Core::CCharString& path, std::int32_t root, bool relativeOk) const;

  // Preset helpers.
  std::int32_t ScanPresetFolder(const char* folder, CPresetFolder& node, PresetList& list, std::int32_t base,
                                std::vector<std::int32_t>* bankStarts, int depth = 0);
  void ResolveDefaultPresetMode();
  bool WriteDocument(const char* path, const char* context, bool& written);

  bool m_firstBlock = false;
  bool m_fullRefresh = false;
  DSP::IFilter* m_filter;
  IPluginGUI* m_gui;
  DSP::CFilterBypassManager m_bypass;
  std::unique_ptr<DataModel::Objects::CMTSharedMetadata> m_bypassMetadata;
  std::unique_ptr<DataModel::Objects::CParamInfo> m_bypassInfo;
  std::unique_ptr<CoreUtilities::TCollection<DataModel::Objects::CParamInfo, DataModel::IConstParamInfo>>
      m_bypassList;
  std::unique_ptr<Containers::TConstVectorMux<DataModel::IConstParamInfo>> m_inputParamList;
  Containers::TConstVectorMux<DataModel::IConstParamInfo>& m_inputParamInfos;
  const DSP::IConstParamInfos* m_secondaryOutputInfos;
  CGUIConnections m_guiConnections;
  std::atomic<bool> m_connected{false};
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
  std::vector<std::int32_t> m_editCountdowns;
  std::int32_t m_editCountdownLength = 1;
  // Written by the audio thread, reset by the state reader.
  std::vector<std::atomic<std::int32_t>> m_lastOutputMIDI;
  std::vector<std::atomic<std::int32_t>> m_lastInputMIDI;
  std::unique_ptr<MIDIPending[]> m_midiPending;
  // The program-change record shared with the deferred tick.
  std::atomic<std::int32_t> m_bank{0};
  std::atomic<std::int32_t> m_bankMSB{-1};
  std::atomic<std::int32_t> m_bankLSB{-1};
  std::atomic<std::int32_t> m_program{-1};
  std::atomic<std::int32_t> m_programPending{0};
  std::atomic<std::int32_t> m_bankReceived{0};
  std::atomic<std::int32_t> m_presetSteps{0};
  // The last controller message of a block, for the timer to publish.
  std::atomic<std::int32_t> m_lastMessageWord{0};
  std::atomic<bool> m_lastMessagePending{false};
  // Per controller number: the last value was 64 or more (audio thread only).
  bool m_triggerHigh[128] = {};
  std::unique_ptr<GUI::CMainThreadInvoker> m_invoker;
  bool m_invokerRebound = false;
  Serialization::CIncrementalHistoryManager m_history;
  IStaticSettings* m_settings;
  void* m_hostState;
  DSP::CFilterPropertiesVariations m_variations;
  DSP::CParamsValues m_riseLimits;
  DSP::CParamsValues m_fallLimits;
  std::vector<DataModel::TICaptureObject<const char*, DataModel::IConstStringInfo>*> m_inputDisplayNames;
  std::vector<DataModel::TICaptureObject<const char*, DataModel::IConstStringInfo>*> m_outputDisplayNames;
  bool m_outputRetry = false;
  SetupProcessingRecord m_setup;
  CPackageInfo m_packageInfo;
  Core::CCharString m_presetName{"Default Settings"};
  Core::CCharString m_presetPath;
  std::int32_t m_presetIndex = -1;
  mutable System::CCriticalSection m_paramsLock;
  mutable System::CCriticalSection m_dspStateLock;
  bool m_dspStatePresent = false;
  std::atomic<bool> m_dspStatePending{false};
  mutable System::CCriticalSection m_outputsLock;
  mutable System::CCriticalSection m_presetsLock;
  System::CMTEventProvider m_presetEvents;
  std::vector<std::unique_ptr<Core::ICommand>> m_dirtyCallbacks;
  std::unique_ptr<CInputCurveFactories> m_inputCurves;
  std::unique_ptr<CInputStringFactories> m_inputStrings;
  std::unique_ptr<CInputSurfaceFactories> m_inputSurfaces;
  std::unique_ptr<CInputCustomPropertyFactories> m_inputCustomProperties;
  // The filter holds curves, surfaces and custom property values as items of its own
  // kind: copies made off the audio thread, each kept here (one reference) until no
  // value set holds it, the newest waiting in the ready slot for the next block. Both
  // under the parameters lock.
  template <class TItem>
  struct TFilterCopies {
    std::vector<std::vector<TItem*>> keep;
    std::vector<TItem*> ready;
  };
  // True while a replaced copy waits for the value sets to let it go.
  template <class TFactories, class TItem, class TMake>
  bool PrepareCopies(TFactories& factories, TFilterCopies<TItem>& copies, TMake make);
  template <class TFactories>
  static bool AnyChanged(TFactories& factories) noexcept;
  template <class TItem>
  static void ReleaseCopies(TFilterCopies<TItem>& copies);
  // Audio thread: hands the ready copies to the pending value set.
  template <class TItem, class TValues>
  static void TakeCopies(TFilterCopies<TItem>& copies, TValues& values, DSP::CDirtyFlags& dirty,
                         bool& changed);
  TFilterCopies<DSP::CurveItem> m_curveCopies;
  TFilterCopies<DSP::SurfaceItem> m_surfaceCopies;
  TFilterCopies<DSP::CustomPropertyItem> m_customCopies;
  std::atomic<bool> m_copiesPending{true};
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
  std::vector<int> m_selfPlugins;
  // Output values copied by the audio thread, published by the timer. The first value that
  // differs from the one last published is kept too: a trigger that is up for one refresh and
  // back before the timer runs still reaches the editor, as its two values.
  struct OutputHandOver {
    std::atomic<double> value{0.0};
    std::atomic<double> first{0.0};
    std::atomic<bool> firstPending{false};
    std::atomic<double> published{0.0};
  };
  void PublishOutputValues();
  std::unique_ptr<OutputHandOver[]> m_outputValues;
  std::atomic<bool> m_outputValuesPending{false};
  std::atomic<bool> m_outputItemsPending{false};
  Core::TCommand<CAudioPluginInternalsBase> m_inputCCListener{
      this, &CAudioPluginInternalsBase::OnInputCCSettingsChanged};
  Core::TCommand<CAudioPluginInternalsBase> m_outputCCListener{
      this, &CAudioPluginInternalsBase::OnOutputCCSettingsChanged};
  Core::TCommand<CAudioPluginInternalsBase> m_refreshRateListener{
      this, &CAudioPluginInternalsBase::OnOutputRefreshRateChanged};
  Core::TCommand<CAudioPluginInternalsBase> m_midiOutListener{this,
                                                              &CAudioPluginInternalsBase::OnMIDIOutChanged};
  Core::TCommand<CAudioPluginInternalsBase> m_configurationListener{
      this, &CAudioPluginInternalsBase::OnSelectedConfigurationChanged};
  IInputChangeReceiver* m_changeReceiver = nullptr;
  CInputParamValueList* m_inputValues = nullptr;
  CInputParamValueList* m_hostOutputValues = nullptr;
  DSP::COutputDataSync m_outputDataSync;
  PresetList m_factoryPresets;
  CPresetView m_factoryView{m_factoryPresets};
  CPresetFolder m_factoryTree;
  PresetList m_userPresets;
  CPresetView m_userView{m_userPresets};
  CPresetFolder m_userTree;
  std::vector<std::int32_t> m_bankStarts;
  CXMLPresetFile* m_defaultPreset = nullptr;
  bool m_fullValuesSent = false;
  PluginOptions m_options;
  System::CPreciseCPUWatch m_watch;
  std::int32_t m_peakHold = 0;
  double m_peakLoad = 0.0;
  bool m_overload = false;
  double m_smoothedLoad = 0.0;
  System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginInternalsBase> m_loop;
  System::ITimerProvider* m_timers = nullptr;
  Core::ICommand* m_releaseTimer = nullptr;
  Core::ICommand* m_deferredTimer = nullptr;
  Core::TCommand<CAudioPluginInternalsBase> m_mainThreadTickCommand{
      this, &CAudioPluginInternalsBase::MainThreadTick};
  Core::TCommand<CAudioPluginInternalsBase> m_flushCommand{this, &CAudioPluginInternalsBase::RunPostedFlush};
  Core::TCommand<CAudioPluginInternalsBase> m_presetRequestCommand{
      this, &CAudioPluginInternalsBase::RunPostedDeferredChanges};
  // One posted call of each kind at a time, so that a thread that does not pump
  // its queue for a while does not collect a call every 50 ms.
  std::atomic<bool> m_flushPosted{false};
  std::atomic<bool> m_presetRequestPosted{false};
  Core::TCommand<CAudioPluginInternalsBase> m_changeRelay{this, &CAudioPluginInternalsBase::RelayChange};
  System::CMTEventProvider m_changeEvents;
  System::CMTEventProvider m_secondEvents;
  Core::TCommand<CAudioPluginInternalsBase> m_displayNameCommand{
      this, &CAudioPluginInternalsBase::OnDisplayNameChanged};
  std::atomic<std::int32_t> m_displayNamesChanged{0};
  std::atomic<bool> m_activity{false};
  System::CLockableBool m_processLock{true};
  Core::ICommand* m_watchdogTimer = nullptr;
  std::int32_t m_idleTicks = 0;
  IHostConnection* m_host = nullptr;
  std::atomic<bool> m_shutDown{false};
  std::atomic<bool> m_readingState{false};
  std::atomic<bool> m_setupDone{false};
  std::int32_t m_filterParamCount = 0;
  Core::CCharString m_formatName;
  // Last: its models point at the members above, so it goes first.
  std::unique_ptr<IAudioPluginModel> m_pluginModel;
};

// The object the adapters construct: the process-wide static settings first, then
// the core.
class CAudioPluginInternals : public CAudioPluginInternalsBase {
 public:
  CAudioPluginInternals(const PluginDescription& description, const char* formatName);
};

}  // namespace Wexel::Audio::Plugin
