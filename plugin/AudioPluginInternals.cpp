#include "plugin/AudioPluginInternals.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/DebugOutput.h"
#include "core/ProcessWide.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/SharedMetadata.h"

namespace Wexel::Audio::Plugin {

using namespace Wexel::Audio::DSP;
using DataModel::IConstParamInfo;
using DataModel::Objects::CParamInfo;

namespace {

constexpr int kReleasePeriodMs = 100;
constexpr int kTickPeriodMs = 50;
constexpr char kDisplayNameInterface[] = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
constexpr char kParamInterface[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

using CStringCapture = DataModel::TICaptureObject<const char*, DataModel::IConstStringInfo>;

Core::CCharString Truncated(const char* text) {
  if (!text) return Core::CCharString();
  const std::size_t n = std::min(std::strlen(text), kMaxFormatName);
  return Core::CCharString(std::string(text, n).c_str());
}

bool HasInputItems(const IFilter& filter) {
  return filter.GetInputStringInfos().GetCount() + filter.GetInputCurveInfos().GetCount() +
             filter.GetInputSurfaceInfos().GetCount() + filter.GetInputCustomPropertyInfos().GetCount() >
         0;
}

// A numeric read-only metadata item of a description, if it exists.
bool ReadMetadataNumber(const IConstParamInfo& info, const char* name, double& value) {
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadataFactory();
  if (!metadata) return false;
  void* object = metadata->CreateObject(name, kParamInterface, nullptr);
  if (!object) return false;
  auto* param = static_cast<DataModel::TIConstCaptureObject<double, IConstParamInfo>*>(object);
  value = param->GetValue();
  metadata->DestroyObject(object, kParamInterface);
  return true;
}

}  // namespace

// --- Static settings ---

CStaticSettings::CStaticSettings(IAudioPluginDataPath* paths) : m_paths(paths), m_settings(*m_paths) {}

void CStaticSettings::InitParameterDescriptions(const CParamInfoList& inputs, const CParamInfoList& outputs) {
  m_settings.InitParameterDescriptions(inputs, outputs);
}

namespace {
// The settings every core of the process shares: not a static object, since cores may still
// be destroyed during static destruction; freed at the module's last exit.
std::mutex g_staticSettingsLock;
CStaticSettings* g_staticSettings = nullptr;

void ReleaseStaticSettings() {
  std::lock_guard lock(g_staticSettingsLock);
  delete g_staticSettings;
  g_staticSettings = nullptr;
}
}  // namespace

IStaticSettings* CStaticSettings::GetProcessWide(const IPackageInfo* package) {
  std::lock_guard lock(g_staticSettingsLock);
  if (!g_staticSettings) {
    g_staticSettings = new CStaticSettings(new CAudioPluginDllFilePaths(package));
    System::AtProcessWideRelease(&ReleaseStaticSettings);
  }
  return g_staticSettings;
}

// --- Input value objects for adapters ---

CInputParamValues::CInputParamValues(const Containers::IConstVector<IConstParamInfo>& infos) {
  for (int i = 0; i < infos.GetCount(); ++i) {
    auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>();
    param->GetInfoObject().CopyFrom(infos.GetAt(i));
    param->GetInfoObject().AttachMetadataFactory(infos.GetAt(i).GetMetadataFactory(), 0);
    param->SetValue(infos.GetAt(i).GetDefaultValue());
    m_params.push_back(std::move(param));
  }
}

// --- Construction ---

CAudioPluginInternalsBase::CAudioPluginInternalsBase(const PluginDescription& description,
                                                     IStaticSettings* settings, const char* formatName,
                                                     System::ITimerProvider* timers)
    : m_filter(description.filter),
      m_gui(description.gui),
      m_inputParamInfos(*(BuildBypassParameter(), m_inputParamList)),
      m_secondaryOutputInfos(&m_filter->GetSecondaryOutputParamInfos()),
      m_midi(m_inputParamInfos.GetCount(), m_secondaryOutputInfos->GetCount()),
      m_history(this),
      m_settings(settings),
      m_hostState(description.hostState),
      m_riseLimits(m_filter->GetInputParamInfos().GetCount()),
      m_fallLimits(m_filter->GetInputParamInfos().GetCount()),
      m_outputParams(m_filter->GetOutputParamInfos()),
      m_options(description.options),
      m_formatName(Truncated(formatName)) {
  m_filterParamCount = m_filter->GetInputParamInfos().GetCount();
  const int inputs = m_inputParamInfos.GetCount();
  const int outputs = m_secondaryOutputInfos->GetCount();
  m_editCountdowns.assign(std::size_t(inputs), 0);
  m_lastInputMIDI = std::vector<std::atomic<std::int32_t>>(std::size_t(inputs));
  m_lastOutputMIDI = std::vector<std::atomic<std::int32_t>>(std::size_t(outputs));
  m_midiPending.reset(new MIDIPending[std::size_t(inputs)]);
  ResetLastSentMIDI();
  m_invoker = std::make_unique<GUI::CMainThreadInvoker>();
  m_inputDisplayNames.assign(std::size_t(m_filterParamCount), nullptr);
  m_outputDisplayNames.assign(std::size_t(outputs), nullptr);
  m_setup.applyDefaultValues = true;
  m_setup.maxBlockSize = -1;
  m_setup.variationsCount = 2;

  CreateItemFactories();

  // The controller's assignments are kept in presets unless locked.
  {
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParamWithDefault(false);
    m_midiDescription.SetMetadataFactory(&metadata);
    m_midiDescription.SetName("MIDIController");
  }
  if (const IPackageInfo* package = description.packageInfo) {
    m_packageInfo = CPackageInfo(package->GetMakerName(), package->GetProductName(), package->GetExtraText());
    m_guiConnections.Entries().packageInfo = &m_packageInfo;
  }
  m_guiConnections.SetFormatName(formatName);
  SubscribeGlobalSettings();
  if (description.productInfo) m_productInfo = std::make_unique<CFilterProductInfo>(*description.productInfo);

  m_variations.ResetToDefaults(*m_filter, 2);
  m_history.SetMaxSteps(m_options.undoLevels);

  CAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
  defaults.SetDefaultOutputRefreshRate(description.outputRefreshRate);
  m_settings->InitParameterDescriptions(m_inputParamInfos, *m_secondaryOutputInfos);
  defaults.GetInputCCSettings(m_midi.GetInputCCSettings());
  defaults.GetOutputCCSettings(m_midi.GetOutputCCSettings());
  m_outputDataSync.SetRefreshRate(defaults.GetOutputRefreshRate());
  if (IOutputDataSync* sync = m_filter->GetOutputDataSync())
    sync->SetRefreshRate(defaults.GetOutputRefreshRate());

  m_factoryTree.SetName("Factory Presets");
  m_userTree.SetName("User Presets");
  ScanPresetFolder(m_settings->GetDataPath().GetFactoryPresetsFolder(), m_factoryTree, m_factoryPresets, 0,
                   nullptr);
  ResolveDefaultPresetMode();
  RescanUserPresets();
  m_dspStatePresent = m_filter->GetPersistentState() != nullptr;

  m_timers = timers;
  if (!m_timers) m_timers = m_loop.Get();
  // The loop is the plug-in's in a host's thread list.
  const char* product = description.productInfo ? description.productInfo->GetName() : nullptr;
  m_loop.Get()->SetThreadName(product && *product ? product : "Wexel plug-in");
  if (HasInputItems(*m_filter) && m_options.customPropertiesOnMainThread)
    m_inputCustomProperties->SetReleaseThread(true, System::CurrentThreadId());
  if (const IProcessInfo* info = m_filter->GetProcessInfo()) {
    m_inputCount.SetValue(info->GetInputs().GetCount());
    m_outputCount.SetValue(info->GetOutputs().GetCount());
  }

  ListenToInputItems();
  CreateDisplayNames();
  m_pluginModel.reset(CreateAudioPluginModel(description.modelInitCallback));
  if (m_gui) m_gui->GetValueChangeEvents().AddListener(m_changeRelay);
  if (m_pluginModel) m_pluginModel->GetFirstEvents().AddListener(m_changeRelay);

  if (std::strcmp(m_formatName.CStr(), "SelfBuiltin") != 0)
    m_programChangeChannel.SetValue(defaults.GetProgramChangeChannel());
}

// Input items guarded by the parameters lock, outputs by the outputs lock.
void CAudioPluginInternalsBase::CreateItemFactories() {
  m_inputCurves = std::make_unique<CInputCurveFactories>(m_filter->GetInputCurveInfos(), &m_paramsLock);
  m_inputStrings = std::make_unique<CInputStringFactories>(m_filter->GetInputStringInfos(), &m_paramsLock);
  m_inputSurfaces = std::make_unique<CInputSurfaceFactories>(m_filter->GetInputSurfaceInfos(), &m_paramsLock);
  m_inputCustomProperties =
      std::make_unique<CInputCustomPropertyFactories>(m_filter->GetInputCustomPropertyInfos(), &m_paramsLock);
  m_outputCurves = std::make_unique<COutputCurveFactories>(m_filter->GetOutputCurveInfos(),
                                                           m_filter->GetOutputCurveValues(), &m_outputsLock);
  m_outputStrings = std::make_unique<COutputStringFactories>(
      m_filter->GetOutputStringInfos(), m_filter->GetOutputStringValues(), &m_outputsLock);
  m_outputSurfaces = std::make_unique<COutputSurfaceFactories>(
      m_filter->GetOutputSurfaceInfos(), m_filter->GetOutputSurfaceValues(), &m_outputsLock);
  m_outputCustomProperties = std::make_unique<COutputCustomPropertyFactories>(
      m_filter->GetOutputCustomPropertyInfos(), m_filter->GetOutputCustomPropertyValues(), &m_outputsLock);
  m_outputValues.reset(new OutputHandOver[std::size_t(std::max(1, m_outputParams.GetCount()))]);
  for (int i = 0; i < m_outputParams.GetCount(); ++i) {
    const double value = m_outputParams.GetAt(i).GetValue();
    m_outputValues[std::size_t(i)].value.store(value);
    m_outputValues[std::size_t(i)].published.store(value);
  }
  PrepareCustomPropertyValues();
}

// Every change of an input item or of the chosen configuration reaches the listeners.
void CAudioPluginInternalsBase::ListenToInputItems() {
  for (int i = 0; i < m_inputStrings->GetCount(); ++i)
    m_inputStrings->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  for (int i = 0; i < m_inputCurves->GetCount(); ++i)
    m_inputCurves->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  for (int i = 0; i < m_inputSurfaces->GetCount(); ++i)
    m_inputSurfaces->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i)
    m_inputCustomProperties->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  m_selectedIOConfig.GetValueChangedEvents().AddListener(m_changeRelay);
  m_selectedIOConfig.GetValueChangedEvents().AddListener(m_configurationListener);
}

// Display names live on the timer thread's invoker.
void CAudioPluginInternalsBase::CreateDisplayNames() {
  auto makeDisplayName = [&](const IConstParamInfo& info) -> CStringCapture* {
    const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadataFactory();
    if (!metadata) return nullptr;
    System::IThreadInvoker* invoker = m_loop.Get();
    auto* name =
        static_cast<CStringCapture*>(metadata->CreateObject("display_name", kDisplayNameInterface, invoker));
    if (name) name->GetValueChangedEvents().AddListener(m_displayNameCommand);
    return name;
  };
  for (int i = 0; i < m_filterParamCount; ++i)
    m_inputDisplayNames[std::size_t(i)] = makeDisplayName(m_filter->GetInputParamInfos().GetAt(i));
  for (int i = 0; i < m_secondaryOutputInfos->GetCount(); ++i)
    m_outputDisplayNames[std::size_t(i)] = makeDisplayName(m_secondaryOutputInfos->GetAt(i));
}

void CAudioPluginInternalsBase::BuildBypassParameter() {
  // Locked, read-only, so that loading a preset never switches bypass.
  m_bypassMetadata = std::make_unique<DataModel::Objects::CMTSharedMetadata>();
  m_bypassMetadata->AddLockedParam();
  m_bypassInfo = std::make_unique<CParamInfo>(DataModel::kBoolean, 0.0, 1.0, 0.0, "Bypass", "", "",
                                              new DataModel::Objects::CEnumToText("Off;On", 0), nullptr,
                                              m_bypassMetadata.get());
  m_bypassList =
      std::make_unique<CoreUtilities::TCollection<CParamInfo, IConstParamInfo>>(1, m_bypassInfo.get());
  m_inputParamList = std::make_unique<Containers::TConstVectorMux<IConstParamInfo>>(
      *m_bypassList, m_filter->GetInputParamInfos());
}

void CAudioPluginInternalsBase::SubscribeGlobalSettings() {
  CAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
  defaults.GetInputCCSettingsChangedEvents().AddListener(m_inputCCListener);
  defaults.GetOutputCCSettingsChangedEvents().AddListener(m_outputCCListener);
  defaults.GetOutputRefreshRateChangedEvents().AddListener(m_refreshRateListener);
  defaults.GetMIDIOutChangedEvents().AddListener(m_midiOutListener);
}

void CAudioPluginInternalsBase::UnsubscribeGlobalSettings() {
  CAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
  defaults.GetInputCCSettingsChangedEvents().RemoveListener(&m_inputCCListener);
  defaults.GetOutputCCSettingsChangedEvents().RemoveListener(&m_outputCCListener);
  defaults.GetOutputRefreshRateChangedEvents().RemoveListener(&m_refreshRateListener);
  defaults.GetMIDIOutChangedEvents().RemoveListener(&m_midiOutListener);
}

void CAudioPluginInternalsBase::OnInputCCSettingsChanged() {
  if (m_midiInputDefault.GetValue())
    m_settings->GetDefaultSettings().GetInputCCSettings(m_midi.GetInputCCSettings());
}

void CAudioPluginInternalsBase::OnOutputCCSettingsChanged() {
  if (m_midiOutputDefault.GetValue())
    m_settings->GetDefaultSettings().GetOutputCCSettings(m_midi.GetOutputCCSettings());
}

void CAudioPluginInternalsBase::OnOutputRefreshRateChanged() {
  GetOutputDataSync().SetRefreshRate(m_settings->GetDefaultSettings().GetOutputRefreshRate());
}

void CAudioPluginInternalsBase::OnMIDIOutChanged() {
  if (m_midiInputDefault.GetValue())
    m_midi.SetMIDIOutForInputParamsEnabled(m_settings->GetDefaultSettings().IsMIDIOutForInputParamsEnabled());
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase() {
  Shutdown();
  // The core is the GUI object's one owner: the editor layer never deletes it.
  if (m_gui) m_gui->Release();
  m_gui = nullptr;
  if (m_filter) delete m_filter;
  m_filter = nullptr;
  UnsubscribeGlobalSettings();
  m_selectedIOConfig.GetValueChangedEvents().RemoveListener(&m_configurationListener);
  m_userPresets.clear();
  m_factoryPresets.clear();
}

CAudioPluginInternals::CAudioPluginInternals(const PluginDescription& description, const char* formatName)
    : CAudioPluginInternalsBase(description, CStaticSettings::GetProcessWide(description.packageInfo),
                                formatName) {}

System::CMessageLoop* CAudioPluginInternalsBase::GetMessageLoop() {
  // A handle of its own that is never released: the adapter asking for the loop
  // keeps it for the process.
  static System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginInternalsBase>* handle =
      new System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginInternalsBase>;
  return handle->Get();
}

const IConstFilterProductInfo* CAudioPluginInternalsBase::GetProductInfo() const {
  if (m_productInfo) return m_productInfo.get();
  if (m_filter)
    if (const IConstFilterProductInfo* info = m_filter->GetProductInfo()) return info;
  static const CFilterProductInfo empty;
  return &empty;
}

void CAudioPluginInternalsBase::PrepareCustomPropertyValues() {
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i) {
    auto& factory = m_inputCustomProperties->GetElement(i);
    // Loaded values are set by the factory under the parameters lock, from any thread.
    m_delayLoadHandlers.push_back(
        std::make_unique<DataModel::CCustomPropertyDelayLoadHandler>(&factory, nullptr));
    // Every value published later passes the initialiser; the first one, made before
    // it existed and held by nobody else yet, is prepared where it is.
    CAudioPluginCustomPropertyInit* init = m_customPropInitFactory.Create();
    init->Connect(factory.GetInfo());
    factory.SetPrepareCommand(init);
    m_customPropertyInits.push_back(init);
    factory.WithCurrentObject(
        [init](DataModel::Objects::IDynamicPropertyValue& value) { init->Init(&value); });
  }
}

void CAudioPluginInternalsBase::DetachCustomPropertyValues() {
  using DataModel::Objects::IDynamicPropertyValue;
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i)
    m_inputCustomProperties->GetElement(i).WithCurrentObject(
        [](IDynamicPropertyValue& value) { DataModel::DetachCustomPropertyValue(&value, true); });
  for (int i = 0; i < m_outputCustomProperties->GetCount(); ++i)
    m_outputCustomProperties->GetElement(i).WithHeldObject(
        [](IDynamicPropertyValue& value) { DataModel::DetachCustomPropertyValue(&value, false); });
}

// Values that follow the sample rate or the processing layout are replaced by a copy that
// has the new ones; a value that wants neither, or already has them, stays as it is. Done
// after the filter's set-up, so the layout record carries the new channel counts.
void CAudioPluginInternalsBase::RefreshCustomPropertyValues() {
  System::CLockScope lock(m_paramsLock);
  PluginProcessInfo info;
  FillProcessInfo(info);
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i) {
    auto& factory = m_inputCustomProperties->GetAt(i);
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(factory.CreateValue());
    if (copy && DataModel::InitCustomPropertyValue(copy.get(), nullptr, nullptr, &info))
      factory.SetValue(*copy);
  }
}

void CAudioPluginInternalsBase::FillProcessInfo(PluginProcessInfo& info) const {
  info.sampleRate = m_sampleRate.GetValue();
  info.maxBlockSize = std::int32_t(m_maxBlockSize.GetValue() + 0.5);
  info.inputCount = m_inputCount.GetValue();
  info.outputCount = m_outputCount.GetValue();
  info.connectedInputCount = m_connectedInputCount.GetValue();
  info.connectedOutputCount = m_connectedOutputCount.GetValue();
}

// --- Initialize, set-up, shutdown ---

namespace {

// Reports a change of one persistent input item to the adapter's receiver.
template <class Element>
class CItemDirtyCallback : public Core::ICommand {
 public:
  CItemDirtyCallback(Element& element, IInputChangeReceiver* receiver)
      : m_element(element), m_receiver(receiver) {
    m_element.GetValueChangedEvents().AddListener(this);
  }
  ~CItemDirtyCallback() override { m_element.GetValueChangedEvents().RemoveListener(this); }
  void Execute() override {
    if (m_receiver &&
        DataModel::CDataModelPersistencyPolicy::Default().ShouldSaveObject(nullptr, &m_element.GetInfo()))
      m_receiver->NotifyInputChanged();
  }

 private:
  Element& m_element;
  IInputChangeReceiver* m_receiver;
};

template <class Factories>
void AddDirtyCallbacks(Factories& factories, IInputChangeReceiver* receiver,
                       std::vector<std::unique_ptr<Core::ICommand>>& callbacks) {
  for (int i = 0; i < factories.GetCount(); ++i)
    callbacks.push_back(
        std::make_unique<CItemDirtyCallback<typename Factories::Element>>(factories.GetElement(i), receiver));
}

}  // namespace

DataModel::Objects::CCaptureCustomProperty* CAudioPluginInternalsBase::CreateDSPStateProperty() {
  return new CDSPStateProperty(m_filter, &m_dspStateLock, &m_dspStatePending);
}

void CAudioPluginInternalsBase::Initialize(CInputParamValueList* inputs, CInputParamValueList* outputs,
                                           IInputChangeReceiver* receiver, IHostConnection* host) {
  m_inputValues = inputs;
  m_hostOutputValues = outputs;
  GUIConnectionEntries& e = m_guiConnections.Entries();
  e.productInfo = GetProductInfo();
  e.processInfo = m_filter->GetProcessInfo();
  e.selectedIOConfiguration = m_options.exposeIOConfiguration ? &m_selectedIOConfig : nullptr;
  e.inputCount = &m_inputCount;
  e.outputCount = &m_outputCount;
  e.connectedInputCount = &m_connectedInputCount;
  e.connectedOutputCount = &m_connectedOutputCount;
  e.inputParams = inputs;
  e.inputStrings = m_inputStrings.get();
  e.inputCurves = m_inputCurves.get();
  e.inputSurfaces = m_inputSurfaces.get();
  e.inputCustomProperties = m_inputCustomProperties.get();
  e.hostOutputParams = outputs;
  e.outputParams = &m_outputParams;
  e.outputStrings = m_outputStrings.get();
  e.outputCurves = m_outputCurves.get();
  e.outputSurfaces = m_outputSurfaces.get();
  e.outputCustomProperties = m_outputCustomProperties.get();
  e.pluginState = this;
  e.history = &m_history;
  e.midiController = &m_midi;
  e.midiControllerInfo = &m_midiDescription;
  e.globalSettings = &m_settings->GetDefaultSettings();
  e.midiInputDefault = &m_midiInputDefault;
  e.midiOutputDefault = &m_midiOutputDefault;
  e.programChangeChannel = &m_programChangeChannel;
  e.presetsManager = this;
  e.dataPaths = &m_settings->GetDataPath();
  e.sampleRate = &m_sampleRate;
  e.maxBlockSize = &m_maxBlockSize;
  e.options = m_options;
  e.mainThreadTick = &m_mainThreadTickCommand;
  e.customPropertyInitFactory = &m_customPropInitFactory;
  e.modelStateTarget = &m_modelStateTarget;
  e.hostState = m_hostState;
  e.connectNotify = this;
  e.cpuMeter = m_options.cpuMeterEnabled ? this : nullptr;
  e.customPropertyFactory = m_dspStatePresent ? this : nullptr;
  e.pluginModel = m_pluginModel.get();
  if (m_pluginModel) m_pluginModel->Connect(&m_guiConnections);
  if (m_gui) m_gui->SetConnections(&m_guiConnections);
  InstallSelfPlugins();
  m_changeReceiver = receiver;
  if (receiver) {
    AddDirtyCallbacks(*m_inputStrings, receiver, m_dirtyCallbacks);
    AddDirtyCallbacks(*m_inputCurves, receiver, m_dirtyCallbacks);
    AddDirtyCallbacks(*m_inputSurfaces, receiver, m_dirtyCallbacks);
    AddDirtyCallbacks(*m_inputCustomProperties, receiver, m_dirtyCallbacks);
  }
  m_host = host;
  StartTimers();
}

// The ticks read the input values and the host: they start once Initialize has set
// both, so the timer thread never sees them being written.
void CAudioPluginInternalsBase::StartTimers() {
  if (m_watchdogTimer) return;
  if (HasInputItems(*m_filter)) {
    m_releaseTimer =
        new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::ReleaseTick);
    m_timers->AddTimer(kReleasePeriodMs, m_releaseTimer);
  }
  m_watchdogTimer =
      new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::IdleWatchdogTick);
  m_timers->AddTimer(kTickPeriodMs, m_watchdogTimer);
  m_deferredTimer =
      new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::DeferredPresetTick);
  m_timers->AddTimer(kTickPeriodMs, m_deferredTimer);
}

void CAudioPluginInternalsBase::OpenBlock() {
  m_activity.store(true);
  m_processLock.Lock();
  m_processLock.SetValue(true);
  if (m_options.cpuMeterEnabled && m_connected.load()) m_watch.Start();
}

void CAudioPluginInternalsBase::CloseBlock() {
  if (m_watch.IsRunning()) m_watch.Stop();
  m_processLock.Unlock();
  m_activity.store(true);
}

void CAudioPluginInternalsBase::ComputeSlopeLimits(double sampleRate) {
  if (sampleRate <= 0) return;
  const auto& infos = m_filter->GetInputParamInfos();
  for (int i = 0; i < m_filterParamCount; ++i) {
    m_riseLimits.SetAt(i, 0.0);
    m_fallLimits.SetAt(i, 0.0);
    double slope = 0;
    if (ReadMetadataNumber(infos.GetAt(i), "max_slope", slope)) {
      m_riseLimits.SetAt(i, slope / sampleRate);
      m_fallLimits.SetAt(i, slope / sampleRate);
    }
    if (ReadMetadataNumber(infos.GetAt(i), "min_slope", slope)) m_fallLimits.SetAt(i, -slope / sampleRate);
  }
}

void CAudioPluginInternalsBase::ResetLastSentMIDI() {
  for (auto& value : m_lastInputMIDI) value.store(-1);
  for (auto& value : m_lastOutputMIDI) value.store(-1);
}

void CAudioPluginInternalsBase::SetupProcessing(double sampleRate, const SetupProcessingRecord& setup) {
  if (!m_filter) return;
  OpenBlock();
  m_sampleRate.SetValue(sampleRate);
  m_maxBlockSize.SetValue(std::max(setup.maxBlockSize, 0));
  m_editCountdownLength = std::int32_t(m_maxBlockSize.GetValue() + 0.5 * sampleRate);
  m_variations.Resize(*m_filter, setup.variationsCount);
  m_outputDataSync.SetSampleRate(sampleRate);
  if (setup.applyDefaultValues) LoadInitState();

  m_setup = setup;
  m_setup.applyDefaultValues = false;
  const IProcessInfo* info = m_filter->GetProcessInfo();
  const int selected = m_selectedIOConfig.GetValue();
  if (m_options.exposeIOConfiguration && info && selected >= 0 &&
      selected < info->GetIOConfigurations().GetCount()) {
    const IIOConfiguration& configuration = info->GetIOConfigurations().GetAt(selected);
    m_setup.ioConfigurationIndex = selected;
    m_setup.inputChannels = configuration.GetInputs().GetCount();
    m_setup.outputChannels = configuration.GetOutputs().GetCount();
  }
  {
    System::CLockScope outputs(m_outputsLock);
    if (m_dspStatePresent) m_dspStateLock.Lock();
    m_filter->Setup(sampleRate, m_setup);
    if (m_dspStatePresent) m_dspStateLock.Unlock();
  }
  if (const IIOConfiguration* current = m_filter->GetCurrentIOConfiguration()) {
    m_inputCount.SetValue(m_setup.inputChannels >= 0 ? m_setup.inputChannels
                                                     : current->GetInputs().GetCount());
    m_outputCount.SetValue(m_setup.outputChannels >= 0 ? m_setup.outputChannels
                                                       : current->GetOutputs().GetCount());
    m_connectedInputCount.SetValue(ConnectedInputsCount(*current));
    m_connectedOutputCount.SetValue(ConnectedOutputsCount(*current));
  }
  RefreshCustomPropertyValues();
  ComputeSlopeLimits(sampleRate);
  m_bypass.Prepare(m_filter, sampleRate, setup.maxBlockSize);
  m_bypass.SetFadeTime(10.0);
  m_fullRefresh = false;
  m_firstBlock = false;
  SendAllInputValues();
  m_filter->Reset();
  m_filter->RunUpdate();
  UpdateOutputValues(true);
  ResetLastSentMIDI();
  m_setupDone.store(true);
  CloseBlock();
}

template <class TFactories, class TItem, class TMake>
void CAudioPluginInternalsBase::PrepareCopies(TFactories& factories, TFilterCopies<TItem>& copies,
                                              TMake make) {
  const int count = factories.GetCount();
  if (int(copies.ready.size()) != count) {
    copies.ready.assign(std::size_t(count), nullptr);
    copies.keep.resize(std::size_t(count));
  }
  for (int i = 0; i < count; ++i) {
    typename TFactories::Element::ItemPtr snapshot;
    std::vector<TItem*>& keep = copies.keep[std::size_t(i)];
    if (factories.GetElement(i).TryTakeChanged(snapshot) && snapshot.Get()) {
      keep.reserve(keep.size() + 1);  // the item made next is kept without another allocation
      TItem* item = make(snapshot.Get()->GetValue().Clone());
      keep.push_back(item);
      copies.ready[std::size_t(i)] = item;
    }
    // Only this list holds an item whose count is 1: no set can take it again.
    for (auto it = keep.begin(); it != keep.end();) {
      if (*it != copies.ready[std::size_t(i)] && (*it)->GetRefCount() == 1) {
        (*it)->Release();
        it = keep.erase(it);
      } else {
        ++it;
      }
    }
  }
}

template <class TItem>
void CAudioPluginInternalsBase::ReleaseCopies(TFilterCopies<TItem>& copies) {
  for (auto& keep : copies.keep)
    for (TItem* item : keep) item->Release();
  copies.keep.clear();
  copies.ready.clear();
}

void CAudioPluginInternalsBase::PrepareFilterCopies() {
  System::CLockScope lock(m_paramsLock);
  PrepareCopies(*m_inputCurves, m_curveCopies, &NewCurveItem);
  PrepareCopies(*m_inputSurfaces, m_surfaceCopies, &NewSurfaceItem);
  PrepareCopies(*m_inputCustomProperties, m_customCopies, &NewCustomPropertyItem);
}

void CAudioPluginInternalsBase::ReleaseFilterCopies() {
  System::CLockScope lock(m_paramsLock);
  ReleaseCopies(m_curveCopies);
  ReleaseCopies(m_surfaceCopies);
  ReleaseCopies(m_customCopies);
}

void CAudioPluginInternalsBase::SendAllInputValues() {
  PrepareFilterCopies();
  CFilterProperties* changed = nullptr;
  {
    System::CLockScope lock(m_paramsLock);
    changed = ApplyInputValues(nullptr);
    if (m_dspStatePending.exchange(false)) m_filter->OnDeferredUpdate();
  }
  if (changed) {
    m_fullRefresh = true;
    m_filter->SetInputValues(*changed);
  }
  m_variations.Commit(true);
}

void CAudioPluginInternalsBase::Shutdown() {
  if (m_shutDown.exchange(true)) return;
  auto releaseName = [&](CStringCapture*& name, const IConstParamInfo& info) {
    if (!name) return;
    name->GetValueChangedEvents().RemoveListener(&m_displayNameCommand);
    info.GetMetadataFactory()->DestroyObject(name, kDisplayNameInterface);
    name = nullptr;
  };
  for (int i = 0; i < m_filterParamCount; ++i)
    releaseName(m_inputDisplayNames[std::size_t(i)], m_filter->GetInputParamInfos().GetAt(i));
  for (std::size_t i = 0; i < m_outputDisplayNames.size(); ++i)
    releaseName(m_outputDisplayNames[i], m_secondaryOutputInfos->GetAt(int(i)));

  // A load that finishes later no longer reaches the property.
  for (auto& handler : m_delayLoadHandlers) handler->Unbind();

  // Removing a timer waits for a run in progress, so no tick outlives this.
  if (m_releaseTimer) m_timers->RemoveTimer(m_releaseTimer, true);
  if (m_watchdogTimer) m_timers->RemoveTimer(m_watchdogTimer, true);
  if (m_deferredTimer) m_timers->RemoveTimer(m_deferredTimer, true);
  m_releaseTimer = m_watchdogTimer = m_deferredTimer = nullptr;
  m_invoker.reset();
  m_dirtyCallbacks.clear();

  for (int i = 0; i < m_inputStrings->GetCount(); ++i)
    m_inputStrings->GetAt(i).GetValueChangedEvents().RemoveListener(&m_changeRelay);
  for (int i = 0; i < m_inputCurves->GetCount(); ++i)
    m_inputCurves->GetAt(i).GetValueChangedEvents().RemoveListener(&m_changeRelay);
  for (int i = 0; i < m_inputSurfaces->GetCount(); ++i)
    m_inputSurfaces->GetAt(i).GetValueChangedEvents().RemoveListener(&m_changeRelay);
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i)
    m_inputCustomProperties->GetAt(i).GetValueChangedEvents().RemoveListener(&m_changeRelay);
  m_selectedIOConfig.GetValueChangedEvents().RemoveListener(&m_changeRelay);
  ReleaseSelfPlugins();
  // The descriptions' metadata go with the filter: no value may keep pointing at them.
  DetachCustomPropertyValues();
  m_host = nullptr;
  if (m_gui) {
    m_gui->GetValueChangeEvents().RemoveListener(&m_changeRelay);
    m_gui->SetConnections(nullptr);
  }
  // The editor holds copies; this record no longer points anywhere.
  m_guiConnections.CopyFrom(nullptr);

  // The models' proxies read the core's objects: they go before the filter.
  if (m_pluginModel) m_pluginModel->ReleaseInstanceAndShared();
  // The filter goes only when no block and no idle cycle can use it.
  {
    System::CLockScope process(m_processLock);
    m_bypass.Prepare(nullptr, 0, 0);
    delete m_filter;
    m_filter = nullptr;
    m_variations.ReleaseItems();
  }
  ReleaseFilterCopies();
  const bool onMain = m_options.customPropertiesOnMainThread;
  m_options.customPropertiesOnMainThread = false;
  m_inputCustomProperties->SetReleaseThread(false, 0);
  FlushCustomProperties();
  m_options.customPropertiesOnMainThread = onMain;
  if (m_pluginModel) {
    m_pluginModel->GetFirstEvents().RemoveListener(&m_changeRelay);
    m_pluginModel->Connect(nullptr);
  }
}

}  // namespace Wexel::Audio::Plugin
