// A hosted audio processor for tests and benchmarks of the hosting code: it copies its inputs
// to its outputs, echoes its MIDI input to its MIDI output and records what it was given.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "audio/dsp/IOConfiguration.h"
#include "plugin/AudioPlugin.h"

namespace TestKit {

class CNoParams : public Wexel::Audio::Plugin::IParamList {
 public:
  std::int32_t GetCount() const override { return 0; }
  const Wexel::DataModel::ICaptureParam& GetAt(int) const override { std::abort(); }
  Wexel::DataModel::ICaptureParam& GetAt(int) override { std::abort(); }
};

class CIdentityProcessor : public Wexel::Audio::Plugin::IAudioProcessor {
 public:
  explicit CIdentityProcessor(int channels)
      : m_info(channels, channels), m_current(channels, channels, "Main") {}
  const Wexel::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
  const Wexel::Audio::DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return m_current; }
  std::int32_t GetTailSize() override { return tail; }
  std::int32_t GetLatency() override { return latency; }
  void Setup(double sampleRate, const Wexel::Audio::DSP::FilterSetup& setup) override {
    rate = sampleRate;
    record = setup;
  }
  void Start() override {}
  void Process(const Wexel::Audio::DSP::FilterProcessData& block) override {
    if (recording) frames.push_back(block.sampleCount);
    transport = block.transport;
    if (inspect) inspect(block);
    for (int c = 0; c < block.inputs->GetCount() && c < block.outputs->GetCount(); ++c) {
      const float* in = block.inputs->GetAt(c).GetReadSamples();
      float* out = block.outputs->GetAt(c).GetWriteSamples();
      for (int i = 0; i < block.sampleCount; ++i) out[i] = in[i];
    }
    if (block.inputEvents) {
      for (int i = 0; i < block.inputEvents->GetCount(); ++i) {
        if (recording) eventTimes.push_back(block.inputEvents->GetAt(i).GetTime());
        if (block.midiOutput) block.midiOutput->SendEvent(block.inputEvents->GetAt(i));
      }
    }
  }
  void Stop() override {}
  void SetBypass(bool) override {}
  bool IsBypassed() const override { return false; }
  Wexel::Core::IEventProvider* GetBypassEvents() override { return nullptr; }
  Wexel::Audio::Plugin::IParamList& GetParams() override { return m_params; }
  const Wexel::Audio::Plugin::IConstParamList& GetConstParams() const override { return m_params; }
  void SetParamValue(std::int32_t, double) override {}

  // Off for blocks that must not allocate.
  bool recording = true;
  std::int32_t tail = 0, latency = 0;
  double rate = 0;
  Wexel::Audio::DSP::FilterSetup record;
  std::vector<std::int32_t> frames;
  std::vector<double> eventTimes;
  // The last block's transport: valid only inside the block, so tests look at it in inspect.
  const Wexel::Audio::DSP::ITransportInfo* transport = nullptr;
  std::function<void(const Wexel::Audio::DSP::FilterProcessData&)> inspect;

 private:
  Wexel::Audio::DSP::CProcessInfo m_info;
  Wexel::Audio::DSP::CIOConfiguration m_current;
  CNoParams m_params;
};

}  // namespace TestKit
