// The AAX instance over the test host: EffectInit, the state chunk through the core, the saved
// parameter state, curve and custom data, the name refresh on an injected timer, and the
// parameter adapters' rules between host, plug-in and AAX parameter.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "adapters/aax/AAXPluginParameter.h"
#include "adapters/aax/AAXStateChunk.h"
#include "testing/StateCases.h"
#include "tests/adapters/aax/AAXInstanceFixture.h"

namespace AAXTest {
namespace {

using namespace WexelExt::AAXPlugin;
using Wexel::Testing::CAAXChunkStore;

constexpr AAX_CTypeID kChunkId = AAX_FourCharCode("QORV");

TEST_F(AAXInstanceTest, EffectInitMakesTheParametersAndPostsTheAlgorithm) {
  auto instance = NewFixture(new CFixtureFilter);
  std::int32_t count = -1;
  ASSERT_EQ(instance->GetNumberOfParameters(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 0) << "nothing before EffectInit";
  EXPECT_TRUE(m_timers.timers.empty());
  Init(*instance);
  ASSERT_EQ(instance->GetNumberOfParameters(&count), AAX_SUCCESS);
  ASSERT_EQ(count, 4);  // bypass, two inputs, one output
  // The order matters to the tests below: Gain stands at index 2 here and is also input adapter 2.
  // Outputs have adapters of their own, counted from 0, so "OUT:level" is output adapter 0.
  const char* ids[] = {"MasterBypassID", "Mode", "Gain", "OUT:level"};
  for (int i = 0; i < count; ++i) {
    std::string id;
    ASSERT_EQ(instance->GetParameterIDFromIndex(i, &id), AAX_SUCCESS);
    EXPECT_EQ(id, ids[i]);
  }
  EXPECT_EQ(m_controller.algorithmPacket, &instance->GetAlgorithm());
  // No timer existed before Init, so this one is registered by the initialisation; the name
  // refresh depends on it.
  ASSERT_EQ(m_timers.timers.size(), 1u);
  EXPECT_EQ(m_timers.timers[0].periodMs, 100);
  // The host's defaults are the core's values at initialisation.
  auto* gain = static_cast<CAAXPluginParameter*>(instance->GetParameter("Gain"));
  EXPECT_DOUBLE_EQ(gain->GetDefaultValue(), instance->GetInputAdapters().Adapter(2).GetValue());
  // The bypass packet carries the parameter's value.
  instance->SetParameterNormalizedValue("MasterBypassID", 1.0);
  ASSERT_EQ(instance->GenerateCoefficients(), AAX_SUCCESS);
  EXPECT_EQ(m_controller.bypassPacket, 1.0f);
  EXPECT_TRUE(m_automation.requests.empty()) << "initialisation records no automation";
}

TEST_F(AAXInstanceTest, StateChunkRoundTripsThroughTheCore) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  std::int32_t chunks = 0;
  ASSERT_EQ(instance->GetNumberOfChunks(&chunks), AAX_SUCCESS);
  EXPECT_EQ(chunks, 2) << "the layer's own chunk and ours";
  AAX_CTypeID id = 0;
  // The plug-in's own chunk is the last one and the layer's parameter chunk is the first.
  ASSERT_EQ(instance->GetChunkIDFromIndex(chunks - 1, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kChunkId);
  ASSERT_EQ(instance->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, AAX_PARAMETER_STATE_CHUNK_ID);

  instance->SetParameterNormalizedValue("Gain", 0.75);
  // This is the real value the core holds, not the normalized 0.75, so the check after the restore
  // covers the conversion too.
  const double saved = instance->GetInputAdapters().Adapter(2).GetValue();
  CAAXChunkStore store;
  ASSERT_TRUE(store.Save(*instance, kChunkId));
  // The size counts the whole record with the text's closing NUL, which adds 61 bytes: a text of
  // 100 characters gives 161.
  EXPECT_EQ(store.Chunk()->fSize, std::int32_t(store.Text().size() + 61));
  EXPECT_EQ(store.Chunk()->fChunkID, kChunkId);
  EXPECT_STREQ(store.Chunk()->fName, "Pellowin Audio Plugin State");
  EXPECT_NE(store.Text().find("<Preset"), std::string::npos) << store.Text();
  // It starts as the opposite of the expected answer, so a call that succeeds without writing the
  // result fails the test.
  bool equal = false;
  ASSERT_EQ(instance->CompareActiveChunk(store.Chunk(), &equal), AAX_SUCCESS);
  EXPECT_TRUE(equal);

  // Moving Gain away shows that the comparison is made with the live state, and gives the restore
  // something to undo.
  instance->SetParameterNormalizedValue("Gain", 0.25);
  ASSERT_EQ(instance->CompareActiveChunk(store.Chunk(), &equal), AAX_SUCCESS);
  EXPECT_FALSE(equal);
  EXPECT_EQ(store.Restore(*instance), AAX_SUCCESS);
  // The value went out as text and was parsed back, hence a tolerance instead of an exact
  // comparison.
  EXPECT_NEAR(instance->GetInputAdapters().Adapter(2).GetValue(), saved, 1e-9);
}

TEST_F(AAXInstanceTest, ChunkWritesStayWithinTheToldSize) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  std::vector<char> buffer(4096, 0);
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(buffer.data());
  // GetChunk is given no buffer length. The size last told by GetChunkSize is the only limit the
  // instance knows, so without one it must refuse.
  EXPECT_EQ(instance->GetChunk(kChunkId, chunk), AAX_ERROR_NULL_OBJECT) << "no size was asked";

  std::uint32_t size = 0;
  ASSERT_EQ(instance->GetChunkSize(kChunkId, &size), AAX_SUCCESS);
  ASSERT_EQ(instance->GetChunk(kChunkId, chunk), AAX_SUCCESS);
  EXPECT_EQ(std::uint32_t(chunk->fSize), size);
  // A second call serialises again; the same state fits the same buffer.
  ASSERT_EQ(instance->GetChunk(kChunkId, chunk), AAX_SUCCESS);
  EXPECT_EQ(std::uint32_t(chunk->fSize), size);

  // A state that grew since the size was told is refused, the buffer untouched.
  ASSERT_EQ(instance->GetChunkSize(kChunkId, &size), AAX_SUCCESS);
  instance->GetCore().SetCurrentPresetPath("/a/much/longer/preset/path/than/before/to/grow/the/state.preset");
  std::fill(buffer.begin(), buffer.end(), '\x5a');
  instance->GetChunk(kChunkId, chunk);  // the text cached by the size call still fits
  // The successful write changed the buffer, so it is filled again before the refused call; any
  // byte written by that call then differs from the pattern.
  std::fill(buffer.begin(), buffer.end(), '\x5a');
  const std::vector<char> before = buffer;
  // The limit is the told size and not the 4096 bytes really there: the longer text would fit the
  // buffer but is still refused.
  EXPECT_EQ(instance->GetChunk(kChunkId, chunk), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(buffer, before);
}

TEST_F(AAXInstanceTest, DamagedOrForeignChunksKeepTheState) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  instance->SetParameterNormalizedValue("Gain", 0.75);
  const double kept = instance->GetInputAdapters().Adapter(2).GetValue();
  CAAXChunkStore good;
  ASSERT_TRUE(good.Save(*instance, kChunkId));

  struct Case {
    const char* what;
    std::string text;
    AAX_CTypeID id;
  };
  const Case cases[] = {{"empty text", "", kChunkId},
                        {"not XML", "garbage", kChunkId},
                        {"another root", "<Other><inputParams count=\"3\" p2=\"-20\"/></Other>", kChunkId},
                        {"foreign identifier", good.Text(), AAX_FourCharCode("XXXX")}};
  for (const Case& c : cases) {
    std::vector<char> bytes(std::size_t(StateChunkSize(c.text.size())) + 8, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    ASSERT_EQ(WriteStateChunk(c.text, chunk, bytes.size()), AAX_SUCCESS);
    // WriteStateChunk leaves the identifier to the host, so the test fills it in after writing.
    chunk->fChunkID = c.id;
    // Gain is moved off the kept value in each round, so that a load of the good state can be told
    // from no load.
    instance->SetParameterNormalizedValue("Gain", 0.1);
    // Our own chunk refused is an error; a foreign one is none of ours and answers success.
    EXPECT_EQ(instance->SetChunk(c.id, chunk), c.id == kChunkId ? AAX_ERROR_NULL_OBJECT : AAX_SUCCESS)
        << c.what;
    EXPECT_NE(instance->GetInputAdapters().Adapter(2).GetValue(), kept) << c.what << ": nothing loaded";
    if (c.text.empty()) {
      EXPECT_EQ(chunk->fSize, 61);
    }
    bool equal = true;
    ASSERT_EQ(instance->CompareActiveChunk(chunk, &equal), AAX_SUCCESS);
    // For the foreign identifier only the call's success is checked, not its answer.
    if (c.id == kChunkId) {
      EXPECT_FALSE(equal) << c.what;
    }
  }
  // The refusals must leave the instance able to load: the good chunk still restores the value
  // afterwards.
  EXPECT_EQ(good.Restore(*instance), AAX_SUCCESS);
  EXPECT_NEAR(instance->GetInputAdapters().Adapter(2).GetValue(), kept, 1e-9);
}

// A state is refused (an error, the old state kept, no change counted) or applied whole (one
// change counted, the values the host reads back, and no touch, set or release request: hosts
// in touch or latch mode would write automation on a project load).
TEST_F(AAXInstanceTest, ChunksAreRefusedOrAppliedWholeAndNeverReportedAsEdits) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  instance->SetParameterNormalizedValue("Gain", 0.75);
  const double saved = instance->GetInputAdapters().Adapter(2).GetValue();
  CAAXChunkStore good;
  ASSERT_TRUE(good.Save(*instance, kChunkId));
  // The cases are made from the good text, and each says by its flag whether it has to load.
  for (const auto& c : Wexel::Testing::StateCases(good.Text())) {
    SCOPED_TRACE(c.what);
    // Each round starts from 0.1, so the two outcomes have different values: an applied state
    // brings back the one saved at 0.75, a refused one leaves this one.
    instance->SetParameterNormalizedValue("Gain", 0.1);
    const double kept = instance->GetInputAdapters().Adapter(2).GetValue();
    std::vector<char> bytes(std::size_t(StateChunkSize(c.text.size())), 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    ASSERT_EQ(WriteStateChunk(c.text, chunk, bytes.size()), AAX_SUCCESS);
    chunk->fChunkID = kChunkId;
    // Only requests made by SetChunk may count, so the record is emptied after Gain is set and
    // before the chunk is given.
    m_automation.requests.clear();
    std::int32_t before = 0, after = 0;
    // The counter runs on through all rounds, so the difference across the one call is compared
    // and not the count itself.
    ASSERT_EQ(instance->GetNumberOfChanges(&before), AAX_SUCCESS);
    EXPECT_EQ(instance->SetChunk(kChunkId, chunk), c.applies ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT);
    ASSERT_EQ(instance->GetNumberOfChanges(&after), AAX_SUCCESS);
    EXPECT_EQ(after - before, c.applies ? 1 : 0);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(m_automation.requests.empty()) << m_automation.requests.front();
    EXPECT_NEAR(instance->GetInputAdapters().Adapter(2).GetValue(), c.applies ? saved : kept, 1e-9);
    auto* gain = static_cast<CAAXPluginParameter*>(instance->GetParameter("Gain"));
    // The core and the AAX parameter each hold a value. A load that reached the core alone would
    // pass the check above and fail here.
    EXPECT_NEAR(gain->GetValue(), c.applies ? saved : kept, 1e-6) << "what the host reads";
  }
}

TEST_F(AAXInstanceTest, OutputsStayOutOfTheSavedParameterState) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  CAAXChunkStore layer;
  ASSERT_TRUE(layer.Save(*instance, AAX_PARAMETER_STATE_CHUNK_ID));
  const std::string text = layer.Text();
  // In the layer's text a tab follows the identifier, so searching with the tab matches the
  // identifier to its end. The output search below uses just the prefix, to catch every output
  // whatever its name.
  EXPECT_NE(text.find("MasterBypassID\t"), std::string::npos);
  EXPECT_NE(text.find("Gain\t"), std::string::npos);
  EXPECT_EQ(text.find("OUT:"), std::string::npos) << text;
}

// The layer's own parameter chunk is read up to its record's NUL, however large the host says
// the record is: the record laid against a page that cannot be read.
TEST_F(AAXInstanceTest, AParameterChunkSizeBeyondItsRecordReadsNothingPastIt) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  instance->SetParameterNormalizedValue("Gain", 0.75);
  CAAXChunkStore layer;
  ASSERT_TRUE(layer.Save(*instance, AAX_PARAMETER_STATE_CHUNK_ID));
  const std::size_t record = std::size_t(layer.Chunk()->fSize);
  const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  // The record must fit within the first page, or its start would fall before the mapping.
  ASSERT_LT(record, page);
  void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  // The record's last byte is the last readable one. With a page of 4096 bytes and a record of 300
  // it starts at offset 3796, and reading a single byte past its end faults.
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(static_cast<char*>(pages) + page - record);
  std::memcpy(chunk, layer.Chunk(), record);
  instance->SetParameterNormalizedValue("Gain", 0.25);
  // The sizes claim one byte too many, a whole page too many and the largest value the field can
  // hold.
  for (const std::int32_t size : {std::int32_t(record + 1), std::int32_t(record + page), INT32_MAX}) {
    chunk->fSize = size;
    // The qualified name calls the base class's SetChunk directly, without going through an
    // override.
    EXPECT_EQ(instance->AAX_CEffectParameters::SetChunk(AAX_PARAMETER_STATE_CHUNK_ID, chunk),
              AAX_ERROR_NULL_OBJECT)
        << size;
  }
  double gain = 0.0;
  ASSERT_EQ(instance->GetParameterNormalizedValue("Gain", &gain), AAX_SUCCESS);
  // The refused chunks hold 0.75, so an unchanged 0.25 shows that none was applied even in part.
  EXPECT_EQ(gain, 0.25);
  // With its true size the same record loads, so the refusals above came from the size and not
  // from the contents.
  chunk->fSize = std::int32_t(record);
  EXPECT_EQ(instance->AAX_CEffectParameters::SetChunk(AAX_PARAMETER_STATE_CHUNK_ID, chunk), AAX_SUCCESS);
  ASSERT_EQ(instance->GetParameterNormalizedValue("Gain", &gain), AAX_SUCCESS);
  EXPECT_NEAR(gain, 0.75, 1e-9);
  ::munmap(pages, 2 * page);
}

TEST_F(AAXInstanceTest, CustomAndCurveData) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  void* gui = nullptr;
  std::uint32_t written = 99;
  // The block is a pointer to the GUI, so 8 bytes are needed. The 4 offered below cannot hold it,
  // and the call fails with nothing written.
  ASSERT_EQ(instance->GetCustomData(kGUICustomDataBlock, 8, &gui, &written), AAX_SUCCESS);
  EXPECT_EQ(written, 8u);
  EXPECT_EQ(gui, &m_gui);
  written = 99;
  EXPECT_EQ(instance->GetCustomData(kGUICustomDataBlock, 4, &gui, &written), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(written, 0u);
  written = 99;
  // An unknown block is no error: the call succeeds and reports 0 bytes. Presetting 99 shows that
  // the count is really written.
  EXPECT_EQ(instance->GetCustomData(AAX_FourCharCode("abcd"), 8, &gui, &written), AAX_SUCCESS);
  EXPECT_EQ(written, 0u);
  const float in[2] = {0.0f, 1.0f};
  float out[2] = {};
  for (AAX_CTypeID type : {kDynamicsCurve, kEQCurve, AAX_FourCharCode("AXxx")})
    EXPECT_EQ(instance->GetCurveData(type, in, 2, out), AAX_ERROR_UNIMPLEMENTED);
}

TEST_F(AAXInstanceTest, RenamedParametersReachTheHostOnTheNextTick) {
  // The pointer is kept beside the instance so that the test can rename the input while the
  // instance uses the filter.
  auto* filter = new CFixtureFilter;
  auto instance = NewFixture(filter);
  Init(*instance);
  auto* gain = static_cast<CAAXPluginParameter*>(instance->GetParameter("Gain"));
  ASSERT_NE(*filter->names.created, nullptr);
  m_timers.TickAll();
  EXPECT_TRUE(m_controller.notifications.empty()) << "nothing changed";

  // The filter counts its inputs without the bypass, so Gain is 1 here but 2 among the parameters
  // and adapters.
  filter->RenameInput(1, "Output Level, Right");
  (*filter->names.created)->SetValue("Output Level, Right");
  m_timers.TickAll();
  // The rename itself notifies nobody; the host hears of it once, from the timer's tick.
  ASSERT_EQ(m_controller.notifications.size(), 1u);
  EXPECT_EQ(m_controller.notifications[0], AAX_FourCharCode("AXpm"));
  EXPECT_EQ(gain->Name(), "Output Level, Right");
  EXPECT_EQ(gain->GetShortenedNameCount(), 3u) << "the shortened names are replaced";
  EXPECT_LE(gain->ShortenedName(8).size(), 8u);
  EXPECT_NE(gain->ShortenedName(8), "Gain");
  EXPECT_LE(gain->ShortenedName(4).size(), 4u);
  EXPECT_EQ(instance->GetParameter("MasterBypassID")->Name(), "Bypass");
  m_timers.TickAll();
  EXPECT_EQ(m_controller.notifications.size(), 1u) << "one notification per change";
}

TEST_F(AAXInstanceTest, AdaptersPassOnlyRealChanges) {
  auto instance = NewFixture(new CFixtureFilter);
  CAAXPluginParamAdapter& gain = instance->GetInputAdapters().Adapter(2);
  CAAXPluginParamAdapter& level = instance->GetOutputAdapters().Adapter(0);
  gain.SetValue(6.0);
  level.SetOutputValue(0.5);
  // Before initialisation both directions are dropped: neither the 6.0 nor the 0.5 is held back
  // and applied later.
  EXPECT_DOUBLE_EQ(gain.GetValue(), 0.0) << "nothing before EffectInit";
  EXPECT_DOUBLE_EQ(level.GetValue(), 0.0);
  Init(*instance);
  WexelTest::FnCommand changed;
  gain.GetValueChangedEvents().AddListener(changed);
  auto* parameter = gain.GetParameter();
  const double current = parameter->GetNormalizedValue();

  // Less than one 32-bit step, or the same value, notifies nobody.
  instance->SetParameterNormalizedValue("Gain", current + 0.1 / 4294967295.0);
  instance->SetParameterNormalizedValue("Gain", current);
  EXPECT_EQ(changed.Runs(), 0);
  instance->SetParameterNormalizedValue("Gain", 0.75);
  EXPECT_EQ(changed.Runs(), 1);
  EXPECT_NEAR(gain.GetValue(), parameter->GetTaperDelegate().NormalizedToReal(0.75), 1e-12);

  // A plug-in change is recorded as automation; setting it again sends nothing.
  m_automation.requests.clear();
  gain.SetValue(-6.0);
  gain.SetValue(-6.0);
  ASSERT_EQ(m_automation.requests.size(), 3u);
  EXPECT_EQ(m_automation.requests[0], "touch Gain");
  // Only the start of the request is compared, since the value follows the name as text.
  EXPECT_EQ(m_automation.requests[1].rfind("set Gain ", 0), 0u);
  EXPECT_EQ(m_automation.requests[2], "release Gain");
  // One run came from the host's 0.75 and one from the first -6.0; the repeated -6.0 added none.
  EXPECT_EQ(changed.Runs(), 2);

  // Gestures: nothing for one that changes nothing (a plain click) or for an end without a
  // begin; one touch for two begins, at the gesture's first change.
  m_automation.requests.clear();
  gain.EndCapture();
  gain.BeginCapture();
  // Gain is already at -6.0, so this gesture changes nothing and even its touch must not be sent.
  gain.SetValue(-6.0);
  gain.EndCapture();
  EXPECT_TRUE(m_automation.requests.empty());
  gain.BeginCapture();
  gain.BeginCapture();
  gain.SetValue(-3.0);
  gain.SetValue(-2.0);
  gain.EndCapture();
  gain.EndCapture();
  // Each value is its own touch, set and release inside the gesture's.
  ASSERT_EQ(m_automation.requests.size(), 8u);
  EXPECT_EQ(m_automation.requests.front(), "touch Gain");
  EXPECT_EQ(m_automation.requests[2].rfind("set Gain ", 0), 0u);
  EXPECT_EQ(m_automation.requests[5].rfind("set Gain ", 0), 0u);
  EXPECT_EQ(m_automation.requests.back(), "release Gain");

  // Output values never automate.
  m_automation.requests.clear();
  level.SetOutputValue(0.5);
  EXPECT_DOUBLE_EQ(level.GetValue(), 0.5);
  EXPECT_NEAR(level.GetParameter()->GetNormalizedValue(), 0.5, 1e-12);
  EXPECT_TRUE(m_automation.requests.empty());
}

TEST_F(AAXInstanceTest, ParametersTakeStepsUnitsAndNames) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  auto* bypass = static_cast<CAAXPluginParameter*>(instance->GetParameter("MasterBypassID"));
  auto* mode = static_cast<CAAXPluginParameter*>(instance->GetParameter("Mode"));
  auto* gain = static_cast<CAAXPluginParameter*>(instance->GetParameter("Gain"));
  auto* level = static_cast<CAAXPluginParameter*>(instance->GetParameter("OUT:level"));
  EXPECT_EQ(bypass->GetNumberOfSteps(), 2u);
  EXPECT_EQ(mode->GetNumberOfSteps(), 5u);
  EXPECT_EQ(mode->GetType(), AAX_eParameterType_Discrete);
  EXPECT_EQ(gain->GetNumberOfSteps(), 1024u);
  EXPECT_EQ(gain->GetType(), AAX_eParameterType_Continuous);
  std::string text;
  ASSERT_EQ(instance->GetParameterValueString("Gain", &text, 64), AAX_SUCCESS);
  // The unit is part of the text the host shows, after a space.
  EXPECT_EQ(text.substr(text.size() - 3), " dB") << text;
  EXPECT_EQ(level->Name(), "OUT:level");
  EXPECT_EQ(level->ShortenedName(16), "OUT:level");
  // "OUT:level" has 9 characters and does not fit in 8, so the short name drops the prefix and
  // leaves the 5 of "level".
  EXPECT_EQ(level->ShortenedName(8), "level");
  // Renaming to the same name changes nothing.
  level->SetAAXParameterName("level", "OUT:");
  EXPECT_EQ(level->GetShortenedNameCount(), 3u);
}

TEST_F(AAXInstanceTest, ProductInstanceFromTheHooks) {
  auto instance = NewProduct();
  ASSERT_NE(instance, nullptr);
  // The product's instance is initialised here directly, against the same controller and
  // automation recorder.
  ASSERT_EQ(instance->Initialize(&m_controller, nullptr, &m_automation), AAX_SUCCESS);
  std::int32_t count = 0;
  instance->GetNumberOfParameters(&count);
  EXPECT_EQ(count, 12);  // bypass and the filter's eleven inputs
  CAAXChunkStore store;
  ASSERT_TRUE(store.Save(*instance, kChunkId));
  EXPECT_NE(store.Text().find("<Preset"), std::string::npos);
  EXPECT_EQ(store.Restore(*instance), AAX_SUCCESS);
  EXPECT_EQ(instance->Uninitialize(), AAX_SUCCESS);
}

}  // namespace
}  // namespace AAXTest
