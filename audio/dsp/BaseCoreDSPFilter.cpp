/*
 * Drives a filter through setup and through blocks of audible or silent input, leaving the signal
 * work to ProcessBlock. Setup settles the configuration and channel counts and resets the tail
 * state. Process marks that audio has been seen and restarts the count of silent samples;
 * ProcessSilentInput advances that count and runs the filter until its tail has passed, then only
 * clears the outputs. Parameter changes still reach the filter during skipped blocks. The output
 * getters at the end supply empty defaults.
 */
#include "audio/dsp/BaseCoreDSPFilter.h"

#include <algorithm>
#include <limits>

#include "audio/dsp/AudioStreamFunctions.h"

namespace Wexel::Audio::DSP {

void CBaseCoreDSPFilter::Setup(double sampleRate, const FilterSetup& setup) {
  const double previousRate = m_sampleRate;
  const std::int32_t previousIndex = m_ioConfigurationIndex;
  const std::int32_t previousInputs = m_inputChannels;
  const std::int32_t previousOutputs = m_outputChannels;
  const std::int32_t previousBlock = m_maxBlockSize;

  m_ioConfigurationIndex = setup.ioConfigurationIndex;
  m_inputChannels = setup.inputChannels;
  m_outputChannels = setup.outputChannels;
  const IIOConfiguration* configuration = GetCurrentIOConfiguration();
  const std::int32_t inputs = configuration ? configuration->GetInputs().GetCount() : 0;
  const std::int32_t outputs = configuration ? configuration->GetOutputs().GetCount() : 0;
  // A negative request takes all channels of the configuration and a larger one is cut: with 2
  // inputs, both -1 and 6 give 2. Without a configuration the counts become 0.
  if (m_inputChannels < 0) m_inputChannels = inputs;
  if (m_outputChannels < 0) m_outputChannels = outputs;
  m_inputChannels = std::min(m_inputChannels, inputs);
  m_outputChannels = std::min(m_outputChannels, outputs);
  m_sampleRate = sampleRate;
  m_maxBlockSize = setup.maxBlockSize;

  // Compares the counts after limiting, so asking for 6 and later 8 of 2 available channels is no
  // change.
  const bool changed = m_sampleRate != previousRate || m_ioConfigurationIndex != previousIndex ||
                       m_inputChannels != previousInputs || m_outputChannels != previousOutputs ||
                       m_maxBlockSize != previousBlock;
  OnSetup(setup, changed);
  // Defaults are applied after OnSetup has seen the new format and before OnReset. They pass
  // through SetInputValues, so they take effect only where a parameter is flagged dirty.
  if (setup.applyDefaultValues) {
    CFilterProperties defaults;
    defaults.ResetToDefaults(*this);
    SetInputValues(defaults);
  }
  // From here silent input has no tail to play out until Process receives samples again.
  m_silentSamples = 0;
  m_processedAudio = false;
  OnReset();
}

// One dirty parameter is enough to hand over the whole set of values, once per call; with none
// dirty the filter is not told anything.
void CBaseCoreDSPFilter::SetInputValues(const IConstFilterProperties& properties) {
  const IConstDirtyFlags& flags = properties.GetDirtyFlags(kParameterKind);
  for (std::int32_t i = 0; i < flags.GetCount(); ++i) {
    if (flags.GetAt(i).IsDirty()) {
      OnInputParamsChanged(properties.GetParamValues());
      return;
    }
  }
}

const IIOConfiguration* CBaseCoreDSPFilter::GetCurrentIOConfiguration() const {
  const IProcessInfo* info = GetProcessInfo();
  if (!info) return nullptr;
  const std::int32_t index = GetIOConfigurationIndex();
  const IIOConfigurations& list = info->GetIOConfigurations();
  // An index of -1 or beyond the list falls back to the process info, which is itself a
  // configuration.
  if (index != -1 && index >= 0 && index < list.GetCount()) return &list.GetAt(index);
  return info;
}

bool CBaseCoreDSPFilter::NeedsProcessing(const FilterProcessData& data) const {
  // A negative tail never ends. With a tail of 1000 and blocks of 256, the count is 0, 256, 512
  // and 768 on four processed blocks, and at 1024 this test stops asking for more.
  if (m_processedAudio) {
    const std::int32_t tail = GetTailSize();
    if (tail < 0 || m_silentSamples < tail) return true;
  }
  if (IsAlwaysProcessing()) return true;
  return data.inputEvents && AcceptsEvents() && data.inputEvents->GetCount() > 0;
}

void CBaseCoreDSPFilter::Process(const FilterProcessData& data) noexcept {
  // Even an empty block restarts the tail count, but only one with samples marks audio as
  // processed.
  m_silentSamples = 0;
  if (data.sampleCount > 0) m_processedAudio = true;
  if (data.inputs && data.outputs)
    OnBeforeProcess(*data.inputs, *data.outputs, data.sampleCount, data.propertyVariations);
  ProcessBlock(data);
}

// Returns true when ProcessBlock ran, false when the block was skipped or there are no outputs.
bool CBaseCoreDSPFilter::ProcessSilentInput(const FilterProcessData& data) noexcept {
  if (!data.outputs) return false;
  if (NeedsProcessing(data)) {
    m_silentSamples += data.sampleCount;
    const IIOConfiguration* configuration = GetCurrentIOConfiguration();
    // The silent inputs live on the stack, so ProcessBlock must not keep a pointer to them after
    // it returns.
    CEmptyStreams silence(configuration ? configuration->GetInputs().GetCount() : 0, data.sampleCount);
    OnBeforeProcess(silence, *data.outputs, data.sampleCount, data.propertyVariations);
    FilterProcessData silent = data;
    silent.inputs = &silence;
    ProcessBlock(silent);
    return true;
  }
  // The start values go in before the skip and the end values after it, so an idle filter still
  // follows its parameters.
  if (data.propertyVariations) SetInputValues(data.propertyVariations->GetStartProperties());
  OnBlockSkipped(data.sampleCount);
  ClearAudioStreams(*data.outputs, data.sampleCount);
  // Stops the count short of the 64-bit limit; a wrap to a negative number would look like an
  // unfinished tail.
  if (m_silentSamples <= std::numeric_limits<std::int64_t>::max() - data.sampleCount)
    m_silentSamples += data.sampleCount;
  if (data.propertyVariations) SetInputValues(data.propertyVariations->GetEndProperties());
  return false;
}

namespace {

// The shared empty containers of filters without outputs.
template <class T>
const T& Empty() {
  // One object per type, built on first use and shared by all filters, so the returned references
  // stay valid after the call.
  static const T empty;
  return empty;
}

using EmptyDirty = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, IConstDirtyFlags>;

}  // namespace

const IConstParamsValues& CBaseCoreDSPFilter::GetSecondaryOutputParamValues() const {
  return Empty<CParamsValues>();
}
const IConstParamsValues& CBaseCoreDSPFilter::GetOutputParamValues() const { return Empty<CParamsValues>(); }
const IConstStringValues& CBaseCoreDSPFilter::GetOutputStringValues() const {
  return Empty<Containers::ValueVector<const char*, Core::CCharString>>();
}
const IConstDirtyFlags& CBaseCoreDSPFilter::GetOutputStringsDirty() const { return Empty<EmptyDirty>(); }
const IConstCurveValues& CBaseCoreDSPFilter::GetOutputCurveValues() const {
  return Empty<Containers::TPointersValueVector<Math::IFunction>>();
}
const IConstDirtyFlags& CBaseCoreDSPFilter::GetOutputCurvesDirty() const { return Empty<EmptyDirty>(); }
const IConstSurfaceValues& CBaseCoreDSPFilter::GetOutputSurfaceValues() const {
  return Empty<Containers::TPointersValueVector<Math::IBinaryFunction>>();
}
const IConstDirtyFlags& CBaseCoreDSPFilter::GetOutputSurfacesDirty() const { return Empty<EmptyDirty>(); }
const IConstCustomPropertyValues& CBaseCoreDSPFilter::GetOutputCustomPropertyValues() const {
  return Empty<Containers::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue>>();
}
const IConstDirtyFlags& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirty() const {
  return Empty<EmptyDirty>();
}

}  // namespace Wexel::Audio::DSP
