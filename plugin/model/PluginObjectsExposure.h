// The running plug-in as named objects of a skin model: the processing facts, the
// filter's inputs and outputs, the DSP state, the engine, the load and the MIDI
// controller under "dsp." and "midi." identifiers. Every value reaches the model's
// thread through a proxy that ticks on the model's timer provider.
#pragma once

#include "appengine/document/SkinModel.h"
#include "core/EventProvider.h"
#include "plugin/GUIConnections.h"

namespace Wexel::Audio::Plugin {

// Who hears which changes (each may be null). first: the I/O configuration, every
// writable element, every MIDI setting value and the stored metadata of writable
// elements; second: the same except the I/O configuration and input parameters of
// type 3; inputMIDI, outputMIDI: the values of the MIDI input and output settings.
struct PluginObjectsListeners {
  Core::INotify* first = nullptr;
  Core::INotify* second = nullptr;
  Core::INotify* inputMIDI = nullptr;
  Core::INotify* outputMIDI = nullptr;
};

// Creates only the identifiers exposure accepts (everything with none), except
// "midi.last_message", which exists whenever there is a MIDI controller. Everything
// built belongs to the model; the core's objects must outlive it. pollValues: number
// proxies of values with change events also re-read their source on every tick.
void ExposePluginObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                         AppEngine::ISkinModelExposure* exposure, const PluginObjectsListeners& listeners,
                         bool pollValues);

// "Auto", then one entry per configuration: "name (2 in-2 out)", or the counts alone.
std::string IOConfigurationTexts(const DSP::IProcessInfo& process);

}  // namespace Wexel::Audio::Plugin
