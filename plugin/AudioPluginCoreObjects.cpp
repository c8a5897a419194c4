/*
 * Builds and takes apart the shared core of one plug-in instance around the filter that the
 * description supplies. The constructor puts "Bypass" in front of the filter's parameters, wraps
 * the input and output items in factories guarded by two locks, then loads MIDI and refresh
 * settings from the default settings and listens for their changes. From then on changes flow
 * inwards through the settings listeners and outwards through one relay that tells of changed
 * input items. Much of the code reads descriptions that live inside the filter, so display names
 * have to be released and custom property values detached before ReleaseObjects deletes it.
 */
#include "plugin/AudioPluginCoreObjects.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/CaptureObject.h"
#include "datamodel/ParamValueToText.h"
#include "plugin/AudioPluginDefaultSettings.h"

namespace Wexel::Audio::Plugin {

using namespace Wexel::Audio::DSP;
using DataModel::IConstParamInfo;
using DataModel::Objects::CParamInfo;

namespace {

// Names the type behind the untyped object that a metadata factory returns. Creation and
// destruction must pass the same id, and it has to agree with the CStringCapture cast in
// CreateDisplayNames.
constexpr char kDisplayNameInterface[] = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";

using CStringCapture = DataModel::TICaptureObject<const char*, DataModel::IConstStringInfo>;

// Gives an empty string for null and otherwise at most kMaxFormatName bytes. The cut counts bytes,
// not characters. The detour through std::string supplies the terminating zero that a cut piece of
// the source would lack.
Core::CCharString Truncated(const char* text) {
  if (!text) return Core::CCharString();
  const std::size_t n = std::min(std::strlen(text), kMaxFormatName);
  return Core::CCharString(std::string(text, n).c_str());
}

}  // namespace

// Also serves for the filter's output parameters, in m_outputParams. Each parameter is allocated
// separately, so the references GetAt hands out don't depend on where the vector keeps its
// elements.
CInputParamValues::CInputParamValues(const Containers::IConstVector<IConstParamInfo>& infos) {
  for (int i = 0; i < infos.GetCount(); ++i) {
    auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>();
    param->GetInfoObject().CopyFrom(infos.GetAt(i));
    // The metadata factory is attached in a step of its own and remains the source description's
    // object, so it has to stay alive as long as the parameter may use it.
    param->GetInfoObject().AttachMetadataFactory(infos.GetAt(i).GetMetadataFactory(), 0);
    param->SetValue(infos.GetAt(i).GetDefaultValue());
    m_params.push_back(std::move(param));
  }
}

// Members are initialised in the order the class declares them, not the order of this list. The
// comma expression relies on that: m_filter and the four Bypass pointers are declared before
// m_inputParamInfos, so BuildBypassParameter can fill them just before the reference binds to the
// finished list. m_midi follows and takes its counts from that list. Moving one of these
// declarations can break construction without any change here.
CAudioPluginCoreObjects::CAudioPluginCoreObjects(const PluginDescription& description,
                                                 IStaticSettings* settings, const char* formatName)
    : m_filter(description.filter),
      m_gui(description.gui),
      m_inputParamInfos(*(BuildBypassParameter(), m_inputParamList)),
      m_secondaryOutputInfos(&m_filter->GetSecondaryOutputParamInfos()),
      m_midi(m_inputParamInfos.GetCount(), m_secondaryOutputInfos->GetCount()),
      m_settings(settings),
      m_hostState(description.hostState),
      m_outputParams(m_filter->GetOutputParamInfos()),
      m_options(description.options),
      m_formatName(Truncated(formatName)) {
  // Counts the filter's own parameters without "Bypass". With 3 filter parameters
  // m_inputParamInfos holds 4 entries, while this count and the display name vector stay at 3.
  m_filterParamCount = m_filter->GetInputParamInfos().GetCount();
  m_inputDisplayNames.assign(std::size_t(m_filterParamCount), nullptr);
  m_outputDisplayNames.assign(std::size_t(m_secondaryOutputInfos->GetCount()), nullptr);

  // Has to come before the custom property and listener steps below, which dereference the
  // factories made here.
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
  // Listening starts before the settings are read below, so a change that arrives in between is
  // still reported.
  SubscribeGlobalSettings();
  if (description.productInfo) m_productInfo = std::make_unique<CFilterProductInfo>(*description.productInfo);

  CAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
  // Goes in before GetOutputRefreshRate is read further down, so that the read can take the
  // description's rate into account.
  defaults.SetDefaultOutputRefreshRate(description.outputRefreshRate);
  m_settings->InitParameterDescriptions(m_inputParamInfos, *m_secondaryOutputInfos);
  defaults.GetInputCCSettings(m_midi.GetInputCCSettings());
  defaults.GetOutputCCSettings(m_midi.GetOutputCCSettings());
  // Both the core's own sync and the filter's, if it has one, start with the same rate.
  // GetOutputDataSync later picks just one of them.
  m_outputDataSync.SetRefreshRate(defaults.GetOutputRefreshRate());
  if (IOutputDataSync* sync = m_filter->GetOutputDataSync())
    sync->SetRefreshRate(defaults.GetOutputRefreshRate());
  m_dspStatePresent = m_filter->GetPersistentState() != nullptr;
  // The id is that of the thread running this constructor, so the instance has to be built on the
  // main thread for the option to mean what it says.
  if (HasInputItems() && m_options.customPropertiesOnMainThread)
    m_inputCustomProperties->SetReleaseThread(true, System::CurrentThreadId());
  // Without process information both counts stay 0.
  if (const IProcessInfo* info = m_filter->GetProcessInfo()) {
    m_inputCount.SetValue(info->GetInputs().GetCount());
    m_outputCount.SetValue(info->GetOutputs().GetCount());
  }
  ListenToInputItems();
  // For "SelfBuiltin" the channel keeps its initial -1; other formats take it from the default
  // settings. The comparison uses the truncated name.
  if (std::strcmp(m_formatName.CStr(), "SelfBuiltin") != 0)
    m_programChangeChannel.SetValue(defaults.GetProgramChangeChannel());
}

// The listeners are members, so leaving them registered would let the settings call into a
// destroyed object. The settings therefore have to outlive the core.
CAudioPluginCoreObjects::~CAudioPluginCoreObjects() {
  // A construction that failed further up leaves the filter and the GUI object to its caller.
  if (!m_released) UnsubscribeGlobalSettings();
}

// A second call does nothing. Afterwards m_filter is null: GetProductInfo and GetOutputDataSync
// allow for that, but HasInputItems, CreateDisplayNames and ReleaseDisplayNames do not and must
// run earlier.
void CAudioPluginCoreObjects::ReleaseObjects() {
  if (m_released) return;
  m_released = true;
  // The core is the GUI object's one owner: the editor layer never deletes it.
  if (m_gui) m_gui->Release();
  m_gui = nullptr;
  if (m_filter) delete m_filter;
  m_filter = nullptr;
  UnsubscribeGlobalSettings();
  m_pluginModel.reset();
}

// Parameters don't count as items here, and one string, curve, surface or custom property is
// enough for true.
bool CAudioPluginCoreObjects::HasInputItems() const {
  return m_filter->GetInputStringInfos().GetCount() + m_filter->GetInputCurveInfos().GetCount() +
             m_filter->GetInputSurfaceInfos().GetCount() +
             m_filter->GetInputCustomPropertyInfos().GetCount() >
         0;
}

// Input items guarded by the parameters lock, outputs by the outputs lock.
void CAudioPluginCoreObjects::CreateItemFactories() {
  // Input factories are built from descriptions alone. The output ones further down are also given
  // the filter's own value objects.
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
  // Comes after the input custom property factories exist, since it walks them by index.
  PrepareCustomPropertyValues();
}

// Every change of an input item or of the chosen configuration reaches the listeners.
void CAudioPluginCoreObjects::ListenToInputItems() {
  // All items share one relay command, so a listener of GetChangeEvents learns that something
  // changed but not which item.
  for (int i = 0; i < m_inputStrings->GetCount(); ++i)
    m_inputStrings->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  for (int i = 0; i < m_inputCurves->GetCount(); ++i)
    m_inputCurves->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  for (int i = 0; i < m_inputSurfaces->GetCount(); ++i)
    m_inputSurfaces->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i)
    m_inputCustomProperties->GetAt(i).GetValueChangedEvents().AddListener(m_changeRelay);
  m_selectedIOConfig.GetValueChangedEvents().AddListener(m_changeRelay);
}

// Call this once per ReleaseDisplayNames: a second call would overwrite pointers whose objects
// still have to go back to their factories. Entries stay null where a parameter has no metadata or
// its factory offers no display name.
void CAudioPluginCoreObjects::CreateDisplayNames(System::IThreadInvoker* invoker) {
  auto makeDisplayName = [&](const IConstParamInfo& info) -> CStringCapture* {
    const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadataFactory();
    if (!metadata) return nullptr;
    auto* name =
        static_cast<CStringCapture*>(metadata->CreateObject("display_name", kDisplayNameInterface, invoker));
    if (name) name->GetValueChangedEvents().AddListener(m_displayNameCommand);
    return name;
  };
  // Runs over the filter's list, so entry i belongs to host parameter i + 1 and "Bypass" has no
  // entry.
  for (int i = 0; i < m_filterParamCount; ++i)
    m_inputDisplayNames[std::size_t(i)] = makeDisplayName(m_filter->GetInputParamInfos().GetAt(i));
  for (int i = 0; i < m_secondaryOutputInfos->GetCount(); ++i)
    m_outputDisplayNames[std::size_t(i)] = makeDisplayName(m_secondaryOutputInfos->GetAt(i));
}

// Safe to repeat, because each released entry becomes null and is skipped next time.
void CAudioPluginCoreObjects::ReleaseDisplayNames() {
  auto releaseName = [&](CStringCapture*& name, const IConstParamInfo& info) {
    if (!name) return;
    // The listener goes first, while the object still exists.
    name->GetValueChangedEvents().RemoveListener(&m_displayNameCommand);
    // The factory needs no null check: a name exists only where CreateDisplayNames found a
    // factory. The object goes back to that factory instead of being deleted here.
    info.GetMetadataFactory()->DestroyObject(name, kDisplayNameInterface);
    name = nullptr;
  };
  for (int i = 0; i < m_filterParamCount; ++i)
    releaseName(m_inputDisplayNames[std::size_t(i)], m_filter->GetInputParamInfos().GetAt(i));
  for (std::size_t i = 0; i < m_outputDisplayNames.size(); ++i)
    releaseName(m_outputDisplayNames[i], m_secondaryOutputInfos->GetAt(int(i)));
}

// Runs inside the constructor's initialiser list, when most members aren't constructed yet. It may
// touch only m_filter and the four pointers it fills, and it makes them in the order in which each
// needs the one before.
void CAudioPluginCoreObjects::BuildBypassParameter() {
  // Locked, read-only, so that loading a preset never switches bypass.
  m_bypassMetadata = std::make_unique<DataModel::Objects::CMTSharedMetadata>();
  m_bypassMetadata->AddLockedParam();
  m_bypassInfo = std::make_unique<CParamInfo>(DataModel::kBoolean, 0.0, 1.0, 0.0, "Bypass", "", "",
                                              new DataModel::Objects::CEnumToText("Off;On", 0), nullptr,
                                              m_bypassMetadata.get());
  m_bypassList =
      std::make_unique<CoreUtilities::TCollection<CParamInfo, IConstParamInfo>>(1, m_bypassInfo.get());
  // The order fixes the host's numbering: "Bypass" is index 0, and filter parameter 2 becomes
  // index 3.
  m_inputParamList = std::make_unique<Containers::TConstVectorMux<IConstParamInfo>>(
      *m_bypassList, m_filter->GetInputParamInfos());
}

// Each listener added here needs its counterpart in UnsubscribeGlobalSettings, on the same event
// provider.
void CAudioPluginCoreObjects::SubscribeGlobalSettings() {
  CAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
  defaults.GetInputCCSettingsChangedEvents().AddListener(m_inputCCListener);
  defaults.GetOutputCCSettingsChangedEvents().AddListener(m_outputCCListener);
  defaults.GetOutputRefreshRateChangedEvents().AddListener(m_refreshRateListener);
  defaults.GetMIDIOutChangedEvents().AddListener(m_midiOutListener);
}

void CAudioPluginCoreObjects::UnsubscribeGlobalSettings() {
  CAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
  defaults.GetInputCCSettingsChangedEvents().RemoveListener(&m_inputCCListener);
  defaults.GetOutputCCSettingsChangedEvents().RemoveListener(&m_outputCCListener);
  defaults.GetOutputRefreshRateChangedEvents().RemoveListener(&m_refreshRateListener);
  defaults.GetMIDIOutChangedEvents().RemoveListener(&m_midiOutListener);
}

// Assignments are reloaded only while the instance follows the defaults; once the flag is off, its
// own assignments survive a change of the settings.
void CAudioPluginCoreObjects::OnInputCCSettingsChanged() {
  if (m_midiInputDefault.GetValue())
    m_settings->GetDefaultSettings().GetInputCCSettings(m_midi.GetInputCCSettings());
}

void CAudioPluginCoreObjects::OnOutputCCSettingsChanged() {
  if (m_midiOutputDefault.GetValue())
    m_settings->GetDefaultSettings().GetOutputCCSettings(m_midi.GetOutputCCSettings());
}

// Has no flag to check, unlike the controller settings: every instance follows the new rate.
void CAudioPluginCoreObjects::OnOutputRefreshRateChanged() {
  GetOutputDataSync().SetRefreshRate(m_settings->GetDefaultSettings().GetOutputRefreshRate());
}

// The input flag decides, as the switch concerns input parameters sent out as MIDI.
void CAudioPluginCoreObjects::OnMIDIOutChanged() {
  if (m_midiInputDefault.GetValue())
    m_midi.SetMIDIOutForInputParamsEnabled(m_settings->GetDefaultSettings().IsMIDIOutForInputParamsEnabled());
}

// Never returns null. A copy from the description wins over the filter's information, and a shared
// empty record is the last resort, also once the filter is gone.
const IConstFilterProductInfo* CAudioPluginCoreObjects::GetProductInfo() const {
  if (m_productInfo) return m_productInfo.get();
  if (m_filter)
    if (const IConstFilterProductInfo* info = m_filter->GetProductInfo()) return info;
  static const CFilterProductInfo empty;
  return &empty;
}

// Adds exactly one handler and one initialiser per property, in order, so index i in both vectors
// matches input custom property i.
void CAudioPluginCoreObjects::PrepareCustomPropertyValues() {
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i) {
    auto& factory = m_inputCustomProperties->GetElement(i);
    // Loaded values are set by the factory under the parameters lock, from any thread.
    m_delayLoadHandlers.push_back(
        std::make_unique<DataModel::CCustomPropertyDelayLoadHandler>(&factory, nullptr));
    // Every value published later passes the initialiser; the first one, made before
    // it existed and held by nobody else yet, is prepared where it is.
    CAudioPluginCustomPropertyInit* init = m_customPropInitFactory.Create();
    // Connected before the factory gets it, so no published value meets an initialiser without its
    // description.
    init->Connect(factory.GetInfo());
    factory.SetPrepareCommand(init);
    m_customPropertyInits.push_back(init);
    factory.WithCurrentObject(
        [init](DataModel::Objects::IDynamicPropertyValue& value) { init->Init(&value); });
  }
}

// The initialisers stay installed, so a value published after this call would be initialised
// again. Detaching therefore belongs after the last change of a value.
void CAudioPluginCoreObjects::DetachCustomPropertyValues() {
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
void CAudioPluginCoreObjects::RefreshCustomPropertyValues() {
  // Held from reading a value to replacing it, so a value loaded on another thread in between
  // isn't overwritten by an older copy. The factories use the same lock, which therefore has to
  // allow re-entry by its owner.
  System::CLockScope lock(m_paramsLock);
  PluginProcessInfo info;
  FillProcessInfo(info);
  for (int i = 0; i < m_inputCustomProperties->GetCount(); ++i) {
    auto& factory = m_inputCustomProperties->GetAt(i);
    // The copy belongs to this pass of the loop and is freed at its end, whether it was published
    // or not.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(factory.CreateValue());
    if (copy && DataModel::InitCustomPropertyValue(copy.get(), nullptr, nullptr, &info))
      factory.SetValue(*copy);
  }
}

void CAudioPluginCoreObjects::FillProcessInfo(PluginProcessInfo& info) const {
  info.sampleRate = m_sampleRate.GetValue();
  // Rounds to the nearest whole number for sizes of zero or more: 511.9999 becomes 512, where a
  // plain cast would give 511.
  info.maxBlockSize = std::int32_t(m_maxBlockSize.GetValue() + 0.5);
  info.inputCount = m_inputCount.GetValue();
  info.outputCount = m_outputCount.GetValue();
  info.connectedInputCount = m_connectedInputCount.GetValue();
  info.connectedOutputCount = m_connectedOutputCount.GetValue();
}

// Each call makes a new object for the caller, all sharing one lock and one pending flag. It holds
// the filter pointer and must not use it after ReleaseObjects.
DataModel::Objects::CCaptureCustomProperty* CAudioPluginCoreObjects::CreateDSPStateProperty() {
  return new CDSPStateProperty(m_filter, &m_dspStateLock, &m_dspStatePending);
}

IOutputDataSync& CAudioPluginCoreObjects::GetOutputDataSync() {
  if (m_filter)
    if (IOutputDataSync* sync = m_filter->GetOutputDataSync()) return *sync;
  return m_outputDataSync;
}

// Test and reset are one atomic step, so of several concurrent callers only one gets true. Two
// name changes before a call give one true, then false; a change after the exchange is kept for
// the next call.
bool CAudioPluginCoreObjects::TestAndClearDisplayNamesChanged() {
  std::int32_t expected = 1;
  return m_displayNamesChanged.compare_exchange_strong(expected, 0);
}

// Parameters are skipped while no value list is set. The values are reset one by one with no lock
// around the whole pass, so other threads can see a partly reset set.
void CAudioPluginCoreObjects::ApplyInputDefaults() {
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

// Every call with true needs a later one with false, and m_inputValues must not change in between,
// or parameters would be ended that were never begun. The lambda is generic because the lists have
// unrelated types.
void CAudioPluginCoreObjects::ForEachInputCapture(bool begin) {
  auto each = [begin](auto& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
      if (begin)
        list.GetAt(i).BeginCapture();
      else
        list.GetAt(i).EndCapture();
    }
  };
  // Parameters begin first and end last, so their captures enclose those of all other items.
  if (begin && m_inputValues) each(*m_inputValues);
  each(*m_inputStrings);
  each(*m_inputCurves);
  each(*m_inputSurfaces);
  each(*m_inputCustomProperties);
  if (!begin && m_inputValues) each(*m_inputValues);
}

}  // namespace Wexel::Audio::Plugin
