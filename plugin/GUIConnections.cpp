#include "plugin/GUIConnections.h"

#include <algorithm>
#include <cstring>

namespace Wexel::Audio::Plugin {

void CGUIConnections::SetFormatName(const char* name) {
  m_formatName.assign(name ? name : "", name ? std::min(std::strlen(name), kMaxFormatName) : 0);
}

void CGUIConnections::CopyFrom(const IPluginGUIConnections* source) {
  if (source == this) return;
  GUIConnectionEntries entries;
  if (!source) {
    m_entries = entries;
    m_formatName.clear();
    return;
  }
  const IPluginGUIConnections& s = *source;
  entries.productInfo = s.GetProductInfo();
  entries.packageInfo = s.GetPackageInfo();
  entries.processInfo = s.GetProcessInfo();
  entries.selectedIOConfiguration = s.GetSelectedIOConfiguration();
  entries.inputCount = s.GetInputCount();
  entries.outputCount = s.GetOutputCount();
  entries.connectedInputCount = s.GetConnectedInputCount();
  entries.connectedOutputCount = s.GetConnectedOutputCount();
  entries.inputParams = s.GetInputParams();
  entries.inputStrings = s.GetInputStrings();
  entries.inputCurves = s.GetInputCurves();
  entries.inputSurfaces = s.GetInputSurfaces();
  entries.inputCustomProperties = s.GetInputCustomProperties();
  entries.hostOutputParams = s.GetHostOutputParams();
  entries.outputParams = s.GetOutputParams();
  entries.outputStrings = s.GetOutputStrings();
  entries.outputCurves = s.GetOutputCurves();
  entries.outputSurfaces = s.GetOutputSurfaces();
  entries.outputCustomProperties = s.GetOutputCustomProperties();
  entries.pluginModel = s.GetPluginModel();
  entries.pluginState = s.GetPluginState();
  entries.history = s.GetHistory();
  entries.midiController = s.GetMIDIController();
  entries.midiControllerInfo = s.GetMIDIControllerInfo();
  entries.globalSettings = s.GetGlobalSettings();
  entries.midiInputDefault = s.GetMIDIInputDefault();
  entries.midiOutputDefault = s.GetMIDIOutputDefault();
  entries.programChangeChannel = s.GetProgramChangeChannel();
  entries.dataPaths = s.GetDataPaths();
  entries.presetsManager = s.GetPresetsManager();
  entries.sampleRate = s.GetSampleRate();
  entries.maxBlockSize = s.GetMaxBlockSize();
  entries.options = s.GetOptions();
  entries.mainThreadTick = s.GetMainThreadTick();
  entries.customPropertyInitFactory = s.GetCustomPropertyInitFactory();
  entries.customPropertyFactory = s.GetCustomPropertyFactory();
  entries.hostState = s.GetHostState();
  entries.connectNotify = s.GetConnectNotify();
  entries.cpuMeter = s.GetCpuMeter();
  entries.modelStateTarget = s.GetModelStateTarget();
  m_entries = entries;
  SetFormatName(s.GetFormatName());
}

}  // namespace Wexel::Audio::Plugin
