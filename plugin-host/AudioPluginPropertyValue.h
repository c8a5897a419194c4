// The value of a hosted-plug-in slot, whatever the plug-in's format: it owns the hosted plug-in
// through a thread-safe reference-counted holder (copies of a value share it), sets the
// plug-in's processor up with the audio settings its owner hands it, keeps the plug-in's I/O
// map and oversampling, saves them as the first keys of the format's own state, and offers the
// load-error message and the choice of one plug-in out of a shell module.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Iterator.h"
#include "core/RefCountItem.h"
#include "datamodel/CustomPropertyValueInit.h"
#include "math/DynamicPropertyValue.h"
#include "plugin-host/ProcessorIOMap.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::PluginHost {

// The audio settings a hosted processor is set up with.
struct AudioInitSettings {
  double sampleRate = 0.0;
  std::int32_t maxBlockSize = 0;
  std::int32_t connectedInputs = -1;
  std::int32_t connectedOutputs = -1;
  std::int32_t inputBuses = 0;
  std::int32_t outputBuses = 0;
  bool operator==(const AudioInitSettings& other) const noexcept = default;
};

// Turns the settings a value was given into the ones its processor is set up with; found in
// the property's metadata under "AudioInitConfig".
class IAudioInitConfig {
 public:
  static constexpr char InterfaceId[] = "{A0BE585B-1E48-4115-926B-735420DD2024}";
  virtual AudioInitSettings Configure(const DSP::IProcessInfo& info, const AudioInitSettings& requested) = 0;
  virtual ~IAudioInitConfig() = default;
};

using PluginHolder = Core::IRefCountItem<Plugin::IAudioPlugin*>;

class IAudioPluginPropertyValue {
 public:
  static constexpr char InterfaceId[] = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
  virtual void GetPluginName(std::string& name) const = 0;
  // Null when no plug-in is installed; a caller that keeps it adds its own reference.
  virtual PluginHolder* GetPlugin() const = 0;
  virtual const DSP::CProcessorIOMap& GetIOMap() const = 0;
  // A different map is taken and the processor set up again.
  virtual void SetIOMap(const DSP::CProcessorIOMap& map) = 0;
  // A different ratio or quality reloads the plug-in behind (or without) the oversampler.
  virtual void SetOversampling(double ratio, std::int32_t quality) = 0;
  virtual double GetOversamplingRatio() const = 0;
  virtual std::int32_t GetOversamplingQuality() const = 0;
  virtual ~IAudioPluginPropertyValue() = default;
};

class CAudioPluginPropertyValue;

// Makes the value of one plug-in of a module.
class IAudioPluginPropertyValueFactory {
 public:
  virtual const char* GetName() const = 0;
  // A new value owned by the caller, or null.
  virtual CAudioPluginPropertyValue* Create() const = 0;
  virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
  virtual ~IAudioPluginPropertyValueFactory() = default;
};

using IAudioPluginPropertyValueFactories = Containers::IConstIterator<IAudioPluginPropertyValueFactory>;

class CAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                  public virtual DataModel::IAudioInit,
                                  public virtual DataModel::IPreferencesConnect,
                                  public virtual DataModel::IMetadataConnect,
                                  public virtual IAudioPluginPropertyValue {
 public:
  static constexpr char ClassId[] = "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}";
  static constexpr char PluginInterfaceId[] = "{E900AD5C-B0A3-480f-A963-328411029EE6}";
  static constexpr char IOMapInterfaceId[] = "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}";

  ~CAudioPluginPropertyValue() override;

  // The table of the common interfaces; subclasses answer their own class first.
  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  // Always false: every assignment of a hosted plug-in counts as a change.
  bool Equals(const DataModel::Objects::IDynamicPropertyValue&) const override { return false; }

  // The owner's audio settings; the processor is set up again only when they change.
  void SetProcessInfo(const DataModel::AudioProcessInfo& info) override;
  void Init(const AudioInitSettings& settings);
  void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) override;

  PluginHolder* GetPlugin() const override { return m_plugin; }
  const DSP::CProcessorIOMap& GetIOMap() const override { return m_ioMap; }
  void SetIOMap(const DSP::CProcessorIOMap& map) override;
  void SetOversampling(double ratio, std::int32_t quality) override;
  double GetOversamplingRatio() const override { return m_ratio; }
  std::int32_t GetOversamplingQuality() const override { return m_quality; }

  // Recreates the plug-in from its module with its identity and state; whether one is held.
  virtual bool Reload() = 0;
  // Takes the module at path only when it holds the plug-in this value names; false otherwise and
  // for values that load no modules.
  // The module file the value loads its plug-in from; empty for values without one.
  virtual std::string GetModulePath() const { return {}; }
  virtual bool Relocate(const char* path) {
    (void)path;
    return false;
  }

  const AudioInitSettings& GetRequestedSettings() const noexcept { return m_requested; }
  const AudioInitSettings& GetEffectiveSettings() const noexcept { return m_effective; }
  Plugin::IAudioPlugin* GetHeldPlugin() const noexcept { return m_plugin ? m_plugin->GetValue() : nullptr; }

  // "Could not load "<module>"" and the hint to check the plug-in's kind.
  static std::string LoadErrorText(const char* moduleName, const char* formatWord);
  static void ShowLoadError(std::uintptr_t parent, const char* moduleName, const char* formatWord);
  // Asks for one entry of names with a title and a prompt; the index, or -1 when cancelled.
  using ChoiceDialog = std::function<int(std::uintptr_t parent, const std::string& title, const char* prompt,
                                         const std::vector<std::string>& names)>;
  // The one factory of the module, or the one chosen in the dialog; null when there is none or
  // the dialog was cancelled. The caller owns the result; every other copy is destroyed.
  static IAudioPluginPropertyValueFactory* SelectShellPlugin(std::uintptr_t parent,
                                                             IAudioPluginPropertyValueFactories& factories,
                                                             const char* formatWord,
                                                             const ChoiceDialog& dialog = nullptr);
  // What a format's loader answers for a chosen module file: the value the one (or the chosen)
  // factory makes; null when the choice was cancelled, or after the load error was shown (to
  // error when set) with the file's name without extension.
  using LoadErrorReport = std::function<void(const std::string& moduleName)>;
  static DataModel::Objects::IDynamicPropertyValue* LoadModuleValue(
      const std::string& file, IAudioPluginPropertyValueFactories& factories, const char* formatWord,
      const ChoiceDialog& choice, const LoadErrorReport& error);

 protected:
  CAudioPluginPropertyValue() = default;
  // Shares the other value's plug-in and settings adapter.
  CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);
  CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;

  // Replaces the held plug-in (the old holder is released, not destroyed), behind the
  // oversampler when the ratio is not 1.
  void InstallPlugin(std::unique_ptr<Plugin::IAudioPlugin> plugin);
  // Gives up the held plug-in's holder: the value then holds none.
  void ReleasePlugin() noexcept;
  void SetupProcessor(bool flag);
  // "ioMap", "oversamplingRatio", "oversamplingQuality".
  bool WriteBaseState(Serialization::IWriteDataStream& stream) const;
  // Each answers whether it changed the value.
  bool ReadIOMap(const Serialization::IReadDataStream& stream);
  bool ReadOversampling(const Serialization::IReadDataStream& stream);

 private:
  AudioInitSettings Configured(const AudioInitSettings& settings) const;

  AudioInitSettings m_effective;
  AudioInitSettings m_requested;
  PluginHolder* m_plugin = nullptr;
  DSP::CProcessorIOMap m_ioMap;
  double m_ratio = 1.0;
  std::int32_t m_quality = 1;
  Core::IRefCountItem<IAudioInitConfig&>* m_config = nullptr;
};

}  // namespace Wexel::Audio::PluginHost
