#include "appengine/document/SkinCollection.h"

#include <algorithm>
#include <climits>

namespace Wexel::AppEngine {

using Containers::CNamedAttributes;

CSkinCollectionBase::CSkinCollectionBase(const char* name) : m_name(name ? name : "") {}

CSkinCollectionBase::~CSkinCollectionBase() { DestroyItems(); }

void CSkinCollectionBase::DestroyItems() {
  m_count = 0;
  UpdateItems();
  m_factory.reset();
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory) {
  m_factory.reset(factory);
  UpdateItems();
}

DataModel::ICollectionItem* CSkinCollectionBase::GetItem(int index) const {
  if (!m_factory || index < 0 || index >= m_factory->GetCount()) return nullptr;
  return m_factory->GetItem(index);
}

void CSkinCollectionBase::FillItemAttributes(CNamedAttributes&, int) {}

int CSkinCollectionBase::Clamp(int count) const noexcept {
  if (m_minCount >= 0 && count < m_minCount) count = m_minCount;
  if (m_maxCount >= 0 && count > m_maxCount) count = m_maxCount;
  return count;
}

bool CSkinCollectionBase::AcceptCount(int count) const {
  const int most = m_budget ? std::min(m_itemCap, m_count + m_budget->Left()) : m_itemCap;
  if (count <= m_count || count <= most) return true;
  ReportRefused(count, most);
  return false;
}

void CSkinCollectionBase::ReportRefused(int count, int most) const {
  if (!m_log) return;
  const std::string text = "Collection '" + m_name + "': " + std::to_string(count) +
                           " items asked for, at most " + std::to_string(most) +
                           " are built; the count stays " + std::to_string(m_count);
  m_log->Log(Core::kMessageError, text.c_str(), 0);
}

void CSkinCollectionBase::SetCountAndUpdate(int count) {
  m_count = count;
  UpdateItems();
}

CNamedAttributes CSkinCollectionBase::ItemAttributes(const std::string& id, const char* index) {
  CNamedAttributes attributes;
  attributes.SetAttribute((m_itemName + "_id").c_str(), id.c_str());
  attributes.SetAttribute((m_itemName + "_index").c_str(), index);
  return attributes;
}

void CSkinCollectionBase::BeginFactoryUpdate() {
  if (m_updating) return;
  m_updating = true;
  m_factory->BeginUpdate();
}

void CSkinCollectionBase::EndFactoryUpdate(bool refresh) {
  m_factory->EndUpdate(refresh);
  m_updating = false;
}

void CSkinCollectionBase::UpdateItems() {
  if (!m_factory) return;
  const int had = m_factory->GetCount();
  if (had == m_count) return;
  m_countEvents.Notify(m_count);
  BeginFactoryUpdate();
  m_factory->Grow(m_count - had);
  for (int i = had; i < m_count; ++i) {
    // Items built inside the earlier ones may have spent what the skin had left.
    if (m_budget && !m_budget->Take()) {
      const int asked = m_count;
      m_count = i;
      m_factory->Shrink(m_count - asked);
      ReportRefused(asked, m_count);
      break;
    }
    const std::string id = m_name + "[" + std::to_string(i) + "]";
    CNamedAttributes attributes = ItemAttributes(id, std::to_string(i).c_str());
    FillItemAttributes(attributes, i);
    m_factory->CreateItem(i, id.c_str(), attributes);
  }
  // Every leaving item lets go of the others before any of them is destroyed.
  for (int i = m_count; i < had; ++i) {
    if (DataModel::ICollectionItem* item = m_factory->GetItem(i)) item->Disconnect();
  }
  for (int i = m_count; i < had; ++i) {
    delete m_factory->TakeItem(i);
    if (m_budget) m_budget->Give();
  }
  m_factory->Shrink(m_count - had);
  EndFactoryUpdate(true);
  m_changedEvents.Notify();
}

bool CSkinCollectionBase::BuildPrototype() {
  if (m_prototype) return true;
  m_prototype = true;
  const bool prepared = PrepareSources();
  // The prototype stands in for item 0 while there is none.
  if (!m_factory || m_factory->GetCount() != 0) return prepared;
  const std::string id = m_name + "[]";
  CNamedAttributes attributes = ItemAttributes(id, "0");
  FillItemAttributes(attributes, -1);
  if (m_budget && !m_budget->Take()) {
    ReportRefused(1, 0);
    return false;
  }
  m_factory->BeginUpdate();
  m_factory->Grow(1);
  const bool created = m_factory->CreatePrototypeItem(0, id.c_str(), attributes);
  m_factory->Shrink(1);
  m_factory->EndUpdate(false);
  if (m_budget && m_factory->GetCount() == 0) m_budget->Give();
  return prepared && created;
}

void CSkinCollectionBase::DisconnectPrototype() {
  if (!m_prototype || !m_factory) return;
  if (DataModel::ICollectionItem* item = m_factory->GetItem(0)) item->Disconnect();
}

void CSkinCollectionBase::RemovePrototype() {
  if (!m_prototype || !m_factory || m_factory->GetCount() == 0) return;
  m_factory->BeginUpdate();
  delete m_factory->TakeItem(0);
  if (m_budget) m_budget->Give();
  m_factory->Shrink(-1);
  m_factory->EndUpdate(true);
  m_prototype = false;
}

void CSkinCollectionBase::Disconnect() {
  if (!m_factory) return;
  const bool opened = !m_updating;
  if (opened) m_factory->BeginUpdate();
  for (int i = 0; i < m_factory->GetCount(); ++i) {
    if (DataModel::ICollectionItem* item = m_factory->GetItem(i)) item->Disconnect();
  }
  if (opened) m_factory->EndUpdate(true);
}

void CSkinCollection::SetCount(std::int32_t count) {
  const int clamped = Clamp(count);
  if (!AcceptCount(clamped)) return;
  SetCountAndUpdate(clamped);
}

CForEachSkinCollection::~CForEachSkinCollection() {
  DisconnectSources();
  DestroyItems();
}

void CForEachSkinCollection::AddSource(const char* identifier, DataModel::IConstCollection& source) {
  m_sources.push_back({identifier ? identifier : "", &source});
  source.GetChangedEventProvider().AddListener(&m_changedCommand);
  source.GetCountEventProvider().AddListener(&m_countCommand);
  OnSourceChanged();
}

int CForEachSkinCollection::SourcesCount() const {
  if (m_sources.empty()) return 0;
  int smallest = INT_MAX;
  for (const CSource& source : m_sources) smallest = std::min(smallest, int(source.collection->GetCount()));
  return Clamp(std::max(smallest, 0));
}

void CForEachSkinCollection::OnSourceChanged() {
  const int count = SourcesCount();
  if (AcceptCount(count)) SetCountAndUpdate(count);
}

void CForEachSkinCollection::OnSourceCountEvent(int count) {
  ISkinCollectionItemFactory* factory = GetItemFactory();
  if (!factory || count >= GetCount()) return;
  factory->BeginUpdate();
  for (int i = std::max(count, 0); i < GetCount(); ++i) {
    if (DataModel::ICollectionItem* item = factory->GetItem(i)) item->Disconnect();
  }
  factory->EndUpdate(false);
}

void CForEachSkinCollection::FillItemAttributes(CNamedAttributes& attributes, int index) {
  const std::string suffix = index < 0 ? "[]" : "[" + std::to_string(index) + "]";
  for (const CSource& source : m_sources) {
    attributes.SetAttribute((source.identifier + "_" + GetItemName() + "_id").c_str(),
                            (source.identifier + suffix).c_str());
  }
}

bool CForEachSkinCollection::PrepareSources() {
  bool ok = true;
  for (const CSource& source : m_sources) ok = source.collection->BuildPrototype() && ok;
  return ok;
}

void CForEachSkinCollection::DisconnectSources() {
  for (const CSource& source : m_sources) {
    source.collection->GetChangedEventProvider().RemoveListener(&m_changedCommand);
    source.collection->GetCountEventProvider().RemoveListener(&m_countCommand);
  }
  m_sources.clear();
}

void CForEachSkinCollection::Disconnect() {
  CSkinCollectionBase::Disconnect();
  DisconnectSources();
}

}  // namespace Wexel::AppEngine
