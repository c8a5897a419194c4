/*
 * Builds a collection's items by replaying its recorded content once per item, and takes out again
 * what an item placed in the surrounding layout. The handler state links the items: item i starts
 * from entry i of the state list and leaves its end state in entry i + 1, so items are to be
 * created in rising index order after Grow has made room. The state list stays one entry longer
 * than the item list. BeginUpdate and EndUpdate bracket a batch so that the outer cells are laid
 * out once.
 */
#include "appengine/skinui/load/SkinUICollectionItemFactory.h"

#include <algorithm>
#include <utility>

#include "appengine/skinui/load/SkinUIElementTables.h"
#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& host, std::unique_ptr<ISkinUI> skin)
    : m_host(host), m_skin(std::move(skin)) {}

// Disconnect reads the item's model, so the skin must still exist while it runs.
CSkinUICollectionItem::~CSkinUICollectionItem() {
  Disconnect();
  m_skin.reset();
}

// Must run while the handler that placed the cells and light widgets still exists.
void CSkinUICollectionItem::TakePlacements(CSkinUIElementsHandler& handler) {
  handler.TakeOuterPlacements(m_cells, m_lightWidgets);
}

// Three cells in one parent yield that parent once; HoldLayout relies on this to begin one layout
// change per cell.
std::vector<Layout::ILayoutCell*> CSkinUICollectionItem::GetOuterCells() const {
  std::vector<Layout::ILayoutCell*> cells;
  for (const auto& [parent, cell] : m_cells) {
    if (std::find(cells.begin(), cells.end(), parent) == cells.end()) cells.push_back(parent);
  }
  return cells;
}

void CSkinUICollectionItem::Disconnect() {
  if (m_disconnected) return;
  m_disconnected = true;
  ISkinModel& model = m_skin->GetSkinModel();
  // The names are copied out first, so the removals below do not depend on the iterator.
  std::vector<std::string> ids;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
      model.GetObjectsDictionary().CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) ids.emplace_back(names->Current());
  ISkinModel& hostModel = m_host.GetSkinModel();
  for (const std::string& id : ids) {
    // An id is removed from the host only while it still leads to this item's object; one that now
    // names another object stays.
    if (hostModel.GetObjectsDictionary().GetObject(id.c_str()) ==
        model.GetObjectsDictionary().GetObject(id.c_str()))
      hostModel.RemoveObject(id.c_str());
  }
  model.Disconnect();
  // Cells point at widgets: they go first, newest first.
  for (auto it = m_cells.rbegin(); it != m_cells.rend(); ++it) it->first->RemoveCell(it->second, true);
  m_cells.clear();
  for (auto it = m_lightWidgets.rbegin(); it != m_lightWidgets.rend(); ++it) {
    // The child is deleted here only if its parent answers the removal with 1.
    if (it->first->RemoveChild(it->second) == 1) delete it->second;
  }
  m_lightWidgets.clear();
}

// An item named "row3" asked for "gain" looks up "row3.gain"; an unnamed item looks up "gain"
// itself.
Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* relativeName) {
  ISkinModel& model = m_skin->GetSkinModel();
  const std::string name = model.GetName() ? model.GetName() : "";
  const std::string relative = relativeName ? relativeName : "";
  const std::string id = name.empty() ? relative : name + "." + relative;
  return model.GetObjectsDictionary().GetObject(id.c_str());
}

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI& host, IParsedTemplate* content,
                                                           CSkinParserContext* context,
                                                           Core::IMessageLog* log,
                                                           GUI::IResourcesManager* resources,
                                                           const CHandlerState& state)
    : m_host(host), m_content(content), m_context(context), m_log(log), m_resources(resources) {
  // Entry 0, the starting point of the first item; it survives any Shrink.
  m_states.push_back(state);
}

// Items go newest first, before the content they were played from.
CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory() {
  while (!m_items.empty()) m_items.pop_back();
}

void CSkinUICollectionItemFactory::AddActionFactory(const char* name, ICustomActionFactory* factory) {
  if (name && factory) m_actionFactories.emplace_back(name, factory);
}

void CSkinUICollectionItemFactory::AddCustomElement(const char* name, ISkinCustomElement* element) {
  if (name && element) m_customElements.emplace_back(name, element);
}

void CSkinUICollectionItemFactory::BeginUpdate() {
  if (m_updates++ > 0) return;
  // Through the first item that still lies in them; with none, the first item built.
  for (const auto& item : m_items) {
    // Stops after the first item that yields outer cells. Slots that are still empty are passed
    // over by the cast in HoldLayout.
    if (!m_held.empty()) break;
    HoldLayout(item.get());
  }
}

// Only the outermost end does the work, and an end without a begin is ignored.
void CSkinUICollectionItemFactory::EndUpdate(bool) {
  if (m_updates == 0 || --m_updates > 0) return;
  // Each held cell lays itself out once, or stays off when the load has not switched it on;
  // the items built meanwhile found it off and left their cells off: they join it now.
  const std::vector<Layout::ILayoutCell*> held = std::exchange(m_held, {});
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    (*it)->EndLayoutChange();
    if ((*it)->IsLayoutDone()) (*it)->SetLayoutDone(true, true);
  }
}

// Overwrites the held list, so it may be called only while that list is empty; otherwise cells
// already begun would miss their EndLayoutChange.
void CSkinUICollectionItemFactory::HoldLayout(const DataModel::ICollectionItem* item) {
  const auto* own = dynamic_cast<const CSkinUICollectionItem*>(item);
  if (!own) return;
  m_held = own->GetOuterCells();
  for (Layout::ILayoutCell* cell : m_held) cell->BeginLayoutChange();
}

// New slots are empty until CreateItem fills them. Growing from 0 to 3 gives four states, all
// equal to entry 0; building items 0, 1 and 2 then overwrites entries 1, 2 and 3.
void CSkinUICollectionItemFactory::Grow(int delta) {
  if (delta <= 0) return;
  m_items.resize(m_items.size() + static_cast<std::size_t>(delta));
  m_states.resize(m_items.size() + 1, m_states.back());
}

// The delta is negative: -2 on five items leaves three items and four states, the last being the
// state after item 2, from where a later Grow goes on. A larger cut stops at zero items.
void CSkinUICollectionItemFactory::Shrink(int delta) {
  if (delta >= 0) return;
  const std::size_t cut = std::min(m_items.size(), static_cast<std::size_t>(-static_cast<long>(delta)));
  m_items.resize(m_items.size() - cut);
  m_states.resize(m_items.size() + 1, m_states.front());
}

// Ownership passes to the caller; the slot stays, empty, and the count does not change.
DataModel::ICollectionItem* CSkinUICollectionItemFactory::TakeItem(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<std::size_t>(index)].release();
}

DataModel::ICollectionItem* CSkinUICollectionItemFactory::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<std::size_t>(index)].get();
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const char* name,
                                              const Containers::IConstNamedAttributes& attributes) {
  return BuildItem(index, name, attributes, false);
}

bool CSkinUICollectionItemFactory::CreatePrototypeItem(int index, const char* name,
                                                       const Containers::IConstNamedAttributes& attributes) {
  return BuildItem(index, name, attributes, true);
}

// False does not mean that there is no item: one whose content failed is still stored. Only a bad
// index or a missing skin leaves the slot as it was.
bool CSkinUICollectionItemFactory::BuildItem(int index, const char* name,
                                             const Containers::IConstNamedAttributes& attributes,
                                             bool prototype) {
  if (index < 0 || index >= GetCount()) return false;
  std::unique_ptr<ISkinUI> skin(m_host.CreateItemSkin(name));
  if (!skin) return false;
  skin->GetSkinModel().SetName(name);
  auto item = std::make_unique<CSkinUICollectionItem>(m_host, std::move(skin));
  CoreUtilities::CMemMessageLog log;
  bool ok = true;
  {
    CSkinParser parser(&log);
    parser.SetContext(*m_context);
    CSkinUIElementsHandler handler(&log, &parser, &item->GetSkin(), m_resources, &m_host);
    for (auto& [type, actions] : m_actionFactories)
      handler.GetModelFactory().RegisterActionFactory(type.c_str(), actions.get(), false);
    for (auto& [element, custom] : m_customElements) handler.AddCustomElement(element.c_str(), custom);
    // Reads the handler's custom elements, so they must have been added before this call.
    SkinUI::RegisterBuildElements(handler);
    handler.RestoreState(m_states[static_cast<std::size_t>(index)]);
    handler.SetRootLayoutDone(false);
    handler.GetModelFactory().BeginItemModel(prototype);
    ok = parser.PlayContent(*m_content, &attributes);
    // EndItem comes first in the expression so that it runs even when the replay failed.
    ok = handler.EndItem() && ok;
    if (static_cast<std::size_t>(index) + 1 < m_states.size())
      handler.GetState(m_states[static_cast<std::size_t>(index) + 1]);
    item->TakePlacements(handler);
  }
  // The factories outlive this call but the log is a local, so none may keep a pointer to it.
  for (auto& entry : m_actionFactories) entry.second->SetMessageLog(nullptr);
  for (const auto& record : log.GetRecords()) {
    if (m_log && record.type != Core::kMessageInformation) m_log->Log(record.type, record.text.CStr(), 0);
  }
  // An item already in the slot is destroyed here, after its successor was built.
  m_items[static_cast<std::size_t>(index)] = std::move(item);
  // Covers an update that began with no item lying in a cell: the first one built supplies the
  // cells to hold for the rest.
  if (m_updates > 0 && m_held.empty()) HoldLayout(m_items[static_cast<std::size_t>(index)].get());
  return ok && log.CountMessages(Core::kMessageError) == 0;
}

}  // namespace Wexel::AppEngine
