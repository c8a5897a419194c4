/*
 * Builds collection items by replaying one parsed template, each into a model of its own that uses
 * the parent's timer provider, thread invoker and file loader factory. Grow has to add empty slots
 * before CreateItem or CreatePrototypeItem can fill them, and TakeItem hands an item to the
 * caller. An item's objects are also listed in the parent model, so an item withdraws them from
 * there when it is disconnected or destroyed.
 */
#include "appengine/model/SkinModelCollectionItemFactory.h"

#include "appengine/model/SkinModelFactory.h"

namespace Wexel::AppEngine {

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& parent, const char* name,
                                                   Core::IMessageLog* log)
    : m_parent(parent),
      m_model(parent.GetTimerProvider(), parent.GetThreadInvoker(), parent.GetFileLoaderFactory(), log) {
  m_model.SetName(name);
}

CSkinModelCollectionItem::~CSkinModelCollectionItem() { Disconnect(); }

void CSkinModelCollectionItem::Disconnect() {
  // The item's objects went into the parent under their own identifiers.
  std::vector<std::string> ids;
  // The names are copied first, so the removals below depend on neither the iterator nor its
  // strings.
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
      m_model.GetObjectsDictionary().CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) ids.emplace_back(names->Current());
  for (const std::string& id : ids) {
    // The parent may hold a different object under the same identifier; only the very object of
    // this item is removed.
    if (m_parent.GetObjectsDictionary().GetObject(id.c_str()) ==
        m_model.GetObjectsDictionary().GetObject(id.c_str()))
      m_parent.RemoveObject(id.c_str());
  }
  // Comes last, when the parent no longer lists the objects this model is about to disconnect.
  m_model.Disconnect();
}

// In an item named "slot1", "volume" is looked up as "slot1.volume"; in an unnamed item the
// relative name is used alone. A null name reads as empty.
Runtime::IDynamicObject* CSkinModelCollectionItem::GetObject(const char* relativeName) {
  const std::string name = m_model.GetName();
  const std::string id = name.empty() ? std::string(relativeName ? relativeName : "")
                                      : name + "." + (relativeName ? relativeName : "");
  return m_model.GetObjectsDictionary().GetObject(id.c_str());
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel& owner, IParsedTemplate* content,
                                                                 CSkinParserContext* context,
                                                                 Core::IMessageLog* log)
    : m_owner(owner), m_content(content), m_context(context), m_log(log) {}

// Items go newest first, before the content they were played from.
CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory() {
  while (!m_items.empty()) m_items.pop_back();
}

void CSkinModelCollectionItemFactory::AddActionFactory(const char* name, ICustomActionFactory* factory) {
  if (name && factory) m_actionFactories.emplace_back(name, factory);
}

void CSkinModelCollectionItemFactory::Grow(int delta) {
  if (delta > 0) m_items.resize(m_items.size() + static_cast<std::size_t>(delta));
}

void CSkinModelCollectionItemFactory::Shrink(int delta) {
  if (delta >= 0) return;
  // The cut is capped at what is there: with 3 items, a delta of -5 removes 3. Widening before the
  // negation lets the lowest int be negated where long is wider than int.
  const std::size_t cut = std::min(m_items.size(), static_cast<std::size_t>(-static_cast<long>(delta)));
  m_items.resize(m_items.size() - cut);
}

// Ownership passes to the caller. The slot remains but is null, so the indexes of the other items
// do not shift.
DataModel::ICollectionItem* CSkinModelCollectionItemFactory::TakeItem(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<std::size_t>(index)].release();
}

DataModel::ICollectionItem* CSkinModelCollectionItemFactory::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<std::size_t>(index)].get();
}

bool CSkinModelCollectionItemFactory::CreateItem(int index, const char* name,
                                                 const Containers::IConstNamedAttributes& attributes) {
  return BuildItem(index, name, attributes, false);
}

bool CSkinModelCollectionItemFactory::CreatePrototypeItem(
    int index, const char* name, const Containers::IConstNamedAttributes& attributes) {
  return BuildItem(index, name, attributes, true);
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, const char* name,
                                                const Containers::IConstNamedAttributes& attributes,
                                                bool prototype) {
  if (index < 0 || index >= GetCount()) return false;
  auto item = std::make_unique<CSkinModelCollectionItem>(m_owner, name, m_log);
  // A log for this item alone, so that the result counts its errors and not those of earlier
  // items.
  CoreUtilities::CMemMessageLog log;
  bool ok = true;
  {
    // The parser and the factory live only in this block and are gone before the item is stored.
    CSkinParser parser(&log);
    parser.SetContext(*m_context);
    CSkinModelFactory factory(&log, &parser, &item->GetModel(), &m_owner);
    factory.ShareSkinWorkerCount(m_skinWorkers);
    for (auto& [type, actions] : m_actionFactories)
      factory.RegisterActionFactory(type.c_str(), actions.get(), false);
    factory.BeginItemModel(prototype);
    ok = parser.PlayContent(*m_content, &attributes);
    // LinkAndBuild stands first so that it runs even after a parse failure, adding its own
    // messages.
    ok = factory.LinkAndBuild() && ok;
  }
  // The action factories outlive the local log, so none may keep a pointer to it.
  for (auto& entry : m_actionFactories) entry.second->SetMessageLog(nullptr);
  // The item's errors and warnings reach the skin's log; its progress lines do not.
  for (const auto& record : log.GetRecords()) {
    if (m_log && record.type != Core::kMessageInformation) m_log->Log(record.type, record.text.CStr(), 0);
  }
  // The item is stored even when the build failed, and whatever the slot held before is destroyed
  // here.
  m_items[static_cast<std::size_t>(index)] = std::move(item);
  return ok && log.CountMessages(Core::kMessageError) == 0;
}

}  // namespace Wexel::AppEngine
