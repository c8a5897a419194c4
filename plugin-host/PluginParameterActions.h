// Skin actions over the plug-in of one plug-in property: load a preset file into it, list its
// parameter names into a string, and convert between a hosted parameter's display text and a
// normalised position held by a skin parameter.
#pragma once

#include <string>

#include "appengine/model/ModelActions.h"
#include "core/Command.h"
#include "core/ThreadInvoker.h"
#include "plugin-host/PluginActionSupport.h"

namespace Wexel::Audio::PluginHost {

using CBaseCustomActionFactory = AppEngine::ModelActions::CActionFactoryBase;

class CLoadPluginPresetAction : public AppEngine::CBaseCustomAction {
 public:
  explicit CLoadPluginPresetAction(const Containers::IConstNamedAttributes& attributes);
  ~CLoadPluginPresetAction() override;

 protected:
  bool OnLink(AppEngine::IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  void OnPluginChanged();
  void OnPresetLoaded();
  void SyncPath();
  void DropHolder();

  std::string m_propertyId, m_pathId;
  bool m_syncPath;
  System::IThreadInvoker* m_invoker = nullptr;
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureString* m_path = nullptr;
  PluginHolder* m_holder = nullptr;
  Plugin::IPresetsManager* m_presets = nullptr;
  Core::TCommand<CLoadPluginPresetAction> m_pluginChanged{this, &CLoadPluginPresetAction::OnPluginChanged};
  Core::TCommand<CLoadPluginPresetAction> m_presetLoaded{this, &CLoadPluginPresetAction::OnPresetLoaded};
  Core::TCommand<CLoadPluginPresetAction> m_sync{this, &CLoadPluginPresetAction::SyncPath};
};

class CListPluginParametersAction : public AppEngine::CBaseCustomAction {
 public:
  explicit CListPluginParametersAction(const Containers::IConstNamedAttributes& attributes);
  ~CListPluginParametersAction() override;

 protected:
  bool OnLink(AppEngine::IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  void OnChanged();

  std::string m_propertyId, m_listId;
  bool m_sync;
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureString* m_list = nullptr;
  Core::TCommand<CListPluginParametersAction> m_changed{this, &CListPluginParametersAction::OnChanged};
};

// The two converters share their bindings; only the direction and the writable side differ.
class CPluginParameterConverterAction : public AppEngine::CBaseCustomAction {
 public:
  explicit CPluginParameterConverterAction(const Containers::IConstNamedAttributes& attributes);

 protected:
  void OnUnlink() override;
  void Run() override;
  // The property, the index, the position and the string are bound.
  bool IsBound() const;
  // With a loaded plug-in and the index in range, its hosted parameter; null otherwise.
  const DataModel::ICaptureParam* HostedParameter(bool& loaded) const;
  // The position parameter's value as hosted display text (with its unit); false when none.
  bool PositionText(const DataModel::ICaptureParam& hosted, std::string& text) const;
  virtual void Convert() = 0;
  void OnChanged();
  void Listen(Core::IEventProvider& events);

  std::string m_propertyId, m_indexId, m_positionId, m_stringId;
  bool m_sync;
  bool m_busy = false;
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  const DataModel::IConstCaptureParam* m_index = nullptr;
  const DataModel::IConstCaptureParam* m_position = nullptr;
  DataModel::ICaptureParam* m_writablePosition = nullptr;
  DataModel::ICaptureString* m_string = nullptr;
  Core::TCommand<CPluginParameterConverterAction> m_changed{this,
                                                            &CPluginParameterConverterAction::OnChanged};

 private:
  std::vector<Core::IEventProvider*> m_listened;
};

class CPluginParameterStringToValueAction : public CPluginParameterConverterAction {
 public:
  using CPluginParameterConverterAction::CPluginParameterConverterAction;
  ~CPluginParameterStringToValueAction() override;

 protected:
  bool OnLink(AppEngine::IAppModelConnect& connect) override;
  void Convert() override;

 private:
  void BeginEdit();
  void EndEdit();

  Core::TCommand<CPluginParameterStringToValueAction> m_beginEdit{
      this, &CPluginParameterStringToValueAction::BeginEdit};
  Core::TCommand<CPluginParameterStringToValueAction> m_endEdit{
      this, &CPluginParameterStringToValueAction::EndEdit};
};

class CPluginParameterValueToStringAction : public CPluginParameterConverterAction {
 public:
  using CPluginParameterConverterAction::CPluginParameterConverterAction;
  ~CPluginParameterValueToStringAction() override;

 protected:
  bool OnLink(AppEngine::IAppModelConnect& connect) override;
  void Convert() override;
};

template <class TAction>
class TPluginActionFactory : public CBaseCustomActionFactory {
 public:
  AppEngine::ICustomActionFactory* Clone() const override { return new TPluginActionFactory(); }
  AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override {
    auto* action = new TAction(attributes);
    action->SetMessageLog(m_log);
    return action;
  }
};

using CLoadPluginPresetActionFactory = TPluginActionFactory<CLoadPluginPresetAction>;
using CListPluginParametersActionFactory = TPluginActionFactory<CListPluginParametersAction>;
using CPluginParameterStringToValueActionFactory = TPluginActionFactory<CPluginParameterStringToValueAction>;
using CPluginParameterValueToStringActionFactory = TPluginActionFactory<CPluginParameterValueToStringAction>;

}  // namespace Wexel::Audio::PluginHost
