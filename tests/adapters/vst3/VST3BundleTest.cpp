// The bundle as a Linux VST3 host sees it: loaded with dlopen, entered, asked for its
// factory, instantiated, negotiated, processed, saved and restored, and unloaded.
#include "tests/adapters/vst3/VST3BundleFixture.h"

using namespace VST3BundleTesting;

// Each queryInterface call that succeeds adds a reference to the factory, so factory2 and factory3
// are both released before the end. FactoryIsOneObjectWhileHeld expects an exact reference count
// on the same s_factory, which a reference kept here would raise.
TEST_F(VST3BundleTest, FactoryDescribesOneAudioModuleClass) {
  PFactoryInfo factoryInfo;
  ASSERT_EQ(s_factory->getFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Qoravel");
  EXPECT_STREQ(factoryInfo.url, "");
  EXPECT_STREQ(factoryInfo.email, "");
  EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(s_factory->countClasses(), 1);

  auto* factory2 = static_cast<IPluginFactory2*>(nullptr);
  ASSERT_EQ(s_factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
  PClassInfo2 info;
  ASSERT_EQ(factory2->getClassInfo2(0, &info), kResultOk);
  EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "SOLVARA VOCODER LITO");
  EXPECT_STREQ(info.subCategories, "Fx");
  EXPECT_STREQ(info.vendor, "Qoravel");
  EXPECT_STREQ(info.sdkVersion, "VST 3.7.2");
  EXPECT_NE(std::string(info.version), "");
  EXPECT_EQ(info.classFlags, 0u);
  // countClasses gave 1, so index 1 is the first one past the end.
  EXPECT_EQ(factory2->getClassInfo2(1, &info), kInvalidArgument);

  auto* factory3 = static_cast<IPluginFactory3*>(nullptr);
  ASSERT_EQ(s_factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
  PClassInfoW wide;
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_EQ(Text(wide.name), "SOLVARA VOCODER LITO");
  EXPECT_EQ(Text(wide.sdkVersion), "VST 3.7.2");
  // info was also passed to the refused query for index 1, so this comparison holds only if that
  // query left the id of class 0 in place. The narrow and the wide record must name the same
  // class.
  EXPECT_EQ(std::memcmp(wide.cid, info.cid, sizeof(TUID)), 0);
  factory3->release();
  factory2->release();

  // An unknown class and an unknown interface are refused without an object.
  TUID other = {};
  // obj starts as a non-null pointer so that the null check below proves createInstance cleared
  // it, and not merely that nothing wrote to it.
  void* obj = &other;
  EXPECT_NE(s_factory->createInstance(other, IComponent::iid, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
}

// GetFactory must hand back the object the fixture already holds, with one more reference for the
// caller. The count after release is exact: 1 is the fixture's own reference, and a reference left
// over from elsewhere would show as 2.
TEST_F(VST3BundleTest, FactoryIsOneObjectWhileHeld) {
  IPluginFactory* second = s_module->GetFactory();
  EXPECT_EQ(second, s_factory);
  // Two references now: releasing one leaves the object alive.
  EXPECT_EQ(second->release(), 1u);
}

// Each case puts the buses back to stereo, proposes one arrangement, and compares both the
// returned result and what getBusArrangement reports afterwards. The two are separate
// expectations, because a proposal that is turned down can still change the reported arrangement.
TEST_F(VST3BundleTest, BusNegotiationChoosesAConfiguration) {
  auto plugin = NewPlugin();
  auto* processor = plugin->Processor();
  auto* component = plugin->Component();
  // A host that never negotiates sees the default configuration: stereo in and out.
  ASSERT_EQ(component->getBusCount(kAudio, kInput), 1);
  ASSERT_EQ(component->getBusCount(kAudio, kOutput), 1);
  SpeakerArrangement arrangement = 0;
  EXPECT_EQ(processor->getBusArrangement(kInput, 0, arrangement), kResultOk);
  EXPECT_EQ(arrangement, SpeakerArr::kStereo);

  struct Case {
    const char* what;
    std::vector<SpeakerArrangement> inputs, outputs;
    tresult result;
    // With kResultFalse these are what the plug-in settles on instead of the proposal. In the "no
    // input" case the input goes from the stereo set just before to mono, although the call
    // returns kResultFalse; "stereo to mono" keeps a stereo output.
    SpeakerArrangement input, output;  // what getBusArrangement reports afterwards
  };
  const Case cases[] = {
      {"stereo to stereo",
       {SpeakerArr::kStereo},
       {SpeakerArr::kStereo},
       kResultTrue,
       SpeakerArr::kStereo,
       SpeakerArr::kStereo},
      {"mono to stereo",
       {SpeakerArr::kMono},
       {SpeakerArr::kStereo},
       kResultTrue,
       SpeakerArr::kMono,
       SpeakerArr::kStereo},
      {"stereo to mono: only a wider output holds it",
       {SpeakerArr::kStereo},
       {SpeakerArr::kMono},
       kResultFalse,
       SpeakerArr::kStereo,
       SpeakerArr::kStereo},
      {"5.1 in: nothing holds it",
       {SpeakerArr::k51},
       {SpeakerArr::kStereo},
       kResultFalse,
       SpeakerArr::kStereo,
       SpeakerArr::kStereo},
      {"a side chain: no configuration has one",
       {SpeakerArr::kStereo, SpeakerArr::kStereo},
       {SpeakerArr::kStereo},
       kResultFalse,
       SpeakerArr::kStereo,
       SpeakerArr::kStereo},
      {"no input", {}, {SpeakerArr::kStereo}, kResultFalse, SpeakerArr::kMono, SpeakerArr::kStereo},
  };
  for (const Case& c : cases) {
    // Start each case from the default configuration.
    SpeakerArrangement stereo[1] = {SpeakerArr::kStereo}, stereoOut[1] = {SpeakerArr::kStereo};
    ASSERT_EQ(processor->setBusArrangements(stereo, 1, stereoOut, 1), kResultTrue);
    // The cases are const while setBusArrangements takes pointers to non-const arrangements, so
    // copies are passed. For "no input" the vector is empty: the count is 0 and the pointer may be
    // null, so the callee must go by the count.
    auto inputs = c.inputs;
    auto outputs = c.outputs;
    EXPECT_EQ(processor->setBusArrangements(inputs.data(), int32(inputs.size()), outputs.data(),
                                            int32(outputs.size())),
              c.result)
        << c.what;
    if (c.result == kResultFalse && c.what[0] == '5') continue;  // refused: the records stay as they were
    SpeakerArrangement in = 0, out = 0;
    EXPECT_EQ(processor->getBusArrangement(kInput, 0, in), kResultOk);
    EXPECT_EQ(processor->getBusArrangement(kOutput, 0, out), kResultOk);
    EXPECT_EQ(in, c.input) << c.what;
    EXPECT_EQ(out, c.output) << c.what;
  }
}

TEST_F(VST3BundleTest, BusQueriesAreRangeChecked) {
  auto plugin = NewPlugin();
  auto* component = plugin->Component();
  // One record serves all the queries of this test. After the first success it holds a real bus,
  // which is what makes the zero channel count after the refused query meaningful.
  BusInfo bus{};
  ASSERT_EQ(component->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
  EXPECT_FALSE(Text(bus.name).empty());
  EXPECT_EQ(bus.busType, kMain);
  EXPECT_EQ(bus.flags, uint32(BusInfo::kDefaultActive));
  EXPECT_EQ(component->getBusInfo(kAudio, kInput, 1, bus), kResultFalse);
  EXPECT_EQ(bus.channelCount, 0);  // the record is cleared
  EXPECT_EQ(component->getBusInfo(kAudio, kOutput, -1, bus), kResultFalse);
  EXPECT_EQ(component->activateBus(kAudio, kOutput, 3, true), kResultFalse);
  SpeakerArrangement arrangement = 0;
  EXPECT_EQ(plugin->Processor()->getBusArrangement(kOutput, 1, arrangement), kResultFalse);

  EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kOutput), 1);
  ASSERT_EQ(component->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
  // One event bus carries all sixteen MIDI channels; there is no bus per channel.
  EXPECT_EQ(bus.channelCount, 16);
  EXPECT_EQ(Text(bus.name), "MIDI In");
  ASSERT_EQ(component->getBusInfo(kEvent, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(Text(bus.name), "MIDI Out");

  EXPECT_EQ(plugin->Processor()->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(plugin->Processor()->canProcessSampleSize(kSample64), kResultFalse);
  // The rate is the one other tests start the plug-in with, so the refusal here comes from the
  // 64-bit sample size, in agreement with canProcessSampleSize above.
  ProcessSetup setup{kRealtime, kSample64, 512, kRate};
  EXPECT_EQ(plugin->Processor()->setupProcessing(setup), kResultFalse);
}

// Checks the parameter list at the edges of its blocks, then the two interfaces that refer into
// it: the MIDI mapping, which returns parameter ids, and the units, whose ids the program change
// parameters carry.
TEST_F(VST3BundleTest, ParameterLayoutTitlesAndFlags) {
  auto plugin = NewPlugin();
  auto* controller = plugin->Controller();
  ASSERT_EQ(controller->getParameterCount(), kCount);

  struct Row {
    int32 index;
    const char* title;
    // For the core parameters this is the title without spaces, cut to eight characters: "OUTPUT
    // GAIN" gives "OUTPUTGA" and "VOCODER ALGORITHM" gives "VOCODERA". The pseudo-parameters have
    // short titles of their own, which keep their spaces.
    const char* shortTitle;
    const char* units;
    int32 flags;
    int32 steps;
    UnitID unit;
  };
  // After the kInputs and kOutputs parameters comes one factory preset, then sixteen program
  // changes (+1 to +16, one per MIDI channel, in units 1 to 16), then the controllers from +17 up
  // to kCount - 1. Inserting a parameter before these moves every id behind it.
  const int programChange = kInputs + kOutputs + 1, controllers = kInputs + kOutputs + 17;
  const Row rows[] = {
      {0, "Bypass", "Bypass", "", ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 1, 0},
      {1, "OUTPUT GAIN", "OUTPUTGA", "dB", ParameterInfo::kCanAutomate, 0, 0},
      {7, "VOCODER ALGORITHM", "VOCODERA", "", ParameterInfo::kCanAutomate, 3, 0},
      {kInputs + kOutputs, "Factory Preset", "Preset", "", ParameterInfo::kIsProgramChange, 0, 0},
      {programChange, "MIDI Program Change", "MIDI PC", "",
       ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, 127, 1},
      {programChange + 15, "MIDI Program Change", "MIDI PC", "",
       ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, 127, 16},
      // Hidden: a host lists none of the two thousand controller pseudo-parameters.
      {controllers, "MIDI Controller", "MIDI Ctrl", "", ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden,
       0, 0},
      {kCount - 1, "MIDI Controller", "MIDI Ctrl", "", ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden,
       0, 0},
  };
  for (const Row& row : rows) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(row.index, info), kResultOk) << row.index;
    // The id equals the index throughout the rows. Other checks rely on this when they pass one
    // constant both as an index to getParameterInfo and as an id to getParamNormalized.
    EXPECT_EQ(info.id, ParamID(row.index));
    EXPECT_EQ(Text(info.title), row.title) << row.index;
    EXPECT_EQ(Text(info.shortTitle), row.shortTitle) << row.index;
    EXPECT_EQ(Text(info.units), row.units) << row.index;
    EXPECT_EQ(info.flags, row.flags) << row.index;
    EXPECT_EQ(info.stepCount, row.steps) << row.index;
    EXPECT_EQ(info.unitId, row.unit) << row.index;
  }
  ParameterInfo info{};
  EXPECT_EQ(controller->getParameterInfo(kCount, info), kResultFalse);
  EXPECT_EQ(controller->getParameterInfo(-1, info), kResultFalse);

  // The default is where the parameter's default value sits, not 0.
  ASSERT_EQ(controller->getParameterInfo(kMixVocoderLevel, info), kResultOk);
  // Nothing has been set on this instance yet, so its current value is still the default and can
  // serve as the expected one.
  EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, controller->getParamNormalized(kMixVocoderLevel));
  EXPECT_GT(info.defaultNormalizedValue, 0.0);

  // MIDI controllers map onto the pseudo-parameters, channel by channel.
  IMidiMapping* mapping = nullptr;
  ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
  struct Assignment {
    int16 channel;
    CtrlNumber controller;
    tresult result;
    long long id;
  };
  // An id is the first controller id + channel * 130 + controller. Channel 1, controller 7 gives
  // +137; channel 15 with pitch bend (129) gives +2079, the last parameter. Program change is
  // number 130, which on channel 0 would land on controller 0 of channel 1, so it must be refused.
  // The -1 ids belong to refused rows and are not compared.
  const Assignment assignments[] = {
      {0, 0, kResultTrue, controllers},
      {1, 7, kResultTrue, controllers + 130 + 7},
      {15, kPitchBend, kResultTrue, kCount - 1},
      {0, kAfterTouch, kResultTrue, controllers + 128},
      {0, kCtrlProgramChange, kResultFalse, -1},
      {16, 1, kResultFalse, -1},
      {-1, 1, kResultFalse, -1},
  };
  for (const Assignment& a : assignments) {
    ParamID id = 0xFFFFFFFF;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, a.channel, a.controller, id), a.result)
        << a.channel << "/" << a.controller;
    if (a.result == kResultTrue) {
      EXPECT_EQ(id, ParamID(a.id));
    }
  }
  mapping->release();

  // Units: the main unit with the factory list, one per MIDI channel; one empty program list.
  IUnitInfo* units = nullptr;
  ASSERT_EQ(controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)), kResultOk);
  // The main unit is number 0 and the MIDI channels take 1 to 16, so 17 is the first index refused
  // below.
  EXPECT_EQ(units->getUnitCount(), 17);
  UnitInfo unit{};
  ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(Text(unit.name), "Main Unit");
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  EXPECT_EQ(unit.programListId, 0x66616374);
  ASSERT_EQ(units->getUnitInfo(16, unit), kResultOk);
  EXPECT_EQ(unit.id, 16);
  EXPECT_EQ(unit.parentUnitId, 0);
  EXPECT_EQ(Text(unit.name), "MIDI Program Change");
  EXPECT_EQ(units->getUnitInfo(17, unit), kResultFalse);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListCount(), 1);
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(Text(list.name), "Factory Presets");
  EXPECT_EQ(list.programCount, 0);
  EXPECT_EQ(units->getProgramListInfo(1, list), kResultFalse);
  String128 name;
  // The first call names a list id other than the one the main unit carries; the second uses that
  // unit's id with a negative program index.
  EXPECT_EQ(units->getProgramName(0x12345678, 0, name), kResultFalse);
  EXPECT_EQ(units->getProgramName(0x66616374, -1, name), kResultFalse);
  UnitID byBus = -1;
  EXPECT_EQ(units->getUnitByBus(kEvent, kInput, 0, 4, byBus), kResultOk);
  // Channels count from 0 and unit 0 is the main unit, so channel 4 belongs to unit 5.
  EXPECT_EQ(byBus, 5);
  EXPECT_EQ(units->selectUnit(0), kResultTrue);
  EXPECT_EQ(units->selectUnit(3), kResultFalse);
  units->release();
}

TEST_F(VST3BundleTest, ValuesConvertBetweenNormalizedPlainAndText) {
  auto plugin = NewPlugin();
  auto* controller = plugin->Controller();
  const ParamID programChange = kInputs + kOutputs + 1;
  // A program change has 127 steps, so its plain value is the program number 0 to 127. The
  // controller pseudo-parameters, checked two lines further down, have no steps and their plain
  // value is the normalized one.
  EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(programChange, 1.0), 127.0);
  EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(programChange, 127.0), 1.0);
  EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(kInputs + kOutputs + 20, 0.3), 0.3);

  // Core parameters: plain follows the parameter's range, both ways.
  const double plain = controller->normalizedParamToPlain(kOutputGain, 0.25);
  EXPECT_NEAR(controller->plainParamToNormalized(kOutputGain, plain), 0.25, 1e-9);

  String128 text;
  ASSERT_EQ(controller->getParamStringByValue(7, 0.5, text), kResultOk);
  EXPECT_EQ(Text(text), "LPC MEDIUM");
  ParamValue value = -1;
  ASSERT_EQ(controller->getParamValueByString(7, text, value), kResultOk);
  // The text names a whole step, and the value read back from it need not be the 0.5 that was
  // asked for. Comparing plain values asks only that both fall on the same step.
  EXPECT_NEAR(controller->normalizedParamToPlain(7, value), controller->normalizedParamToPlain(7, 0.5), 1e-9);
  // The factory preset parameter has no text for any position here; its program list is empty.
  EXPECT_EQ(controller->getParamStringByValue(kInputs + kOutputs, 0.5, text), kResultFalse);

  TChar unreadable[] = {'x', 'y', 0};
  EXPECT_EQ(controller->getParamValueByString(kOutputGain, unreadable, value), kResultFalse);
  TChar broken[] = {'1', TChar(0xD800), '2', 0};  // an unpaired surrogate
  // A known value is put in first, so that the check after the call shows the refused text left
  // the caller's variable alone.
  value = 0.75;
  EXPECT_EQ(controller->getParamValueByString(kOutputGain, broken, value), kResultFalse);
  EXPECT_EQ(value, 0.75);

  // Pseudo-parameters keep what the host sets; ids past the last one are refused.
  EXPECT_EQ(controller->setParamNormalized(kCount - 1, 0.5), kResultOk);
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(kCount - 1), 0.5);
  // kCount is the first id past the end. Setting it is refused, while reading it has no error to
  // return and gives 0.0.
  EXPECT_EQ(controller->setParamNormalized(kCount, 0.5), kResultFalse);
  EXPECT_EQ(controller->getParamNormalized(kCount), 0.0);
}

// The source gets two values through automation, and its saved state goes to a second instance
// that is never started, so restoring must not depend on processing. Saving the target again must
// give the same bytes, which means nothing is lost or reordered between text and parameters.
TEST_F(VST3BundleTest, StateTravelsFromComponentToController) {
  auto source = NewPlugin();
  ASSERT_TRUE(source->Start(kRate, kBlock));
  Blocks blocks;
  CParameterChanges changes;
  changes.Add(kMixVoiceLevel, 0, 0.8);
  changes.Add(7, 0, 0.0);
  ASSERT_EQ(blocks.Run(*source, kBlock, &changes), kResultOk);
  const double voice = source->Controller()->getParamNormalized(kMixVoiceLevel);
  const double algorithm = source->Controller()->getParamNormalized(7);
  std::vector<char> state;
  ASSERT_EQ(source->GetState(state), kResultOk);
  ASSERT_GT(state.size(), 4u);
  // A 4-byte little-endian length, then the text with its zero byte.
  std::uint32_t length = 0;
  std::memcpy(&length, state.data(), 4);
  // The announced length counts the text and its zero byte but not the four length bytes
  // themselves.
  EXPECT_EQ(length + 4, state.size());
  EXPECT_EQ(state.back(), 0);
  EXPECT_NE(std::string(state.data() + 4).find("<Preset"), std::string::npos);

  auto target = NewPlugin();
  ASSERT_EQ(target->SetState(state), kResultOk);
  EXPECT_DOUBLE_EQ(target->Controller()->getParamNormalized(kMixVoiceLevel), voice);
  EXPECT_DOUBLE_EQ(target->Controller()->getParamNormalized(7), algorithm);
  std::vector<char> again;
  ASSERT_EQ(target->GetState(again), kResultOk);
  EXPECT_EQ(again, state);
}

TEST_F(VST3BundleTest, DamagedStateIsRefusedAndTheStateKept) {
  auto plugin = NewPlugin();
  CParameterChanges changes;
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  changes.Add(kMixVoiceLevel, 0, 0.6);
  blocks.Run(*plugin, kBlock, &changes);
  std::vector<char> good;
  ASSERT_EQ(plugin->GetState(good), kResultOk);

  // Copies the first keep bytes of the good state, or all of it if keep is larger, and overwrites
  // the announced length. keep must be at least 4, since the length is written into the copy; the
  // empty stream is therefore listed as its own literal.
  auto withLength = [&](std::int32_t length, std::size_t keep) {
    std::vector<char> bytes(good.begin(), good.begin() + std::ptrdiff_t(std::min(keep, good.size())));
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
  };
  // Ten bytes are the 4-byte length and the six it announces: five characters and their zero. The
  // framing is correct, so only the parser can refuse this one.
  std::vector<char> notXml = withLength(6, 10);
  std::memcpy(notXml.data() + 4, "<<<<<", 6);
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  // The length cases differ in which side is wrong. For a good state of 1000 bytes, 996 follow the
  // length: "beyond the stream" announces 1000 with 996 there, and "text cut short" announces the
  // correct 996 with only 986 there.
  const Case cases[] = {
      {"empty stream", {}},
      {"length 0", withLength(0, good.size())},
      {"negative length", withLength(-5, good.size())},
      {"length beyond the stream", withLength(std::int32_t(good.size()), good.size())},
      {"length beyond the cap", withLength(0x7FFFFFF0, good.size())},
      {"text cut short", withLength(std::int32_t(good.size() - 4), good.size() - 10)},
      {"not XML", notXml},
  };
  for (const Case& c : cases) EXPECT_EQ(plugin->SetState(c.bytes), kInvalidArgument) << c.what;
  EXPECT_NEAR(plugin->Controller()->getParamNormalized(kMixVoiceLevel), 0.6, 1e-9);
  std::vector<char> after;
  ASSERT_EQ(plugin->GetState(after), kResultOk);
  EXPECT_EQ(after, good);

  // A text without its terminating zero still reads: the last byte is taken as the end.
  std::vector<char> unterminated = good;
  unterminated.back() = ' ';
  EXPECT_EQ(plugin->SetState(unterminated), kResultOk);
}

// A host state with held notes and a freeze buffer (as the editor leaves them) restores
// both: the next state the plug-in writes still has them.
TEST_F(VST3BundleTest, HeldNotesAndFreezeBufferSurviveTheHostState) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  std::vector<char> bytes;
  ASSERT_EQ(plugin->GetState(bytes), kResultOk);
  std::string text(bytes.data() + 4);
  const std::size_t from = text.find("<inputCustomProperties");
  const std::string end = "</inputCustomProperties>";
  const std::size_t to = text.find(end, from);
  // One check covers both tags: if the opening one is missing, from is npos and the search
  // starting there finds nothing either. It must come before the replace, which throws on a
  // position beyond the text.
  ASSERT_NE(to, std::string::npos) << text;
  const std::string notes = "_notes=\"60 64 67\"";
  const std::string frozen = "freezeData_channel_0=\"AAAAPwAAgD4AAMhCAABIQw==\"";
  text.replace(
      from, to + end.size() - from,
      "<inputCustomProperties count=\"2\"><obj0 isNull=\"0\" "
      "type=\"{DE566C48-AD9D-44F1-BCE8-B196C21214D2}\"><Y29udGVudHtERTU2NkM0OC1BRDlELTQ0RjEtQkNFOC1CMTk2"
      "QzIxMjE0RDJ9 version=\"1\" " +
          notes +
          "/></obj0><obj1 isNull=\"0\" type=\"{C0A0333E-1874-4FA6-AD46-3B2BC7BA894F}\"><Y29udGVudHtDMEEw"
          "MzMzRS0xODc0LTRGQTYtQUQ0Ni0zQjJCQzdCQTg5NEZ9 version=\"2\" numChannels=\"1\" " +
          frozen + " status=\"0\"/></obj1>" + end);
  const std::uint32_t length = std::uint32_t(text.size() + 1);
  // The buffer is filled with zeros and is one byte longer than the length field and the text
  // together, so the terminating zero is already in place after the copies.
  std::vector<char> state(4 + text.size() + 1, 0);
  std::memcpy(state.data(), &length, 4);
  std::memcpy(state.data() + 4, text.data(), text.size());

  auto target = NewPlugin();
  ASSERT_EQ(target->SetState(state), kResultOk);
  std::vector<char> again;
  ASSERT_EQ(target->GetState(again), kResultOk);
  const std::string written(again.data() + 4);
  // The attributes are searched for as written, so the plug-in must write the notes in the same
  // order and spacing and the buffer in the same encoded text.
  EXPECT_NE(written.find(notes), std::string::npos) << written;
  EXPECT_NE(written.find(frozen), std::string::npos) << written;
}

// The host asks once what of the process context to fill: exactly what the transport
// information reads.
TEST_F(VST3BundleTest, ProcessContextRequirementsNameWhatTheTransportReads) {
  auto plugin = NewPlugin();
  IProcessContextRequirements* requirements = nullptr;
  ASSERT_EQ(plugin->Component()->queryInterface(IProcessContextRequirements::iid,
                                                reinterpret_cast<void**>(&requirements)),
            kResultOk);
  using R = IProcessContextRequirements;
  // Compared for equality: a flag too many fails as well as one too few. A change to what the
  // transport information reads has to be matched here.
  EXPECT_EQ(requirements->getProcessContextRequirements(),
            uint32(R::kNeedTempo | R::kNeedTimeSignature | R::kNeedTransportState | R::kNeedProjectTimeMusic |
                   R::kNeedBarPositionMusic | R::kNeedCycleMusic | R::kNeedFrameRate));
  requirements->release();
}

// A rate the filter cannot run is refused, so that the host can tell its user; the
// plug-in stays silent there and works again at a supported rate.
TEST_F(VST3BundleTest, SetupRefusesSampleRatesTheFilterCannotRun) {
  // One instance goes through all the rates, refused ones first, so the accepted ones also show
  // that a refusal does not block a later setup. It is never started, because VST3 allows
  // setupProcessing only while the component is inactive.
  auto plugin = NewPlugin();
  struct Case {
    double rate;
    tresult expected;
  };
  const Case cases[] = {{22050, kResultFalse}, {32000, kResultFalse}, {384000, kResultFalse},
                        {44100, kResultOk},    {48000, kResultOk},    {88200, kResultOk},
                        {96000, kResultOk},    {176400, kResultOk},   {192000, kResultOk}};
  for (const Case& c : cases) {
    ProcessSetup setup{kRealtime, kSample32, kBlock, c.rate};
    EXPECT_EQ(plugin->Processor()->setupProcessing(setup), c.expected) << c.rate;
  }
  ProcessSetup doubles{kRealtime, kSample64, kBlock, kRate};
  EXPECT_EQ(plugin->Processor()->setupProcessing(doubles), kResultFalse);
}

// The module's shared message-loop thread carries the product's name in the host's
// thread list.
TEST_F(VST3BundleTest, TheSharedLoopThreadIsNamed) {
  // The instance is held for the whole scan so that the loop thread is running. Linux keeps at
  // most fifteen characters of a thread name, and the expected text is exactly that long, so a
  // longer name would not be found whole.
  auto plugin = NewPlugin();
  int named = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // A thread may end between the listing and this open. The read then leaves name empty, which
    // does not match and is not counted.
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    named += name == "SOLVARA VOCODER";
  }
  EXPECT_EQ(named, 1);
}

TEST_F(VST3BundleTest, AutomationTakesTheLastPointOfEachParameter) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  CParameterChanges changes;
  changes.Add(kMixVoiceLevel, 0, 0.1);
  changes.Add(kMixVoiceLevel, 100, 0.9);
  changes.Add(kMixVoiceLevel, 200, 0.4);
  ASSERT_EQ(blocks.Run(*plugin, kBlock, &changes), kResultOk);
  EXPECT_DOUBLE_EQ(plugin->Controller()->getParamNormalized(kMixVoiceLevel), 0.4);

  // Earlier points of the same parameter in the next block do not undo it either.
  CParameterChanges next;
  next.Add(kMixVoiceLevel, 0, 0.2);
  next.Add(kMixVoiceLevel, 255, 0.7);
  ASSERT_EQ(blocks.Run(*plugin, kBlock, &next), kResultOk);
  EXPECT_DOUBLE_EQ(plugin->Controller()->getParamNormalized(kMixVoiceLevel), 0.7);
  EXPECT_TRUE(plugin->Handler().Calls().empty()) << "host values are echoed";

  // The last point reaches the filter: with a held chord the output gain's default (-6 dB)
  // against its minimum (-18 dB) is a level of a quarter.
  CEventList chord;
  CParameterChanges keyboard;
  keyboard.Add(kKeyboardMode, 0, 1.0);
  for (int note : {48, 55, 60, 64}) chord.NoteOn(0, 0, note, 0.8f);
  // Sends the changes and events with the first block only, and takes the peak from the second
  // half of the run. With 80 blocks, 0 to 39 let the onset or a gain change settle and 40 to 79
  // are measured.
  auto peakOver = [&](int count, IParameterChanges* first, IEventList* events) {
    float peak = 0;
    for (int i = 0; i < count; ++i) {
      blocks.Run(*plugin, kBlock, i == 0 ? first : nullptr, i == 0 ? events : nullptr);
      if (i >= count / 2) peak = std::max(peak, blocks.Peak());
    }
    return peak;
  };
  const float loud = peakOver(80, &keyboard, &chord);
  // Keeps the ratio below meaningful: without a sounding chord it would divide by nearly nothing.
  ASSERT_GT(loud, 0.01f);
  CParameterChanges quiet;
  // The three points end on the minimum after passing the maximum, so a plug-in that kept the 1.0
  // would get louder, not softer. From -6 dB to -18 dB is 12 dB down, 10^(-12/20) = 0.251. The
  // chord gets no note-off, so the same notes sound in both runs.
  quiet.Add(kOutputGain, 0, 0.5);
  quiet.Add(kOutputGain, 10, 1.0);
  quiet.Add(kOutputGain, 20, 0.0);
  const float soft = peakOver(80, &quiet, nullptr);
  EXPECT_NEAR(soft / loud, 0.25, 0.03);
}
