/*
 * Keeps a ring of past input samples per channel and gives them back a set number of frames later.
 * Setup sizes and empties the rings, SetDelay then chooses the distance, and after that a block
 * goes either to Write, which only records, or to Process, which records and outputs. Both push
 * one sample per frame, so a switch between them finds the history in step. With a delay of 0
 * Process goes round the ring, and the cleared flag keeps that path from emptying it again on
 * every block.
 */
#include "plugin-host/BypassDelayLine.h"

#include <algorithm>

#include "audio/dsp/AudioStreamFunctions.h"

namespace Wexel::Audio {

using DSP::IAudioStream;

CBypassDelayLine::CBypassDelayLine(std::int32_t channels) : m_channels(std::size_t(std::max(channels, 0))) {}

void CBypassDelayLine::Setup(std::int32_t maxDelay, std::int32_t channels) {
  if (channels >= 0) SetChannelCount(channels);
  m_maxDelay = maxDelay;
  EnsureCapacity(maxDelay);
  Clear();
}

void CBypassDelayLine::SetChannelCount(std::int32_t channels) {
  m_channels.resize(std::size_t(std::max(channels, 0)));
}

void CBypassDelayLine::SetDelay(std::int32_t delay) {
  for (Channel& channel : m_channels) channel.delay = std::max(delay, 0);
  EnsureCapacity(delay);
}

void CBypassDelayLine::EnsureCapacity(std::int32_t delay) {
  // A ring is resized when it is too small or when the delay exceeds the size given to Setup; one
  // whose SetCapacity returns true is emptied, so no sample from before the change is read.
  for (Channel& channel : m_channels)
    if ((channel.ring.GetCapacity() < delay || m_maxDelay < delay) && channel.ring.SetCapacity(delay))
      ClearChannel(channel);
}

void CBypassDelayLine::ClearChannel(Channel& channel) noexcept {
  channel.ring.Clear();
  channel.cleared = true;
}

void CBypassDelayLine::Clear() {
  for (Channel& channel : m_channels) ClearChannel(channel);
}

void CBypassDelayLine::Write(const DSP::FilterProcessData& block) {
  if (!block.inputs) return;
  const std::int32_t count = std::min(GetChannelCount(), block.inputs->GetCount());
  for (std::int32_t c = 0; c < count; ++c) {
    Channel& channel = m_channels[std::size_t(c)];
    const IAudioStream& input = block.inputs->GetAt(c);
    const float* samples = input.GetReadSamples();
    const std::int32_t stride = input.GetStride();
    // A stream without samples still pushes zeros, because the ring measures time in pushes.
    for (std::int32_t i = 0; i < block.sampleCount; ++i)
      channel.ring.Push(samples ? samples[i * stride] : 0.0f);
    channel.cleared = false;
  }
}

void CBypassDelayLine::Delay(Channel& channel, const IAudioStream* input, IAudioStream& output,
                             std::int32_t frames) noexcept {
  channel.cleared = false;
  const float* in = input ? input->GetReadSamples() : nullptr;
  const std::int32_t inStride = input ? input->GetStride() : 0;
  float* out = output.GetWriteSamples();
  const std::int32_t outStride = output.GetStride();
  for (std::int32_t i = 0; i < frames; ++i) {
    // Read before the push, so index delay - 1 is the sample pushed delay frames ago: a delay of 3
    // reads index 2. The input is also read before the output is written, which lets both use one
    // buffer.
    const float delayed = channel.ring.Get(channel.delay - 1);
    channel.ring.Push(in ? in[i * inStride] : 0.0f);
    if (out) out[i * outStride] = delayed;
  }
  output.SetSilent(false);
}

void CBypassDelayLine::Tail(const DSP::FilterProcessData& block) {
  const std::int32_t count = std::min(GetChannelCount(), block.outputs->GetCount());
  for (std::int32_t c = 0; c < count; ++c) {
    Channel& channel = m_channels[std::size_t(c)];
    IAudioStream& output = block.outputs->GetAt(c);
    if (channel.delay >= 1) {
      Delay(channel, nullptr, output, block.sampleCount);
      continue;
    }
    if (!channel.cleared) ClearChannel(channel);
    // The silent flag speaks for the whole stream, so it is used only when the block fills it;
    // otherwise just the block's frames get zeros.
    if (output.GetLength() == block.sampleCount) {
      output.SetSilent(true);
    } else if (float* out = output.GetWriteSamples()) {
      for (std::int32_t i = 0; i < block.sampleCount; ++i) out[i * output.GetStride()] = 0.0f;
    }
  }
}

void CBypassDelayLine::Process(const DSP::FilterProcessData& block) {
  if (!block.outputs) return;
  if (!block.inputs) {
    Tail(block);
    return;
  }
  const std::int32_t channels = GetChannelCount();
  const std::int32_t count = std::min({channels, block.inputs->GetCount(), block.outputs->GetCount()});
  for (std::int32_t c = 0; c < count; ++c) {
    Channel& channel = m_channels[std::size_t(c)];
    const IAudioStream& input = block.inputs->GetAt(c);
    IAudioStream& output = block.outputs->GetAt(c);
    if (channel.delay < 1) {
      if (!channel.cleared) ClearChannel(channel);
      DSP::CopyAudioStream(input, output, block.sampleCount);
    } else {
      Delay(channel, &input, output, block.sampleCount);
    }
  }
  for (std::int32_t c = count; c < std::min(channels, block.outputs->GetCount()); ++c)
    block.outputs->GetAt(c).SetSilent(true);
}

}  // namespace Wexel::Audio
