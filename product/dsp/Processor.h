// The processor interface of the product's signal-processing library: construction settings,
// per-block parameter buffers, in-place multichannel processing and event routing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "product/dsp/Event.h"

namespace Qor::Core {

// A block: outer index channel, inner index sample. All channels have the same length.
using Channel = std::vector<float>;
using Block = std::vector<Channel>;
// One buffer per parameter: one value for the whole block, or one value per sample.
using ParameterBuffers = std::vector<std::vector<float>>;

struct ProcessingSpec {
  double sampleRate = 0.0;
  std::uint64_t numChannels = 0;
  std::uint64_t maxBlockSize = 0;
};

struct SettingDescriptor {
  std::string name;
  std::string unit;
};

struct ParameterDescriptor;
// Maps between the normalised domain -1..+1 and plain values.
using ParameterMapping = float (*)(float value, const ParameterDescriptor& descriptor);

struct ParameterDescriptor {
  std::string name;
  std::string unit;
  ParameterMapping fromNormalised = nullptr;
  ParameterMapping toNormalised = nullptr;
  float minimum = 0.0f;  // plain value at -1
  float maximum = 0.0f;  // plain value at +1
};

// Standard mapping pairs (single precision). Rounded values round halves away from zero.
float LinearFromNormalised(float x, const ParameterDescriptor& d);
float LinearToNormalised(float v, const ParameterDescriptor& d);
float RoundedFromNormalised(float x, const ParameterDescriptor& d);
// Ignores minimum and maximum: 0..1.
float UnitFromNormalised(float x, const ParameterDescriptor& d);
float UnitToNormalised(float v, const ParameterDescriptor& d);
// Linear in amplitude between 10^(minimum/20) and 10^(maximum/20), values in dB.
float DecibelFromNormalised(float x, const ParameterDescriptor& d);
float DecibelToNormalised(float v, const ParameterDescriptor& d);
// 0..100 %, ignoring minimum and maximum.
float PercentFromNormalised(float x, const ParameterDescriptor& d);
float PercentToNormalised(float v, const ParameterDescriptor& d);
// Equal steps of log2 frequency between minimum and maximum.
float Log2FromNormalised(float x, const ParameterDescriptor& d);
float Log2ToNormalised(float v, const ParameterDescriptor& d);

ParameterDescriptor MakeDescriptor(std::string name, std::string unit, ParameterMapping from,
                                   ParameterMapping to, float minimum, float maximum);

class Processor;

// Events of the listed type codes are forwarded to target (not owned; outlives the route).
struct EventRoute {
  Processor* target = nullptr;
  std::vector<std::int32_t> types;
};

// Base of every processor. Lifecycle: construct with settings, Prepare (allocates every
// buffer for maxBlockSize samples and numChannels channels), then per block write parameter
// values, select ports where the processor has several, and Process. Process works in place
// and returns the block that holds the output (the argument or buffers the processor owns,
// valid until its next call); it never allocates for blocks within the prepared spec.
class Processor {
 public:
  Processor(std::vector<SettingDescriptor> settingDescriptors, std::vector<double> settings);
  Processor(std::size_t numParameters, std::vector<SettingDescriptor> settingDescriptors,
            std::vector<double> settings);
  Processor(const Processor&) = default;
  Processor& operator=(const Processor&) = default;
  virtual ~Processor();

  // Base: stores spec, sizes the latency and auxiliary buffers, clears parameters and
  // descriptors and takes settings whatever their count. Overrides start with PrepareBase.
  virtual ProcessingSpec Prepare(ProcessingSpec spec, const std::vector<double>& settings);
  virtual Block* Process(Block* block) noexcept = 0;
  // Copies values[i] into parameter buffer i, then calls ParametersChanged.
  virtual void SetParameterValues(const ParameterBuffers& values);
  virtual const ParameterBuffers& GetParameterValues() const;
  // Write in place, then call ParametersChanged.
  virtual ParameterBuffers& GetParameterValues();
  virtual void ParametersChanged();
  virtual const std::vector<ParameterDescriptor>& GetParameterDescriptors() const;
  virtual std::vector<double> GetSettings() const;
  // Replaces the settings only when values has as many entries as the current settings.
  virtual void SetSettings(const std::vector<double>& values);
  virtual const std::vector<SettingDescriptor>& GetSettingDescriptors() const;
  virtual void SetContext(void* context);
  // Entry 0 is the latency in samples.
  virtual std::vector<std::int32_t>& GetLatencyBuffer();
  virtual std::vector<std::int32_t>& GetAuxiliaryBuffer();
  // Port selection; -1 means none (no new input on this visit / output not used).
  virtual void SetInputIndex(std::int64_t index);
  virtual void SetOutputIndex(std::int64_t index);
  virtual std::uint64_t GetNumInputs() const;
  virtual std::uint64_t GetNumOutputs() const;
  // Forwards along the event routes; returns the last called target's result, false if none.
  virtual bool HandleEvent(const Event::Msg& event);

  // Registers target for the given type codes, merging with an existing route to it.
  void AddEventRoute(Processor* target, const std::vector<std::int32_t>& types);
  const std::vector<EventRoute>& GetEventRoutes() const { return m_eventRoutes; }
  const std::vector<std::int32_t>& GetHandledEventTypes() const { return m_handledEventTypes; }
  const ProcessingSpec& GetSpec() const { return m_spec; }

 protected:
  // Common first step of Prepare: stores spec, sizes numParameters buffers of maxBlockSize
  // (kept values stay) and as many descriptors, sizes the side buffers and takes settings of
  // the right count.
  void PrepareBase(std::size_t numParameters, const ProcessingSpec& spec,
                   const std::vector<double>& settings);
  // Sizes the latency and auxiliary buffers to maxBlockSize zeros.
  void PrepareSideBuffers();
  // Appends copies of another processor's descriptors and parameter buffers (composites),
  // with room for maxBlockSize values each.
  void AppendParametersOf(Processor& inner);

  // Value of parameter p at sample i: entry 0 when the buffer holds one value (or, against
  // the rules, fewer than the block), 0 when it holds none.
  float ParameterAt(std::size_t p, std::size_t i) const noexcept {
    const std::vector<float>& b = m_parameterValues[p];
    if (i < b.size() && b.size() != 1) return b[i];
    return b.empty() ? 0.0f : b[0];
  }

  ProcessingSpec m_spec;
  std::vector<double> m_settings;
  ParameterBuffers m_parameterValues;
  void* m_context = nullptr;
  std::vector<std::int32_t> m_latencyBuffer;
  std::vector<std::int32_t> m_auxiliaryBuffer;
  std::vector<ParameterDescriptor> m_parameterDescriptors;
  std::vector<SettingDescriptor> m_settingDescriptors;
  std::int64_t m_inputIndex = 0;
  std::int64_t m_outputIndex = 0;
  std::vector<std::int32_t> m_handledEventTypes;
  std::vector<EventRoute> m_eventRoutes;
};

// A setting used as a count: rounded to the nearest integer (halves away from zero), never
// below 0.
std::uint64_t SettingToCount(double value) noexcept;

// Sizes a block to channels x samples without giving back capacity.
void SizeBlock(Block& block, std::size_t channels, std::size_t samples);

}  // namespace Qor::Core
