// The chorus's modulated delay is part of its sound, not a latency for the host to compensate:
// a drag of the CHORUS knob through the real window while the host's audio runs, and twenty
// steps of host automation, announce no latency change, and the editor's LATENCY text stays as
// it was. A change of algorithm, which does move the latency, shows that both would be seen.
#include <string>
#include <vector>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"
#include "tests/adapters/vst3/x11/SkinPictures.h"

// After the test framework: X's macros clash with its names.
#include "tests/adapters/EditorUser.h"
#include "tests/adapters/vst3/x11/VST3EditorUser.h"

using namespace VST3BundleTesting;

namespace ChorusLatency {

using EditorUse::Control;
using EditorUse::Crop;
using EditorUse::Edits;
using EditorUse::Place;

constexpr ParamID kChorus = 6;  // "CHORUS AMOUNT"

// The musician's knob here is the chorus's.
class VST3ChorusLatencyX11Test : public VST3BundleTest, public CVST3EditorUser {
 protected:
  void SetUp() override {
    knobParam = kChorus;
    plugin = NewPlugin();
    ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  }
  void TearDown() override {
    audio.Stop();
    Close();
    plugin.reset();
  }
  void Open() override {
    view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    frame = new VST3TestHost::CPlugFrame();
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    width = size.getWidth(), height = size.getHeight();
    host = std::make_unique<CHostWindow>(width, height);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_TRUE(WaitDrawn()) << "the editor paints its window";
  }
  void Close() override { ReleaseView(); }
  void StartAudio() override {
    audio.Start([this, blocks = std::make_shared<Blocks>()] { blocks->Run(*plugin, kBlock); },
                std::chrono::microseconds(1000000LL * kBlock / 48000));
  }

  int LatencyRestarts() {
    int count = 0;
    for (const auto& call : plugin->Handler().Calls())
      count += call.kind == CComponentHandler::kRestart && (call.flags & kLatencyChanged) != 0;
    return count;
  }
  // The latency's value text, in the row under the algorithm's field (the menu field of the
  // upper panels, below the header's presets field and above the keyboard's).
  Place LatencyText() {
    const Place field = Find(Picture("menu_field"), 0.6, height / 8, height / 3);
    if (!field.Found()) return {};
    return {field.x, field.y + field.h, 160 * Scale(), 18 * Scale()};
  }
  // Blocks of the host's audio thread with one automation point at the first.
  void HostBlocks(ParamID id, ParamValue value, int count) {
    CParameterChanges changes;
    changes.Add(id, 0, value);
    Blocks blocks;
    blocks.Run(*plugin, kBlock, &changes);
    for (int b = 1; b < count; ++b) blocks.Run(*plugin, kBlock);
  }

  EditorUse::CPacedAudio audio;
};

TEST_F(VST3ChorusLatencyX11Test, ChorusDragAndAutomationAnnounceNoLatencyChange) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const Place knob = LocateKnob();  // the chorus left at its bottom
  ASSERT_TRUE(knob.Found()) << "the chorus knob shows its parameter";
  const Place latencyText = LatencyText();
  ASSERT_TRUE(latencyText.Found());
  PointerAway();
  StartAudio();
  Serve(20);
  const uint32 latency = plugin->Processor()->getLatencySamples();
  const std::vector<std::uint32_t> textBefore = Crop(Pixels(), width, latencyText);
  ClearEdits();

  // About 0.7 s of drag, upwards from the knob's bottom, as the audio runs at its real time (at
  // the display scale the module kept from an earlier host, the knob's travel scales with it).
  const int x = knob.CenterX(), y = knob.y + knob.h / 3;
  const std::string window = "mousemove --window " + std::to_string(HostWindow()) + " ";
  Pointer(window + std::to_string(x) + " " + std::to_string(y));
  Pointer("mousedown 1");
  for (int step = 1; step <= 14; ++step)
    Pointer(window + std::to_string(x) + " " + std::to_string(y - 8 * Scale() * step));
  Pointer("mouseup 1");
  PumpUntil([&] { return EditsOf(Control::kGain).ends > 0; }, 1000);
  ASSERT_EQ(EditsOf(Control::kGain).ends, 1) << "the drag reached the host";
  EXPECT_GT(Value(Control::kGain), 0.3) << "and moved the chorus well up";
  audio.Stop();
  EXPECT_EQ(plugin->Processor()->getLatencySamples(), latency) << "after the drag";

  // Twenty automation points over two seconds of blocks, the editor served between them.
  for (int step = 0; step < 20; ++step) {
    HostBlocks(kChorus, (step % 2 ? 0.05 : 1.0) * (20 - step) / 20.0, 19);
    EXPECT_EQ(plugin->Processor()->getLatencySamples(), latency) << "automation step " << step;
    Serve(2);
  }
  Serve(30);
  EXPECT_EQ(LatencyRestarts(), 0) << "no latency change announced";
  EXPECT_EQ(Crop(Pixels(), width, latencyText), textBefore) << "the LATENCY text stays";

  // The filter bank's latency differs from the frame vocoders': the host hears of it once and the
  // text shows it.
  const ParamValue algorithm = plugin->Controller()->getParamNormalized(kAlgorithm);
  HostBlocks(kAlgorithm, algorithm > 0.0 ? 0.0 : 1.0, 4);
  EXPECT_NE(plugin->Processor()->getLatencySamples(), latency);
  EXPECT_TRUE(PumpUntil([&] { return LatencyRestarts() == 1; }, 1000));
  EXPECT_TRUE(PumpUntil([&] { return Crop(Pixels(), width, latencyText) != textBefore; }, 1000))
      << "the text shows the new latency";
  EditorUse::Shot("chorus-latency");
}

}  // namespace ChorusLatency
