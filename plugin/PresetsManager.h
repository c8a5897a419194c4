// Presets as the editor and the host adapters see them: one preset file, and the
// manager of the factory and user preset lists and of the current preset.
#pragma once

#include <cstdint>

#include "core/CharString.h"
#include "core/Collections.h"
#include "core/EventProvider.h"
#include "core/Folder.h"

namespace Wexel::Audio::Plugin {

class IPreset {
 public:
  // Never null.
  virtual const char* GetName() const = 0;
  // Loads the preset into its owner with the "Preset" context.
  virtual bool Load() = 0;
  virtual ~IPreset() = default;
};

using IPresets = Containers::IVector<IPreset>;
using IPresetFolder = Containers::IFolder<std::int32_t>;

class IPresetsManager {
 public:
  virtual IPresets& GetFactoryPresets() = 0;
  virtual IPresetFolder& GetFactoryPresetsTree() = 0;
  virtual IPresets& GetUserPresets() = 0;
  virtual IPresetFolder& GetUserPresetsTree() = 0;
  virtual void RescanUserPresets() = 0;
  // New[] copies the caller frees.
  virtual char* GetCurrentPresetName() const = 0;
  virtual char* GetCurrentPresetPath() const = 0;
  // Flat index: factory presets first, then user presets; -1 for none.
  virtual std::int32_t GetCurrentPresetIndex() const = 0;
  virtual void SelectPreviousPreset() = 0;
  virtual void SelectNextPreset() = 0;
  // Fired whenever the current preset may have changed.
  virtual Core::IEventProvider& GetPresetEvents() = 0;
  virtual void SetCurrentPresetPath(const char* path) = 0;
  // context: the "ApplicativeContext" of the written state; null means "Preset".
  virtual bool SavePreset(const char* path, const char* context) = 0;
  virtual bool LoadPresetFile(const char* path, const char* context) = 0;
  virtual bool SaveAsDefaultPreset() = 0;
  virtual bool LoadInitState() = 0;
  virtual void DeleteDefaultPreset() = 0;
  virtual ~IPresetsManager() = default;
};

class CAudioPluginPresets;

// One ".preset" file of a preset list; loads itself into its owner.
class CXMLPresetFile : public virtual IPreset {
 public:
  CXMLPresetFile() = default;
  CXMLPresetFile(const CXMLPresetFile&) = delete;
  CXMLPresetFile& operator=(const CXMLPresetFile&) = delete;

  const char* GetName() const override { return m_name.CStr(); }
  bool Load() override { return LoadWithContext(nullptr); }
  // context null: "Preset".
  virtual bool LoadWithContext(const char* context);

  void SetOwner(CAudioPluginPresets* owner) noexcept { m_owner = owner; }
  const char* GetPath() const noexcept { return m_path.CStr(); }
  std::int32_t GetIndex() const noexcept { return m_index; }
  // The name becomes the path's file name without its extension.
  void SetPath(std::int32_t index, const char* path);

 private:
  Core::CCharString m_path;
  Core::CCharString m_name;
  std::int32_t m_index = -1;
  CAudioPluginPresets* m_owner = nullptr;
};

}  // namespace Wexel::Audio::Plugin
