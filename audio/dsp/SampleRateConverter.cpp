/*
 * Converts audio block by block through libsamplerate functions that are looked up at run time, so
 * the program has no link dependency on the library. Each channel has a single-channel state,
 * created in the constructor and deleted in the destructor. GetLatency and Process push input
 * through these same states, so what one call leaves in them affects the next. The function table
 * is shared by the whole process and is either complete or entirely null. A null table shows up as
 * null states in IsValid and as a refused ratio in GetLatency and Process.
 */
#include "audio/dsp/SampleRateConverter.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Module.h"

namespace Wexel::Audio::DSP {

namespace {

// libsamplerate, loaded when the first converter is made: only conversion uses it, so a host
// that never converts neither needs nor loads it. Without it no converter can be created.
struct SampleRateLibrary {
  // decltype takes only the function's type from the header, so naming src_new here does not make
  // the linker ask for it.
  decltype(&src_new) create = nullptr;
  decltype(&src_delete) destroy = nullptr;
  decltype(&src_process) process = nullptr;
  decltype(&src_is_valid_ratio) validRatio = nullptr;
};

template <class F>
void Find(void* module, const char* name, F& function) {
  function = reinterpret_cast<F>(Platform::GetModuleSymbol(module, name));
}

// The static is initialized once, even when several threads arrive together, and a failure is kept
// as well: a library missing at the first call is not searched for again.
const SampleRateLibrary& Library() {
  // Kept loaded for the process: converters of any instance may still run.
  static const SampleRateLibrary library = [] {
    SampleRateLibrary found;
    void* module = Platform::LoadModule("libsamplerate.so.0");
    if (!module) return found;
    Find(module, "src_new", found.create);
    Find(module, "src_delete", found.destroy);
    Find(module, "src_process", found.process);
    Find(module, "src_is_valid_ratio", found.validRatio);
    // All or nothing: a partly filled table could create states that nothing can process or
    // delete.
    if (found.create && found.destroy && found.process && found.validRatio) return found;
    Platform::UnloadModule(module);
    return SampleRateLibrary{};
  }();
  return library;
}

bool ValidRatio(double ratio) noexcept {
  // NaN fails ratio > 0 as well. The pointer is tested before the call because the table may be
  // null.
  return ratio > 0 && Library().validRatio && Library().validRatio(ratio);
}

}  // namespace

int CSampleRateConverter::ConverterType(std::int32_t quality) noexcept {
  switch (quality) {
    case 0:
      return SRC_SINC_FASTEST;
    case 2:
      return SRC_SINC_BEST_QUALITY;
    default:
      return SRC_SINC_MEDIUM_QUALITY;
  }
}

// A negative channel count becomes zero channels.
CSampleRateConverter::CSampleRateConverter(std::int32_t channels, std::int32_t quality)
    : m_states(std::max(channels, 0)), m_quality(quality) {
  const SampleRateLibrary& library = Library();
  for (std::int32_t i = 0; i < m_states.GetCount(); ++i) {
    int error = 0;
    m_states[i] = library.create ? library.create(ConverterType(quality), 1, &error) : nullptr;
    // src_delete returns null, so the assignment also clears the slot and IsValid sees the
    // failure.
    if (error != 0 && m_states[i]) m_states[i] = library.destroy(m_states[i]);
  }
}

CSampleRateConverter::~CSampleRateConverter() {
  for (std::int32_t i = 0; i < m_states.GetCount(); ++i)
    if (m_states[i]) Library().destroy(m_states[i]);
}

bool CSampleRateConverter::IsValid() const noexcept {
  // With no channels the loop finds nothing missing and the result is true.
  for (std::int32_t i = 0; i < m_states.GetCount(); ++i)
    if (!m_states[i]) return false;
  return true;
}

double CSampleRateConverter::GetLatency(double ratio) {
  if (!ValidRatio(ratio)) return -1.0;
  constexpr int kInputSize = 256;
  constexpr int kOutputSize = 1024;
  float input[kInputSize] = {};
  float output[kOutputSize];
  // Sizes a call so that it is worth at least about one output frame: ratio 0.5 gives 2 input
  // frames and 1 output frame, ratio 2 gives 2 and 4.
  const long inputFrames = std::min<long>(long(std::max(ratio, 1.0 / ratio) + 0.5), kInputSize);
  const long outputFrames = std::min<long>(long(double(inputFrames) * ratio + 0.5), kOutputSize);
  if (outputFrames < 1) return -1.0;
  // Enough calls for any converter's delay; a converter that never answers is an error.
  constexpr int kMaxCalls = 1 << 16;
  double latency = 0.0;
  for (std::int32_t c = 0; c < m_states.GetCount(); ++c) {
    if (!m_states[c]) return -1.0;
    long used = 0;
    long generated = 0;
    for (int call = 0; generated == 0; ++call) {
      if (call == kMaxCalls) return -1.0;
      SRC_DATA data{};
      data.data_in = input;
      data.data_out = output;
      data.input_frames = inputFrames;
      data.output_frames = outputFrames;
      data.end_of_input = 0;
      data.src_ratio = ratio;
      if (Library().process(m_states[c], &data) != 0) return -1.0;
      used += data.input_frames_used;
      generated = data.output_frames_gen;
    }
    // Input consumed, expressed in output frames, less what came out. At ratio 2, 10 frames used
    // before a first output of 4 give 10 * 2 - 4 = 16. Each channel overwrites the value, so the
    // last one's is returned, or 0 without channels.
    latency = double(used) * ratio - double(generated);
  }
  return latency;
}

std::int32_t CSampleRateConverter::OutputFramesFor(std::int32_t inputFrames, double ratio) noexcept {
  const double wanted = std::ceil(double(inputFrames) * ratio);
  // Negated so that NaN also gives 0. The limit is tested before the cast because converting an
  // out-of-range double to an integer is undefined. 100 frames from 44100 to 48000 Hz are 108.8,
  // so 109 are offered.
  if (!(wanted > 0)) return 0;
  if (wanted >= double(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(wanted);
}

std::int32_t CSampleRateConverter::Process(const IConstAudioStreams& inputs, IAudioStreams& outputs,
                                           std::int32_t inputFrames, double ratio) noexcept {
  if (inputFrames < 1 || !ValidRatio(ratio)) return 0;
  const long offered = OutputFramesFor(inputFrames, ratio);
  // Channels beyond the smallest of the three counts are left untouched.
  const std::int32_t channels = std::min({m_states.GetCount(), inputs.GetCount(), outputs.GetCount()});
  std::int32_t produced = 0;
  for (std::int32_t c = 0; c < channels; ++c) {
    const IAudioStream& in = inputs.GetAt(c);
    IAudioStream& out = outputs.GetAt(c);
    // libsamplerate reads and writes contiguous arrays.
    if (!m_states[c] || in.GetStride() != 1 || out.GetStride() != 1) continue;
    if (!in.GetReadSamples() || !out.GetReadSamples()) continue;
    SRC_DATA data{};
    data.data_in = in.GetReadSamples();
    data.input_frames = std::min(inputFrames, in.GetLength());
    data.output_frames = std::min<long>(offered, out.GetLength());
    if (data.input_frames < 1 || data.output_frames < 1) continue;
    data.data_out = out.GetWriteSamples();
    // More input follows, so the state keeps its filter history and successive blocks join; a call
    // may therefore yield fewer frames than offered.
    data.end_of_input = 0;
    data.src_ratio = ratio;
    if (Library().process(m_states[c], &data) == 0) produced = std::int32_t(data.output_frames_gen);
  }
  return produced;
}

}  // namespace Wexel::Audio::DSP
