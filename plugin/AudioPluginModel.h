// The core's data models: window-less skin models built from the factory "Model" folder
// (one per instance, one shared by the instances of the process, one global with its
// state in the settings folder). The library that builds skin models implements them
// and registers its maker; without one the core runs without models.
#pragma once

#include "audio/dsp/PluginDescription.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/NamedObjectsFactory.h"
#include "serialization/DataStream.h"

namespace Wexel::AppEngine {
class ISkinModel;
}

namespace Wexel::Audio::Plugin {

class IPluginGUIConnections;

// Every call reaches the models through a synchronous call on their own thread. The
// enabled state (true without an instance model), its events and the state are the
// instance model's.
class IAudioPluginModel : public virtual Core::IEnable, public virtual Serialization::ISerializable {
 public:
  virtual AppEngine::ISkinModel* GetInstanceModel() const = 0;
  virtual AppEngine::ISkinModel* GetSharedModel() const = 0;
  virtual AppEngine::ISkinModel* GetGlobalModel() const = 0;
  // The models' events, whichever model fired them.
  virtual Core::IEventProvider& GetFirstEvents() = 0;
  virtual Core::IEventProvider& GetSecondEvents() = 0;
  // Loads the models with the core's objects; null releases them all.
  virtual void Connect(const IPluginGUIConnections* connections) = 0;
  virtual void ReleaseInstanceAndShared() = 0;
  // The instance model's objects as the core hands them to new custom property values;
  // null without an instance model.
  virtual const Runtime::INamedObjectsFactory* GetObjects() const = 0;
};

using AudioPluginModelMaker = IAudioPluginModel* (*)(ModelInitCallback callback);

// Process-wide; the last maker set wins. Null: cores made afterwards have no models.
void SetAudioPluginModelMaker(AudioPluginModelMaker maker);
// A new plug-in model owned by the caller, or null when no maker is set.
IAudioPluginModel* CreateAudioPluginModel(ModelInitCallback callback);

}  // namespace Wexel::Audio::Plugin
