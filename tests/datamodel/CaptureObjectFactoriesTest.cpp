// The published values of a list of descriptions: one element per description, each
// starting at a copy of its default; replaced values are released only where the
// owner allows it, and never by a reader.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "PersistencySupport.h"
#include "TestSupport.h"
#include "core/Collections.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "core/Thread.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/SharedMetadata.h"
#include "datamodel/StringInfo.h"
#include "math/Constant.h"

// Every member of the four collections the plug-in core keeps compiles.
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactories<
    const char*, Wexel::DataModel::IConstStringInfo, Wexel::DataModel::Objects::CStringInfo>;
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactories<
    const Wexel::Math::IFunction&, Wexel::DataModel::IConstCurveInfo, Wexel::DataModel::Objects::CCurveInfo>;
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactories<
    const Wexel::Math::IBinaryFunction&, Wexel::DataModel::IConstSurfaceInfo,
    Wexel::DataModel::Objects::CSurfaceInfo>;
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactories<
    const Wexel::DataModel::Objects::IDynamicPropertyValue&, Wexel::DataModel::IConstCustomPropertyInfo,
    Wexel::DataModel::Objects::CCustomPropertyInfo>;

namespace {

using namespace Wexel;
using DataModel::IConstCurveInfo;
using DataModel::IConstCustomPropertyInfo;
using DataModel::IConstStringInfo;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CStringInfo;
using DataModelTest::CNotifyCounter;
using DataModelTest::Take;

using CTexts = Audio::Plugin::TMTRefCountCaptureObjectFactories<const char*, IConstStringInfo, CStringInfo>;
using CCurves =
    Audio::Plugin::TMTRefCountCaptureObjectFactories<const Math::IFunction&, IConstCurveInfo, CCurveInfo>;
using CProperties =
    Audio::Plugin::TMTRefCountCaptureObjectFactories<const DataModel::Objects::IDynamicPropertyValue&,
                                                     IConstCustomPropertyInfo, CCustomPropertyInfo>;
template <class E, class I>
using TInfos = CoreUtilities::TCollection<E, I, Containers::IConstVector<I>>;

// A constant function whose clones (the copies that the elements publish) count where
// they are deleted.
std::atomic<int> g_deletes{0};
std::atomic<int> g_foreignDeletes{0};
thread_local bool t_mayDelete = true;

class CCounted : public virtual Math::IFunction {
 public:
  explicit CCounted(double v) noexcept : m_value(v) {}
  CCounted(const CCounted& other) noexcept : m_value(other.m_value), m_clone(true) {}
  ~CCounted() override {
    if (!m_clone) return;
    g_deletes.fetch_add(1);
    if (!t_mayDelete) g_foreignDeletes.fetch_add(1);
  }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  const char* GetTypeId() const override { return "{00000000-0000-0000-0000-0000000C0C0C}"; }
  double Evaluate(double) const override { return m_value; }
  IFunction* Clone() const override { return new CCounted(*this); }

 private:
  double m_value;
  bool m_clone = false;
};

std::uint32_t IdOfNewThread() {
  std::uint32_t id = 0;
  std::thread([&] { id = System::CurrentThreadId(); }).join();
  return id;
}

}  // namespace

TEST(CaptureObjectFactoriesTest, OneElementPerDescriptionStartingAtItsDefault) {
  const CStringInfo sources[] = {CStringInfo("Name", "", "untitled"), CStringInfo("Note", "", nullptr)};
  TInfos<CStringInfo, IConstStringInfo> infos(2, sources);
  DataModel::Objects::CMTSharedMetadata metadata;
  infos.GetElement(0).AttachMetadataFactory(&metadata, 0);
  System::CCriticalSection lock;
  CTexts texts(infos, &lock);

  Containers::IVector<DataModel::TICaptureObjectFactory<const char*, IConstStringInfo>>& shown = texts;
  ASSERT_EQ(shown.GetCount(), 2);
  EXPECT_EQ(Take(shown.GetAt(0).CreateValue()), "untitled");
  EXPECT_EQ(Take(shown.GetAt(1).CreateValue()), "") << "no default text reads as the empty text";
  EXPECT_STREQ(shown.GetAt(1).GetInfo().GetName(), "Note");
  EXPECT_NE(&shown.GetAt(0).GetInfo(), static_cast<const IConstStringInfo*>(&infos.GetAt(0)))
      << "each element holds its own copy of the description";
  EXPECT_EQ(shown.GetAt(0).GetInfo().GetMetadataFactory(), &metadata) << "shared, not cloned";
  EXPECT_EQ(&texts.GetElement(1), &texts.GetElement(0) + 1) << "the elements lie in one array";
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(texts.GetElement(i).IsChanged()) << "the first value counts as a change";

  // The lock given is the elements' lock.
  texts.GetElement(0).Lock();
  std::atomic<bool> free{true};
  std::thread([&] {
    free = lock.TryLock();
    if (free) lock.Unlock();
  }).join();
  EXPECT_FALSE(free.load());
  texts.GetElement(0).Unlock();

  CNotifyCounter changes(shown.GetAt(1).GetValueChangedEvents());
  shown.GetAt(1).SetValue("written");
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_EQ(Take(shown.GetAt(1).GetValueAsText()), "written");
  EXPECT_EQ(Take(shown.GetAt(0).GetValueAsText()), "untitled") << "elements are independent";

  TInfos<CStringInfo, IConstStringInfo> none(0);
  CTexts empty(none, nullptr);
  EXPECT_EQ(empty.GetCount(), 0);
  empty.ReleasePending();
}

TEST(CaptureObjectFactoriesTest, ObjectDefaultsAreCopies) {
  TInfos<CCurveInfo, IConstCurveInfo> curveInfos(2);
  curveInfos.GetElement(1).SetDefaultValue(Math::CConstantFunction(0.75));
  CCurves curves(curveInfos, nullptr);
  std::unique_ptr<Math::IFunction> value(curves.GetAt(1).CreateValue());
  ASSERT_TRUE(value);
  EXPECT_DOUBLE_EQ(value->Evaluate(0.1), 0.75);
  EXPECT_NE(&curves.GetAt(1).GetInfo().GetDefaultValue(), &curveInfos.GetAt(1).GetDefaultValue());

  TInfos<CCustomPropertyInfo, IConstCustomPropertyInfo> propertyInfos(1);
  CProperties properties(propertyInfos, nullptr);
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> property(properties.GetAt(0).CreateValue());
  ASSERT_TRUE(property);
  const auto& original = propertyInfos.GetAt(0).GetDefaultValue();
  EXPECT_TRUE(property->Equals(original));
  EXPECT_NE(property.get(), &original);
}

// A replaced value waits while a reader holds it; the reader letting it go deletes
// nothing; a later release pass deletes it.
TEST(CaptureObjectFactoriesTest, ParkedValuesGoOnlyWhenFreeAndNeverWithAReader) {
  TInfos<CCurveInfo, IConstCurveInfo> infos(1);
  CCurves curves(infos, nullptr);
  auto& curve = curves.GetElement(0);
  curve.SetValue(CCounted(1));
  CCurves::Element::ItemPtr snapshot;
  ASSERT_TRUE(curve.TryTakeChanged(snapshot));

  g_deletes = 0;
  curve.SetValue(CCounted(2));
  EXPECT_EQ(curve.GetPendingCount(), 1u) << "the reader still holds the first value";
  curves.ReleasePending();
  EXPECT_EQ(curve.GetPendingCount(), 1u);
  EXPECT_EQ(g_deletes.load(), 0);

  t_mayDelete = false;
  snapshot = CCurves::Element::ItemPtr();
  t_mayDelete = true;
  EXPECT_EQ(g_deletes.load(), 0) << "a reader's release never deletes";
  curves.GetPeriodicRelease().Execute();
  EXPECT_EQ(curve.GetPendingCount(), 0u);
  EXPECT_EQ(g_deletes.load(), 1);
}

// Releasing kept on one thread: publishings elsewhere only park; the periodic pass
// binds the thread that runs it; lifting the restriction lets any thread release.
TEST(CaptureObjectFactoriesTest, ReleaseKeptOnOneThread) {
  const CStringInfo sources[] = {CStringInfo("A"), CStringInfo("B")};
  TInfos<CStringInfo, IConstStringInfo> infos(2, sources);
  CTexts texts(infos, nullptr);
  texts.SetReleaseThread(true, IdOfNewThread());
  texts.GetAt(0).SetValue("one");
  texts.GetAt(1).SetValue("two");
  EXPECT_EQ(texts.GetElement(0).GetPendingCount(), 1u);
  texts.ReleasePending();
  EXPECT_EQ(texts.GetElement(0).GetPendingCount() + texts.GetElement(1).GetPendingCount(), 2u)
      << "this thread is not the release thread";

  std::thread([&] { texts.GetPeriodicRelease().Execute(); }).join();
  EXPECT_EQ(texts.GetElement(0).GetPendingCount() + texts.GetElement(1).GetPendingCount(), 0u)
      << "the periodic pass releases on the thread that runs it";
  texts.GetAt(0).SetValue("three");
  EXPECT_EQ(texts.GetElement(0).GetPendingCount(), 1u) << "that thread is the release thread now";

  texts.GetPeriodicRelease().Execute();  // the owner's main thread takes the binding back
  EXPECT_EQ(texts.GetElement(0).GetPendingCount(), 0u);
  std::thread([&] { texts.GetAt(0).SetValue("four"); }).join();
  EXPECT_EQ(texts.GetElement(0).GetPendingCount(), 1u);

  texts.SetReleaseThread(false, 0);  // shut-down: any thread releases again
  std::thread([&] { texts.ReleasePending(); }).join();
  EXPECT_EQ(texts.GetElement(0).GetPendingCount(), 0u);
  std::thread([&] { texts.GetPeriodicRelease().Execute(); }).join();
  texts.GetAt(0).SetValue("five");
  EXPECT_EQ(texts.GetElement(0).GetPendingCount(), 0u) << "without a restriction, a publishing releases";
}

// A writer thread publishes, a reader thread takes every new value, and the release
// thread (this one) runs the periodic pass: only this thread deletes.
TEST(CaptureObjectFactoriesTest, OnlyTheReleaseThreadDeletes) {
  TInfos<CCurveInfo, IConstCurveInfo> infos(2);
  System::CCriticalSection coreLock;
  CCurves curves(infos, &coreLock);
  curves.SetReleaseThread(true, System::CurrentThreadId());
  curves.GetAt(0).SetValue(CCounted(0));
  g_deletes = 0;
  g_foreignDeletes = 0;
  constexpr int kPublishings = 3000;
  std::atomic<bool> writing{true};

  std::thread reader([&] {
    t_mayDelete = false;
    CCurves::Element::ItemPtr snapshot;
    double last = -1;
    bool ordered = true;
    while (writing.load(std::memory_order_acquire)) {
      if (curves.GetElement(0).TryTakeChanged(snapshot)) {
        const double value = snapshot->GetValue().Evaluate(0);
        ordered = ordered && value >= last;
        last = value;
      }
    }
    snapshot = CCurves::Element::ItemPtr();
    EXPECT_TRUE(ordered);
    t_mayDelete = true;
  });
  std::thread writer([&] {
    t_mayDelete = false;
    for (int i = 1; i <= kPublishings; ++i) {
      curves.GetAt(0).SetValue(CCounted(i));
      curves.GetAt(1).SetValue(CCounted(-i));
    }
    writing.store(false, std::memory_order_release);
    t_mayDelete = true;
  });
  while (writing.load(std::memory_order_acquire)) curves.GetPeriodicRelease().Execute();
  writer.join();
  reader.join();
  curves.GetPeriodicRelease().Execute();

  EXPECT_EQ(g_foreignDeletes.load(), 0) << "neither the writer nor the reader deleted a value";
  EXPECT_EQ(curves.GetElement(0).GetPendingCount(), 0u);
  EXPECT_EQ(curves.GetElement(1).GetPendingCount(), 0u);
  // Every replaced copy went; each element keeps its last one.
  EXPECT_EQ(g_deletes.load(), (kPublishings + 1) + kPublishings - 2);
}
