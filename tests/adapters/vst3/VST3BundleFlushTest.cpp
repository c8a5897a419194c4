// What a host sends in a process call without samples (a "flush", when no audio runs or before
// the first block) must sound as if it had come with the next audio block: parameter changes,
// and the notes, which wait for that block instead of being lost.
#include <optional>

#include "testing/DspTestKit.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

using namespace VST3BundleTesting;

namespace FlushTesting {

constexpr int kBlocks = 80;
constexpr int kAt = 20;  // the block the change comes with, or the flush comes before
constexpr int kSettled = kAt + 10;
const int kChord[] = {48, 55, 60, 64};

struct Change {
  ParamID id;
  ParamValue value;
};

enum class EWay { kNone, kAudioBlock, kFlush };

// What goes with block kAt, or with the flush before it; `chordAfter` always goes with the block.
struct Piece {
  std::optional<Change> change;
  bool chordOn = false, chordOff = false, chordAfter = false;
};

// kBlocks blocks of the fixture's voice; the row's piece goes with block kAt, or in a call without
// samples just before it. With midiFirst the keyboard plays MIDI from block 0, with chordFirst the
// chord sounds from block 0 too.
std::vector<float> Render(CPlugin& plugin, const Piece& piece, EWay way, bool midiFirst, bool chordFirst) {
  EXPECT_TRUE(plugin.Start(kRate, kBlock));
  Blocks blocks;
  std::vector<float> all;
  auto fill = [&](CParameterChanges& changes, CEventList& events) {
    if (piece.change) changes.Add(piece.change->id, 0, piece.change->value);
    for (int pitch : kChord) {
      if (piece.chordOn) events.NoteOn(0, 0, pitch, 0.8f);
      if (piece.chordOff) events.NoteOff(0, 0, pitch);
    }
  };
  for (int b = 0; b < kBlocks; ++b) {
    CParameterChanges changes;
    CEventList events;
    if (b == 0 && midiFirst) changes.Add(kKeyboardMode, 0, 1.0);
    if (b == 0 && chordFirst)
      for (int pitch : kChord) events.NoteOn(0, 0, pitch, 0.8f);
    if (b == kAt && way == EWay::kFlush) {
      CParameterChanges flushChanges;
      CEventList flushEvents;
      fill(flushChanges, flushEvents);
      EXPECT_EQ(blocks.Run(plugin, 0, &flushChanges, &flushEvents), kResultOk);
    }
    if (b == kAt && way == EWay::kAudioBlock) fill(changes, events);
    if (b == kAt && piece.chordAfter)
      for (int pitch : kChord) events.NoteOn(0, 0, pitch, 0.8f);
    blocks.Run(plugin, kBlock, &changes, &events);
    all.insert(all.end(), blocks.left.begin(), blocks.left.end());
  }
  return all;
}

double Rms(const std::vector<float>& x, int fromBlock) {
  const std::size_t from = std::size_t(fromBlock) * kBlock;
  return TestKit::Rms(x.data() + from, x.size() - from);
}

double Distance(const std::vector<float>& a, const std::vector<float>& b, int fromBlock) {
  const std::size_t from = std::size_t(fromBlock) * kBlock;
  return TestKit::LogSpectralDistance(a.data() + from, b.data() + from, a.size() - from, kRate);
}

}  // namespace FlushTesting

TEST_F(VST3BundleTest, WhatAFlushCarriesSoundsAsInTheNextAudioBlock) {
  using namespace FlushTesting;
  struct Row {
    const char* name;
    Piece piece;
    bool midiFirst, chordFirst;
  };
  // A note-on or note-off in a flush waits for the next audio block and plays at its start: a
  // note-off lost would leave its note sounding.
  const Row rows[] = {
      {"OUTPUT GAIN to -18 dB", {Change{kOutputGain, 0.0}}, true, true},
      {"VOCODER ALGORITHM to 0", {Change{kAlgorithm, 0.0}}, true, true},
      {"MIX VOCODER LEVEL to 0", {Change{kMixVocoderLevel, 0.0}}, true, true},
      // The chord comes with the audio block after the change.
      {"KEYBOARD MODE to MIDI", {Change{kKeyboardMode, 1.0}, false, false, true}, false, false},
      {"Bypass on", {Change{kBypass, 1.0}}, true, true},
      {"a chord's note-ons", {std::nullopt, true}, true, false},
      {"a chord's note-offs", {std::nullopt, false, true}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto render = [&](const Piece& piece, EWay way) {
      auto plugin = NewPlugin();
      return plugin ? Render(*plugin, piece, way, row.midiFirst, row.chordFirst) : std::vector<float>();
    };
    const std::vector<float> inBlock = render(row.piece, EWay::kAudioBlock);
    const std::vector<float> inFlush = render(row.piece, EWay::kFlush);
    Piece none;
    none.chordAfter = row.piece.chordAfter;
    const std::vector<float> unchanged = render(none, EWay::kNone);
    ASSERT_EQ(inBlock.size(), std::size_t(kBlocks * kBlock));
    // The change is heard at all...
    const double heard = std::abs(TestKit::ToDb(Rms(inBlock, kSettled) / (Rms(unchanged, kSettled) + 1e-30)));
    EXPECT_TRUE(heard > 1.0 || Distance(inBlock, unchanged, kSettled) > 3.0)
        << "level change " << heard << " dB";
    // ...and the same way whether it came in a flush or with the audio block.
    EXPECT_NEAR(TestKit::ToDb(Rms(inFlush, kAt) / (Rms(inBlock, kAt) + 1e-30)), 0.0, 0.2) << "level";
    EXPECT_LT(Distance(inFlush, inBlock, kAt), 0.5) << "spectrum";
  }
}
