#include "plugin-host/vst3/VST3PresetFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;

std::string CVST3PresetFile::GetFilePath() {
  const std::string documents = Platform::GetDocumentsFolder();
  std::error_code error;
  const std::filesystem::path presets = std::filesystem::path(documents) / "VST3 Presets";
  return std::filesystem::is_directory(presets, error) ? presets.string() : documents;
}

namespace {

// The file's layout: "VST3", version, class id, the chunk list's offset; the list is "List",
// its count, then per chunk an id, its offset and its size (little-endian, as written).
constexpr std::size_t kHeaderSize = 48, kListOffsetAt = 40, kEntrySize = 20, kMaxEntries = 128;

template <typename T>
T ReadAt(const std::string& data, std::size_t at) {
  T value{};
  std::memcpy(&value, data.data() + at, sizeof value);
  return value;
}

// The format's reader seeks to the list and to each chunk's offset unchecked: a list or a chunk
// that does not lie inside the file after its header would be read from outside the buffer.
// It reads the entries of the count that fit, at most its 128.
bool ChunksLieInside(const std::string& data) {
  const std::int64_t size = std::int64_t(data.size());
  if (data.size() < kHeaderSize) return false;
  const std::int64_t list = ReadAt<std::int64_t>(data, kListOffsetAt);
  if (list < std::int64_t(kHeaderSize) || list > size - 8) return false;
  const std::int32_t count = ReadAt<std::int32_t>(data, std::size_t(list) + 4);
  std::size_t at = std::size_t(list) + 8;
  for (std::int32_t i = 0; i < count && std::size_t(i) < kMaxEntries && at + kEntrySize <= data.size();
       ++i, at += kEntrySize) {
    const std::int64_t offset = ReadAt<std::int64_t>(data, at + 4),
                       length = ReadAt<std::int64_t>(data, at + 12);
    if (offset < std::int64_t(kHeaderSize) || offset > size || length < 0 || length > size - offset)
      return false;
  }
  return true;
}

}  // namespace

// Read whole by us, as the fxp/fxb loader does: a FIFO or a device at the path is
// refused at once instead of holding the load.
bool CVST3PresetFile::LoadFile(const char* path) {
  if (!path || !m_component) return false;
  std::string data;
  if (Platform::ReadRegularFile(path, kMaxFileSize, data) != Platform::FileReadResult::kRead) return false;
  if (!ChunksLieInside(data)) return false;
  auto* stream = new MemoryStream(data.data(), TSize(data.size()));
  const bool loaded = Vst::PresetFile::loadPreset(stream, m_classId, m_component, m_controller);
  stream->release();
  return loaded;
}

bool CVST3PresetFile::SaveFile(const char* path) {
  if (!path || !m_component) return false;
  auto* memory = new MemoryStream;
  bool saved = Vst::PresetFile::savePreset(memory, m_classId, m_component, m_controller);
  const std::string temporary = std::string(path) + ".part";
  if (saved) {
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    const std::size_t size = std::size_t(memory->getSize());
    saved = file && std::fwrite(memory->getData(), 1, size, file) == size;
    if (file && std::fclose(file) != 0) saved = false;
    std::error_code error;
    if (saved) std::filesystem::rename(temporary, path, error);
    if (!saved || error) {
      std::filesystem::remove(temporary, error);
      saved = false;
    }
  }
  memory->release();
  return saved;
}

}  // namespace Wexel::Audio::VST3Host
