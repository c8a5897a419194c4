// Program (".fxp") and bank (".fxb") files of a hosted VST2 plug-in, as a file loader and
// saver for the preset commands. Files come from outside: every field is bounds-checked
// before the plug-in is touched, and a file of another plug-in is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst2/VSTInterface.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::VSTHost {

class CVSTPresetFile : public virtual Plugin::IPresetFileLoader, public virtual Plugin::IPresetFileSaver {
 public:
  // Larger files are refused before they are read.
  static constexpr std::size_t kMaxFileSize = 64u << 20;

  explicit CVSTPresetFile(Vst2::AEffect* effect) noexcept : m_effect(effect) {}

  static const char* GetFilePatterns() noexcept { return "*.fxp;*.fxb"; }
  // The user's documents folder, or its parent when it does not exist.
  static std::string GetFilePath();
  std::string GetPresetFilePatterns() const override { return GetFilePatterns(); }
  std::string GetPresetFolder() const override { return GetFilePath(); }

  bool LoadFile(const char* path) override;
  // ".fxb" (exactly) writes a bank, any other name a program. Written under a temporary name
  // and renamed, so a failed save leaves the previous file and no partial one.
  bool SaveFile(const char* path) override;

  // Applies a program or bank held in memory; false, with the plug-in untouched, when the data
  // is not a whole file of this plug-in.
  bool ReadData(const std::uint8_t* data, std::size_t size);
  // The bytes of a program or bank of the current state.
  std::vector<std::uint8_t> WriteData(bool bank);

  // Why the last load or save failed; empty after a success.
  const std::string& GetErrorText() const noexcept { return m_error; }
  // The file last loaded or saved successfully.
  const std::string& GetLastFile() const noexcept { return m_lastFile; }

 private:
  struct CProgram;
  bool CheckProgram(const std::uint8_t* data, std::size_t size, std::size_t offset, CProgram& program);
  void ApplyProgram(const std::uint8_t* data, const CProgram& program);
  bool ReadBank(const std::uint8_t* data, std::size_t size);
  void AppendProgram(std::vector<std::uint8_t>& out);
  bool Fail(const char* why);
  Vst2::VstIntPtr Dispatch(Vst2::VstInt32 opcode, Vst2::VstInt32 index, Vst2::VstIntPtr value, void* ptr);

  Vst2::AEffect* m_effect;
  std::string m_error;
  std::string m_lastFile;
};

}  // namespace Wexel::Audio::VSTHost
