/*
 * Presents the plug-in core to a VST3 host as an edit controller with parameters, units and MIDI
 * mapping. Parameter ids equal their indexes, and m_layout sorts them into kinds: core inputs,
 * core outputs, and the program and MIDI controller entries that exist only for the host. Calls
 * about core parameters go to an adapter found by CoreAdapter, while the other kinds are answered
 * here. Values from the filter enter the output adapters in NotifyOutputsUpdated and reach the
 * host through ReportOutputs. The core and component pointers become null in Detach, whereas the
 * adapters and m_ui stay.
 */
#include "adapters/vst3/VST3Controller.h"

#include <cstring>

#include "adapters/vst3/VST3Iid.h"
#include "adapters/vst3/VST3PlugEditor.h"

#include <memory>
#include <string>

#include "adapters/vst3/VST3Plug.h"
#include "adapters/vst3/VST3Text.h"
#include "core/CharString.h"
#include "datamodel/ParamValueToText.h"
#include "platform/TextEncoding.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Kept apart from the small list ids that getUnitInfo gives to the program change units.
constexpr ProgramListID kFactoryList = 0x66616374;  // 'fact'

std::string Shortened(const char* text, int maxLength) {
  Wexel::Core::TNCDynamicVector<char> out;
  Wexel::Core::ShortenString(out, text ? text : "", maxLength, nullptr, false);
  return out.GetCount() > 0 ? std::string(out.GetElements()) : std::string();
}

// VST3 counts steps, not values: a range from 0 to 4 has 4 steps for its 5 values, 1 means a
// two-state switch and 0 a continuous parameter.
int StepCountOf(const Wexel::DataModel::IConstParamInfo& info) {
  switch (info.GetType()) {
    case 0:
    case 3:
      return 1;
    case 1:
      return int(info.GetMax() - info.GetMin());
    default:
      return 0;
  }
}

// UTF-16 from the host, refused when a surrogate is unpaired.
bool HostTextToUtf8(const TChar* text, std::string& out) {
  if (!text) return false;
  std::u16string wide;
  for (const TChar* p = text; *p; ++p) {
    const char16_t unit = char16_t(*p);
    if (unit >= 0xD800 && unit < 0xDC00) {
      // Reading one unit ahead stays within the string: at worst it is the terminator, which fails
      // the range check below.
      const char16_t next = char16_t(p[1]);
      if (next < 0xDC00 || next >= 0xE000) return false;
      wide += unit;
      wide += next;
      // The second half of the pair is consumed here, in addition to the loop's own step;
      // otherwise it would be refused as unpaired.
      ++p;
      continue;
    }
    if (unit >= 0xDC00 && unit < 0xE000) return false;
    wide += unit;
  }
  // Written only after the whole text has passed, so a refused text leaves out untouched.
  out = Wexel::Platform::Utf16ToUtf8(wide);
  return true;
}

}  // namespace

CVST3Controller::CVST3Controller(CVST3Plug& component, std::shared_ptr<CVST3UIThread> ui)
    : m_component(&component), m_core(&component.GetCore()), m_ui(std::move(ui)) {
  auto& core = *m_core;
  auto& midi = core.GetMIDIController();
  CVST3HostCalls& hostCalls = m_ui->HostCalls();
  // The input adapters take ids from 0 and the outputs continue after them, so the input count
  // must be known before the output adapters are made. With 10 inputs the first output has id 10.
  m_inputs = std::make_unique<CVST3ParamAdapters>(core.GetInputParamInfos(), &midi.GetInputCCSettings(), 0,
                                                  &hostCalls);
  m_layout.inputs = m_inputs->GetCount();
  hostCalls.SetParameterCount(m_layout.inputs);
  // Outputs are meters: the host reads them, it never edits them.
  m_outputs = std::make_unique<CVST3ParamAdapters>(
      core.GetSecondaryOutputParamInfos(), &midi.GetOutputCCSettings(), ParamID(m_layout.inputs), nullptr);
  m_layout.outputs = m_outputs->GetCount();
  // The vectors are created at full size and moved in whole, because an atomic can be neither
  // copied nor moved and the vector therefore cannot grow.
  m_controllerValues = std::vector<std::atomic<double>>(std::size_t(CParamLayout::kControllerCount));
  m_programChangeValues = std::vector<std::atomic<double>>(std::size_t(CParamLayout::kProgramChangeCount));
  // The core receives raw pointers to both adapter sets and to this object, so the sets have to
  // exist by now.
  core.Initialize(m_inputs.get(), m_outputs.get(), this, this);
  // Registered last, when the members are complete; the destructor removes the registration again.
  m_ui->AddClient(this);
}

CVST3Controller::~CVST3Controller() { m_ui->RemoveClient(this); }

tresult PLUGIN_API CVST3Controller::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, IEditController::iid) ||
      IidEqual(iid, IPluginBase::iid)) {
    // The caller receives its own reference. Each cast selects the base subobject for the
    // requested interface, and these addresses can differ, so a plain this would not do.
    addRef();
    *obj = static_cast<IEditController*>(this);
    return kResultOk;
  }
  if (IidEqual(iid, IMidiMapping::iid)) {
    addRef();
    *obj = static_cast<IMidiMapping*>(this);
    return kResultOk;
  }
  if (IidEqual(iid, IUnitInfo::iid)) {
    addRef();
    *obj = static_cast<IUnitInfo*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CVST3Controller::addRef() { return ++m_refCount; }

uint32 PLUGIN_API CVST3Controller::release() {
  // The count is kept in a local because no member may be read after the delete.
  const uint32 left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

IPlugView* PLUGIN_API CVST3Controller::createView(FIDString name) {
  // The component is tested before the core is used; Detach clears both together, so one test
  // covers both. The new view belongs to the caller.
  if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0 || !m_component || !m_core->GetGUI())
    return nullptr;
  return new CVST3PlugEditor(m_core->GetGUI(), *m_component, m_ui);
}

tresult PLUGIN_API CVST3Controller::terminate() {
  // Serve runs while the handler and the run loop are still in place; both are given up only
  // afterwards.
  m_ui->Serve();
  if (m_ui->HostCalls().GetHandler()) m_ui->HostCalls().SetHandler(nullptr);
  m_ui->ReleaseRunLoop();
  return kResultOk;
}

// The host may hold references to the controller for longer than the component lives. Methods that
// can be called after this point must test the pointers before using them.
void CVST3Controller::Detach() {
  m_component = nullptr;
  m_core = nullptr;
}

// A null result tells the callers that the id is not a core parameter. Output adapters are indexed
// from 0, so with 10 inputs id 12 is output 2.
CVST3ParamAdapter* CVST3Controller::CoreAdapter(ParamID id) noexcept {
  switch (m_layout.KindOf(id)) {
    case EParamKind::kInput:
      return &m_inputs->Adapter(int(id));
    case EParamKind::kOutput:
      return &m_outputs->Adapter(int(id) - m_layout.inputs);
    default:
      return nullptr;
  }
}

// The index must already be known to be an input or an output, as getParameterInfo checks;
// anything from m_layout.inputs upward is taken as an output.
void CVST3Controller::FillCoreParameterInfo(int index, ParameterInfo& info) {
  const bool output = index >= m_layout.inputs;
  const CVST3ParamAdapter& adapter =
      output ? m_outputs->Adapter(index - m_layout.inputs) : m_inputs->Adapter(index);
  const auto& param = adapter.GetInfo();
  // The prefix is added before shortening, so it counts toward the 128. The short title leaves it
  // out to keep its 8 for the name.
  const std::string title = output ? "OUT:" + std::string(param.GetName()) : std::string(param.GetName());
  CopyUtf8ToUtf16(Shortened(title.c_str(), 128).c_str(), info.title);
  CopyUtf8ToUtf16(Shortened(param.GetName(), 8).c_str(), info.shortTitle);
  CopyUtf8ToUtf16(param.GetUnit(), info.units);
  info.stepCount = StepCountOf(param);
  info.defaultNormalizedValue = adapter.GetDefaultNormalized();
  info.unitId = 0;
  // Outputs are read-only for the host. Among the inputs the one at index 0 is declared as the
  // bypass, so the order of the core's input parameters matters.
  if (output)
    info.flags = ParameterInfo::kIsReadOnly;
  else
    info.flags =
        index == 0 ? ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass : ParameterInfo::kCanAutomate;
}

tresult PLUGIN_API CVST3Controller::getParameterInfo(int32 index, ParameterInfo& info) {
  // Cleared first, so the cases below set only what differs from zero, and a refused index leaves
  // an empty record.
  info = ParameterInfo{};
  if (index < 0 || index >= m_layout.Count()) return kResultFalse;
  info.id = ParamID(index);
  switch (m_layout.KindOf(ParamID(index))) {
    case EParamKind::kInput:
    case EParamKind::kOutput:
      FillCoreParameterInfo(index, info);
      break;
    case EParamKind::kProgram:
      CopyUtf8ToUtf16("Factory Preset", info.title);
      CopyUtf8ToUtf16("Preset", info.shortTitle);
      // The unit stays 0 from the reset, which places this parameter in the main unit with the
      // factory list.
      info.flags = ParameterInfo::kIsProgramChange;
      break;
    case EParamKind::kProgramChange:
      CopyUtf8ToUtf16("MIDI Program Change", info.title);
      CopyUtf8ToUtf16("MIDI PC", info.shortTitle);
      info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
      // 127 steps stand for the 128 MIDI programs, 0 to 127.
      info.stepCount = 127;
      // Unit 0 is the main unit, so the first program change parameter belongs to unit 1 and the
      // fourth to unit 4, matching getUnitInfo and getUnitByBus.
      info.unitId = index - m_layout.ProgramChangeBase() + 1;
      break;
    case EParamKind::kController:
      CopyUtf8ToUtf16("MIDI Controller", info.title);
      CopyUtf8ToUtf16("MIDI Ctrl", info.shortTitle);
      // Hosts deliver controllers through them; their lists would show two thousand of them.
      info.flags = ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden;
      break;
    case EParamKind::kNone:
      return kResultFalse;
  }
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getParamStringByValue(ParamID id, ParamValue value, String128 text) {
  CVST3ParamAdapter* adapter = CoreAdapter(id);
  if (!adapter || !text) return kResultFalse;
  const auto& info = adapter->GetInfo();
  const double plain = adapter->ToPlain(value);
  char* printed = nullptr;
  // A parameter's own converter takes precedence over the general formatting, and
  // getParamValueByString makes the same choice so that printed text can be read back.
  if (const auto* converter = info.GetValueToText())
    converter->ValueToText(plain, &printed);
  else
    Wexel::DataModel::Objects::FormatParamValue(plain, &printed, info.GetType());
  // Both ways of printing hand over an array, which is released with delete[] on return, after the
  // copy below.
  const std::unique_ptr<char[]> owned(printed);
  // The length is passed explicitly because a String128 parameter is only a pointer here, unlike
  // the array members filled elsewhere.
  CopyUtf8ToUtf16(printed, text, 128);
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getParamValueByString(ParamID id, TChar* text, ParamValue& value) {
  CVST3ParamAdapter* adapter = CoreAdapter(id);
  std::string utf8;
  // The adapter is tested first, so text for other kinds of parameter is not converted at all.
  if (!adapter || !HostTextToUtf8(text, utf8)) return kResultFalse;
  const auto& info = adapter->GetInfo();
  double plain = 0.0;
  const bool parsed = info.GetValueToText()
                          ? info.GetValueToText()->TextToValue(utf8.c_str(), &plain)
                          : Wexel::DataModel::Objects::ParseParamValue(utf8.c_str(), &plain, info.GetType());
  if (!parsed) return kResultFalse;
  // Assigned only after successful parsing; on failure the host's value stays as it was.
  value = adapter->ToNormalized(plain);
  return kResultOk;
}

ParamValue PLUGIN_API CVST3Controller::normalizedParamToPlain(ParamID id, ParamValue value) {
  if (CVST3ParamAdapter* adapter = CoreAdapter(id)) return adapter->ToPlain(value);
  const EParamKind kind = m_layout.KindOf(id);
  // Program parameters span 0 to 127 and are not rounded: 1.0 gives 127, and 0.5 gives 63.5.
  if (kind == EParamKind::kProgram || kind == EParamKind::kProgramChange) return value * 127.0;
  return value;
}

ParamValue PLUGIN_API CVST3Controller::plainParamToNormalized(ParamID id, ParamValue value) {
  if (CVST3ParamAdapter* adapter = CoreAdapter(id)) return adapter->ToNormalized(value);
  const EParamKind kind = m_layout.KindOf(id);
  // The inverse of normalizedParamToPlain: program 127 gives 1.0.
  if (kind == EParamKind::kProgram || kind == EParamKind::kProgramChange) return value / 127.0;
  return value;
}

ParamValue PLUGIN_API CVST3Controller::getParamNormalized(ParamID id) {
  if (CVST3ParamAdapter* adapter = CoreAdapter(id)) return adapter->GetNormalized();
  switch (m_layout.KindOf(id)) {
    case EParamKind::kProgramChange:
      // The arrays start at 0 while the ids start at the base of their kind, so the base is
      // subtracted. KindOf has already placed the id in that range.
      return m_programChangeValues[std::size_t(int(id) - m_layout.ProgramChangeBase())].load();
    case EParamKind::kController:
      return m_controllerValues[std::size_t(int(id) - m_layout.ControllerBase())].load();
    default:
      return 0.0;
  }
}

tresult PLUGIN_API CVST3Controller::setParamNormalized(ParamID id, ParamValue value) {
  m_ui->Serve();
  if (CVST3ParamAdapter* adapter = CoreAdapter(id)) {
    adapter->SetFromHost(value, true);
    return kResultOk;
  }
  switch (m_layout.KindOf(id)) {
    // Accepted but not stored, so getParamNormalized goes on answering 0.0 for it.
    case EParamKind::kProgram:
      return kResultOk;
    case EParamKind::kProgramChange:
      // Kept here only so that getParamNormalized can return it; the core is not told. The same
      // holds for the controller values below.
      m_programChangeValues[std::size_t(int(id) - m_layout.ProgramChangeBase())].store(value);
      return kResultOk;
    case EParamKind::kController:
      m_controllerValues[std::size_t(int(id) - m_layout.ControllerBase())].store(value);
      return kResultOk;
    default:
      return kResultFalse;
  }
}

tresult PLUGIN_API CVST3Controller::setComponentHandler(IComponentHandler* handler) {
  m_ui->HostCalls().SetHandler(handler);
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getMidiControllerAssignment(int32, int16 channel, CtrlNumber controller,
                                                                ParamID& id) {
  // The range check must precede the id calculation, since a channel or controller outside it
  // could give the id of another parameter. The bus index is ignored, so every bus gets the same
  // mapping.
  if (channel < 0 || channel >= kMIDIChannels || controller < 0 || controller >= kControllersPerChannel)
    return kResultFalse;
  id = ParamID(m_layout.ControllerId(channel, controller));
  return kResultTrue;
}

tresult PLUGIN_API CVST3Controller::getUnitInfo(int32 index, UnitInfo& info) {
  if (index < 0 || index >= getUnitCount()) return kResultFalse;
  info = UnitInfo{};
  info.id = index;
  // Unit 0 is the root and carries the factory list. The others are its children, and each uses
  // its own number as its list id.
  if (index == 0) {
    info.parentUnitId = kNoParentUnitId;
    info.programListId = kFactoryList;
    CopyUtf8ToUtf16("Main Unit", info.name);
  } else {
    info.parentUnitId = 0;
    info.programListId = index;
    CopyUtf8ToUtf16("MIDI Program Change", info.name);
  }
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getProgramListInfo(int32 index, ProgramListInfo& info) {
  if (index != 0) return kResultFalse;
  info = ProgramListInfo{};
  info.id = kFactoryList;
  CopyUtf8ToUtf16("Factory Presets", info.name);
  info.programCount = 0;
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getProgramName(ProgramListID list, int32 index, String128 name) {
  // The core is null after Detach, so it is tested before the presets are counted.
  if (list != kFactoryList || !m_core || !name) return kResultFalse;
  if (index < 0 || index >= m_core->GetFactoryPresets().GetCount()) return kResultFalse;
  CopyUtf8ToUtf16("Program", name, 128);
  return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getUnitByBus(MediaType, BusDirection, int32, int32 channel,
                                                 UnitID& unit) {
  if (channel < 0 || channel >= kMIDIChannels) return kResultFalse;
  // Channel 0 maps to unit 1, because unit 0 is the main unit. Media type, direction and bus make
  // no difference.
  unit = channel + 1;
  return kResultOk;
}

void CVST3Controller::NotifyOutputsUpdated() {
  // A notification can arrive after Detach and is then dropped.
  if (!m_component || !m_core) return;
  m_component->RefreshLatency();
  const auto& values = m_core->GetFilter()->GetSecondaryOutputParamValues();
  // Filter values and output adapters are matched by position, so both must keep the same order.
  for (int i = 0; i < m_layout.outputs; ++i) m_outputs->Adapter(i).SetSilently(values.GetAt(i), true);
}

void CVST3Controller::NotifyInputChanged() { m_ui->HostCalls().SetDirty(); }

void CVST3Controller::FlushNotifications() {
  for (int i = 0; i < m_layout.inputs; ++i) m_inputs->Adapter(i).FlushNotifications();
  for (int i = 0; i < m_layout.outputs; ++i) m_outputs->Adapter(i).FlushNotifications();
}

void CVST3Controller::ReportOutputs(IParameterChanges* changes) noexcept {
  if (!changes) return;
  for (int i = 0; i < m_layout.outputs; ++i) {
    CVST3ParamAdapter& adapter = m_outputs->Adapter(i);
    const auto* setting = adapter.GetSetting();
    // An output without a setting is reported. This test comes before TakeReportMark so that an
    // output with automation switched off does not have its mark taken.
    if (setting && !setting->IsAutomationEnabled()) continue;
    if (!adapter.TakeReportMark()) continue;
    int32 index = 0;
    // The host may refuse a queue by returning null. The point goes at offset 0, the start of the
    // block, and index is reused for the point's position, which is not needed afterwards.
    if (IParamValueQueue* queue = changes->addParameterData(adapter.GetId(), index))
      queue->addPoint(0, adapter.GetNormalized(), index);
  }
}

}  // namespace WexelExt::VST3Plugin
