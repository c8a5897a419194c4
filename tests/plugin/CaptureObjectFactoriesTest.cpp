// Output values seen through capture objects, and input values set, read and purged
// from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StreamSupport.h"
#include "core/CriticalSection.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "core/Thread.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/StringInfo.h"
#include "math/Constant.h"
#include "plugin/MTCaptureObjectFactory.h"

using namespace Wexel;
using namespace Wexel::Audio::Plugin;
using DataModel::IConstCurveInfo;
using DataModel::IConstStringInfo;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CStringInfo;
using Math::CConstantFunction;
using Math::IFunction;

namespace {

template <class E, class I>
using TInfos = CoreUtilities::TCollection<E, I, Containers::IConstVector<I>>;

// Holds pointers to values the test owns, so they must outlive this vector. With V as const
// IFunction&, the stored type is const IFunction* and GetAt returns a reference to the very
// object, which lets the test compare addresses and see later changes.
template <class V>
class CValues : public Containers::IConstValueVector<V> {
 public:
  explicit CValues(std::vector<std::remove_reference_t<V>*> values) : m_values(std::move(values)) {}
  std::int32_t GetCount() const override { return std::int32_t(m_values.size()); }
  V GetAt(int i) const override { return *m_values[std::size_t(i)]; }

 private:
  std::vector<std::remove_reference_t<V>*> m_values;
};

// GetAt ignores its index and returns the same pointer on each call, so a borrowed text can be
// recognised by its address.
class CTextValues : public Containers::IConstValueVector<const char*> {
 public:
  std::int32_t GetCount() const override { return 1; }
  const char* GetAt(int) const override { return text; }
  const char* text = "filter text";
};

}  // namespace

TEST(OutputCaptureObjectFactoriesTest, BorrowTheFilterValuesUntilSet) {
  CConstantFunction filterCurve(2.0);
  TInfos<CCurveInfo, IConstCurveInfo> curveInfos(1);
  CValues<const IFunction&> curveValues({&filterCurve});
  System::CCriticalSection outputsLock;
  TConstMTCaptureObjectFactories<IConstCurveInfo, CCurveInfo> curves(curveInfos, curveValues, &outputsLock);
  auto& curve = curves.GetElement(0);
  // The element counts as changed before any SetValue.
  EXPECT_TRUE(curve.IsChanged());
  EXPECT_EQ(&filterCurve, &curve.GetHeldValue()) << "borrowed, not copied";
  // CreateValue returns an object the caller must delete, hence the unique_ptr.
  std::unique_ptr<IFunction> copy(curve.CreateValue());
  EXPECT_NE(&filterCurve, copy.get());
  filterCurve.SetValue(3.0);
  EXPECT_EQ(3.0, curve.GetHeldValue().Evaluate(0)) << "the filter refreshes its own object";

  PluginTest::CCounter changed;
  curve.GetValueChangedEvents().AddListener(changed);
  // Clearing the flag here makes the later IsChanged check prove that SetValue raised it again.
  curve.SetChanged(false);
  curve.SetValue(filterCurve);
  EXPECT_EQ(1, changed.count) << "notified even when the held value is the same";
  EXPECT_EQ(&filterCurve, &curve.GetHeldValue());
  // The temporary function dies at the end of this statement, so the element has to keep a value
  // of its own; reading 4.0 two lines further down depends on that.
  curve.SetValue(CConstantFunction(4.0));
  EXPECT_NE(&filterCurve, &curve.GetHeldValue());
  EXPECT_EQ(4.0, curve.GetHeldValue().Evaluate(0));
  EXPECT_EQ(2, changed.count);
  EXPECT_TRUE(curve.IsChanged());
  // The counter is declared after the factories and is destroyed before them, so it is taken off
  // the event list while both still exist.
  curve.GetValueChangedEvents().RemoveListener(&changed);

  const CStringInfo textSources[] = {CStringInfo("Label")};
  TInfos<CStringInfo, IConstStringInfo> textInfos(1, textSources);
  CTextValues textValues;
  TConstMTCaptureObjectFactories<IConstStringInfo, CStringInfo> texts(textInfos, textValues, nullptr);
  auto& text = texts.GetElement(0);
  // EXPECT_EQ on two char pointers compares addresses, so this shows borrowing; the EXPECT_STREQ
  // checks below compare contents.
  EXPECT_EQ(textValues.text, text.GetHeldValue());
  text.Lock();  // no lock given: nothing to take
  text.Unlock();
  char* copyText = text.CreateValue();
  EXPECT_STREQ("filter text", copyText);
  delete[] copyText;
  text.SetValue("own");
  EXPECT_STREQ("own", text.GetHeldValue());
  EXPECT_STREQ("Label", text.GetInfo().GetName());
}

// Writers on two threads, an audio-thread reader taking every new value, an editor
// reading copies, and the owner thread purging: values are only destroyed by the
// owner's purges, and every replaced value goes in the end.
TEST(InputCaptureObjectFactoriesTest, ConcurrentSetReadAndPurge) {
  const CStringInfo sources[] = {CStringInfo("A", "", "start")};
  TInfos<CStringInfo, IConstStringInfo> infos(1, sources);
  System::CCriticalSection parametersLock;
  using CTexts = TMTRefCountCaptureObjectFactories<const char*, IConstStringInfo, CStringInfo>;
  CTexts texts(infos, &parametersLock);
  // The test's own thread becomes the releasing one, set before the other threads start.
  texts.SetReleaseThread(true, System::CurrentThreadId());
  auto& element = texts.GetElement(0);

  // Stops all the loops: each writer subtracts one after its last value, so at 0 the two readers
  // and the purging loop end.
  std::atomic<int> writersLeft{2};
  std::atomic<bool> badRead{false};
  // Values run from "x0" to "x1999" and from "y0" to "y1999", and the default is "start". None is
  // empty, so a leading zero character can only come from a bad read.
  auto write = [&](char tag) {
    for (int i = 0; i < 2000; ++i) texts.GetAt(0).SetValue((std::string(1, tag) + std::to_string(i)).c_str());
    writersLeft.fetch_sub(1);
  };
  std::thread first(write, 'x');
  std::thread second(write, 'y');
  std::thread audio([&] {
    // Declared outside the loop, so the thread keeps its hold on the last value taken while the
    // owner purges.
    CTexts::Element::ItemPtr snapshot;
    while (writersLeft.load() > 0) {
      // The snapshot is dereferenced only after a successful take; before the first one it holds
      // nothing to read.
      if (element.TryTakeChanged(snapshot) && snapshot->GetValue()[0] == 0) badRead = true;
    }
  });
  std::thread editor([&] {
    while (writersLeft.load() > 0) {
      char* copy = texts.GetAt(0).CreateValue();
      if (!copy || copy[0] == 0) badRead = true;
      delete[] copy;
    }
  });
  while (writersLeft.load() > 0) texts.ReleasePending();
  // Joining the audio thread also destroys its snapshot, so no reader holds an old value when the
  // last purge is expected to reach 0.
  first.join();
  second.join();
  audio.join();
  editor.join();
  EXPECT_FALSE(badRead.load());
  // The new value replaces the current one, which then waits for release. This thread is not the
  // releasing one, so its own purge must leave that value waiting.
  std::thread([&] {
    texts.GetAt(0).SetValue("last");
    texts.ReleasePending();
  }).join();
  EXPECT_GT(element.GetPendingCount(), 0u) << "a purge on another thread releases nothing";
  // The same call from the releasing thread empties the list; "last" is still the current value
  // and is not counted as pending.
  texts.ReleasePending();
  EXPECT_EQ(0u, element.GetPendingCount());
}
