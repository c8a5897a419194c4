// The parameter elements: PARAM (an editable value), FORMULA_PARAM (a value computed
// from other objects), PARAM_ANIMATOR (a parameter moved to a target over time), and
// the lists of objects kept in a saved state or shown to scripts and the host.
#include <cstring>
#include <memory>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "datamodel/CaptureParamTimeLink.h"
#include "math/FormulaBuilder.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

bool StartParam(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create parameter, id field is empty.");
    return false;
  }
  // A parameter that is not required is skipped without an error, before anything is allocated.
  if (!f.IsRequired(id)) return true;
  // On both paths below the parameter is handed to the model, so it is not deleted here.
  auto* param = new DataModel::Objects::CCaptureParam();
  // A taken identifier is refused before the description registers value texts that
  // would point at the refused parameter.
  if (f.GetSkinModel()->GetObjectsDictionary().GetObject(id))
    return f.GetSkinModel()->AddEditableParam(id, param, &f.GetRequiredObjects(), 1);
  // Clipping is on unless the text is exactly "false". The comparison minds the case, so "False"
  // leaves it on.
  const char* clip = attributes.GetAttribute("clip_value");
  param->SetValueClipping(!(clip && std::strcmp(clip, "false") == 0));
  const bool described = f.ReadParamDescription(param->GetInfoObject(), attributes, nullptr);
  // The default comes from the description, so the description has to be read first. Clipping was
  // chosen earlier still and so already applies to this first value.
  param->SetValue(param->GetInfo().GetDefaultValue());
  if (!f.GetSkinModel()->AddEditableParam(id, param, &f.GetRequiredObjects(), 1)) return false;
  f.ApplyPersistenceFlags(id, attributes);
  // Attached last, so that setting the default value above does not run the script.
  AttachValueChangedScript(f, *param, id, attributes);
  // A faulty description is reported through the result only: the parameter is already in the
  // model and stays there.
  return described;
}

bool StartFormulaParam(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create param, id field is empty.");
    return false;
  }
  // Built before the check for need, so a bad formula is reported even for a parameter that would
  // be skipped. The smart pointer frees the function on that early return.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
      Math::CreateParametrizedConstant(attributes.GetAttribute("formula")));
  if (!formula) {
    f.ReportError("Cannot create param, invalid formula.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  // From here the parameter holds the function, and the smart pointer is empty.
  auto* param = new CFormulaParam(formula.release());
  // As for an editable parameter: refused before its value texts point at it.
  if (f.GetSkinModel()->GetObjectsDictionary().GetObject(id))
    return f.GetSkinModel()->AddConnectedConstParam(id, param, &f.GetRequiredObjects(), 1);
  const bool described = f.ReadParamDescription(param->GetInfoObject(), attributes, nullptr);
  // On the disconnect list, so that its bindings go before any source is destroyed.
  if (!f.GetSkinModel()->AddConnectedConstParam(id, param, &f.GetRequiredObjects(), 1)) return false;
  f.ApplyPersistenceFlags(id, attributes);
  // Queued only once the model has kept the parameter, so no command is left pointing at a refused
  // one.
  QueueFormulaConnections(f, param);
  return described;
}

bool StartPersistentParams(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  const char* ids = attributes.GetAttribute("param_ids");
  // The second name is tried only when param_ids is absent. If it is present but empty, object_ids
  // is not read.
  if (!ids) ids = attributes.GetAttribute("object_ids");
  f.AddIdentifierList(ids, &f.GetPersistentObjects());
  return true;
}

// Does nothing during the first pass over the skin, or when there is no list to fill, and counts
// as a success in both cases.
bool StartExposedObjects(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  if (!f.IsPreParsed() && f.GetExposedObjects())
    f.AddIdentifierList(attributes.GetAttribute("object_ids"), f.GetExposedObjects());
  return true;
}

// Builds a parameter that is also a connection: it has an identifier of its own and drives the
// parameter named by param_id, which is bound at the link step and may be declared later.
bool StartParamAnimator(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  const char* paramId = attributes.GetAttribute("param_id");
  if (IsEmptyText(id) || IsEmptyText(paramId)) {
    f.ReportError("Cannot create parameter animator, id or param_id field is empty.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* animation = new DataModel::Objects::CCaptureParamAnimation(f.GetSkinModel()->GetTimerProvider());
  f.ReadObjectInfoAttributes(animation->GetInfoObject(), attributes, nullptr);
  if (const char* type = attributes.GetAttribute("type"); !IsEmptyText(type)) {
    // An enumeration is handled as an integer. Any other word that is not empty, apart from
    // "boolean", gives a real type, and without the attribute no override is set.
    const bool integer = std::strcmp(type, "integer") == 0 || std::strcmp(type, "enumeration") == 0;
    animation->SetTypeOverride(std::strcmp(type, "boolean") == 0
                                   ? DataModel::kBoolean
                                   : (integer ? DataModel::kInteger : DataModel::kReal));
  }
  if (!f.GetSkinModel()->AddParam(id, animation, &f.GetRequiredObjects(), 1)) return false;
  f.ApplyPersistenceFlags(id, attributes);
  // The same object goes on a second list, this time with 0 for ownership, because AddParam above
  // was already given it with 1. Passing 1 twice would make two owners of one object.
  f.GetSkinModel()->AddConnection(animation, 0);
  f.AddLinkCommand(new TConnectCommand<DataModel::Objects::CCaptureParamAnimation, ICaptureParam>(
      f.GetLookup(), animation, &DataModel::Objects::CCaptureParamAnimation::Connect, paramId));
  const bool refresh = f.ExposeRefreshTimeParam(*animation, attributes, nullptr, id);
  const bool enabled = f.ExposeEnabledParam(*animation, attributes, nullptr, id);
  const int duration = IntOr(attributes.GetAttribute("duration_ms"), -1);
  // Without a duration the animation keeps its own. As -1 is the mark for a missing value, it
  // cannot be set as a duration.
  if (duration != -1) animation->SetDuration(duration);
  return refresh && enabled;
}

}  // namespace

// Both PERSISTENT elements lead to one builder, so either accepts param_ids as well as object_ids.
void RegisterParamBuilders(CSkinModelFactory& factory) {
  RegisterBuilderTable(factory, {
                                    {"PARAM", &StartParam},
                                    {"FORMULA_PARAM", &StartFormulaParam},
                                    {"PARAM_ANIMATOR", &StartParamAnimator},
                                    {"PERSISTENT_PARAMS", &StartPersistentParams},
                                    {"PERSISTENT_OBJECTS", &StartPersistentParams},
                                    {"EXPOSED_OBJECTS", &StartExposedObjects},
                                });
}

}  // namespace Wexel::AppEngine
