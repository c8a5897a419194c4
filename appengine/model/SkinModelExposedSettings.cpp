// Inner settings of model objects shown as parameters of their own (*id*.enabled,
// *id*.reverse, *id*.refresh_time_ms), the PARAM_ANIMATOR element, and the built-in
// objects of the MODEL element.
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ConnectCommands.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/SkinModelFactory.h"
#include "core/CallbackHelper.h"
#include "core/NumberText.h"
#include "datamodel/CaptureParamTimeLink.h"
#include "datamodel/CaptureValueWrapper.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

namespace {

// Just the exact texts "false" and "0" negate. Null, an empty text or "False" does not, so a
// setting whose attribute is missing stays on.
bool Negated(const char* text) {
  return text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0);
}

}  // namespace

// Range 0 to 1 with the given default. Callers put the text of the off state first, as in
// "disabled;enabled".
CParamInfo BooleanInfo(const std::string& name, double value, const char* texts) {
  return CParamInfo(DataModel::kBoolean, 0, 1, value, name.c_str(), nullptr, nullptr,
                    new DataModel::Objects::CEnumToText(texts, 0));
}

// The handlers keep a reference to the factory, so it must outlive their registration in the
// parser.
void RegisterBuilderTable(CSkinModelFactory& factory,
                          std::initializer_list<std::pair<const char*, FElementBuilder>> table) {
  for (const auto& [element, builder] : table) {
    // The builder is copied into the handler because the table is an initializer list that is gone
    // once the caller's statement ends; a reference into it would dangle.
    factory.GetParser().RegisterBeginElementHandler(
        element,
        [&factory, builder = builder](const IConstNamedAttributes& a) { return builder(factory, a); });
  }
}

// Empty items are kept, so positions in the list stay meaningful: "a;;b" gives "a", "" and "b",
// and "a;" gives "a" and "". An empty text gives one empty item, null gives none.
std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> items;
  if (!text) return items;
  std::string item;
  for (const char* p = text;; ++p) {
    // The terminator closes an item just as a semicolon does, so the last item is stored before
    // the loop is left.
    if (*p == ';' || *p == '\0') {
      items.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item.push_back(*p);
    }
  }
  return items;
}

bool CSkinModelFactory::ReadSubObjectInfoAttributes(DataModel::IObjectInfo& info,
                                                    const IConstNamedAttributes& attributes,
                                                    const std::string& name) {
  return ReadObjectInfoAttributes(info, attributes, (name + ".").c_str());
}

// The result tells only whether the info attributes were read; the three numbers do not affect it.
bool CSkinModelFactory::ReadSubObjectRangeAttributes(CParamInfo& info,
                                                     const IConstNamedAttributes& attributes,
                                                     const std::string& name) {
  const bool ok = ReadSubObjectInfoAttributes(info, attributes, name);
  // Each number falls back to what info already holds, so the values the caller constructed it
  // with act as the defaults.
  info.SetMax(RealOr(attributes.GetAttribute((name + ".max").c_str()), info.GetMax()));
  info.SetMin(RealOr(attributes.GetAttribute((name + ".min").c_str()), info.GetMin()));
  info.SetDefaultValue(RealOr(attributes.GetAttribute((name + ".default").c_str()), info.GetDefaultValue()));
  return ok;
}

// The attribute is applied to the object in every case; the parameter is added only for a
// non-empty id whose full name is required. With prefix "x." and id "a" the attribute is
// "x.enabled" and the parameter "a.x.enabled".
bool CSkinModelFactory::ExposeEnabledParam(Core::IEnable& object, const IConstNamedAttributes& attributes,
                                           const char* prefix, const char* id) {
  const std::string name = std::string(prefix ? prefix : "") + "enabled";
  object.Enable(!Negated(attributes.GetAttribute(name.c_str())));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!IsRequired(subId.c_str())) return true;
  // The default is read back from the object after Enable, so it follows the attribute just
  // applied.
  CParamInfo info = BooleanInfo(subId, object.IsEnabled() ? 1 : 0, "disabled;enabled");
  const bool ok = ReadSubObjectInfoAttributes(info, attributes, name);
  // The setting works on the object through a plain pointer and also uses its event provider, so
  // it must not outlive the object.
  auto* setting = new TSetting<Core::IEnable, bool>(
      &object, [](Core::IEnable& o) { return o.IsEnabled(); }, [](Core::IEnable& o, bool v) { o.Enable(v); },
      &object.GetEnableEvents());
  setting->GetInfoObject().CopyFrom(info);
  // AddParam stands left of the && so that the parameter is registered even when reading its info
  // failed.
  return m_model->AddParam(subId.c_str(), setting, m_required, 1) && ok;
}

// Works like ExposeEnabledParam with the opposite rule for the text: reverse needs an affirming
// text, while enabled stays on unless it is negated.
bool CSkinModelFactory::ExposeReverseParam(DataModel::IReverse& object,
                                           const IConstNamedAttributes& attributes, const char* prefix,
                                           const char* id) {
  const std::string name = std::string(prefix ? prefix : "") + "reverse";
  object.SetReverse(IsAffirmed(attributes.GetAttribute(name.c_str())));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!IsRequired(subId.c_str())) return true;
  CParamInfo info = BooleanInfo(subId, object.IsReverse() ? 1 : 0, "normal;reverse");
  const bool ok = ReadSubObjectInfoAttributes(info, attributes, name);
  auto* setting = new TSetting<DataModel::IReverse, bool>(
      &object, [](DataModel::IReverse& o) { return o.IsReverse(); },
      [](DataModel::IReverse& o, bool v) { o.SetReverse(v); }, &object.GetReverseChangedEvent());
  setting->GetInfoObject().CopyFrom(info);
  return m_model->AddParam(subId.c_str(), setting, m_required, 1) && ok;
}

// attributeName replaces the whole attribute name instead of being put in front of it; null
// selects "refresh_time_ms".
bool CSkinModelFactory::ExposeRefreshTimeParam(Core::IRefreshTime& object,
                                               const IConstNamedAttributes& attributes,
                                               const char* attributeName, const char* id) {
  const std::string name = attributeName ? attributeName : "refresh_time_ms";
  // The time held before the attribute is applied is both the fallback and the parameter's
  // default. An object at 50 with refresh_time_ms="20" runs at 20, while the default stays 50
  // unless "refresh_time_ms.default" is given.
  const int before = object.GetRefreshTime();
  object.SetRefreshTime(IntOr(attributes.GetAttribute(name.c_str()), before));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!IsRequired(subId.c_str())) return true;
  CParamInfo info(DataModel::kInteger, 0, 1000000, before, subId.c_str(), "ms");
  const bool ok = ReadSubObjectRangeAttributes(info, attributes, name);
  // No change event is passed here, unlike for the enabled and reverse settings.
  auto* setting = new TSetting<Core::IRefreshTime, int>(
      &object, [](Core::IRefreshTime& o) { return o.GetRefreshTime(); },
      [](Core::IRefreshTime& o, int v) { o.SetRefreshTime(v); });
  setting->GetInfoObject().CopyFrom(info);
  return m_model->AddParam(subId.c_str(), setting, m_required, 1) && ok;
}

bool CSkinModelFactory::StartParamAnimator(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  const char* paramId = attributes.GetAttribute("param_id");
  if (IsEmptyText(id) || IsEmptyText(paramId)) {
    Error("Cannot create parameter animator, id or param_id field is empty.");
    return false;
  }
  // An animator nobody refers to is not built, and that counts as success.
  if (!IsRequired(id)) return true;
  auto* animation = new DataModel::Objects::CCaptureParamAnimation(m_model->GetTimerProvider());
  ReadObjectInfoAttributes(animation->GetInfoObject(), attributes, nullptr);
  // Without a type no override is set. "integer" and "enumeration" both give kInteger, "boolean"
  // gives kBoolean, and any other text gives kReal.
  if (const char* type = attributes.GetAttribute("type"); !IsEmptyText(type)) {
    const bool integer = std::strcmp(type, "integer") == 0 || std::strcmp(type, "enumeration") == 0;
    animation->SetTypeOverride(std::strcmp(type, "boolean") == 0
                                   ? DataModel::kBoolean
                                   : (integer ? DataModel::kInteger : DataModel::kReal));
  }
  // Registration comes before the link command and the sub-parameters, so none of them is set up
  // for an animation the model refused.
  if (!m_model->AddParam(id, animation, m_required, 1)) return false;
  ApplyPersistenceFlags(id, attributes);
  m_model->AddConnection(animation, 0);
  // The target is looked up by name only when LinkAndBuild runs the link commands, so param_id may
  // name an element further down the file.
  AddLinkCommand(new TConnectCommand<DataModel::Objects::CCaptureParamAnimation, ICaptureParam>(
      *m_lookup, animation, &DataModel::Objects::CCaptureParamAnimation::Connect, paramId));
  // Both calls are made before their results are combined; a failure of the first does not skip
  // the second.
  const bool refresh = ExposeRefreshTimeParam(*animation, attributes, nullptr, id);
  const bool enabled = ExposeEnabledParam(*animation, attributes, nullptr, id);
  // -1 stands for a missing attribute, so duration_ms="-1" also leaves the duration untouched.
  const int duration = IntOr(attributes.GetAttribute("duration_ms"), -1);
  if (duration != -1) animation->SetDuration(duration);
  return refresh && enabled;
}

// A model with a parent gets none of these objects. The "gui." ones also need a capture object,
// set through SetGuiCaptureContext before the MODEL element is read.
void CSkinModelFactory::AddModelBuiltIns() {
  if (m_parent) return;
  if (IsRequired("alive")) {
    auto* alive = new TSetting<ISkinModel, bool>(
        m_model, [](ISkinModel& m) { return m.IsEnabled(); }, [](ISkinModel& m, bool v) { m.Enable(v); },
        &m_model->GetEnableEvents());
    // The default is fixed at 1 and not read from the model, which StartModel disables for the
    // time of the build.
    alive->GetInfoObject().CopyFrom(BooleanInfo("alive", 1, "asleep;alive"));
    m_model->AddParam("alive", alive, m_required, 1);
  }
  if (!m_guiCapture) return;
  IAppObjectsDictionary& objects = m_model->GetObjectsDictionary();
  for (const auto& [name, member] : {std::pair{"gui.BeginCapture", &Core::ICapture::BeginCapture},
                                     std::pair{"gui.EndCapture", &Core::ICapture::EndCapture}}) {
    // An object already stored under the name is kept, so reading a MODEL element again into the
    // same model does not add a second action.
    if (!IsRequired(name) || objects.GetObject(name)) continue;
    auto* action =
        new DataModel::Objects::CAction(new Core::TCommand<Core::ICapture>(m_guiCapture, member), 1);
    m_model->AddAction(name, action, m_required, 1);
  }
  if (!IsRequired("gui.capturing") || objects.GetObject("gui.capturing")) return;
  // Joins the begin and end events into one provider, so the flag has a single source that covers
  // both changes.
  auto* mux = new CoreUtilities::CEventProviderMux(m_guiCapture->GetBeginCaptureEvents(),
                                                   m_guiCapture->GetEndCaptureEvents());
  // The flag gets only a pointer to the mux; the model takes it as an owned object so that it is
  // destroyed with the model's things.
  m_model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux));
  using TFlag = DataModel::TConstCaptureValueWrapper<const Core::IConstCapture, DataModel::IConstParamInfo,
                                                     CParamInfo, bool>;
  auto* capturing = new TFlag(
      m_guiCapture, [](const Core::IConstCapture& c) { return c.IsCapturing(); }, mux);
  capturing->GetInfoObject().CopyFrom(CParamInfo(DataModel::kBoolean, 0, 1, 0, "User Capture", nullptr,
                                                 "Reflects the state of GUI user capture"));
  // Added as a constant parameter, since the wrapper has a getter only; the state changes through
  // the capture object itself.
  m_model->AddConstParam("gui.capturing", capturing, m_required, 1);
}

}  // namespace Wexel::AppEngine
