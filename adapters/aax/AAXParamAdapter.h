// The live values the plug-in core exchanges with an AAX host: one adapter per core parameter,
// the framework's capture object on one side and one AAX parameter on the other. Host changes
// reach the core as value notifications; plug-in changes reach the host as automation; edit
// gestures become touch and release; output values are shown without automation.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapters/AdapterArray.h"
#include "adapters/HostEditBracket.h"
#include "core/Collections.h"
#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/ParamInfo.h"

namespace WexelExt::AAXPlugin {

class CAAXPluginParameter;

// The 32-bit step a host's normalised value falls on.
std::int64_t AAXNormalizedStep(double normalized) noexcept;

class CAAXPluginParamAdapter final : public virtual Wexel::DataModel::ICaptureParam {
 public:
  CAAXPluginParamAdapter() = default;
  CAAXPluginParamAdapter(const CAAXPluginParamAdapter&) = delete;
  CAAXPluginParamAdapter& operator=(const CAAXPluginParamAdapter&) = delete;

  // A copy of the core's description, at its default, named prefix + name.
  void Fill(const Wexel::DataModel::IConstParamInfo& info, const char* prefix);
  void SetIdentifier(const char* id) { m_identifier = id; }
  const std::string& GetIdentifier() const noexcept { return m_identifier; }

  Wexel::Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  double GetValue() const override { return m_value.load(std::memory_order_acquire); }
  // A change from the plug-in: the host records it through the AAX parameter.
  void SetValue(double value) override { Set(value, true, true); }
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

  // A host change of the normalised value (from the AAX parameter).
  void OnHostNormalizedValue(double normalized);
  // An output value shown to the host without automation. From a block, listeners hear of
  // it at the next FlushNotifications, since the audio thread notifies nobody.
  void SetOutputValue(double value, bool fromBlock = false) { Set(value, false, !fromBlock); }
  // The block's form of SetValue.
  void SetValueFromBlock(double value) { Set(value, true, false); }
  void FlushNotifications();

  void SetParameter(CAAXPluginParameter* parameter) noexcept { m_parameter.store(parameter); }
  CAAXPluginParameter* GetParameter() const noexcept { return m_parameter.load(); }
  // While a state loads on that thread, its changes reach the host as values only: no touch,
  // no recorded value, no release (hosts in touch or latch mode would write automation).
  void SetRestoringThread(std::thread::id thread) noexcept { m_restoringThread.store(thread); }

 private:
  bool IsRestoring() const noexcept { return m_restoringThread.load() == std::this_thread::get_id(); }
  void Set(double value, bool automate, bool notifyNow);

  std::atomic<CAAXPluginParameter*> m_parameter{nullptr};
  Wexel::DataModel::Objects::CParamInfo m_info;
  mutable Wexel::System::CMTEventProvider m_valueChanged;
  mutable Wexel::System::CMTEventProvider m_beginCapture;
  mutable Wexel::System::CMTEventProvider m_endCapture;
  WexelExt::CHostEditBracket m_edit;
  std::atomic<std::thread::id> m_restoringThread{};
  std::atomic<double> m_value{0.0};
  std::atomic<bool> m_notifyPending{false};
  std::string m_identifier;
};

// The adapters of one side as the core's value list; sized once by FillFromCore.
class CAAXPluginParamsAdapter : public Wexel::Containers::IVector<Wexel::DataModel::ICaptureParam> {
 public:
  void FillFromCore(const Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo>& infos,
                    const char* prefix);

  std::int32_t GetCount() const override { return std::int32_t(m_adapters.size()); }
  const Wexel::DataModel::ICaptureParam& GetAt(int index) const override {
    return m_adapters[std::size_t(index)];
  }
  Wexel::DataModel::ICaptureParam& GetAt(int index) override { return m_adapters[std::size_t(index)]; }
  CAAXPluginParamAdapter& Adapter(int index) noexcept { return m_adapters[std::size_t(index)]; }
  const CAAXPluginParamAdapter& Adapter(int index) const noexcept { return m_adapters[std::size_t(index)]; }
  void FlushNotifications();
  void SetRestoringThread(std::thread::id thread) noexcept;

 private:
  WexelExt::TAdapterArray<CAAXPluginParamAdapter> m_adapters;
};

// The output side: the core takes both sides as lists of the same kind; the host never writes
// these.
using CAAXPluginConstParamsAdapter = CAAXPluginParamsAdapter;

}  // namespace WexelExt::AAXPlugin
