/*
 * Applies a setting's attribute to a model object and, when the skin refers to the setting,
 * publishes it as a parameter that reads and writes the same object. The three Expose functions
 * share one path: build the attribute name, set the object, stop without an id or a reference,
 * then describe and add the parameter. AddModelBuiltIns adds the root model's own objects by the
 * same test of what is required. The parameters keep pointers to the objects they wrap, so those
 * objects must live as long as the parameters are used.
 */
#include "appengine/model/ExposedSettings.h"

#include <cstring>
#include <string>
#include <utility>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "core/CallbackHelper.h"
#include "core/Ownership.h"

namespace Wexel::AppEngine::ModelSettings {

using Containers::IConstNamedAttributes;

// Only "false" or "0" disables; an absent attribute or any other text enables. With id "a" and
// prefix "b_", the attribute is "b_enabled" and the parameter "a.b_enabled".
bool ExposeEnabled(CSkinModelFactory& f, Core::IEnable& object, const IConstNamedAttributes& attributes,
                   const char* prefix, const char* id) {
  const std::string name = std::string(prefix ? prefix : "") + "enabled";
  object.Enable(!IsNegated(attributes.GetAttribute(name.c_str())));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!f.IsRequired(subId.c_str())) return true;
  // Read after Enable, so the description's default is the state the attribute has just set.
  DataModel::Objects::CParamInfo info = BooleanInfo(subId, object.IsEnabled() ? 1 : 0, "disabled;enabled");
  const bool ok = f.ReadSubObjectInfoAttributes(info, attributes, name);
  auto* setting = new TSetting<Core::IEnable, bool>(
      &object, [](Core::IEnable& o) { return o.IsEnabled(); }, [](Core::IEnable& o, bool v) { o.Enable(v); },
      &object.GetEnableEvents());
  setting->GetInfoObject().CopyFrom(info);
  // AddParam stands first so that the parameter is added even when its description attributes
  // failed to read; the failure still makes the result false.
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && ok;
}

bool ExposeReverse(CSkinModelFactory& f, DataModel::IReverse& object, const IConstNamedAttributes& attributes,
                   const char* prefix, const char* id) {
  const std::string name = std::string(prefix ? prefix : "") + "reverse";
  // The opposite default to ExposeEnabled: only "true" or "1" reverses, so an absent or unknown
  // text means normal direction.
  object.SetReverse(IsAffirmed(attributes.GetAttribute(name.c_str())));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!f.IsRequired(subId.c_str())) return true;
  DataModel::Objects::CParamInfo info = BooleanInfo(subId, object.IsReverse() ? 1 : 0, "normal;reverse");
  const bool ok = f.ReadSubObjectInfoAttributes(info, attributes, name);
  auto* setting = new TSetting<DataModel::IReverse, bool>(
      &object, [](DataModel::IReverse& o) { return o.IsReverse(); },
      [](DataModel::IReverse& o, bool v) { o.SetReverse(v); }, &object.GetReverseChangedEvent());
  setting->GetInfoObject().CopyFrom(info);
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && ok;
}

bool ExposeRefreshTime(CSkinModelFactory& f, Core::IRefreshTime& object,
                       const IConstNamedAttributes& attributes, const char* attributeName, const char* id) {
  const std::string name = attributeName ? attributeName : "refresh_time_ms";
  const int before = object.GetRefreshTime();
  // Text that is no whole integer leaves the time as it was: from 50, "200" sets 200, while "20ms"
  // sets 50 again. "true" and "false" count as 1 and 0.
  object.SetRefreshTime(IntOr(attributes.GetAttribute(name.c_str()), before));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!f.IsRequired(subId.c_str())) return true;
  DataModel::Objects::CParamInfo info(DataModel::kInteger, 0, 1000000, before, subId.c_str(), "ms");
  const bool ok = f.ReadSubObjectRangeAttributes(info, attributes, name);
  // No change event is passed here, unlike for the enabled and reverse settings.
  auto* setting = new TSetting<Core::IRefreshTime, int>(
      &object, [](Core::IRefreshTime& o) { return o.GetRefreshTime(); },
      [](Core::IRefreshTime& o, int v) { o.SetRefreshTime(v); });
  setting->GetInfoObject().CopyFrom(info);
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && ok;
}

void AddModelBuiltIns(CSkinModelFactory& f) {
  if (f.GetParentModel()) return;
  ISkinModel* model = f.GetSkinModel();
  ISkinModelExposure* required = &f.GetRequiredObjects();
  if (f.IsRequired("alive")) {
    auto* alive = new TSetting<ISkinModel, bool>(
        model, [](ISkinModel& m) { return m.IsEnabled(); }, [](ISkinModel& m, bool v) { m.Enable(v); },
        &model->GetEnableEvents());
    alive->GetInfoObject().CopyFrom(BooleanInfo("alive", 1, "asleep;alive"));
    model->AddParam("alive", alive, required, 1);
  }
  Core::ICapture* capture = f.GetGuiCapture();
  if (!capture) return;
  IAppObjectsDictionary& objects = model->GetObjectsDictionary();
  for (const auto& [name, member] : {std::pair{"gui.BeginCapture", &Core::ICapture::BeginCapture},
                                     std::pair{"gui.EndCapture", &Core::ICapture::EndCapture}}) {
    // An object already registered under the name is kept, and the built-in one is not made.
    if (!f.IsRequired(name) || objects.GetObject(name)) continue;
    auto* action = new DataModel::Objects::CAction(new Core::TCommand<Core::ICapture>(capture, member), 1);
    model->AddAction(name, action, required, 1);
  }
  if (!f.IsRequired("gui.capturing") || objects.GetObject("gui.capturing")) return;
  // The capture state changes at both the beginning and the end, so the flag needs one provider
  // that joins the two events.
  auto* mux =
      new CoreUtilities::CEventProviderMux(capture->GetBeginCaptureEvents(), capture->GetEndCaptureEvents());
  // The model is given the mux through the adapter, since the flag below is handed only a plain
  // pointer to it.
  model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux));
  using TFlag = DataModel::TConstCaptureValueWrapper<const Core::IConstCapture, DataModel::IConstParamInfo,
                                                     DataModel::Objects::CParamInfo, bool>;
  // Only a getter is given and the flag is added as a const parameter, so the skin can read the
  // capture state but not set it.
  auto* capturing = new TFlag(
      capture, [](const Core::IConstCapture& c) { return c.IsCapturing(); }, mux);
  capturing->GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(
      DataModel::kBoolean, 0, 1, 0, "User Capture", nullptr, "Reflects the state of GUI user capture"));
  model->AddConstParam("gui.capturing", capturing, required, 1);
}

}  // namespace Wexel::AppEngine::ModelSettings
