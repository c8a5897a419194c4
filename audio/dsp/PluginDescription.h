// The plug-in description record: what a product contributes to one plug-in instance.
// A format adapter fills it from the product's hooks and hands it, with its format
// name, to the plug-in core, which reads it once while it is constructed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/dsp/Filter.h"
#include "datamodel/PackageInfo.h"

namespace Wexel::AppEngine {
class CSkinModelFactory;
}

namespace Wexel::Audio::Plugin {

// The editor object of the plug-in GUI layer; only carried here.
class IPluginGUI;

// Called by the model loaders with the skin model factory and the model file's path
// before a model file is parsed.
using ModelInitCallback = void (*)(AppEngine::CSkinModelFactory* factory, const char* modelPath);

// The start-up preset choice: 2 asks the core to decide at construction.
enum EDefaultPresetMode : std::int32_t {
  kNoFactoryDefaultPreset = 0,
  kFactoryDefaultPreset = 1,
  kDecideDefaultPreset = 2,
};

// Options of the core and of the adapters. The eight flags from cpuMeterEnabled to
// presetRequestsOnMainThread are consecutive bytes.
struct CAudioPluginOptions {
  bool stateSavingEnabled = true;  // false: writing the state writes nothing and succeeds
  std::int32_t undoLevels = 128;
  bool editorFlag = true;  // handed on to the editor
  std::int32_t defaultPresetMode = kDecideDefaultPreset;
  bool cpuMeterEnabled = false;
  bool aaxNativeComponent = true;
  bool aaxOfflineComponent = false;
  bool aaxOfflineProcessingFlag = true;
  bool aaxPlainIds = false;
  bool aaxExtraProperty = false;
  bool customPropertiesOnMainThread = false;
  bool presetRequestsOnMainThread = false;
  bool exposeIOConfiguration = false;
  const char* selfPluginText = nullptr;  // the product's, outlives every instance
  // The classes a stored custom property value may name besides its default's (null-ended,
  // the product's); a document naming any other is refused.
  const char* const* customPropertyClasses = nullptr;
  // Whether the filter runs at a sample rate (null: at every rate); adapters refuse the others.
  bool (*sampleRateSupported)(double rate) = nullptr;
  // The editor's: whether presets may be saved, whether the factory presets are listed in
  // the presets menu itself (not 0) or in one submenu, and whether the user may pick skins.
  bool presetSavingAllowed = true;
  std::int32_t factoryPresetsInline = 2;
  bool skinSelectionShown = true;
};

// The record. The core takes over filter and gui; the information objects belong to
// the product and outlive every instance.
struct CAudioPluginDescription {
  DSP::IFilter* filter = nullptr;
  IPluginGUI* gui = nullptr;
  void* hostState = nullptr;  // no build sets it
  double outputRefreshRate = 50.0;
  const DSP::IConstFilterProductInfo* productInfo = nullptr;
  const IPackageInfo* packageInfo = nullptr;
  CAudioPluginOptions options;
  ModelInitCallback modelInitCallback = nullptr;
};

// The names under which the plug-in core and the product hooks know the two records.
using PluginDescription = CAudioPluginDescription;
using PluginOptions = CAudioPluginOptions;

// Resolves a default-preset mode of 2 once, at core construction: 1 when the last
// preset file named "Default" of the factory "Presets" folder (searched recursively)
// lies, relative to that folder, under a path beginning with "Factory"; otherwise 0.
// Other modes are returned unchanged.
std::int32_t ResolveDefaultPresetMode(std::int32_t mode, const char* factoryPresetsFolder);
// The same rule over the preset files of a list already made, the last of the list
// deciding (the plug-in core's factory list).
std::int32_t ResolveDefaultPresetMode(std::int32_t mode, const char* factoryPresetsFolder,
                                      const std::vector<std::string>& presetFiles);

}  // namespace Wexel::Audio::Plugin
