// The input/output configurations of a hosted VST3 plug-in: the default one from its bus
// descriptions, then every one it accepts when probed with candidate speaker arrangements,
// each kept with the arrangement record that sets the plug-in up for it.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/dsp/IOConfiguration.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace Wexel::Audio::VST3Host {

// For every audio bus, input buses first: whether it is active and its arrangement.
struct CArrangementRecord {
  std::vector<std::uint8_t> active;
  std::vector<Steinberg::Vst::SpeakerArrangement> arrangements;
};

class CVST3BusConfigurations {
 public:
  // Discovers the configurations; the last arrangement probed stays set on the plug-in.
  void Build(Steinberg::Vst::IComponent& component, Steinberg::Vst::IAudioProcessor& processor);

  DSP::CProcessInfo& GetProcessInfo() noexcept { return m_info; }
  const DSP::CProcessInfo& GetProcessInfo() const noexcept { return m_info; }
  // One per configuration, in the order of the list.
  const std::vector<CArrangementRecord>& GetRecords() const noexcept { return m_records; }
  std::int32_t GetInputBusCount() const noexcept { return m_inputs; }
  std::int32_t GetOutputBusCount() const noexcept { return m_outputs; }
  std::int32_t GetEventInputCount() const noexcept { return m_eventInputs; }
  std::int32_t GetEventOutputCount() const noexcept { return m_eventOutputs; }

 private:
  void AddDefault();
  void Probe();
  void AddConfigurations(const std::vector<Steinberg::Vst::SpeakerArrangement>& inputs,
                         const std::vector<Steinberg::Vst::SpeakerArrangement>& outputs,
                         std::int32_t activeInputs, std::int32_t activeOutputs);
  DSP::CIOConfiguration MakeConfiguration(std::int32_t inputBuses, std::int32_t outputBuses);

  Steinberg::Vst::IComponent* m_component = nullptr;
  Steinberg::Vst::IAudioProcessor* m_processor = nullptr;
  DSP::CProcessInfo m_info;
  std::vector<CArrangementRecord> m_records;
  std::int32_t m_inputs = 0;
  std::int32_t m_outputs = 0;
  std::int32_t m_eventInputs = 0;
  std::int32_t m_eventOutputs = 0;
};

}  // namespace Wexel::Audio::VST3Host
