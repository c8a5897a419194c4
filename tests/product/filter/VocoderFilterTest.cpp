#include "product/filter/VocoderFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace SOLVARAVOCODER;
using Wexel::Audio::DSP::FilterSetup;

namespace {

// Keeps the engines' waveform caches out of the user's folders.
class VocoderFilterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vocoder-filter-XXXXXX";
    s_home = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", s_home.c_str(), 1);
    setenv("TMPDIR", s_home.c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(s_home); }
  static std::string s_home;
};
std::string VocoderFilterTest::s_home;

}  // namespace

TEST_F(VocoderFilterTest, FreshFilterAndCloneAreUnprepared) {
  CSOLVARAVOCODERFilter filter;
  EXPECT_EQ(filter.GetLatency(), 0);
  EXPECT_EQ(filter.GetTailSize(), -1);
  EXPECT_FALSE(filter.HasEngines());
  EXPECT_EQ(filter.GetInputParamInfos().GetCount(), 11);
  EXPECT_FLOAT_EQ(filter.GetEngineValues()[6], 1.0f);  // the default algorithm's engine code
  EXPECT_EQ(filter.GetEngineValues()[251], -60.0f);
  const auto* info = filter.GetProcessInfo();
  ASSERT_EQ(info->GetIOConfigurations().GetCount(), 2);
  EXPECT_EQ(info->GetDefaultIOConfigurationIndex(), 1);

  filter.Setup(48000, FilterSetup{false, 256});
  ASSERT_TRUE(filter.HasEngines());
  std::unique_ptr<Wexel::Audio::DSP::IFilter> clone(filter.Clone());
  EXPECT_FALSE(dynamic_cast<CSOLVARAVOCODERFilter&>(*clone).HasEngines());
}

TEST_F(VocoderFilterTest, EnginesExistOnlyAtSupportedRates) {
  CSOLVARAVOCODERFilter filter;
  for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
    filter.Setup(rate, FilterSetup{false, 512});
    EXPECT_TRUE(filter.HasEngines()) << rate;
    EXPECT_EQ(filter.GetBufferSize(), 512);
  }
  for (double rate : {32000.0, 44100.5, 384000.0}) {
    filter.Setup(rate, FilterSetup{false, 512});
    EXPECT_FALSE(filter.HasEngines()) << rate;
  }
  filter.Setup(48000, FilterSetup{false, 0});
  EXPECT_EQ(filter.GetBufferSize(), 8192);
  EXPECT_TRUE(filter.HasEngines());
}
