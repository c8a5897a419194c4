// The registration of the model element builders, one function per element family;
// the factory calls them when it registers its build handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appengine/model/ConnectCommands.h"
#include "appengine/model/SkinModelFactory.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ConstantToCaptureParamAdapter.h"
#include "datamodel/ParametrizedCaptureObject.h"
#include "math/FunctionsAggregate.h"

namespace Wexel::AppEngine {

void RegisterParamBuilders(CSkinModelFactory& factory);
void RegisterWorkerBuilders(CSkinModelFactory& factory);
void RegisterScriptBuilders(CSkinModelFactory& factory);
void RegisterCurveBuilders(CSkinModelFactory& factory);
void RegisterStringBuilders(CSkinModelFactory& factory);
void RegisterLinkBuilders(CSkinModelFactory& factory);
void RegisterActionBuilders(CSkinModelFactory& factory);
void RegisterGroupBuilders(CSkinModelFactory& factory);

// The value-change script of a PARAM (nothing without an engine or in a prototype build).
void AttachValueChangedScript(CSkinModelFactory& factory, DataModel::Objects::CCaptureParam& param,
                              const char* id, const Containers::IConstNamedAttributes& attributes);

// The combination CURVE_MULTI_LINK makes of "mux_function" ("+", "-", "*" or "/"), or
// null; the caller owns it.
Math::TNFunctionsAggregate<Math::IFunction>* ReadCurveMuxFunction(
    const Containers::IConstNamedAttributes& attributes);

// The formula parameter of FORMULA_PARAM and of trigger conditions.
using CFormulaParam = DataModel::Objects::TParametrizedCaptureObject<
    Math::IConstant, DataModel::Objects::CConstantToCaptureParamAdapter,
    DataModel::TIConstCaptureObjectWrapper<double, DataModel::IConstParamInfo>>;

// A setting of another object shown as a model parameter.
template <class TTarget, class TProp>
using TSetting = DataModel::TCaptureValueWrapper<TTarget, DataModel::IConstParamInfo,
                                                 DataModel::Objects::CParamInfo, TProp, TProp>;

// A boolean description 0..1 with two value texts ("off;on").
DataModel::Objects::CParamInfo BooleanInfo(const std::string& name, double value, const char* texts);

// When id + "." + name is required: a boolean parameter over a setting of target under
// that name (or displayName), its description read from the name's sub-object
// attributes.
template <class TTarget>
bool ExposeBooleanSetting(CSkinModelFactory& f, TTarget& target, const Containers::IConstNamedAttributes& a,
                          const char* id, const char* name, const char* texts,
                          std::function<bool(TTarget&)> get, std::function<void(TTarget&, bool)> set,
                          Core::IEventProvider* changed = nullptr, const char* displayName = nullptr) {
  if (!id || !*id) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!f.IsRequired(subId.c_str())) return true;
  DataModel::Objects::CParamInfo info =
      BooleanInfo(displayName ? displayName : subId, get(target) ? 1 : 0, texts);
  const bool ok = f.ReadSubObjectInfoAttributes(info, a, name);
  auto* setting = new TSetting<TTarget, bool>(&target, std::move(get), std::move(set), changed);
  setting->GetInfoObject().CopyFrom(info);
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && ok;
}

// Binds every name a formula object's formula uses to the model object of that name
// and kind at the link step, parameters first, then curves, then surfaces.
template <class TObject>
void QueueFormulaConnections(CSkinModelFactory& f, TObject* object) {
  auto each = [](Containers::IConstValueIterator<const char*>* names, const auto& add) {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(names);
    if (!it) return;
    for (it->First(); !it->IsDone(); it->Next()) add(it->Current());
  };
  const auto& formula = object->GetFormula();
  each(formula.CreateParametersIterator(), [&](const char* name) {
    f.AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureParam>(
        f.GetLookup(), object, &TObject::SetParamVariable, name));
  });
  each(formula.CreateFunctionsIterator(), [&](const char* name) {
    f.AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureCurve>(
        f.GetLookup(), object, &TObject::SetCurveVariable, name));
  });
  each(formula.CreateBinaryFunctionsIterator(), [&](const char* name) {
    f.AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureSurface>(
        f.GetLookup(), object, &TObject::SetSurfaceVariable, name));
  });
}

// Registers one begin handler per element of the table.
using FElementBuilder = bool (*)(CSkinModelFactory&, const Containers::IConstNamedAttributes&);
void RegisterBuilderTable(CSkinModelFactory& factory,
                          std::initializer_list<std::pair<const char*, FElementBuilder>> table);

// Splits a ';' list, keeping empty items.
std::vector<std::string> SplitList(const char* text);

}  // namespace Wexel::AppEngine
