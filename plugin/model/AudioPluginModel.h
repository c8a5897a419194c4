// The core's instance, shared and global models, built and used on one process-wide
// message loop of their own, started by the first plug-in model that needs it and
// stopped with the last one.
#pragma once

#include <memory>
#include <string>

#include "appengine/document/SkinModel.h"
#include "core/MTEventProvider.h"
#include "core/MessageLoop.h"
#include "core/SingletonInstance.h"
#include "plugin/AudioPluginModel.h"
#include "plugin/GUIConnections.h"

namespace Wexel::Audio::Plugin {

class CAudioPluginModel : public virtual IAudioPluginModel {
 public:
  explicit CAudioPluginModel(ModelInitCallback callback = nullptr);
  CAudioPluginModel(const CAudioPluginModel&) = delete;
  CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;
  // Releases what is still loaded; the last plug-in model of the process stops the loop.
  ~CAudioPluginModel() override;

  AppEngine::ISkinModel* GetInstanceModel() const override { return m_instance.get(); }
  AppEngine::ISkinModel* GetSharedModel() const override { return m_shared; }
  AppEngine::ISkinModel* GetGlobalModel() const override { return m_global; }
  Core::IEventProvider& GetFirstEvents() override { return m_firstEvents; }
  Core::IEventProvider& GetSecondEvents() override { return m_secondEvents; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  bool IsEnabled() override;
  void Enable(bool enable) override;

  // A missing model file leaves that model null; one whose build logs an error is
  // discarded (the messages are dropped, one debug line names the file).
  void Connect(const IPluginGUIConnections* connections) override;
  void ReleaseInstanceAndShared() override;
  const Runtime::INamedObjectsFactory* GetObjects() const override { return m_objects.get(); }

  // The instance model under its name ("model" without one); nothing without it.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  std::string GetInstanceModelPath() const;
  std::string GetSharedModelPath() const;
  std::string GetGlobalModelPath() const;
  // The loop every model call runs on (started on first use).
  System::CMessageLoop& GetLoop();

  // Registers the maker of this class with the core.
  static void Register();

 private:
  class CRelay;
  void RunOnLoop(const std::function<void()>& call) const;
  void LoadModels();
  void ReleaseInstance();
  void ReleaseShared();
  void ReleaseGlobal();
  const char* StateKey() const;

  std::unique_ptr<AppEngine::CSkinModel> m_instance;
  AppEngine::ISkinModel* m_shared = nullptr;
  AppEngine::ISkinModel* m_global = nullptr;
  CGUIConnections m_connections;
  mutable System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginModel> m_loop;
  std::string m_instancePath, m_sharedPath, m_globalPath;
  System::CMTEventProvider m_firstEvents, m_secondEvents, m_enableEvents;
  std::unique_ptr<CRelay> m_firstRelay, m_secondRelay, m_enableRelay;
  std::unique_ptr<Runtime::INamedObjectsFactory> m_objects;
  ModelInitCallback m_callback;
};

}  // namespace Wexel::Audio::Plugin
