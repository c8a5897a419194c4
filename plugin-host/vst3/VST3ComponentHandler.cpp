/*
 * Passes a plug-in's edits on to the hosted parameters: begin and end reach automatable ones
 * alone, while a performed value goes to the collection with whatever id it has. Unknown ids and
 * calls after Detach are still answered with kResultOk.
 */
#include "plugin-host/vst3/VST3ComponentHandler.h"

#include "plugin-host/vst3/VST3HostParams.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;

tresult PLUGIN_API CVST3ComponentHandler::beginEdit(Vst::ParamID id) {
  const int index = m_params ? m_params->FindAutomatableIndex(id) : -1;
  if (index >= 0) m_params->Item(index).BeginCapture();
  return kResultOk;
}

tresult PLUGIN_API CVST3ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue normalized) {
  if (m_params) m_params->OnPluginEdit(id, normalized);
  return kResultOk;
}

tresult PLUGIN_API CVST3ComponentHandler::endEdit(Vst::ParamID id) {
  const int index = m_params ? m_params->FindAutomatableIndex(id) : -1;
  if (index >= 0) m_params->Item(index).EndCapture();
  return kResultOk;
}

}  // namespace Wexel::Audio::VST3Host
