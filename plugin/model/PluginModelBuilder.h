// Window-less skin models built from model files: one that sees the plug-in (its
// variables, its live values and the objects of two further models), and a plain one.
#pragma once

#include <functional>

#include "appengine/document/SkinModel.h"
#include "appengine/model/SkinModelFactory.h"
#include "plugin/GUIConnections.h"
#include "serialization/MessageLog.h"

namespace Wexel::Audio::Plugin {

// Runs with the factory before anything is parsed (it may define further variables).
using ModelBuildHook = std::function<void(AppEngine::CSkinModelFactory& factory, const char* path)>;

// True when the build pass succeeded; messages go to log. A failed pre-parse builds
// nothing of the plug-in's. On false the caller discards the model.
bool BuildPluginModel(const char* path, AppEngine::ISkinModel& model,
                      const IPluginGUIConnections& connections, Core::IMessageLog* log, Core::INotify* first,
                      Core::INotify* second, AppEngine::ISkinModel* firstOther,
                      AppEngine::ISkinModel* secondOther, const ModelBuildHook& hook = nullptr);

bool BuildModelFromFile(const char* path, AppEngine::ISkinModel& model, Core::IMessageLog* log,
                        const ModelBuildHook& hook = nullptr);

}  // namespace Wexel::Audio::Plugin
