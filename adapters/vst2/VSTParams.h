// The plug-in's parameters as a VST2 host sees them: one flat list of indices with normalised
// values. Index 0 is "Bypass", then the filter's inputs, then its outputs. Each index is an
// adapter the core binds like any live parameter: host values become plain values through the
// parameter's controller setting (range and curve); plain values and edit gestures from the
// plug-in become the host's begin-edit, automate and end-edit calls.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "adapters/AdapterArray.h"
#include "adapters/HostEditBracket.h"
#include "adapters/vst2/VSTHostCalls.h"
#include "core/Collections.h"
#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/MIDICCSetting.h"
#include "datamodel/ParamInfo.h"
#include "platform/vst2/VSTEffectBase.h"

namespace WexelExt::VSTPlugin {

class CVSTParamAdapter : public virtual Wexel::DataModel::ICaptureParam {
 public:
  // The setting belongs to the core and outlives the adapter; null maps linearly over the
  // parameter's range.
  CVSTParamAdapter(Wexel::Vst2::CVstEffectBase& effect, CVSTHostCalls& hostCalls,
                   const Wexel::DataModel::IConstParamInfo& info,
                   const Wexel::Audio::Plugin::IMIDICCSetting* setting, int index);
  CVSTParamAdapter(const CVSTParamAdapter&) = delete;
  CVSTParamAdapter& operator=(const CVSTParamAdapter&) = delete;

  // --- The live-value face, for the core and the editor ---
  Wexel::Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  double GetValue() const override { return m_value.load(std::memory_order_acquire); }
  // A value from the plug-in: inside an edit (and unless a state is loading) the host records it.
  void SetValue(double value) override;
  void SetValueLocked(double value) override { SetValue(value); }
  void SetValueFromText(const char* text) override;
  Wexel::Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Wexel::Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_edit.IsCapturing(); }
  void BeginCapture() override;
  void EndCapture() override;
  const Wexel::DataModel::IConstParamInfo& GetInfo() const override { return m_info; }
  const Wexel::DataModel::IConstParamInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override;

  // --- The host's face ---
  float GetNormalized() const noexcept { return m_normalized.load(std::memory_order_acquire); }
  // A value from the host; the host is not told. Listeners hear of it at once on the
  // user-interface thread, elsewhere at the next FlushNotifications.
  void SetNormalized(float normalized);
  // Sets the value without recording automation.
  void SetValueAndNotify(double value);
  // The block's forms of SetValue and SetValueAndNotify: listeners hear of the change later.
  void SetValueFromBlock(double value);
  void SetValueAndNotifyFromBlock(double value);
  // Opens an edit once from the block; listeners hear of it later.
  void BeginCaptureFromBlock();
  void FlushNotifications();
  void SetHostNotify(bool on) noexcept { m_hostNotify.store(on); }

  double ToNormalized(double plain) const;
  double ToPlain(double normalized) const;
  // The description's text of a plain value (no unit).
  void ValueText(double plain, char* text, std::size_t size) const;
  // The description's reading of a text; false when it cannot read it.
  bool TextToValue(const char* text, double& plain) const;
  const Wexel::Audio::Plugin::IMIDICCSetting* GetSetting() const noexcept { return m_setting; }
  int GetIndex() const noexcept { return m_index; }

 private:
  // Stores both forms; true when the plain value changed.
  bool Store(double plain, float normalized) noexcept;
  void Changed(bool now);
  void Set(double value, bool record, bool notifyNow);

  Wexel::Vst2::CVstEffectBase& m_effect;
  CVSTHostCalls& m_hostCalls;
  Wexel::DataModel::Objects::CParamInfo m_info;
  const Wexel::Audio::Plugin::IMIDICCSetting* m_setting;
  int m_index;
  std::atomic<double> m_value{0.0};
  std::atomic<float> m_normalized{0.0f};
  WexelExt::CHostEditBracket m_edit;
  std::atomic<bool> m_hostNotify{true};
  std::atomic<bool> m_notifyPending{false};
  std::atomic<bool> m_beginPending{false};
  mutable Wexel::System::CMTEventProvider m_valueChanged;
  mutable Wexel::System::CMTEventProvider m_beginCapture;
  mutable Wexel::System::CMTEventProvider m_endCapture;
};

// The adapters of one side, shown to the core as its value list; built once, never resized.
class CVSTParamsAdapter : public Wexel::Containers::IVector<Wexel::DataModel::ICaptureParam> {
 public:
  // One adapter per description, VST2 indices from firstIndex; settings index by index (null
  // where the core has none).
  CVSTParamsAdapter(Wexel::Vst2::CVstEffectBase& effect, CVSTHostCalls& hostCalls,
                    const Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo>& infos,
                    const Wexel::Containers::IConstVector<Wexel::Audio::Plugin::IMIDICCSetting>* settings,
                    int firstIndex);

  std::int32_t GetCount() const override { return std::int32_t(m_adapters.size()); }
  const Wexel::DataModel::ICaptureParam& GetAt(int index) const override {
    return m_adapters[std::size_t(index)];
  }
  Wexel::DataModel::ICaptureParam& GetAt(int index) override { return m_adapters[std::size_t(index)]; }
  CVSTParamAdapter& Adapter(int index) noexcept { return m_adapters[std::size_t(index)]; }
  const CVSTParamAdapter& Adapter(int index) const noexcept { return m_adapters[std::size_t(index)]; }
  void SetHostNotify(bool on) noexcept;
  void FlushNotifications();

 private:
  WexelExt::TAdapterArray<CVSTParamAdapter> m_adapters;
};

}  // namespace WexelExt::VSTPlugin
