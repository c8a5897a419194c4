// Custom property values prepared by the core (sample rate, processing layout,
// description) and values that finish loading later, handed over by the core's
// delay-load handlers; the loaders here are driven by hand. Then one property
// followed end to end: read from a host state, loaded on another thread, handed to
// the filter, and taken back at shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "core/ObjectFactory.h"
#include "core/ValueVector.h"
#include "datamodel/CustomPropertyValueInit.h"
#include "datamodel/SharedMetadata.h"
#include "testing/AllocCounter.h"
#include "testing/CoreTestAdapter.h"

using namespace PluginTest;
using namespace Wexel;
using namespace Wexel::Audio::Plugin;
using DataModel::Objects::IDynamicPropertyValue;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace customPropertyValuesTest {

namespace {

// Net count of CFakeLink objects: the constructor adds one and the destructor takes one away.
// SetUp zeroes it after building the core and TearDown expects zero once the core is gone, so a
// loader that outlives its handler fails the test that left it behind.
int g_linksAlive = 0;

// The count is a plain int although a linked test fires the command from a loader thread:
// OnLoaderThread joins that thread before the test reads the count.
struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// A loading link whose readiness the test decides.
class CFakeLink : public virtual DataModel::IDelayedLoadLink {
 public:
  // Keeps a reference to the handler's command, not a copy, so a test can deliver values long
  // after the load started; the command has to outlive the link.
  explicit CFakeLink(Core::TIArgCommand<IDynamicPropertyValue*>& deliver) : deliver(deliver) {
    ++g_linksAlive;
  }
  ~CFakeLink() override { --g_linksAlive; }
  // With ready at its default of false a delivered value is held until the finish command runs. A
  // test that sets ready first has the value applied inside the delivery itself.
  bool CanTakeNow(const IDynamicPropertyValue*) override { return ready; }
  // The command is borrowed. Executing it ends with this link destroyed, so a test must not touch
  // the link after that call.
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
  // Bits that can be combined: kRate, kInfo and kLink together make 7, and such a value answers
  // three interfaces but not the loading one.
  enum : unsigned { kRate = 1, kInfo = 2, kLink = 4, kLoad = 8 };
  static constexpr char ClassId[] = "{5B0E2C7A-1D44-4F0B-9E3C-7A2B61C0D915}";

  CFakeValue(unsigned answers, int tag, double rate = 0) : answers(answers), tag(tag), rate(rate) {}

  // Forwards to the non-const lookup so both give the same answers; the cast is harmless because
  // that lookup changes no member.
  const void* GetConstInterface(const char* id) const override {
    return const_cast<CFakeValue*>(this)->GetInterface(id);
  }
  // Ids are compared by their text, not by address. Each match is cast to the named base before it
  // becomes a void pointer: the bases are separate subobjects with their own addresses, and a
  // caller casting the plain object address back to one of them would get a wrong pointer.
  void* GetInterface(const char* id) override {
    auto is = [&](const char* other) { return std::strcmp(id, other) == 0; };
    if (is(ClassId)) return static_cast<IDynamicPropertyValue*>(this);
    // The class implements every interface, but a cleared bit lets the lookup fall through to
    // null, so one class can play a value with or without a given ability.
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
  // The copy takes the call counters and the borrowed link pointer along. Counts read from a
  // property's copy therefore include calls made on its ancestors, which is why tests compare
  // against an earlier count.
  IDynamicPropertyValue* Clone() const override { return new CFakeValue(*this); }
  // A value of another type fails the cast and is unequal. The call counters are left out, so two
  // values that differ only in how often they were prepared compare equal, while 48000 against
  // 96000 does not.
  bool Equals(const IDynamicPropertyValue& other) const override {
    auto* fake = dynamic_cast<const CFakeValue*>(&other);
    // What the core hands over counts, so a prepared copy replaces the held value.
    return fake && fake->tag == tag && fake->rate == rate && fake->info.sampleRate == info.sampleRate &&
           fake->info.maxBlockSize == info.maxBlockSize;
  }

  void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory*) override { ++metadataConnects; }
  double GetSampleRate() const override { return rate; }
  // Counts the call even when the rate is unchanged, so a needless hand-over shows up in rateSets.
  void SetSampleRate(double sampleRate) override {
    rate = sampleRate;
    ++rateSets;
  }
  void SetProcessInfo(const DataModel::AudioProcessInfo& record) override {
    info = record;
    ++infoSets;
  }
  // The caller owns the returned link and destroys it; the value keeps only a raw pointer for the
  // test to drive. A second load overwrites that pointer, and it dangles once the handler has
  // destroyed the link.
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

// CreateValue hands over a new object, hence the unique_ptr. The result is -1 both for no value
// and for a value of another type; the tests use positive tags, so -1 reads as "no fake value has
// arrived".
int TagOf(CAudioPluginInternalsBase& core) {
  std::unique_ptr<IDynamicPropertyValue> value(core.GetInputCustomProperties().GetAt(0).CreateValue());
  auto* fake = dynamic_cast<CFakeValue*>(value.get());
  return fake ? fake->tag : -1;
}

class CustomPropertyValuesTest : public CoreTest {
 protected:
  // Rate and block size are written straight into the core's values, without a SetupProcessing
  // call, so Init has 48000 and 256 to hand out from the start.
  void SetUp() override {
    CoreTest::SetUp();
    core = MakeTinyCore(filter);
    core->GetSampleRateValue().SetValue(48000.0);
    core->GetMaxBlockSizeValue().SetValue(256.0);
    g_linksAlive = 0;
  }
  // The core goes first because its handlers own the links being counted; checking earlier would
  // count a loader that is still rightly held.
  void TearDown() override {
    core.reset();
    EXPECT_EQ(0, g_linksAlive) << "every loader is destroyed with its handler";
    CoreTest::TearDown();
  }

  // Filled by MakeTinyCore and borrowed: the fixture does not delete it, and it must not be used
  // once the core is gone.
  CTinyFilter* filter = nullptr;
  std::unique_ptr<CAudioPluginInternalsBase> core;
};

}  // namespace

TEST_F(CustomPropertyValuesTest, NewValuesReceiveWhatTheyAnswerFor) {
  struct Case {
    unsigned answers;
    double ownRate;
    // The expected result of Init: true when it handed the value anything, false when it left the
    // value alone.
    bool touched;
    int rateSets, infoSets, metadataConnects;
  };
  // The first row holds 48000 already, so no setter runs and Init returns false. In the last row
  // 22050 differs from 48000 and all three interfaces answer, so each counter reaches one and Init
  // returns true.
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
    // Holds for the untouched row as well: whether the rate was set or already matched, the value
    // ends at the core's rate.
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
  // Zero stands for a rate not known yet. Init must skip the hand-over then, or the value's own
  // 44100 would be overwritten with zero.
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
  // Attach asks the value for its loader interface and starts the load, which is what fills
  // loading.link. The value itself stays on the test's stack and is not what the property
  // receives.
  handler.Attach(&loading);
  ASSERT_NE(nullptr, loading.link);
  EXPECT_EQ(1, g_linksAlive);

  // Ownership of the new value passes to the handler. As ready is false, tag 7 is held there and
  // neither the property nor the applied event sees it yet.
  loading.link->deliver.Execute(new CFakeValue(0, 7));
  EXPECT_EQ(-1, TagOf(*core)) << "the property keeps its old value while the content loads";
  EXPECT_EQ(0, fired.count);
  ASSERT_NE(nullptr, loading.link->finish);

  // Applies the held value, fires the applied event and destroys the link, so loading.link dangles
  // from here on and only the global count may be checked.
  loading.link->finish->Execute();
  EXPECT_EQ(7, TagOf(*core));
  EXPECT_EQ(1, fired.count);
  EXPECT_TRUE(handler.LastApplyFoundValue());
  EXPECT_EQ(0, g_linksAlive) << "finishing destroys the loader";
  // The counter lives on this stack while the handler lives until TearDown, so it has to be
  // unregistered before the test returns.
  handler.GetAppliedEvents().RemoveListener(&fired);
}

TEST_F(CustomPropertyValuesTest, AValueTheLoaderTakesAtOnceIsSetImmediately) {
  auto& handler = core->GetDelayLoadHandler(0);
  CFakeValue loading(CFakeValue::kLoad, 1);
  handler.Attach(&loading);
  ASSERT_NE(nullptr, loading.link);
  // Set before the delivery, because the handler asks during that call. The finish command is not
  // run on this path at all.
  loading.link->ready = true;
  loading.link->deliver.Execute(new CFakeValue(0, 9));
  EXPECT_EQ(9, TagOf(*core));
  EXPECT_TRUE(handler.LastApplyFoundValue());

  // A value without the loader interface drops the previous loader and starts none.
  CFakeValue plain(0, 2);
  // Starts a second load, replacing the first link; the next Attach then drops the second. A count
  // of zero afterwards covers both.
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
  // Discards the loader together with the value it was holding, so tag 5 does not reach the
  // property. The handler object itself remains, which is why the reference can still be used
  // below.
  core->Shutdown();
  EXPECT_EQ(0, g_linksAlive);
  EXPECT_EQ(-1, TagOf(*core));
  // A late value reaches no property; the handler still frees it.
  handler.Execute(new CFakeValue(0, 6));
  EXPECT_EQ(-1, TagOf(*core));
}

TEST_F(CustomPropertyValuesTest, SetUpGivesValuesTheNewRateAndLayout) {
  auto& property = core->GetInputCustomProperties().GetAt(0);
  // The value is a temporary at 44100, so the property has to keep its own copy; that copy is
  // brought to 48000 while it is being set.
  property.SetValue(CFakeValue(CFakeValue::kRate | CFakeValue::kInfo, 7, 44100.0));
  std::unique_ptr<IDynamicPropertyValue> value(property.CreateValue());
  EXPECT_EQ(48000.0, dynamic_cast<CFakeValue&>(*value).rate) << "a value set is prepared at once";
  // Taken as a baseline because clones carry their counters along; only the difference across the
  // next set-up says anything.
  const int rateSetsBefore = dynamic_cast<CFakeValue&>(*value).rateSets;
  SetupProcessingRecord record;
  record.maxBlockSize = 128;
  core->SetupProcessing(96000.0, record);
  // The earlier object is a separate copy that set-up does not reach, so the property has to be
  // asked for a new one to see 96000 and 128.
  value.reset(property.CreateValue());
  auto* fake = dynamic_cast<CFakeValue*>(value.get());
  ASSERT_NE(nullptr, fake);
  EXPECT_EQ(96000.0, fake->rate);
  // Exactly one more call: the new rate is handed over once, not repeated for each copy made on
  // the way.
  EXPECT_EQ(rateSetsBefore + 1, fake->rateSets);
  EXPECT_EQ(96000.0, fake->info.sampleRate);
  EXPECT_EQ(128, fake->info.maxBlockSize);

  // A value that wants neither is left as it is.
  property.SetValue(CFakeValue(CFakeValue::kLink, 8));
  value.reset(property.CreateValue());
  const int connectsBefore = dynamic_cast<CFakeValue&>(*value).metadataConnects;
  // The rate really changes here, from 96000 back to 48000, yet a value answering only for
  // metadata must not be connected a second time because of it.
  core->SetupProcessing(48000.0, record);
  EXPECT_EQ(8, TagOf(*core));
  value.reset(property.CreateValue());
  EXPECT_EQ(connectsBefore, dynamic_cast<CFakeValue&>(*value).metadataConnects);
}

// --- A property whose values link to its description and load their sample later,
// read from a host state and followed to the filter and through shutdown ---

namespace {

// Declared ahead because the journal keeps a pointer to the last loader, while the loader's own
// bodies need the journal's full definition.
struct CLoader;

// What the sample values were handed, from any thread, and whether the filter still
// lived then.
struct CJournal {
  // The defaulted comparison lets a test compare whole lists, order included; the stream operator
  // makes a failed comparison readable, for example "input metadata taken back".
  struct Entry {
    std::string what;
    // True when a non-null factory was handed over, false when null was passed to take it back.
    bool given;
    bool filterAlive;
    bool operator==(const Entry&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
      return out << e.what << (e.given ? " given" : " taken back")
                 << (e.filterAlive ? "" : " after the filter went");
    }
  };
  // The filter's flag is read at the moment of the call, so each entry fixes whether it happened
  // before or after the filter's destructor began.
  void Add(const std::string& what, bool given) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back({what, given, filterAlive.load()});
  }
  // Returns a copy made under the lock. The start must not exceed the current size; callers pass
  // an earlier Size() and the list only grows, so that holds.
  std::vector<Entry> From(std::size_t first) {
    std::lock_guard<std::mutex> lock(mutex);
    return {entries.begin() + std::ptrdiff_t(first), entries.end()};
  }
  std::size_t Size() {
    std::lock_guard<std::mutex> lock(mutex);
    return entries.size();
  }

  std::mutex mutex;
  std::vector<Entry> entries;
  std::atomic<bool> filterAlive{false};
  std::atomic<int> loadsStarted{0};
  std::atomic<int> loadersAlive{0};
  // Not cleared when the loader is destroyed, so it may be followed only until that loader's
  // finish command has run or the core has dropped it.
  std::atomic<CLoader*> lastLoader{nullptr};
};
// The sample values, loaders and filter write through this pointer without a null check. It must
// be set before the filter is constructed and cleared only after the core, with everything it
// owns, has gone.
CJournal* g_journal = nullptr;

// Reads a sample file: delivers the loaded value, which waits until the load is
// told to finish.
struct CLoader : public virtual DataModel::IDelayedLoadLink {
  CLoader(Core::TIArgCommand<IDynamicPropertyValue*>& deliver, std::string file)
      : deliver(deliver), file(std::move(file)) {
    ++g_journal->loadersAlive;
  }
  ~CLoader() override { --g_journal->loadersAlive; }
  // Refusing every time makes delivery and finishing two separate steps, so a test can look at the
  // property between them.
  bool CanTakeNow(const IDynamicPropertyValue*) override { return false; }
  void SetFinishCommand(Core::ICommand* command) override { finish = command; }

  Core::TIArgCommand<IDynamicPropertyValue*>& deliver;
  std::string file;
  Core::ICommand* finish = nullptr;
};

// A sample named by its file; until loaded it starts a loader for its content.
class CSampleValue : public virtual IDynamicPropertyValue,
                     public virtual DataModel::IMetadataConnect,
                     public virtual DataModel::IPreferencesConnect,
                     public virtual DataModel::IAudioSampleRate,
                     public virtual DataModel::IDelayLoadedPropertyValue {
 public:
  static constexpr char ClassId[] = "{9C41E7D2-6B0A-4E55-8F1D-3A7C2B9E0D64}";

  CSampleValue() = default;
  // The role only prefixes the journal entries, telling the property's input value from the
  // filter's output value.
  CSampleValue(std::string file, bool loaded, std::string role = "input")
      : file(std::move(file)), loaded(loaded), role(std::move(role)) {}

  const void* GetConstInterface(const char* id) const override {
    return const_cast<CSampleValue*>(this)->GetInterface(id);
  }
  void* GetInterface(const char* id) override {
    auto is = [&](const char* other) { return std::strcmp(id, other) == 0; };
    if (is(ClassId)) return static_cast<IDynamicPropertyValue*>(this);
    if (is(IMetadataConnect::InterfaceId)) return static_cast<IMetadataConnect*>(this);
    if (is(IPreferencesConnect::InterfaceId)) return static_cast<IPreferencesConnect*>(this);
    if (is(IAudioSampleRate::InterfaceId)) return static_cast<IAudioSampleRate*>(this);
    // A loaded sample no longer offers the loader interface. Without this condition, setting the
    // finished value on the property would start another load for content it already has.
    if (!loaded && is(IDelayLoadedPropertyValue::InterfaceId))
      return static_cast<IDelayLoadedPropertyValue*>(this);
    return nullptr;
  }
  // Rate, role and links are not written: the rate and the links belong to the running core, which
  // supplies them again to a value read back.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return stream.WriteString("file", file.c_str()) && stream.WriteBool("loaded", loaded);
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    char* text = nullptr;
    // A record without a file name is refused and leaves the value as it was.
    if (!stream.ReadString("file", text)) return false;
    file = text;
    // ReadString hands over an array the caller must release with delete[], after the text has
    // been copied.
    delete[] text;
    // The result is ignored on purpose of the return value: only the file name decides whether
    // reading succeeds.
    stream.ReadBool("loaded", loaded);
    return true;
  }
  const char* GetTypeId() const override { return ClassId; }
  IDynamicPropertyValue* Clone() const override { return new CSampleValue(*this); }
  // The rate counts, so a copy prepared for a new rate differs from the held one. Links and role
  // do not: two samples that differ only there compare equal.
  bool Equals(const IDynamicPropertyValue& other) const override {
    auto* sample = dynamic_cast<const CSampleValue*>(&other);
    return sample && sample->file == file && sample->loaded == loaded && sample->rate == rate;
  }

  // Each call is journalled, a repeated one too, so an unexpected extra hand-over changes the list
  // the tests compare.
  void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory* given) override {
    metadata = given;
    g_journal->Add(role + " metadata", given != nullptr);
  }
  void ConnectObjects(const Runtime::INamedObjectsFactory* given) override {
    objects = given;
    g_journal->Add(role + " objects", given != nullptr);
  }
  double GetSampleRate() const override { return rate; }
  void SetSampleRate(double sampleRate) override { rate = sampleRate; }
  // The returned loader belongs to the caller; the journal keeps a borrowed pointer so the test
  // can deliver and finish in the file reader's place.
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<IDynamicPropertyValue*>& command) override {
    ++g_journal->loadsStarted;
    auto* loader = new CLoader(command, file);
    g_journal->lastLoader = loader;
    return loader;
  }

  std::string file;
  // A sample made by the object factory starts as loaded; reading a record with loaded set to 0 is
  // what turns it into one that needs a loader.
  bool loaded = true;
  std::string role = "input";
  double rate = 0;
  // Copies keep the links, as a value's copy would.
  const Runtime::IClonableNamedObjectsFactory* metadata = nullptr;
  const Runtime::INamedObjectsFactory* objects = nullptr;
};

// The property's description: metadata of its own and an empty sample as default.
struct CSampleInfo : DataModel::Objects::CCustomPropertyInfo {
  const IDynamicPropertyValue& GetDefaultValue() const override { return value; }
  CSampleValue value;
};

// The small filter with the sample as its custom property input and one custom
// property output of its own.
class CSampleFilter : public CTinyFilter {
 public:
  CSampleFilter() {
    // This object and the description below are locals that end with the constructor, so nothing
    // in the filter may refer to them afterwards; CopyFrom has to take what it needs.
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParamWithDefault(false);
    CSampleInfo info;
    info.SetName("sample");
    info.SetMetadataFactory(&metadata);
    m_inputCustomProperties.GetStorage()[0].CopyFrom(
        static_cast<const DataModel::IConstCustomPropertyInfo&>(info));
    m_outputCustomProperties.GetStorage().Resize(1, false);
    m_outputCustomProperties.GetStorage()[0].SetName("sample out");
    m_outputValues.SetAt(0, output);
    g_journal->filterAlive = true;
  }
  // A destructor's body runs before the members and bases are torn down, so a call reaching a
  // value during that teardown is already journalled as after the filter went.
  ~CSampleFilter() override { g_journal->filterAlive = false; }
  const Audio::DSP::IConstCustomPropertyValues& GetOutputCustomPropertyValues() const override {
    return m_outputValues;
  }

  CSampleValue output{"", true, "output"};

 private:
  Containers::TPointersValueVector<IDynamicPropertyValue> m_outputValues{1};
};

// A host state holding the sample as a record still to be loaded.
std::string StateText(const char* file, const char* p2 = "5", const char* version = "4") {
  // StateText("voice-a.wav") gives version 4, p2 of 5 and one sample with loaded at 0. The number
  // arguments are text so that a test can put a non-number in their place. The file name is
  // inserted without escaping and must hold no XML special characters.
  return std::string("<Preset version=\"") + version + "\"><inputParams count=\"4\" p0=\"0\" p1=\"2\" p2=\"" +
         p2 + "\" p3=\"3\"/><inputCustomProperties count=\"1\"><obj0 isNull=\"0\" type=\"" +
         CSampleValue::ClassId + "\"><content file=\"" + file +
         "\" loaded=\"0\"/></obj0></inputCustomProperties></Preset>";
}

class CustomPropertyValuesLinkedTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Has to come before the filter is created below, because its constructor already writes to
    // the journal.
    g_journal = &journal;
    // SetUp runs for each test but the registration lasts for the whole process; the static makes
    // it happen once. It lets the type id in a state text be turned into a CSampleValue.
    static const bool registered = Runtime::RegisterObjectFactory(
        CSampleValue::ClassId, IDynamicPropertyValue::InterfaceId,
        &Runtime::TObjectFactory<CSampleValue, IDynamicPropertyValue>::Instance());
    (void)registered;
    PluginDescription description;
    filter = new CSampleFilter;
    description.filter = filter;
    // Runs on the thread of the block, so it must not allocate.
    filter->onCustomValue = [this](const IDynamicPropertyValue& value) {
      const auto* sample = dynamic_cast<const CSampleValue*>(&value);
      // A value of another type leaves the previous text in place.
      if (!sample) return;
      // The fixed buffer of 64 bytes avoids an allocation, and snprintf cuts a longer name instead
      // of overrunning it. "voice-a.wav (loaded)" takes 20 characters and the terminator.
      std::snprintf(received, sizeof received, "%s%s", sample->file.c_str(),
                    sample->loaded ? " (loaded)" : "");
    };
    core = std::make_unique<CAudioPluginInternalsBase>(description, m_settings.get(), "VST3", &m_timers);
    adapter = std::make_unique<CTestAdapter>(*core);
    adapter->Setup(48000, 64);
    adapter->Process(64);
  }
  void TearDown() override {
    // The adapter refers to the core, so it goes first. The journal pointer is cleared only after
    // the core, since destroying the loaders and the filter still writes through it.
    adapter.reset();
    core.reset();
    EXPECT_EQ(0, journal.loadersAlive.load()) << "every loader is destroyed";
    g_journal = nullptr;
    CoreTest::TearDown();
  }

  CSampleValue Current() {
    std::unique_ptr<IDynamicPropertyValue> value(core->GetInputCustomProperties().GetAt(0).CreateValue());
    auto* sample = dynamic_cast<CSampleValue*>(value.get());
    return sample ? *sample : CSampleValue("(not a sample)", true);
  }
  const void* DescriptionMetadata() {
    return core->GetInputCustomProperties().GetAt(0).GetInfo().GetMetadataFactory();
  }
  // The loader delivers and finishes on a thread of its own, as a file reader would.
  static void OnLoaderThread(const std::function<void()>& work) { std::thread(work).join(); }

  CJournal journal;
  CSampleFilter* filter = nullptr;
  std::unique_ptr<CAudioPluginInternalsBase> core;
  std::unique_ptr<CTestAdapter> adapter;
  char received[64] = "";
};

}  // namespace

TEST_F(CustomPropertyValuesLinkedTest, ShutdownTakesBackWhatTheValuesWereGivenBeforeTheFilterGoes) {
  ASSERT_NE(nullptr, DescriptionMetadata());
  EXPECT_EQ(DescriptionMetadata(), Current().metadata) << "linked to its description when made";
  EXPECT_EQ(48000.0, Current().rate) << "given the rate at set-up";
  // What the plug-in model gives the filter's output value.
  DataModel::Objects::CMTSharedMetadata modelObjects;
  // Journalled as given before the starting size is taken below, so only its taking back appears
  // in the compared list.
  filter->output.ConnectObjects(&modelObjects);

  const std::size_t before = journal.Size();
  core->Shutdown();
  // The comparison is exact and ordered: objects before metadata for the input, then the output's
  // objects, each while the filter is still alive.
  const std::vector<CJournal::Entry> expected = {
      {"input objects", false, true}, {"input metadata", false, true}, {"output objects", false, true}};
  EXPECT_EQ(expected, journal.From(before)) << "the output keeps its description's link";
  EXPECT_EQ(nullptr, Current().metadata);
  EXPECT_EQ(nullptr, Current().objects);

  // Nothing is handed anything any more: not a second shutdown, not a value set on the
  // property, not the core's end.
  const std::size_t after = journal.Size();
  core->Shutdown();
  // The property still accepts a value after shutdown, but its initialiser hands out no links any
  // more.
  core->GetInputCustomProperties().GetAt(0).SetValue(CSampleValue("late.wav", true));
  EXPECT_EQ(nullptr, Current().metadata);
  adapter.reset();
  core.reset();
  EXPECT_EQ(after, journal.Size());
}

TEST_F(CustomPropertyValuesLinkedTest, TheEditorPreparesValuesAsThePropertyDoes) {
  const IPluginGUIConnections& connections = core->GetGUIConnections();
  DataModel::ICustomPropertyInitFactory* factory = connections.GetCustomPropertyInitFactory();
  ASSERT_NE(nullptr, factory);
  auto& property = core->GetInputCustomProperties().GetAt(0);
  std::unique_ptr<DataModel::ICustomPropertyInit> init(factory->CreateInit());
  // Connecting to the description has to precede Execute, because the metadata handed out is that
  // description's own.
  init->Connect(property.GetInfo());
  CSampleValue made("voice-c.wav", true);
  init->Execute(&made);
  EXPECT_EQ(DescriptionMetadata(), made.metadata);
  EXPECT_EQ(48000.0, made.rate);
  init->Execute(nullptr);  // ignored

  // A value set on the property is prepared by the property's own initialiser.
  property.SetValue(CSampleValue("voice-d.wav", true));
  EXPECT_EQ(DescriptionMetadata(), Current().metadata);
  EXPECT_EQ(48000.0, Current().rate);

  core->Shutdown();
  // Only the factory is withdrawn at shutdown; the initialiser made from it belongs to this test
  // and lasts until the test returns.
  EXPECT_EQ(nullptr, connections.GetCustomPropertyInitFactory());
}

TEST_F(CustomPropertyValuesLinkedTest, TheSkinsKeptStatePreparesTheValuesItReadsAsThePropertyDoes) {
  const IPluginGUIConnections& connections = core->GetGUIConnections();
  DataModel::ICustomPropertyFactory* target = connections.GetModelStateTarget();
  ASSERT_NE(nullptr, target);
  std::unique_ptr<DataModel::ICustomPropertyHook> hook(target->CreateCustomPropertyHook());
  ASSERT_NE(nullptr, hook);
  // Names the description first, so the hook knows whose metadata to give the objects reported to
  // it next.
  hook->PrepareInfo(core->GetInputCustomProperties().GetAt(0).GetInfo());
  CSampleValue read("voice-e.wav", true);
  hook->OnObjectCreated(&read);
  EXPECT_EQ(DescriptionMetadata(), read.metadata);
  EXPECT_EQ(48000.0, read.rate);
  // Released while the core is still running, ahead of the shutdown that withdraws the target it
  // came from.
  hook.reset();
  core->Shutdown();
  EXPECT_EQ(nullptr, connections.GetModelStateTarget());
}

TEST_F(CustomPropertyValuesLinkedTest, ASampleFromTheHostStateReachesTheFilterOnceLoaded) {
  ASSERT_TRUE(adapter->LoadState(StateText("voice-a.wav")));
  EXPECT_EQ(5.0, adapter->inputs.GetAt(2).GetValue());
  CSampleValue read = Current();
  EXPECT_EQ("voice-a.wav", read.file);
  EXPECT_FALSE(read.loaded);
  EXPECT_EQ(DescriptionMetadata(), read.metadata);
  EXPECT_EQ(48000.0, read.rate);
  // One load for one value read, although the value is copied and prepared on its way into the
  // property.
  ASSERT_EQ(1, journal.loadsStarted.load());
  // Borrowed from the journal and valid until the finish command below has run.
  CLoader* loader = journal.lastLoader.load();
  auto& handler = core->GetDelayLoadHandler(0);
  CCounter loadedEvents;
  handler.GetAppliedEvents().AddListener(&loadedEvents);

  // The tick makes the filter's copy of the property value and the next block passes it on, so
  // both are needed before the received text can change.
  m_timers.TickAll();
  adapter->Process(64);
  EXPECT_STREQ("voice-a.wav", received) << "the filter has the sample's name meanwhile";

  OnLoaderThread([&] { loader->deliver.Execute(new CSampleValue(loader->file, true)); });
  EXPECT_FALSE(Current().loaded) << "held until the loader finishes";
  EXPECT_EQ(0, loadedEvents.count);
  // Another tick and block prove that the held value does not slip through to the filter before
  // the load is finished.
  m_timers.TickAll();
  adapter->Process(64);
  EXPECT_STREQ("voice-a.wav", received);

  // The applied event fires on the loader thread, before the join, and the loader pointer is
  // dangling afterwards.
  OnLoaderThread([&] { loader->finish->Execute(); });
  EXPECT_EQ(1, loadedEvents.count);
  EXPECT_TRUE(handler.LastApplyFoundValue());
  EXPECT_EQ(0, journal.loadersAlive.load()) << "finishing destroys the loader";
  CSampleValue now = Current();
  EXPECT_TRUE(now.loaded);
  EXPECT_EQ(DescriptionMetadata(), now.metadata) << "the loaded value is prepared as it is set";
  EXPECT_EQ(48000.0, now.rate);

  // The filter's copy is made by the core's tick, never by the block.
  adapter->Process(64);
  EXPECT_STREQ("voice-a.wav", received);
  m_timers.TickAll();
  {
    // Covers just the block, not the tick that made the copy, so a count of zero shows that the
    // audio side merely takes over what was prepared.
    TestKit::AllocationScope scope;
    adapter->Process(64);
    EXPECT_EQ(0u, scope.Count());
  }
  EXPECT_STREQ("voice-a.wav (loaded)", received);
  handler.GetAppliedEvents().RemoveListener(&loadedEvents);
}

TEST_F(CustomPropertyValuesLinkedTest, ADamagedStateStartsNoLoadAndKeepsTheCurrentState) {
  ASSERT_TRUE(adapter->LoadState(StateText("voice-a.wav")));
  ASSERT_EQ(1, journal.loadsStarted.load());
  CLoader* loader = journal.lastLoader.load();
  auto& handler = core->GetDelayLoadHandler(0);

  // A good state in itself, so each case below differs from a readable one by a single defect and
  // the refusal can be put down to that defect.
  const std::string whole = StateText("voice-b.wav", "7");
  // The first two put words where p2 and the version need numbers. The last drops the final 40
  // characters, exactly the closing tags of obj0, inputCustomProperties and Preset (7, 24 and 9),
  // so the sample's record is whole but its document is not.
  const std::string cases[] = {
      StateText("voice-b.wav", "lots"),
      StateText("voice-b.wav", "7", "four"),
      whole.substr(0, whole.size() - 40),
  };
  // The refusals follow one another on the same core, so a trace left by one of them would also
  // show in the next.
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(adapter->LoadState(text));
    EXPECT_EQ(1, journal.loadsStarted.load()) << "no load starts from a refused state";
    EXPECT_TRUE(handler.HasLink()) << "the load under way goes on";
    EXPECT_EQ("voice-a.wav", Current().file);
    EXPECT_EQ(5.0, adapter->inputs.GetAt(2).GetValue());
  }

  // The loader from before the refusals is still the live one. Finishing must be the last use of
  // the pointer, since it destroys the loader.
  OnLoaderThread([&] {
    loader->deliver.Execute(new CSampleValue(loader->file, true));
    loader->finish->Execute();
  });
  EXPECT_EQ("voice-a.wav", Current().file);
  EXPECT_TRUE(Current().loaded);
}
}  // namespace customPropertyValuesTest
