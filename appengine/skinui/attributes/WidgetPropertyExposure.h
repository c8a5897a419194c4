// How a table of property rows becomes model objects: included where rows are exposed
// for targets this layer does not know (the widgets above it).
#pragma once

#include <string>

#include "appengine/skinui/attributes/WidgetProperties.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureValueWrapper.h"

namespace Wexel::AppEngine::SkinUI {

namespace PropertyRows {

template <class T>
class TRunCommand : public Core::ICommand {
 public:
  TRunCommand(T& target, void (*run)(T&)) : m_target(target), m_run(run) {}
  void Execute() override { m_run(m_target); }

 private:
  T& m_target;
  void (*m_run)(T&);
};

template <class T>
bool ExposeRow(CSkinModelFactory& f, T& target, const Containers::IConstNamedAttributes& a,
               const TPropertyRow<T>& row, const std::string& name) {
  using DataModel::Objects::CParamInfo;
  ISkinModel& model = *f.GetSkinModel();
  if (row.kind == EPropertyKind::kAction) {
    auto* action = new DataModel::Objects::CAction(new TRunCommand<T>(target, row.run), 1);
    return model.AddAction(name.c_str(), action, &f.GetRequiredObjects(), 1);
  }
  double min = row.min;
  double max = row.max;
  if (row.bounds) row.bounds(target, a, min, max);
  const double current = row.hasDefault ? row.fixedDefault : row.get(target);
  CParamInfo info = MakeRowInfo(name, row.displayName, row.type, min, max, row.text, row.items, current);
  const bool described = row.range ? f.ReadSubObjectRangeAttributes(info, a, row.name)
                                   : f.ReadSubObjectInfoAttributes(info, a, row.name);
  Core::IEventProvider* events = row.events ? row.events(target) : nullptr;
  if (row.kind == EPropertyKind::kReadOnlyParam) {
    using Wrapper = DataModel::TConstCaptureValueWrapper<T, DataModel::IConstParamInfo, CParamInfo, double>;
    auto* wrapper = new Wrapper(&target, row.get, events);
    wrapper->GetInfoObject().CopyFrom(info);
    return model.AddConstParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && described;
  }
  using Wrapper = DataModel::TCaptureValueWrapper<T, DataModel::IConstParamInfo, CParamInfo, double, double>;
  auto* wrapper = new Wrapper(&target, row.get, row.set, events, row.capture ? row.capture(target) : nullptr);
  wrapper->GetInfoObject().CopyFrom(info);
  return model.AddParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && described;
}

}  // namespace PropertyRows

template <class T>
bool ExposeProperties(CSkinModelFactory& factory, T& target,
                      const Containers::IConstNamedAttributes& attributes,
                      const std::vector<TPropertyRow<T>>& rows) {
  const char* id = attributes.GetAttribute("id");
  if (!id || !*id) return true;
  for (const TPropertyRow<T>& row : rows) {
    const std::string name = std::string(id) + "." + row.name;
    if (!factory.IsRequired(name.c_str())) continue;
    if (!PropertyRows::ExposeRow(factory, target, attributes, row, name)) return false;
  }
  return true;
}

}  // namespace Wexel::AppEngine::SkinUI
