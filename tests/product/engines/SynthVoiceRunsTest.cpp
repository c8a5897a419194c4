#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DspTestKit.h"
#include "SynthEngineTestSupport.h"
#include "product/engines/SynthVoice.h"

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
