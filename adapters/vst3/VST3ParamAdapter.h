// One plug-in parameter as the host sees it: the core binds its parameter to this object
// like to any live parameter, and the object translates both ways: host values (0..1)
// become plain values through the parameter's automation range and curve; plain values
// and edit gestures from the plug-in become the host's begin, perform and end edits.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "adapters/AdapterArray.h"
#include "adapters/HostEditBracket.h"
#include "adapters/vst3/VST3HostCalls.h"
#include "core/Collections.h"
#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/MIDICCSetting.h"
#include "datamodel/ParamInfo.h"

namespace WexelExt::VST3Plugin {

class CVST3ParamAdapter : public virtual Wexel::DataModel::ICaptureParam {
 public:
  // host: where edits go; null for output parameters, which only the block reports.
  // The setting (the automation range and curve) belongs to the core and outlives this.
  CVST3ParamAdapter(const Wexel::DataModel::IConstParamInfo& info,
                    const Wexel::Audio::Plugin::IMIDICCSetting* setting, Steinberg::Vst::ParamID id,
                    CVST3HostCalls* host);
  CVST3ParamAdapter(const CVST3ParamAdapter&) = delete;
  CVST3ParamAdapter& operator=(const CVST3ParamAdapter&) = delete;

  // The live-value face, for the core and the editor (never the audio thread).
  Wexel::Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  double GetValue() const override { return m_plain.load(std::memory_order_acquire); }
  // Stores the value; a real change becomes one perform-edit and one notification.
  void SetValue(double value) override;
  void SetValueLocked(double value) override { SetValue(value); }
  void SetValueFromText(const char* text) override;
  Wexel::Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Wexel::Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_edit.IsCapturing(); }
  // One capture per gesture however often it is called; the host's begin-edit comes with the
  // gesture's first change, and its end-edit only after one.
  void BeginCapture() override;
  void EndCapture() override;
  const Wexel::DataModel::IConstParamInfo& GetInfo() const override { return m_info; }
  const Wexel::DataModel::IConstParamInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override;

  // The host's side.
  Steinberg::Vst::ParamID GetId() const noexcept { return m_id; }
  const Wexel::Audio::Plugin::IMIDICCSetting* GetSetting() const noexcept { return m_setting; }
  double ToNormalized(double plain) const;
  double ToPlain(double normalized) const;
  double GetNormalized() const noexcept { return m_normalized.load(std::memory_order_acquire); }
  double GetDefaultNormalized() const { return ToNormalized(m_info.GetDefaultValue()); }
  // A value from the host; the host is not told. On the audio thread (notify false) the
  // change is only marked, and FlushNotifications tells the listeners later.
  void SetFromHost(double normalized, bool notify);
  // A value the host is not told about (outputs without automation).
  void SetSilently(double plain, bool notify);
  // Tells the listeners about a change marked on the audio thread.
  void FlushNotifications();
  // Whether the value changed since the block last reported it (outputs), clearing the mark.
  bool TakeReportMark() noexcept { return m_reportMark.exchange(false); }

 private:
  // Stores plain and normalized values; true when the plain value changed.
  bool Store(double plain, double normalized) noexcept;

  Wexel::DataModel::Objects::CParamInfo m_info;
  const Wexel::Audio::Plugin::IMIDICCSetting* m_setting;
  Steinberg::Vst::ParamID m_id;
  CVST3HostCalls* m_host;
  std::atomic<double> m_plain{0.0};
  std::atomic<double> m_normalized{0.0};
  WexelExt::CHostEditBracket m_edit;
  std::atomic<bool> m_notifyPending{false};
  std::atomic<bool> m_reportMark{false};
  mutable Wexel::System::CMTEventProvider m_valueChanged;
  mutable Wexel::System::CMTEventProvider m_beginCapture;
  mutable Wexel::System::CMTEventProvider m_endCapture;
};

// The adapters of one side (inputs or outputs), shown to the core as its value list.
class CVST3ParamAdapters : public Wexel::Containers::IVector<Wexel::DataModel::ICaptureParam> {
 public:
  // One adapter per description, identifiers from firstId; settings index by index
  // (null where the core has none).
  CVST3ParamAdapters(const Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo>& infos,
                     const Wexel::Containers::IConstVector<Wexel::Audio::Plugin::IMIDICCSetting>* settings,
                     Steinberg::Vst::ParamID firstId, CVST3HostCalls* host);

  std::int32_t GetCount() const override { return std::int32_t(m_adapters.size()); }
  const Wexel::DataModel::ICaptureParam& GetAt(int index) const override {
    return m_adapters[std::size_t(index)];
  }
  Wexel::DataModel::ICaptureParam& GetAt(int index) override { return m_adapters[std::size_t(index)]; }
  CVST3ParamAdapter& Adapter(int index) noexcept { return m_adapters[std::size_t(index)]; }
  const CVST3ParamAdapter& Adapter(int index) const noexcept { return m_adapters[std::size_t(index)]; }

 private:
  WexelExt::TAdapterArray<CVST3ParamAdapter> m_adapters;
};

}  // namespace WexelExt::VST3Plugin
