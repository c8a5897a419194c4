#include "plugin/MIDIController.h"

#include <cstring>

#include "core/CharString.h"

namespace Wexel::Audio::Plugin {

namespace {

const char* const kCurveNames[kMIDICurveCount] = {"Log3", "Log2",   "Log1", "Log0",   "Square Root",
                                                  "Log",  "Linear", "Exp",  "Square", "Exp0",
                                                  "Exp1", "Exp2",   "Exp3"};
const char* const kTypeNames[kMIDITypeCount] = {"CC", "NoteOnOff", "Note"};
const char* const kTriggerTypeNames[2] = {"CC", "NoteOn"};

const char* NameAt(const char* const* names, int count, int index) noexcept {
  return index >= 0 && index < count ? names[index] : nullptr;
}

// Reads a name and finds it (exact, case-sensitive) in the table; false when the key
// is missing or the name is not there, index untouched then.
// Reads into a shared field: stored only when the read succeeds.
bool ReadField(const Serialization::IReadDataStream& stream, const char* key,
               TSharedField<std::int32_t>& field) {
  std::int32_t value = field;
  if (!stream.ReadInt(key, value)) return false;
  field = value;
  return true;
}
bool ReadField(const Serialization::IReadDataStream& stream, const char* key, TSharedField<bool>& field) {
  bool value = field;
  if (!stream.ReadBool(key, value)) return false;
  field = value;
  return true;
}
bool ReadField(const Serialization::IReadDataStream& stream, const char* key, TSharedField<double>& field) {
  double value = field;
  if (!stream.ReadDouble(key, value)) return false;
  field = value;
  return true;
}

bool ReadName(const Serialization::IReadDataStream& stream, const char* key, const char* const* names,
              int count, TSharedField<std::int32_t>& index) {
  char* text = nullptr;
  if (!stream.ReadString(key, text)) return false;
  Core::CCharString name;
  name.Attach(text);
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(names[i], name.CStr()) == 0) {
      index = i;
      return true;
    }
  }
  return false;
}

}  // namespace

const char* MIDICurveName(int curve) noexcept { return NameAt(kCurveNames, kMIDICurveCount, curve); }
const char* MIDITypeName(int type) noexcept { return NameAt(kTypeNames, kMIDITypeCount, type); }

// --- CMIDICCSetting ---

CMIDICCSetting::CMIDICCSetting(bool automationEnabled) noexcept
    : m_automationEnabled(automationEnabled), m_automationDefault(automationEnabled) {}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other) noexcept
    : m_automationEnabled(false), m_automationDefault(false) {
  *this = other;
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other)
    : m_channel(other.GetChannel()),
      m_number(other.GetNumber()),
      m_midiEnabled(other.IsMIDIEnabled()),
      m_automationEnabled(other.IsAutomationEnabled()),
      m_automationDefault(false),
      m_min(other.GetMin()),
      m_max(other.GetMax()),
      m_curve(other.GetCurve()),
      m_type(other.GetType()) {}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other) noexcept {
  m_channel = other.m_channel;
  m_number = other.m_number;
  m_midiEnabled = other.m_midiEnabled;
  m_automationEnabled = other.m_automationEnabled;
  m_automationDefault = other.m_automationDefault;
  m_min = other.m_min;
  m_max = other.m_max;
  m_curve = other.m_curve;
  m_type = other.m_type;
  return *this;
}

template <class V>
void CMIDICCSetting::Change(TSharedField<V>& field, V value) {
  if (V(field) == value) return;
  field = value;
  m_changed.Notify();
}

void CMIDICCSetting::SetMIDIEnabled(bool enabled) { Change(m_midiEnabled, enabled); }
void CMIDICCSetting::SetType(int type) { Change(m_type, std::int32_t(type)); }
void CMIDICCSetting::SetChannel(int channel) { Change(m_channel, std::int32_t(channel)); }
void CMIDICCSetting::SetNumber(int number) { Change(m_number, std::int32_t(number)); }
void CMIDICCSetting::SetAutomationEnabled(bool enabled) { Change(m_automationEnabled, enabled); }
void CMIDICCSetting::SetCurve(int curve) { Change(m_curve, std::int32_t(curve)); }
void CMIDICCSetting::SetMin(double value) { Change(m_min, value); }
void CMIDICCSetting::SetMax(double value) { Change(m_max, value); }

bool CMIDICCSetting::SameExposedFields(const CMIDICCSetting& other) const noexcept {
  return GetChannel() == other.GetChannel() && GetNumber() == other.GetNumber() &&
         IsMIDIEnabled() == other.IsMIDIEnabled() && IsAutomationEnabled() == other.IsAutomationEnabled() &&
         GetMin() == other.GetMin() && GetMax() == other.GetMax() && GetCurve() == other.GetCurve() &&
         GetType() == other.GetType();
}

bool CMIDICCSetting::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("channel", m_channel);
  ok = stream.WriteInt("version", 3) && ok;
  ok = stream.WriteInt("number", m_number) && ok;
  ok = stream.WriteBool("midiEnabled", m_midiEnabled) && ok;
  ok = stream.WriteBool("automationEnabled", m_automationEnabled) && ok;
  const char* curve = MIDICurveName(m_curve);
  ok = (curve ? stream.WriteString("curve", curve) : false) && ok;
  ok = stream.WriteDouble("min", m_min) && ok;
  ok = stream.WriteDouble("max", m_max) && ok;
  const char* type = MIDITypeName(m_type);
  ok = (type ? stream.WriteString("type", type) : false) && ok;
  return ok;
}

bool CMIDICCSetting::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const CMIDICCSetting before(*this);
  const bool current = stream.GetStreamFlag();
  std::int32_t version = 0;
  bool ok = stream.ReadInt("version", version);
  ok = ReadField(stream, "channel", m_channel) && ok;
  ok = ReadField(stream, "number", m_number) && ok;
  if (version >= 3 || current) {
    ok = ReadField(stream, "midiEnabled", m_midiEnabled) && ok;
    ok = ReadField(stream, "automationEnabled", m_automationEnabled) && ok;
  } else {
    ok = ReadField(stream, "enabled", m_midiEnabled) && ok;
    m_automationEnabled = m_automationDefault;
  }
  m_curve = kMIDICurveLinear;
  ok = ReadName(stream, "curve", kCurveNames, kMIDICurveCount, m_curve) && ok;
  ok = ReadField(stream, "min", m_min) && ok;
  ok = ReadField(stream, "max", m_max) && ok;
  if (version >= 2 || current) ok = ReadName(stream, "type", kTypeNames, kMIDITypeCount, m_type) && ok;
  if (!SameExposedFields(before)) m_changed.Notify();
  return ok;
}

// --- CMIDIActionTriggerSetting ---

CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other) {
  *this = other;
}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const IMIDIActionTriggerSetting& other) {
  m_type = other.GetType();
  m_channel = other.GetChannel();
  m_number = other.GetNumber();
  m_midiEnabled = other.IsMIDIEnabled();
  return *this;
}

template <class V>
void CMIDIActionTriggerSetting::Change(TSharedField<V>& field, V value) {
  if (V(field) == value) return;
  field = value;
  m_changed.Notify();
}

void CMIDIActionTriggerSetting::SetMIDIEnabled(bool enabled) { Change(m_midiEnabled, enabled); }
void CMIDIActionTriggerSetting::SetType(int type) { Change(m_type, std::int32_t(type)); }
void CMIDIActionTriggerSetting::SetChannel(int channel) { Change(m_channel, std::int32_t(channel)); }
void CMIDIActionTriggerSetting::SetNumber(int number) { Change(m_number, std::int32_t(number)); }

bool CMIDIActionTriggerSetting::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("channel", m_channel);
  ok = stream.WriteInt("number", m_number) && ok;
  ok = stream.WriteBool("midiEnabled", m_midiEnabled) && ok;
  const char* type = NameAt(kTriggerTypeNames, 2, m_type);
  ok = (type ? stream.WriteString("type", type) : false) && ok;
  return ok;
}

bool CMIDIActionTriggerSetting::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const std::int32_t type = m_type, channel = m_channel, number = m_number;
  const bool enabled = m_midiEnabled;
  bool ok = ReadField(stream, "channel", m_channel);
  ok = ReadField(stream, "number", m_number) && ok;
  ok = ReadField(stream, "midiEnabled", m_midiEnabled) && ok;
  ok = ReadName(stream, "type", kTriggerTypeNames, 2, m_type) && ok;
  if (type != m_type || channel != m_channel || number != m_number || enabled != m_midiEnabled)
    m_changed.Notify();
  return ok;
}

// --- CMIDICCMessage ---

MIDICCMessageData CMIDICCMessage::GetMessage() const {
  System::CLockScope hold(m_lock);
  return m_data;
}

void CMIDICCMessage::Set(const MIDICCMessageData& data, bool force) {
  bool changed;
  {
    System::CLockScope hold(m_lock);
    changed =
        force || data.channel != m_data.channel || data.number != m_data.number || data.value != m_data.value;
    if (changed) m_data = data;
  }
  if (changed) m_changed.Notify();
  m_received.Notify();
}

// One field of the stored message replaced; the others kept.
void CMIDICCMessage::SetChannel(int channel) {
  MIDICCMessageData data = GetMessage();
  data.channel = channel;
  Set(data, false);
}
void CMIDICCMessage::SetNumber(int number) {
  MIDICCMessageData data = GetMessage();
  data.number = number;
  Set(data, false);
}
void CMIDICCMessage::SetValue(int value) {
  MIDICCMessageData data = GetMessage();
  data.value = value;
  Set(data, false);
}
void CMIDICCMessage::CopyFrom(const IConstMIDICCMessage& source, bool force) {
  Set(source.GetMessage(), force);
}

// --- CMIDIController ---

CMIDIController::CMIDIController(int inputCount, int outputCount) {
  m_inputs.SetCount(inputCount > 0 ? inputCount : 0);
  m_outputs.SetCount(outputCount > 0 ? outputCount : 0);
}

}  // namespace Wexel::Audio::Plugin
