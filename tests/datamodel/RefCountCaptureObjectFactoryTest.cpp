// Values published to a real-time reader: parked replaced items, restricted release,
// and a reader thread that never allocates, waits or deletes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "PersistencySupport.h"
#include "TestSupport.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "core/Thread.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/ValueEquality.h"
#include "math/Constant.h"
#include "testing/AllocCounter.h"

// Every member of the four kinds the plug-in core keeps compiles.
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactory<
    const char*, Wexel::DataModel::IConstStringInfo, Wexel::DataModel::Objects::CStringInfo>;
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactory<
    const Wexel::Math::IFunction&, Wexel::DataModel::IConstCurveInfo, Wexel::DataModel::Objects::CCurveInfo>;
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactory<const Wexel::Math::IBinaryFunction&,
                                                                     Wexel::DataModel::IConstSurfaceInfo,
                                                                     Wexel::DataModel::Objects::CSurfaceInfo>;
template class Wexel::Audio::Plugin::TMTRefCountCaptureObjectFactory<
    const Wexel::DataModel::Objects::IDynamicPropertyValue&, Wexel::DataModel::IConstCustomPropertyInfo,
    Wexel::DataModel::Objects::CCustomPropertyInfo>;

namespace {

using namespace Wexel;
using DataModel::IConstCurveInfo;
using DataModel::IConstCustomPropertyInfo;
using DataModel::IConstStringInfo;
using DataModelTest::CNotifyCounter;
using DataModelTest::Take;

using CTextValue = Audio::Plugin::TMTRefCountCaptureObjectFactory<const char*, IConstStringInfo,
                                                                  DataModel::Objects::CStringInfo>;
using CCurveValue = Audio::Plugin::TMTRefCountCaptureObjectFactory<const Math::IFunction&, IConstCurveInfo,
                                                                   DataModel::Objects::CCurveInfo>;
using CPropertyValue =
    Audio::Plugin::TMTRefCountCaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                                   IConstCustomPropertyInfo,
                                                   DataModel::Objects::CCustomPropertyInfo>;

// A constant function that counts the deletions made on a reader thread.
std::atomic<int> g_readerDeletes{0};
thread_local bool t_isReader = false;

class CTracked : public virtual Math::IFunction {
 public:
  explicit CTracked(double v) noexcept : m_value(v) {}
  CTracked(const CTracked&) = default;
  ~CTracked() override {
    if (t_isReader) g_readerDeletes.fetch_add(1);
  }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  const char* GetTypeId() const override { return "{00000000-0000-0000-0000-00000000C0DE}"; }
  double Evaluate(double) const override { return m_value; }
  IFunction* Clone() const override { return new CTracked(*this); }

 private:
  double m_value;
};

TEST(RefCountCaptureObjectFactoryTest, PublishingReplacesOnlyNewValues) {
  CCurveValue curve;
  CNotifyCounter changes(curve.GetValueChangedEvents());
  EXPECT_EQ(curve.CreateValue(), nullptr) << "nothing published yet";
  const Math::CConstantFunction half(0.5);
  curve.SetValue(half);
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_TRUE(curve.IsChanged());

  CCurveValue::ItemPtr snapshot;
  ASSERT_TRUE(curve.TryTakeChanged(snapshot));
  EXPECT_FALSE(curve.IsChanged());
  EXPECT_FALSE(curve.TryTakeChanged(snapshot)) << "nothing new";
  EXPECT_NE(&snapshot->GetValue(), &half) << "a copy is published";

  curve.SetValue(snapshot->GetValue());
  EXPECT_EQ(changes.Count(), 1) << "the current item's own object changes nothing";
  EXPECT_FALSE(curve.IsChanged());

  curve.SetValue(Math::CConstantFunction(0.5));
  EXPECT_EQ(changes.Count(), 2) << "another object, even computing the same, is new";
  EXPECT_EQ(curve.GetPendingCount(), 1u) << "the reader still holds the replaced item";
  snapshot = CCurveValue::ItemPtr();
  EXPECT_EQ(curve.GetPendingCount(), 1u) << "letting go deletes nothing";
  curve.ReleasePending();
  EXPECT_EQ(curve.GetPendingCount(), 0u);

  std::unique_ptr<Math::IFunction> copy(curve.CreateValue());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Evaluate(3), 0.5);
  curve.GetInfoObject().SetName("Shape");
  EXPECT_EQ(Take(curve.GetValueAsText()), "Shape");
}

TEST(RefCountCaptureObjectFactoryTest, TextsAndPropertyValues) {
  CTextValue text;
  CNotifyCounter changes(text.GetValueChangedEvents());
  text.SetValue("abc");
  char buffer[] = "abc";
  text.SetValue(buffer);
  EXPECT_EQ(changes.Count(), 1) << "an equal text in another buffer is the same";
  text.AdoptValue(Core::DuplicateString("abc"));
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_EQ(text.GetPendingCount(), 0u) << "the adopted equal text was freed at once";
  text.AdoptValue(Core::DuplicateString("xyz"));
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_EQ(Take(text.GetValueAsText()), "xyz");
  EXPECT_EQ(Take(text.CreateValue()), "xyz");
  text.SetValue(nullptr);
  text.SetValue("");
  EXPECT_EQ(changes.Count(), 3) << "null is published as the empty text";

  CPropertyValue property;
  CNotifyCounter propertyChanges(property.GetValueChangedEvents());
  property.SetValue(DataModelTest::CTestValue(4));
  property.SetValue(DataModelTest::CTestValue(4));
  EXPECT_EQ(propertyChanges.Count(), 1) << "values that define Equals compare with it";
  property.SetValue(DataModelTest::CTestValue(5));
  EXPECT_EQ(propertyChanges.Count(), 2);
}

TEST(RefCountCaptureObjectFactoryTest, RestrictedReleaseWaitsForItsThread) {
  CTextValue text;
  text.SetValue("one");
  std::uint32_t other = 0;
  std::thread([&] { other = System::CurrentThreadId(); }).join();
  text.SetReleaseThread(true, other);
  text.SetValue("two");
  text.AdoptValue(Core::DuplicateString("two"));
  EXPECT_EQ(text.GetPendingCount(), 2u) << "nothing is released on this thread";
  text.ReleasePending();
  EXPECT_EQ(text.GetPendingCount(), 2u);
  text.SetReleaseThread(true, System::CurrentThreadId());
  text.ReleasePending();
  EXPECT_EQ(text.GetPendingCount(), 0u);
  text.SetReleaseThread(false, 0);
}

TEST(RefCountCaptureObjectFactoryTest, CaptureFlagNotifiesOnce) {
  CTextValue text;
  CNotifyCounter begins(text.GetBeginCaptureEvents());
  CNotifyCounter ends(text.GetEndCaptureEvents());
  text.EndCapture();
  EXPECT_EQ(ends.Count(), 0);
  text.BeginCapture();
  text.BeginCapture();
  EXPECT_TRUE(text.IsCapturing());
  EXPECT_EQ(begins.Count(), 1);
  text.EndCapture();
  EXPECT_EQ(ends.Count(), 1);
  EXPECT_FALSE(text.IsCapturing());
}

TEST(RefCountCaptureObjectFactoryTest, PrepareCommandSeesEveryCopy) {
  struct CPrepare : Core::TIArgCommand<Math::IFunction*> {
    int calls = 0;
    void Execute(Math::IFunction*) override { ++calls; }
  };
  CCurveValue curve;
  auto* prepare = new CPrepare;
  curve.SetPrepareCommand(prepare);
  curve.SetValue(Math::CConstantFunction(1));
  curve.SetValue(Math::CConstantFunction(2));
  curve.AdoptValue(new Math::CConstantFunction(3));
  EXPECT_EQ(prepare->calls, 2) << "adopted values are published as given";
}

TEST(RefCountCaptureObjectFactoryTest, ValueFactoryHandsOutCopies) {
  Core::TValueFactory<const Math::IFunction&, System::CMTEventProvider,
                      DataModel::Objects::MathFunctionEquals>
      curve;
  EXPECT_EQ(curve.CreateValue(), nullptr);
  CNotifyCounter changes(curve.GetValueChangedEvents());
  curve.SetValue(Math::CConstantFunction(2));
  std::unique_ptr<Math::IFunction> a(curve.CreateValue()), b(curve.CreateValue());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->Evaluate(0), 2);
  curve.SetValue(*curve.GetInnerValue().GetObject());
  EXPECT_EQ(changes.Count(), 1) << "the held object is the same value";

  Core::TValueFactory<const char*, System::CMTEventProvider, DataModel::Objects::StringEquals> text;
  EXPECT_EQ(text.CreateValue(), nullptr) << "a null text copies to null";
  text.SetValue("hi");
  EXPECT_EQ(Take(text.CreateValue()), "hi");
}

// The reader takes every published value under a try-lock while a writer publishes
// and releases: it allocates nothing, deletes nothing, and always sees a whole value.
TEST(RefCountCaptureObjectFactoryTest, ReaderThreadNeverAllocatesOrDeletes) {
  System::CCriticalSection coreLock;
  CCurveValue curve(&coreLock);
  curve.SetValue(CTracked(0));
  g_readerDeletes = 0;
  std::atomic<bool> writing{true};
  std::atomic<std::size_t> readerAllocations{~std::size_t(0)};
  std::atomic<int> takes{0};
  curve.ClearChanged();
  std::atomic<bool> ordered{true};

  std::thread reader([&] {
    t_isReader = true;
    CCurveValue::ItemPtr snapshot;  // created before the count starts, as at prepare
    double last = -1;
    {
      TestKit::AllocationScope scope;
      while (writing.load(std::memory_order_acquire)) {
        if (curve.TryTakeChanged(snapshot)) {
          const double value = snapshot->GetValue().Evaluate(0);
          if (value < last) ordered = false;
          last = value;
          takes.fetch_add(1, std::memory_order_relaxed);
        }
      }
      curve.TryTakeChanged(snapshot);
      readerAllocations = scope.Count();
    }
    t_isReader = false;
  });

  constexpr int kPublishings = 20000;
  for (int i = 1; i <= kPublishings; ++i) {
    const int seen = takes.load();
    curve.SetValue(CTracked(i));
    if (i % 64 == 0) curve.ReleasePending();
    if (i % 1000 == 0) {
      // Now and then the core's own work holds the lock, as the audio side's try-lock expects.
      System::CLockScope hold(coreLock);
    }
    if (i % 500 == 0) {
      // Hand over: go on once the reader has taken a value published since.
      while (takes.load() == seen) std::this_thread::yield();
    }
  }
  writing.store(false, std::memory_order_release);
  reader.join();
  curve.ReleasePending();

  EXPECT_EQ(readerAllocations.load(), 0u);
  EXPECT_EQ(g_readerDeletes.load(), 0);
  EXPECT_TRUE(ordered.load());
  EXPECT_GT(takes.load(), 0);
  EXPECT_EQ(curve.GetPendingCount(), 0u);
}

}  // namespace
