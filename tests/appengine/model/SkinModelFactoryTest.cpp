// The model factory over fixture MODEL files: the tables a pre-parse fills, the objects
// the build makes, the phase messages, built-in variables, the common attributes of
// parameters and broken files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "appengine/model/ObjectLookup.h"
#include "appengine/model/SkinModelFactory.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/SharedMetadata.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
namespace fs = std::filesystem;

// Keeps "type file:line: text" (the file's name only); information only when asked.
class CLineLog : public Core::IMessageLog {
 public:
  // Information texts go into infos before the filter, so the phase messages can be checked even
  // while keepInformation is off. The type indexes kTypes directly, so the order of these texts
  // must match the values of the message constants.
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    static const char* const kTypes[] = {"error", "warning", "info"};
    if (type == Core::kMessageInformation) infos.emplace_back(text);
    if (type == Core::kMessageInformation && !keepInformation) return;
    std::string where;
    // The position is added only while the parser has a current file. This is why the expected
    // lines read "error broken.model:2: ..." for an element but plain "error Fatal error: ..." for
    // the closing message.
    if (parser && *parser->GetCurrentFile()) {
      where = fs::path(parser->GetCurrentFile()).filename().string() + ":" +
              std::to_string(parser->GetCurrentLine()) + ": ";
    }
    lines.push_back(std::string(kTypes[type]) + " " + where + text);
  }
  // Not owned. A test that points this at a local parser has to set it back once that parser is
  // gone, because Log reads the current file through it.
  const CSkinParser* parser = nullptr;
  bool keepInformation = false;
  std::vector<std::string> lines;
  std::vector<std::string> infos;
};

// Member order matters here: log is declared before parser and model, which receive its address in
// their initializers, so it is built before them and destroyed after them.
class CFactoryFixture : public testing::Test {
 protected:
  // Closes the loop between the two: the parser reports to the log, and the log asks the parser
  // for the position of each message.
  CFactoryFixture() { log.parser = &parser; }
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    // Tests within one process share the folder name, so TearDown has to remove it after each.
    folder = fs::path(testing::TempDir()) / ("model_factory_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The temporary stream is destroyed at the end of its statement, so the text is flushed and the
  // file closed before the path is handed out. Writing the same name again replaces the text,
  // which the row-driven tests rely on.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << text;
    return path;
  }
  // Sorted, so that expectations don't depend on the order of the dictionary and callers may use
  // binary_search on the result.
  std::vector<std::string> Objects() const {
    std::vector<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
        model.GetObjectsDictionary().CreateNamesIterator());
    for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Merges plain identifiers and patterns into one sorted list. An expected list therefore doesn't
  // show which of the two sets an entry came from.
  static std::vector<std::string> Table(const CSkinModelExposure& table) {
    std::vector<std::string> all(table.GetIdentifiers().begin(), table.GetIdentifiers().end());
    all.insert(all.end(), table.GetPatterns().begin(), table.GetPatterns().end());
    std::sort(all.begin(), all.end());
    return all;
  }
  // The cast is to a reference, so a table of another class throws std::bad_cast and fails the
  // test instead of yielding a null.
  const CSkinModelExposure& Required() {
    return dynamic_cast<const CSkinModelExposure&>(model.GetReferencedIdentifiers());
  }
  const CSkinModelExposure& Exposed() {
    return dynamic_cast<const CSkinModelExposure&>(model.GetExposedIdentifiers());
  }
  // Gives null when the identifier is unknown, when the object lacks the interface, or when the
  // parameter is of another class. The interface asked for and the type in the static_cast must
  // stay the same.
  DataModel::Objects::CCaptureParam* Param(const char* id) {
    auto* object = model.GetObjectsDictionary().GetObject(id);
    auto* param = object ? static_cast<ICaptureParam*>(
                               object->GetInterface(Runtime::TInterfaceIdentifier<ICaptureParam>::Get()))
                         : nullptr;
    return dynamic_cast<DataModel::Objects::CCaptureParam*>(param);
  }

  fs::path folder;
  CLineLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

// Nearly every element gives a different reason to be required: "used" through the link, "kept"
// through persistent, "shown" through exposed, "forced" and "pub" through the two lists. Nothing
// refers to "unused" or "fc", so they are the ones the build must leave out.
const char kMain[] = R"(<MODEL id="main">
  <PARAM id="used"/>
  <PARAM id="unused"/>
  <PARAM id="kept" persistent="true"/>
  <PARAM id="shown" exposed="1"/>
  <PARAM_LINK from="used" to="other.value"/>
  <REQUIRED_OBJECTS object_ids="forced;list[*].x"/>
  <PARAM id="forced"/>
  <EXPOSED_OBJECTS object_ids="pub"/>
  <PARAM id="pub"/>
  <FORMULA_CURVE id="fc" formula="t*gainc" variable="t"/>
</MODEL>
)";

TEST_F(CFactoryFixture, PreParseRecordsWhatTheFileRefersToAndTheBuildMakesOnlyThat) {
  const std::string path = Write("main.model", kMain);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  ASSERT_TRUE(factory.PreParse(path.c_str()));
  EXPECT_TRUE(factory.IsPreParsed());
  EXPECT_STREQ(model.GetName(), "main");
  // A dotted or indexed reference also records its prefixes: "other.value" adds "other", and
  // "list[*].x" is stored as "list[].x" together with "list" and "list[]". The formula contributes
  // "gainc" although the curve itself isn't required, while "t" is left out because it is the
  // curve's own variable.
  EXPECT_EQ(Table(Required()),
            (std::vector<std::string>{"forced", "gainc", "kept", "list", "list[]", "list[].x", "other",
                                      "other.value", "pub", "shown", "used"}));
  EXPECT_EQ(Table(Exposed()), (std::vector<std::string>{"pub", "shown"}));
  // The first pass only fills tables. An object here would mean that something was built before
  // the owner could supply the outside objects.
  EXPECT_TRUE(Objects().empty());

  // Between the passes the owner offers the outside objects the file needs.
  model.AddParam("other.value", new DataModel::Objects::CCaptureParam(), &model.GetReferencedIdentifiers(),
                 1);
  model.AddParam("gainc", new DataModel::Objects::CCaptureParam(), &model.GetReferencedIdentifiers(), 1);
  // Only widens what a failed assertion prints, since infos is collected either way.
  log.keepInformation = true;
  ASSERT_TRUE(factory.Parse(path.c_str(), true)) << testing::PrintToString(log.lines);
  // "list" and its relatives are required but declared nowhere, so no object exists for them and
  // the build still succeeds. "gainc" and "other.value" are the two added above, not built from
  // the file.
  EXPECT_EQ(Objects(),
            (std::vector<std::string>{"forced", "gainc", "kept", "other.value", "pub", "shown", "used"}));
  const std::vector<std::string> phases = {"Pre-Parsing the model...",
                                           "Parsing the model...",
                                           "Pre-Linking objects (managing dynamic collections)...",
                                           "Pre-Compiling Collections...",
                                           "Storing objects information...",
                                           "Setting up collections count...",
                                           "Linking objects...",
                                           "Executing Post Build Commands",
                                           "Cleaning..."};
  // Filtering keeps both order and repeats, so the comparison fails on a missing, repeated or
  // misplaced phase while other information is ignored. As infos also holds the messages of the
  // PreParse call, a single "Pre-Parsing" entry shows that Parse didn't run that pass again.
  std::vector<std::string> seen;
  for (const std::string& info : log.infos) {
    if (std::find(phases.begin(), phases.end(), info) != phases.end()) seen.push_back(info);
  }
  EXPECT_EQ(seen, phases);
  EXPECT_NE(model.GetPersistentObjects().GetObject("kept"), nullptr);
  EXPECT_EQ(model.GetPersistentObjects().GetObject("used"), nullptr);
  EXPECT_NE(model.GetExposedObjects().GetObject("shown"), nullptr);
  EXPECT_NE(model.GetExposedObjects().GetObject("pub"), nullptr);
  EXPECT_TRUE(model.IsEnabled());
  // A clean state for the next file.
  EXPECT_FALSE(factory.IsPreParsed());
  EXPECT_TRUE(factory.GetPersistentObjects().IsEmpty());
  const std::string second =
      Write("second.model", R"(<MODEL id="second"><PARAM id="late" persistent="1"/></MODEL>)");
  // PreParse isn't called for this file, so Parse runs both passes itself. "late" is built only
  // because its persistent attribute makes it required.
  ASSERT_TRUE(factory.Parse(second.c_str(), true));
  EXPECT_NE(model.GetObjectsDictionary().GetObject("late"), nullptr);
  EXPECT_NE(model.GetPersistentObjects().GetObject("late"), nullptr);
  EXPECT_STREQ(model.GetName(), "second");
}

// With no first pass the required table holds just the pattern "*", so objects nobody refers to
// are built as well, down to sub-objects such as "unused.min".
TEST_F(CFactoryFixture, WithoutPreParseEverythingIsRequired) {
  const std::string path = Write("main.model", kMain);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  model.AddParam("other.value", new DataModel::Objects::CCaptureParam(), nullptr, 1);
  model.AddParam("gainc", new DataModel::Objects::CCaptureParam(), nullptr, 1);
  ASSERT_TRUE(factory.Parse(path.c_str(), false)) << testing::PrintToString(log.lines);
  EXPECT_EQ(Table(Required()), (std::vector<std::string>{"*"}));
  const auto objects = Objects();
  for (const char* id : {"used", "unused", "unused.min", "unused.text_value", "kept.ResetValue"}) {
    EXPECT_TRUE(std::binary_search(objects.begin(), objects.end(), std::string(id))) << id;
  }
  // Exposed without a pre-parse: the builders add to the table.
  EXPECT_NE(model.GetExposedObjects().GetObject("shown"), nullptr);
  EXPECT_NE(model.GetExposedObjects().GetObject("pub"), nullptr);
}

// Runs the expression in python3 as an independent reference for number texts. It is pasted inside
// a single-quoted shell argument, so it must not contain a single quote itself. The empty end
// argument drops the newline, so the result can be compared whole. If the pipe can't be opened the
// result is empty, and the comparison then fails.
std::string Python(const char* expression) {
  std::string out;
  FILE* pipe =
      popen((std::string("python3 -c 'import sys; print(") + expression + ", end=\"\")'").c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

TEST_F(CFactoryFixture, BuiltInAndApplicationVariables) {
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  const char* max = factory.GetVariables().GetAttribute("_PARAM_MAX_");
  ASSERT_TRUE(max);
  // The largest double has 309 digits before the point; with the point and the six decimals of
  // "%f" that makes 309 + 1 + 6 = 316 characters.
  EXPECT_EQ(std::strlen(max), 316u);
  EXPECT_EQ(std::string(max), Python("\"%f\" % sys.float_info.max"));
  // 2^53 is 9007199254740992, the limit up to which a double holds every integer exactly.
  EXPECT_STREQ(factory.GetVariables().GetAttribute("_PARAM_MAX_INT_"), Python("str(2**53)").c_str());
  // A comma locale changes nothing: the texts are written without the locale.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // Reached only where this locale is installed, since setlocale returns null otherwise.
    EXPECT_EQ(ParamMaxText(), max);
    // The locale belongs to the whole process, so leaving it changed would let decimal commas into
    // the number texts of later tests.
    std::setlocale(LC_NUMERIC, "C");
  }
  factory.SetVariable("TOP", "7");
  EXPECT_EQ(parser.GetVariable("TOP"), nullptr);  // reaches the parser at the next pass
  const std::string path = Write("vars.model", R"(<MODEL>
  <PARAM id="wide" max="$_PARAM_MAX_$" min="-$_PARAM_MAX_$"/>
  <PARAM id="top" max="$TOP$"/>
</MODEL>)");
  ASSERT_TRUE(factory.Parse(path.c_str(), false));
  // Exact equality is intended: the text holds every digit of the number, so reading it back must
  // lose nothing. For the minimum, the variable is replaced as text behind the minus sign, which
  // gives the negated value.
  EXPECT_EQ(Param("wide")->GetInfo().GetMax(), DBL_MAX);
  EXPECT_EQ(Param("wide")->GetInfo().GetMin(), -DBL_MAX);
  EXPECT_EQ(Param("top")->GetInfo().GetMax(), 7);
}

// One PARAM element and what must come of it. The numbers are the values expected after parsing,
// which may differ from those in the attributes.
struct CParamRow {
  const char* what;
  const char* attributes;
  double min, max, def;
  int type;
  const char* textOfMax;  // the value text of the maximum, or null
  const char* message;    // the one warning or error expected, or null
};

TEST_F(CFactoryFixture, ParameterDescriptionsFromTheirAttributes) {
  // An enumeration takes its range from its texts: "a;b;c" gives 0 to 2, and the default "b"
  // becomes index 1. A max of 5 loses against the three texts and draws a warning. Without texts
  // the range shrinks to the minimum, so 3 to 9 becomes 3 to 3. The words true and false are also
  // read as 1 and 0 for a real parameter.
  const std::vector<CParamRow> rows = {
      {"range and default", R"(min="10" max="20" default="15")", 10, 20, 15, DataModel::kReal, "20.0",
       nullptr},
      {"enumeration", R"(type="enumeration" enum_values="a;b;c")", 0, 2, 0, DataModel::kInteger, "c",
       nullptr},
      {"enumeration with a default text", R"(type="enumeration" enum_values="a;b;c" default="b")", 0, 2, 1,
       DataModel::kInteger, "c", nullptr},
      {"enumeration against its max", R"(type="enumeration" enum_values="a;b;c" max="5")", 0, 2, 0,
       DataModel::kInteger, "c",
       "warning params.model:3: the number of values in the enumeration list is different from specified "
       "min/max "
       "range"},
      {"enumeration without values", R"(type="enumeration" min="3" max="9" default="3")", 3, 3, 3,
       DataModel::kInteger, nullptr,
       "warning params.model:3: the number of values in the enumeration list is different from specified "
       "min/max "
       "range"},
      {"boolean", R"(type="boolean")", 0, 1, 0, DataModel::kBoolean, "1.0", nullptr},
      {"boolean with a range", R"(type="boolean" min="2" max="4" default="2")", 2, 4, 2, DataModel::kBoolean,
       nullptr, nullptr},
      {"integer", R"(type="integer" max="8")", 0, 8, 0, DataModel::kInteger, "8.0", nullptr},
      {"value format", R"(max="2" value_format="0.3" unit="dB")", 0, 2, 0, DataModel::kReal, "2.000 dB",
       nullptr},
      {"invalid value format", R"(max="2" value_format="abc")", 0, 2, 0, DataModel::kReal, "2.0",
       "warning params.model:3: PARAM, 'abc' : Invalid value format. Using default."},
      {"numbers as booleans", R"(max="true" default="false")", 0, 1, 0, DataModel::kReal, nullptr, nullptr},
  };
  for (const CParamRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets its own model and parser, since every row declares the same identifier "p" and
    // a second declaration in one model is an error.
    CSkinModel rowModel(nullptr, nullptr, nullptr, &log);
    CSkinParser rowParser(&log);
    log.parser = &rowParser;
    log.lines.clear();
    CSkinModelFactory factory(&log, &rowParser, &rowModel, nullptr);
    const std::string path =
        Write("params.model", std::string("<MODEL>\n<REQUIRED_OBJECTS object_ids=\"p\"/>\n<PARAM id=\"p\" ") +
                                  row.attributes + "/>\n</MODEL>\n");
    ASSERT_TRUE(factory.Parse(path.c_str(), true));
    auto* param = GetParamObjectById(rowModel.GetObjectsDictionary(), "p");
    ASSERT_TRUE(param);
    EXPECT_EQ(param->GetInfo().GetMin(), row.min);
    EXPECT_EQ(param->GetInfo().GetMax(), row.max);
    EXPECT_EQ(param->GetInfo().GetDefaultValue(), row.def);
    EXPECT_EQ(param->GetValue(), row.def);
    EXPECT_EQ(param->GetInfo().GetType(), row.type);
    // The value is moved to the maximum so that an enumeration has to show its last text. Rows
    // with a null text skip this check.
    if (row.textOfMax) {
      param->SetValue(row.max);
      std::unique_ptr<char[]> text(param->GetValueAsText());
      EXPECT_STREQ(text.get(), row.textOfMax);
    }
    // Compares the whole list, so a row without a message also proves that nothing was reported.
    EXPECT_EQ(log.lines, row.message ? std::vector<std::string>{row.message} : std::vector<std::string>{});
  }
  // The parser of the last row is destroyed by now, so the log goes back to the one owned by the
  // fixture.
  log.parser = &parser;
}

TEST_F(CFactoryFixture, ObjectAttributesAndMetadata) {
  const std::string path = Write("meta.model", R"(<MODEL>
  <PARAM id="plain" name="Gain" comment="How loud" locked="never"/>
  <PARAM id="off" locked="false" lock_context="Preset;Undo"/>
  <PARAM id="on" locked="always" persistence_context="Init"/>
  <PARAM id="loose" max="1" clip_value="False"/>
  <PARAM id="free" max="1" clip_value="false"/>
  <PARAM id="files" load_file_types="*.wav;*.*" wav_file_loader="{00000000-0000-0000-0000-000000000001}"/>
</MODEL>)");
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // The file fails because of its last parameter alone, yet the objects built stay in the model
  // and can be examined.
  EXPECT_FALSE(factory.Parse(path.c_str(), false));
  EXPECT_STREQ(Param("plain")->GetInfo().GetName(), "Gain");
  EXPECT_STREQ(Param("plain")->GetInfo().GetComment(), "How loud");
  // Being never locked and having no contexts calls for no metadata, so there is no factory at
  // all.
  EXPECT_EQ(Param("plain")->GetInfo().GetMetadataFactory(), nullptr);
  // Has the metadata make its "locked" parameter, reads the default and hands the object back
  // under the interface it was created with. The result is -1 if there is no such entry, which
  // can't be mistaken for 0 or 1. The parameter must have metadata, so "plain" can't be passed in.
  auto lockedDefault = [&](const char* id) {
    const auto* metadata = Param(id)->GetInfo().GetMetadataFactory();
    auto* locked = static_cast<IConstCaptureParam*>(
        metadata->CreateObject("locked", Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get(), nullptr));
    const double value = locked ? locked->GetInfo().GetDefaultValue() : -1;
    metadata->DestroyObject(locked, Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get());
    return value;
  };
  EXPECT_EQ(lockedDefault("off"), 0);
  EXPECT_EQ(lockedDefault("on"), 1);
  // Each context list becomes an object of its own, named after the parameter with ".meta." and
  // the attribute name added.
  EXPECT_NE(model.GetObjectsDictionary().GetObject("off.meta.lock_context"), nullptr);
  EXPECT_NE(model.GetObjectsDictionary().GetObject("on.meta.persistence_context"), nullptr);
  Param("loose")->SetValue(5);
  // The attribute value is case-sensitive: "False" doesn't switch clipping off, so 5 is cut to the
  // maximum of 1, whereas "false" below lets it through.
  EXPECT_EQ(Param("loose")->GetValue(), 1);
  Param("free")->SetValue(5);
  EXPECT_EQ(Param("free")->GetValue(), 5);
  // Each load type is looked up under its own attribute: "*.wav" under wav_file_loader, whose id
  // is rejected as a loader type, and "*.*" under ANY_file_loader, which is absent. Both are
  // reported before the parse gives up.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "error meta.model:7: {00000000-0000-0000-0000-000000000001}: invalid file loader type",
                "error meta.model:7: missing ANY_file_loader attribute",
                "error Fatal error: model parsing failed"}));
}

struct CBrokenRow {
  const char* what;
  const char* file;
  // Decides how often a mistake is seen. The ends of links and connections are read in both
  // passes, so their error appears twice, while a bad formula or action type shows up once, when
  // the object is built.
  bool preParse;
  // False for the broken files, but true for the unknown element, which is skipped without a
  // message.
  bool result;
  std::vector<std::string> messages;  // errors and warnings
};

TEST_F(CFactoryFixture, BrokenFilesReportAndLeaveAUsableModel) {
  const std::vector<CBrokenRow> rows = {
      {"a parameter without id",
       "<MODEL>\n<PARAM max=\"2\"/>\n</MODEL>",
       false,
       false,
       {"error broken.model:2: Cannot create parameter, id field is empty.",
        "error Fatal error: model parsing failed"}},
      {"an identifier declared twice",
       "<MODEL>\n<PARAM id=\"a\"/>\n<PARAM id=\"a\"/>\n</MODEL>",
       false,
       false,
       {"error broken.model:3: 'a' : this object identifier already exists, use another identifier.",
        "error Fatal error: model parsing failed"}},
      // Both passes read the ends.
      {"a link without from",
       "<MODEL>\n<PARAM_LINK to=\"b\"/>\n</MODEL>",
       true,
       false,
       {"error broken.model:2: PARAM_LINK: invalid link, missing from attribute.",
        "error broken.model:2: PARAM_LINK: invalid link, missing from attribute.",
        "error Fatal error: model parsing failed"}},
      {"a link without ends",
       "<MODEL>\n<CURVE_MULTI_LINK from=\"\"/>\n</MODEL>",
       true,
       false,
       {"error broken.model:2: CURVE_MULTI_LINK: invalid link, missing to attribute.",
        "error broken.model:2: CURVE_MULTI_LINK: invalid link, missing to attribute.",
        "error Fatal error: model parsing failed"}},
      {"a connection without id1",
       "<MODEL>\n<PARAM_CONNECTION id2=\"b\"/>\n</MODEL>",
       true,
       false,
       {"error broken.model:2: PARAM_CONNECTION: invalid connection, missing id1 attribute.",
        "error broken.model:2: PARAM_CONNECTION: invalid connection, missing id1 attribute.",
        "error Fatal error: model parsing failed"}},
      {"an invalid formula",
       "<MODEL>\n<FORMULA_PARAM id=\"f\" formula=\"1+*\"/>\n</MODEL>",
       true,
       false,
       {"error broken.model:2: f: cannot create object (invalid formula)",
        "error Fatal error: model parsing failed"}},
      {"an unknown action type",
       "<MODEL>\n<ACTION id=\"go\" type=\"Nothing\"/>\n</MODEL>",
       true,
       false,
       {"error broken.model:2: Nothing: unkown action type", "error Fatal error: model parsing failed"}},
      {"an unknown element", "<MODEL>\n<NOTHING id=\"x\"/>\n<PARAM id=\"y\"/>\n</MODEL>", false, true, {}},
      {"a wrong root element", "<SKIN>\n<PARAM id=\"y\"/>\n</SKIN>", false, false, {}},
  };
  for (const CBrokenRow& row : rows) {
    SCOPED_TRACE(row.what);
    CSkinModel rowModel(nullptr, nullptr, nullptr, &log);
    CSkinParser rowParser(&log);
    log.parser = &rowParser;
    log.lines.clear();
    CSkinModelFactory factory(&log, &rowParser, &rowModel, nullptr);
    const std::string path = Write("broken.model", row.file);
    EXPECT_EQ(factory.Parse(path.c_str(), row.preParse), row.result);
    // Only the last line is fixed for this row; the messages before it are left open, apart from
    // there having to be at least one line.
    if (std::string(row.what) == "a wrong root element") {
      ASSERT_FALSE(log.lines.empty());
      EXPECT_EQ(log.lines.back(), "error Fatal error: model parsing failed");
    } else {
      EXPECT_EQ(log.lines, row.messages);
    }
    // Still usable.
    EXPECT_TRUE(rowModel.AddParam("after", new DataModel::Objects::CCaptureParam(), nullptr, 1));
  }
  log.parser = &parser;
}

TEST_F(CFactoryFixture, ActionFactoriesRegisterOnceAndTheApplicationsComeFirst) {
  // Counts its living instances through a shared counter, clones included, so the test can tell
  // when the model factory destroys what it was given.
  struct CNoActions : ICustomActionFactory {
    explicit CNoActions(int* alive) : alive(alive) { ++*alive; }
    ~CNoActions() override { --*alive; }
    ICustomActionFactory* Clone() const override { return new CNoActions(alive); }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override {
      return std::exchange(this->log, log);
    }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override { return nullptr; }
    int* alive;
    Core::IMessageLog* log = nullptr;
  };
  // Declared outside the block because the destructors that run at its end still write to it.
  int alive = 0;
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    auto* builtIn = new CNoActions(&alive);
    auto* application = new CNoActions(&alive);
    EXPECT_TRUE(factory.RegisterBuiltInActionFactory("Same", builtIn, true));
    EXPECT_TRUE(factory.RegisterActionFactory("Same", application, true));
    // Registering passes the model factory's log on to the action factory.
    EXPECT_EQ(builtIn->log, &log);
    EXPECT_EQ(factory.FindActionType("Same")->GetFactory(), application);
    // The name is taken among the application's own factories, so the call is refused. The
    // rejected object was handed over as owned and is destroyed at once, which brings the count
    // from 3 back to 2.
    EXPECT_FALSE(factory.RegisterActionFactory("Same", new CNoActions(&alive), true));
    EXPECT_EQ(alive, 2);
    // An empty name is refused in both maps, its owned factory destroyed.
    EXPECT_FALSE(factory.RegisterActionFactory("", new CNoActions(&alive), true));
    EXPECT_FALSE(factory.RegisterBuiltInActionFactory("", new CNoActions(&alive), true));
    EXPECT_EQ(factory.FindActionType(""), nullptr);
    EXPECT_EQ(alive, 2);
    // Registered as not owned, since it lives on the stack. It is destroyed before the model
    // factory, which was declared earlier, so it has to be unregistered before the block ends.
    CNoActions kept(&alive);
    EXPECT_TRUE(factory.RegisterActionFactory("Kept", &kept, false));
    // Removes only the application's entry and destroys it, taking the count from 3 to 2. The
    // second call finds nothing because it doesn't reach the built-in map, and the lookup then
    // falls back to the built-in factory.
    EXPECT_TRUE(factory.UnregisterActionFactory("Same"));
    EXPECT_FALSE(factory.UnregisterActionFactory("Same"));
    EXPECT_EQ(factory.FindActionType("Same")->GetFactory(), builtIn);
    EXPECT_EQ(alive, 2);
    EXPECT_TRUE(factory.UnregisterActionFactory("Kept"));
    // Still 2, the built-in factory and the one on the stack: unregistering must not destroy a
    // factory it doesn't own.
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace

namespace {

TEST_F(CFactoryFixture, ValueTextsTheSkinRefersToChangeAtRunTime) {
  // The two value texts are named in REQUIRED_OBJECTS because sub-objects, too, are made only when
  // something refers to them. The references also bring in "mode" and "level" as prefixes. The
  // dotted attribute "enum_values.name" names the text object, not the parameter.
  const std::string path = Write("texts.model", R"(<MODEL>
  <REQUIRED_OBJECTS object_ids="mode.enum_values;level.value_format"/>
  <PARAM id="mode" type="enumeration" enum_values="a;b" enum_values.name="Modes"/>
  <PARAM id="level" max="10" value_format="0.2"/>
</MODEL>)");
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  ASSERT_TRUE(factory.Parse(path.c_str(), true));
  auto* mode = GetParamObjectById(model.GetObjectsDictionary(), "mode");
  auto* modes = GetStringObjectById(model.GetObjectsDictionary(), "mode.enum_values");
  auto* level = GetParamObjectById(model.GetObjectsDictionary(), "level");
  auto* format = GetStringObjectById(model.GetObjectsDictionary(), "level.value_format");
  ASSERT_TRUE(mode && modes && level && format);
  EXPECT_STREQ(modes->GetValue(), "a;b");
  EXPECT_STREQ(modes->GetInfo().GetName(), "Modes");
  EXPECT_EQ(mode->GetInfo().GetMax(), 1);
  // A new list is taken over at once: three texts move the maximum from 1 to 2. Index 2 below
  // exists only after this change.
  modes->SetValue("x;y;z");
  EXPECT_EQ(mode->GetInfo().GetMax(), 2);
  mode->SetValue(2);
  std::unique_ptr<char[]> text(mode->GetValueAsText());
  EXPECT_STREQ(text.get(), "z");
  EXPECT_STREQ(format->GetValue(), "0.2");
  level->SetValue(1.5);
  std::unique_ptr<char[]> before(level->GetValueAsText());
  EXPECT_STREQ(before.get(), "1.50");
  // The value stays 1.5 and only its format changes, so the text goes from "1.50" to "1.500".
  format->SetValue("0.3");
  std::unique_ptr<char[]> after(level->GetValueAsText());
  EXPECT_STREQ(after.get(), "1.500");
}

TEST_F(CFactoryFixture, AxisPrefixesNameTheSubObjects) {
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // No file is read in this test, so the reference that a first pass would record is entered by
  // hand.
  model.GetReferencedIdentifiers().Expose("graph.x_enum_values");
  Containers::CNamedAttributes attributes;
  attributes.SetAttribute("id", "graph");
  attributes.SetAttribute("x_type", "enumeration");
  attributes.SetAttribute("x_enum_values", "low;mid;high");
  attributes.SetAttribute("enum_values", "ignored");
  DataModel::Objects::CParamInfo axis;
  // With the prefix "x_" the type and the texts come from x_type and x_enum_values, so three texts
  // give a maximum of 2. The plain enum_values attribute is passed over. The prefix stays in the
  // name of the sub-object, as "graph.x_enum_values".
  EXPECT_TRUE(factory.ReadParamDescription(axis, attributes, "x_"));
  EXPECT_EQ(axis.GetMax(), 2);
  auto* names = GetStringObjectById(model.GetObjectsDictionary(), "graph.x_enum_values");
  ASSERT_TRUE(names);
  EXPECT_STREQ(names->GetValue(), "low;mid;high");
  EXPECT_EQ(model.GetObjectsDictionary().GetObject("graph.enum_values"), nullptr);
  model.Reset();  // the value texts stop following the axis before it goes
}

}  // namespace

namespace {

// A loader class the object registry makes for the loader interface.
class CTestLoader : public DataModel::Objects::IDynamicPropertyValueLoader {
 public:
  static constexpr const char* ClassId = "{5C0A7E61-3D11-4B2E-9A0C-6F1B2D3E4F50}";
  // Null is enough, since the test only has loaders created and destroyed and never loads a value.
  DataModel::Objects::IDynamicPropertyValue* LoadValue(const char*) override { return nullptr; }
};
// Registration happens while the globals are initialized, before the tests run. The result is kept
// so that the test can rule out a failed registration first.
const bool kLoaderRegistered = Runtime::RegisterObjectFactory(
    CTestLoader::ClassId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId,
    &Runtime::TObjectFactory<CTestLoader, DataModel::Objects::IDynamicPropertyValueLoader>::Instance());

TEST_F(CFactoryFixture, LoadFileTypesMakeTheirLoadersAndLongAttributesStayWhole) {
  ASSERT_TRUE(kLoaderRegistered);
  // Longer than the 65535 characters a 16-bit length can express, so a shortened identifier would
  // be noticed.
  const std::string longId(70000, 'q');
  // A 1 followed by 300 zeros is 10^300, long as a text but still within the range of a double.
  const std::string digits = "1" + std::string(300, '0');
  const std::string path =
      Write("loaders.model",
            "<MODEL>\n<PROPERTY id=\"sample\" load_file_types=\"*.wav;*.*\" "
            "wav_file_loader=\"" +
                std::string(CTestLoader::ClassId) + "\" ANY_file_loader=\"" + CTestLoader::ClassId +
                "\"/>\n<PARAM id=\"" + longId + "\" max=\"" + digits + "\"/>\n<PARAM id=\"copy\" max=\"" +
                digits + "\"/>\n<PARAM_LINK from=\"" + longId + "\" to=\"copy\"/>\n</MODEL>\n");
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  ASSERT_TRUE(factory.Parse(path.c_str(), false)) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.lines.empty());
  auto* sample = FindObjectOrReport<ICaptureCustomProperty>(model.GetObjectsDictionary(), "sample", true);
  ASSERT_TRUE(sample);
  const auto* metadata = sample->GetInfo().GetMetadataFactory();
  ASSERT_TRUE(metadata);
  // The metadata entries carry the same names as the attributes that declared the loaders.
  for (const char* entry : {"wav_file_loader", "ANY_file_loader"}) {
    void* loader =
        metadata->CreateObject(entry, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId, nullptr);
    EXPECT_NE(loader, nullptr) << entry;
    metadata->DestroyObject(loader, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId);
  }
  // The identifier is kept whole and the 301-digit maximum read as the number it is.
  auto* source = GetParamObjectById(model.GetObjectsDictionary(), longId.c_str());
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetInfo().GetMax(), std::strtod(digits.c_str(), nullptr));
  // The link names its source by the same long identifier, so the 5 arrives at "copy" only if both
  // places kept it whole.
  source->SetValue(5);
  EXPECT_EQ(GetParamObjectById(model.GetObjectsDictionary(), "copy")->GetValue(), 5);
}

}  // namespace
