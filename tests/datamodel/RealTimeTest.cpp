// What runs on the audio thread allocates nothing once warmed up: the control-position
// conversions of incoming MIDI controllers, and setting and reading a shared parameter.
#include "TestSupport.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/MIDICCSetting.h"
#include "datamodel/MappingFunctionPair.h"
#include "testing/AllocCounter.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;

class CCurveSetting : public Wexel::Audio::Plugin::IMIDICCSetting {
 public:
  void SetMIDIEnabled(bool) override {}
  bool IsMIDIEnabled() const override { return true; }
  int GetType() const override { return 0; }
  void SetType(int) override {}
  int GetChannel() const override { return 0; }
  void SetChannel(int) override {}
  int GetNumber() const override { return 0; }
  void SetNumber(int) override {}
  void SetAutomationEnabled(bool) override {}
  bool IsAutomationEnabled() const override { return true; }
  int GetCurve() const override { return curve; }
  void SetCurve(int c) override { curve = c; }
  double GetMin() const override { return 10; }
  void SetMin(double) override {}
  double GetMax() const override { return 90; }
  void SetMax(double) override {}
  Wexel::Core::IEventProvider& GetChangedEvents() override { return events; }
  int curve = 0;
  Wexel::Core::CEventProvider events;
};

TEST(RealTime, ConversionsAndParameterSetsDoNotAllocate) {
  const CParamInfo info(kReal, 0, 100, 0);
  CCurveSetting setting;
  CMTCaptureParam param;
  param.GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(info));
  // Warm-up: the shared curve functions are made on first use.
  for (int curve = -1; curve <= 13; ++curve) {
    setting.curve = curve;
    (void)ControlPositionToValue(info, setting, 0.5);
  }
  double sum = 0;
  TestKit::AllocationScope scope;
  for (int curve = -1; curve <= 13; ++curve) {
    setting.curve = curve;
    for (int c = 0; c <= 127; ++c) {
      const double value = ControlPositionToValue(info, setting, c * (1.0 / 127));
      sum += ValueToControlPosition(info, setting, value);
      param.SetValue(value);
      param.BeginCapture();
      param.EndCapture();
      sum += param.GetValue();
    }
  }
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_GT(sum, 0);
}

}  // namespace
