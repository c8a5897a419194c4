// The record through which the editor and the plug-in model reach one plug-in core:
// pointers to the core's objects, filled by the core, owning nothing.
#pragma once

#include <cstdint>
#include <string>

#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/PluginDescription.h"
#include "core/CaptureObjectFactory.h"
#include "core/Command.h"
#include "core/Value.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CustomPropertyHook.h"
#include "datamodel/CustomPropertyValueInit.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/PackageInfo.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/EngineControl.h"
#include "plugin/MIDIController.h"
#include "plugin/PresetsManager.h"
#include "serialization/DataStream.h"
#include "serialization/HistoryManager.h"

namespace Wexel::Audio::Plugin {

class IAudioPluginModel;
class ICustomPropertyFactory;
class ICpuMeter;

using DataModel::ICustomPropertyInitFactory;

// The core's editor switch: on while an editor window is there.
class IConnectNotify {
 public:
  virtual void SetConnected(bool connected) = 0;
  virtual ~IConnectNotify() = default;
};

using IParamValueList = Containers::IVector<DataModel::ICaptureParam>;
using IInputStringFactoryList =
    Containers::IVector<DataModel::TICaptureObjectFactory<const char*, DataModel::IConstStringInfo>>;
using IInputCurveFactoryList = Containers::IVector<
    DataModel::TICaptureObjectFactory<const Math::IFunction&, DataModel::IConstCurveInfo>>;
using IInputSurfaceFactoryList = Containers::IVector<
    DataModel::TICaptureObjectFactory<const Math::IBinaryFunction&, DataModel::IConstSurfaceInfo>>;
using IInputCustomPropertyFactoryList =
    Containers::IVector<DataModel::TICaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                                          DataModel::IConstCustomPropertyInfo>>;
using IOutputStringFactoryList = Containers::IConstVector<
    DataModel::TIConstCaptureObjectFactory<const char*, DataModel::IConstStringInfo>>;
using IOutputCurveFactoryList = Containers::IConstVector<
    DataModel::TIConstCaptureObjectFactory<const Math::IFunction&, DataModel::IConstCurveInfo>>;
using IOutputSurfaceFactoryList = Containers::IConstVector<
    DataModel::TIConstCaptureObjectFactory<const Math::IBinaryFunction&, DataModel::IConstSurfaceInfo>>;
using IOutputCustomPropertyFactoryList = Containers::IConstVector<DataModel::TIConstCaptureObjectFactory<
    const DataModel::Objects::IDynamicPropertyValue&, DataModel::IConstCustomPropertyInfo>>;

// Every entry may be null; the options come by value.
class IPluginGUIConnections {
 public:
  virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
  virtual const IPackageInfo* GetPackageInfo() const = 0;
  virtual const DSP::IProcessInfo* GetProcessInfo() const = 0;
  virtual const char* GetFormatName() const = 0;  // never null
  virtual Core::TIValue<std::int32_t>* GetSelectedIOConfiguration() const = 0;
  virtual Core::TIValue<std::int32_t>* GetInputCount() const = 0;
  virtual Core::TIValue<std::int32_t>* GetOutputCount() const = 0;
  virtual Core::TIValue<std::int32_t>* GetConnectedInputCount() const = 0;
  virtual Core::TIValue<std::int32_t>* GetConnectedOutputCount() const = 0;
  virtual IParamValueList* GetInputParams() const = 0;
  virtual IInputStringFactoryList* GetInputStrings() const = 0;
  virtual IInputCurveFactoryList* GetInputCurves() const = 0;
  virtual IInputSurfaceFactoryList* GetInputSurfaces() const = 0;
  virtual IInputCustomPropertyFactoryList* GetInputCustomProperties() const = 0;
  virtual IParamValueList* GetHostOutputParams() const = 0;
  virtual IParamValueList* GetOutputParams() const = 0;
  virtual const IOutputStringFactoryList* GetOutputStrings() const = 0;
  virtual const IOutputCurveFactoryList* GetOutputCurves() const = 0;
  virtual const IOutputSurfaceFactoryList* GetOutputSurfaces() const = 0;
  virtual const IOutputCustomPropertyFactoryList* GetOutputCustomProperties() const = 0;
  virtual IAudioPluginModel* GetPluginModel() const = 0;
  virtual Serialization::ISerializable* GetPluginState() const = 0;
  virtual Serialization::IHistoryManager* GetHistory() const = 0;
  virtual IMIDIController* GetMIDIController() const = 0;
  virtual DataModel::IObjectInfo* GetMIDIControllerInfo() const = 0;
  virtual IAudioPluginDefaultSettings* GetGlobalSettings() const = 0;
  virtual Core::TIValue<bool>* GetMIDIInputDefault() const = 0;
  virtual Core::TIValue<bool>* GetMIDIOutputDefault() const = 0;
  virtual Core::TIValue<std::int32_t>* GetProgramChangeChannel() const = 0;
  virtual IPresetsManager* GetPresetsManager() const = 0;
  virtual const IAudioPluginDataPath* GetDataPaths() const = 0;
  virtual Core::TIValue<double>* GetSampleRate() const = 0;
  virtual Core::TIValue<double>* GetMaxBlockSize() const = 0;
  virtual PluginOptions GetOptions() const = 0;
  virtual Core::ICommand* GetMainThreadTick() const = 0;
  virtual ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const = 0;
  virtual ICustomPropertyFactory* GetCustomPropertyFactory() const = 0;
  virtual void* GetHostState() const = 0;
  virtual IConnectNotify* GetConnectNotify() const = 0;
  virtual ICpuMeter* GetCpuMeter() const = 0;
  // Prepares the custom property values the skin's kept state reads, as the core prepares its own.
  virtual DataModel::ICustomPropertyFactory* GetModelStateTarget() const = 0;
  // No host of this product lends one.
  virtual IAudioEngineControl* GetAudioEngineControl() const { return nullptr; }
  virtual ~IPluginGUIConnections() = default;
};

// The entries as plain members; whoever fills the record sets them directly.
struct GUIConnectionEntries {
  const DSP::IConstFilterProductInfo* productInfo = nullptr;
  const IPackageInfo* packageInfo = nullptr;
  const DSP::IProcessInfo* processInfo = nullptr;
  Core::TIValue<std::int32_t>* selectedIOConfiguration = nullptr;
  Core::TIValue<std::int32_t>* inputCount = nullptr;
  Core::TIValue<std::int32_t>* outputCount = nullptr;
  Core::TIValue<std::int32_t>* connectedInputCount = nullptr;
  Core::TIValue<std::int32_t>* connectedOutputCount = nullptr;
  IParamValueList* inputParams = nullptr;
  IInputStringFactoryList* inputStrings = nullptr;
  IInputCurveFactoryList* inputCurves = nullptr;
  IInputSurfaceFactoryList* inputSurfaces = nullptr;
  IInputCustomPropertyFactoryList* inputCustomProperties = nullptr;
  IParamValueList* hostOutputParams = nullptr;
  IParamValueList* outputParams = nullptr;
  const IOutputStringFactoryList* outputStrings = nullptr;
  const IOutputCurveFactoryList* outputCurves = nullptr;
  const IOutputSurfaceFactoryList* outputSurfaces = nullptr;
  const IOutputCustomPropertyFactoryList* outputCustomProperties = nullptr;
  IAudioPluginModel* pluginModel = nullptr;
  Serialization::ISerializable* pluginState = nullptr;
  Serialization::IHistoryManager* history = nullptr;
  IMIDIController* midiController = nullptr;
  DataModel::IObjectInfo* midiControllerInfo = nullptr;
  IAudioPluginDefaultSettings* globalSettings = nullptr;
  Core::TIValue<bool>* midiInputDefault = nullptr;
  Core::TIValue<bool>* midiOutputDefault = nullptr;
  Core::TIValue<std::int32_t>* programChangeChannel = nullptr;
  const IAudioPluginDataPath* dataPaths = nullptr;
  IPresetsManager* presetsManager = nullptr;
  Core::TIValue<double>* sampleRate = nullptr;
  Core::TIValue<double>* maxBlockSize = nullptr;
  PluginOptions options;
  Core::ICommand* mainThreadTick = nullptr;
  ICustomPropertyInitFactory* customPropertyInitFactory = nullptr;
  ICustomPropertyFactory* customPropertyFactory = nullptr;
  void* hostState = nullptr;
  IConnectNotify* connectNotify = nullptr;
  ICpuMeter* cpuMeter = nullptr;
  DataModel::ICustomPropertyFactory* modelStateTarget = nullptr;
};

// Format names are cut to this length.
inline constexpr std::size_t kMaxFormatName = 255;

class CGUIConnections : public virtual IPluginGUIConnections {
 public:
  CGUIConnections() = default;
  // Every entry of source; none (all null, default options, empty name) for null.
  explicit CGUIConnections(const IPluginGUIConnections* source) { CopyFrom(source); }
  CGUIConnections(const CGUIConnections& other) : IPluginGUIConnections() { CopyFrom(&other); }
  CGUIConnections& operator=(const CGUIConnections& other) {
    CopyFrom(&other);
    return *this;
  }

  void CopyFrom(const IPluginGUIConnections* source);
  // At most 255 characters are kept.
  void SetFormatName(const char* name);
  GUIConnectionEntries& Entries() noexcept { return m_entries; }

  const DSP::IConstFilterProductInfo* GetProductInfo() const override { return m_entries.productInfo; }
  const IPackageInfo* GetPackageInfo() const override { return m_entries.packageInfo; }
  const DSP::IProcessInfo* GetProcessInfo() const override { return m_entries.processInfo; }
  const char* GetFormatName() const override { return m_formatName.c_str(); }
  Core::TIValue<std::int32_t>* GetSelectedIOConfiguration() const override {
    return m_entries.selectedIOConfiguration;
  }
  Core::TIValue<std::int32_t>* GetInputCount() const override { return m_entries.inputCount; }
  Core::TIValue<std::int32_t>* GetOutputCount() const override { return m_entries.outputCount; }
  Core::TIValue<std::int32_t>* GetConnectedInputCount() const override {
    return m_entries.connectedInputCount;
  }
  Core::TIValue<std::int32_t>* GetConnectedOutputCount() const override {
    return m_entries.connectedOutputCount;
  }
  IParamValueList* GetInputParams() const override { return m_entries.inputParams; }
  IInputStringFactoryList* GetInputStrings() const override { return m_entries.inputStrings; }
  IInputCurveFactoryList* GetInputCurves() const override { return m_entries.inputCurves; }
  IInputSurfaceFactoryList* GetInputSurfaces() const override { return m_entries.inputSurfaces; }
  IInputCustomPropertyFactoryList* GetInputCustomProperties() const override {
    return m_entries.inputCustomProperties;
  }
  IParamValueList* GetHostOutputParams() const override { return m_entries.hostOutputParams; }
  IParamValueList* GetOutputParams() const override { return m_entries.outputParams; }
  const IOutputStringFactoryList* GetOutputStrings() const override { return m_entries.outputStrings; }
  const IOutputCurveFactoryList* GetOutputCurves() const override { return m_entries.outputCurves; }
  const IOutputSurfaceFactoryList* GetOutputSurfaces() const override { return m_entries.outputSurfaces; }
  const IOutputCustomPropertyFactoryList* GetOutputCustomProperties() const override {
    return m_entries.outputCustomProperties;
  }
  IAudioPluginModel* GetPluginModel() const override { return m_entries.pluginModel; }
  Serialization::ISerializable* GetPluginState() const override { return m_entries.pluginState; }
  Serialization::IHistoryManager* GetHistory() const override { return m_entries.history; }
  IMIDIController* GetMIDIController() const override { return m_entries.midiController; }
  DataModel::IObjectInfo* GetMIDIControllerInfo() const override { return m_entries.midiControllerInfo; }
  IAudioPluginDefaultSettings* GetGlobalSettings() const override { return m_entries.globalSettings; }
  Core::TIValue<bool>* GetMIDIInputDefault() const override { return m_entries.midiInputDefault; }
  Core::TIValue<bool>* GetMIDIOutputDefault() const override { return m_entries.midiOutputDefault; }
  Core::TIValue<std::int32_t>* GetProgramChangeChannel() const override {
    return m_entries.programChangeChannel;
  }
  IPresetsManager* GetPresetsManager() const override { return m_entries.presetsManager; }
  const IAudioPluginDataPath* GetDataPaths() const override { return m_entries.dataPaths; }
  Core::TIValue<double>* GetSampleRate() const override { return m_entries.sampleRate; }
  Core::TIValue<double>* GetMaxBlockSize() const override { return m_entries.maxBlockSize; }
  PluginOptions GetOptions() const override { return m_entries.options; }
  Core::ICommand* GetMainThreadTick() const override { return m_entries.mainThreadTick; }
  ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const override {
    return m_entries.customPropertyInitFactory;
  }
  ICustomPropertyFactory* GetCustomPropertyFactory() const override {
    return m_entries.customPropertyFactory;
  }
  void* GetHostState() const override { return m_entries.hostState; }
  IConnectNotify* GetConnectNotify() const override { return m_entries.connectNotify; }
  ICpuMeter* GetCpuMeter() const override { return m_entries.cpuMeter; }
  DataModel::ICustomPropertyFactory* GetModelStateTarget() const override {
    return m_entries.modelStateTarget;
  }

 private:
  GUIConnectionEntries m_entries;
  std::string m_formatName;
};

}  // namespace Wexel::Audio::Plugin
