// Model objects that several widget creators expose the same way: a widget's value and
// pushed state under the element's id, the link of a parameter viewer configuration to
// the description an attribute names, and a control's connection to the object an
// attribute names. The widget classes live above this layer, so
// they come in as template arguments with their accessors.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "appengine/model/ConnectCommands.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/skinui/handler/SkinUIHost.h"
#include "core/Disconnect.h"

namespace Wexel::AppEngine::SkinUI {

// id + "." + prefix + "value", when referred to: a real parameter 0..1 over the widget's
// value (a second control bound to it must not snap to the ends), its description read
// under "value", its default the current value.
template <class TWidget>
bool ExposeWidgetValue(CSkinModelFactory& f, TWidget& widget, const Containers::IConstNamedAttributes& a,
                       const char* prefix, std::function<double(TWidget&)> get,
                       std::function<void(TWidget&, double)> set, Core::IEventProvider* changed = nullptr) {
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return true;
  const std::string name = std::string(id) + "." + (prefix ? prefix : "") + "value";
  if (!f.IsRequired(name.c_str())) return true;
  const double current = get(widget);
  auto* wrapper = new TSetting<TWidget, double>(&widget, std::move(get), std::move(set), changed);
  // The description is read into the parameter's own: value texts that follow it keep
  // pointing at it. A taken identifier is refused before they are made.
  if (f.GetSkinModel()->GetObjectsDictionary().GetObject(name.c_str()))
    return f.GetSkinModel()->AddParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1);
  DataModel::Objects::CParamInfo& info = wrapper->GetInfoObject();
  info.CopyFrom(DataModel::Objects::CParamInfo(DataModel::kReal, 0, 1, 0, name.c_str()));
  const bool described = f.ReadParamDescription(info, a, "value.");
  info.SetType(DataModel::kReal);
  info.SetMin(0);
  info.SetMax(1);
  info.SetDefaultValue(current);
  return f.GetSkinModel()->AddParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && described;
}

// id + ".pushed", when referred to: a read-only boolean "Pushed" ("up;down") that
// follows the widget's pushed state through its change events.
template <class TWidget>
bool ExposePushedState(CSkinModelFactory& f, TWidget& widget, const Containers::IConstNamedAttributes& a,
                       std::function<bool(TWidget&)> get, Core::IEventProvider* changed) {
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return true;
  const std::string name = std::string(id) + ".pushed";
  if (!f.IsRequired(name.c_str())) return true;
  DataModel::Objects::CParamInfo info = BooleanInfo("Pushed", get(widget) ? 1 : 0, "up;down");
  using Wrapper = DataModel::TConstCaptureValueWrapper<TWidget, DataModel::IConstParamInfo,
                                                       DataModel::Objects::CParamInfo, bool>;
  auto* wrapper = new Wrapper(&widget, std::move(get), changed);
  wrapper->GetInfoObject().CopyFrom(info);
  return f.GetSkinModel()->AddConstParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1);
}

// The attribute prefix + "param_info_id" names a description that the configuration
// follows once the model links; pass 1 has required that name.
template <class TConfig>
void LinkParamInfo(CSkinModelFactory& f, TConfig& config, const Containers::IConstNamedAttributes& a,
                   const char* prefix) {
  const std::string attribute = std::string(prefix ? prefix : "") + "param_info_id";
  const char* infoId = a.GetAttribute(attribute.c_str());
  if (!infoId || !*infoId) return;
  f.AddLinkCommand(
      new TConnectCommand<TConfig, DataModel::IConstParamInfo, const DataModel::IConstParamInfo*>(
          f.GetLookup(), &config, &TConfig::SetParamInfo, infoId));
}

// Connects the control, once the model links, to the object that the attribute prefix +
// name names ("action_id": prefix + "action" first, when the element has it); when the
// skin closes, the control lets the object go. The member takes the object by reference
// or by pointer.
template <class I, class TControl, class TArg>
void ConnectControl(CSkinModelFactory& f, ISkinUI& host, const char* name, TControl& control,
                    void (TControl::*connect)(TArg), const Containers::IConstNamedAttributes& a,
                    const char* prefix) {
  const std::string start = prefix ? prefix : "";
  const char* identifier = nullptr;
  if (name && std::string(name) == "action_id") identifier = a.GetAttribute((start + "action").c_str());
  if (!identifier) identifier = a.GetAttribute((start + (name ? name : "")).c_str());
  if constexpr (std::is_pointer_v<TArg>) {
    f.AddLinkCommand(new TConnectCommand<TControl, I, TArg>(f.GetLookup(), &control, connect, identifier));
  } else {
    f.AddLinkCommand(
        new TConnectByRefCommand<TControl, I, TArg>(f.GetLookup(), &control, connect, identifier));
  }
  // Only when the skin goes: a skin kept while its window comes and goes stays linked.
  host.AddDisconnectCommand(new Core::TCommand<Core::IDisconnect>(&control, &Core::IDisconnect::Disconnect));
}

}  // namespace Wexel::AppEngine::SkinUI
