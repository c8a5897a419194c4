// The AAX description through a recording host: the product's own components, the stem-format
// and category tables, type identifiers, host support of formats, page tables and the reports
// of failing descriptor calls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "adapters/aax/AAXPluginDescribe.h"
#include "audio/dsp/FilterProductInfo.h"
#include "core/FileUtilities.h"
#include "plugin/ProductHooks.h"
#include "testing/aax/AAXDescriptionCollector.h"

namespace {

using namespace WexelExt::AAXPlugin;
using namespace Wexel::Audio::DSP;
using Wexel::Testing::CAAXAssertRecorder;
using Wexel::Testing::CAAXComponentRecord;
using Wexel::Testing::CAAXDescriptionCollector;
using Wexel::Testing::CAAXEffectRecord;
using Wexel::Testing::CAAXFeatureRecord;

// Packs four characters with the first in the top byte, so "0010" becomes 0x30303130. The array
// reference takes exactly four characters and the terminator; the casts to an unsigned byte keep
// characters above 127 from spreading their sign over the higher bytes.
std::uint32_t Code(const char (&text)[5]) {
  return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
         std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint8_t(text[3]);
}

// Two failures stay apart: a component without a property map fails the expectation here and
// yields -1, while a property that was not set yields -12345, which tests compare with to show
// that it is absent.
AAX_CPropertyValue Property(const CAAXComponentRecord& component, AAX_CTypeID id) {
  AAX_CPropertyValue value = -1;
  EXPECT_NE(component.processProperties, nullptr);
  if (component.processProperties && !component.processProperties->GetProperty(id, &value)) return -12345;
  return value;
}

// A process information of the given configurations, each one input bus and one output bus.
CProcessInfo MakeInfo(std::initializer_list<std::pair<int, int>> pairs) {
  // The list dies when this function returns, so the result is usable only as long as CProcessInfo
  // does not hold on to the pointer it is given.
  std::vector<CIOConfiguration> list;
  for (const auto& [in, out] : pairs) list.emplace_back(in, out, "cfg");
  return CProcessInfo(std::int32_t(list.size()), list.data(), 0);
}

// The identity stores a pointer to info, so the caller's product has to outlive it. The offline
// option is on: tests using this identity expect a second type identifier in property 14.
CAAXProductIdentity Identity(const CFilterProductInfo& info) {
  CAAXProductIdentity identity;
  identity.productInfo = &info;
  identity.options.aaxOfflineComponent = true;
  identity.manufacturerId = Code("QORV");
  identity.pluginId = Code("SVoL");
  return identity;
}

// Goes through GetEffectDescriptions with the product's real identity; the later tests mostly hand
// made-up products and configurations to DescribeAAXEffect. The recorder exists before the call so
// that it hears assertions raised during it.
TEST(AAXDescription, ProductRegistersOneComponentPerConfigurationWithLayoutsAndIdentifiers) {
  CAAXAssertRecorder asserts;
  CAAXDescriptionCollector host;
  ASSERT_EQ(GetEffectDescriptions(&host), AAX_SUCCESS);
  EXPECT_TRUE(asserts.conditions.empty());
  ASSERT_EQ(host.effects.size(), 1u);
  ASSERT_EQ(host.descriptors.size(), 1u);
  const CAAXEffectRecord& effect = host.descriptors.front();
  // The effect must be registered with the very descriptor the host handed out, hence the
  // comparison of addresses.
  EXPECT_EQ(host.effects[0].second, &effect);
  // rfind with position 0 can match at the start alone, so this asks whether the identifier begins
  // with the package identifier and a dot; what follows is left open.
  EXPECT_EQ(host.effects[0].first.rfind(std::string(Wexel::Audio::Plugin::GetPackageIdentifier()) + ".", 0),
            0u)
      << host.effects[0].first;
  EXPECT_EQ(host.askedFeatures, std::vector<std::string>{AAX_eFeature_StemFormat});
  EXPECT_EQ(host.manufacturer, "Qoravel");
  EXPECT_EQ(host.packageVersion, 1u);
  EXPECT_EQ(effect.categories, std::vector<std::uint32_t>{0});
  ASSERT_EQ(effect.names.size(), 5u);
  EXPECT_EQ(host.packageNames, effect.names);
  EXPECT_EQ(effect.names[0], "SOLVARA VOCODER LITO");
  // The longest length allowed for the name at the same index. The full product name has 20
  // characters and so fits the first.
  const std::size_t lengths[] = {31, 16, 12, 8, 4};
  for (int i = 0; i < 5; ++i) EXPECT_LE(effect.names[i].size(), lengths[i]) << effect.names[i];
  ASSERT_EQ(effect.procs.size(), 2u);
  EXPECT_TRUE(effect.procs.count(0) && effect.procs.count(1));

  // The offline identifier is the native one with its first digit set to 1: 0010 and 1010. Layout
  // and channel count together make the input's stem format.
  struct Expected {
    const char native[5], offline[5];
    int inputLayout, inputs;
  };
  // The filter offers mono input ("MISO") and stereo input ("SISO/DISO"), both to two outputs.
  const Expected expected[] = {{"0000", "1000", 0, 1}, {"0010", "1010", 1, 2}};
  // Stops the test on a wrong count, since the loop indexes the components by the table's rows.
  ASSERT_EQ(effect.components.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const CAAXComponentRecord& c = *effect.components[i];
    SCOPED_TRACE(expected[i].native);
    EXPECT_EQ(Property(c, 11), AAX_CPropertyValue(Code("QORV")));
    EXPECT_EQ(Property(c, 12), AAX_CPropertyValue(Code("SVoL")));
    EXPECT_EQ(Property(c, 60), 1);
    EXPECT_EQ(Property(c, 51), AAX_STEM_FORMAT(expected[i].inputLayout, expected[i].inputs));
    EXPECT_EQ(Property(c, 52), AAX_STEM_FORMAT(1, 2));
    EXPECT_EQ(Property(c, 13), AAX_CPropertyValue(Code(expected[i].native)));
    EXPECT_EQ(Property(c, 14), AAX_CPropertyValue(Code(expected[i].offline)));
    // The offline processing flag of the product suppresses property 110.
    EXPECT_EQ(Property(c, 110), -12345);
    EXPECT_NE(c.process, nullptr);
    // Data ports 0 and 1, audio 2 and 3, length 4, MIDI in 5 and out 6; no side chain.
    ASSERT_EQ(c.fields.size(), 7u);
    // Kind and field index are compared by position, so this also pins the order in which the
    // fields are added.
    const char* kinds[] = {"data", "data", "audioIn", "audioOut", "length", "midi", "midi"};
    const int indexes[] = {0, 1, 2, 3, 4, 5, 6};
    for (int f = 0; f < 7; ++f) {
      EXPECT_EQ(c.fields[f].kind, kinds[f]);
      EXPECT_EQ(c.fields[f].field, indexes[f]);
    }
    EXPECT_EQ(c.fields[0].a, 4);
    EXPECT_EQ(c.fields[1].a, 8);
    EXPECT_EQ(c.fields[5].name, "SOLVARA VOCODER LITO");
    EXPECT_EQ(c.fields[5].a, AAX_eMIDINodeType_LocalInput);
    EXPECT_EQ(c.fields[6].name, "SOLVARA VOCODER LITO Out");
    EXPECT_EQ(c.fields[6].a, AAX_eMIDINodeType_LocalOutput);
    EXPECT_EQ(c.fields[6].b, 0xffff);
  }
}

// A variant picks among the layouts with one channel count: four channels have layouts 4, 3 and 14
// for variants 0, 1 and 2. A variant past the last, such as 2 for six channels, gives no format.
TEST(AAXDescription, StemFormatAndCategoryTables) {
  struct Stem {
    int channels, variant, layout;  // layout -1: no format
  };
  // The first row is no error case: zero channels is layout -100, and the check after the loop
  // expects the same call to give the named "none" value.
  const Stem stems[] = {{0, 0, -100}, {1, 0, 0},  {2, 0, 1},   {2, 1, -1},  {3, 0, 2},   {4, 0, 4},
                        {4, 1, 3},    {4, 2, 14}, {5, 0, 5},   {5, 1, -1},  {6, 0, 6},   {6, 1, 7},
                        {6, 2, -1},   {7, 0, 8},  {7, 1, 9},   {7, 2, 11},  {8, 0, 10},  {8, 1, 12},
                        {9, 0, 20},   {9, 1, 18}, {10, 0, 13}, {10, 1, -1}, {11, 0, -1}, {16, 0, 19},
                        {16, 1, -1},  {2, 3, -1}, {-1, 0, -1}};
  for (const Stem& s : stems) {
    const AAX_EStemFormat expected =
        s.layout == -1 ? AAX_eStemFormat_INT32_MAX : AAX_STEM_FORMAT(s.layout, s.channels);
    EXPECT_EQ(GetAAXStemFormat(s.channels, s.variant), expected)
        << s.channels << " channels, variant " << s.variant;
  }
  EXPECT_EQ(GetAAXStemFormat(0, 0), AAX_eStemFormat_None);
  // Some types share a category, as 0 and 6 do; types without one, a negative number among them,
  // give 0 and not an error.
  const std::pair<int, std::uint32_t> categories[] = {{0, 8192}, {6, 8192}, {1, 2048}, {12, 2048}, {4, 2},
                                                      {5, 1},    {7, 64},   {8, 16},   {9, 8},     {10, 32},
                                                      {2, 0},    {3, 0},    {11, 0},   {14, 0},    {-1, 0}};
  for (const auto& [type, category] : categories) EXPECT_EQ(GetAAXPlugInCategory(type), category) << type;
}

// Short numbers are padded with zeros and long ones lose their leading digits, so 12345 and 2345
// would share one identifier.
TEST(AAXDescription, TypeIdentifiersKeepTheLastFourDigits) {
  const std::pair<int, const char*> cases[] = {{0, "0000"},    {7, "0007"},    {10, "0010"},
                                               {1007, "1007"}, {1030, "1030"}, {12345, "2345"}};
  for (const auto& [number, text] : cases) {
    // Code accepts an array of five characters and no plain pointer, so the text is copied; the
    // zeroed fifth element remains as the terminator.
    char code[5] = {};
    std::memcpy(code, text, 4);
    EXPECT_EQ(FourDigitTypeID(number), Code(code)) << number;
  }
}

// The first line comes from the product name, the other four from the display name. In the first
// line "(Mono)" turns into "M", while the display name loses it: "Vox (Mono)" gives "Vox".
// "(Dual)" keeps its word in both.
TEST(AAXDescription, NameListReplacesStemSuffixesAndKeepsFiveLines) {
  struct Case {
    const char *name, *display, *list;
  };
  // Exactly the first line's limit. The cases keep a pointer into this string, so it must live as
  // long as they do.
  const std::string exact(31, 'x');
  // The expected list has two special forms: null stands for the one built from the 31-character
  // name, and a trailing line break means that the last line is checked by length alone.
  const Case cases[] = {
      {"Vox Caster (Stereo)", "Vox (Mono)", "Vox Caster\nVox\nVox\nVox\nVox"},
      {"Vox(Mono) and (Dual)", "Ab(Stereo)", "Vox M and Dual\nAb\nAb\nAb\nAb"},
      {"Duo (Mono)", "Duo (Dual)", "Duo M\nDuo Dual\nDuo Dual\nDuo Dual\n"},
      // A name that fits stands unchanged; the four short lines are there even when equal.
      {exact.c_str(), "Go", nullptr},
  };
  for (const Case& c : cases) {
    CFilterProductInfo info("Maker", c.name, "", "", "", 0, c.display);
    const std::string list = BuildAAXNameList(info);
    if (!c.list) {
      EXPECT_EQ(list, exact + "\nGo\nGo\nGo\nGo");
    } else if (std::string(c.list).back() == '\n') {
      // The last line is shortened to four characters.
      EXPECT_EQ(list.substr(0, std::strlen(c.list)), c.list);
      // "Duo Dual" has eight characters, so it fits the fourth line and must be cut for the fifth;
      // how it is cut is left open.
      EXPECT_LE(list.size() - std::strlen(c.list), 4u) << list;
    } else {
      EXPECT_EQ(list, c.list);
    }
  }
  // Both names are too long for their lines even without the suffix: 34 characters against 31, and
  // 24 against 16, 12, 8 and 4.
  CFilterProductInfo longName("Maker", "A Very Long Product Name For Hosts (Stereo)", "", "", "", 0,
                              "A Very Long Display Name");
  const std::string list = BuildAAXNameList(longName);
  std::vector<std::string> lines;
  // The piece after the last line break is pushed too, so a list ending in a break would show up
  // as an empty line and fail below. The loop ends once no further break is found.
  for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
    end = list.find('\n', start);
    lines.push_back(list.substr(start, end == std::string::npos ? end : end - start));
  }
  ASSERT_EQ(lines.size(), 5u) << list;
  const std::size_t lengths[] = {31, 16, 12, 8, 4};
  for (int i = 0; i < 5; ++i) {
    EXPECT_LE(lines[i].size(), lengths[i]) << lines[i];
    EXPECT_FALSE(lines[i].empty());
  }
  EXPECT_EQ(StripStemSuffixes("Wide (Stereo)(Mono) (Dual)"), "Wide Dual");
}

// The type number is ten times the configuration's index plus the variant: the quad configuration
// at index 1 gives 0010, 0011 and 0012, the stereo one 0000.
TEST(AAXDescription, FourChannelConfigurationRegistersVariantsTheHostAccepts) {
  CFilterProductInfo product("Maker", "Quad", "", "", "", 0, "Quad");
  const CAAXProductIdentity identity = Identity(product);
  const CProcessInfo info = MakeInfo({{2, 2}, {4, 4}});
  // Describes into a fresh record on each call, so results do not add up, and returns the native
  // identifiers in the order of registration.
  auto describe = [&](AAX_IFeatureInfo* feature) {
    CAAXEffectRecord effect;
    EXPECT_EQ(DescribeAAXEffect(identity, info, effect, feature), AAX_SUCCESS);
    std::vector<AAX_CPropertyValue> natives;
    for (const CAAXComponentRecord* c : effect.components) natives.push_back(Property(*c, 13));
    return natives;
  };
  const AAX_CPropertyValue id0 = Code("0000"), id10 = Code("0010"), id11 = Code("0011"), id12 = Code("0012");
  // Without a feature object layouts of 13 and more are refused: variant 2 (layout 14) goes.
  EXPECT_EQ(describe(nullptr), (std::vector<AAX_CPropertyValue>{id0, id10, id11}));
  // A host deciding by property: what it marks supported (2) stays, the quad variant 2 being
  // looked up as the 9-channel layout 18.
  CAAXFeatureRecord feature;
  // Layout 3, variant 1, is marked 1 and drops out. Layout 14 has no entry here, so variant 2 can
  // stay only through the entry for layout 18.
  feature.formats.values = {{AAX_CTypeID(AAX_STEM_FORMAT(1, 2)), 2},
                            {AAX_CTypeID(AAX_STEM_FORMAT(4, 4)), 2},
                            {AAX_CTypeID(AAX_STEM_FORMAT(3, 4)), 1},
                            {AAX_CTypeID(AAX_STEM_FORMAT(18, 9)), 2}};
  EXPECT_EQ(describe(&feature), (std::vector<AAX_CPropertyValue>{id0, id10, id12}));
  // A host that knows the feature but does not decide by property falls back to the layout rule.
  feature.level = 3;
  // The marks from before are still in place, yet 0011 is back and 0012 is gone: they no longer
  // count at this level.
  EXPECT_EQ(describe(&feature), (std::vector<AAX_CPropertyValue>{id0, id10, id11}));
}

// Type numbers follow the configuration's place in the list, not its channels. Four inputs to two
// outputs give a single component, unlike four to four above.
TEST(AAXDescription, MonoStereoAndQuadInputsToStereoGiveTypesZeroTenAndTwenty) {
  CFilterProductInfo product("Maker", "Trio", "", "", "", 0, "Trio");
  CAAXEffectRecord effect;
  ASSERT_EQ(DescribeAAXEffect(Identity(product), MakeInfo({{1, 2}, {2, 2}, {4, 2}}), effect, nullptr),
            AAX_SUCCESS);
  const std::pair<const char*, AAX_EStemFormat> expected[] = {
      {"0000", AAX_STEM_FORMAT(0, 1)}, {"0010", AAX_STEM_FORMAT(1, 2)}, {"0020", AAX_STEM_FORMAT(4, 4)}};
  ASSERT_EQ(effect.components.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    char native[5] = {}, offline[5] = {};
    std::memcpy(native, expected[i].first, 4);
    std::memcpy(offline, expected[i].first, 4);
    offline[0] = '1';
    EXPECT_EQ(Property(*effect.components[i], 13), AAX_CPropertyValue(Code(native)));
    EXPECT_EQ(Property(*effect.components[i], 14), AAX_CPropertyValue(Code(offline)));
    EXPECT_EQ(Property(*effect.components[i], 51), expected[i].second);
    EXPECT_EQ(Property(*effect.components[i], 52), AAX_STEM_FORMAT(1, 2));
  }
}

TEST(AAXDescription, SideChainAndAuxiliaryOutputsShapeTheComponent) {
  CFilterProductInfo product("Maker", "Side", "", "", "", 0, "Side");
  const CAAXProductIdentity identity = Identity(product);
  const CBusInfo inputs[] = {CBusInfo("Main", 2), CBusInfo("Side", 1)};
  const CBusInfo outputs[] = {CBusInfo("Out", 2), CBusInfo("Aux", 2), CBusInfo("Mono", 1)};
  // The totals are the sums of the buses: 2 + 1 inputs and 2 + 2 + 1 outputs.
  const CIOConfiguration configuration(3, 5, "sc", nullptr, nullptr, 2, 3, inputs, outputs);
  const CProcessInfo info(1, &configuration, 0);
  CAAXEffectRecord effect;
  ASSERT_EQ(DescribeAAXEffect(identity, info, effect, nullptr), AAX_SUCCESS);
  AAX_CPropertyValue sideChain = 0;
  ASSERT_NE(effect.properties, nullptr);
  // The side chain is announced on the effect's own property map, not on the component's. The
  // value starts at 0, so the 1 has to come from the map.
  EXPECT_TRUE(effect.properties->GetProperty(116, &sideChain));
  EXPECT_EQ(sideChain, 1);
  ASSERT_EQ(effect.components.size(), 1u);
  const auto& fields = effect.components[0]->fields;
  // The seven fields of a plain component, one side chain and two auxiliary outputs.
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[5].kind, "sideChain");
  // Position and field index differ: the side chain is added sixth, but its index 7 lies past 5
  // and 6, which the MIDI nodes have in a plain component.
  EXPECT_EQ(fields[5].field, 7);
  EXPECT_EQ(fields[6].kind, "auxOut");
  EXPECT_EQ(fields[6].a, AAX_STEM_FORMAT(1, 2));
  EXPECT_EQ(fields[6].name, "Aux");
  EXPECT_EQ(fields[7].a, AAX_STEM_FORMAT(0, 1));
  // The main bus alone sets the input format: stereo, although the configuration has three input
  // channels.
  EXPECT_EQ(Property(*effect.components[0], 51), AAX_STEM_FORMAT(1, 2));
}

TEST(AAXDescription, MissingObjectsAndUnusableConfigurations) {
  CFilterProductInfo product("Maker", "None", "", "", "", 0, "None");
  const CAAXProductIdentity identity = Identity(product);
  CAAXDescriptionCollector noDescriptor;
  noDescriptor.giveNoDescriptor = true;
  EXPECT_EQ(GetEffectDescriptions(&noDescriptor), AAX_ERROR_NULL_OBJECT);
  CAAXDescriptionCollector noFilter;
  // Here the host is present and the second argument is null; the call must fail before it
  // registers an effect.
  EXPECT_EQ(DescribeAAXCollection(&noFilter, nullptr, identity, "x.so"), AAX_ERROR_NULL_OBJECT);
  EXPECT_TRUE(noFilter.effects.empty());
  EXPECT_EQ(DescribeAAXCollection(nullptr, nullptr, identity, "x.so"), AAX_ERROR_NULL_OBJECT);

  const CProcessInfo info = MakeInfo({{2, 2}});
  CAAXEffectRecord noComponent;
  noComponent.giveNoComponent = true;
  EXPECT_EQ(DescribeAAXEffect(identity, info, noComponent, nullptr), AAX_ERROR_NULL_OBJECT);
  // Configurations of 12 input channels are not valid: none is usable.
  const CProcessInfo unusable = MakeInfo({{12, 2}});
  CAAXEffectRecord none;
  // A different error from the missing objects above, so that "nothing usable" can be told from
  // "no object".
  EXPECT_EQ(DescribeAAXEffect(identity, unusable, none, nullptr), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_TRUE(none.components.empty());
}

TEST(AAXDescription, FailingCallsAreReportedAndAFailingComponentStopsTheEffect) {
  CAAXAssertRecorder asserts;
  CFilterProductInfo product("Maker", "Fail", "", "", "", 0, "Fail");
  const CAAXProductIdentity identity = Identity(product);
  const CProcessInfo info = MakeInfo({{2, 2}});

  CAAXEffectRecord failingNames;
  // A refused name is reported and passed over: five names give five reports, and the component is
  // still registered.
  failingNames.addNameResult = -1;
  EXPECT_EQ(DescribeAAXEffect(identity, info, failingNames, nullptr), AAX_SUCCESS);
  EXPECT_EQ(asserts.conditions, std::vector<std::string>(5, "err == AAX_SUCCESS"));
  EXPECT_EQ(asserts.files, std::vector<std::string>(5, "AAXPluginDescribe"));
  EXPECT_EQ(failingNames.components.size(), 1u);

  // The recorder keeps adding to its list, so without this the five earlier reports would spoil
  // the next comparison.
  asserts.conditions.clear();
  CAAXEffectRecord failingComponent;
  // An unusual code, to show that the component's own error is returned and not replaced by a
  // general one.
  failingComponent.addComponentResult = -7;
  EXPECT_EQ(DescribeAAXEffect(identity, info, failingComponent, nullptr), -7);
  EXPECT_EQ(asserts.conditions, std::vector<std::string>{"err == AAX_SUCCESS"});

  // A component that gives no property map is reported and gets no process procedure.
  asserts.conditions.clear();
  CAAXComponentRecord component;
  component.giveNoPropertyMap = true;
  // Calls the step for a single component directly, so the record can be prepared without a
  // property map beforehand.
  DescribeAAXAlgorithm(identity, info.GetIOConfigurations().GetAt(0), component, 0, 0, false);
  EXPECT_EQ(asserts.conditions, std::vector<std::string>{"properties"});
  EXPECT_EQ(component.process, nullptr);
}

TEST(AAXDescription, PageTablesAreTheLowerCaseXmlFilesOfTheDataFolder) {
  char* folderText = nullptr;
  Wexel::Core::Path::GetModuleDataFolder(&folderText);
  ASSERT_NE(folderText, nullptr);
  const std::filesystem::path data(folderText);
  delete[] folderText;
  // Remembered before anything is created, so that the clean-up removes the whole data folder only
  // when this test made it.
  const bool hadData = std::filesystem::exists(data);
  const std::filesystem::path tables = data / "PageTables";
  // A directory whose name ends in .xml: it must not be taken for a page table.
  std::filesystem::create_directories(tables / "folder.xml");
  // One of the four qualifies: the others have an upper-case extension, a further extension after
  // .xml, or none.
  for (const char* name : {"one.xml", "TWO.XML", "three.xml.bak", "noext"})
    std::ofstream(tables / name) << "<x/>";

  CFilterProductInfo product("Maker", "Pages", "", "", "", 0, "Pages");
  CAAXEffectRecord effect;
  EXPECT_EQ(DescribeAAXEffect(Identity(product), MakeInfo({{2, 2}}), effect, nullptr), AAX_SUCCESS);
  // Cleans up before the checks, because a failing ASSERT leaves the test at once and would leave
  // the files behind. The second description below also needs the folder gone.
  std::filesystem::remove_all(hadData ? tables : data);
  ASSERT_EQ(effect.resources.size(), 2u);
  // The folder comes first, with its full path; the table follows with its bare file name.
  EXPECT_EQ(effect.resources[0], std::make_pair(AAX_eResourceType_PageTableDir, tables.string()));
  EXPECT_EQ(effect.resources[1], std::make_pair(AAX_eResourceType_PageTable, std::string("one.xml")));

  // Without the folder there are no resources and no error.
  CAAXEffectRecord without;
  EXPECT_EQ(DescribeAAXEffect(Identity(product), MakeInfo({{2, 2}}), without, nullptr), AAX_SUCCESS);
  EXPECT_TRUE(without.resources.empty());
}

}  // namespace
