// The GROUP element: model objects gathered under names of their own, one by one or
// by identifier patterns that also catch objects added later.
#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/ModelRuntime.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// Defers the listener's Connect to the link step. The listener is held by reference, so it must
// still exist when the command runs.
class CConnectListenerCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  explicit CConnectListenerCommand(CGroupModelListener& listener) : m_listener(listener) {}
  bool Execute() override { return m_listener.Connect(); }

 private:
  CGroupModelListener& m_listener;
};

bool StartGroup(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create group, id field is empty.");
    return false;
  }
  // A group that is not required is skipped, and the element still counts as a success.
  if (!f.IsRequired(id)) return true;
  ISkinModel& model = *f.GetSkinModel();
  auto* group = new DataModel::CObjectsGroup();
  bool ok = f.ReadObjectInfoAttributes(group->GetInfo(), a, nullptr);
  // Registered first: the members' commands and listeners point at a kept group only.
  if (!model.AddConnectedGroup(id, group, &f.GetRequiredObjects(), 1)) return false;
  f.ApplyPersistenceFlags(id, a);
  const std::vector<std::string> ids = SplitList(a.GetAttribute("object_ids"));
  const std::vector<std::string> aliases = SplitList(a.GetAttribute("object_aliases"));
  // Aliases pair with identifiers by position: with three ids and two aliases the third member
  // gets a null alias, and surplus aliases are never looked at.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const char* alias = i < aliases.size() ? aliases[i].c_str() : nullptr;
    // An empty alias makes the element return false, yet its member is still queued, only without
    // an alias.
    if (alias && !*alias) {
      f.ReportError("Cannot create group with empty alias.");
      ok = false;
      alias = nullptr;
    }
    // An identifier without a star names one object, which a single command adds at the link step.
    // One with a star needs a listener instead.
    if (ids[i].find('*') == std::string::npos) {
      using TMember = bool (DataModel::CObjectsGroup::*)(const char*, Runtime::IDynamicObject*);
      f.AddLinkCommand(
          new TConnectByRefWithIdCommand<DataModel::CObjectsGroup, Runtime::IDynamicObject, TMember>(
              f.GetLookup(), group, &DataModel::CObjectsGroup::Add, ids[i].c_str(), alias));
      continue;
    }
    auto* listener = new CGroupModelListener(&f.GetLookup(), group, ids[i].c_str(), alias);
    // The model gets the listener before the command that refers to it is queued.
    model.AddDisconnectable(listener, 1);
    f.AddLinkCommand(new CConnectListenerCommand(*listener));
  }
  return ok;
}

}  // namespace

void RegisterGroupBuilders(CSkinModelFactory& factory) {
  RegisterBuilderTable(factory, {{"GROUP", &StartGroup}});
}

}  // namespace Wexel::AppEngine
