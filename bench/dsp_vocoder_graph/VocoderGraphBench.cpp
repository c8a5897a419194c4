// Real-time factor and allocations of the vocoder processor graph per variant and block size
// at 48 kHz stereo, and the resident memory of one pitch quantiser.
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "Bench.h"
#include "DspTestKit.h"
#include "product/dsp/BrutalPitchQuantizerDelayMorph.h"
#include "product/dsp/BrutalPitchQuantizerSynth.h"
#include "product/dsp/SolvaraVocoder.h"

namespace {

using Qor::Core::Block;

constexpr double kRate = 48000;
constexpr double kSeconds = 4.0;

struct Variant {
  const char* name;
  float params[10];  // formant, hf, unvoiced, expand, post, traces, tone, mode, drive, compressor bypass
  bool switching;    // an algorithm change (repeated Prepare) every 100 blocks
};

const Variant kVariants[] = {
    {"bank_a", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
    {"bank_b", {0, 0, 0, 0, 0, 0, 0, 1, 0, 1}, false},
    {"bank_a_all_stages", {2, 1, 1, 0.5f, 0, 0.6f, 0.4f, 0, 4, 0}, false},
    {"bank_b_all_stages", {-2, 1, 1, 0.5f, 1, 0.6f, 0.4f, 1, 4, 0}, false},
    {"switching_every_100_blocks", {0, 1, 0.5f, 0.3f, 0, 0.3f, 0.2f, 0, 2, 0}, true},
};

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void RunVariant(const Variant& v, std::size_t block, const std::vector<float>& voice,
                const std::vector<float>& carrier) {
  auto vocoder = std::make_unique<Qor::SolvaraVocoder>();
  const Qor::Core::ProcessingSpec spec{kRate, 2, block};
  auto setParams = [&](float mode) {
    auto& buffers = vocoder->GetParameterValues();
    for (int i = 0; i < 10; ++i) buffers[i].assign(1, v.params[i]);
    buffers[7].assign(1, mode);
    vocoder->ParametersChanged();
  };
  vocoder->Prepare(spec, {});
  setParams(v.params[7]);
  Block c(2, std::vector<float>(block)), m(2, std::vector<float>(block));
  const std::size_t blocks = voice.size() / block;
  std::size_t allocations = 0;
  float mode = v.params[7];
  double sink = 0;
  auto pass = [&]() {
    TestKit::AllocationScope scope;
    for (std::size_t b = 0; b < blocks; ++b) {
      if (v.switching && b % 100 == 99) {
        vocoder->Prepare(spec, {});
        mode = 1.0f - mode;
      }
      setParams(mode);
      for (int ch = 0; ch < 2; ++ch) {
        c[ch].assign(carrier.begin() + b * block, carrier.begin() + (b + 1) * block);
        m[ch].assign(voice.begin() + b * block, voice.begin() + (b + 1) * block);
      }
      vocoder->SetInputIndex(0);
      vocoder->Process(&c);
      vocoder->SetInputIndex(1);
      sink += (*vocoder->Process(&m))[0][0];
    }
    allocations += scope.Count();
  };
  pass();  // warm-up, also counted: nothing may allocate after Prepare
  const double seconds = Bench::TimeBest(3, pass);
  Bench::Keep(sink);
  const double audio = static_cast<double>(blocks * block) / kRate;
  const double rtf = seconds / audio;
  Bench::Line line("vocoder_graph_" + std::string(v.name) + "_block" + std::to_string(block));
  line.Add("rtf", rtf)
      .Add("x_realtime", 1.0 / rtf)
      .Add("allocs", static_cast<double>(allocations) / static_cast<double>(4 * blocks));
  if (v.switching) {
    // Cost of one repeated Prepare (the allocation-free reset), in microseconds.
    const double reset = Bench::TimeBest(20, [&]() { vocoder->Prepare(spec, {}); });
    line.Add("reset_us", reset * 1e6);
  }
}

void PitchQuantiserMemory() {
  const double before = ResidentMb();
  auto q = std::make_unique<Qor::BrutalPitchQuantizerSynth>();
  q->Prepare({kRate, 1, 1024}, {});
  const double after = ResidentMb();
  // Ring sizes per voice: the full length the algorithm counts with, and what is stored.
  const auto* generator =
      dynamic_cast<const Qor::BrutalPitchQuantizerDelayMorph*>(q->GetSynth().GetVoice(0).generator.get());
  const double voices = static_cast<double>(q->GetSynth().GetNumVoices());
  const double mb = 4.0 / (1024.0 * 1024.0);
  Bench::Line("pitch_quantiser_memory_48k")
      .Add("mem_mb", after - before)
      .Add("full_rings_mb", voices * static_cast<double>(generator->GetRingLength()) * mb)
      .Add("stored_rings_mb", voices * static_cast<double>(generator->GetStoredLength()) * mb)
      .Add("voices", voices);

  // Processing cost of the quantiser with eight notes held, for reference.
  auto& p = q->GetParameterValues();
  const float values[8] = {0, 0, 0, 0, 0, 1.0f, 8, 440};
  for (int i = 0; i < 8; ++i) p[i].assign(1, values[i]);
  q->ParametersChanged();
  for (int n = 0; n < 8; ++n) {
    Qor::Event::NoteOn on(0, 256, 60.0f + 2 * n, 1.0f);
    q->HandleEvent(on);
  }
  const std::vector<float> tone = TestKit::Sawtooth(150, kRate, static_cast<std::size_t>(kRate * 2));
  Block b(1, std::vector<float>(256));
  std::size_t allocations = 0;
  const double seconds = Bench::TimeBest(3, [&]() {
    TestKit::AllocationScope scope;
    for (std::size_t s = 0; s + 256 <= tone.size(); s += 256) {
      b[0].assign(tone.begin() + s, tone.begin() + s + 256);
      Bench::Keep((*q->Process(&b))[0][0]);
    }
    allocations += scope.Count();
  });
  Bench::Line("pitch_quantiser_8_notes_block256")
      .Add("rtf", seconds / 2.0)
      .Add("allocs", static_cast<double>(allocations) / (3.0 * static_cast<double>(tone.size() / 256)));
}

}  // namespace

int main() {
  TestKit::FlushToZeroGuard ftz;
  const auto n = static_cast<std::size_t>(kRate * kSeconds);
  std::vector<float> voice = TestKit::Sawtooth(140, kRate, n, 0.4);
  const std::vector<float> hiss = TestKit::WhiteNoise(n, 7, 0.1);
  for (std::size_t i = 0; i < n; ++i) voice[i] = voice[i] * static_cast<float>((i / 9600) % 3 != 2) + hiss[i];
  const std::vector<float> carrier = TestKit::WhiteNoise(n, 11, 0.5);
  for (const Variant& v : kVariants) {
    for (std::size_t block : {32u, 256u, 1024u}) RunVariant(v, block, voice, carrier);
  }
  PitchQuantiserMemory();
  return 0;
}
