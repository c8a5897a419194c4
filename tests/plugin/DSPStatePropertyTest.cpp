// The filter's persistent DSP state as a custom property: read from the live state and
// loaded into it while blocks run on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CoreTestSupport.h"
#include "plugin/DSPStateProperty.h"
#include "serialization/MemDataObject.h"
#include "testing/AllocCounter.h"
#include "testing/CoreTestAdapter.h"

using namespace Wexel;
using Audio::Plugin::CDSPStatePropertyValue;
using PluginTest::CoreTest;
using PluginTest::CTestAdapter;
using PluginTest::CTinyFilter;

namespace {

std::int32_t DocumentValue(const DataModel::Objects::IDynamicPropertyValue& value) {
  const auto* stream = static_cast<const Serialization::IReadDataStream*>(
      value.GetConstInterface(CDSPStatePropertyValue::ReadStreamId));
  std::int32_t v = -1;
  if (stream) stream->ReadInt("value", v);
  return v;
}

}  // namespace

TEST_F(CoreTest, DSPStatePropertyReadsAndLoadsTheFilterStateWhileBlocksRun) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 64);
  auto* factory = core->GetGUIConnections().GetCustomPropertyFactory();
  ASSERT_NE(factory, nullptr) << "the tiny filter keeps a persistent state";
  std::unique_ptr<DataModel::Objects::CCaptureCustomProperty> property(factory->CreateDSPStateProperty());
  filter->state.value = 7;
  EXPECT_EQ(DocumentValue(property->GetValue()), 7);

  // Blocks on an audio thread meanwhile: it only tries the state lock and allocates nothing.
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> allocations{0};
  std::thread audio([&] {
    for (int b = 0; !stop.load() || b < 50; ++b) {
      TestKit::AllocationScope scope;
      adapter.Process(64);
      if (b > 0) allocations += scope.Count();
    }
  });
  for (int i = 0; i < 200; ++i) EXPECT_EQ(DocumentValue(property->GetValue()), 7);
  stop.store(true);
  audio.join();
  EXPECT_EQ(allocations.load(), 0u);

  CDSPStatePropertyValue loaded;
  loaded.GetDocument().WriteInt("value", 42);
  property->SetValue(loaded);
  EXPECT_EQ(filter->state.value, 42);
  // The block cycle applies it instead of copying the live state over it.
  adapter.Process(64);
  EXPECT_EQ(filter->applied, 42);
  EXPECT_EQ(DocumentValue(property->GetValue()), 42);
}

TEST_F(CoreTest, CoreWithoutPersistentStateOffersNoDSPStateProperty) {
  auto core = MakeProductCore();
  CTestAdapter adapter(*core);
  const bool hasState = core->GetFilter()->GetPersistentState() != nullptr;
  EXPECT_EQ(core->GetGUIConnections().GetCustomPropertyFactory() != nullptr, hasState);
}

TEST(DSPStatePropertyValue, StreamsItsDocumentAsDataText) {
  CDSPStatePropertyValue original;
  original.GetDocument().WriteInt("value", 5);
  original.GetDocument().WriteString("name", "a < b");
  Serialization::CXmlDataObject saved;
  ASSERT_TRUE(original.SerializeTo(saved));

  CDSPStatePropertyValue copy;
  EXPECT_TRUE(copy.DeSerializeFrom(saved));
  EXPECT_TRUE(copy.Equals(original));
  EXPECT_EQ(DocumentValue(copy), 5);
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(copy.Clone());
  EXPECT_TRUE(clone->Equals(original));

  // Without "data" a full stream leaves the value empty and fails.
  Serialization::CXmlDataObject empty;
  EXPECT_FALSE(copy.DeSerializeFrom(empty));
  EXPECT_EQ(DocumentValue(copy), -1);
  EXPECT_FALSE(copy.Equals(original));
  EXPECT_EQ(copy.GetInterface("{0}"), nullptr);
  EXPECT_NE(copy.GetInterface(CDSPStatePropertyValue::WriteStreamId), nullptr);
}
