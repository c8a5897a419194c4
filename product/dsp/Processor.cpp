/*
 * Supplies the mappings between the normalised range and plain values, and the default storage and
 * event forwarding that processors inherit. A mapping is a free function that a descriptor holds
 * by pointer and that gets a descriptor back on each call to read its range. Preparation stores
 * the spec first, because the buffer sizes come from it. Parameter values arrive through
 * SetParameterValues or by writing the buffers in place, and ParametersChanged is the hook that
 * follows either. Events travel along routes to other processors, which may forward them in turn.
 */
#include "product/dsp/Processor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Qor::Core {

// With a range of 20 to 120, x = 0 gives 100 * 0.5 + 20 = 70. Nothing is clamped: x beyond -1..+1
// lands outside the range.
float LinearFromNormalised(float x, const ParameterDescriptor& d) {
  return (d.maximum - d.minimum) * ((x + 1.0f) * 0.5f) + d.minimum;
}

// Divides by the width of the range, so maximum must differ from minimum.
float LinearToNormalised(float v, const ParameterDescriptor& d) {
  return (v - d.minimum) / (d.maximum - d.minimum) * 2.0f - 1.0f;
}

float RoundedFromNormalised(float x, const ParameterDescriptor& d) {
  return std::round(LinearFromNormalised(x, d));
}

float UnitFromNormalised(float x, const ParameterDescriptor&) { return (x + 1.0f) * 0.5f; }

float UnitToNormalised(float v, const ParameterDescriptor&) { return 2.0f * v - 1.0f; }

// The middle in amplitude is not the middle in dB: for -20 to 0 dB, a = 0.1 and b = 1, so x = 0
// gives amplitude 0.55, about -5.2 dB.
float DecibelFromNormalised(float x, const ParameterDescriptor& d) {
  const float a = std::pow(10.0f, d.minimum / 20.0f);
  const float b = std::pow(10.0f, d.maximum / 20.0f);
  return 20.0f * std::log10((b - a) * ((x + 1.0f) * 0.5f) + a);
}

float DecibelToNormalised(float v, const ParameterDescriptor& d) {
  const float a = std::pow(10.0f, d.minimum / 20.0f);
  const float b = std::pow(10.0f, d.maximum / 20.0f);
  return (std::pow(10.0f, v / 20.0f) - a) / (b - a) * 2.0f - 1.0f;
}

float PercentFromNormalised(float x, const ParameterDescriptor&) { return (x + 1.0f) * 0.5f * 100.0f; }

float PercentToNormalised(float v, const ParameterDescriptor&) { return v / 100.0f * 2.0f - 1.0f; }

// Both bounds must be positive for the logarithm. 100 to 1600 spans four octaves, so x = 0 lies
// two octaves up, at 400.
float Log2FromNormalised(float x, const ParameterDescriptor& d) {
  const float lo = std::log2(d.minimum);
  const float hi = std::log2(d.maximum);
  return std::exp2(lo + (hi - lo) * (x + 1.0f) / 2.0f);
}

float Log2ToNormalised(float v, const ParameterDescriptor& d) {
  const float lo = std::log2(d.minimum);
  const float hi = std::log2(d.maximum);
  return (std::log2(v) - lo) / (hi - lo) * 2.0f - 1.0f;
}

ParameterDescriptor MakeDescriptor(std::string name, std::string unit, ParameterMapping from,
                                   ParameterMapping to, float minimum, float maximum) {
  ParameterDescriptor d;
  d.name = std::move(name);
  d.unit = std::move(unit);
  d.fromNormalised = from;
  d.toNormalised = to;
  d.minimum = minimum;
  d.maximum = maximum;
  return d;
}

std::uint64_t SettingToCount(double value) noexcept {
  // Also keeps NaN and absurd values from an undefined conversion.
  if (!(value >= 0.5)) return 0;
  if (value > 1.0e9) return 1000000000u;
  return static_cast<std::uint64_t>(std::round(value));
}

// Samples already present keep their values and added ones are zero, so this does not clear a
// reused block.
void SizeBlock(Block& block, std::size_t channels, std::size_t samples) {
  block.resize(channels);
  for (Channel& c : block) {
    c.reserve(samples);
    c.resize(samples);
  }
}

Processor::Processor(std::vector<SettingDescriptor> settingDescriptors, std::vector<double> settings)
    : m_settings(std::move(settings)), m_settingDescriptors(std::move(settingDescriptors)) {}

Processor::Processor(std::size_t numParameters, std::vector<SettingDescriptor> settingDescriptors,
                     std::vector<double> settings)
    : m_settings(std::move(settings)),
      m_parameterValues(numParameters),
      m_settingDescriptors(std::move(settingDescriptors)) {}

Processor::~Processor() = default;

ProcessingSpec Processor::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  m_spec = spec;
  PrepareSideBuffers();
  m_parameterValues.clear();
  m_parameterDescriptors.clear();
  // Assigned directly rather than through SetSettings, so this also sets the count that later
  // SetSettings calls must match.
  m_settings = settings;
  return spec;
}

void Processor::PrepareSideBuffers() {
  m_latencyBuffer.assign(m_spec.maxBlockSize, 0);
  m_auxiliaryBuffer.assign(m_spec.maxBlockSize, 0);
}

void Processor::PrepareBase(std::size_t numParameters, const ProcessingSpec& spec,
                            const std::vector<double>& settings) {
  m_spec = spec;
  m_parameterValues.resize(numParameters);
  for (std::vector<float>& buffer : m_parameterValues) {
    // A buffer holding one value stands for the whole block: keep that meaning when it grows.
    const float fill = buffer.size() == 1 ? buffer[0] : 0.0f;
    buffer.resize(spec.maxBlockSize, fill);
  }
  m_parameterDescriptors.resize(numParameters);
  // Unlike PrepareSideBuffers, resize keeps existing entries, so a latency already written to
  // entry 0 survives another Prepare.
  m_latencyBuffer.resize(spec.maxBlockSize, 0);
  m_auxiliaryBuffer.resize(spec.maxBlockSize, 0);
  // A list of the wrong length leaves the earlier settings in force, so read m_settings
  // afterwards, not the argument.
  SetSettings(settings);
}

void Processor::AppendParametersOf(Processor& inner) {
  for (const ParameterDescriptor& d : inner.GetParameterDescriptors()) m_parameterDescriptors.push_back(d);
  for (const std::vector<float>& values : std::as_const(inner).GetParameterValues()) {
    std::vector<float> copy;
    // Reserved before the copy, so that a one-value buffer can later take a full block of values
    // without allocating.
    copy.reserve(std::max<std::size_t>(m_spec.maxBlockSize, values.size()));
    copy.assign(values.begin(), values.end());
    m_parameterValues.push_back(std::move(copy));
  }
}

// Surplus entries are ignored and parameters without an entry keep their values. Each buffer takes
// the length of its source, so it may shrink to one value.
void Processor::SetParameterValues(const ParameterBuffers& values) {
  const std::size_t n = std::min(values.size(), m_parameterValues.size());
  for (std::size_t i = 0; i < n; ++i) m_parameterValues[i].assign(values[i].begin(), values[i].end());
  ParametersChanged();
}

const ParameterBuffers& Processor::GetParameterValues() const { return m_parameterValues; }

ParameterBuffers& Processor::GetParameterValues() { return m_parameterValues; }

void Processor::ParametersChanged() {}

const std::vector<ParameterDescriptor>& Processor::GetParameterDescriptors() const {
  return m_parameterDescriptors;
}

std::vector<double> Processor::GetSettings() const { return m_settings; }

void Processor::SetSettings(const std::vector<double>& values) {
  if (values.size() == m_settings.size()) m_settings = values;
}

const std::vector<SettingDescriptor>& Processor::GetSettingDescriptors() const {
  return m_settingDescriptors;
}

void Processor::SetContext(void* context) { m_context = context; }

std::vector<std::int32_t>& Processor::GetLatencyBuffer() { return m_latencyBuffer; }

std::vector<std::int32_t>& Processor::GetAuxiliaryBuffer() { return m_auxiliaryBuffer; }

void Processor::SetInputIndex(std::int64_t index) { m_inputIndex = index; }

void Processor::SetOutputIndex(std::int64_t index) { m_outputIndex = index; }

std::uint64_t Processor::GetNumInputs() const { return 1; }

std::uint64_t Processor::GetNumOutputs() const { return 1; }

bool Processor::HandleEvent(const Event::Msg& event) {
  bool result = false;
  for (const EventRoute& route : m_eventRoutes) {
    if (std::find(route.types.begin(), route.types.end(), event.type) != route.types.end() &&
        route.target != nullptr) {
      // Every matching route is called, even after one returned true; true followed by false gives
      // false.
      result = route.target->HandleEvent(event);
    }
  }
  return result;
}

void Processor::AddEventRoute(Processor* target, const std::vector<std::int32_t>& types) {
  for (EventRoute& route : m_eventRoutes) {
    if (route.target != target) continue;
    for (std::int32_t t : types) {
      // Adding types 2 and 3 to a route holding 1 and 2 leaves 1, 2, 3. One route per target means
      // that an event reaches it once per HandleEvent call here.
      if (std::find(route.types.begin(), route.types.end(), t) == route.types.end()) route.types.push_back(t);
    }
    return;
  }
  m_eventRoutes.push_back(EventRoute{target, types});
}

}  // namespace Qor::Core
