// The saved state of a hosted VST3 plug-in inside the skin's state.
#include <memory>

#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "public.sdk/source/common/memorystream.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;

namespace {

// Written under "version"; DeSerializeFrom checks that the key is there, not which number it
// holds.
constexpr std::int32_t kStateVersion = 1;

// The stream's bytes under key; false when the state could not be had.
template <class Source>
bool WriteState(Serialization::IWriteDataStream& stream, const char* key, Source* source, bool& written) {
  // The stream starts with one reference of its own, so the release below frees it unless the
  // plug-in kept one.
  auto* memory = new MemoryStream;
  const bool got = source->getState(memory) == kResultOk;
  // The write stands before the old value of written, so it runs even after an earlier failure;
  // when getState fails, written is left as it was.
  if (got)
    written = stream.WriteData(key, reinterpret_cast<const std::uint8_t*>(memory->getData()),
                               std::uint64_t(memory->getSize())) &&
              written;
  memory->release();
  return got;
}

// The bytes of key, null when missing or empty.
std::unique_ptr<std::uint8_t[]> ReadChunk(const Serialization::IReadDataStream& stream, const char* key,
                                          std::uint64_t& size, bool& present) {
  std::uint8_t* data = nullptr;
  size = 0;
  // Presence is reported apart from the bytes: an empty chunk returns null but still sets present,
  // and so counts towards a complete state.
  present = stream.ReadData(key, data, size);
  std::unique_ptr<std::uint8_t[]> owned(data);
  if (!present || size == 0 || size > std::uint64_t(INT32_MAX)) return nullptr;
  return owned;
}

}  // namespace

bool CVST3PluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool written = stream.WriteInt("version", kStateVersion);
  written = stream.WriteBool("bypassed", m_audio->IsBypassed()) && written;
  const bool component = WriteState(stream, "chunk", m_component, written);
  // A controller that gives no state is tolerated, but a failed write of its bytes still makes the
  // result false.
  if (m_controller) WriteState(stream, "controllerChunk", m_controller, written);
  return written && component;
}

bool CVST3PluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  std::int32_t version = 0;
  const bool hasVersion = stream.ReadInt("version", version);
  bool bypassed = false;
  const bool hasBypass = stream.ReadBool("bypassed", bypassed);
  std::uint64_t size = 0;
  bool hasChunk = false;
  if (auto chunk = ReadChunk(stream, "chunk", size, hasChunk)) {
    // The stream reads the chunk's buffer in place, so the chunk has to outlive it.
    auto* memory = new MemoryStream(chunk.get(), TSize(size));
    // A chunk the plug-in refuses is a damaged state: nothing of it is applied.
    const bool taken = m_component->setState(memory) == kResultOk;
    // setState has moved the read position, so the stream is rewound before the controller reads
    // the same component state. The controller's own state follows later and has the last word.
    int64 position = 0;
    if (taken && m_controller && memory->seek(0, IBStream::kIBSeekSet, &position) == kResultOk)
      m_controller->setComponentState(memory);
    memory->release();
    if (!taken) return false;
  }
  if (hasBypass) m_audio->SetBypass(bypassed);
  bool hasControllerChunk = false;
  if (auto chunk = m_controller ? ReadChunk(stream, "controllerChunk", size, hasControllerChunk) : nullptr) {
    auto* memory = new MemoryStream(chunk.get(), TSize(size));
    m_controller->setState(memory);
    memory->release();
  }
  // With the stream flag set, missing keys are accepted and whatever they stand for stays
  // unchanged.
  return (hasVersion && hasBypass && hasChunk) || stream.GetStreamFlag();
}

}  // namespace Wexel::Audio::VST3Host
