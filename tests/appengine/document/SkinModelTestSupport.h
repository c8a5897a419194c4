// Fakes and helpers of the skin model tests: objects of every registered kind, a test
// collection, an exposure of exact identifiers, and sorted listings of dictionaries.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appengine/document/SkinModel.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/ObjectsGroup.h"

namespace WexelTest {

using namespace Wexel;
using namespace Wexel::AppEngine;
using DataModel::Objects::CCaptureParam;

inline std::vector<std::string> SortedNames(const Runtime::IConstDynamicObjectsDictionary& dictionary) {
  std::vector<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(dictionary.CreateNamesIterator());
  for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
  std::sort(names.begin(), names.end());
  return names;
}

// Covers exactly the identifiers it holds: no prefixes, no patterns.
class CExactExposure : public virtual ISkinModelExposure {
 public:
  explicit CExactExposure(std::set<std::string> ids) : m_ids(std::move(ids)) {}
  void Expose(const char* identifier) override { m_ids.insert(identifier); }
  bool IsExposed(const char* identifier) const override { return m_ids.count(identifier) != 0; }
  void ExposeTo(ISkinModelExposure&, const char*, const char*) const override {}

 private:
  std::set<std::string> m_ids;
};

// Counts what the model's lists do to an object.
struct CListCalls {
  int disconnects = 0;
  int updates = 0;
  int changed = 0;
  int refreshTime = 0;
};

// A capture object of any kind with the extra faces of the connected, proxy and timer
// proxy variants.
template <class TBase, class... TFaces>
class TFakeObject : public TBase, public virtual TFaces... {
 public:
  explicit TFakeObject(CListCalls* calls = nullptr) : m_calls(calls ? calls : &m_own) {}
  void Disconnect() { ++m_calls->disconnects; }
  void UpdateValue() { ++m_calls->updates; }
  void SetChanged(bool) { ++m_calls->changed; }
  void SetRefreshTime(int milliseconds) { m_calls->refreshTime = milliseconds; }
  int GetRefreshTime() { return m_calls->refreshTime; }

 private:
  CListCalls m_own;
  CListCalls* m_calls;
};

inline CCaptureParam* NewParam(const char* name, double min, double max, double def) {
  auto* param = new CCaptureParam();
  param->GetInfoObject().SetName(name);
  param->GetInfoObject().SetMax(max);
  param->GetInfoObject().SetMin(min);
  param->GetInfoObject().SetDefaultValue(def);
  param->SetValue(def);
  return param;
}

// A collection without items whose count is clamped into [min, max].
class CTestCollection : public virtual DataModel::ICollection {
 public:
  CTestCollection(int min = 0, int max = 1 << 30) : m_min(min), m_max(max) {}
  std::int32_t GetCount() const override { return m_count; }
  void SetCount(std::int32_t count) override {
    count = std::clamp(count, m_min, m_max);
    if (count == m_count) return;
    ++setCalls;
    m_countEvents.Notify(count);
    m_count = count;
    if (onCount) onCount(count);
    m_changed.Notify();
  }
  Core::TIArgEventProvider<int>& GetCountEventProvider() const override { return m_countEvents; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
  DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
  bool BuildPrototype() override { return true; }
  void Disconnect() override {}
  // Run when the count changes (a nested collection appearing with its parent's items).
  std::function<void(int)> onCount;
  int setCalls = 0;

 private:
  int m_min;
  int m_max;
  int m_count = 0;
  mutable Core::TArgEventProvider<int> m_countEvents;
  mutable Core::CEventProvider m_changed;
};

}  // namespace WexelTest
