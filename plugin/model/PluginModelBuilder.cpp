/*
 * Builds skin models from files in one or two parser passes. For a plug-in model, variables are
 * set first, then the pre-parse collects the identifiers the file refers to, and that collection
 * filters which plug-in objects and shared objects enter the model before the build pass runs. The
 * parser and factory live for one call only, while the model belongs to the caller.
 */
#include "plugin/model/PluginModelBuilder.h"

#include <memory>

#include "appengine/document/SkinModelSharing.h"
#include "appengine/document/SkinParser.h"
#include "plugin/model/PluginObjectsExposure.h"
#include "plugin/model/PluginVariables.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::Audio::Plugin {

bool BuildPluginModel(const char* path, AppEngine::ISkinModel& model,
                      const IPluginGUIConnections& connections, Core::IMessageLog* log, Core::INotify* first,
                      Core::INotify* second, AppEngine::ISkinModel* firstOther,
                      AppEngine::ISkinModel* secondOther, const ModelBuildHook& hook) {
  AppEngine::CSkinParser parser(log);
  AppEngine::CSkinModelFactory factory(log, &parser, &model, nullptr);
  Containers::CNamedAttributes variables;
  DefinePluginVariables(connections, variables);
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(variables.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(variables.CreateValuesIterator());
  // Names and values advance in lockstep and only the names are tested for the end, so both
  // iterators must run over the same entries in the same order.
  for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
    factory.SetVariable(names->Current(), values->Current());
  if (hook) hook(factory, path);
  if (!factory.PreParse(path)) return false;
  // Valid only after PreParse, and owned by the factory.
  AppEngine::ISkinModelExposure& referred = factory.GetRequiredObjects();
  PluginObjectsListeners listeners;
  listeners.first = first;
  listeners.second = second;
  ExposePluginObjects(connections, model, &referred, listeners, false);
  for (AppEngine::ISkinModel* other : {firstOther, secondOther})
    if (other) AppEngine::ShareNamedObjects(model, *other, &referred);
  return factory.Parse(path, true);
}

// Without plug-in objects to filter, one pass is enough.
bool BuildModelFromFile(const char* path, AppEngine::ISkinModel& model, Core::IMessageLog* log,
                        const ModelBuildHook& hook) {
  AppEngine::CSkinParser parser(log);
  AppEngine::CSkinModelFactory factory(log, &parser, &model, nullptr);
  if (hook) hook(factory, path);
  return factory.Parse(path, true);
}

}  // namespace Wexel::Audio::Plugin
