// Shared metadata sets, factory aggregates and name multiplexers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/ValueIteratorMux.h"
#include "datamodel/CaptureObjectMTProxy.h"
#include "datamodel/SharedMetadata.h"

using namespace Wexel;
using namespace Wexel::DataModel;
using Objects::CMTSharedMetadata;
using Objects::CNamedObjectsFactoryAggregate;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace sharedMetadataTest {

namespace {

constexpr char kParamW[] = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
constexpr char kParamR[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
constexpr char kStringW[] = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
constexpr char kStringR[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";

std::vector<std::string> Names(Containers::IConstValueIterator<const char*>* it) {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> owned(it);
  std::vector<std::string> out;
  if (!it) return out;
  for (it->First(); !it->IsDone(); it->Next()) out.emplace_back(it->Current());
  return out;
}

double ReadParam(const Runtime::INamedObjectsFactory& f, const char* name, const char* id, bool* found) {
  auto* p = static_cast<IConstCaptureParam*>(f.CreateObject(name, id, nullptr));
  *found = p != nullptr;
  if (!p) return -1;
  const double v = p->GetValue();
  EXPECT_TRUE(f.DestroyObject(p, id));
  return v;
}

std::string ReadString(const Runtime::INamedObjectsFactory& f, const char* name,
                       std::string* infoName = nullptr) {
  auto* s = static_cast<IConstCaptureString*>(f.CreateObject(name, kStringR, nullptr));
  if (!s) return "<none>";
  std::string v = s->GetValue();
  if (infoName) *infoName = s->GetInfo().GetName();
  f.DestroyObject(s, kStringR);
  return v;
}

// A factory that knows fixed names and answers parameters with a constant.
class FixedFactory : public Runtime::IClonableNamedObjectsFactory {
 public:
  explicit FixedFactory(std::vector<std::string> names) : m_names(std::move(names)) {}
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker*) const override {
    for (const auto& n : m_names)
      if (n == name && std::string(typeId) == kParamR) return new double(42);
    return nullptr;
  }
  bool DestroyObject(void*, const char*) const override { return false; }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override {
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(m_cnames);
  }
  IClonableNamedObjectsFactory* Clone() const override { return new FixedFactory(m_names); }

 private:
  std::vector<std::string> m_names;
  std::vector<const char*> m_cnames = [this] {
    std::vector<const char*> v;
    for (const auto& n : m_names) v.push_back(n.c_str());
    return v;
  }();
};

}  // namespace

TEST(SharedMetadata, LockedItemsAndTheirExposure) {
  struct Case {
    const char* title;
    int mode;  // 0: AddLockedParam, 1: with default false, 2: with default true
    bool readOnlyFound;
    bool writableFound;
    double value;
  } cases[] = {
      {"always locked: read-only", 0, true, false, 1},
      {"default false: writable", 1, true, true, 0},
      {"default true: writable", 2, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CMTSharedMetadata set;
    if (c.mode == 0) set.AddLockedParam();
    if (c.mode == 1) set.AddLockedParamWithDefault(false);
    if (c.mode == 2) set.AddLockedParamWithDefault(true);
    bool found = false;
    EXPECT_DOUBLE_EQ(ReadParam(set, "locked", kParamR, &found), c.value);
    EXPECT_EQ(found, c.readOnlyFound);
    ReadParam(set, "locked", kParamW, &found);
    EXPECT_EQ(found, c.writableFound);
    EXPECT_EQ(set.CreateObject("locked", nullptr, nullptr), nullptr);
    EXPECT_EQ(set.CreateObject("absent", kParamR, nullptr), nullptr);
  }
  CMTSharedMetadata set;
  set.AddLockedParam();
  auto* p = static_cast<IConstCaptureParam*>(set.CreateObject("locked", kParamR, nullptr));
  EXPECT_STREQ(p->GetInfo().GetName(), "Locked");
  EXPECT_STREQ(p->GetInfo().GetComment(), "Item is Locked when loading presets");
  EXPECT_EQ(DataModelTest::Take(p->GetValueAsText()), "On");
  set.DestroyObject(p, kParamR);
}

TEST(SharedMetadata, ClonesAreDeepAndIndependent) {
  CMTSharedMetadata source;
  source.AddLockContext("Preset");
  source.AddPersistenceContext("-Undo");
  source.AddLockedParamWithDefault(true);
  // Change the lock context through a writable proxy, as a skin would.
  auto* w = static_cast<ICaptureString*>(source.CreateObject("lock_context", kStringW, nullptr));
  ASSERT_NE(w, nullptr);
  w->SetValue("Init");
  source.DestroyObject(w, kStringW);

  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(source.Clone());
  std::string infoName;
  EXPECT_EQ(ReadString(*clone, "lock_context", &infoName), "Init");
  EXPECT_EQ(infoName, "Lock Context");
  EXPECT_EQ(ReadString(*clone, "persistence_context"), "-Undo");
  bool found = false;
  EXPECT_DOUBLE_EQ(ReadParam(*clone, "locked", kParamR, &found), 1);
  // The read-only item stays read-only in the clone.
  EXPECT_EQ(clone->CreateObject("persistence_context", kStringW, nullptr), nullptr);

  auto* cw = static_cast<ICaptureString*>(clone->CreateObject("lock_context", kStringW, nullptr));
  cw->SetValue("Other");
  clone->DestroyObject(cw, kStringW);
  EXPECT_EQ(ReadString(*clone, "lock_context"), "Other");
  EXPECT_EQ(ReadString(source, "lock_context"), "Init");
}

TEST(SharedMetadata, AggregateMembersComeFirstAndNamesFollowOwnItems) {
  CMTSharedMetadata set;
  set.AddLockedParam();
  set.AddLockContext("Preset");
  FixedFactory extra({"locked", "x"});
  set.AddMetadataFactory(&extra);
  auto* answer = static_cast<double*>(set.CreateObject("locked", kParamR, nullptr));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(*answer, 42);  // the member's object, not the set's own item
  delete answer;

  std::vector<std::string> names = Names(set.CreateNamesIterator());
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{names[2], names[3]}), (std::vector<std::string>{"locked", "x"}));
  std::vector<std::string> own{names[0], names[1]};
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (std::vector<std::string>{"lock_context", "locked"}));

  // A clone keeps a clone of the aggregate.
  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(set.Clone());
  EXPECT_EQ(Names(clone->CreateNamesIterator()).size(), 4u);
}

TEST(SharedMetadata, NameMultiplexers) {
  std::vector<const char*> empty, ab{"a", "b"}, c{"c"};
  using It = Containers::TStdConstValueIterator<const char*, std::vector<const char*>>;
  EXPECT_EQ(Names(new Containers::TConstValueIteratorMux<const char*>(new It(empty), new It(ab))),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Names(new Containers::TConstValueIteratorMux<const char*>(new It(ab), new It(c))),
            (std::vector<std::string>{"a", "b", "c"}));
  auto* list = new Containers::TConstValueIteratorStdMux<const char*>();
  list->Add(new It(empty));
  list->Add(nullptr);
  list->Add(new It(ab));
  list->Add(new It(empty));
  list->Add(new It(c));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(Names(new Containers::TConstValueIteratorStdMux<const char*>()).empty());

  CNamedObjectsFactoryAggregate aggregate;
  EXPECT_TRUE(Names(aggregate.CreateNamesIterator()).empty());
  EXPECT_EQ(aggregate.CreateObject(nullptr, kParamR, nullptr), nullptr);
  EXPECT_FALSE(aggregate.DestroyObject(nullptr, nullptr));
}

TEST(SharedMetadata, BuilderGivesTheFactoryThatDescriptionsClone) {
  Objects::CMetadaBuilder builder;
  builder.AddLockedParamWithDefault(1);
  Objects::CParamInfo info(kReal, 0, 1, 0, "Gain");
  info.SetMetadataFactory(builder.GetFactory());
  bool found = false;
  EXPECT_DOUBLE_EQ(ReadParam(*info.GetMetadataFactory(), "locked", kParamR, &found), 1);
  EXPECT_TRUE(found);
  EXPECT_NE(info.GetMetadataFactory(), builder.GetFactory());
}
}  // namespace sharedMetadataTest
