// The base class of signal-processing filters: implements the filter interface once
// around protected hooks. A derived filter supplies Clone, GetProductInfo and
// GetProcessInfo, fills (or overrides) its description lists, and does its work in
// OnPrepare (allocate for the stored rate and setup), OnReset (clear running state)
// and ProcessBlock. The base stores the setup, chooses the current configuration,
// tracks the tail after the input falls silent (feeding silence while it sounds and
// skipping blocks afterwards), and answers defaults for everything else.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProperties.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"

namespace Wexel::Audio::DSP {

// Storage of a description list. Descriptions cannot be copy-assigned, so each one
// is created in place and kept where it is while the list grows or shrinks.
template <class E>
class TDescriptionStorage {
 public:
  explicit TDescriptionStorage(int count = 0) { Resize(count, false); }
  TDescriptionStorage(const TDescriptionStorage&) = delete;
  TDescriptionStorage& operator=(const TDescriptionStorage&) = delete;

  void Resize(int count, bool) {
    const std::size_t wanted = count > 0 ? std::size_t(count) : 0;
    while (m_items.size() > wanted) m_items.pop_back();
    while (m_items.size() < wanted) m_items.push_back(std::make_unique<E>());
  }
  int GetCount() const noexcept { return int(m_items.size()); }
  E& operator[](int index) noexcept { return *m_items[std::size_t(index)]; }
  const E& operator[](int index) const noexcept { return *m_items[std::size_t(index)]; }

 private:
  std::vector<std::unique_ptr<E>> m_items;
};

// A list of descriptions shown as the read-only vector of interface I.
template <class E, class I>
using TDescriptionList =
    CoreUtilities::TDynamicCollection<E, I, Containers::IConstVector<I>, TDescriptionStorage<E>>;

class CBaseCoreDSPFilter : public virtual IFilter {
 public:
  using ParamInfos = TDescriptionList<DataModel::Objects::CParamInfo, DataModel::IConstParamInfo>;
  using StringInfos = TDescriptionList<DataModel::Objects::CStringInfo, DataModel::IConstStringInfo>;
  using CurveInfos = TDescriptionList<DataModel::Objects::CCurveInfo, DataModel::IConstCurveInfo>;
  using SurfaceInfos = TDescriptionList<DataModel::Objects::CSurfaceInfo, DataModel::IConstSurfaceInfo>;
  using CustomPropertyInfos =
      TDescriptionList<DataModel::Objects::CCustomPropertyInfo, DataModel::IConstCustomPropertyInfo>;

  CBaseCoreDSPFilter() = default;
  CBaseCoreDSPFilter(const CBaseCoreDSPFilter&) = delete;
  CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;
  ~CBaseCoreDSPFilter() override = default;

  // Stores the setup, resolves the channel counts against the chosen configuration,
  // calls OnSetup with whether anything changed, hands the defaults to SetInputValues
  // when asked, restarts tail tracking and calls OnReset.
  void Setup(double sampleRate, const FilterSetup& setup) override;
  void Reserved3() override {}

  const IConstParamInfos& GetInputParamInfos() const override { return m_inputParams; }
  const IConstStringInfos& GetInputStringInfos() const override { return m_inputStrings; }
  const IConstCurveInfos& GetInputCurveInfos() const override { return m_inputCurves; }
  const IConstSurfaceInfos& GetInputSurfaceInfos() const override { return m_inputSurfaces; }
  const IConstCustomPropertyInfos& GetInputCustomPropertyInfos() const override {
    return m_inputCustomProperties;
  }
  // Calls OnInputParamsChanged when any input parameter is marked changed.
  void SetInputValues(const IConstFilterProperties& properties) override;

  // The configuration at the stored index, else the process info itself.
  const IIOConfiguration* GetCurrentIOConfiguration() const override;
  std::int32_t GetTailSize() const override { return m_tailSize; }
  std::int32_t GetLatency() const override { return m_latency; }
  // The tail still sounds, the filter always processes, or it accepts the block's events.
  bool NeedsProcessing(const FilterProcessData& data) const override;
  void Process(const FilterProcessData& data) noexcept override;
  // Runs the filter on silent inputs while it needs processing; otherwise skips the
  // block: forwards the value changes, clears the outputs and returns false.
  bool ProcessSilentInput(const FilterProcessData& data) noexcept override;
  void Reset() override { OnReset(); }
  bool HandlesBypass() const override { return false; }
  void SetProcessingFlag(bool bypassed) override { m_processingFlag = bypassed; }
  bool GetBypassOption1() const override { return false; }
  bool GetBypassOption2() const override { return false; }

  Serialization::ISerializable* GetPersistentState() override { return nullptr; }
  void UpdatePersistentState() override {}
  void OnDeferredUpdate() override {}
  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
  void RunUpdate() override {
    OnUpdateBegin();
    OnUpdateEnd();
  }
  void RefreshOutputs() override {}

  const IConstParamInfos& GetSecondaryOutputParamInfos() const override { return m_secondaryOutputParams; }
  const IConstParamsValues& GetSecondaryOutputParamValues() const override;
  const IConstParamInfos& GetOutputParamInfos() const override { return m_outputParams; }
  const IConstParamsValues& GetOutputParamValues() const override;
  const IConstStringInfos& GetOutputStringInfos() const override { return m_outputStrings; }
  const IConstStringValues& GetOutputStringValues() const override;
  const IConstDirtyFlags& GetOutputStringsDirty() const override;
  const IConstCurveInfos& GetOutputCurveInfos() const override { return m_outputCurves; }
  const IConstCurveValues& GetOutputCurveValues() const override;
  const IConstDirtyFlags& GetOutputCurvesDirty() const override;
  const IConstSurfaceInfos& GetOutputSurfaceInfos() const override { return m_outputSurfaces; }
  const IConstSurfaceValues& GetOutputSurfaceValues() const override;
  const IConstDirtyFlags& GetOutputSurfacesDirty() const override;
  const IConstCustomPropertyInfos& GetOutputCustomPropertyInfos() const override {
    return m_outputCustomProperties;
  }
  const IConstCustomPropertyValues& GetOutputCustomPropertyValues() const override;
  const IConstDirtyFlags& GetOutputCustomPropertiesDirty() const override;
  void* Reserved44() override { return nullptr; }
  std::int32_t FindOutputIndex(std::int32_t, const char*, std::int32_t) const override { return -1; }

  double GetSampleRate() const noexcept { return m_sampleRate; }
  std::int32_t GetInputChannels() const noexcept { return m_inputChannels; }
  std::int32_t GetOutputChannels() const noexcept { return m_outputChannels; }
  std::int32_t GetMaxBlockSize() const noexcept { return m_maxBlockSize; }
  bool GetProcessingFlag() const noexcept { return m_processingFlag; }
  std::int64_t GetSilentSamples() const noexcept { return m_silentSamples; }

 protected:
  // The hooks, with harmless defaults.
  virtual void OnInputParamsChanged(const IConstParamsValues& values) { (void)values; }
  virtual void OnBlockSkipped(std::int32_t sampleCount) noexcept { (void)sampleCount; }
  virtual void OnUpdateBegin() {}
  virtual void OnUpdateEnd() {}
  virtual std::int32_t GetIOConfigurationIndex() const { return m_ioConfigurationIndex; }
  virtual void OnPrepare(const FilterSetup& setup, bool changed) {
    (void)setup;
    (void)changed;
  }
  virtual void OnSetup(const FilterSetup& setup, bool changed) { OnPrepare(setup, changed); }
  virtual void OnReset() {}
  virtual void ProcessBlock(const FilterProcessData& data) noexcept { (void)data; }
  virtual bool IsAlwaysProcessing() const { return false; }
  virtual bool AcceptsEvents() const { return false; }
  virtual void OnBeforeProcess(const IConstAudioStreams& inputs, IAudioStreams& outputs,
                               std::int32_t sampleCount,
                               const IConstFilterPropertiesVariations* variations) noexcept {
    (void)inputs;
    (void)outputs;
    (void)sampleCount;
    (void)variations;
  }

  double m_sampleRate = 0;
  std::int32_t m_tailSize = 0;
  std::int32_t m_latency = 0;
  bool m_processingFlag = false;
  std::int32_t m_inputChannels = 0;
  std::int32_t m_outputChannels = 0;
  ParamInfos m_inputParams;
  StringInfos m_inputStrings;
  CurveInfos m_inputCurves;
  SurfaceInfos m_inputSurfaces;
  CustomPropertyInfos m_inputCustomProperties;
  ParamInfos m_secondaryOutputParams;
  ParamInfos m_outputParams;
  StringInfos m_outputStrings;
  CurveInfos m_outputCurves;
  SurfaceInfos m_outputSurfaces;
  CustomPropertyInfos m_outputCustomProperties;
  std::int64_t m_silentSamples = 0;
  bool m_processedAudio = false;
  std::int32_t m_ioConfigurationIndex = -1;
  std::int32_t m_maxBlockSize = 0;
};

}  // namespace Wexel::Audio::DSP
