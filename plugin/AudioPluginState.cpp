#include "plugin/AudioPluginState.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "core/Path.h"
#include "core/ThreadRole.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "math/Function.h"
#include "plugin/ValueCollectionSerializers.h"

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

}  // namespace

CAudioPluginState::CAudioPluginState(const PluginDescription& description, IStaticSettings* settings,
                                     const char* formatName)
    : CAudioPluginPresets(description, settings, formatName), m_history(this) {
  m_history.SetMaxSteps(m_options.undoLevels);
}

// --- Writing ---

void CAudioPluginState::WriteMIDISettings(IWriteDataStream& stream, bool& ok) const {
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

bool CAudioPluginState::SerializeTo(IWriteDataStream& stream) const {
  const EContext context = ContextOf(stream.GetAttributes());
  const bool preset = context == EContext::kPreset;
  bool ok = stream.WriteInt("version", kStateVersion);
  if (m_options.exposeIOConfiguration && !preset && context != EContext::kInit)
    stream.WriteInt("selectedIOConfig", m_selectedIOConfig.GetValue());
  if (!preset) WritePresetKeys(stream, ok);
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

bool CAudioPluginState::WritePluginState(IWriteDataStream& stream) const {
  if (!m_options.stateSavingEnabled) return true;
  return SerializeTo(stream);
}

// --- Reading ---

void CAudioPluginState::ReadMIDISettings(const IReadDataStream& stream) {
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

// Refused before anything changes: a document that is no plug-in state (neither a
// version nor parameters), a version this reader does not know, an integer key that is
// not wholly an integer, or parameter values that do not read.
bool CAudioPluginState::IsAcceptableState(const IReadDataStream& stream) const {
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
bool CAudioPluginState::AreSettingsAcceptable(const IReadDataStream& stream) const {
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

bool CAudioPluginState::DeSerializeFrom(const IReadDataStream& stream) {
#if WEXEL_THREAD_CHECKS
  // The editor takes its own lock as a load begins, and reads the current preset under it.
  if (HoldsPresetsLock()) System::ThreadRoleViolation("a state was applied under the presets lock");
#endif
  // The editor hears of every load, also of one that is refused.
  if (m_gui) m_gui->BeginStateLoad();
  if (IsAcceptableState(stream)) return ReadAcceptedState(stream);
  if (m_gui) m_gui->EndStateLoad();
  return false;
}

bool CAudioPluginState::ReadAcceptedState(const IReadDataStream& stream) {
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
  if (!presetLike) ReadPresetKeys(stream);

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
