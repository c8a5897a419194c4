// Collections of a skin: a piece of skin repeated once per item at run time. COLLECTION
// keeps a count of its own (bounded, set through its ".count" parameter or a saved
// state); FOREACH follows the smallest of its source collections. Items are added and
// removed at the end only; item i keeps the name id[i] until it goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Command.h"
#include "datamodel/Collection.h"
#include "serialization/MessageLog.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

// The items one skin may hold at once, shared by every collection of the skin and of
// its items however deep they nest: each collection alone stays under its cap, but
// nested ones multiply.
class CSkinItemBudget {
 public:
  static constexpr int kDefaultItems = 10000;
  void SetLimit(int items) noexcept { m_limit = items; }
  int GetLimit() const noexcept { return m_limit; }
  int Left() const noexcept { return m_limit > m_used ? m_limit - m_used : 0; }
  bool Take() noexcept {
    if (m_used >= m_limit) return false;
    ++m_used;
    return true;
  }
  void Give() noexcept {
    if (m_used > 0) --m_used;
  }

 private:
  int m_limit = kDefaultItems;
  int m_used = 0;
};

// Builds and keeps the items of one collection for one pass of a skin load. GetCount
// is the number of item slots.
class ISkinCollectionItemFactory : public virtual Containers::IConstCount {
 public:
  virtual void BeginUpdate() = 0;
  // d > 0 adds d empty slots; other values do nothing.
  virtual void Grow(int delta) = 0;
  virtual bool CreateItem(int index, const char* name,
                          const Containers::IConstNamedAttributes& attributes) = 0;
  virtual bool CreatePrototypeItem(int index, const char* name,
                                   const Containers::IConstNamedAttributes& attributes) = 0;
  // The slot's item (the caller owns it), leaving the slot empty; null out of range.
  virtual DataModel::ICollectionItem* TakeItem(int index) = 0;
  virtual DataModel::ICollectionItem* GetItem(int index) const = 0;
  // d < 0 cuts -d slots from the end; other values do nothing.
  virtual void Shrink(int delta) = 0;
  virtual void EndUpdate(bool refresh) = 0;
  // What the items are built into (the UI pass's skin); null in the model pass.
  virtual void* GetHost() = 0;
  virtual ~ISkinCollectionItemFactory() = default;
};

class CSkinCollectionBase : public virtual DataModel::IConstCollection {
 public:
  // The most items a collection builds unless told otherwise: counts come from skins
  // and saved states, so each item costs a model (or a sub-skin) of outside making.
  static constexpr int kDefaultMaxItemCount = CSkinItemBudget::kDefaultItems;

  explicit CSkinCollectionBase(const char* name);
  CSkinCollectionBase(const CSkinCollectionBase&) = delete;
  CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;
  // Removes every item (disconnected, then destroyed, in index order), then the factory.
  ~CSkinCollectionBase() override;

  const char* GetName() const noexcept { return m_name.c_str(); }
  void SetItemName(const char* text) { m_itemName = text ? text : ""; }
  const char* GetItemName() const noexcept { return m_itemName.c_str(); }
  // Negative: no bound.
  void SetCountLimits(int minimum, int maximum) noexcept {
    m_minCount = minimum;
    m_maxCount = maximum;
  }
  int GetMinCount() const noexcept { return m_minCount; }
  int GetMaxCount() const noexcept { return m_maxCount; }
  // Counts above the cap are refused with an error in the log (may be null).
  void SetItemCap(int cap, Core::IMessageLog* log) noexcept {
    m_itemCap = cap;
    m_log = log;
  }
  // The skin's shared budget (may be null: only the cap holds); it must outlive the items.
  void SetItemBudget(CSkinItemBudget* budget) noexcept { m_budget = budget; }
  // Takes the factory over and builds items up to the count.
  void SetItemFactory(ISkinCollectionItemFactory* factory);
  ISkinCollectionItemFactory* GetItemFactory() const noexcept { return m_factory.get(); }

  std::int32_t GetCount() const override { return m_count; }
  Core::TIArgEventProvider<int>& GetCountEventProvider() const override { return m_countEvents; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changedEvents; }
  DataModel::ICollectionItem* GetItem(int index) const override;
  bool BuildPrototype() override;
  void DisconnectPrototype();
  void RemovePrototype();
  void Disconnect() override;

 protected:
  // Adds the item's own variables (index -1: the prototype).
  virtual void FillItemAttributes(Containers::CNamedAttributes& attributes, int index);
  virtual bool PrepareSources() { return true; }
  // The count that will be applied, clamped into the limits (negative ones ignored).
  int Clamp(int count) const noexcept;
  // False (with the error) when the count is over the cap or what the skin has left.
  bool AcceptCount(int count) const;
  void ReportRefused(int count, int most) const;
  void SetCountAndUpdate(int count);
  void UpdateItems();
  void BeginFactoryUpdate();
  void EndFactoryUpdate(bool refresh);
  void DestroyItems();

 private:
  Containers::CNamedAttributes ItemAttributes(const std::string& id, const char* index);

  std::int32_t m_count = 0;
  std::string m_name;
  std::string m_itemName = "item";
  std::unique_ptr<ISkinCollectionItemFactory> m_factory;
  bool m_prototype = false;
  mutable Core::TArgEventProvider<int> m_countEvents;
  mutable Core::CEventProvider m_changedEvents;
  bool m_updating = false;
  int m_minCount = 0;
  int m_maxCount = -1;
  int m_itemCap = kDefaultMaxItemCount;
  Core::IMessageLog* m_log = nullptr;
  CSkinItemBudget* m_budget = nullptr;
};

// COLLECTION: its count is set from outside, clamped to its limits.
class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection {
 public:
  explicit CSkinCollection(const char* name) : CSkinCollectionBase(name) {}
  void SetCount(std::int32_t count) override;
};

// FOREACH: as many items as the smallest source; items of a source that is about to
// shrink are disconnected before the source removes them.
class CForEachSkinCollection : public CSkinCollectionBase {
 public:
  explicit CForEachSkinCollection(const char* name) : CSkinCollectionBase(name) {}
  ~CForEachSkinCollection() override;

  void AddSource(const char* identifier, DataModel::IConstCollection& source);
  void Disconnect() override;

 protected:
  void FillItemAttributes(Containers::CNamedAttributes& attributes, int index) override;
  bool PrepareSources() override;

 private:
  struct CSource {
    std::string identifier;
    DataModel::IConstCollection* collection;
  };
  int SourcesCount() const;
  void OnSourceChanged();
  void OnSourceCountEvent(int count);
  void DisconnectSources();

  std::vector<CSource> m_sources;
  Core::TCommand<CForEachSkinCollection> m_changedCommand{this, &CForEachSkinCollection::OnSourceChanged};
  Core::TArgCommand<CForEachSkinCollection, int> m_countCommand{this,
                                                                &CForEachSkinCollection::OnSourceCountEvent};
};

}  // namespace Wexel::AppEngine
