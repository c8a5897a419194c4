// Parameter capture objects: clamping, notifications, capture flags, text, locking.
#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "datamodel/CaptureParam.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::Take;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A lock that records how deep it is held.
class CRecordingLock : public Wexel::Core::ILock {
 public:
  void Lock() override {
    ++depth;
    ++locks;
  }
  void Unlock() override { --depth; }
  int depth = 0;
  int locks = 0;
};

void Describe(ICaptureParam& param, CParamInfo& info, double min, double max, const char* unit = nullptr) {
  (void)param;
  info.CopyFrom(static_cast<const IConstParamInfo&>(CParamInfo(kReal, min, max, 0, "P", unit)));
}

template <class Param>
void ExpectClampRules(Param& param) {
  EXPECT_EQ(param.GetValue(), 0);
  param.SetValue(5);
  EXPECT_EQ(param.GetValue(), 0);  // the empty description's range is [0, 0]
  Describe(param, param.GetInfoObject(), 0, 100);
  param.SetValue(5);
  EXPECT_EQ(param.GetValue(), 5);
  param.SetValue(150);
  EXPECT_EQ(param.GetValue(), 100);
  param.SetValue(-1);
  EXPECT_EQ(param.GetValue(), 0);
  param.SetValue(kNaN);  // raised (no), then capped: NaN becomes the maximum
  EXPECT_EQ(param.GetValue(), 100);
  Describe(param, param.GetInfoObject(), 10, 0);
  EXPECT_EQ(param.GetValue(), 0);  // re-applied: the minimum above the maximum gives the maximum
  param.SetValue(5);
  EXPECT_EQ(param.GetValue(), 0);
}

TEST(CaptureParam, ClampOrderAndNaN) {
  CMTCaptureParam mt;
  ExpectClampRules(mt);
  CCaptureParam st;
  ExpectClampRules(st);
}

TEST(CaptureParam, NotifiesOnlyOnRealChanges) {
  CMTCaptureParam param;
  Describe(param, param.GetInfoObject(), 0, 100);
  CNotifyCounter changes(param.GetValueChangedEvents());
  param.SetValue(40);
  param.SetValue(40);
  param.SetValue(140);
  param.SetValue(100);
  EXPECT_EQ(changes.Count(), 2);

  // Narrowing the range clamps once; widening leaves the value.
  param.SetValue(80);
  changes.Reset();
  param.GetInfoObject().SetMax(50);
  EXPECT_EQ(param.GetValue(), 50);
  EXPECT_EQ(changes.Count(), 1);
  param.GetInfoObject().SetMax(200);
  param.GetInfoObject().SetName("renamed");
  EXPECT_EQ(param.GetValue(), 50);
  EXPECT_EQ(changes.Count(), 1);

  // The type does not quantise the value.
  param.GetInfoObject().SetType(kBoolean);
  param.SetValue(0.5);
  EXPECT_EQ(param.GetValue(), 0.5);

  // SetValueLocked skips the clamp.
  param.SetValueLocked(500);
  EXPECT_EQ(param.GetValue(), 500);
}

TEST(CaptureParam, ClippingOffStoresAnyValueButTextIsClamped) {
  CCaptureParam param;
  Describe(param, param.GetInfoObject(), 0, 100);
  param.SetValue(50);
  param.SetValueClipping(false);
  CNotifyCounter changes(param.GetValueChangedEvents());
  param.SetValue(150);
  EXPECT_EQ(param.GetValue(), 150);
  param.SetValue(kNaN);  // equal to the held value: ignored
  EXPECT_EQ(param.GetValue(), 150);
  EXPECT_EQ(changes.Count(), 1);
  param.GetInfoObject().SetMax(120);  // no clipping: the description change keeps it
  EXPECT_EQ(param.GetValue(), 150);
  param.SetValueFromText("150");
  EXPECT_EQ(param.GetValue(), 120);
  EXPECT_TRUE(SetParamValueFromText(param, "-5"));
  EXPECT_EQ(param.GetValue(), 0);
  changes.Reset();
  EXPECT_FALSE(SetParamValueFromText(param, "loud"));
  param.SetValueFromText("");
  param.SetValueFromText(nullptr);
  EXPECT_EQ(param.GetValue(), 0);
  EXPECT_EQ(changes.Count(), 0);
}

TEST(CaptureParam, CaptureIsAFlag) {
  CMTCaptureParam param;
  CNotifyCounter begins(param.GetBeginCaptureEvents());
  CNotifyCounter ends(param.GetEndCaptureEvents());
  bool seenInListener = false;
  struct CProbe {
    CMTCaptureParam* param;
    bool* seen;
    void Run() { *seen = param->IsCapturing(); }
  } probe{&param, &seenInListener};
  Wexel::Core::TCommand<CProbe> command(&probe, &CProbe::Run);
  param.GetBeginCaptureEvents().AddListener(&command);
  param.BeginCapture();
  param.BeginCapture();
  EXPECT_TRUE(param.IsCapturing());
  EXPECT_TRUE(seenInListener);
  param.SetValue(0);  // values may be set while capturing
  EXPECT_TRUE(param.IsCapturing());
  param.EndCapture();
  param.EndCapture();
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_EQ(begins.Count(), 1);
  EXPECT_EQ(ends.Count(), 1);
  param.GetBeginCaptureEvents().RemoveListener(&command);
}

TEST(CaptureParam, ValueTextCarriesTheUnit) {
  CMTCaptureParam param;
  Describe(param, param.GetInfoObject(), 0, 1, "dB");
  param.SetValue(0.5);
  EXPECT_EQ(Take(param.GetValueAsText()), "0.50 dB");
  param.GetInfoObject().SetUnit("");
  EXPECT_EQ(Take(param.GetValueAsText()), "0.50");
  param.GetInfoObject().SetValueToText(new CEnumToText("Low;High", 0), 1);
  param.SetValueFromText("high");
  EXPECT_EQ(param.GetValue(), 1);
  EXPECT_EQ(Take(param.GetValueAsText()), "High");
}

TEST(CaptureParam, SettersRunUnderTheOwnersLock) {
  CRecordingLock lock;
  CMTCaptureParam param(&lock);
  Describe(param, param.GetInfoObject(), 0, 10);
  int depthInListener = -1;
  struct CProbe {
    CRecordingLock* lock;
    int* depth;
    void Run() { *depth = lock->depth; }
  } probe{&lock, &depthInListener};
  Wexel::Core::TCommand<CProbe> command(&probe, &CProbe::Run);
  param.GetValueChangedEvents().AddListener(&command);
  lock.locks = 0;
  param.SetValue(3);
  EXPECT_EQ(depthInListener, 1);
  EXPECT_EQ(lock.depth, 0);
  EXPECT_EQ(lock.locks, 1);
  param.BeginCapture();
  param.EndCapture();
  param.SetValueLocked(4);
  EXPECT_EQ(lock.locks, 4);
  (void)param.GetValue();
  (void)param.IsCapturing();
  EXPECT_EQ(lock.locks, 4);  // readers take no lock
  param.GetValueChangedEvents().RemoveListener(&command);
}

// A listener may set the same object again on its own thread.
TEST(CaptureParam, ListenersMaySetAgain) {
  Wexel::System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  Describe(param, param.GetInfoObject(), 0, 10);
  struct CProbe {
    CMTCaptureParam* param;
    int calls = 0;
    void Run() {
      if (++calls == 1) param->SetValue(7);
    }
  } probe{&param};
  Wexel::Core::TCommand<CProbe> command(&probe, &CProbe::Run);
  param.GetValueChangedEvents().AddListener(&command);
  param.SetValue(3);
  EXPECT_EQ(param.GetValue(), 7);
  param.GetValueChangedEvents().RemoveListener(&command);
}

TEST(CaptureParam, InterfaceIdentifiers) {
  using Wexel::Runtime::TInterfaceIdentifier;
  EXPECT_STREQ(TInterfaceIdentifier<ICaptureParam>::Get(), "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}");
  EXPECT_STREQ(TInterfaceIdentifier<IConstCaptureParam>::Get(), "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
  EXPECT_STREQ(TInterfaceIdentifier<ICaptureCustomProperty>::Get(), "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}");
  EXPECT_STREQ(IConstParamInfo::InterfaceId, "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}");
}

}  // namespace
