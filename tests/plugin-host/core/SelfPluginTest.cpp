// A filter whose input custom property is marked "self_plugin": the core gives it a built-in
// plug-in value around a wrapper of itself at initialisation, keeps that value when an older
// state resets the other inputs, and empties it at shutdown.
#include <gtest/gtest.h>

#include <memory>

#include "datamodel/ParamInfo.h"
#include "datamodel/SharedMetadata.h"
#include "plugin-host/BuiltInPluginPropertyValue.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "serialization/XmlDataObject.h"
#include "testing/CoreTestAdapter.h"
#include "tests/plugin/CoreTestSupport.h"

namespace PluginTest {

using Wexel::Audio::PluginHost::CBuiltInPluginPropertyValue;
using Wexel::DataModel::Objects::IDynamicPropertyValue;

namespace {

class CSelfFilter : public CTinyFilter {
 public:
  CSelfFilter() {
    Wexel::DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddConstParam(
        "self_plugin", Wexel::DataModel::Objects::CParamInfo(Wexel::DataModel::kReal, 0.0, 1.0, 1.0, "self"));
    m_inputCustomProperties.GetStorage()[0].SetMetadataFactory(&metadata);
  }
};

}  // namespace

TEST_F(CoreTest, SelfPluginSlotsHoldTheRunningPlugin) {
  Wexel::Audio::Plugin::PluginDescription description;
  description.filter = new CSelfFilter;
  description.options.selfPluginText = "Self Plug-In";
  auto core = std::make_unique<CAudioPluginInternalsBase>(description, m_settings.get(), "VST3", &m_timers);
  CTestAdapter adapter(*core);

  auto slot = [&]() {
    return std::unique_ptr<IDynamicPropertyValue>(core->GetInputCustomProperties().GetAt(0).CreateValue());
  };
  auto builtIn = [](IDynamicPropertyValue* value) {
    return value ? static_cast<CBuiltInPluginPropertyValue*>(
                       value->GetInterface(CBuiltInPluginPropertyValue::ClassId))
                 : nullptr;
  };
  auto value = slot();
  CBuiltInPluginPropertyValue* self = builtIn(value.get());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->GetPluginID(), "Self Plug-In");
  auto* wrapper = dynamic_cast<Wexel::Audio::Plugin::CAudioPluginCoreWrapper*>(self->GetHeldPlugin());
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->GetPresetsManager(), core.get());
  value.reset();

  // An older state without the current-format flag resets the inputs, not this slot.
  Wexel::Serialization::CXmlDataObject older("Preset");
  ASSERT_TRUE(older.Parse("<?xml version=\"1.0\"?><Preset version=\"2\"><inputParams/></Preset>"));
  core->DeSerializeFrom(older);
  value = slot();
  self = builtIn(value.get());
  ASSERT_NE(self, nullptr);
  EXPECT_NE(dynamic_cast<Wexel::Audio::Plugin::CAudioPluginCoreWrapper*>(self->GetHeldPlugin()), nullptr);
  value.reset();

  core->Shutdown();
  value = slot();
  self = builtIn(value.get());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->GetPlugin(), nullptr) << "emptied before the core went";
}

}  // namespace PluginTest
