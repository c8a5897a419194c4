#include "adapters/vst3/VST3StateChunk.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace WexelExt::VST3Plugin {

using namespace Steinberg;

namespace {

bool WriteAll(IBStream* stream, const void* data, std::int32_t size) {
  int32 written = 0;
  return stream->write(const_cast<void*>(data), size, &written) == kResultOk && written == size;
}

bool ReadAll(IBStream* stream, void* data, std::int32_t size) {
  int32 read = 0;
  return stream->read(data, size, &read) == kResultOk && read == size;
}

// What a stream that cannot tell its size is read in: a damaged length costs no more memory
// than the bytes that are really there.
constexpr std::size_t kReadPieceBytes = std::size_t(16) << 20;

// Bytes from the position to the end, or -1 when the stream cannot tell.
std::int64_t Remaining(IBStream* stream) {
  int64 here = 0, end = 0;
  if (stream->tell(&here) != kResultOk) return -1;
  if (stream->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk) return -1;
  int64 back = 0;
  if (stream->seek(here, IBStream::kIBSeekSet, &back) != kResultOk || back != here) return -1;
  return end - here;
}

}  // namespace

tresult WriteStateChunk(IBStream* stream, const Wexel::Serialization::CXmlDataObject& document) {
  if (!stream) return kInvalidArgument;
  char* text = nullptr;
  if (!document.SaveToString(text) || !text) return kResultFalse;
  const std::unique_ptr<char[]> owned(text);
  const std::size_t length = std::strlen(text) + 1;
  // The printer's own limit: its texts are shorter than this.
  if (length > std::size_t(INT32_MAX)) return kResultFalse;
  const std::int32_t size = std::int32_t(length);
  const std::uint8_t header[4] = {std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
                                  std::uint8_t(size >> 24)};
  if (!WriteAll(stream, header, 4)) return kResultFalse;
  return WriteAll(stream, text, size) ? kResultOk : kResultFalse;
}

tresult ReadStateChunk(IBStream* stream, std::vector<char>& text, std::size_t maxBytes) {
  if (!stream) return kInvalidArgument;
  std::uint8_t header[4];
  if (!ReadAll(stream, header, 4)) return kInvalidArgument;
  const std::int32_t length = std::int32_t(std::uint32_t(header[0]) | std::uint32_t(header[1]) << 8 |
                                           std::uint32_t(header[2]) << 16 | std::uint32_t(header[3]) << 24);
  if (length <= 0 || std::size_t(length) > maxBytes) return kInvalidArgument;
  const std::int64_t remaining = Remaining(stream);
  if (remaining >= 0 && length > remaining) return kInvalidArgument;
  text.clear();
  for (std::size_t done = 0; done < std::size_t(length);) {
    const std::size_t piece = std::min(std::size_t(length) - done, kReadPieceBytes);
    text.resize(done + piece);
    if (!ReadAll(stream, text.data() + done, std::int32_t(piece))) {
      text.clear();
      return kInvalidArgument;
    }
    done += piece;
  }
  text.back() = 0;  // a text without its terminator still parses
  return kResultOk;
}

}  // namespace WexelExt::VST3Plugin
