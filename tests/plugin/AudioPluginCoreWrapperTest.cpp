// The running plug-in's core as a plug-in: bypass through the core's "Bypass" parameter with one
// notification per change, parameters bounded by the core's list, and the "self_plugin" mark.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CoreTestSupport.h"
#include "StreamSupport.h"
#include "datamodel/CaptureObject.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "serialization/MemDataObject.h"
#include "testing/CoreTestAdapter.h"

namespace PluginTest {

using Wexel::Audio::Plugin::CAudioPluginCoreWrapper;

// Puts a wrapper around a tiny core and checks that both show one state: writing parameter 0 moves
// the bypass flag, and setting bypass moves parameter 0. A listener on the bypass events counts
// real changes, so its expected totals are cumulative through the test. The later checks cover
// indices outside the list, the object made through the product's metadata factory, and what the
// wrapper passes on from the core and its filter.
TEST_F(CoreTest, CoreWrapperBypassParametersAndSelfMark) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  {
    // The inner scope ends the wrapper before the adapter and the core it refers to.
    CAudioPluginCoreWrapper wrapper(*core);
    auto& processor = wrapper.GetAudioProcessor();
    CCounter notified;
    processor.GetBypassEvents()->AddListener(notified);
    auto& params = processor.GetParams();
    ASSERT_GT(params.GetCount(), 1);

    struct Step {
      double value;
      bool bypassed;
      int notifications;
    };
    // 0.7 switches bypass on, and 0.9 keeps it on without a second notification. Exactly 0.5
    // already counts as off, which makes the second change.
    for (const Step& step :
         {Step{0.7, true, 1}, Step{0.9, true, 1}, Step{0.5, false, 2}, Step{0.0, false, 2}}) {
      params.GetAt(0).SetValue(step.value);
      EXPECT_EQ(processor.IsBypassed(), step.bypassed) << step.value;
      EXPECT_EQ(notified.count, step.notifications) << step.value;
    }
    processor.SetBypass(true);
    EXPECT_EQ(params.GetAt(0).GetValue(), 1.0);
    EXPECT_EQ(notified.count, 3) << "one change, one notification";
    processor.SetBypass(true);
    EXPECT_EQ(notified.count, 3);
    processor.SetBypass(false);
    EXPECT_EQ(notified.count, 4);

    std::vector<double> before;
    for (int i = 0; i < params.GetCount(); ++i) before.push_back(params.GetAt(i).GetValue());
    // One past the last index and one before the first: both writes must leave every parameter as
    // it was.
    processor.SetParamValue(params.GetCount(), 0.3);
    processor.SetParamValue(-1, 0.3);
    for (int i = 0; i < params.GetCount(); ++i) EXPECT_EQ(params.GetAt(i).GetValue(), before[std::size_t(i)]);
    processor.SetParamValue(0, 1.0);
    EXPECT_TRUE(processor.IsBypassed());

    const auto* metadata = wrapper.GetProductInfo().GetMetadataFactory();
    ASSERT_NE(metadata, nullptr);
    const char* type = Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::IConstCaptureParam>::Get();
    // The cast has to name the interface whose identifier was asked for, and the same identifier
    // goes back to DestroyObject.
    auto* self = static_cast<Wexel::DataModel::IConstCaptureParam*>(
        metadata->CreateObject("self_plugin", type, nullptr));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetValue(), 1.0);
    EXPECT_STREQ(self->GetInfo().GetName(), "Wrapped");
    metadata->DestroyObject(self, type);
    EXPECT_STREQ(wrapper.GetProductInfo().GetName(), core->GetProductInfo()->GetName());

    EXPECT_EQ(wrapper.GetEditor(), nullptr);
    EXPECT_EQ(wrapper.GetPresetsManager(), core.get());
    // Addresses are compared, not contents: the wrapper has to hand out the filter's own object.
    EXPECT_EQ(&processor.GetProcessInfo(), filter->GetProcessInfo());
    Wexel::Serialization::CMemDataObject state;
    EXPECT_TRUE(wrapper.SerializeTo(state));
    EXPECT_GT(state.GetItemCount(), 0u);
    // The counter was declared after the wrapper and so is destroyed first; it must leave the
    // event list before that.
    processor.GetBypassEvents()->RemoveListener(&notified);
  }
}

}  // namespace PluginTest
