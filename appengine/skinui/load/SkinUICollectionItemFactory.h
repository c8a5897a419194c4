// The widget pass's items of a collection: each item a small skin of its own, whose
// content is replayed through a fresh parser and element handler starting from the
// handler state where the previous item ended, so that the items lie one after the
// other in the layout and in the drawing order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appengine/document/CustomAction.h"
#include "appengine/document/SkinCollection.h"
#include "appengine/document/SkinParser.h"
#include "appengine/skinui/handler/HandlerState.h"
#include "appengine/skinui/handler/SkinUIHost.h"
#include "gui/windowing/ResourcesManager.h"

namespace Wexel::AppEngine {

class CSkinUIElementsHandler;
class ISkinCustomElement;

// Owns its skin; the widgets and cells it placed into the collection's parents go
// when it is disconnected.
class CSkinUICollectionItem : public virtual DataModel::ICollectionItem {
 public:
  CSkinUICollectionItem(ISkinUI& host, std::unique_ptr<ISkinUI> skin);
  ~CSkinUICollectionItem() override;

  // Removes the item's identifiers from the host's model, its cells from their parent
  // cells and its light widgets from their parents; harmless twice.
  void Disconnect() override;
  Runtime::IDynamicObject* GetObject(const char* relativeName) override;
  ISkinUI& GetSkin() noexcept { return *m_skin; }
  // What the handler placed outside the item's own objects.
  void TakePlacements(CSkinUIElementsHandler& handler);
  // The cells outside the item that hold its cells, each once; none once it is disconnected.
  std::vector<Layout::ILayoutCell*> GetOuterCells() const;

 private:
  ISkinUI& m_host;
  std::unique_ptr<ISkinUI> m_skin;
  std::vector<std::pair<Layout::IGroupLayoutCell*, Layout::ILayoutCell*>> m_cells;
  std::vector<std::pair<GUI::ILightWidget*, GUI::ILightWidget*>> m_lightWidgets;
  bool m_disconnected = false;
};

class CSkinUICollectionItemFactory : public virtual ISkinCollectionItemFactory {
 public:
  // Takes content and context over; host, log (may be null) and resources outlive it.
  CSkinUICollectionItemFactory(ISkinUI& host, IParsedTemplate* content, CSkinParserContext* context,
                               Core::IMessageLog* log, GUI::IResourcesManager* resources,
                               const CHandlerState& state);
  ~CSkinUICollectionItemFactory() override;

  // Takes the factory over; registered, not owned, with every item's model factory.
  void AddActionFactory(const char* name, ICustomActionFactory* factory);
  // Not owned: the application's elements outlive its skins.
  void AddCustomElement(const char* name, ISkinCustomElement* element);

  std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_items.size()); }
  // Between the two the layout of the cells the items lie in is held, so that a change
  // of any number of items lays them out once, at the end; pairs nest.
  void BeginUpdate() override;
  void Grow(int delta) override;
  bool CreateItem(int index, const char* name, const Containers::IConstNamedAttributes& attributes) override;
  bool CreatePrototypeItem(int index, const char* name,
                           const Containers::IConstNamedAttributes& attributes) override;
  DataModel::ICollectionItem* TakeItem(int index) override;
  DataModel::ICollectionItem* GetItem(int index) const override;
  void Shrink(int delta) override;
  void EndUpdate(bool refresh) override;
  void* GetHost() override { return &m_host; }

 private:
  bool BuildItem(int index, const char* name, const Containers::IConstNamedAttributes& attributes,
                 bool prototype);
  // Holds the layout of the cells that hold the item's cells.
  void HoldLayout(const DataModel::ICollectionItem* item);

  ISkinUI& m_host;
  std::unique_ptr<IParsedTemplate> m_content;
  std::unique_ptr<CSkinParserContext> m_context;
  Core::IMessageLog* m_log;
  GUI::IResourcesManager* m_resources;
  std::vector<std::unique_ptr<DataModel::ICollectionItem>> m_items;
  // Entry 0: the state at the element; entry i + 1: the state after item i.
  std::vector<CHandlerState> m_states;
  std::vector<std::pair<std::string, std::unique_ptr<ICustomActionFactory>>> m_actionFactories;
  std::vector<std::pair<std::string, ISkinCustomElement*>> m_customElements;
  int m_updates = 0;
  // Found through a connected item: they outlive it, so they outlive the update.
  std::vector<Layout::ILayoutCell*> m_held;
};

}  // namespace Wexel::AppEngine
