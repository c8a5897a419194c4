// Several instances with audio running, notes coming and going, while the editor of one of them
// is created, attached, served and removed again and again on the host's thread. A bounded
// number of rounds: run under the tsan preset it shows that the editor's copies of the outputs
// (the on-screen keyboard's notes) share nothing unguarded with the audio threads.
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

using namespace VST3BundleTesting;

namespace {

TEST_F(VST3BundleTest, EditorsComeAndGoWhileSeveralInstancesPlayNotes) {
  constexpr int kInstances = 4;
  constexpr int kRounds = 6;
  std::vector<std::unique_ptr<CPlugin>> plugins;
  for (int i = 0; i < kInstances; ++i) {
    plugins.push_back(NewPlugin());
    ASSERT_TRUE(plugins.back() && plugins.back()->Start(kRate, kBlock));
    // MIDI notes play the synthesizer, so the notes lists change block by block.
    CParameterChanges mode;
    mode.Add(kKeyboardMode, 0, 1.0);
    Blocks blocks;
    blocks.Run(*plugins.back(), kBlock, &mode);
  }
  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::vector<std::thread> audio;
  for (int i = 0; i < kInstances; ++i) {
    audio.emplace_back([&, i] {
      Blocks blocks;
      CEventList events;
      // Blocks back to back until the host's thread is done; a bound keeps a stuck test short.
      for (int b = 0; !stop.load() && b < 200000; ++b) {
        events.Clear();
        const int pitch = 48 + (b / 3 + i) % 24;
        if (b % 3 == 0) events.NoteOn(0, 0, pitch, 0.8f);
        if (b % 3 == 2) events.NoteOff(kBlock / 2, 0, pitch);
        blocks.Run(*plugins[std::size_t(i)], kBlock, nullptr, &events);
        for (float v : blocks.left)
          if (!std::isfinite(v)) finite.store(false);
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    CPlugin& plugin = *plugins[std::size_t(round % kInstances)];
    IPlugView* view = plugin.Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    auto* frame = new VST3TestHost::CPlugFrame();
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    auto host = std::make_unique<CHostWindow>(size.getWidth(), size.getHeight());
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The keyboard copies the notes on its timer: serve the view as a host does for a while.
    frame->RunFor(std::chrono::milliseconds(400));
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();
    frame->release();
    host.reset();
  }
  stop.store(true);
  for (auto& thread : audio) thread.join();
  EXPECT_TRUE(finite.load());
}

}  // namespace
