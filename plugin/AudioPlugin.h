// A complete plug-in as the hosting code sees it, whatever its format: its description, its
// audio processor with the parameters, its editor and presets.
#pragma once

#include <cstdint>
#include <string>

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/IOConfiguration.h"
#include "core/EventProvider.h"
#include "core/Size2D.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "plugin/PresetsManager.h"

namespace Wexel::Audio::Plugin {

using IParamList = Containers::IVector<DataModel::ICaptureParam>;
using IConstParamList = Containers::IConstVector<DataModel::ICaptureParam>;

class IAudioProcessor {
 public:
  virtual const DSP::IProcessInfo& GetProcessInfo() const = 0;
  virtual const DSP::IIOConfiguration& GetCurrentIOConfiguration() const = 0;
  virtual std::int32_t GetTailSize() = 0;
  // Samples.
  virtual std::int32_t GetLatency() = 0;
  // Of the record the maximum block size and the input and output counts are read.
  virtual void Setup(double sampleRate, const DSP::FilterSetup& setup) = 0;
  virtual void Start() = 0;
  virtual void Process(const DSP::FilterProcessData& block) = 0;
  virtual void Reserved() {}
  virtual void Stop() = 0;
  virtual void SetBypass(bool bypassed) = 0;
  virtual bool IsBypassed() const = 0;
  // Notified when the bypass changes; null when the processor cannot report it.
  virtual Core::IEventProvider* GetBypassEvents() = 0;
  virtual IParamList& GetParams() = 0;
  virtual const IConstParamList& GetConstParams() const = 0;
  virtual void SetParamValue(std::int32_t index, double value) = 0;
  virtual ~IAudioProcessor() = default;
};

// A plug-in's editor, shown inside a native parent window (an X window id on Linux).
class IPluginEditor : public virtual Graphics::IConst2DSize {
 public:
  // True when the editor is now shown inside the parent.
  virtual bool Open(void* parent) = 0;
  // Harmless when closed already.
  virtual void Close() = 0;
  // True when the editor applied the scale factor.
  virtual bool SetScaleFactor(double scale) = 0;
  // The periodic idle call of the window that shows the editor.
  virtual void Idle() = 0;
};

// A plug-in's own preset file format, as the preset dialogs offer it.
class IPresetFileFormat {
 public:
  // ";"-separated wildcard patterns ("*.fxp;*.fxb"); "" for none.
  virtual std::string GetPresetFilePatterns() const = 0;
  // Where the dialogs start when no preset file was chosen before.
  virtual std::string GetPresetFolder() const = 0;
  virtual ~IPresetFileFormat() = default;
};

class IPresetFileLoader : public virtual IPresetFileFormat, public virtual DataModel::IFileLoader {};
class IPresetFileSaver : public virtual IPresetFileFormat, public virtual DataModel::IFileSaver {};

class IAudioPlugin {
 public:
  virtual const DSP::IConstFilterProductInfo& GetProductInfo() const = 0;
  virtual IAudioProcessor& GetAudioProcessor() = 0;
  // Null when the plug-in has no editor.
  virtual IPluginEditor* GetEditor() = 0;
  virtual IPresets& GetPresets() = 0;
  // Null when the plug-in has no preset files of its own.
  virtual IPresetFileLoader* GetPresetFileLoader() { return nullptr; }
  virtual IPresetFileSaver* GetPresetFileSaver() { return nullptr; }
  virtual IPresetsManager* GetPresetsManager() = 0;
  virtual ~IAudioPlugin() = default;
};

}  // namespace Wexel::Audio::Plugin
