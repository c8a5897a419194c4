#include "plugin/AudioPluginInternals.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "audio/dsp/MIDIMessage.h"
#include "core/DebugOutput.h"
#include "core/DirectoryWalker.h"
#include "core/EventProvider.h"
#include "core/ObjectFactory.h"
#include "core/Path.h"
#include "core/ProcessWide.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/PositionMapper.h"
#include "datamodel/SharedMetadata.h"
#include "math/Function.h"
#include "platform/FileSystem.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/SelfPluginValue.h"
#include "plugin/ValueCollectionSerializers.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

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
bool CAudioPluginInternalsBase::PrepareCopies(TFactories& factories, TFilterCopies<TItem>& copies,
                                              TMake make) {
  bool pending = false;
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
    pending = pending || keep.size() > 1;
  }
  return pending;
}

template <class TFactories>
bool CAudioPluginInternalsBase::AnyChanged(TFactories& factories) noexcept {
  for (int i = 0; i < factories.GetCount(); ++i)
    if (factories.GetElement(i).IsChanged()) return true;
  return false;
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
  bool pending = PrepareCopies(*m_inputCurves, m_curveCopies, &NewCurveItem);
  pending = PrepareCopies(*m_inputSurfaces, m_surfaceCopies, &NewSurfaceItem) || pending;
  pending = PrepareCopies(*m_inputCustomProperties, m_customCopies, &NewCustomPropertyItem) || pending;
  m_copiesPending.store(pending);
}

void CAudioPluginInternalsBase::PrepareChangedFilterCopies() {
  if (m_copiesPending.load() || AnyChanged(*m_inputCurves) || AnyChanged(*m_inputSurfaces) ||
      AnyChanged(*m_inputCustomProperties))
    PrepareFilterCopies();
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

// ---------------------------------------------------------------- block cycle
// The operations the adapters call around each audio block, on the audio thread.
namespace Wexel::Audio::Plugin {

using namespace Wexel::Audio::DSP;
using namespace Wexel::Audio::MIDI;

bool CAudioPluginInternalsBase::BeginProcess() {
  m_activity.store(true);
  // Never wait here: set-up and the idle cycle hold the lock only briefly, and a
  // block that meets them is silent instead.
  if (!m_processLock.TryLock()) return false;
  if (!m_filter) {
    m_processLock.Unlock();
    return false;
  }
  m_processLock.SetValue(true);
  if (m_options.cpuMeterEnabled && m_connected.load()) m_watch.Start();
  return true;
}

bool CAudioPluginInternalsBase::HandleMIDIInputEvent(const IConstMIDIEvent& event, MIDICCMessageData& out) {
  const int type = GetMIDIMessageType(event);
  const int channel = GetMIDIChannel(event);
  const int programChannel = m_programChangeChannel.GetValue();
  if (programChannel != -1 && (programChannel == 0 || programChannel == channel)) {
    if (type == kMIDIControlChange) {
      const int number = GetMIDIData1(event);
      // Only bank select takes part in program selection: CC 1 and others drive
      // parameters continuously and must not cancel a pending program change.
      if (number == 0 || number == 32) {
        m_programPending.store(0);
        (number == 0 ? m_bankMSB : m_bankLSB).store(GetMIDIData2(event));
        m_bankReceived.store(1);
      }
    } else if (type == kMIDIProgramChange) {
      m_program.store(GetMIDIData1(event));
      std::int32_t expected = 1;
      if (m_bankReceived.compare_exchange_strong(expected, 0)) {
        const int msb = m_bankMSB.exchange(-1);
        const int lsb = m_bankLSB.exchange(-1);
        if (msb >= 0 && lsb >= 0)
          m_bank.store(msb * 128 + lsb);
        else if (msb >= 0)
          m_bank.store(msb);
        else
          m_bank.store(lsb);
      }
      m_programPending.store(1);
    }
  }
  if (!m_inputValues || type != kMIDIControlChange) return false;
  const int number = GetMIDIData1(event);
  const int value = GetMIDIData2(event);
  out.channel = channel;
  out.number = number;
  out.value = value;
  const auto& settings = m_midi.GetInputCCSettings();
  const int count = std::min(settings.GetCount(), m_inputValues->GetCount());
  for (int i = 0; i < count; ++i) {
    const IMIDICCSetting& setting = settings.GetAt(i);
    if (!setting.IsMIDIEnabled() || setting.GetType() != 0 || setting.GetNumber() != number) continue;
    if (setting.GetChannel() != 0 && setting.GetChannel() != channel) continue;
    const auto& info = m_inputValues->GetAt(i).GetInfo();
    const double x = DataModel::Objects::ControlPositionToValue(info, setting, value * (1.0 / 127.0));
    MIDIPending& pending = m_midiPending[std::size_t(i)];
    pending.value.store(x);
    pending.state.fetch_or(kMIDIValue | kMIDIBegin);
    // What SendInputParamMIDI would send for x, so that the change is not echoed.
    const double position = DataModel::Objects::ValueToControlPosition(info, setting, x);
    m_lastInputMIDI[std::size_t(i)].store(std::int32_t(std::min(position * 127.0 + 0.5, 127.0)));
    m_editCountdowns[std::size_t(i)] = m_editCountdownLength;
  }
  auto matches = [&](const IMIDIActionTriggerSetting& trigger) {
    return trigger.IsMIDIEnabled() && trigger.GetType() == 0 && trigger.GetNumber() == number &&
           (trigger.GetChannel() == 0 || trigger.GetChannel() == channel);
  };
  // A trigger fires on the rising edge through 64, so a button's press and release
  // step once.
  const bool high = value >= 64;
  const bool wasHigh = m_triggerHigh[number & 127];
  m_triggerHigh[number & 127] = high;
  if (high && !wasHigh) {
    if (matches(m_midi.GetNextPresetTrigger())) m_presetSteps.fetch_add(1);
    if (matches(m_midi.GetPreviousPresetTrigger())) m_presetSteps.fetch_sub(1);
  }
  return true;
}

void CAudioPluginInternalsBase::SetLastMIDIMessage(const MIDICCMessageData& message) {
  m_lastMessageWord.store((message.channel & 0xFF) | ((message.number & 0xFF) << 8) |
                          ((message.value & 0xFF) << 16));
  m_lastMessagePending.store(true);
}

void CAudioPluginInternalsBase::CountDownEditGestures(std::int32_t sampleCount) {
  for (std::size_t i = 0; i < m_editCountdowns.size(); ++i) {
    std::int32_t& countdown = m_editCountdowns[i];
    if (countdown <= 0) continue;
    countdown -= sampleCount;
    if (countdown <= 0) m_midiPending[i].state.fetch_or(kMIDIEnd);
  }
}

template <class F>
void CAudioPluginInternalsBase::CollectItems(F& factories, std::int32_t kind, bool& changed) {
  CFilterProperties& pending = m_variations.EndProperties();
  auto& values = pending.Strings();
  for (int i = 0; i < factories.GetCount() && i < values.GetCount(); ++i) {
    typename F::Element::ItemPtr snapshot;
    if (!factories.GetElement(i).TryTakeChanged(snapshot)) continue;
    values.SetAt(i, *snapshot.Get());
    pending.Dirty(kind).GetStorage()[i].SetDirty();
    changed = true;
  }
}

template <class TItem, class TValues>
void CAudioPluginInternalsBase::TakeCopies(TFilterCopies<TItem>& copies, TValues& values,
                                           DSP::CDirtyFlags& dirty, bool& changed) {
  for (std::size_t i = 0; i < copies.ready.size(); ++i) {
    TItem* item = copies.ready[i];
    if (!item || int(i) >= values.GetCount()) continue;
    // The replaced item is never freed here: its copy is kept until no set holds it.
    values.SetAt(int(i), *item);
    dirty.GetStorage()[int(i)].SetDirty();
    copies.ready[i] = nullptr;
    changed = true;
  }
}

CFilterProperties* CAudioPluginInternalsBase::ApplyInputValues(const double* const* overrides) {
  CFilterProperties& pending = m_variations.EndProperties();
  bool changed = false;
  {
    System::CLockScope lock(m_paramsLock);
    if (m_inputValues) {
      const int count = std::min(m_filterParamCount, m_inputValues->GetCount() - 1);
      for (int i = 0; i < count; ++i) {
        const MIDIPending& midi = m_midiPending[std::size_t(i + 1)];
        double candidate;
        if (overrides)
          candidate = overrides[i] ? *overrides[i] : pending.Params().GetAt(i);
        else if (midi.state.load() & kMIDIValue)
          candidate = midi.value.load();
        else
          candidate = m_inputValues->GetAt(i + 1).GetValue();
        if (candidate != pending.Params().GetAt(i)) {
          pending.Params().SetAt(i, candidate);
          pending.Dirty(kParameterKind).GetStorage()[i].SetDirty();
          changed = true;
        }
      }
    }
    CollectItems(*m_inputStrings, kStringKind, changed);
    TakeCopies(m_curveCopies, pending.Curves(), pending.Dirty(kCurveKind), changed);
    TakeCopies(m_surfaceCopies, pending.Surfaces(), pending.Dirty(kSurfaceKind), changed);
    TakeCopies(m_customCopies, pending.CustomProperties(), pending.Dirty(kCustomPropertyKind), changed);
  }
  if (!m_fullRefresh) {
    for (int kind = 0; kind < kPropertyKindCount; ++kind) {
      auto& flags = pending.Dirty(kind).GetStorage();
      for (int i = 0; i < flags.GetCount(); ++i) flags[i].SetDirty();
    }
    return &pending;
  }
  return changed ? &pending : nullptr;
}

const IConstFilterPropertiesVariations* CAudioPluginInternalsBase::BeginBlockParams(
    std::int32_t sampleCount, const double* const* overrides) {
  const IConstFilterPropertiesVariations* result = nullptr;
  if (m_paramsLock.TryLock()) {
    if (ApplyInputValues(overrides)) {
      if (!m_firstBlock) {
        m_variations.Commit(false);
      } else {
        m_variations.StartProperties().ClearDirtyFlags();
        m_variations.ComputeVariations(sampleCount, &m_riseLimits, &m_fallLimits);
      }
      m_fullRefresh = true;
      result = &m_variations;
    }
    if (m_dspStatePending.exchange(false)) m_filter->OnDeferredUpdate();
    m_paramsLock.Unlock();
  }
  m_firstBlock = m_firstBlock || sampleCount > 0;
  return result;
}

void CAudioPluginInternalsBase::AfterProcess(std::int32_t sampleCount) {
  if (!m_filter->GetOutputDataSync()) m_outputDataSync.Advance(sampleCount);
  CountDownEditGestures(sampleCount);
}

void CAudioPluginInternalsBase::IdleAfterProcess() {
  if (!m_dspStatePresent || !m_dspStateLock.TryLock()) return;
  // A loaded state waits for the next block's start; copying the live state now
  // would overwrite it.
  if (!m_dspStatePending.load()) m_filter->UpdatePersistentState();
  m_dspStateLock.Unlock();
}

bool CAudioPluginInternalsBase::SendInputParamMIDI(std::int32_t index, IMIDIEvent& event) {
  if (!m_inputValues || index < 0 || index >= m_inputValues->GetCount()) return false;
  const IMIDICCSetting& setting = m_midi.GetInputCCSettings().GetAt(index);
  if (!setting.IsMIDIEnabled() || !m_midi.IsMIDIOutForInputParamsEnabled() || setting.GetChannel() == 0)
    return false;
  const auto& param = m_inputValues->GetAt(index);
  // A controller value not yet handed to the value object is the current value.
  const MIDIPending& pending = m_midiPending[std::size_t(index)];
  const double value = (pending.state.load() & kMIDIValue) ? pending.value.load() : param.GetValue();
  const double position = DataModel::Objects::ValueToControlPosition(param.GetInfo(), setting, value);
  const std::int32_t c = std::int32_t(std::min(position * 127.0 + 0.5, 127.0));
  if (m_lastInputMIDI[std::size_t(index)].exchange(c) == c) return false;
  event.SetSize(3);
  event.GetData()[0] = 0xB0;
  SetMIDIChannel(event, setting.GetChannel());
  SetMIDIData1(event, setting.GetNumber());
  SetMIDIData2(event, c);
  event.SetTime(0);
  return true;
}

bool CAudioPluginInternalsBase::SendOutputParamMIDI(std::int32_t index, IMIDIEvent& event) {
  if (index < 0 || index >= m_secondaryOutputInfos->GetCount()) return false;
  const IMIDICCSetting& setting = m_midi.GetOutputCCSettings().GetAt(index);
  if (!setting.IsMIDIEnabled()) return false;
  const double value = m_filter->GetSecondaryOutputParamValues().GetAt(index);
  const double position =
      DataModel::Objects::ValueToControlPosition(m_secondaryOutputInfos->GetAt(index), setting, value);
  const std::int32_t c = std::int32_t(std::min(position * 127.0 + 0.5, 127.0));
  if (m_lastOutputMIDI[std::size_t(index)].exchange(c) == c) return false;
  event.SetSize(3);
  event.GetData()[0] = 0xB0;
  if (setting.GetChannel() > 0) SetMIDIChannel(event, setting.GetChannel());
  SetMIDIData1(event, setting.GetNumber());
  SetMIDIData2(event, c);
  event.SetTime(0);
  return true;
}

bool CAudioPluginInternalsBase::UpdateOutputValues(bool force) {
  // The editor copies the filter's output items under the outputs lock, so the filter refreshes
  // them only under it; the audio thread only tries the lock, and a block that misses it leaves
  // the refresh to a later one.
  const bool items = m_outputStrings->GetCount() + m_outputCurves->GetCount() + m_outputSurfaces->GetCount() +
                         m_outputCustomProperties->GetCount() >
                     0;
  bool locked = false;
  if (items && force) {
    m_outputsLock.Lock();
    locked = true;
  } else if (items) {
    locked = m_outputsLock.TryLock();
  }
  if (locked || !items) m_filter->RefreshOutputs();
  const IConstParamsValues& values = m_filter->GetOutputParamValues();
  const int count = std::min(values.GetCount(), m_outputParams.GetCount());
  for (int i = 0; i < count; ++i) {
    OutputHandOver& out = m_outputValues[std::size_t(i)];
    const double value = values.GetAt(i);
    if (!out.firstPending.load() && value != out.published.load()) {
      out.first.store(value);
      out.firstPending.store(true);
    }
    out.value.store(value);
  }
  if (count > 0) m_outputValuesPending.store(true);
  if (!items) return true;
  if (!locked) return false;
  bool any = false;
  auto mark = [&](auto& factories, const IConstDirtyFlags& flags) {
    for (int i = 0; i < factories.GetCount() && i < flags.GetCount(); ++i) {
      auto& flag = const_cast<Core::IDirty&>(flags.GetAt(i));
      if (!flag.IsDirty()) continue;
      flag.SetClean();
      factories.GetElement(i).SetChanged(true);
      any = true;
    }
  };
  mark(*m_outputStrings, m_filter->GetOutputStringsDirty());
  mark(*m_outputCurves, m_filter->GetOutputCurvesDirty());
  mark(*m_outputSurfaces, m_filter->GetOutputSurfacesDirty());
  mark(*m_outputCustomProperties, m_filter->GetOutputCustomPropertiesDirty());
  m_outputsLock.Unlock();
  if (any) m_outputItemsPending.store(true);
  return true;
}

IOutputDataSync& CAudioPluginInternalsBase::GetOutputDataSync() {
  if (m_filter)
    if (IOutputDataSync* sync = m_filter->GetOutputDataSync()) return *sync;
  return m_outputDataSync;
}

void CAudioPluginInternalsBase::ComputeLoad(std::int32_t n) {
  if (m_watch.IsRunning()) m_watch.Stop();
  const double rate = m_sampleRate.GetValue();
  if (n <= 0 || !m_connected.load() || rate == 0) return;
  const double blocksPerSecond = rate / n;
  const double load = m_watch.GetElapsedSeconds() * blocksPerSecond;
  const double e = std::exp(-std::log(10.0) / (1.5 * blocksPerSecond));
  m_smoothedLoad = e * (m_smoothedLoad - load) + load;
  // The peak holds for two seconds, then falls to a tenth in six.
  const std::int32_t hold = std::int32_t(2 * blocksPerSecond);
  const double release = std::exp(-std::log(10.0) / (6.0 * blocksPerSecond));
  const double magnitude = std::fabs(load);
  if (magnitude > m_peakLoad) {
    m_peakLoad = magnitude;
    m_peakHold = 0;
  } else if (m_peakHold < hold) {
    ++m_peakHold;
  } else {
    m_peakLoad = release * (m_peakLoad - magnitude) + magnitude;
  }
  if (std::fabs(m_peakLoad) < 0x1p-1021) m_peakLoad = 0;
}

void CAudioPluginInternalsBase::EndProcess(std::int32_t sampleCount) {
  if (m_options.cpuMeterEnabled) ComputeLoad(sampleCount);
  m_processLock.Unlock();
  m_activity.store(true);
}

bool CAudioPluginInternalsBase::TestAndClearDisplayNamesChanged() {
  std::int32_t expected = 1;
  return m_displayNamesChanged.compare_exchange_strong(expected, 0);
}

bool CAudioPluginInternalsBase::IsProcessingActive() {
  System::CLockScope lock(m_processLock);
  return m_processLock.GetValue();
}

}  // namespace Wexel::Audio::Plugin

// ---------------------------------------------------------------- timers
// The core's periodic work on the timer thread and its main-thread commands.
namespace Wexel::Audio::Plugin {

using namespace Wexel::Audio::DSP;

namespace {

constexpr int kTickMs = 50;
constexpr int kIdleAfterMs = 1500;

void NotifyEvents(Core::IEventProvider& events) {
  if (auto* notify = dynamic_cast<Core::INotify*>(&events)) notify->Notify();
}

}  // namespace

void CAudioPluginInternalsBase::IdleWatchdogTick() {
  if (!m_host || !m_setupDone.load() || m_readingState.load() || m_shutDown.load()) return;
  // While the host processes, the tick leaves the processing lock alone: a block that met
  // it would be refused and go silent. Only blocks set the flag and only this tick clears it,
  // so it is read without the lock.
  if (m_activity.exchange(false)) {
    m_idleTicks = 0;
    return;
  }
  if (m_processLock.GetValue()) {
    if (++m_idleTicks * kTickMs < kIdleAfterMs || !m_processLock.TryLock()) return;
    m_processLock.SetValue(false);
    m_processLock.Unlock();
  }
  m_idleTicks = 0;
  if (!m_processLock.TryLock()) return;
  if (m_processLock.GetValue() || !m_filter) {
    m_processLock.Unlock();
    return;
  }
  AfterProcess(std::int32_t(m_sampleRate.GetValue() * 0.05));
  SendAllInputValues();
  if (m_dspStatePresent) {
    System::CLockScope lock(m_dspStateLock);
    m_filter->UpdatePersistentState();
  }
  IOutputDataSync& sync = GetOutputDataSync();
  if (sync.IsDue()) {
    sync.Reset();
    m_filter->RunUpdate();
    if (m_host) m_host->NotifyOutputsUpdated();
    m_outputRetry = !UpdateOutputValues(false);
  }
  if (m_outputRetry) m_outputRetry = !UpdateOutputValues(false);
  m_processLock.Unlock();
}

void CAudioPluginInternalsBase::DeferredPresetTick() {
  PublishAudioThreadChanges();
  if (!m_shutDown.load()) PrepareChangedFilterCopies();
  if (m_options.presetRequestsOnMainThread) {
    if (m_invoker && m_invokerRebound && !m_presetRequestPosted.exchange(true))
      if (!m_invoker->InvokeAsync(&m_presetRequestCommand, false)) m_presetRequestPosted.store(false);
    return;
  }
  RunDeferredChanges();
}

void CAudioPluginInternalsBase::RunDeferredChanges() {
  std::int32_t expected = 1;
  if (m_programPending.compare_exchange_strong(expected, 0)) SelectProgram(m_bank.load(), m_program.load());
  const std::int32_t steps = m_presetSteps.exchange(0);
  if (steps != 0) SelectPresetByIndex(GetCurrentPresetIndex() + steps);
}

void CAudioPluginInternalsBase::RunPostedDeferredChanges() {
  m_presetRequestPosted.store(false);
  RunDeferredChanges();
}

void CAudioPluginInternalsBase::RunPostedFlush() {
  m_flushPosted.store(false);
  FlushCustomProperties();
}

void CAudioPluginInternalsBase::PublishOutputValues() {
  for (int i = 0; i < m_outputParams.GetCount(); ++i) {
    OutputHandOver& out = m_outputValues[std::size_t(i)];
    // The first value is taken before the current one: a later first is left for the next run.
    const bool firstPending = out.firstPending.load();
    const double first = out.first.load();
    if (firstPending) out.firstPending.store(false);
    const double value = out.value.load();
    auto& param = m_outputParams.GetAt(i);
    if (firstPending && value == out.published.load() && first != value) param.SetValue(first);
    param.SetValue(value);
    out.published.store(value);
  }
}

void CAudioPluginInternalsBase::PublishAudioThreadChanges() {
  if (m_inputValues) {
    const int count = std::min<int>(m_inputValues->GetCount(), int(m_editCountdowns.size()));
    for (int i = 0; i < count; ++i) {
      MIDIPending& pending = m_midiPending[std::size_t(i)];
      if (pending.state.load() == 0) continue;
      // Marks first, value second: a value stored after the marks were taken marks
      // again and is handed over by the next run.
      const std::uint32_t state = pending.state.exchange(0);
      const double value = pending.value.load();
      auto& param = m_inputValues->GetAt(i);
      if (state & kMIDIBegin) param.BeginCapture();
      if (state & kMIDIValue) param.SetValue(value);
      if (state & kMIDIEnd) param.EndCapture();
    }
  }
  if (m_lastMessagePending.exchange(false)) {
    const std::int32_t word = m_lastMessageWord.load();
    MIDICCMessageData data;
    data.channel = word & 0xFF;
    data.number = (word >> 8) & 0xFF;
    data.value = (word >> 16) & 0xFF;
    dynamic_cast<CMIDICCMessage&>(m_midi.GetLastMessage()).Set(data, true);
  }
  if (m_outputValuesPending.exchange(false)) PublishOutputValues();
  if (m_outputItemsPending.exchange(false)) {
    auto notify = [](auto& factories) {
      for (int i = 0; i < factories.GetCount(); ++i) {
        auto& element = factories.GetElement(i);
        if (!element.IsChanged()) continue;
        element.SetChanged(false);
        NotifyEvents(element.GetValueChangedEvents());
      }
    };
    notify(*m_outputStrings);
    notify(*m_outputCurves);
    notify(*m_outputSurfaces);
    notify(*m_outputCustomProperties);
  }
}

void CAudioPluginInternalsBase::ReleaseTick() {
  m_inputStrings->ReleasePending();
  m_inputCurves->ReleasePending();
  m_inputSurfaces->ReleasePending();
  if (m_options.customPropertiesOnMainThread && m_invoker && m_invokerRebound) {
    if (!m_flushPosted.exchange(true) && !m_invoker->InvokeAsync(&m_flushCommand, false))
      m_flushPosted.store(false);
  } else {
    FlushCustomProperties();
  }
}

void CAudioPluginInternalsBase::FlushCustomProperties() {
  if (m_options.customPropertiesOnMainThread)
    m_inputCustomProperties->SetReleaseThread(true, System::CurrentThreadId());
  m_inputCustomProperties->ReleasePending();
}

void CAudioPluginInternalsBase::MainThreadTick() {
  if (!m_invokerRebound && m_invoker) {
    m_invoker->RebindToCurrentThread();
    m_invokerRebound = true;
  }
  // Without an invoker the tick itself does what the timer would have posted.
  const bool posted = m_invoker && m_invokerRebound;
  if (m_options.customPropertiesOnMainThread && !posted) FlushCustomProperties();
  if (m_options.presetRequestsOnMainThread && !posted) RunDeferredChanges();
}

void CAudioPluginInternalsBase::OnSelectedConfigurationChanged() {
  if (!m_setupDone.load() || !m_filter) return;
  SetupProcessing(m_sampleRate.GetValue(), m_setup);
  m_secondEvents.Notify();
}

}  // namespace Wexel::Audio::Plugin

// ---------------------------------------------------------------- state
// The plug-in state: one keyed format for the host's chunk, the undo history,
// presets and the user's default preset, told apart by "ApplicativeContext".
namespace Wexel::Audio::Plugin {

using namespace Wexel::Serialization;

namespace {

constexpr std::int32_t kStateVersion = 4;

std::vector<std::string> CustomPropertyClasses(const PluginOptions& options) {
  std::vector<std::string> classes;
  for (const char* const* c = options.customPropertyClasses; c && *c; ++c) classes.emplace_back(*c);
  return classes;
}

enum class EContext { kHost, kUndo, kPreset, kInit };

EContext ContextOf(const Containers::IConstNamedAttributes* attributes) {
  const char* text = attributes ? attributes->GetAttribute("ApplicativeContext") : nullptr;
  if (!text) return EContext::kHost;
  if (std::strcmp(text, "Undo") == 0) return EContext::kUndo;
  if (std::strcmp(text, "Preset") == 0) return EContext::kPreset;
  if (std::strcmp(text, "Init") == 0) return EContext::kInit;
  return EContext::kHost;
}

const DataModel::IDataModelPersistencyPolicy* Policy() {
  return &DataModel::CDataModelPersistencyPolicy::Default();
}

// Writes nothing: the key of an object that has no content yet (the plug-in model).
class CEmptyObject : public virtual ISerializable {
 public:
  bool SerializeTo(IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const IReadDataStream&) override { return true; }
};

// Tells whether an object is present, whatever it holds.
class CPresenceProbe : public virtual IDeSerialize {
 public:
  bool DeSerializeFrom(const IReadDataStream&) override {
    m_called = true;
    return true;
  }
  bool m_called = false;
};

bool IsPresentScalar(const IReadDataStream& stream, const char* key) {
  char* text = nullptr;
  const bool present = stream.ReadString(key, text);
  delete[] text;
  return present;
}

bool IsPresent(const IReadDataStream& stream, const char* key) {
  CPresenceProbe probe;
  return stream.ReadObject(key, probe) && probe.m_called;
}

// The whole text is a decimal integer an int32 holds: "4.5", "0x10" and "12 " are not.
bool IsStrictInteger(const char* text) {
  if (!text || !*text) return false;
  const char* end = text + std::strlen(text);
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text, end, value, 10);
  return ec == std::errc() && ptr == end;
}

// A scalar key present as text that does not read as its number.
bool IsDamagedNumber(const IReadDataStream& stream, const char* key, bool integer) {
  char* text = nullptr;
  if (!stream.ReadString(key, text)) return false;
  const std::unique_ptr<char[]> owned(text);
  if (integer) return !IsStrictInteger(text);
  double value = 0;
  return !stream.ReadDouble(key, value) || !std::isfinite(value);
}

// Checks the parameter values of "inputParams" before anything is applied.
class CParamsValidator : public virtual IDeSerialize {
 public:
  explicit CParamsValidator(int count) : m_count(count) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    for (int i = 0; i < m_count && m_ok; ++i)
      if (IsDamagedNumber(stream, ElementKey("p", i).c_str(), false)) m_ok = false;
    if (IsDamagedNumber(stream, "count", true)) m_ok = false;
    return true;
  }
  bool m_ok = true;

 private:
  int m_count;
};

// One stored MIDI assignment (or trigger, without a parameter) through the settings file's checks.
class CMIDIRecordCheck : public virtual IDeSerialize {
 public:
  CMIDIRecordCheck(bool trigger, const DataModel::IConstParamInfo* parameter)
      : m_trigger(trigger), m_parameter(parameter) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    failure = m_trigger ? FindDamagedMIDITrigger(stream) : FindDamagedMIDISetting(stream, m_parameter);
    return true;
  }
  std::string failure;

 private:
  bool m_trigger;
  const DataModel::IConstParamInfo* m_parameter;
};

// A list of assignments under "setting" + index, one per parameter: the first damaged key, ""
// when none.
class CMIDIListCheck : public virtual IDeSerialize {
 public:
  CMIDIListCheck(int count, const Containers::IConstVector<DataModel::IConstParamInfo>* parameters)
      : m_count(count), m_parameters(parameters) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    const int described = m_parameters ? m_parameters->GetCount() : 0;
    for (int i = 0; i < m_count && failure.empty(); ++i) {
      CMIDIRecordCheck record(false, i < described ? &m_parameters->GetAt(i) : nullptr);
      const std::string key = ElementKey("setting", i);
      if (stream.ReadObject(key.c_str(), record) && !record.failure.empty())
        failure = key + "." + record.failure;
    }
    return true;
  }
  std::string failure;

 private:
  int m_count;
  const Containers::IConstVector<DataModel::IConstParamInfo>* m_parameters;
};

// A stored preset path relative to its presets folder that climbs out of it.
bool LeavesItsRoot(const char* stored) {
  std::string text = stored ? stored : "";
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text.empty() || Core::Path::IsAbsolute(text.c_str())) return false;
  const std::string normal = Core::Path::NormalizedPath(text);
  return normal == ".." || normal.rfind("../", 0) == 0;
}

class CWriteOnly : public virtual ISerialize {
 public:
  explicit CWriteOnly(const ISerialize& inner) : m_inner(inner) {}
  bool SerializeTo(IWriteDataStream& stream) const override { return m_inner.SerializeTo(stream); }

 private:
  const ISerialize& m_inner;
};

std::string ToSlashes(const char* path) {
  std::string text(path ? path : "");
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

}  // namespace

void CAudioPluginInternalsBase::EncodePresetPath(const char* path, Core::CCharString& encoded,
                                                 std::int32_t& root) const {
  std::string text = ToSlashes(path);
  root = -1;
  if (!text.empty()) {
    const IAudioPluginDataPath& paths = m_settings->GetDataPath();
    const char* roots[] = {paths.GetFactoryPresetsFolder(), paths.GetUserPresetsFolder()};
    for (int r = 0; r < 2; ++r) {
      std::string base = ToSlashes(roots[r]);
      if (base.empty()) continue;
      if (base.back() != '/') base += '/';
      if (text.size() > base.size() && text.compare(0, base.size(), base) == 0) {
        text = text.substr(base.size());
        root = r;
        break;
      }
    }
  }
  encoded = text.c_str();
}

void CAudioPluginInternalsBase::ResolvePresetPath(Core::CCharString& path, std::int32_t root, bool) const {
  Core::Path::CPathString text(path.CStr());
  Core::Path::Normalize(text);
  std::string normal(text.CStr());
  if (normal.empty()) {
    path = "";
    return;
  }
  const IAudioPluginDataPath& paths = m_settings->GetDataPath();
  std::string resolved = normal;
  if (!Core::Path::IsAbsolute(normal.c_str())) {
    const std::string base =
        ToSlashes(root == 1 ? paths.GetUserPresetsFolder() : paths.GetFactoryPresetsFolder());
    resolved = base + (base.empty() || base.back() == '/' ? "" : "/") + normal;
    if (m_options.defaultPresetMode != 0 && !Platform::IsRegularFile(resolved.c_str())) {
      std::string factory = ToSlashes(paths.GetFactoryPresetsFolder());
      factory += (factory.empty() || factory.back() == '/' ? "" : "/");
      const std::string retry = factory + "Factory Presets/" + normal;
      if (Platform::IsRegularFile(retry.c_str())) resolved = retry;
    }
  }
  path = resolved.c_str();
}

void CAudioPluginInternalsBase::WriteMIDISettings(IWriteDataStream& stream, bool& ok) const {
  if (!DataModel::WriteObjectMetadata(stream, "MIDIController", &m_midiDescription, Policy())) return;
  const bool inputDefault = m_midiInputDefault.GetValue();
  ok = stream.WriteBool("MIDIInputDefault", inputDefault) && ok;
  if (!inputDefault) {
    ok = stream.WriteObject("MIDIInputSettings",
                            TVectorSerializer<IMIDICCSetting>(m_midi.GetInputCCSettings(), "setting")) &&
         ok;
    ok = stream.WriteBool("midiOutForInputParamsEnabled", m_midi.IsMIDIOutForInputParamsEnabled()) && ok;
  }
  const bool outputDefault = m_midiOutputDefault.GetValue();
  ok = stream.WriteBool("MIDIOutputDefault", outputDefault) && ok;
  if (!outputDefault)
    ok = stream.WriteObject("MIDIOutputSettings",
                            TVectorSerializer<IMIDICCSetting>(m_midi.GetOutputCCSettings(), "setting")) &&
         ok;
}

bool CAudioPluginInternalsBase::SerializeTo(IWriteDataStream& stream) const {
  const EContext context = ContextOf(stream.GetAttributes());
  const bool preset = context == EContext::kPreset;
  bool ok = stream.WriteInt("version", kStateVersion);
  if (m_options.exposeIOConfiguration && !preset && context != EContext::kInit)
    stream.WriteInt("selectedIOConfig", m_selectedIOConfig.GetValue());
  if (!preset) {
    System::CLockScope lock(m_presetsLock);
    ok = stream.WriteString("progName", m_presetName.CStr()) && ok;
    Core::CCharString encoded;
    std::int32_t root = -1;
    EncodePresetPath(m_presetPath.CStr(), encoded, root);
    stream.WriteString("currentPresetFilePath", encoded.CStr());
    stream.WriteInt("currentPresetFileRoot", root);
  }
  WriteMIDISettings(stream, ok);
  if (!preset) {
    stream.WriteInt("MIDIProgramChangeChannel", m_programChangeChannel.GetValue());
    auto& midi = const_cast<CMIDIController&>(m_midi);
    stream.WriteObject("MIDINextPresetSetting", dynamic_cast<const ISerialize&>(midi.GetNextPresetTrigger()));
    stream.WriteObject("MIDIPrevPresetSetting",
                       dynamic_cast<const ISerialize&>(midi.GetPreviousPresetTrigger()));
  }
  if (m_inputValues && m_inputValues->GetCount() > 0)
    ok = stream.WriteObject("inputParams", CWriteOnly(CInputParamsSerializer(*m_inputValues))) && ok;
  if (m_inputStrings->GetCount() > 0)
    ok = stream.WriteObject("inputStrings", CWriteOnly(CInputStringsSerializer(*m_inputStrings))) && ok;
  if (m_inputCurves->GetCount() > 0)
    ok = stream.WriteObject(
             "inputCurves",
             TInputObjectsSerializer<Math::IFunction, DataModel::IConstCurveInfo>(*m_inputCurves)) &&
         ok;
  if (m_inputSurfaces->GetCount() > 0)
    ok =
        stream.WriteObject(
            "inputSurfaces",
            TInputObjectsSerializer<Math::IBinaryFunction, DataModel::IConstSurfaceInfo>(*m_inputSurfaces)) &&
        ok;
  if (m_inputCustomProperties->GetCount() > 0)
    ok = stream.WriteObject(
             "inputCustomProperties",
             TInputObjectsSerializer<DataModel::Objects::IDynamicPropertyValue,
                                     DataModel::IConstCustomPropertyInfo>(*m_inputCustomProperties)) &&
         ok;
  if (m_filter && m_dspStatePresent) {
    if (ISerializable* state = m_filter->GetPersistentState()) {
      System::CLockScope lock(m_dspStateLock);
      ok = stream.WriteObject("internalDSPState", *state) && ok;
    }
  }
  if (m_filter && m_filter->GetOutputParamInfos().GetCount() > 0)
    ok = stream.WriteObject("outputParams",
                            CWriteOnly(COutputParamsMetadataSerializer(m_filter->GetOutputParamInfos()))) &&
         ok;
  if (m_pluginModel)
    ok = stream.WriteObject("model", *m_pluginModel) && ok;
  else
    ok = stream.WriteObject("model", CEmptyObject()) && ok;
  if (m_gui) ok = stream.WriteObject("GUI", *m_gui) && ok;
  return ok;
}

bool CAudioPluginInternalsBase::WritePluginState(IWriteDataStream& stream) const {
  if (!m_options.stateSavingEnabled) return true;
  return SerializeTo(stream);
}

void CAudioPluginInternalsBase::ReadPresetPathKeys(const IReadDataStream& stream) {
  const bool current = stream.GetStreamFlag();
  bool nameChanged = false;
  bool pathChanged = false;
  {
    System::CLockScope lock(m_presetsLock);
    char* name = nullptr;
    if (stream.ReadString("progName", name)) {
      nameChanged = std::strcmp(name, m_presetName.CStr()) != 0;
      m_presetName = name;
    }
    delete[] name;
    char* stored = nullptr;
    const bool present = stream.ReadString("currentPresetFilePath", stored) && stored;
    if (!present && !current) {
      pathChanged = m_presetPath.CStr()[0] != 0;
      m_presetPath = "";
    } else {
      Core::CCharString path;
      std::int32_t root = -1;
      EncodePresetPath(m_presetPath.CStr(), path, root);
      stream.ReadInt("currentPresetFileRoot", root);
      if (present) path = stored;
      ResolvePresetPath(path, root, true);
      pathChanged = std::strcmp(path.CStr(), m_presetPath.CStr()) != 0;
      m_presetPath = path;
    }
    delete[] stored;
  }
  if (pathChanged)
    UpdateCurrentPresetIndex();
  else if (nameChanged)
    m_presetEvents.Notify();
}

void CAudioPluginInternalsBase::ReadMIDISettings(const IReadDataStream& stream) {
  if (!DataModel::ReadObjectMetadata(stream, "MIDIController", &m_midiDescription, Policy())) return;
  CAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
  bool inputDefault = m_midiInputDefault.GetValue();
  stream.ReadBool("MIDIInputDefault", inputDefault);
  m_midiInputDefault.SetValue(inputDefault);
  if (!inputDefault) {
    TVectorDeSerializer<IMIDICCSetting> reader(m_midi.GetInputCCSettings(), "setting");
    stream.ReadObject("MIDIInputSettings", reader);
    bool midiOut = false;
    if (!stream.ReadBool("midiOutForInputParamsEnabled", midiOut) && stream.GetStreamFlag())
      midiOut = m_midi.IsMIDIOutForInputParamsEnabled();
    m_midi.SetMIDIOutForInputParamsEnabled(midiOut);
  } else {
    defaults.GetInputCCSettings(m_midi.GetInputCCSettings());
  }
  bool outputDefault = m_midiOutputDefault.GetValue();
  stream.ReadBool("MIDIOutputDefault", outputDefault);
  m_midiOutputDefault.SetValue(outputDefault);
  if (!outputDefault) {
    TVectorDeSerializer<IMIDICCSetting> reader(m_midi.GetOutputCCSettings(), "setting");
    stream.ReadObject("MIDIOutputSettings", reader);
  } else {
    defaults.GetOutputCCSettings(m_midi.GetOutputCCSettings());
  }
}

void CAudioPluginInternalsBase::ForEachInputCapture(bool begin) {
  auto each = [begin](auto& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
      if (begin)
        list.GetAt(i).BeginCapture();
      else
        list.GetAt(i).EndCapture();
    }
  };
  if (begin && m_inputValues) each(*m_inputValues);
  each(*m_inputStrings);
  each(*m_inputCurves);
  each(*m_inputSurfaces);
  each(*m_inputCustomProperties);
  if (!begin && m_inputValues) each(*m_inputValues);
}

// Refused before anything changes: a document that is no plug-in state (neither a
// version nor parameters), a version this reader does not know, an integer key that is
// not wholly an integer, or parameter values that do not read.
bool CAudioPluginInternalsBase::IsAcceptableState(const IReadDataStream& stream) const {
  if (!stream.GetStreamFlag() && !IsPresentScalar(stream, "version") && !IsPresent(stream, "inputParams")) {
    System::OutputDebugLine("State: the document is not a plug-in state; the current state is kept");
    return false;
  }
  for (const char* key :
       {"version", "selectedIOConfig", "currentPresetFileRoot", "MIDIProgramChangeChannel"}) {
    if (IsDamagedNumber(stream, key, true)) {
      System::OutputDebugLine(
          (std::string("State: \"") + key + "\" does not read as an integer; the current state is kept")
              .c_str());
      return false;
    }
  }
  std::int32_t version = 0;
  if (stream.ReadInt("version", version) && (version < 0 || version > kStateVersion)) {
    System::OutputDebugLine("State: the version is not one this plug-in reads; the current state is kept");
    return false;
  }
  // A state without its parameters would silently return every value to its default.
  if (!stream.GetStreamFlag() && m_inputValues && m_inputValues->GetCount() > 0 &&
      !IsPresent(stream, "inputParams")) {
    System::OutputDebugLine("State: the parameters are missing; the current state is kept");
    return false;
  }
  CParamsValidator validator(m_inputValues ? m_inputValues->GetCount() : 0);
  stream.ReadObject("inputParams", validator);
  if (!validator.m_ok) {
    System::OutputDebugLine("State: a parameter value does not read; the current state is kept");
    return false;
  }
  return AreSettingsAcceptable(stream);
}

// The settings a state carries pass the checks the settings file passes.
bool CAudioPluginInternalsBase::AreSettingsAcceptable(const IReadDataStream& stream) const {
  std::string damaged;
  std::int32_t channel = 0;
  if (stream.ReadInt("MIDIProgramChangeChannel", channel) && (channel < -1 || channel > 16))
    damaged = "MIDIProgramChangeChannel";
  const struct {
    const char* key;
    int count;
    const Containers::IConstVector<DataModel::IConstParamInfo>* parameters;
  } lists[] = {{"MIDIInputSettings", m_midi.GetInputCCSettings().GetCount(), &GetInputParamInfos()},
               {"MIDIOutputSettings", m_midi.GetOutputCCSettings().GetCount(), m_secondaryOutputInfos}};
  for (const auto& [key, count, parameters] : lists) {
    CMIDIListCheck check(count, parameters);
    if (damaged.empty() && stream.ReadObject(key, check) && !check.failure.empty())
      damaged = std::string(key) + "." + check.failure;
  }
  for (const char* key : {"MIDINextPresetSetting", "MIDIPrevPresetSetting"}) {
    CMIDIRecordCheck check(true, nullptr);
    if (damaged.empty() && stream.ReadObject(key, check) && !check.failure.empty())
      damaged = std::string(key) + "." + check.failure;
  }
  char* path = nullptr;
  if (damaged.empty() && stream.ReadString("currentPresetFilePath", path) && LeavesItsRoot(path))
    damaged = "currentPresetFilePath";
  delete[] path;
  if (damaged.empty()) return true;
  System::OutputDebugLine(
      ("State: \"" + damaged + "\" is out of its range; the current state is kept").c_str());
  return false;
}

bool CAudioPluginInternalsBase::DeSerializeFrom(const IReadDataStream& stream) {
  // The editor hears of every load, also of one that is refused.
  if (m_gui) m_gui->BeginStateLoad();
  if (IsAcceptableState(stream)) return ReadAcceptedState(stream);
  if (m_gui) m_gui->EndStateLoad();
  return false;
}

bool CAudioPluginInternalsBase::ReadAcceptedState(const IReadDataStream& stream) {
  const bool current = stream.GetStreamFlag();

  const EContext context = ContextOf(stream.GetAttributes());
  const bool presetLike = context == EContext::kPreset || context == EContext::kInit;
  m_readingState.store(true);
  ResetLastSentMIDI();
  // Its connections rest while the values change under it.
  if (m_pluginModel) m_pluginModel->Enable(false);

  std::int32_t version = 0;
  if (!stream.ReadInt("version", version)) version = 0;

  if (m_options.exposeIOConfiguration && !presetLike) {
    const std::int32_t c = m_selectedIOConfig.GetValue();
    std::int32_t v = c;
    if (!stream.ReadInt("selectedIOConfig", v)) v = current ? c : -1;
    const DSP::IProcessInfo* info = m_filter ? m_filter->GetProcessInfo() : nullptr;
    const int count = info ? info->GetIOConfigurations().GetCount() : 0;
    if (v != c && v >= -1 && v < count) m_selectedIOConfig.SetValue(v);
  }
  ForEachInputCapture(true);
  if (!presetLike) ReadPresetPathKeys(stream);

  bool dspStateRead = false;
  {
    System::CLockScope lock(m_paramsLock);
    ReadMIDISettings(stream);
    if (context != EContext::kPreset) {
      std::int32_t channel = m_programChangeChannel.GetValue();
      if (!stream.ReadInt("MIDIProgramChangeChannel", channel) && !current &&
          std::strcmp(m_formatName.CStr(), "SelfBuiltin") != 0)
        channel = m_settings->GetDefaultSettings().GetProgramChangeChannel();
      m_programChangeChannel.SetValue(channel);
      auto readTrigger = [&](const char* key, IMIDIActionTriggerSetting& trigger) {
        auto& serializable = dynamic_cast<IDeSerialize&>(trigger);
        if (stream.ReadObject(key, serializable) || current) return;
        trigger = CMIDIActionTriggerSetting();
      };
      readTrigger("MIDINextPresetSetting", m_midi.GetNextPresetTrigger());
      readTrigger("MIDIPrevPresetSetting", m_midi.GetPreviousPresetTrigger());
    }
    CEmptyDataObject empty(stream.GetAttributes(), current);
    if (m_inputValues && m_inputValues->GetCount() > 0) {
      CInputParamsSerializer params(*m_inputValues);
      // Values read from the keys stay even when "count" is missing; only a missing
      // object returns the parameters to their defaults.
      if (IsPresent(stream, "inputParams"))
        stream.ReadObject("inputParams", params);
      else if (!current)
        params.DeSerializeFrom(empty);
    }
    if (version >= 3 || current) {
      auto readItems = [&](const char* key, auto&& serializer, int count) {
        if (count < 1) return;
        if (!stream.ReadObject(key, serializer) && !current) serializer.DeSerializeFrom(empty);
      };
      readItems("inputStrings", CInputStringsSerializer(*m_inputStrings), m_inputStrings->GetCount());
      readItems("inputCurves",
                TInputObjectsSerializer<Math::IFunction, DataModel::IConstCurveInfo>(*m_inputCurves),
                m_inputCurves->GetCount());
      readItems(
          "inputSurfaces",
          TInputObjectsSerializer<Math::IBinaryFunction, DataModel::IConstSurfaceInfo>(*m_inputSurfaces),
          m_inputSurfaces->GetCount());
      {
        PluginProcessInfo info;
        FillProcessInfo(info);
        CCustomPropertyValuePostCreateCallback created(GetPluginModelObjects(), info, &m_delayLoadHandlers);
        TInputObjectsSerializer<DataModel::Objects::IDynamicPropertyValue,
                                DataModel::IConstCustomPropertyInfo>
            properties(*m_inputCustomProperties, CustomPropertyClasses(m_options));
        properties.SetCreationCallback(&created);
        readItems("inputCustomProperties", properties, m_inputCustomProperties->GetCount());
      }
    } else {
      CInputStringsSerializer(*m_inputStrings).DeSerializeFrom(empty);
      TInputObjectsSerializer<Math::IFunction, DataModel::IConstCurveInfo>(*m_inputCurves)
          .DeSerializeFrom(empty);
      TInputObjectsSerializer<Math::IBinaryFunction, DataModel::IConstSurfaceInfo>(*m_inputSurfaces)
          .DeSerializeFrom(empty);
      // The running plug-in in its own slots is no default: those values stay.
      std::vector<std::unique_ptr<DataModel::Objects::IDynamicPropertyValue>> kept;
      for (int i : m_selfPlugins) kept.emplace_back(m_inputCustomProperties->GetAt(i).CreateValue());
      TInputObjectsSerializer<DataModel::Objects::IDynamicPropertyValue, DataModel::IConstCustomPropertyInfo>(
          *m_inputCustomProperties)
          .DeSerializeFrom(empty);
      for (std::size_t k = 0; k < kept.size(); ++k)
        if (kept[k]) m_inputCustomProperties->GetAt(m_selfPlugins[k]).SetValue(*kept[k]);
    }
    if (m_filter && m_dspStatePresent && (version >= 4 || current)) {
      if (ISerializable* state = m_filter->GetPersistentState()) {
        System::CLockScope dsp(m_dspStateLock);
        dspStateRead = stream.ReadObject("internalDSPState", *state);
        m_dspStatePending.store(dspStateRead);
      }
    }
  }
  {
    CEmptyDataObject empty(stream.GetAttributes(), current);
    if (m_filter && m_filter->GetOutputParamInfos().GetCount() > 0) {
      COutputParamsMetadataSerializer outputs(m_filter->GetOutputParamInfos());
      if (!stream.ReadObject("outputParams", outputs) && !current) outputs.DeSerializeFrom(empty);
    }
    if (m_pluginModel && !stream.ReadObject("model", *m_pluginModel) && !current)
      m_pluginModel->DeSerializeFrom(empty);
    if (m_gui && !stream.ReadObject("GUI", *m_gui) && !current) m_gui->DeSerializeFrom(empty);
  }
  ForEachInputCapture(false);
  if (dspStateRead && m_changeReceiver) m_changeReceiver->NotifyInputChanged();
  if (m_pluginModel) m_pluginModel->Enable(true);
  if (m_gui) m_gui->EndStateLoad();
  m_readingState.store(false);
  return true;
}

}  // namespace Wexel::Audio::Plugin

// ---------------------------------------------------------------- presets
// Preset lists, the current preset, program changes and preset files.
namespace Wexel::Audio::Plugin {

namespace {

constexpr int kMaxPresetFolderDepth = 32;

std::string JoinPath(const char* folder, const char* name) {
  std::string path(folder ? folder : "");
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

bool IsUnder(const std::string& path, const char* folder) {
  std::string base(folder ? folder : "");
  if (base.empty()) return false;
  if (base.back() != '/') base += '/';
  return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

// The document of a preset: root "Preset", attributes, the stream's context.
struct CPresetDocument {
  explicit CPresetDocument(const char* context) : document("Preset") {
    attributes.SetAttribute("ApplicativeContext", context ? context : "Preset");
    document.SetAttributes(&attributes);
  }
  Containers::CNamedAttributes attributes;
  Serialization::CXmlDataObject document;
};

}  // namespace

bool CXMLPresetFile::LoadWithContext(const char* context) {
  return m_owner && m_owner->LoadPresetFile(m_path.CStr(), context, m_index);
}

void CXMLPresetFile::SetPath(std::int32_t index, const char* path) {
  m_index = index;
  m_path = path ? path : "";
  char* name = Core::Path::GetFileNameWithoutExtension(m_path.CStr());
  m_name = name;
  delete[] name;
}

std::int32_t CAudioPluginInternalsBase::ScanPresetFolder(const char* folder, CPresetFolder& node,
                                                         PresetList& list, std::int32_t base,
                                                         std::vector<std::int32_t>* bankStarts, int depth) {
  std::int32_t found = 0;
  // A folder link that points back up would otherwise be walked for ever.
  if (depth > kMaxPresetFolderDepth) return 0;
  System::CSortedDirectoryWalker walker(folder, System::CSortedDirectoryWalker::kBaseNameOrder);
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const char* name = walker.Current();
    if (!walker.IsFolder() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    auto& children = node.GetSubFolderCollection();
    children.SetCount(children.GetCount() + 1);
    auto& child = children.GetStorage()[children.GetCount() - 1];
    child.SetName(name);
    if (bankStarts) bankStarts->push_back(base + found);
    found += ScanPresetFolder(JoinPath(folder, name).c_str(), child, list, base, nullptr, depth + 1);
  }
  bool first = true;
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    if (walker.IsFolder()) continue;
    const char* name = walker.Current();
    const char* dot = std::strrchr(name, '.');
    if (!dot || std::strcmp(dot, ".preset") != 0) continue;
    if (bankStarts && first) bankStarts->push_back(base + found);
    first = false;
    auto preset = std::make_unique<CXMLPresetFile>();
    preset->SetOwner(this);
    const std::int32_t position = std::int32_t(list.size());
    preset->SetPath(base + position, JoinPath(folder, name).c_str());
    list.push_back(std::move(preset));
    auto& items = node.GetItemCollection();
    items.SetCount(items.GetCount() + 1);
    items.GetStorage()[items.GetCount() - 1] = position;
    ++found;
  }
  return found;
}

void CAudioPluginInternalsBase::ResolveDefaultPresetMode() {
  std::vector<std::string> paths;
  for (const auto& preset : m_factoryPresets) paths.push_back(preset->GetPath());
  m_options.defaultPresetMode = Plugin::ResolveDefaultPresetMode(
      m_options.defaultPresetMode, m_settings->GetDataPath().GetFactoryPresetsFolder(), paths);
}

void CAudioPluginInternalsBase::RescanUserPresets() {
  {
    System::CLockScope lock(m_presetsLock);
    m_userPresets.clear();
    m_userTree.GetSubFolderCollection().SetCount(0);
    m_userTree.GetItemCollection().SetCount(0);
    m_bankStarts.clear();
    const std::int32_t factoryCount = std::int32_t(m_factoryPresets.size());
    ScanPresetFolder(m_settings->GetDataPath().GetUserPresetsFolder(), m_userTree, m_userPresets,
                     factoryCount, &m_bankStarts);
    m_defaultPreset = nullptr;
    auto& items = m_userTree.GetItemCollection();
    for (int i = 0; i < items.GetCount() && !m_defaultPreset; ++i) {
      CXMLPresetFile* preset = m_userPresets[std::size_t(items.GetAt(i))].get();
      if (std::strcmp(preset->GetName(), "Default") == 0) m_defaultPreset = preset;
    }
    for (auto it = m_factoryPresets.rbegin(); it != m_factoryPresets.rend() && !m_defaultPreset; ++it)
      if (std::strcmp((*it)->GetName(), "Default") == 0) m_defaultPreset = it->get();
  }
  UpdateCurrentPresetIndex();
}

const CXMLPresetFile* CAudioPluginInternalsBase::GetDefaultPreset() const {
  System::CLockScope lock(m_presetsLock);
  return m_defaultPreset;
}

std::vector<std::int32_t> CAudioPluginInternalsBase::GetPresetBankStarts() const {
  System::CLockScope lock(m_presetsLock);
  return m_bankStarts;
}

char* CAudioPluginInternalsBase::GetCurrentPresetName() const {
  System::CLockScope lock(m_presetsLock);
  return Core::DuplicateString(m_presetName.CStr());
}

char* CAudioPluginInternalsBase::GetCurrentPresetPath() const {
  System::CLockScope lock(m_presetsLock);
  return Core::DuplicateString(m_presetPath.CStr());
}

std::int32_t CAudioPluginInternalsBase::GetCurrentPresetIndex() const {
  System::CLockScope lock(m_presetsLock);
  return m_presetIndex;
}

void CAudioPluginInternalsBase::SelectPreviousPreset() { SelectPresetByIndex(GetCurrentPresetIndex() - 1); }
void CAudioPluginInternalsBase::SelectNextPreset() { SelectPresetByIndex(GetCurrentPresetIndex() + 1); }

void CAudioPluginInternalsBase::UpdateCurrentPresetIndex() {
  std::int32_t index = -1;
  {
    System::CLockScope lock(m_presetsLock);
    const std::string path(m_presetPath.CStr());
    const IAudioPluginDataPath& paths = m_settings->GetDataPath();
    const PresetList* list = nullptr;
    std::int32_t offset = 0;
    if (!path.empty()) {
      if (IsUnder(path, paths.GetFactoryPresetsFolder())) {
        list = &m_factoryPresets;
      } else if (IsUnder(path, paths.GetUserPresetsFolder())) {
        list = &m_userPresets;
        offset = std::int32_t(m_factoryPresets.size());
      }
    }
    if (list)
      for (std::size_t i = 0; i < list->size(); ++i)
        if (path == (*list)[i]->GetPath()) {
          index = offset + std::int32_t(i);
          break;
        }
  }
  SetCurrentPresetIndex(index);
}

void CAudioPluginInternalsBase::SetCurrentPresetIndex(std::int32_t r) {
  {
    System::CLockScope lock(m_presetsLock);
    const std::int32_t f = std::int32_t(m_factoryPresets.size());
    const std::int32_t u = std::int32_t(m_userPresets.size());
    m_presetIndex = r;
    if (r < 0) {
      m_bank.store(0);
      if (m_presetPath.CStr()[0]) {
        char* name = Core::Path::GetFileNameWithoutExtension(m_presetPath.CStr());
        m_presetName = name;
        delete[] name;
      }
    } else if (r < f) {
      m_bank.store(0);
      m_presetName = m_factoryPresets[std::size_t(r)]->GetName();
    } else if (r < f + u) {
      m_presetName = m_userPresets[std::size_t(r - f)]->GetName();
      std::int32_t bank = 0;
      for (std::int32_t start : m_bankStarts) {
        if (start > r) break;
        ++bank;
      }
      m_bank.store(bank);
    } else {
      m_bank.store(0);
    }
  }
  m_presetEvents.Notify();
}

void CAudioPluginInternalsBase::SelectPresetByIndex(std::int32_t r) {
  bool loaded = false;
  {
    System::CLockScope lock(m_presetsLock);
    const std::int32_t f = std::int32_t(m_factoryPresets.size());
    const std::int32_t t = f + std::int32_t(m_userPresets.size());
    if (r >= t) r = 0;
    if (r < 0) r = t > 0 ? t - 1 : 0;
    if (r < f) {
      m_factoryPresets[std::size_t(r)]->Load();
      loaded = true;
    } else if (r < t) {
      m_userPresets[std::size_t(r - f)]->Load();
      loaded = true;
    }
  }
  if (!loaded) SetCurrentPresetIndex(r);
}

void CAudioPluginInternalsBase::SelectProgram(std::int32_t bank, std::int32_t program) {
  if (bank < 0 || program < 0) return;
  std::int32_t start = 0;
  std::int32_t end = 0;
  {
    System::CLockScope lock(m_presetsLock);
    if (bank != 0) RescanUserPresets();
    const std::int32_t f = std::int32_t(m_factoryPresets.size());
    const std::int32_t t = f + std::int32_t(m_userPresets.size());
    if (bank == 0) {
      end = f;
    } else if (std::size_t(bank) <= m_bankStarts.size()) {
      start = m_bankStarts[std::size_t(bank - 1)];
      end = std::size_t(bank) < m_bankStarts.size() ? m_bankStarts[std::size_t(bank)] : t;
    }
  }
  const std::int32_t index = start + program;
  if (index < end) SelectPresetByIndex(index);
}

void CAudioPluginInternalsBase::SetCurrentPresetPath(const char* path) {
  {
    System::CLockScope lock(m_presetsLock);
    m_presetPath = path ? path : "";
  }
  UpdateCurrentPresetIndex();
}

bool CAudioPluginInternalsBase::LoadPresetFile(const char* path, const char* context, std::int32_t index) {
  CPresetDocument preset(context);
  if (!path || !preset.document.LoadFile(path)) return false;
  bool ok = false;
  {
    System::CLockScope lock(m_presetsLock);
    const Core::CCharString oldPath = m_presetPath;
    const std::int32_t oldIndex = m_presetIndex;
    m_presetPath = path;
    // A refused document leaves the current preset as it was.
    ok = DeSerializeFrom(preset.document);
    if (ok) {
      if (index < 0)
        UpdateCurrentPresetIndex();
      else
        SetCurrentPresetIndex(index);
    } else {
      m_presetPath = oldPath;
      m_presetIndex = oldIndex;
    }
  }
  m_presetEvents.Notify();
  return ok;
}

bool CAudioPluginInternalsBase::WriteDocument(const char* path, const char* context, bool& written) {
  CPresetDocument preset(context);
  written = true;
  if (m_options.stateSavingEnabled) written = SerializeTo(preset.document);
  if (!written) return false;
  // Written beside the target and renamed over it, so that a failed write never
  // leaves a truncated preset.
  const std::string temporary = std::string(path) + ".tmp";
  if (!preset.document.SaveFile(temporary.c_str())) {
    Platform::DeleteFile(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path) != 0) {
    Platform::DeleteFile(temporary.c_str());
    return false;
  }
  return true;
}

bool CAudioPluginInternalsBase::SavePreset(const char* path, const char* context) {
  if (!path || !*path) return false;
  bool written = false;
  const bool ok =
      CreateFolderToWrite(m_settings->GetDataPath(), path) && WriteDocument(path, context, written);
  if (ok) {
    // The current preset follows the file only once it exists.
    System::CLockScope lock(m_presetsLock);
    char* name = Core::Path::GetFileNameWithoutExtension(path);
    m_presetName = name;
    delete[] name;
    m_presetPath = path;
  } else {
    System::OutputDebugLine((std::string("Presets: could not write ") + path).c_str());
  }
  RescanUserPresets();
  m_presetEvents.Notify();
  return ok;
}

bool CAudioPluginInternalsBase::SaveAsDefaultPreset() {
  const std::string path = JoinPath(m_settings->GetDataPath().GetUserPresetsFolder(), "Default.preset");
  return SavePreset(path.c_str(), "Init");
}

void CAudioPluginInternalsBase::DeleteDefaultPreset() {
  const std::string path = JoinPath(m_settings->GetDataPath().GetUserPresetsFolder(), "Default.preset");
  Platform::DeleteFile(path.c_str());
  RescanUserPresets();
}

bool CAudioPluginInternalsBase::LoadInitState() {
  CXMLPresetFile* preset = nullptr;
  {
    System::CLockScope lock(m_presetsLock);
    preset = m_defaultPreset;
  }
  if (preset && preset->LoadWithContext("Init")) return true;
  ApplyInputDefaults();
  return true;
}

void CAudioPluginInternalsBase::ApplyInputDefaults() {
  if (m_inputValues)
    for (int i = 0; i < m_inputValues->GetCount(); ++i) {
      auto& param = m_inputValues->GetAt(i);
      param.SetValue(param.GetInfo().GetDefaultValue());
    }
  for (int i = 0; i < m_inputStrings->GetCount(); ++i)
    m_inputStrings->GetAt(i).SetValue(m_inputStrings->GetAt(i).GetInfo().GetDefaultValue());
  for (int i = 0; i < m_inputCurves->GetCount(); ++i)
    m_inputCurves->GetAt(i).SetValue(m_inputCurves->GetAt(i).GetInfo().GetDefaultValue());
  for (int i = 0; i < m_inputSurfaces->GetCount(); ++i)
    m_inputSurfaces->GetAt(i).SetValue(m_inputSurfaces->GetAt(i).GetInfo().GetDefaultValue());
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i)
    m_inputCustomProperties->GetAt(i).SetValue(m_inputCustomProperties->GetAt(i).GetInfo().GetDefaultValue());
}

}  // namespace Wexel::Audio::Plugin

// ---------------------------------------------------------------- self plug-ins
// The running plug-in as the plug-in of its own "self_plugin" slots.
namespace Wexel::Audio::Plugin {

using DataModel::Objects::IDynamicPropertyValue;

bool CAudioPluginInternalsBase::IsSelfPlugin(int index) const {
  const auto* metadata = m_inputCustomProperties->GetAt(index).GetInfo().GetMetadataFactory();
  if (!metadata) return false;
  const char* type = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get();
  auto* flag =
      static_cast<DataModel::IConstCaptureParam*>(metadata->CreateObject("self_plugin", type, nullptr));
  if (!flag) return false;
  const bool marked = flag->GetValue() != 0.0;
  metadata->DestroyObject(flag, type);
  return marked;
}

void CAudioPluginInternalsBase::InstallSelfPlugins() {
  m_selfPlugins.clear();
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i) {
    if (!IsSelfPlugin(i)) continue;
    // The value's class lives in the hosting code: a program without it has no such slots.
    std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(kBuiltInPluginValueClassId, IDynamicPropertyValue::InterfaceId)));
    auto* self =
        value ? static_cast<ISelfPluginValue*>(value->GetInterface(ISelfPluginValue::InterfaceId)) : nullptr;
    if (!self) continue;
    self->HoldPlugin(new CAudioPluginCoreWrapper(*this),
                     m_options.selfPluginText ? m_options.selfPluginText : "");
    m_inputCustomProperties->GetAt(i).SetValue(*value);
    m_selfPlugins.push_back(i);
  }
}

void CAudioPluginInternalsBase::ReleaseSelfPlugins() {
  for (int i : m_selfPlugins) {
    m_inputCustomProperties->GetElement(i).WithCurrentObject([](IDynamicPropertyValue& value) {
      if (auto* self = static_cast<ISelfPluginValue*>(value.GetInterface(ISelfPluginValue::InterfaceId)))
        self->HoldPlugin(nullptr, nullptr);
    });
  }
  m_selfPlugins.clear();
}

}  // namespace Wexel::Audio::Plugin
