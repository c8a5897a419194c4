// The bundle loaded once for a test suite as a Linux VST3 host loads it, with the parameters
// as the host numbers them and stereo blocks of a steady voice-like input.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "testing/AllocCounter.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include "testing/vst3/VST3TestHost.h"
#include "tests/platform/TempTree.h"

using namespace VST3TestHost;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace VST3BundleTesting {

// The product's parameters as the host numbers them.
inline constexpr ParamID kBypass = 0;
inline constexpr ParamID kOutputGain = 1;
inline constexpr ParamID kMixVoiceLevel = 3;
inline constexpr ParamID kMixVocoderLevel = 4;
inline constexpr ParamID kMixCarrierLevel = 5;
inline constexpr ParamID kAlgorithm = 7;
inline constexpr ParamID kKeyboardMode = 10;  // 1: MIDI notes play the synthesizer
inline constexpr int kInputs = 12;            // "Bypass" and the filter's eleven
inline constexpr int kOutputs = 0;
inline constexpr int kCount = kInputs + kOutputs + 2097;
inline constexpr double kRate = 48000.0;
inline constexpr int32 kBlock = 256;

class VST3BundleTest : public ::testing::Test {
 protected:
  // Keeps the core's settings and the engines' caches out of the user's folders.
  static void SetUpTestSuite() {
    s_home = WexelTest::ProcessHome();
    std::string error;
    // Kept mapped: what the module keeps for the life of the process stays reachable, so the
    // leak check sees only what an instance loses.
    s_module = CModule::Load(VST3_TEST_BUNDLE, error, false).release();
    ASSERT_NE(s_module, nullptr) << error;
    s_factory = s_module->GetFactory();
  }
  static void TearDownTestSuite() {
    if (s_factory) s_factory->release();
    delete s_module;
    s_factory = nullptr;
    s_module = nullptr;
  }

  static std::unique_ptr<CPlugin> NewPlugin(bool runLoop = false) {
    std::string error;
    auto plugin = CPlugin::Create(s_factory, error, runLoop);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
  }

  static inline std::string s_home;
  static inline CModule* s_module = nullptr;
  static inline IPluginFactory* s_factory = nullptr;
};

// Stereo blocks of a steady voice-like input through one instance.
struct Blocks {
  explicit Blocks(int32 size = kBlock)
      : in(std::size_t(size)), left(std::size_t(size)), right(std::size_t(size)) {
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = 0.25f * float(std::sin(double(i) * 0.07));
  }
  tresult Run(CPlugin& plugin, int32 samples, IParameterChanges* changes = nullptr,
              IEventList* events = nullptr, IParameterChanges* outputChanges = nullptr) {
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {left.data(), right.data()};
    return plugin.Process(ins, 2, outs, 2, samples, changes, events, outputChanges);
  }
  float Peak(int32 from = 0, int32 to = -1) const {
    float peak = 0;
    for (int32 i = from; i < (to < 0 ? int32(left.size()) : to); ++i)
      peak = std::max({peak, std::abs(left[std::size_t(i)]), std::abs(right[std::size_t(i)])});
    return peak;
  }
  std::vector<float> in, left, right;
};

inline std::string Text(const TChar* text) { return ToUtf8(text); }

inline std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return i;
  return a.size();
}

}  // namespace VST3BundleTesting
