// Shared pieces of the synthesizer engine tests: one cache folder for the whole run (so the
// waveform tables are generated once) and a voice with its own parameter set and content.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SynthTestSupport.h"
#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/shared/SynthParSet.h"
#include "product/engines/synth/voice/SynthVoice.h"

namespace SynthTest {

// A private temporary cache folder shared by every test of the run.
inline const std::string& CacheFolder() {
  static TempDir dir;
  return dir.Path();
}

// Content for a rate, primed from the shared cache folder, reused across tests.
inline Qor::Synth::SynthContent& SharedContent(float rate) {
  static std::vector<std::unique_ptr<Qor::Synth::SynthContent>> contents;
  for (auto& c : contents)
    if (c->SampleRate() == rate) return *c;
  contents.push_back(std::make_unique<Qor::Synth::SynthContent>(rate, 1));
  contents.back()->PrimeContent(CacheFolder().c_str(), Qor::Synth::CacheMode::kReading);
  contents.back()->Reserve(8192);
  return *contents.back();
}

// One voice and the settings it reads.
struct VoiceRig {
  explicit VoiceRig(float rate = 44100.0f, int channels = 2) : rate(rate), channels(channels) {
    parSet.osc2Gain = 0.0f;
    parSet.osc1Ratio = 1.0f;
    parSet.osc2Ratio = 1.0f;
  }
  // Builds the voice from the current settings and starts a note (velocity 0..1).
  Qor::Synth::SynthVoice& Start(float frequency, float velocity = 1.0f) {
    voice = std::make_unique<Qor::Synth::SynthVoice>(rate, channels, &parSet, &SharedContent(rate), &random);
    voice->Reset();
    voice->Start(frequency, velocity);
    return *voice;
  }
  // A new voice's first render call is silent: its gain smoothers take their first step in it.
  // Renders that call (one 32-sample chunk, as the engine's first chunk).
  void Warm() { Render(32); }
  // Renders n samples as one block into fresh buffers; returns the render result.
  int Render(int n) {
    left.assign(std::size_t(n), 0.0f);
    right.assign(std::size_t(n), 0.0f);
    float* out[2] = {left.data(), right.data()};
    voice->SetRenderPosition(n, 0);
    return voice->Render(out, n);
  }

  float rate;
  int channels;
  Qor::Synth::ParSet parSet;
  Qor::Synth::SynthRandom random;
  std::unique_ptr<Qor::Synth::SynthVoice> voice;
  std::vector<float> left, right;
};

}  // namespace SynthTest
