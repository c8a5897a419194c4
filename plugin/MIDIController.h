// MIDI assignments of one plug-in instance: one record per input parameter and per
// output value, the two preset-step triggers and the last controller message.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "datamodel/MIDICCSetting.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::Plugin {

// Stored names of the response curves; the index is the position ("Linear" is 6).
inline constexpr int kMIDICurveCount = 13;
inline constexpr int kMIDICurveLinear = 6;
const char* MIDICurveName(int curve) noexcept;
// Stored names of the message types: "CC", "NoteOnOff", "Note".
inline constexpr int kMIDITypeCount = 3;
const char* MIDITypeName(int type) noexcept;

// A field the audio thread reads while another thread may write it: each access is
// one relaxed atomic load or store, so a reader sees either value, never a torn one.
template <class T>
class TSharedField {
 public:
  TSharedField(T value = T()) noexcept : m_value(value) {}  // NOLINT: converts like T
  TSharedField(const TSharedField& other) noexcept : m_value(T(other)) {}
  TSharedField& operator=(const TSharedField& other) noexcept {
    m_value.store(T(other), std::memory_order_relaxed);
    return *this;
  }
  TSharedField& operator=(T value) noexcept {
    m_value.store(value, std::memory_order_relaxed);
    return *this;
  }
  operator T() const noexcept { return m_value.load(std::memory_order_relaxed); }

 private:
  std::atomic<T> m_value;
};

class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable {
 public:
  // automationEnabled also becomes the value that records older than the
  // "automationEnabled" key read as.
  explicit CMIDICCSetting(bool automationEnabled = false) noexcept;
  CMIDICCSetting(const CMIDICCSetting& other) noexcept;
  // The eight exposed fields; the automation default becomes false.
  explicit CMIDICCSetting(const IMIDICCSetting& other);
  // Copies the value fields without firing events.
  CMIDICCSetting& operator=(const CMIDICCSetting& other) noexcept;

  void SetMIDIEnabled(bool enabled) override;
  bool IsMIDIEnabled() const override { return m_midiEnabled; }
  int GetType() const override { return m_type; }
  void SetType(int type) override;
  int GetChannel() const override { return m_channel; }
  void SetChannel(int channel) override;
  int GetNumber() const override { return m_number; }
  void SetNumber(int number) override;
  void SetAutomationEnabled(bool enabled) override;
  bool IsAutomationEnabled() const override { return m_automationEnabled; }
  int GetCurve() const override { return m_curve; }
  void SetCurve(int curve) override;
  double GetMin() const override { return m_min; }
  void SetMin(double value) override;
  double GetMax() const override { return m_max; }
  void SetMax(double value) override;
  Core::IEventProvider& GetChangedEvents() override { return m_changed; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  template <class V>
  void Change(TSharedField<V>& field, V value);
  bool SameExposedFields(const CMIDICCSetting& other) const noexcept;

  TSharedField<std::int32_t> m_channel = 0;
  TSharedField<std::int32_t> m_number = 0;
  TSharedField<bool> m_midiEnabled = false;
  TSharedField<bool> m_automationEnabled;
  bool m_automationDefault;
  TSharedField<double> m_min = 0.0;
  TSharedField<double> m_max = 0.0;
  TSharedField<std::int32_t> m_curve = kMIDICurveLinear;
  TSharedField<std::int32_t> m_type = 0;
  System::CMTEventProvider m_changed;
};

// The record of an input parameter: offered to automation by default.
class CInputMIDICCSetting : public CMIDICCSetting {
 public:
  CInputMIDICCSetting() noexcept : CMIDICCSetting(true) {}
  CInputMIDICCSetting(const CInputMIDICCSetting&) noexcept = default;
  CInputMIDICCSetting& operator=(const CInputMIDICCSetting&) noexcept = default;
};

class IMIDIActionTriggerSetting {
 public:
  virtual void SetMIDIEnabled(bool enabled) = 0;
  virtual bool IsMIDIEnabled() const = 0;
  // 0 "CC", 1 "NoteOn".
  virtual int GetType() const = 0;
  virtual void SetType(int type) = 0;
  virtual int GetChannel() const = 0;
  virtual void SetChannel(int channel) = 0;
  virtual int GetNumber() const = 0;
  virtual void SetNumber(int number) = 0;
  virtual Core::IEventProvider& GetChangedEvents() = 0;
  virtual ~IMIDIActionTriggerSetting() = default;
};

class CMIDIActionTriggerSetting : public virtual IMIDIActionTriggerSetting,
                                  public virtual Serialization::ISerializable {
 public:
  CMIDIActionTriggerSetting() noexcept = default;
  explicit CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other);
  CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other)
      : CMIDIActionTriggerSetting(static_cast<const IMIDIActionTriggerSetting&>(other)) {}
  CMIDIActionTriggerSetting& operator=(const IMIDIActionTriggerSetting& other);

  void SetMIDIEnabled(bool enabled) override;
  bool IsMIDIEnabled() const override { return m_midiEnabled; }
  int GetType() const override { return m_type; }
  void SetType(int type) override;
  int GetChannel() const override { return m_channel; }
  void SetChannel(int channel) override;
  int GetNumber() const override { return m_number; }
  void SetNumber(int number) override;
  Core::IEventProvider& GetChangedEvents() override { return m_changed; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  template <class V>
  void Change(TSharedField<V>& field, V value);

  TSharedField<std::int32_t> m_type = 0;
  TSharedField<std::int32_t> m_channel = 0;
  TSharedField<std::int32_t> m_number = 0;
  TSharedField<bool> m_midiEnabled = false;
  System::CMTEventProvider m_changed;
};

struct MIDICCMessageData {
  std::int32_t channel = 0;
  std::int32_t number = 0;
  std::int32_t value = 0;
};

class IConstMIDICCMessage {
 public:
  // The three fields of one message, read together while another thread may store the next.
  virtual MIDICCMessageData GetMessage() const = 0;
  virtual int GetChannel() const = 0;
  virtual int GetNumber() const = 0;
  virtual int GetValue() const = 0;
  virtual Core::IEventProvider& GetChangedEvents() = 0;
  virtual Core::IEventProvider& GetReceivedEvents() = 0;
  virtual ~IConstMIDICCMessage() = default;
};

// Every setter fires the received events; the changed events only when a number
// changes or force is set.
class IMIDICCMessage : public virtual IConstMIDICCMessage {
 public:
  virtual void SetChannel(int channel) = 0;
  virtual void SetNumber(int number) = 0;
  virtual void SetValue(int value) = 0;
  virtual void CopyFrom(const IConstMIDICCMessage& source, bool force) = 0;
};

// The fields are stored and read under a lock of their own (never on the audio thread),
// so a reader never mixes two messages; the events fire outside it.
class CMIDICCMessage : public virtual IMIDICCMessage {
 public:
  MIDICCMessageData GetMessage() const override;
  int GetChannel() const override { return GetMessage().channel; }
  int GetNumber() const override { return GetMessage().number; }
  int GetValue() const override { return GetMessage().value; }
  Core::IEventProvider& GetChangedEvents() override { return m_changed; }
  Core::IEventProvider& GetReceivedEvents() override { return m_received; }
  void SetChannel(int channel) override;
  void SetNumber(int number) override;
  void SetValue(int value) override;
  void CopyFrom(const IConstMIDICCMessage& source, bool force) override;
  void Set(const MIDICCMessageData& data, bool force);

 private:
  mutable System::CCriticalSection m_lock;
  MIDICCMessageData m_data;
  System::CMTEventProvider m_changed;
  System::CMTEventProvider m_received;
};

class IMIDIController {
 public:
  virtual bool IsMIDIOutForInputParamsEnabled() const = 0;
  virtual void SetMIDIOutForInputParamsEnabled(bool enabled) = 0;
  virtual const Containers::IConstVector<IMIDICCSetting>& GetInputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetInputCCSettings() = 0;
  virtual const Containers::IConstVector<IMIDICCSetting>& GetOutputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() = 0;
  virtual const IMIDIActionTriggerSetting& GetNextPresetTrigger() const = 0;
  virtual IMIDIActionTriggerSetting& GetNextPresetTrigger() = 0;
  virtual const IMIDIActionTriggerSetting& GetPreviousPresetTrigger() const = 0;
  virtual IMIDIActionTriggerSetting& GetPreviousPresetTrigger() = 0;
  virtual IMIDICCMessage& GetLastMessage() = 0;
  virtual ~IMIDIController() = default;
};

using CInputMIDICCSettings = CoreUtilities::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting>;
using COutputMIDICCSettings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;

class CMIDIController : public virtual IMIDIController {
 public:
  CMIDIController(int inputCount, int outputCount);

  bool IsMIDIOutForInputParamsEnabled() const override { return m_midiOutForInputParams; }
  void SetMIDIOutForInputParamsEnabled(bool enabled) override { m_midiOutForInputParams = enabled; }
  const Containers::IConstVector<IMIDICCSetting>& GetInputCCSettings() const override { return m_inputs; }
  Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return m_inputs; }
  const Containers::IConstVector<IMIDICCSetting>& GetOutputCCSettings() const override { return m_outputs; }
  Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return m_outputs; }
  const IMIDIActionTriggerSetting& GetNextPresetTrigger() const override { return m_next; }
  IMIDIActionTriggerSetting& GetNextPresetTrigger() override { return m_next; }
  const IMIDIActionTriggerSetting& GetPreviousPresetTrigger() const override { return m_previous; }
  IMIDIActionTriggerSetting& GetPreviousPresetTrigger() override { return m_previous; }
  IMIDICCMessage& GetLastMessage() override { return m_lastMessage; }
  // For the holder; the controller never fires it.
  Core::IEventProvider& GetEvents() { return m_events; }

 private:
  CInputMIDICCSettings m_inputs;
  COutputMIDICCSettings m_outputs;
  CMIDIActionTriggerSetting m_next;
  CMIDIActionTriggerSetting m_previous;
  CMIDICCMessage m_lastMessage;
  Core::CEventProvider m_events;
  bool m_midiOutForInputParams = false;
};

}  // namespace Wexel::Audio::Plugin
