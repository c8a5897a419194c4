// The curve and surface elements: writable curves and surfaces, formulas of one and
// two variables, recordings over time and the parameters that evaluate a curve or a
// surface at the values of input parameters.
#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureFunctionValueParam.h"
#include "datamodel/FunctionToCaptureAdapter.h"
#include "datamodel/ParametrizedCaptureObject.h"
#include "datamodel/RecordedOverTime.h"
#include "math/Constant.h"
#include "math/FormulaBuilder.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using namespace DataModel::Objects;
using CFormulaCurve =
    TParametrizedCaptureObject<Math::IFunction, CFunctionToCaptureCurveAdapter, IConnectedConstCurve>;
using CFormulaSurface = TParametrizedCaptureObject<Math::IBinaryFunction, CFunctionToCaptureSurfaceAdapter,
                                                   IConnectedConstSurface>;

namespace {

const char kCurveIdEmpty[] = "Cannot create curve, id field is empty.";
const char kSurfaceIdEmpty[] = "Cannot create surface, id field is empty.";

// A taken identifier is refused before the axes register value texts that would point at
// the refused object.
bool Taken(CSkinModelFactory& f, const char* id) {
  return f.GetSkinModel()->GetObjectsDictionary().GetObject(id) != nullptr;
}

// Reads y even when x has failed, so that problems on both axes are met in one load; the result is
// true only if both succeed.
bool ReadCurveAxes(CSkinModelFactory& f, CCurveInfo& info, const IConstNamedAttributes& a) {
  const bool x = f.ReadParamDescription(info.GetXInfoObject(), a, "x_");
  return f.ReadParamDescription(info.GetYInfoObject(), a, "y_") && x;
}

// As for a curve, a failed axis does not stop the others from being read. Here z is the value and
// x and y are the arguments.
bool ReadSurfaceAxes(CSkinModelFactory& f, CSurfaceInfo& info, const IConstNamedAttributes& a) {
  const bool x = f.ReadParamDescription(info.GetXInfoObject(), a, "x_");
  const bool y = f.ReadParamDescription(info.GetYInfoObject(), a, "y_");
  return f.ReadParamDescription(info.GetZInfoObject(), a, "z_") && x && y;
}

// An identifier nobody requires is skipped with success, before anything is allocated. Otherwise
// the curve is described, given a value and registered, in that order.
bool StartCurve(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError(kCurveIdEmpty);
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* curve = new CCaptureCurve();
  // The add is still made for a taken identifier, so that the model refuses the new curve in its
  // usual way; the attributes are not read for it.
  if (Taken(f, id)) return f.GetSkinModel()->AddCurve(id, curve, &f.GetRequiredObjects(), 1);
  const bool info = f.ReadObjectInfoAttributes(curve->GetInfoObject(), a, nullptr);
  const bool axes = ReadCurveAxes(f, curve->GetInfoObject(), a);
  // Has to follow the axes, whose y default it uses: with a y default of 0.5 the curve starts as
  // 0.5 at every x. Set before registration, so that the curve has a value once others can find
  // it.
  curve->SetOwnedValue(new Math::CConstantFunction(curve->GetInfo().GetYInfo().GetDefaultValue()), 1);
  const bool added = f.GetSkinModel()->AddCurve(id, curve, &f.GetRequiredObjects(), 1);
  f.ApplyPersistenceFlags(id, a);
  // A bad description fails the element, but the curve stays registered with what could be read.
  return info && axes && added;
}

// Goes through the same steps as StartCurve, with a third axis.
bool StartSurface(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError(kSurfaceIdEmpty);
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* surface = new CCaptureSurface();
  if (Taken(f, id)) return f.GetSkinModel()->AddSurface(id, surface, &f.GetRequiredObjects(), 1);
  const bool info = f.ReadObjectInfoAttributes(surface->GetInfoObject(), a, nullptr);
  const bool axes = ReadSurfaceAxes(f, surface->GetInfoObject(), a);
  // The starting value is flat: the z default at every x and y, which is why the axes are read
  // first.
  surface->SetOwnedValue(new Math::CConstantBinaryFunction(surface->GetInfo().GetZInfo().GetDefaultValue()),
                         1);
  const bool added = f.GetSkinModel()->AddSurface(id, surface, &f.GetRequiredObjects(), 1);
  f.ApplyPersistenceFlags(id, a);
  return info && axes && added;
}

// Empty text falls back as well as an absent attribute, so a formula's variable always has a name
// as long as the fallback has one.
const char* VariableOr(const IConstNamedAttributes& a, const char* name, const char* fallback) {
  const char* text = a.GetAttribute(name);
  return IsEmptyText(text) ? fallback : text;
}

// The formula is parsed before the identifier is checked for need, so an invalid one fails the
// element even if nobody uses the curve. With variable "t", the formula "t*2" has t as its
// argument; without the attribute the argument is x.
bool StartFormulaCurve(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError(kCurveIdEmpty);
    return false;
  }
  // Held by a unique_ptr so that the early returns free it; release() below hands it to the curve.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(
      Math::CreateParametrizedFunction(a.GetAttribute("formula"), VariableOr(a, "variable", "x")));
  if (!formula) {
    f.ReportError("Cannot create curve, invalid formula.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* curve = new CFormulaCurve(formula.release());
  if (Taken(f, id)) return f.GetSkinModel()->AddConnectedConstCurve(id, curve, &f.GetRequiredObjects(), 1);
  const bool axes = ReadCurveAxes(f, curve->GetInfoObject(), a);
  // Returns at once on refusal, since the connections queued below would keep a pointer to a curve
  // the model did not accept.
  if (!f.GetSkinModel()->AddConnectedConstCurve(id, curve, &f.GetRequiredObjects(), 1)) return false;
  f.ApplyPersistenceFlags(id, a);
  QueueFormulaConnections(f, curve);
  // Returned last, so that a bad axis text still leaves a registered curve with its connections
  // queued.
  return axes;
}

// Differs from the curve in its two arguments, named x and y unless x_variable and y_variable say
// otherwise. Both names must be known when the formula is parsed, as they are what sets the
// arguments apart from its other names.
bool StartFormulaSurface(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError(kSurfaceIdEmpty);
    return false;
  }
  std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
      Math::CreateParametrizedBinaryFunction(a.GetAttribute("formula"), VariableOr(a, "x_variable", "x"),
                                             VariableOr(a, "y_variable", "y")));
  if (!formula) {
    f.ReportError("Cannot create surface, invalid formula.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* surface = new CFormulaSurface(formula.release());
  if (Taken(f, id))
    return f.GetSkinModel()->AddConnectedConstSurface(id, surface, &f.GetRequiredObjects(), 1);
  const bool axes = ReadSurfaceAxes(f, surface->GetInfoObject(), a);
  if (!f.GetSkinModel()->AddConnectedConstSurface(id, surface, &f.GetRequiredObjects(), 1)) return false;
  f.ApplyPersistenceFlags(id, a);
  QueueFormulaConnections(f, surface);
  return axes;
}

// The steps the two recorders share, after the object is made: refresh time,
// description texts, pause, registration, the source and the paused sub-object.
template <class TRecorder, class TSource, class TAdd>
bool FinishRecorder(CSkinModelFactory& f, TRecorder* recorder, const IConstNamedAttributes& a, const char* id,
                    TAdd add, void (TRecorder::*connect)(const TSource*), const char* sourceAttribute) {
  // Without a usable duration_ms the recorder covers 5000 ms.
  recorder->SetDuration(IntOr(a.GetAttribute("duration_ms"), 5000));
  recorder->GetInfoObject().SetComment(a.GetAttribute("comment"));
  recorder->GetInfoObject().SetName(a.GetAttribute("name"));
  // The pause state is set before registration and before the source is connected, so a recorder
  // declared paused does not start out running.
  recorder->SetPaused(IsAffirmed(a.GetAttribute("paused")));
  // Registered before its settings are shown: what shows a setting goes first.
  if (!(f.GetSkinModel()->*add)(id, recorder, &f.GetRequiredObjects(), 1)) return false;
  const bool refresh = f.ExposeRefreshTimeParam(*recorder, a, nullptr, id);
  f.ApplyPersistenceFlags(id, a);
  // The source is found by identifier when the command runs, so it may be declared after the
  // recorder.
  f.AddLinkCommand(new TConnectCommand<TRecorder, TSource, const TSource*>(f.GetLookup(), recorder, connect,
                                                                           a.GetAttribute(sourceAttribute)));
  // Checked only after the connection is queued: a failed refresh time parameter still leaves the
  // recorder with its source, but without the "paused" sub-object.
  if (!refresh) return false;
  // The sub-object reads and sets the recorder's own pause state through the base class both
  // recorders share, so there is no second copy to keep in step.
  return ExposeBooleanSetting<CRecorderOverTime>(
      f, *recorder, a, id, "paused", "running;paused", [](CRecorderOverTime& r) { return r.IsPaused(); },
      [](CRecorderOverTime& r, bool v) { r.SetPaused(v); });
}

bool StartCurveFromParamOverTime(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError(kCurveIdEmpty);
    return false;
  }
  if (!f.IsRequired(id)) return true;
  // Starts without a source, which the queued command connects later. No check for a taken
  // identifier is needed first, as no axes are read that could register value texts.
  auto* recorder = new CCurveFromParamOverTime(nullptr, f.GetSkinModel()->GetTimerProvider());
  return FinishRecorder<CCurveFromParamOverTime, IConstCaptureParam>(
      f, recorder, a, id, &ISkinModel::AddConnectedConstCurve, &CCurveFromParamOverTime::ConnectParam,
      "param_id");
}

bool StartSurfaceFromCurveOverTime(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) return false;
  if (!f.IsRequired(id)) return true;
  // Records whole curves where the other recorder takes single values, hence a surface; the shared
  // steps get the matching add and connect methods as member pointers.
  auto* recorder = new CCaptureSurfaceFromCurveOverTime(nullptr, f.GetSkinModel()->GetTimerProvider());
  return FinishRecorder<CCaptureSurfaceFromCurveOverTime, IConstCaptureCurve>(
      f, recorder, a, id, &ISkinModel::AddConnectedConstSurface,
      &CCaptureSurfaceFromCurveOverTime::ConnectCurve, "curve_id");
}

// Queues one connection per input in order; false (with the message) when one is missing.
bool ConnectInputs(
    CSkinModelFactory& f, const IConstNamedAttributes& a,
    std::initializer_list<std::pair<const char*, std::function<Core::TIReturnCommand<bool>*(const char*)>>>
        inputs,
    const char* missing) {
  // Stops at the first absent attribute. Connections queued before it stay: with curve_id given
  // and x_param_id absent, the curve is still connected although the element fails.
  for (const auto& [name, make] : inputs) {
    const char* input = a.GetAttribute(name);
    if (!input) {
      f.ReportError(missing);
      return false;
    }
    f.AddLinkCommand(make(input));
  }
  return true;
}

bool StartCurveValueParam(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError(kCurveIdEmpty);
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* param = new CCaptureCurveValueParam();
  // Registered before its inputs are read, because the commands keep a plain pointer to it; a
  // refused parameter must not reach them.
  if (!f.GetSkinModel()->AddConnectedConstParam(id, param, &f.GetRequiredObjects(), 1)) return false;
  using P = CCaptureCurveValueParam;
  // The lambdas capture by reference, which holds because ConnectInputs calls them before it
  // returns. The commands they make outlive this function and keep the dictionary and the
  // parameter, not the captures.
  IAppObjectsDictionary& lookup = f.GetLookup();
  return ConnectInputs(f, a,
                       {{"curve_id",
                         [&](const char* s) {
                           return new TConnectCommand<P, IConstCaptureCurve, const IConstCaptureCurve*>(
                               lookup, param, &P::ConnectCurve, s);
                         }},
                        {"x_param_id",
                         [&](const char* s) {
                           return new TConnectCommand<P, IConstCaptureParam, const IConstCaptureParam*>(
                               lookup, param, &P::ConnectParam, s);
                         }}},
                       "Cannot create curve, an id field is missing.");
}

// Works as StartCurveValueParam does, with a surface and two parameters; x and y differ only in
// the connect method given, so swapping those would swap the axes.
bool StartSurfaceValueParam(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError(kSurfaceIdEmpty);
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* param = new CCaptureSurfaceValueParam();
  if (!f.GetSkinModel()->AddConnectedConstParam(id, param, &f.GetRequiredObjects(), 1)) return false;
  using P = CCaptureSurfaceValueParam;
  using TInput = TConnectCommand<P, IConstCaptureParam, const IConstCaptureParam*>;
  IAppObjectsDictionary& lookup = f.GetLookup();
  // A missing input fails the element but does not take the registered parameter back.
  return ConnectInputs(
      f, a,
      {{"surface_id",
        [&](const char* s) {
          return new TConnectCommand<P, IConstCaptureSurface, const IConstCaptureSurface*>(
              lookup, param, &P::ConnectSurface, s);
        }},
       {"x_param_id", [&](const char* s) { return new TInput(lookup, param, &P::ConnectXParam, s); }},
       {"y_param_id", [&](const char* s) { return new TInput(lookup, param, &P::ConnectYParam, s); }}},
      "Cannot create surface, an id field is missing.");
}

}  // namespace

// Ties each element name to its builder. They are all start handlers: these elements are complete
// once their attributes are read, and a new one needs its row here to be built.
void RegisterCurveBuilders(CSkinModelFactory& factory) {
  RegisterBuilderTable(factory, {
                                    {"CURVE", &StartCurve},
                                    {"FORMULA_CURVE", &StartFormulaCurve},
                                    {"CURVE_FROM_PARAM_OVER_TIME", &StartCurveFromParamOverTime},
                                    {"CURVE_VALUE_PARAM", &StartCurveValueParam},
                                    {"SURFACE", &StartSurface},
                                    {"FORMULA_SURFACE", &StartFormulaSurface},
                                    {"SURFACE_FROM_CURVE_OVER_TIME", &StartSurfaceFromCurveOverTime},
                                    {"SURFACE_VALUE_PARAM", &StartSurfaceValueParam},
                                });
}

}  // namespace Wexel::AppEngine
