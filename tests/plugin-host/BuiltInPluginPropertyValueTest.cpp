// The built-in plug-in value: plug-ins made by class identifier, their state saved under the
// identifier's key, a state kept as text while its class is unknown, reloads and equality.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/dsp/FilterProductInfo.h"
#include "core/ObjectFactory.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "plugin-host/BuiltInPluginPropertyValue.h"
#include "plugin-host/Registrations.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "testing/IdentityProcessor.h"
#include "tests/core/RegistryTableCheck.h"

// Plug-ins are made by the object factory under this interface identifier.
template <>
struct Wexel::Runtime::TInterfaceIdentifier<Wexel::Audio::Plugin::IAudioPlugin> {
  // The same constant is passed to the registration below; the two must agree for a lookup by this
  // interface to find the class. A specialization must also stand before the first use that would
  // instantiate the template.
  static const char* Get() noexcept {
    return Wexel::Audio::PluginHost::CBuiltInPluginPropertyValue::PluginInterface;
  }
};

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace builtInPluginPropertyValueTest {

namespace {

using namespace Wexel::Audio;
using PluginHost::CBuiltInPluginPropertyValue;
using Wexel::Serialization::CMemDataObject;

class CNoPresets : public Plugin::IPresets {
 public:
  // With a count of zero there is no valid index, so the two GetAt overloads abort if they are
  // ever reached.
  std::int32_t GetCount() const override { return 0; }
  const Plugin::IPreset& GetAt(int) const override { std::abort(); }
  Plugin::IPreset& GetAt(int) override { std::abort(); }
};

// A plug-in class the object factory makes, with a state of one number.
class CCounterPlugin : public Plugin::IAudioPlugin, public virtual Wexel::Serialization::ISerializable {
 public:
  static constexpr char ClassId[] = "{B1F0C2D3-0000-4000-8000-00000000C0DE}";
  // Counting constructions lets a test tell a reload, which makes a new instance, from a call that
  // kept the old one.
  CCounterPlugin() { ++made; }
  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return m_processor; }
  Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Plugin::IPresets& GetPresets() override { return m_presets; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  // One integer is enough to see whether state survives: a new instance has n at 0, so another
  // value must have come from saved state.
  bool SerializeTo(Wexel::Serialization::IWriteDataStream& s) const override { return s.WriteInt("n", n); }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& s) override { return s.ReadInt("n", n); }

  // Shared by all tests of the executable, so compare differences from a stored count and not
  // absolute values.
  static inline int made = 0;
  std::int32_t n = 0;

 private:
  DSP::CFilterProductInfo m_info{"Maker", "Counter", nullptr, "Maker", "Counter", 0};
  TestKit::CIdentityProcessor m_processor{2};
  CNoPresets m_presets;
};

// Set during static initialisation, so the class is known to the factory before the test bodies
// run; the first test asserts the result.
const bool registered = Wexel::Runtime::RegisterObjectFactory(
    CCounterPlugin::ClassId, CBuiltInPluginPropertyValue::PluginInterface,
    &Wexel::Runtime::TObjectFactory<CCounterPlugin, Plugin::IAudioPlugin>::Instance());

// Gives null when nothing is held, and also when the held plug-in is an oversampling wrapper,
// which has to be unwrapped with GetPlugin first.
CCounterPlugin* Held(const CBuiltInPluginPropertyValue& value) {
  return dynamic_cast<CCounterPlugin*>(value.GetHeldPlugin());
}

// ReadString hands over an array that the caller must release with delete[], so the text is copied
// first. The marker keeps an absent key distinct from an empty text.
std::string Text(const CMemDataObject& state, const char* key) {
  char* text = nullptr;
  if (!state.ReadString(key, text)) return "<missing>";
  std::string result(text);
  delete[] text;
  return result;
}

}  // namespace

TEST(BuiltInPluginPropertyValue, StateRoundTripsUnderTheIdentifiersKey) {
  ASSERT_TRUE(registered);
  ExpectEveryRowCreated<PluginHost::Registry::PluginHostRegistrations>();
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.SetPluginID(CCounterPlugin::ClassId));
  Held(value)->n = 42;
  CMemDataObject state;
  EXPECT_TRUE(value.SerializeTo(state));
  EXPECT_EQ(Text(state, "type"), "Builtin");
  EXPECT_EQ(Text(state, "pluginID"), CCounterPlugin::ClassId);
  EXPECT_EQ(Text(state, "pluginName"), "Counter");
  const std::string key = CBuiltInPluginPropertyValue::StateKey(CCounterPlugin::ClassId);
  // A search limited to position 0 tests for the prefix. The braces of the identifier are not
  // allowed in an XML name, so the raw identifier could not serve as the key.
  EXPECT_EQ(key.rfind("plugin", 0), 0u);
  EXPECT_TRUE(Wexel::Serialization::CXmlBaseDataObject::IsValidXmlName(key.c_str())) << key;
  // The plug-in's state is stored as a text under the key, so the number has to appear in it.
  EXPECT_NE(Text(state, key.c_str()).find("42"), std::string::npos);

  CBuiltInPluginPropertyValue read;
  EXPECT_TRUE(read.DeSerializeFrom(state));
  ASSERT_NE(Held(read), nullptr);
  EXPECT_EQ(Held(read)->n, 42);
  EXPECT_TRUE(read.Equals(value));
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> copy(read.Clone());
  EXPECT_TRUE(copy->Equals(read));
  // Clone shares the plug-in instance and makes no second one, so a change made through one value
  // is seen through the other.
  EXPECT_EQ(dynamic_cast<CBuiltInPluginPropertyValue&>(*copy).GetHeldPlugin(), read.GetHeldPlugin());
}

TEST(BuiltInPluginPropertyValue, UnknownClassKeepsItsStateText) {
  // No factory is registered for this identifier, so loading cannot make a plug-in.
  const std::string unknown = "{00000000-0000-4000-8000-000000000BAD}";
  CMemDataObject state;
  state.WriteString("type", "Builtin");
  state.WriteString("pluginID", unknown.c_str());
  state.WriteBool("savedState", true);
  const std::string text = "<?xml version=\"1.0\"?><Root n=\"7\"/>";
  state.WriteString(CBuiltInPluginPropertyValue::StateKey(unknown).c_str(), text.c_str());
  state.WriteString("pluginName", "Gone");

  CBuiltInPluginPropertyValue value;
  // Loading succeeds although no plug-in results; the state is kept as pending, so that saving
  // again does not lose it.
  EXPECT_TRUE(value.DeSerializeFrom(state));
  EXPECT_EQ(value.GetPlugin(), nullptr);
  ASSERT_NE(value.GetPendingState(), nullptr);
  CMemDataObject again;
  value.SerializeTo(again);
  bool saved = false;
  EXPECT_TRUE(again.ReadBool("savedState", saved) && saved);
  EXPECT_EQ(Text(again, "pluginID"), unknown);
  // The text must come back character for character, as no plug-in was there to read and rewrite
  // it.
  EXPECT_EQ(Text(again, CBuiltInPluginPropertyValue::StateKey(unknown).c_str()), text);
  EXPECT_EQ(Text(again, "pluginName"), "Gone");
}

TEST(BuiltInPluginPropertyValue, OversamplingReloadsOnlyOnChangeAndEqualityNeedsTheIdentifier) {
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.SetPluginID(CCounterPlugin::ClassId));
  Held(value)->n = 5;
  // The baseline is taken after SetPluginID, which has already made an instance.
  const int made = CCounterPlugin::made;
  // A new value already stands at ratio 1 and quality 1, so this call changes nothing.
  value.SetOversampling(1.0, 1);
  EXPECT_EQ(CCounterPlugin::made, made) << "equal values do not reload";
  value.SetOversampling(4.0, 1);
  EXPECT_EQ(CCounterPlugin::made, made + 1);
  // With a ratio of 4 the held plug-in is the wrapper, so Held would return null here.
  auto* wrapper = dynamic_cast<PluginHost::CAudioPluginWrapper*>(value.GetHeldPlugin());
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(dynamic_cast<CCounterPlugin&>(wrapper->GetPlugin()).n, 5) << "the state crossed the reload";
  value.SetOversampling(4.0, 1);
  EXPECT_EQ(CCounterPlugin::made, made + 1);

  CBuiltInPluginPropertyValue same, other;
  same.SetOversampling(4.0, 1);
  same.SetPlugin(std::make_unique<CCounterPlugin>(), CCounterPlugin::ClassId);
  other.SetOversampling(4.0, 1);
  other.SetPlugin(std::make_unique<CCounterPlugin>(), "{another}");
  // The plug-in in same has n at 0 and the one in value has 5, yet they are equal: the comparison
  // goes by identifier and oversampling, not by the plug-in's state.
  EXPECT_TRUE(same.Equals(value));
  EXPECT_FALSE(other.Equals(value));
  same.SetOversampling(2.0, 1);
  // The identifiers still match; the ratios 2 and 4 alone make the values differ.
  EXPECT_FALSE(same.Equals(value));
}
}  // namespace builtInPluginPropertyValueTest
