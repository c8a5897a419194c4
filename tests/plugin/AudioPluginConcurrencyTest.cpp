// Cores made and destroyed while blocks run on another thread, with the real timer
// thread ticking every core: meant for the sanitizer builds as much as for itself.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "CoreTestSupport.h"
#include "serialization/XmlDataObject.h"
#include "testing/CoreTestAdapter.h"

using namespace PluginTest;
using namespace Wexel;
using namespace Wexel::Audio::Plugin;

namespace {

// One long-lived core is fed MIDI and blocks on its own thread while the main thread builds,
// drives, saves, restores and destroys a hundred short-lived ones. They are all made with the
// fixture's one settings object, so work on one core overlaps with the coming and going of the
// others. Each short-lived core has its own block thread, which is joined before that core is shut
// down. The steady thread runs until the atomic stop flag is set, after the last of the hundred.
std::unique_ptr<CAudioPluginInternalsBase> MakeRealTimerCore(IStaticSettings* settings) {
  PluginDescription description;
  description.filter = new CTinyFilter;
  return std::make_unique<CAudioPluginInternalsBase>(description, settings, "VST3", nullptr);
}

}  // namespace

TEST_F(CoreTest, HundredCoresComeAndGoWhileBlocksRun) {
  auto steady = MakeRealTimerCore(m_settings.get());
  CTestAdapter steadyAdapter(*steady);
  steadyAdapter.Setup(48000, 64);
  for (auto& channel : steadyAdapter.in) std::fill(channel.begin(), channel.end(), 0.5f);
  std::atomic<bool> stop{false};
  std::atomic<long> steadyBlocks{0};
  std::thread audio([&] {
    while (!stop) {
      // The count moves on only after a block that succeeded, so the last byte runs 0 to 127 and
      // wraps: after 130 good blocks it is 2.
      steadyAdapter.Send(Midi(0xB0, 1, std::uint8_t(steadyBlocks % 128)));
      if (steadyAdapter.Process(64)) ++steadyBlocks;
    }
  });

  for (int i = 0; i < 100; ++i) {
    auto core = MakeRealTimerCore(m_settings.get());
    auto adapter = std::make_unique<CTestAdapter>(*core);
    adapter->Setup(48000, 64);
    std::atomic<bool> done{false};
    std::thread blocks([&] {
      for (int b = 0; b < 20; ++b) {
        // The first argument cycles through 1, 2 and 3, so 0 is never touched; b = 19 gives 2 and
        // 9.0.
        adapter->Change(1 + b % 3, double(b % 10));
        adapter->Process(64);
      }
      done = true;
    });
    // State and editor traffic on this thread meanwhile, on both cores.
    SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes notes;
    notes.notes.assign(std::size_t(i % 4 + 1), 60);
    steady->GetInputCustomProperties().GetAt(0).SetValue(notes);
    core->GetInputCustomProperties().GetAt(0).SetValue(notes);
    Serialization::CXmlDataObject state("Preset");
    EXPECT_TRUE(core->SerializeTo(state));
    EXPECT_TRUE(core->DeSerializeFrom(state));
    Serialization::CXmlDataObject steadyState("Preset");
    EXPECT_TRUE(steady->SerializeTo(steadyState));
    EXPECT_TRUE(steady->DeSerializeFrom(steadyState));
    // The thread holds references to adapter and done, so it has to end before either goes.
    blocks.join();
    EXPECT_TRUE(done.load());
    core->Shutdown();
    adapter.reset();
    core.reset();
  }
  // Set before the join, or the steady loop would never end and the join would wait forever.
  stop = true;
  audio.join();
  EXPECT_GT(steadyBlocks.load(), 0);
}
