// vocoder-render: a voice WAV through the whole vocoder filter, the built-in synthesizer
// playing a chord, to a 32-bit float WAV. Prints the latency, the real-time factor and the
// allocations per block.
//
//   vocoder-render <voice.wav> <out.wav> [--block N] [--notes 48,55,60] [--on SECONDS] [--off SECONDS]

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "core/WavFileWriter.h"
#include "product/filter/VocoderFilter.h"
#include "testing/AllocCounter.h"
#include "testing/EnvelopeTracking.h"
#include "testing/FilterBlock.h"
#include "testing/RenderOptions.h"

namespace {

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

struct Wav {
  double rate = 0;
  std::vector<float> samples;  // the first channel
};

// Any PCM or float WAV file the test kit reads; false with a message otherwise.
bool ReadWav(const char* path, Wav& wav, std::string& error) {
  // The reader yields a whole-number rate, which is copied into the struct only on success, so a
  // failed read leaves wav.rate as it was.
  int rate = 0;
  if (!TestKit::ReadWav(path, wav.samples, rate)) {
    error = "not a WAV file of 8-, 16-, 24- or 32-bit PCM or 32- or 64-bit float samples";
    return false;
  }
  wav.rate = rate;
  return true;
}

// Lends the vector to the filter without copying: GetAt returns a reference into it and checks no
// range, so indexes must stay below GetCount() and the vector must not change while a block is
// processed.
struct EventList : Wexel::Audio::MIDI::IConstMIDIEvents {
  std::vector<CMIDIEvent> events;
  std::int32_t GetCount() const override { return std::int32_t(events.size()); }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
};

// Builds a three-byte channel message. The time is counted in samples from the start of the block
// being processed, not from the start of the file.
CMIDIEvent Midi(double time, int status, int note, int velocity) {
  CMIDIEvent e;
  e.GetData()[0] = std::uint8_t(status);
  e.GetData()[1] = std::uint8_t(note);
  e.GetData()[2] = std::uint8_t(velocity);
  e.SetSize(3);
  e.SetTime(time);
  return e;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: vocoder-render <voice.wav> <out.wav> [--block N] [--notes 48,55,60] [--on S] [--off S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  TestKit::RenderOptions options;
  // The options begin at index 3, after the program name and the two paths.
  if (!TestKit::ParseRenderOptions(argc, argv, 3, true, options)) return Usage();
  const int block = options.block;
  const std::vector<int>& notes = options.notes;
  const double onSeconds = options.onSeconds, offSeconds = options.offSeconds;

  Wav voice;
  std::string error;
  if (!ReadWav(argv[1], voice, error)) {
    std::fprintf(stderr, "vocoder-render: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!SOLVARAVOCODER::CSOLVARAVOCODERFilter::IsSupportedSampleRate(voice.rate)) {
    std::fprintf(stderr,
                 "vocoder-render: %g Hz is not a supported rate (44.1, 48, 88.2, 96, 176.4, 192 kHz)\n",
                 voice.rate);
    return 1;
  }

  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  filter.Setup(voice.rate, FilterSetup{true, block});
  {
    // The chord comes as MIDI: the keyboard mode that plays MIDI notes.
    Wexel::Audio::DSP::CFilterProperties properties;
    // The defaults must come first: resetting after the mode is set would overwrite it. The filter
    // then receives the whole set at once.
    properties.ResetToDefaults(filter);
    properties.Params().SetAt(SOLVARAVOCODER::kKeyboardMode, 1);
    filter.SetInputValues(properties);
  }
  const std::int64_t length = std::int64_t(voice.samples.size());
  const std::int64_t onAt = std::int64_t(onSeconds * voice.rate);
  // A negative off time holds the chord to the last sample. With 48000 samples offAt is 47999;
  // 48000 itself would lie past the end of the last block, and no note-off would be sent.
  const std::int64_t offAt = offSeconds < 0 ? length - 1 : std::int64_t(offSeconds * voice.rate);

  // The outputs span the whole voice, so each block is written straight to its place, while the
  // two input buffers hold one block and are reused.
  std::vector<float> outL(voice.samples.size()), outR(voice.samples.size());
  std::vector<float> inL(static_cast<std::size_t>(block)), inR(static_cast<std::size_t>(block));
  EventList list;
  list.events.reserve(notes.size() * 2);
  std::size_t allocations = 0, blocks = 0;
  double seconds = 0;
  for (std::int64_t at = 0; at < length; at += block) {
    // The last block may be short: 1000 samples in blocks of 512 give 512 and then 488. The one
    // voice channel feeds both inputs.
    const int n = int(std::min<std::int64_t>(block, length - at));
    std::copy_n(voice.samples.begin() + at, n, inL.begin());
    std::copy_n(voice.samples.begin() + at, n, inR.begin());
    list.events.clear();
    for (int note : notes) {
      // The half-open range puts an event in exactly one block. At 48000 Hz an on time of 0.5 s is
      // sample 24000; with blocks of 512 it falls in the one starting at 23552, at offset 448.
      if (onAt >= at && onAt < at + n) list.events.push_back(Midi(double(onAt - at), 0x90, note, 100));
      if (offAt >= at && offAt < at + n) list.events.push_back(Midi(double(offAt - at), 0x80, note, 0));
    }
    TestKit::FilterBlock host(inL.data(), inR.data(), outL.data() + at, outR.data() + at, n);
    FilterProcessData& data = host.data;
    data.inputEvents = &list;
    // Events are gathered before the count and the clock start, so the cost of preparing them
    // stays out of the printed figures.
    TestKit::AllocationScope scope;
    const auto start = std::chrono::steady_clock::now();
    filter.Process(data);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += scope.Count();
    ++blocks;
  }
  // The output is as long as the voice and is not shifted by the latency, which is only printed.
  const Wexel::Audio::CWavChannel channels[2] = {{outL.data()}, {outR.data()}};
  if (!Wexel::Audio::WriteWavFile(argv[2], voice.rate, channels, 2, length)) {
    std::fprintf(stderr, "vocoder-render: cannot write %s\n", argv[2]);
    return 1;
  }
  const double audioSeconds = double(length) / voice.rate;
  std::printf("wrote %s: %.2f s at %g Hz, blocks of %d, %zu notes\n", argv[2], audioSeconds, voice.rate,
              block, notes.size());
  // The real-time factor is audio time over processing time: 10 s rendered in 0.5 s prints 20.0.
  // If no block ran, both ratios print 0.
  std::printf("latency_samples=%d x_realtime=%.1f allocs_per_block=%.3f\n", filter.GetLatency(),
              seconds > 0 ? audioSeconds / seconds : 0.0,
              blocks ? double(allocations) / double(blocks) : 0.0);
  return 0;
}
