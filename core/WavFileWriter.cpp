#include "core/WavFileWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace Wexel::Audio {

namespace {

constexpr std::uint32_t kCapped = 0xFFFFFFFFu;

void Put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t Cap(std::uint64_t value) {
  return value > kCapped ? kCapped : static_cast<std::uint32_t>(value);
}

bool WriteSize(std::FILE* file, long offset, std::uint32_t value) {
  unsigned char bytes[4];
  Put32(bytes, value);
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
}

}  // namespace

bool WriteWavFile(const char* path, double sampleRate, const CWavChannel* channels, int channelCount,
                  std::int64_t length) {
  if (path == nullptr || *path == 0 || channels == nullptr || channelCount <= 0 || channelCount > 0xFFFF)
    return false;
  if (!std::isfinite(sampleRate) || sampleRate < 1.0 || sampleRate >= 4294967296.0) return false;
  for (int c = 0; c < channelCount; ++c)
    if (channels[c].samples == nullptr && length > 0) return false;
  if (length < 0) length = 0;

  std::string systemPath(path);
  for (char& ch : systemPath)
    if (ch == '\\') ch = '/';
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(Platform::OpenFile(systemPath.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) return false;
  // Unbuffered: what fwrite reports is what reached the file, so the sizes in the
  // header describe the bytes actually written when the disk fills up.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);

  const auto channelsU = static_cast<std::uint32_t>(channelCount);
  const auto rate = static_cast<std::uint32_t>(sampleRate);  // the fraction is dropped
  unsigned char header[44] = {};
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 3);
  Put16(header + 22, channelsU);
  Put32(header + 24, rate);
  Put32(header + 28, Cap(static_cast<std::uint64_t>(channelsU) * rate * 4));
  Put16(header + 32, channelsU * 4);
  Put16(header + 34, 32);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, 0);
  if (std::fwrite(header, 1, sizeof(header), file.get()) != sizeof(header)) return false;

  // Interleaved in blocks, so that long recordings need no second copy in memory.
  constexpr std::int64_t kBlockFrames = 4096;
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * channelsU);
  std::uint64_t written = 0;
  bool complete = true;
  for (std::int64_t start = 0; start < length && complete; start += kBlockFrames) {
    const std::int64_t frames = std::min(kBlockFrames, length - start);
    float* out = block.data();
    for (std::int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < channelCount; ++c)
        *out++ = channels[c].samples[channels[c].first + (start + i) * channels[c].stride];
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    std::size_t remaining = static_cast<std::size_t>(frames) * channelsU * sizeof(float);
    while (remaining > 0) {
      const std::size_t n = std::fwrite(bytes, 1, remaining, file.get());
      if (n == 0) {
        complete = false;
        break;
      }
      written += n;
      bytes += n;
      remaining -= n;
    }
  }
  if (written % 2 != 0) {
    const unsigned char pad = 0;
    std::fwrite(&pad, 1, 1, file.get());
  }
  const bool sizes =
      WriteSize(file.get(), 4, Cap(36 + written + (written % 2))) && WriteSize(file.get(), 40, Cap(written));
  const bool closed = std::fclose(file.release()) == 0;
  const std::uint64_t frames = written / (static_cast<std::uint64_t>(channelsU) * 4);
  return length > 0 && complete && sizes && closed && frames == static_cast<std::uint64_t>(length);
}

}  // namespace Wexel::Audio
