// The presets of one plug-in instance: the factory and user preset lists (scanned from their
// folders, with their banks), the current preset (name, path, flat index), selecting presets by
// index and by MIDI program change, loading and saving preset files and the user's default
// preset. A preset file is the plug-in state in the "Preset" context (or "Init" for the default
// preset), read and written through the state's serialization (CAudioPluginState).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CharString.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "plugin/AudioPluginBlockCycle.h"
#include "plugin/PresetsManager.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::Plugin {

class CAudioPluginPresets : public CAudioPluginBlockCycle,
                            public virtual Serialization::ISerializable,
                            public virtual IPresetsManager {
 public:
  IPresets& GetFactoryPresets() override { return m_factoryView; }
  IPresetFolder& GetFactoryPresetsTree() override { return m_factoryTree; }
  IPresets& GetUserPresets() override { return m_userView; }
  IPresetFolder& GetUserPresetsTree() override { return m_userTree; }
  void RescanUserPresets() override;
  char* GetCurrentPresetName() const override;
  char* GetCurrentPresetPath() const override;
  std::int32_t GetCurrentPresetIndex() const override;
  void SelectPreviousPreset() override;
  void SelectNextPreset() override;
  Core::IEventProvider& GetPresetEvents() override { return m_presetEvents; }
  void SetCurrentPresetPath(const char* path) override;
  bool SavePreset(const char* path, const char* context) override;
  bool LoadPresetFile(const char* path, const char* context) override {
    return LoadPresetFile(path, context, -1);
  }
  bool LoadPresetFile(const char* path, const char* context, std::int32_t index);
  bool SaveAsDefaultPreset() override;
  bool LoadInitState() override;
  void DeleteDefaultPreset() override;
  void SelectPresetByIndex(std::int32_t index);
  void SelectProgram(std::int32_t bank, std::int32_t program);
  void SetCurrentPresetIndex(std::int32_t index);
  void UpdateCurrentPresetIndex();
  // The first flat index of each user bank.
  std::vector<std::int32_t> GetPresetBankStarts() const;
  // The preset that serves as the initial state, or null.
  const CXMLPresetFile* GetDefaultPreset() const;
  std::int32_t GetDefaultPresetMode() const noexcept { return m_options.defaultPresetMode; }
  // Whether the calling thread holds the presets lock (for thread-role checks: no state is
  // applied under it).
  bool HoldsPresetsLock() const noexcept { return m_presetsLock.IsHeldByCurrentThread(); }

 protected:
  // Scans the factory and user presets.
  CAudioPluginPresets(const PluginDescription& description, IStaticSettings* settings,
                      const char* formatName);

  // The current preset's keys of a state ("progName", its path relative to a preset root).
  void WritePresetKeys(Serialization::IWriteDataStream& stream, bool& ok) const;
  void ReadPresetKeys(const Serialization::IReadDataStream& stream);

 private:
  using PresetList = std::vector<std::unique_ptr<CXMLPresetFile>>;
  class CPresetView : public IPresets {
   public:
    explicit CPresetView(const PresetList& list) : m_list(list) {}
    std::int32_t GetCount() const override { return std::int32_t(m_list.size()); }
    const IPreset& GetAt(int index) const override { return *m_list[std::size_t(index)]; }
    IPreset& GetAt(int index) override { return *m_list[std::size_t(index)]; }

   private:
    const PresetList& m_list;
  };
  using CPresetFolder = Containers::Folder<std::int32_t>;

  std::int32_t ScanPresetFolder(const char* folder, CPresetFolder& node, PresetList& list, std::int32_t base,
                                std::vector<std::int32_t>* bankStarts, int depth = 0);
  void ResolveDefaultPresetMode();
  bool WriteDocument(const char* path, const char* context, bool& written);
  // The path as stored: relative to a preset root (root 0 factory, 1 user) or -1.
  void EncodePresetPath(const char* path, Core::CCharString& encoded, std::int32_t& root) const;
  void ResolvePresetPath(Core::CCharString& path, std::int32_t root, bool relativeOk) const;

  Core::CCharString m_presetName{"Default Settings"};
  Core::CCharString m_presetPath;
  std::int32_t m_presetIndex = -1;
  // The locks' order: a preset load's, then the editor's, then the presets lock, which guards
  // the lists and the current preset; nothing takes another lock under it.
  System::CCriticalSection m_presetLoadLock;
  mutable System::CCriticalSection m_presetsLock;
  System::CMTEventProvider m_presetEvents;
  PresetList m_factoryPresets;
  CPresetView m_factoryView{m_factoryPresets};
  CPresetFolder m_factoryTree;
  PresetList m_userPresets;
  CPresetView m_userView{m_userPresets};
  CPresetFolder m_userTree;
  std::vector<std::int32_t> m_bankStarts;
  CXMLPresetFile* m_defaultPreset = nullptr;
};

}  // namespace Wexel::Audio::Plugin
