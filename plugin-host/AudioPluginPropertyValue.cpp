/*
 * Keeps a hosted plug-in, its I/O map, its oversampling and its audio settings together and sets
 * the processor up when one of them changes. Settings arrive through SetProcessInfo or Init, may
 * be adapted by a configuration object from the metadata, and reach the processor in
 * SetupProcessor. A new map repeats that setup, while new oversampling goes through the subclass's
 * Reload. The two Read methods only store values and report a change; applying it is left to their
 * caller.
 */
#include "plugin-host/AudioPluginPropertyValue.h"

#include <algorithm>
#include <cmath>

#include "core/ObjectFactory.h"
#include "plugin-host/AudioPluginWrapper.h"

namespace Wexel::Audio::PluginHost {

using Runtime::Detail::SameId;

namespace {

using ConfigItem = Core::MTRefCountItem<IAudioInitConfig&, Core::OwnedPtr<IAudioInitConfig>>;
using PluginItem = Core::MTRefCountItem<Plugin::IAudioPlugin*, Core::OwnedPtr<Plugin::IAudioPlugin>>;

// Clears the caller's pointer as well, so a second call does nothing and no released holder stays
// reachable.
template <class Item>
void Release(Item*& item) noexcept {
  if (item) item->Release();
  item = nullptr;
}

}  // namespace

// The holder pointers are copied as they are, so each needs its own reference to match the Release
// in the destructor. The map and oversampling are separate copies, but the plug-in is shared: a
// setup through one value acts on the processor of both.
CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : m_effective(other.m_effective),
      m_requested(other.m_requested),
      m_plugin(other.m_plugin),
      m_ioMap(other.m_ioMap),
      m_ratio(other.m_ratio),
      m_quality(other.m_quality),
      m_config(other.m_config) {
  if (m_plugin) m_plugin->AddRef();
  if (m_config) m_config->AddRef();
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue() {
  Release(m_plugin);
  Release(m_config);
}

const void* CAudioPluginPropertyValue::GetConstInterface(const char* id) const {
  return const_cast<CAudioPluginPropertyValue*>(this)->GetInterface(id);
}

void* CAudioPluginPropertyValue::GetInterface(const char* id) {
  if (SameId(id, ClassId)) return this;
  // The cast matters because the result is a void pointer: each virtual base has its own address,
  // and the caller must convert back to exactly the interface it asked for.
  if (SameId(id, IAudioPluginPropertyValue::InterfaceId))
    return static_cast<IAudioPluginPropertyValue*>(this);
  if (SameId(id, DataModel::IAudioInit::InterfaceId)) return static_cast<DataModel::IAudioInit*>(this);
  if (SameId(id, DataModel::IPreferencesConnect::InterfaceId))
    return static_cast<DataModel::IPreferencesConnect*>(this);
  if (SameId(id, DataModel::IMetadataConnect::InterfaceId))
    return static_cast<DataModel::IMetadataConnect*>(this);
  if (SameId(id, PluginInterfaceId)) return GetHeldPlugin();
  if (SameId(id, IOMapInterfaceId)) return &m_ioMap;
  return nullptr;
}

// Without a configuration object or a plug-in to describe, the settings pass through unchanged.
AudioInitSettings CAudioPluginPropertyValue::Configured(const AudioInitSettings& settings) const {
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (!m_config || !plugin) return settings;
  return m_config->GetValue().Configure(plugin->GetAudioProcessor().GetProcessInfo(), settings);
}

void CAudioPluginPropertyValue::SetProcessInfo(const DataModel::AudioProcessInfo& info) {
  AudioInitSettings settings;
  settings.sampleRate = info.sampleRate;
  settings.maxBlockSize = info.maxBlockSize;
  settings.connectedInputs = info.connectedInputCount;
  settings.connectedOutputs = info.connectedOutputCount;
  Init(settings);
}

void CAudioPluginPropertyValue::Init(const AudioInitSettings& settings) {
  const AudioInitSettings effective = Configured(settings);
  // Both are compared because the same request can give another result once the plug-in or the
  // configuration object has changed.
  if (settings == m_requested && effective == m_effective) return;
  m_requested = settings;
  m_effective = effective;
  SetupProcessor(false);
}

// Does not set the processor up; a new configuration object takes effect at the next Init or
// SetupProcessor.
void CAudioPluginPropertyValue::ConnectMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) {
  Release(m_config);
  if (!metadata) return;
  void* object = metadata->CreateObject("AudioInitConfig", IAudioInitConfig::InterfaceId, nullptr);
  if (object) m_config = new ConfigItem(static_cast<IAudioInitConfig*>(object));
}

void CAudioPluginPropertyValue::SetIOMap(const DSP::CProcessorIOMap& map) {
  if (map == m_ioMap) return;
  m_ioMap = map;
  SetupProcessor(false);
}

// The new values must be stored before Reload, since InstallPlugin reads them to decide on the
// wrapper. A plain setup would not add or remove it.
void CAudioPluginPropertyValue::SetOversampling(double ratio, std::int32_t quality) {
  if (ratio == m_ratio && quality == m_quality) return;
  m_ratio = ratio;
  m_quality = quality;
  Reload();
}

// The processor is not set up here. At a ratio of exactly 1.0 the plug-in is held directly,
// without a wrapper.
void CAudioPluginPropertyValue::InstallPlugin(std::unique_ptr<Plugin::IAudioPlugin> plugin) {
  Release(m_plugin);
  if (plugin && m_ratio != 1.0)
    plugin = std::make_unique<CAudioPluginWrapper>(std::move(plugin), m_ratio, m_quality);
  m_plugin = new PluginItem(plugin.release());
}

void CAudioPluginPropertyValue::ReleasePlugin() noexcept { Release(m_plugin); }

void CAudioPluginPropertyValue::SetupProcessor(bool flag) {
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (!plugin) return;
  AudioInitSettings settings = m_requested;
  if (m_config) {
    // Computed again from the request, because the plug-in may have been replaced since Init.
    m_effective = Configured(m_requested);
    settings = m_effective;
  }
  Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
  std::int32_t inputs = settings.connectedInputs, outputs = settings.connectedOutputs;
  // A custom map overrides the connected counts, except where its count is negative. The plug-in's
  // maximum then limits the result: 2 connected inputs, a map count of 6 and a plug-in with 4
  // inputs give 4.
  if (m_ioMap.IsCustom()) {
    if (m_ioMap.GetInputsCount() >= 0) inputs = m_ioMap.GetInputsCount();
    if (m_ioMap.GetOutputsCount() >= 0) outputs = m_ioMap.GetOutputsCount();
  }
  const DSP::IProcessInfo& info = processor.GetProcessInfo();
  inputs = std::min(inputs, info.GetInputs().GetCount());
  outputs = std::min(outputs, info.GetOutputs().GetCount());
  DSP::FilterSetup setup;
  setup.applyDefaultValues = flag;
  setup.maxBlockSize = settings.maxBlockSize;
  setup.variationsCount = 2;
  setup.ioConfigurationIndex =
      DSP::FindBestIOConfiguration(info, inputs, outputs, settings.inputBuses, settings.outputBuses);
  setup.inputChannels = inputs;
  setup.outputChannels = outputs;
  processor.Setup(settings.sampleRate, setup);
}

bool CAudioPluginPropertyValue::WriteBaseState(Serialization::IWriteDataStream& stream) const {
  stream.WriteObject("ioMap", m_ioMap);
  // The result is kept aside so that the quality is written even when writing the ratio fails.
  const bool ratio = stream.WriteDouble("oversamplingRatio", m_ratio);
  return stream.WriteInt("oversamplingQuality", m_quality) && ratio;
}

bool CAudioPluginPropertyValue::ReadIOMap(const Serialization::IReadDataStream& stream) {
  DSP::CProcessorIOMap map = m_ioMap;
  // A missing key resets the map to its default, unless the stream flag is set, in which case the
  // current map stays. Reading into a copy lets the old map be compared before it is replaced.
  if (!stream.ReadObject("ioMap", map) && !stream.GetStreamFlag()) map = DSP::CProcessorIOMap();
  if (map == m_ioMap) return false;
  m_ioMap = map;
  return true;
}

bool CAudioPluginPropertyValue::ReadOversampling(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  double ratio = m_ratio;
  std::int32_t quality = m_quality;
  // As with the map, a missing key means the default, 1.0 or 1, only when the stream flag is not
  // set.
  if (!stream.ReadDouble("oversamplingRatio", ratio) && !incremental) ratio = 1.0;
  if (!stream.ReadInt("oversamplingQuality", quality) && !incremental) quality = 1;
  // A damaged ratio would make the oversampler meaningless.
  if (!(ratio > 0.0) || !std::isfinite(ratio)) ratio = 1.0;
  // The ratio is finite by now. A NaN would differ from itself and be reported as a change on
  // every read.
  if (ratio == m_ratio && quality == m_quality) return false;
  m_ratio = ratio;
  m_quality = quality;
  return true;
}

}  // namespace Wexel::Audio::PluginHost
