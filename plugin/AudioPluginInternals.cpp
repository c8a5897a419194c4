/*
 * Runs the life cycle of a plug-in instance around its DSP filter: construction, Initialize,
 * SetupProcessing and Shutdown. Initialize publishes pointers to the core's objects to the editor
 * and the plug-in model, then starts the timers; SetupProcessing configures the filter and runs
 * the input values through it once. When the host stops sending blocks, the idle watchdog drives
 * the filter instead, guarded by m_processLock. Releases and preset changes run on the timer
 * thread or are posted to the main thread through m_invoker, depending on the options. Shutdown
 * stops the timers first, then cuts the connections, and deletes the filter after its users have
 * let go.
 */
#include "plugin/AudioPluginInternals.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "datamodel/DataModelPersistencyPolicy.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/SelfPluginValue.h"

namespace Wexel::Audio::Plugin {

using namespace Wexel::Audio::DSP;

namespace {

constexpr int kReleasePeriodMs = 100;
// Shared by the watchdog and the deferred preset tick. The watchdog passes AfterProcess a fixed
// 0.05 s worth of samples, so a new period here needs the same change there.
constexpr int kTickPeriodMs = 50;
// Counted in whole watchdog ticks: 1500 / 50 gives 30 quiet ticks in a row before processing
// counts as stopped.
constexpr int kIdleAfterMs = 1500;

// Reports a change of one persistent input item to the adapter's receiver.
template <class Element>
class CItemDirtyCallback : public Core::ICommand {
 public:
  // Listens for as long as it lives, so the element must outlive the callback; the receiver may be
  // null, which turns Execute into a no-op.
  CItemDirtyCallback(Element& element, IInputChangeReceiver* receiver)
      : m_element(element), m_receiver(receiver) {
    m_element.GetValueChangedEvents().AddListener(this);
  }
  ~CItemDirtyCallback() override { m_element.GetValueChangedEvents().RemoveListener(this); }
  void Execute() override {
    // Items that the persistency policy would not save are filtered out, so changing them does not
    // mark the host's document as modified.
    if (m_receiver &&
        DataModel::CDataModelPersistencyPolicy::Default().ShouldSaveObject(nullptr, &m_element.GetInfo()))
      m_receiver->NotifyInputChanged();
  }

 private:
  Element& m_element;
  IInputChangeReceiver* m_receiver;
};

// Adds one callback per element to the vector, which owns them; clearing the vector is what
// unregisters the listeners.
template <class Factories>
void AddDirtyCallbacks(Factories& factories, IInputChangeReceiver* receiver,
                       std::vector<std::unique_ptr<Core::ICommand>>& callbacks) {
  for (int i = 0; i < factories.GetCount(); ++i)
    callbacks.push_back(
        std::make_unique<CItemDirtyCallback<typename Factories::Element>>(factories.GetElement(i), receiver));
}

}  // namespace

CAudioPluginInternalsBase::CAudioPluginInternalsBase(const PluginDescription& description,
                                                     IStaticSettings* settings, const char* formatName,
                                                     System::ITimerProvider* timers)
    : CAudioPluginState(description, settings, formatName) {
  m_invoker = std::make_unique<GUI::CMainThreadInvoker>();
  m_setup.applyDefaultValues = true;
  m_setup.maxBlockSize = -1;
  m_setup.variationsCount = 2;
  m_timers = timers;
  // Without a provider from the caller, the ticks run on the shared message loop's thread.
  if (!m_timers) m_timers = m_loop.Get();
  // The loop is the plug-in's in a host's thread list.
  const char* product = description.productInfo ? description.productInfo->GetName() : nullptr;
  m_loop.Get()->SetThreadName(product && *product ? product : "Wexel plug-in");
  // Changes of the selection made before the first finished set-up are ignored by the handler;
  // SetupProcessing reads the selected index itself.
  m_selectedIOConfig.GetValueChangedEvents().AddListener(m_configurationListener);
  CreateDisplayNames(m_loop.Get());
  m_pluginModel.reset(CreateAudioPluginModel(description.modelInitCallback));
  if (m_gui) m_gui->GetValueChangeEvents().AddListener(m_changeRelay);
  if (m_pluginModel) m_pluginModel->GetFirstEvents().AddListener(m_changeRelay);
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase() {
  // Does nothing when the adapter has already shut the core down; otherwise the timers must stop
  // here, before any member they use is destroyed.
  Shutdown();
  m_selectedIOConfig.GetValueChangedEvents().RemoveListener(&m_configurationListener);
  // The plug-in model before the members of every part, which its models point at.
  ReleaseObjects();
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

// --- Initialize, set-up, shutdown ---

void CAudioPluginInternalsBase::Initialize(CInputParamValueList* inputs, CInputParamValueList* outputs,
                                           IInputChangeReceiver* receiver, IHostConnection* host) {
  // Expects a live filter, as the process info is read from it. Both value lists are borrowed:
  // their pointers are kept here and in the connection record.
  m_inputValues = inputs;
  m_hostOutputValues = outputs;
  GUIConnectionEntries& e = m_guiConnections.Entries();
  e.productInfo = GetProductInfo();
  e.processInfo = m_filter->GetProcessInfo();
  // Null when the option is off; the same goes for the CPU meter and the custom property factory
  // below, so readers of the record have to test these entries.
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
  e.history = &GetHistory();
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
  // The record is filled completely before the model and the editor are connected to it, so
  // neither sees a half-set entry.
  if (m_pluginModel) m_pluginModel->Connect(&m_guiConnections);
  if (m_gui) m_gui->SetConnections(&m_guiConnections);
  // Comes before the dirty callbacks are attached: placing the built-in values in their slots must
  // not reach the receiver as an edit by the user.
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
  // The watchdog timer marks the timers as started because it is created in each case, whereas the
  // release timer stays null for a plug-in without input items.
  if (m_watchdogTimer) return;
  if (HasInputItems()) {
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

// Can be called again at any time before Shutdown, with new settings from the adapter or with
// m_setup itself after a change of configuration. In the second case setup and m_setup are the
// same object, so applyDefaultValues has to be read before it is cleared.
void CAudioPluginInternalsBase::SetupProcessing(double sampleRate, const SetupProcessingRecord& setup) {
  if (!m_filter) return;
  // Closed however the set-up leaves: a filter that runs out of memory in its set-up
  // leaves the locks free, and the blocks silent until a set-up succeeds.
  struct CBlockScope {
    explicit CBlockScope(CAudioPluginInternalsBase& core) : core(core) { core.OpenBlock(); }
    ~CBlockScope() {
      // Stored before the block closes, so whoever gets in next already sees the result. An
      // exception unwinds through here with finished still false.
      core.m_setupFailed.store(!finished);
      core.CloseBlock();
    }
    CAudioPluginInternalsBase& core;
    bool finished = false;
  } block(*this);
  // Events held for a next block belong to the processing that ends here.
  ClearHeldEvents();
  m_sampleRate.SetValue(sampleRate);
  // A negative block size, such as the initial -1, is published as 0.
  m_maxBlockSize.SetValue(std::max(setup.maxBlockSize, 0));
  // Half a second plus one full block, in samples: 512 at 48000 Hz gives 512 + 24000 = 24512.
  m_editCountdownLength = std::int32_t(m_maxBlockSize.GetValue() + 0.5 * sampleRate);
  m_variations.Resize(*m_filter, setup.variationsCount);
  m_outputDataSync.SetSampleRate(sampleRate);
  if (setup.applyDefaultValues) LoadInitState();

  m_setup = setup;
  // The defaults are applied once per request: a later set-up from the stored record, as after a
  // change of configuration, keeps the current values.
  m_setup.applyDefaultValues = false;
  const IProcessInfo* info = m_filter->GetProcessInfo();
  const int selected = m_selectedIOConfig.GetValue();
  // An exposed, valid selection overrides the index and channel counts that came with the set-up;
  // an index out of range leaves those as given.
  if (m_options.exposeIOConfiguration && info && selected >= 0 &&
      selected < info->GetIOConfigurations().GetCount()) {
    const IIOConfiguration& configuration = info->GetIOConfigurations().GetAt(selected);
    m_setup.ioConfigurationIndex = selected;
    m_setup.inputChannels = configuration.GetInputs().GetCount();
    m_setup.outputChannels = configuration.GetOutputs().GetCount();
  }
  {
    // Outputs lock first, then the state lock, which is taken only if the filter has persistent
    // state. Both are held just for Setup and are free again before the values are refreshed
    // below.
    System::CLockScope outputs(m_outputsLock);
    std::optional<System::CLockScope> state;
    if (m_dspStatePresent) state.emplace(m_dspStateLock);
    m_filter->Setup(sampleRate, m_setup);
  }
  if (const IIOConfiguration* current = m_filter->GetCurrentIOConfiguration()) {
    // A negative channel count means none was given, so the count comes from the configuration the
    // filter has settled on.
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
  // The order matters: the filter gets the input values, is reset, and runs its update; the
  // outputs are read last so that they show the result of that update.
  SendAllInputValues();
  m_filter->Reset();
  m_filter->RunUpdate();
  UpdateOutputValues(true);
  ResetLastSentMIDI();
  // Opens the gate for the watchdog and for configuration changes. It is not taken back when a
  // later set-up fails; m_setupFailed covers that.
  m_setupDone.store(true);
  // Must stay the last statement, since leaving earlier has to count as a failed set-up.
  block.finished = true;
}

void CAudioPluginInternalsBase::Shutdown() {
  // The exchange lets one caller through, so an explicit call followed by the destructor tears
  // down once. The flag also stops the ticks from starting new work while the timers are being
  // removed.
  if (m_shutDown.exchange(true)) return;
  ReleaseDisplayNames();

  // A load that finishes later no longer reaches the property.
  for (auto& handler : m_delayLoadHandlers) handler->Unbind();

  // Removing a timer waits for a run in progress, so no tick outlives this.
  if (m_releaseTimer) m_timers->RemoveTimer(m_releaseTimer, true);
  if (m_watchdogTimer) m_timers->RemoveTimer(m_watchdogTimer, true);
  if (m_deferredTimer) m_timers->RemoveTimer(m_deferredTimer, true);
  m_releaseTimer = m_watchdogTimer = m_deferredTimer = nullptr;
  // Safe to drop only after the timers are gone, because their ticks post through it.
  m_invoker.reset();
  // Destroying the callbacks unregisters them, so the releases below are not reported to the
  // receiver as changes.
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
    // The bypass was given the filter's pointer in SetupProcessing and has to lose it before the
    // filter is deleted.
    m_bypass.Prepare(nullptr, 0, 0);
    delete m_filter;
    m_filter = nullptr;
    m_variations.ReleaseItems();
  }
  ReleaseFilterCopies();
  // The option is switched off for the last flush: otherwise FlushCustomProperties would tie the
  // release to a thread again. With the tie removed, whatever is pending is released right here,
  // and the option is then restored.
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

// --- Timers and main-thread commands ---

void CAudioPluginInternalsBase::IdleWatchdogTick() {
  // Idle cycles need a host, a set-up that succeeded, and no state being read or shutdown in
  // progress.
  if (!m_host || !m_setupDone.load() || m_setupFailed.load() || IsReadingState() || m_shutDown.load()) return;
  // While the host processes, the tick leaves the processing lock alone: a block that met
  // it would be refused and go silent. Only blocks set the flag and only this tick clears it,
  // so it is read without the lock.
  if (m_activity.exchange(false)) {
    m_idleTicks = 0;
    return;
  }
  // The flag kept in the lock holds idle cycles off while it is set. On the 30th quiet tick it is
  // cleared under the lock; if the lock is busy, the count stays and the next tick tries again.
  if (m_processLock.GetValue()) {
    if (++m_idleTicks * kTickPeriodMs < kIdleAfterMs || !m_processLock.TryLock()) return;
    m_processLock.SetValue(false);
    m_processLock.Unlock();
  }
  m_idleTicks = 0;
  if (!m_processLock.TryLock()) return;
  // Checked again under the lock, since a block may have started or the filter may have gone
  // between the two attempts to lock.
  if (m_processLock.GetValue() || !m_filter) {
    m_processLock.Unlock();
    return;
  }
  // Stands for the samples that would have passed in one tick: 48000 Hz * 0.05 = 2400.
  AfterProcess(std::int32_t(m_sampleRate.GetValue() * 0.05));
  SendAllInputValues();
  if (m_dspStatePresent) {
    // Nested inside the processing lock; code that needs both must take them in this order or risk
    // a deadlock.
    System::CLockScope lock(m_dspStateLock);
    m_filter->UpdatePersistentState();
  }
  IOutputDataSync& sync = GetOutputDataSync();
  if (sync.IsDue()) {
    sync.Reset();
    m_filter->RunUpdate();
    if (m_host) m_host->NotifyOutputsUpdated();
    // A failed update is remembered and tried again, at once below and then on later ticks,
    // without waiting for the next due time.
    m_outputRetry = !UpdateOutputValues(false);
  }
  if (m_outputRetry) m_outputRetry = !UpdateOutputValues(false);
  m_processLock.Unlock();
}

void CAudioPluginInternalsBase::DeferredPresetTick() {
  PublishAudioThreadChanges();
  if (!m_shutDown.load()) PrepareChangedFilterCopies();
  if (m_options.presetRequestsOnMainThread) {
    // At most one request is in the queue at a time. If posting fails, the flag is dropped so that
    // the next tick can post again.
    if (m_invoker && m_invokerRebound && !m_presetRequestPosted.exchange(true))
      if (!m_invoker->InvokeAsync(&m_presetRequestCommand, false)) m_presetRequestPosted.store(false);
    // With this option the requests are not run on the timer thread, even when posting is not
    // possible yet; they stay pending.
    return;
  }
  RunDeferredChanges();
}

void CAudioPluginInternalsBase::RunDeferredChanges() {
  std::int32_t expected = 1;
  // The pending mark is cleared before bank and program are read, so a request that arrives during
  // the selection is kept for the next run.
  if (m_programPending.compare_exchange_strong(expected, 0)) SelectProgram(m_bank.load(), m_program.load());
  const std::int32_t steps = m_presetSteps.exchange(0);
  // Steps count from the index as it stands after the program change above: at index 4, two steps
  // select 6 and minus one selects 3.
  if (steps != 0) SelectPresetByIndex(GetCurrentPresetIndex() + steps);
}

void CAudioPluginInternalsBase::RunPostedDeferredChanges() {
  // Cleared before the work, so that a tick during a long preset load can post the next run;
  // RunPostedFlush does the same.
  m_presetRequestPosted.store(false);
  RunDeferredChanges();
}

void CAudioPluginInternalsBase::RunPostedFlush() {
  m_flushPosted.store(false);
  FlushCustomProperties();
}

void CAudioPluginInternalsBase::ReleaseTick() {
  m_inputStrings->ReleasePending();
  m_inputCurves->ReleasePending();
  m_inputSurfaces->ReleasePending();
  if (m_options.customPropertiesOnMainThread && m_invoker && m_invokerRebound) {
    // The exchange comes first: if a flush is already queued, nothing more is posted.
    if (!m_flushPosted.exchange(true) && !m_invoker->InvokeAsync(&m_flushCommand, false))
      m_flushPosted.store(false);
  } else {
    FlushCustomProperties();
  }
}

void CAudioPluginInternalsBase::FlushCustomProperties() {
  // Ties the release of custom properties to the calling thread, so with this option the caller
  // decides where they are destroyed.
  if (m_options.customPropertiesOnMainThread)
    m_inputCustomProperties->SetReleaseThread(true, System::CurrentThreadId());
  m_inputCustomProperties->ReleasePending();
}

void CAudioPluginInternalsBase::MainThreadTick() {
  // The invoker was bound where the core was constructed, which need not be the main thread. The
  // first tick rebinds it, and until then the timers post nothing through it.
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
  // Passes the stored set-up, so parameter values are kept; listeners are told afterwards and find
  // the new channel counts.
  SetupProcessing(m_sampleRate.GetValue(), m_setup);
  m_secondEvents.Notify();
}

// --- The running plug-in as the plug-in of its own "self_plugin" slots ---

using DataModel::Objects::IDynamicPropertyValue;

// A slot is marked by a nonzero "self_plugin" entry in its metadata; no metadata or no such entry
// means false.
bool CAudioPluginInternalsBase::IsSelfPlugin(int index) const {
  const auto* metadata = m_inputCustomProperties->GetAt(index).GetInfo().GetMetadataFactory();
  if (!metadata) return false;
  const char* type = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get();
  auto* flag =
      static_cast<DataModel::IConstCaptureParam*>(metadata->CreateObject("self_plugin", type, nullptr));
  if (!flag) return false;
  // Read before the object goes back to the factory that created it.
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
    // The wrapper refers to this core, so ReleaseSelfPlugins has to run before the core is gone. A
    // missing text is passed as an empty string.
    self->HoldPlugin(new CAudioPluginCoreWrapper(*this),
                     m_options.selfPluginText ? m_options.selfPluginText : "");
    m_inputCustomProperties->GetAt(i).SetValue(*value);
    // Only slots that were really filled are recorded, and only those are visited on release.
    m_selfPlugins.push_back(i);
  }
}

void CAudioPluginInternalsBase::ReleaseSelfPlugins() {
  for (int i : m_selfPlugins) {
    // Works on the object the slot holds now, which may have been replaced since the installation;
    // one without the interface is left alone.
    m_inputCustomProperties->GetElement(i).WithCurrentObject([](IDynamicPropertyValue& value) {
      if (auto* self = static_cast<ISelfPluginValue*>(value.GetInterface(ISelfPluginValue::InterfaceId)))
        self->HoldPlugin(nullptr, nullptr);
    });
  }
  m_selfPlugins.clear();
}

}  // namespace Wexel::Audio::Plugin
