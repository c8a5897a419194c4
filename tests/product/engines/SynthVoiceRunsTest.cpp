#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "SynthEngineTestSupport.h"
#include "product/engines/synth/voice/SynthVoice.h"
#include "testing/DspTestKit.h"

using namespace Qor::Synth;
using SynthTest::VoiceRig;

namespace {

// Renders `n` samples in calls of `call` samples each into left and right.
void RenderInCalls(VoiceRig& rig, int n, int call, std::vector<float>& left, std::vector<float>& right) {
  left.assign(std::size_t(n), 0.0f);
  right.assign(std::size_t(n), 0.0f);
  for (int done = 0; done < n;) {
    const int len = std::min(call, n - done);
    float* out[2] = {left.data() + done, right.data() + done};
    rig.voice->SetRenderPosition(len, 0);
    rig.voice->Render(out, len);
    done += len;
  }
}

}  // namespace

// The oscillators take whole runs of samples in a wide form and the samples left over one at a
// time; the two must agree to the bit. Calls of 5 samples leave every sample to the one-at-a-
// time form, calls of 512 almost none, so after the same settled start both renders must be equal.
TEST(SynthVoice, OscillatorsAgreeHoweverTheCallsCutTheRuns) {
  struct Case {
    int unison, mix, type;
    bool sync;
    float distortion, osc1Gain, osc2Gain, offset;
  } cases[] = {
      {0, 0, 0, false, 0.0f, 1.0f, 1.0f, 0.0f}, {0, 0, 0, false, 0.7f, 1.0f, 0.0f, 1.0f},
      {8, 0, 0, false, 0.0f, 1.0f, 0.5f, 0.0f}, {3, 0, 7, false, 2.0f, 0.0f, 1.0f, 0.0f},
      {1, 1, 0, false, 0.5f, 1.0f, 1.0f, 0.0f}, {2, 2, 1, false, 3.0f, 1.0f, 1.0f, 2.0f},
      {0, 0, 2, true, 1.5f, 1.0f, 1.0f, 0.0f},  {4, 1, 3, true, 1.0f, 1.0f, 1.0f, 0.5f},
      {0, 2, 4, false, 0.8f, 1.0f, 1.0f, 0.0f}, {5, 0, 5, true, 1.2f, 1.0f, 1.0f, 0.0f},
      {0, 0, 6, false, 4.0f, 1.0f, 1.0f, 0.0f}, {8, 2, 1, true, 0.3f, 1.0f, 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    for (int quality = 0; quality < 2; ++quality) {
      std::vector<float> left[2], right[2];
      for (int variant = 0; variant < 2; ++variant) {
        VoiceRig rig(48000.0f);
        rig.parSet.unisonCount = c.unison;
        rig.parSet.detune = 35.0f;
        rig.parSet.mixMode = c.mix;
        rig.parSet.distortionType = c.type;
        rig.parSet.sync = c.sync;
        rig.parSet.filterDistortion = c.distortion;
        rig.parSet.osc1Gain = c.osc1Gain;
        rig.parSet.osc2Gain = c.osc2Gain;
        rig.parSet.osc2Ratio = 1.4939860391785615f;
        rig.parSet.phaseOffset = c.offset;
        rig.parSet.tableQuality = quality;
        rig.Start(311.0f);
        std::vector<float> l, r;
        RenderInCalls(rig, 24000, 512, l, r);  // the same settled start for both
        RenderInCalls(rig, 4096, variant == 0 ? 512 : 5, left[variant], right[variant]);
      }
      const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
      };
      EXPECT_TRUE(same(left[0], left[1]) && same(right[0], right[1]))
          << "unison " << c.unison << " mix " << c.mix << " type " << c.type << " sync " << c.sync
          << " quality " << quality;
      EXPECT_GT(TestKit::Rms(left[0].data(), left[0].size()), 1e-4);
    }
  }
}

// Voices rendered in two halves with their filters run side by side in between add exactly
// what they add when each renders in turn: voices whose filters can run together and voices
// whose cannot (two stages, a Q that moves), a cutoff that jumps and falls below 50 Hz, a voice
// released until it ends inside a chunk, one killed.
TEST(SynthVoice, VoicesRenderedInHalvesEqualVoicesRenderedInTurn) {
  constexpr int kVoices = 7, kChunk = 32;
  struct Set {
    std::vector<std::unique_ptr<VoiceRig>> rigs;
    std::vector<float> left = std::vector<float>(kChunk), right = std::vector<float>(kChunk);
  } sets[2];
  for (Set& set : sets)
    for (int v = 0; v < kVoices; ++v) {
      auto rig = std::make_unique<VoiceRig>(48000.0f);
      rig->parSet.osc2Gain = 0.5f;
      rig->parSet.filterStages = v == 5 ? 2 : 4;
      rig->parSet.cutoff = 800.0f + 300.0f * float(v);
      rig->parSet.ampRelease = 30.0f;
      rig->Start(110.0f * float(v + 1), 0.5f + 0.07f * float(v));
      set.rigs.push_back(std::move(rig));
    }
  std::vector<SynthVoice*> together;
  for (int chunk = 0; chunk < 300; ++chunk) {
    for (int s = 0; s < 2; ++s) {
      Set& set = sets[s];
      for (int v = 0; v < kVoices; ++v) {
        ParSet& p = set.rigs[std::size_t(v)]->parSet;
        if (chunk % 40 == 10) p.cutoff = chunk % 80 == 10 ? 30.0f : 5000.0f - 400.0f * float(v);
        if (v == 6) p.stageQ = chunk % 2 ? 2.0f : 3.0f;
      }
      if (chunk == 60) set.rigs[2]->voice->Release();
      if (chunk == 90) set.rigs[3]->voice->Kill();
      std::fill(set.left.begin(), set.left.end(), 0.0f);
      std::fill(set.right.begin(), set.right.end(), 0.0f);
      float* out[2] = {set.left.data(), set.right.data()};
      bool split[kVoices] = {};
      together.clear();
      for (int v = 0; v < kVoices; ++v) {
        SynthVoice& voice = *set.rigs[std::size_t(v)]->voice;
        voice.SetRenderPosition(512, (chunk % 16) * kChunk);
        if (s == 1 && voice.RendersInRuns()) {
          split[v] = true;
          if (voice.RenderFront(kChunk)) together.push_back(&voice);
        }
      }
      if (!together.empty()) SynthVoice::FilterTogether(together.data(), int(together.size()));
      for (int v = 0; v < kVoices; ++v) {
        SynthVoice& voice = *set.rigs[std::size_t(v)]->voice;
        if (split[v])
          voice.RenderBack(out, kChunk);
        else
          voice.Render(out, kChunk);
      }
    }
    ASSERT_EQ(0, std::memcmp(sets[0].left.data(), sets[1].left.data(), sizeof(float) * kChunk))
        << "chunk " << chunk;
    ASSERT_EQ(0, std::memcmp(sets[0].right.data(), sets[1].right.data(), sizeof(float) * kChunk))
        << "chunk " << chunk;
    for (int v = 0; v < kVoices; ++v)
      ASSERT_EQ(sets[0].rigs[std::size_t(v)]->voice->IsActive(),
                sets[1].rigs[std::size_t(v)]->voice->IsActive());
  }
  EXPECT_FALSE(sets[1].rigs[2]->voice->IsActive());
  EXPECT_GT(TestKit::Rms(sets[1].left.data(), sets[1].left.size()), 1e-4);
}

// While a retrigger fades, the oscillators take the samples in batches, and the fade out's last
// sample resets the phases and LFOs that the next sample reads. Calls of one sample make batches
// of one; however longer calls cut the batches (around the reset, and where a released voice ends
// within the fades), the voice must render the same samples to the bit and end on the same one.
TEST(SynthVoice, RetriggerFadesAgreeHoweverTheCallsCutTheBatches) {
  struct Case {
    int unison, mix;
    bool sync;
    float releaseMs;  // 0: held through the fades
  } cases[] = {{0, 0, false, 0.0f}, {8, 0, false, 0.0f}, {3, 2, true, 0.0f},
               {4, 1, false, 0.3f}, {8, 0, true, 1.0f},  {2, 2, false, 2.0f}};
  for (const auto& c : cases) {
    std::vector<float> left[2], right[2];
    long long length[2] = {};
    bool retriggering[2] = {};
    for (int call : {1, 3, 8, 13, 64, 512}) {
      const int variant = call == 1 ? 0 : 1;
      VoiceRig rig(48000.0f);
      ParSet& p = rig.parSet;
      p.keySyncMode = 0;
      p.keySyncReseed = 1;
      p.unisonCount = c.unison;
      p.detune = 35.0f;
      p.mixMode = c.mix;
      p.sync = c.sync;
      p.osc2Gain = 0.5f;
      for (int s = 0; s < 2; ++s) {
        p.slots[s].source = kSourceLfoPoly;
        p.slots[s].value0 = 40.0f;
        p.slots[s].value1 = 9.0f;
      }
      if (c.releaseMs > 0.0f) p.ampRelease = c.releaseMs;
      SynthVoice& voice = rig.Start(311.0f);
      std::vector<float> l, r;
      RenderInCalls(rig, 6000, 512, l, r);  // past the first note's fades
      ASSERT_EQ(voice.RetriggerState(), 0);
      voice.Reset();
      voice.Start(415.0f, 0.8f);
      if (c.releaseMs > 0.0f) voice.Release();
      RenderInCalls(rig, 600, call, left[variant], right[variant]);
      if (call != 1) {
        EXPECT_EQ(0, std::memcmp(left[0].data(), left[1].data(), sizeof(float) * 600))
            << "unison " << c.unison << " mix " << c.mix << " release " << c.releaseMs << " call " << call;
        EXPECT_EQ(0, std::memcmp(right[0].data(), right[1].data(), sizeof(float) * 600));
      }
      length[variant] = voice.SamplesSinceStart();
      retriggering[variant] = voice.RetriggerState() != 0;
      if (call != 1) {
        EXPECT_EQ(length[0], length[1]) << "call " << call;
      }
    }
    EXPECT_GT(TestKit::Rms(left[0].data(), left[0].size()), 1e-4);
    // A released voice ends within the fades, a held one outlasts them.
    EXPECT_EQ(retriggering[0], c.releaseMs > 0.0f) << length[0];
    if (c.releaseMs > 0.0f) {
      EXPECT_LT(length[0], 600);
    }
  }
}
