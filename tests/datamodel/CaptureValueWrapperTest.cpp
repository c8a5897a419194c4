// Captured values over a property: conversions of every property type both ways,
// notification with an own and a given provider, sub-structure members, text input
// and capture.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "datamodel/CaptureValueWrapper.h"

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;
using Objects::CParamInfo;
using Objects::CStringInfo;

enum class EMode { kOff = 0, kOn = 1, kAuto = 2 };

struct CTarget {
  bool flag = false;
  int count = 0;
  EMode mode = EMode::kOff;
  float level = 0;
  std::int64_t big = 0;
  std::string text;
  struct CSize {
    int width = 0;
    int height = 0;
  } size;
  Core::CEventProvider changed;
};

template <class TProp, class TSet = TProp>
using TNumber = TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, TProp, TSet>;

struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

TEST(CaptureValueWrapper, ReadsAndWritesEveryPropertyType) {
  CTarget t;
  TNumber<bool> flag(
      &t, [](CTarget& x) { return x.flag; }, [](CTarget& x, bool v) { x.flag = v; });
  TNumber<int> count(
      &t, [](CTarget& x) { return x.count; }, [](CTarget& x, int v) { x.count = v; });
  TNumber<EMode, int> mode(
      &t, [](CTarget& x) { return x.mode; }, [](CTarget& x, int v) { x.mode = EMode(v); });
  TNumber<float> level(
      &t, [](CTarget& x) { return x.level; }, [](CTarget& x, float v) { x.level = v; });
  TNumber<std::int64_t> big(
      &t, [](CTarget& x) { return x.big; }, [](CTarget& x, std::int64_t v) { x.big = v; });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct CRow {
    const char* what;
    ICaptureParam* wrapper;
    double written;
    std::function<bool()> stored;
    double read;
  };
  const std::vector<CRow> rows = {
      {"int -3", &count, -3, [&] { return t.count == -3; }, -3.0},
      {"int 2.9", &count, 2.9, [&] { return t.count == 2; }, 2.0},
      {"int -2.9", &count, -2.9, [&] { return t.count == -2; }, -2.0},
      {"int -0.5", &count, -0.5, [&] { return t.count == 0; }, 0.0},
      {"int 1e300", &count, 1e300, [&] { return t.count == std::numeric_limits<int>::max(); }, 2147483647.0},
      {"int -1e300", &count, -1e300, [&] { return t.count == std::numeric_limits<int>::min(); },
       -2147483648.0},
      {"int NaN", &count, nan, [&] { return t.count == 0; }, 0.0},
      {"bool 0.5", &flag, 0.5, [&] { return t.flag; }, 1.0},
      {"bool 0", &flag, 0.0, [&] { return !t.flag; }, 0.0},
      {"bool NaN", &flag, nan, [&] { return !t.flag; }, 0.0},
      {"enum 2.7", &mode, 2.7, [&] { return t.mode == EMode::kAuto; }, 2.0},
      {"float 1e-50", &level, 1e-50, [&] { return t.level == 0.0f; }, 0.0},
      {"float 1e300", &level, 1e300, [&] { return t.level == FLT_MAX; }, static_cast<double>(FLT_MAX)},
      {"float 0.1", &level, 0.1, [&] { return t.level == 0.1f; }, static_cast<double>(0.1f)},
      {"int64 2^40", &big, 1099511627776.5, [&] { return t.big == 1099511627776; }, 1099511627776.0},
      {"int64 1e300", &big, 1e300, [&] { return t.big == std::numeric_limits<std::int64_t>::max(); },
       9.2233720368547758e18},
      {"int64 NaN", &big, nan, [&] { return t.big == 0; }, 0.0},
  };
  for (const CRow& row : rows) {
    SCOPED_TRACE(row.what);
    row.wrapper->SetValue(row.written);
    EXPECT_TRUE(row.stored());
    EXPECT_EQ(row.wrapper->GetValue(), row.read);
  }
  using TText = TCaptureValueWrapper<CTarget, IConstStringInfo, CStringInfo, const char*, const char*>;
  TText text(
      &t, [](CTarget& x) { return x.text.c_str(); }, [](CTarget& x, const char* v) { x.text = v; });
  text.SetValue("hello");
  EXPECT_EQ(t.text, "hello");
  EXPECT_STREQ(text.GetValue(), "hello");
}

TEST(CaptureValueWrapper, NotifiesItsOwnProviderOnlyAndFollowsAGivenOne) {
  CTarget t;
  TNumber<int> own(
      &t, [](CTarget& x) { return x.count; }, [](CTarget& x, int v) { x.count = v; });
  TNumber<int> given(
      &t, [](CTarget& x) { return x.count; },
      [](CTarget& x, int v) {
        const bool changed = x.count != v;
        x.count = v;
        if (changed) x.changed.Notify();
      },
      &t.changed);
  CCounter ownEvents;
  CCounter givenEvents;
  own.GetValueChangedEvents().AddListener(&ownEvents);
  given.GetValueChangedEvents().AddListener(&givenEvents);
  own.SetValue(4);
  own.SetValue(4);  // every write, equal or not
  EXPECT_EQ(ownEvents.count, 2);
  EXPECT_EQ(givenEvents.count, 0);
  given.SetValue(5);
  given.SetValue(5);  // only the target's reaction notifies
  EXPECT_EQ(givenEvents.count, 1);
  EXPECT_EQ(ownEvents.count, 2);
  own.GetValueChangedEvents().RemoveListener(&ownEvents);
  given.GetValueChangedEvents().RemoveListener(&givenEvents);
}

TEST(CaptureValueWrapper, AMissingTargetOrSetterSkipsTheWriteButStillNotifies) {
  CTarget t;
  TNumber<int> noTarget(
      nullptr, [](CTarget& x) { return x.count; }, [](CTarget& x, int v) { x.count = v; });
  TNumber<int> noSetter(
      &t, [](CTarget& x) { return x.count; }, nullptr);
  for (TNumber<int>* wrapper : {&noTarget, &noSetter}) {
    CCounter events;
    wrapper->GetValueChangedEvents().AddListener(&events);
    wrapper->SetValue(3);
    EXPECT_EQ(events.count, 1);
    wrapper->GetValueChangedEvents().RemoveListener(&events);
  }
  EXPECT_EQ(t.count, 0);
}

TEST(CaptureValueWrapper, SubStructureMembersKeepTheOtherMember) {
  CTarget t;
  t.size = {3, 7};
  using TSize = CTarget::CSize;
  using TMember = TCaptureValueSubStructWrapper<CTarget, IConstParamInfo, CParamInfo, TSize, int, int>;
  TMember width(
      &t, [](CTarget& x) { return x.size; }, [](CTarget& x, const TSize& s) { x.size = s; },
      [](const TSize& s) { return s.width; }, [](TSize& s, int v) { s.width = v; });
  EXPECT_EQ(width.GetValue(), 3);
  width.SetValue(10.8);
  EXPECT_EQ(t.size.width, 10);
  EXPECT_EQ(t.size.height, 7);
  TMember noSetter(
      &t, [](CTarget& x) { return x.size; }, nullptr, [](const TSize& s) { return s.height; }, nullptr);
  noSetter.SetValue(1);
  EXPECT_EQ(t.size.height, 7);
  EXPECT_EQ(noSetter.GetValue(), 7);
}

TEST(CaptureValueWrapper, TextInputClampsAndANullTargetReadsTheDefault) {
  CTarget t;
  TNumber<int> count(
      &t, [](CTarget& x) { return x.count; }, [](CTarget& x, int v) { x.count = v; });
  count.GetInfoObject().CopyFrom(CParamInfo(DataModel::kInteger, 0, 10, 3));
  count.SetValueFromText("25");
  EXPECT_EQ(t.count, 10);
  count.SetValueFromText("-4");
  EXPECT_EQ(t.count, 0);
  count.SetValueFromText("seven");
  EXPECT_EQ(t.count, 0);
  // A minimum above the maximum gives the maximum.
  count.GetInfoObject().SetMin(20);
  count.SetValueFromText("15");
  EXPECT_EQ(t.count, 10);
  TNumber<int> unbound(
      nullptr, [](CTarget& x) { return x.count; }, [](CTarget& x, int v) { x.count = v; });
  unbound.GetInfoObject().CopyFrom(CParamInfo(DataModel::kInteger, 0, 10, 3));
  EXPECT_EQ(unbound.GetValue(), 3);
  unbound.SetValue(5);
  EXPECT_EQ(unbound.GetValue(), 3);
}

TEST(CaptureValueWrapper, CaptureIsOneFlagWithEventsOnChange) {
  CTarget t;
  TNumber<int> count(
      &t, [](CTarget& x) { return x.count; }, [](CTarget& x, int v) { x.count = v; });
  CCounter begins;
  CCounter ends;
  count.GetBeginCaptureEvents().AddListener(&begins);
  count.GetEndCaptureEvents().AddListener(&ends);
  count.BeginCapture();
  count.BeginCapture();
  count.EndCapture();
  EXPECT_EQ(begins.count, 1);
  EXPECT_EQ(ends.count, 1);
  EXPECT_FALSE(count.IsCapturing());
  // A given capture object carries both sides.
  Core::CCapture shared;
  TNumber<int> other(
      &t, [](CTarget& x) { return x.count; }, [](CTarget& x, int v) { x.count = v; }, nullptr, &shared);
  other.BeginCapture();
  EXPECT_TRUE(shared.IsCapturing());
  EXPECT_TRUE(other.IsCapturing());
  count.GetBeginCaptureEvents().RemoveListener(&begins);
  count.GetEndCaptureEvents().RemoveListener(&ends);
}

}  // namespace
