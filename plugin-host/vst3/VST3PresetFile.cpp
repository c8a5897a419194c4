#include "plugin-host/vst3/VST3PresetFile.h"

#include <cstdio>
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

// Read whole by us, as the fxp/fxb loader does: a FIFO or a device at the path is
// refused at once instead of holding the load.
bool CVST3PresetFile::LoadFile(const char* path) {
  if (!path || !m_component) return false;
  std::string data;
  if (Platform::ReadRegularFile(path, kMaxFileSize, data) != Platform::FileReadResult::kRead) return false;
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
