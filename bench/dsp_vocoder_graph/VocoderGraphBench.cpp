// Real-time factor and allocations of the vocoder processor graph per variant and block size
// at 48 kHz stereo, and the resident memory of one pitch quantiser.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "product/dsp/BrutalPitchQuantizerDelayMorph.h"
#include "product/dsp/BrutalPitchQuantizerSynth.h"
#include "product/dsp/SolvaraVocoder.h"
#include "testing/Bench.h"
#include "testing/DspTestKit.h"

namespace {

using Qor::Core::Block;

constexpr double kRate = 48000;
constexpr double kSeconds = 4.0;

struct Variant {
  const char* name;
  // Positional: RunVariant copies entry i into parameter buffer i, so the order here must match
  // the processor's. Entry 7, the mode, is only a starting value where switching is set.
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

// Feeds the same mono voice and carrier to both channels. The block count comes from the voice
// alone, so the carrier must be at least as long.
void RunVariant(const Variant& v, std::size_t block, const std::vector<float>& voice,
                const std::vector<float>& carrier) {
  const std::string name = "vocoder_graph_" + std::string(v.name) + "_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  auto vocoder = std::make_unique<Qor::SolvaraVocoder>();
  const Qor::Core::ProcessingSpec spec{kRate, 2, block};
  // Runs before every block, so the figures include the cost of a parameter update. The mode
  // argument overrides entry 7 of the table, which lets a switching variant change bank without
  // touching its constant row.
  auto setParams = [&](float mode) {
    auto& buffers = vocoder->GetParameterValues();
    for (int i = 0; i < 10; ++i) buffers[i].assign(1, v.params[i]);
    buffers[7].assign(1, mode);
    vocoder->ParametersChanged();
  };
  vocoder->Prepare(spec, {});
  setParams(v.params[7]);
  // Sized to a full block here, before allocations are counted, so that the assign calls in
  // runBlock reuse this storage.
  Block c(2, std::vector<float>(block)), m(2, std::vector<float>(block));
  // A partial block at the end is dropped: 192000 samples give 750 blocks of 256, but 187 blocks
  // of 1024 with 512 samples left over.
  const std::size_t blocks = voice.size() / block;
  float mode = v.params[7];
  double sink = 0;
  auto runBlock = [&](std::size_t b) {
    // True at blocks 99, 199 and so on. A pass of 750 blocks switches seven times, an odd number,
    // so the next pass starts in the other mode, as mode lives outside the lambda.
    if (v.switching && b % 100 == 99) {
      vocoder->Prepare(spec, {});
      mode = 1.0f - mode;
    }
    setParams(mode);
    for (int ch = 0; ch < 2; ++ch) {
      c[ch].assign(carrier.begin() + b * block, carrier.begin() + (b + 1) * block);
      m[ch].assign(voice.begin() + b * block, voice.begin() + (b + 1) * block);
    }
    // The carrier goes in at index 0 first, then the voice at index 1; only the second call's
    // result is read.
    vocoder->SetInputIndex(0);
    vocoder->Process(&c);
    vocoder->SetInputIndex(1);
    sink += (*vocoder->Process(&m))[0][0];
  };
  // Warm-up, its allocations counted too: nothing may allocate after Prepare.
  std::size_t warmAllocations = 0;
  {
    TestKit::AllocationScope scope;
    for (std::size_t b = 0; b < blocks; ++b) runBlock(b);
    warmAllocations = scope.Count();
  }
  Bench::BlockTimer timer(static_cast<double>(block) / kRate);
  Bench::BlockFigures figures = timer.Run(blocks, runBlock);
  // The divisor covers the warm-up pass and the timer's two. One stray allocation in a run of 750
  // blocks therefore shows as 1/2250, small but not zero.
  figures.allocs =
      static_cast<double>(figures.allocations + warmAllocations) / static_cast<double>(3 * blocks);
  Bench::Keep(sink);
  Bench::Line line(name);
  line.Add(figures);
  if (v.switching) {
    // Cost of one repeated Prepare (the allocation-free reset), in microseconds.
    const double reset = Bench::TimeBest(20, [&]() { vocoder->Prepare(spec, {}); });
    line.Add("reset_us", reset * 1e6);
  }
}

void PitchQuantiserMemory() {
  const double before = Bench::ResidentMb();
  auto q = std::make_unique<Qor::BrutalPitchQuantizerSynth>();
  q->Prepare({kRate, 1, 1024}, {});
  // Read before the notes and the test tone exist, so neither counts towards the quantiser's
  // memory.
  const double after = Bench::ResidentMb();
  // Ring sizes per voice: the full length the algorithm counts with, and what is stored.
  const auto* generator =
      dynamic_cast<const Qor::BrutalPitchQuantizerDelayMorph*>(q->GetSynth().GetVoice(0).generator.get());
  const double voices = static_cast<double>(q->GetSynth().GetNumVoices());
  // Turns a count of four-byte samples into megabytes: 262144 samples become 1. Voice 0's ring
  // stands for every voice's in the totals below.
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
  // Pitches 60, 62 and so on up to 74. No note-off follows, so the notes stay held through the
  // timing.
  for (int n = 0; n < 8; ++n) {
    Qor::Event::NoteOn on(0, 256, 60.0f + 2 * n, 1.0f);
    q->HandleEvent(on);
  }
  const std::vector<float> tone = TestKit::Sawtooth(150, kRate, static_cast<std::size_t>(kRate * 2));
  Block b(1, std::vector<float>(256));
  Bench::BlockTimer timer(256.0 / kRate);
  const auto figures = timer.Run(tone.size() / 256, [&](std::size_t i) {
    b[0].assign(tone.begin() + i * 256, tone.begin() + (i + 1) * 256);
    Bench::Keep((*q->Process(&b))[0][0]);
  });
  Bench::Line("pitch_quantiser_8_notes_block256").Add(figures);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  TestKit::FlushToZeroGuard ftz;
  const auto n = static_cast<std::size_t>(kRate * kSeconds);
  std::vector<float> voice = TestKit::Sawtooth(140, kRate, n, 0.4);
  const std::vector<float> hiss = TestKit::WhiteNoise(n, 7, 0.1);
  // Gates the sawtooth in steps of 9600 samples (0.2 s): two steps on, one off, so samples 19200
  // to 28799 hold hiss alone. The hiss is added after the gate and never stops, giving the graph
  // both voiced and noise-only stretches.
  for (std::size_t i = 0; i < n; ++i) voice[i] = voice[i] * static_cast<float>((i / 9600) % 3 != 2) + hiss[i];
  const std::vector<float> carrier = TestKit::WhiteNoise(n, 11, 0.5);
  for (const Variant& v : kVariants) {
    for (std::size_t block : {32u, 256u, 1024u}) RunVariant(v, block, voice, carrier);
  }
  if (Bench::Selected("pitch_quantiser_")) PitchQuantiserMemory();
  return 0;
}
