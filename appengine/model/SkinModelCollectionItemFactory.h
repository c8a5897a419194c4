// The model pass's items of a collection: each item a skin model of its own, filled by
// replaying the collection's recorded content through a fresh parser and model factory
// whose parent is the owner model, so that the item's objects appear there as id[i].*.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appengine/document/CustomAction.h"
#include "appengine/document/SkinCollection.h"
#include "appengine/document/SkinModel.h"
#include "appengine/document/SkinParser.h"

namespace Wexel::AppEngine {

// Owns its model; removing it from the owner's dictionary is its disconnect.
class CSkinModelCollectionItem : public virtual DataModel::ICollectionItem {
 public:
  CSkinModelCollectionItem(ISkinModel& parent, const char* name, Core::IMessageLog* log);
  ~CSkinModelCollectionItem() override;

  // Removes from the parent every identifier the item's model holds, then disconnects
  // the model; harmless twice.
  void Disconnect() override;
  Runtime::IDynamicObject* GetObject(const char* relativeName) override;
  CSkinModel& GetModel() noexcept { return m_model; }

 private:
  ISkinModel& m_parent;
  CSkinModel m_model;
};

class CSkinModelCollectionItemFactory : public virtual ISkinCollectionItemFactory {
 public:
  // Takes content and context over; owner and log (may be null) outlive the factory.
  CSkinModelCollectionItemFactory(ISkinModel& owner, IParsedTemplate* content, CSkinParserContext* context,
                                  Core::IMessageLog* log);
  ~CSkinModelCollectionItemFactory() override;

  // Takes the factory over; registered, not owned, with every item's model factory.
  void AddActionFactory(const char* name, ICustomActionFactory* factory);
  // The skin's count of started worker models, which the items' factories go on counting.
  void ShareSkinWorkerCount(std::shared_ptr<int> count) { m_skinWorkers = std::move(count); }

  std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_items.size()); }
  void BeginUpdate() override {}
  void Grow(int delta) override;
  bool CreateItem(int index, const char* name, const Containers::IConstNamedAttributes& attributes) override;
  bool CreatePrototypeItem(int index, const char* name,
                           const Containers::IConstNamedAttributes& attributes) override;
  DataModel::ICollectionItem* TakeItem(int index) override;
  DataModel::ICollectionItem* GetItem(int index) const override;
  void Shrink(int delta) override;
  void EndUpdate(bool) override {}
  void* GetHost() override { return nullptr; }

 private:
  bool BuildItem(int index, const char* name, const Containers::IConstNamedAttributes& attributes,
                 bool prototype);

  std::vector<std::unique_ptr<DataModel::ICollectionItem>> m_items;
  ISkinModel& m_owner;
  std::unique_ptr<IParsedTemplate> m_content;
  std::unique_ptr<CSkinParserContext> m_context;
  Core::IMessageLog* m_log;
  std::vector<std::pair<std::string, std::unique_ptr<ICustomActionFactory>>> m_actionFactories;
  std::shared_ptr<int> m_skinWorkers;
};

}  // namespace Wexel::AppEngine
