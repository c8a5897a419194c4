// Custom property values prepared by the core (sample rate, processing layout,
// description) and values that finish loading later, handed over by the core's
// delay-load handlers; the loaders here are driven by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CoreTestSupport.h"
#include "datamodel/CustomPropertyValueInit.h"

using namespace PluginTest;
using namespace Wexel;
using namespace Wexel::Audio::Plugin;
using DataModel::Objects::IDynamicPropertyValue;

namespace {

int g_linksAlive = 0;

struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// A loading link whose readiness the test decides.
class CFakeLink : public virtual DataModel::IDelayedLoadLink {
 public:
  explicit CFakeLink(Core::TIArgCommand<IDynamicPropertyValue*>& deliver) : deliver(deliver) {
    ++g_linksAlive;
  }
  ~CFakeLink() override { --g_linksAlive; }
  bool CanTakeNow(const IDynamicPropertyValue*) override { return ready; }
  void SetFinishCommand(Core::ICommand* command) override { finish = command; }

  Core::TIArgCommand<IDynamicPropertyValue*>& deliver;
  Core::ICommand* finish = nullptr;
  bool ready = false;
};

// Answers the interfaces named in its flags.
class CFakeValue : public virtual IDynamicPropertyValue,
                   public virtual DataModel::IMetadataConnect,
                   public virtual DataModel::IAudioSampleRate,
                   public virtual DataModel::IAudioInit,
                   public virtual DataModel::IDelayLoadedPropertyValue {
 public:
  enum : unsigned { kRate = 1, kInfo = 2, kLink = 4, kLoad = 8 };
  static constexpr char ClassId[] = "{5B0E2C7A-1D44-4F0B-9E3C-7A2B61C0D915}";

  CFakeValue(unsigned answers, int tag, double rate = 0) : answers(answers), tag(tag), rate(rate) {}

  const void* GetConstInterface(const char* id) const override {
    return const_cast<CFakeValue*>(this)->GetInterface(id);
  }
  void* GetInterface(const char* id) override {
    auto is = [&](const char* other) { return std::strcmp(id, other) == 0; };
    if (is(ClassId)) return static_cast<IDynamicPropertyValue*>(this);
    if ((answers & kRate) && is(IAudioSampleRate::InterfaceId)) return static_cast<IAudioSampleRate*>(this);
    if ((answers & kInfo) && is(IAudioInit::InterfaceId)) return static_cast<IAudioInit*>(this);
    if ((answers & kLink) && is(IMetadataConnect::InterfaceId)) return static_cast<IMetadataConnect*>(this);
    if ((answers & kLoad) && is(IDelayLoadedPropertyValue::InterfaceId))
      return static_cast<IDelayLoadedPropertyValue*>(this);
    return nullptr;
  }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  const char* GetTypeId() const override { return ClassId; }
  IDynamicPropertyValue* Clone() const override { return new CFakeValue(*this); }
  bool Equals(const IDynamicPropertyValue& other) const override {
    auto* fake = dynamic_cast<const CFakeValue*>(&other);
    // What the core hands over counts, so a prepared copy replaces the held value.
    return fake && fake->tag == tag && fake->rate == rate && fake->info.sampleRate == info.sampleRate &&
           fake->info.maxBlockSize == info.maxBlockSize;
  }

  void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory*) override { ++metadataConnects; }
  double GetSampleRate() const override { return rate; }
  void SetSampleRate(double sampleRate) override {
    rate = sampleRate;
    ++rateSets;
  }
  void SetProcessInfo(const DataModel::AudioProcessInfo& record) override {
    info = record;
    ++infoSets;
  }
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<IDynamicPropertyValue*>& command) override {
    link = new CFakeLink(command);
    return link;
  }

  unsigned answers;
  int tag;
  double rate;
  int rateSets = 0, infoSets = 0, metadataConnects = 0;
  DataModel::AudioProcessInfo info;
  CFakeLink* link = nullptr;  // owned by whoever started the load
};

int TagOf(CAudioPluginInternalsBase& core) {
  std::unique_ptr<IDynamicPropertyValue> value(core.GetInputCustomProperties().GetAt(0).CreateValue());
  auto* fake = dynamic_cast<CFakeValue*>(value.get());
  return fake ? fake->tag : -1;
}

class CustomPropertyValuesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    core = MakeTinyCore(filter);
    core->GetSampleRateValue().SetValue(48000.0);
    core->GetMaxBlockSizeValue().SetValue(256.0);
    g_linksAlive = 0;
  }
  void TearDown() override {
    core.reset();
    EXPECT_EQ(0, g_linksAlive) << "every loader is destroyed with its handler";
    CoreTest::TearDown();
  }

  CTinyFilter* filter = nullptr;
  std::unique_ptr<CAudioPluginInternalsBase> core;
};

}  // namespace

TEST_F(CustomPropertyValuesTest, NewValuesReceiveWhatTheyAnswerFor) {
  struct Case {
    unsigned answers;
    double ownRate;
    bool touched;
    int rateSets, infoSets, metadataConnects;
  };
  const Case cases[] = {
      {CFakeValue::kRate, 48000.0, false, 0, 0, 0},  // already at the core's rate
      {CFakeValue::kRate, 44100.0, true, 1, 0, 0},
      {CFakeValue::kInfo, 0.0, true, 0, 1, 0},
      {CFakeValue::kLink, 0.0, true, 0, 0, 1},
      {CFakeValue::kLoad, 0.0, false, 0, 0, 0},  // loading is the handler's business
      {CFakeValue::kRate | CFakeValue::kInfo | CFakeValue::kLink, 22050.0, true, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answers " << c.answers << " at " << c.ownRate);
    CFakeValue value(c.answers, 1, c.ownRate);
    EXPECT_EQ(c.touched, core->GetCustomPropertyInit(0).Init(&value));
    EXPECT_EQ(c.rateSets, value.rateSets);
    EXPECT_EQ(c.infoSets, value.infoSets);
    EXPECT_EQ(c.metadataConnects, value.metadataConnects);
    if (c.answers & CFakeValue::kRate) {
      EXPECT_EQ(48000.0, value.rate);
    }
    if (c.infoSets) {
      EXPECT_EQ(48000.0, value.info.sampleRate);
      EXPECT_EQ(256, value.info.maxBlockSize);
      EXPECT_EQ(2, value.info.inputCount);
      EXPECT_EQ(2, value.info.outputCount);
    }
  }
  core->GetCustomPropertyInit(0).Execute(nullptr);  // ignored
}

TEST_F(CustomPropertyValuesTest, BeforeSetUpNoRateIsGiven) {
  core->GetSampleRateValue().SetValue(0.0);
  CFakeValue value(CFakeValue::kRate, 1, 44100.0);
  EXPECT_FALSE(core->GetCustomPropertyInit(0).Init(&value));
  EXPECT_EQ(44100.0, value.rate);
}

TEST_F(CustomPropertyValuesTest, ALoadingValueIsHeldUntilItsLoaderFinishes) {
  auto& handler = core->GetDelayLoadHandler(0);
  CCounter fired;
  handler.GetAppliedEvents().AddListener(&fired);

  CFakeValue loading(CFakeValue::kLoad, 1);
  handler.Attach(&loading);
  ASSERT_NE(nullptr, loading.link);
  EXPECT_EQ(1, g_linksAlive);

  loading.link->deliver.Execute(new CFakeValue(0, 7));
  EXPECT_EQ(-1, TagOf(*core)) << "the property keeps its old value while the content loads";
  EXPECT_EQ(0, fired.count);
  ASSERT_NE(nullptr, loading.link->finish);

  loading.link->finish->Execute();
  EXPECT_EQ(7, TagOf(*core));
  EXPECT_EQ(1, fired.count);
  EXPECT_TRUE(handler.LastApplyFoundValue());
  EXPECT_EQ(0, g_linksAlive) << "finishing destroys the loader";
  handler.GetAppliedEvents().RemoveListener(&fired);
}

TEST_F(CustomPropertyValuesTest, AValueTheLoaderTakesAtOnceIsSetImmediately) {
  auto& handler = core->GetDelayLoadHandler(0);
  CFakeValue loading(CFakeValue::kLoad, 1);
  handler.Attach(&loading);
  ASSERT_NE(nullptr, loading.link);
  loading.link->ready = true;
  loading.link->deliver.Execute(new CFakeValue(0, 9));
  EXPECT_EQ(9, TagOf(*core));
  EXPECT_TRUE(handler.LastApplyFoundValue());

  // A value without the loader interface drops the previous loader and starts none.
  CFakeValue plain(0, 2);
  handler.Attach(&loading);
  handler.Attach(&plain);
  EXPECT_FALSE(handler.HasLink());
  EXPECT_EQ(0, g_linksAlive);
}

TEST_F(CustomPropertyValuesTest, ShutdownDestroysAPendingLoader) {
  auto& handler = core->GetDelayLoadHandler(0);
  CFakeValue loading(CFakeValue::kLoad, 1);
  handler.Attach(&loading);
  loading.link->deliver.Execute(new CFakeValue(0, 5));  // held: not ready
  ASSERT_EQ(1, g_linksAlive);
  core->Shutdown();
  EXPECT_EQ(0, g_linksAlive);
  EXPECT_EQ(-1, TagOf(*core));
  // A late value reaches no property; the handler still frees it.
  handler.Execute(new CFakeValue(0, 6));
  EXPECT_EQ(-1, TagOf(*core));
}

TEST_F(CustomPropertyValuesTest, SetUpGivesValuesTheNewRateAndLayout) {
  auto& property = core->GetInputCustomProperties().GetAt(0);
  property.SetValue(CFakeValue(CFakeValue::kRate | CFakeValue::kInfo, 7, 44100.0));
  SetupProcessingRecord record;
  record.maxBlockSize = 128;
  core->SetupProcessing(96000.0, record);
  std::unique_ptr<IDynamicPropertyValue> value(property.CreateValue());
  auto* fake = dynamic_cast<CFakeValue*>(value.get());
  ASSERT_NE(nullptr, fake);
  EXPECT_EQ(96000.0, fake->rate);
  EXPECT_EQ(1, fake->rateSets);
  EXPECT_EQ(96000.0, fake->info.sampleRate);
  EXPECT_EQ(128, fake->info.maxBlockSize);

  // A value that wants neither is left as it is.
  property.SetValue(CFakeValue(CFakeValue::kLink, 8));
  core->SetupProcessing(48000.0, record);
  EXPECT_EQ(8, TagOf(*core));
  value.reset(property.CreateValue());
  EXPECT_EQ(0, dynamic_cast<CFakeValue&>(*value).metadataConnects);
}
