/*
 * Collects facts about the plug-in from its connections object and writes them as text into a
 * variables table. Counts are turned into strings and go through the set lambda, while names,
 * paths and flags are passed on as the C strings they already are. Objects that the connections
 * may lack are tested for null before they are used.
 */
#include "plugin/model/PluginVariables.h"

#include <string>

namespace Wexel::Audio::Plugin {

namespace {

// std::to_string never groups digits, whatever the locale.
template <class List>
std::string CountOf(const List* list) {
  // A null list counts as 0, so its variable is still defined and a test on it finds a number.
  return std::to_string(list ? list->GetCount() : 0);
}

const char* Flag(bool set) { return set ? "1" : "0"; }

}  // namespace

// PLUGIN_OUTPUT_PARAMS_COUNT comes from GetHostOutputParams and PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT
// from GetOutputParams; pairing them by similar names would publish the private count as the
// public one.
void DefinePluginVariables(const IPluginGUIConnections& c, Containers::INamedAttributes& variables) {
  // The strings passed in are temporaries that die with the calling statement, so the pointer from
  // c_str() must not be used after it.
  auto set = [&](const char* name, const std::string& value) { variables.SetAttribute(name, value.c_str()); };
  if (const DSP::IProcessInfo* process = c.GetProcessInfo()) {
    set("PLUGIN_AUDIO_INPUTS_COUNT", std::to_string(process->GetInputs().GetCount()));
    set("PLUGIN_AUDIO_OUTPUTS_COUNT", std::to_string(process->GetOutputs().GetCount()));
  }
  if (const DSP::IConstFilterProductInfo* product = c.GetProductInfo()) {
    variables.SetAttribute("PLUGIN_NAME", product->GetName());
    variables.SetAttribute("PLUGIN_VERSION", product->GetVersion());
    variables.SetAttribute("PLUGIN_COPYRIGHT", product->GetCopyright());
    variables.SetAttribute("PLUGIN_MANUFACTURER", product->GetManufacturer());
  }
  if (const IAudioPluginDataPath* paths = c.GetDataPaths()) {
    variables.SetAttribute("PLUGIN_USER_DOCUMENTS_PATH", paths->GetUserDataFolder());
    variables.SetAttribute("PLUGIN_DATA_PATH", paths->GetFactoryDataFolder());
  }
  set("PLUGIN_INPUT_PARAMS_COUNT", CountOf(c.GetInputParams()));
  set("PLUGIN_INPUT_STRINGS_COUNT", CountOf(c.GetInputStrings()));
  set("PLUGIN_INPUT_CURVES_COUNT", CountOf(c.GetInputCurves()));
  set("PLUGIN_INPUT_SURFACES_COUNT", CountOf(c.GetInputSurfaces()));
  set("PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(c.GetInputCustomProperties()));
  set("PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(c.GetHostOutputParams()));
  set("PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(c.GetOutputParams()));
  set("PLUGIN_OUTPUT_STRINGS_COUNT", CountOf(c.GetOutputStrings()));
  set("PLUGIN_OUTPUT_CURVES_COUNT", CountOf(c.GetOutputCurves()));
  set("PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(c.GetOutputSurfaces()));
  set("PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(c.GetOutputCustomProperties()));
  variables.SetAttribute("PLUGIN_FORMAT", c.GetFormatName() ? c.GetFormatName() : "");
  variables.SetAttribute("PLUGIN_HAS_CPU_METER", Flag(c.GetCpuMeter() != nullptr));
  const IAudioEngineControl* engine = c.GetAudioEngineControl();
  // The engine control is tested first, so "0" means either that there is none or that it offers
  // no transport.
  variables.SetAttribute("PLUGIN_HAS_TRANSPORT_CONTROL", Flag(engine && engine->GetTransportControl()));
  variables.SetAttribute("PLUGIN_HAS_AUDIO_IO_CONFIG", Flag(c.GetSelectedIOConfiguration() != nullptr));
}

}  // namespace Wexel::Audio::Plugin
