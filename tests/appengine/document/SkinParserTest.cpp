// The parser's own services: handler tables, messages of the reader, what a parse
// leaves behind, number and path attributes, recording, contexts and the script hook.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "SkinTestSupport.h"
#include "appengine/document/SkinParserToXmlString.h"
#include "appengine/document/TemplateParser.h"
#include "testing/SpecialFiles.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace skinParserTest {

namespace {

using namespace Wexel::AppEngine;
using Wexel::Containers::CNamedAttributes;
using Wexel::Containers::IConstNamedAttributes;
using WexelTest::CLocatingLog;
using WexelTest::CStreamRecorder;

// Feeds small skins to the parser and compares what the parse returns, which lines the log holds
// and which elements reached the handlers. The recording parser writes one line for each begin and
// each end, so the expected streams show variables, templates, repeats and includes already
// carried out. Stream and log both accumulate, so a test that parses twice with one parser clears
// them in between or expects both results. The later groups push the parser over its bounds on
// depth, elements, text and work, and check how the parse ends or goes on.
std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexel-skin-XXXXXX").string();
  // mkdtemp replaces the X characters inside the buffer it is given, so the pattern must be a
  // writable string and holds the real path afterwards. A failure gives an empty string.
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Removes the folder in the destructor, so a test that leaves early through ASSERT or GTEST_SKIP
// still cleans up. The path has no slash at its end.
struct CTempFolder {
  CTempFolder() : path(TempFolder()) {}
  ~CTempFolder() { std::filesystem::remove_all(path); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Folders named inside name must exist already.
    std::ofstream(path + "/" + name) << text;
    return path + "/" + name;
  }
  std::string path;
};

// Makes handler ownership visible: the counter rises when the parser deletes the handler, whether
// because it was refused or because another one replaced it.
class CDestroyCounting : public CSkinParser::EndHandler {
 public:
  explicit CDestroyCounting(int& destroyed) : m_destroyed(destroyed) {}
  ~CDestroyCounting() override { ++m_destroyed; }
  bool Execute() override { return true; }

 private:
  // The counter must be alive when the handler dies. In the test both handlers are gone before the
  // function ends: one at its refusal, one at its replacement.
  int& m_destroyed;
};

TEST(SkinParser, HandlersReplaceAndUnknownElementsAreSkipped) {
  CLocatingLog log(true);
  CSkinParser parser(&log);
  log.Attach(&parser);
  std::string calls;
  // The comma expression appends to calls and then returns true. The next registration under the
  // same name replaces this handler, so "first" must not show up in calls.
  parser.RegisterBeginElementHandler("A",
                                     [&](const IConstNamedAttributes&) { return calls += "first", true; });
  parser.RegisterBeginElementHandler("A", [&](const IConstNamedAttributes& a) {
    calls += std::string("second:") + a.GetAttribute("x");
    return true;
  });
  int destroyed = 0;
  // A null name is refused, but the parser has taken the handler over all the same and deletes it:
  // the count is 1 right after the call.
  EXPECT_FALSE(parser.RegisterEndElementHandler(nullptr, new CDestroyCounting(destroyed)));
  EXPECT_EQ(destroyed, 1);
  parser.RegisterEndElementHandler("A", new CDestroyCounting(destroyed));
  // Replacing the end handler deletes the counting one, which brings the count to 2. The false
  // returned here is what makes the coming parse fail.
  parser.RegisterEndElementHandler("A", [] { return false; });
  EXPECT_EQ(destroyed, 2);

  // The unknown ROOT and B are only reported as info and do not fail a parse, as the second parse
  // below shows; the false comes from the end handler of A.
  EXPECT_FALSE(parser.ParseString("<ROOT><A x=\"1\"/><B/></ROOT>"));
  EXPECT_EQ(calls, "second:1");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"info :1: Skipping 'ROOT': unknown tag",
                                                 "info :1: Skipping 'B': unknown tag"}));

  // Resetting drops the loaders' handlers but keeps the preprocessor's elements.
  log.lines.clear();
  // A is unknown after this, so its failing end handler no longer runs and the same kind of skin
  // parses with true. VARIABLE leaves no line, so it is still handled.
  parser.ResetElementHandlers();
  EXPECT_TRUE(parser.ParseString("<ROOT><VARIABLE id=\"v\" value=\"1\"/><A/></ROOT>"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"info :1: Skipping 'ROOT': unknown tag",
                                                 "info :1: Skipping 'A': unknown tag"}));
}

TEST(SkinParser, MissingFileAndWhatAParseLeavesBehind) {
  CTempFolder folder;
  CLocatingLog log;
  CStreamRecorder parser(&log);
  const std::string missing = folder.path + "/late.xml";
  EXPECT_FALSE(parser.ParseFile(missing.c_str()));
  EXPECT_EQ(log.lines, std::vector<std::string>{"error " + missing + ": file does not exist"});

  // The answer is kept: a file created afterwards under that path stays unseen.
  folder.Write("late.xml", "<SKIN/>");
  EXPECT_FALSE(parser.ParseFile(missing.c_str()));
  // An existing folder does not count as a file.
  EXPECT_FALSE(parser.FileExists(folder.path.c_str()));

  // A failed parse leaves no variable, definition or template for the next one.
  const std::string skin = folder.Write("defs.xml",
                                        "<SKIN><VARIABLE id=\"V\" value=\"1\"/>"
                                        "<DEFINE><D base_type=\"E\"/></DEFINE>"
                                        "<TEMPLATE id=\"T\"><X/></TEMPLATE><BROKEN></SKIN>");
  // BROKEN is never closed, so the reader stops at the end tag of SKIN. By then the variable, the
  // definition and the template have all been taken in.
  EXPECT_FALSE(parser.ParseFile(skin.c_str()));
  parser.ClearStream();
  // One probe for each leftover: $V$ stays as written because the variable is gone, and D and T
  // arrive as plain elements instead of being replaced or expanded.
  EXPECT_TRUE(parser.ParseString("<R v=\"$V$\"><D/><T/></R>"));
  EXPECT_EQ(parser.stream, "R v=$V$\n  D\n  /D\n  T\n  /T\n/R\n");
  EXPECT_EQ(parser.GetVariable("_FILE_"), nullptr);
  EXPECT_STREQ(parser.GetBaseDirectory(), "");
}

// A parse stopped by the reader inside a paused template, a local variable's scope, an
// open REPEAT and a content recording leaves nothing that the next parse would replay.
TEST(SkinParser, NextParseStartsCleanAfterAFatalError) {
  CLocatingLog log;
  CStreamRecorder parser(&log);
  parser.RegisterBeginElementHandler("COLLECTION", [&](const IConstNamedAttributes&) {
    // The argument is only a mark naming who records; EndRecording hands it back through its out
    // parameter.
    parser.BeginRecording(&parser);
    return true;
  });
  // The order of nesting matters: T pauses at its inner content with TAIL still to come, L is in
  // scope inside G, COLLECTION starts recording and the REPEAT is open when the undefined entity
  // stops the reader.
  EXPECT_FALSE(parser.ParseString(
      "<SKIN><TEMPLATE id=\"T\"><OPEN/><TEMPLATE_INNER_CONTENT/><TAIL/></TEMPLATE>"
      "<G><LOCAL_VARIABLE id=\"L\" value=\"1\"/><T><COLLECTION><REPEAT count=\"2\"><IN/>&broken;"));
  parser.ClearStream();
  log.lines.clear();
  // T is a plain element again, $L$ has no value, and IN comes through once and at once, neither
  // repeated nor swallowed by the old recording.
  EXPECT_TRUE(parser.ParseString("<SKIN><T l=\"$L$\"/><IN/></SKIN>"));
  EXPECT_EQ(parser.stream, "SKIN\n  T l=$L$\n  /T\n  IN\n  /IN\n/SKIN\n");
  // Starts out non-null so that the null expected below proves that EndRecording wrote it.
  void* owner = &log;
  EXPECT_EQ(parser.EndRecording(&owner), nullptr);
  EXPECT_EQ(owner, nullptr);
}

TEST(SkinParser, RecordedContentReplaysIntoAnotherHandler) {
  CLocatingLog log;
  CSkinParser parser(&log);
  std::unique_ptr<IParsedTemplate> recorded;
  void* owner = nullptr;
  parser.RegisterBeginElementHandler("COLLECTION", [&](const IConstNamedAttributes&) {
    // The address of recorded serves as the owner mark and is compared below; the pointer itself
    // is still null at this moment.
    parser.BeginRecording(&recorded);
    return true;
  });
  parser.RegisterEndElementHandler("COLLECTION", [&] {
    // EndRecording gives the recorded template to the caller, who has to delete it; the unique_ptr
    // does that here.
    recorded.reset(parser.EndRecording(&owner));
    return true;
  });
  EXPECT_TRUE(parser.ParseString(
      "<SKIN><VARIABLE id=\"V\" value=\"v\"/><COLLECTION><ITEM a=\"$V$\"><SUB/></ITEM></COLLECTION></SKIN>"));
  EXPECT_EQ(owner, &recorded);
  ASSERT_NE(recorded, nullptr);
  CStreamRecorder replay(&log);
  std::unique_ptr<IParsedTemplateInstance> instance(recorded->CreateInstance(nullptr, &replay));
  EXPECT_TRUE(instance->Play());
  // The replaying parser never saw the VARIABLE element, so the value v came along with the
  // recording.
  EXPECT_EQ(replay.stream, "ITEM a=v\n  SUB\n  /SUB\n/ITEM\n");
}

TEST(SkinParser, ContextCopiedDuringAParseServesALaterOne) {
  CLocatingLog log;
  CStreamRecorder first(&log);
  std::unique_ptr<CSkinParserContext> context;
  first.RegisterBeginElementHandler("SAVE", [&](const IConstNamedAttributes&) {
    // SAVE stands last in the skin, so the copy made here already includes the variable, the
    // definition and the template before it.
    context.reset(first.CopyContext(CSkinParserContext::kCopyLocation | CSkinParserContext::kCopyVariables |
                                    CSkinParserContext::kCopyTemplates |
                                    CSkinParserContext::kCopyDefinitions));
    return true;
  });
  first.SetBaseDirectory("/skins/a");
  EXPECT_TRUE(
      first.ParseString("<SKIN><VARIABLE id=\"V\" value=\"v\"/><DEFINE><D base_type=\"E\" d=\"1\"/></DEFINE>"
                        "<TEMPLATE id=\"T\" p=\"x\"><X p=\"$p$\"/></TEMPLATE><SAVE/></SKIN>"));
  ASSERT_NE(context, nullptr);
  // The base directory was set without a slash at the end; the parser adds one, so that file names
  // can be appended directly.
  EXPECT_STREQ(context->m_baseFolder.CStr(), "/skins/a/");

  CStreamRecorder second(&log);
  second.SetContext(*context);
  // The context is destroyed before the parse, which shows that the second parser keeps what it
  // needs and does not refer back to it.
  context.reset();
  EXPECT_TRUE(second.ParseString("<R v=\"$V$\"><D/><T/></R>"));
  // D turns into its base type E and brings its own attributes along. T expands to X, and $p$
  // takes the template's default x because the use gives no value.
  EXPECT_EQ(second.stream, "R v=v\n  E base_type=E d=1\n  /E\n  X p=x\n  /X\n/R\n");

  // Without the flags nothing is copied.
  std::unique_ptr<CSkinParserContext> empty(second.CopyContext(0));
  EXPECT_EQ(empty->m_variables.GetCount(), 0);
  EXPECT_TRUE(empty->m_baseFolder.IsEmpty());
}

// Builds a locale whose decimal separator is a comma into folder; false when the system cannot.
bool BuildCommaLocale(const std::string& folder) {
  // The shell redirections keep localedef's messages out of the test output; only its exit status
  // counts.
  const std::string command = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
  // An empty folder means that no temporary folder could be made. The command is not run then,
  // since it would write to a path directly under the root.
  return !folder.empty() && std::system(command.c_str()) == 0;
}

TEST(SkinParser, NumbersIgnoreTheProcessLocaleWhichStaysAsTheHostSetIt) {
  CTempFolder locales;
  if (!BuildCommaLocale(locales.path)) GTEST_SKIP() << "no comma locale can be built here";
  // The XML reader is loaded first: a library behind it makes a locale as it loads, and the C
  // library would keep a copy of this test's LOCPATH for the process.
  {
    CLocatingLog quiet;
    CStreamRecorder first(&quiet);
    ASSERT_TRUE(first.ParseString("<SKIN/>"));
  }
  ::setenv("LOCPATH", locales.path.c_str(), 1);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "comma locale not loadable";
  // With a comma as separator, strtod stops at the dot in 0.5 and returns 0, so this proves that
  // the test would notice a parser reading numbers in the host's locale.
  ASSERT_EQ(std::strtod("0.5", nullptr), 0.0);  // the host's locale is really in force

  CLocatingLog log;
  CStreamRecorder parser(&log);
  double half = 0;
  double handlerRead = 0;
  parser.RegisterBeginElementHandler("NUM", [&](const IConstNamedAttributes& a) {
    // Plain strtod on purpose: it follows the current locale and would give 0 here if the parser
    // did not put a classic one in force around its handlers.
    handlerRead = std::strtod(a.GetAttribute("v"), nullptr);
    return parser.GetFormulaDoubleAttribute(a, "v", &half);
  });
  parser.RegisterEndElementHandler("NUM", [] { return true; });
  EXPECT_TRUE(parser.ParseString(
      "<SKIN><VARIABLE id=\"Q\" formula=\"1/4\"/><VARIABLE id=\"T\" formula=\"0.5*0.25+0.1\"/>"
      "<NUM v=\"0.5\"/><OUT q=\"$Q$\" t=\"$T$\"/></SKIN>"));
  // A null locale only asks for the current name. It is copied into a string because the next
  // setlocale call may overwrite the buffer.
  const std::string during = std::setlocale(LC_ALL, nullptr);
  // Put back before the expectations, so that comparisons, messages and later tests of this
  // process run in the classic locale.
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
  EXPECT_EQ(during, "de_DE.UTF-8");
  EXPECT_EQ(half, 0.5);
  EXPECT_EQ(handlerRead, 0.5);  // handlers read classic numbers on the parsing thread
  // 1/4 gives exactly 0.25. The second formula is 0.125 + 0.1, and 0.225 has no exact binary form,
  // so the written digits show the nearest double.
  EXPECT_EQ(parser.stream, "SKIN\n  OUT q=0.25 t=0.22500000000000000555\n  /OUT\n/SKIN\n");
}

struct CNumberCase {
  const char* text;
  bool result;
  double real;  // value after GetFormulaDoubleAttribute, starting from -1
  int integer;  // value after GetFormulaIntAttribute
};

TEST(SkinParser, FormulaNumberAttributes) {
  // An integer read cuts toward zero, so 7/2 gives 3 and -7/2 gives -3. Dividing by zero yields
  // infinity as a real and the largest int as an integer. An empty text succeeds: the real keeps
  // its -1 while the integer becomes 0. After a failure the real is untouched, but the integer may
  // still be written, as 3 for "3(".
  const CNumberCase cases[] = {
      {"2*3", true, 6, 6},
      {"0.5", true, 0.5, 0},
      {"7/2", true, 3.5, 3},
      {"-7/2", true, -3.5, -3},
      {"12", true, 12, 12},
      {"", true, -1, 0},
      {"1/0", true, HUGE_VAL, INT_MAX},
      {"(2", false, -1, 0},
      {"3(", false, -1, 3},
  };
  for (const CNumberCase& c : cases) {
    CLocatingLog log;
    CSkinParser parser(&log);
    log.Attach(&parser);
    // Both outputs start at -1, a value that no valid case yields, so an output left alone differs
    // from one set to 0.
    double real = -1;
    int integer = -1;
    bool realOk = false;
    bool intOk = false;
    parser.RegisterBeginElementHandler("NUM", [&](const IConstNamedAttributes& a) {
      realOk = parser.GetFormulaDoubleAttribute(a, "v", &real);
      intOk = parser.GetFormulaIntAttribute(a, "v", &integer);
      return true;
    });
    parser.ParseString(("<SKIN>\n<NUM v=\"" + std::string(c.text) + "\"/></SKIN>").c_str());
    EXPECT_EQ(realOk, c.result) << c.text;
    EXPECT_EQ(intOk, c.result) << c.text;
    EXPECT_EQ(real, c.real) << c.text;
    EXPECT_EQ(integer, c.integer) << c.text;
    if (!c.result) {
      const std::string message = std::string("error :2: Line 2:'") + c.text + "' is an invalid formula.";
      // Read twice at one place: told once.
      EXPECT_EQ(log.lines, (std::vector<std::string>{message})) << c.text;
    }
  }
}

TEST(SkinParser, StateAndMaskImageLookups) {
  CTempFolder folder;
  // These files decide the lookups below: hover exists as a file only, pressed as an attribute
  // only, and focus as neither.
  for (const char* name : {"image.png", "image_hover.png", "image_mouse_mask.png", "other_mask.png"})
    folder.Write(name, "x");
  CLocatingLog log;
  CSkinParser parser(&log);
  parser.SetBaseDirectory(folder.path.c_str());
  CNamedAttributes a;
  a.SetAttribute("image", "image.png");
  a.SetAttribute("image_pressed", "sub/../pressed.png");
  a.SetAttribute("other", "other.png");
  // The lookups return an array that the caller owns. The lambda frees it after copying the text
  // and shows a null result as "(null)".
  auto text = [](char* path) {
    std::string result = path ? path : "(null)";
    delete[] path;
    return result;
  };
  const std::string base = folder.path + "/";
  // The attribute image_pressed wins. Its path is cleaned of sub/.. and taken as it stands,
  // although no pressed.png exists in the folder.
  EXPECT_EQ(text(parser.GetPathAttributeFromParts(a, {"image", "_pressed"})), base + "pressed.png");
  // There is no image_hover attribute, so the suffix goes into the file name before the extension,
  // and the file found there is used.
  EXPECT_EQ(text(parser.GetPathAttributeFromParts(a, {"image", "_hover"})), base + "image_hover.png");
  // With neither an attribute nor a file for the suffix, the plain image is the answer. Without
  // even the base attribute, as for none, the answer is null.
  EXPECT_EQ(text(parser.GetPathAttributeFromParts(a, {"image", "_focus"})), base + "image.png");
  EXPECT_EQ(text(parser.GetPathAttributeFromParts(a, {"none", "_focus"})), "(null)");
  // The file with both suffixes exists for image. For other only the one with _mask does, so the
  // lookup falls back to the name without _mouse.
  EXPECT_EQ(text(parser.GetPathAttributeWithSuffixes(a, {"image"}, {"_mouse", "_mask"})),
            base + "image_mouse_mask.png");
  EXPECT_EQ(text(parser.GetPathAttributeWithSuffixes(a, {"other"}, {"_mouse", "_mask"})),
            base + "other_mask.png");
  // The first suffix finds neither attribute nor file, so the second is appended. The result is
  // returned even though image_x.png does not exist.
  EXPECT_EQ(text(parser.GetPathAttribute(a, "image", "_missing", "_x")), base + "image_x.png");
  EXPECT_EQ(text(parser.GetPathAttribute(a, "image", "_pressed")), base + "pressed.png");
}

TEST(SkinParser, ToXmlStringWritesUnhandledElementsOneTagPerLine) {
  // The recorder is driven by hand, without any XML: whatever lies between BeginDefinition and
  // EndDefinition becomes the template found by the id attribute, here svg.
  CTemplateParser recorder("", "", nullptr);
  CNamedAttributes id;
  id.SetAttribute("id", "svg");
  recorder.BeginDefinition(id);
  CNamedAttributes svg;
  svg.SetAttribute("width", "10");
  recorder.RecordBeginElement("svg", svg);
  CNamedAttributes path;
  // Holds each character that an attribute value has to escape, plus a finished character
  // reference. The lone ampersand becomes &amp;, the tab becomes &#x09;, and &#x41; passes through
  // unchanged.
  path.SetAttribute("d", "M0 0 \"<&>'\t&#x41;");
  recorder.RecordBeginElement("path", path);
  recorder.RecordEndElement("path");
  recorder.RecordEndElement("svg");
  recorder.EndDefinition();

  CLocatingLog log(true);
  CSkinParserToXmlString writer(&log);
  std::unique_ptr<IParsedTemplateInstance> instance(
      recorder.GetTemplatesMap()->FindTemplate("svg")->CreateInstance(nullptr, &writer));
  EXPECT_TRUE(instance->Play());
  EXPECT_STREQ(
      writer.GetText(),
      "<svg width=\"10\">\n<path d=\"M0 0 &quot;&lt;&amp;&gt;&apos;&#x09;&#x41;\">\n</path>\n</svg>\n");
  EXPECT_EQ(log.lines.size(), 2u);  // each written element is also reported as skipped

  // Over a whole parse the preprocessing elements are carried out, not written.
  CSkinParserToXmlString parsed(nullptr);
  EXPECT_TRUE(
      parsed.ParseString("<svg><VARIABLE id=\"c\" value=\"red\"/><REPEAT count=\"2\"><path fill=\"$c$\" "
                         "i=\"$index$\"/></REPEAT></svg>"));
  const std::string text = parsed.GetText();
  // The order of attributes in a repeated element is not fixed, so both orders of fill and i are
  // accepted.
  const bool either =
      text == "<svg>\n<path fill=\"red\" i=\"0\">\n</path>\n<path fill=\"red\" i=\"1\">\n</path>\n</svg>\n" ||
      text == "<svg>\n<path i=\"0\" fill=\"red\">\n</path>\n<path i=\"1\" fill=\"red\">\n</path>\n</svg>\n";
  EXPECT_TRUE(either) << text;
}

// Writes its calls into the factory's string, so that the test can read them without holding the
// engine.
class CFakeEngine : public IAppScriptEngine {
 public:
  explicit CFakeEngine(std::string& calls) : m_calls(calls) {}
  void Disconnect() override {}
  bool AddScriptFile(const char* path, Wexel::Core::IMessageLog*) override {
    // Only the file name is kept, which leaves the folder that the parser puts in front out of the
    // comparison.
    m_calls += std::string("file:") + std::filesystem::path(path).filename().string() + ";";
    return true;
  }
  bool Build(Wexel::Core::IMessageLog*) override {
    m_calls += "build;";
    return true;
  }
  bool EvaluateToString(const char* expression, char** out, Wexel::Core::IMessageLog* log) override {
    // The one expression that fails: it reports through the log it was given and leaves out
    // untouched.
    if (std::string(expression) == "fail") {
      log->Log(0, "script failed", 0);
      return false;
    }
    *out = Wexel::Core::DuplicateCString((std::string("=") + expression).c_str());
    return true;
  }

 private:
  std::string& m_calls;
};

class CFakeFactory : public IAppScriptEngineFactory {
 public:
  IAppScriptEngine* CreateScriptEngine() override {
    ++created;
    return new CFakeEngine(calls);
  }
  std::string calls;
  int created = 0;
};

TEST(SkinParser, BuildTimeScriptsRunThroughTheEngineFactory) {
  const char* skin =
      "<SKIN build_time_script_include=\"scripts/build.as\"><VARIABLE id=\"S\" script=\"1+1\"/>"
      "<VARIABLE id=\"F\" script=\"fail\"/><OUT s=\"$S$\" f=\"$F$\"/></SKIN>";
  CLocatingLog log;
  CStreamRecorder parser(&log);
  log.Attach(&parser);
  parser.SetRootElementName("SKIN");
  parser.SetBaseDirectory("/skins");
  CFakeFactory factory;
  parser.SetScriptEngineFactory(&factory);
  // Only the variable F fails the parse. The rest of the skin is still read, so S and OUT are
  // checked as well.
  EXPECT_FALSE(parser.ParseString(skin));
  // One engine serves the included script and both expressions, and the script file is added
  // before the build.
  EXPECT_EQ(factory.created, 1);
  EXPECT_EQ(factory.calls, "file:build.as;build;");
  // The fake result for 1+1 is "=1+1", hence the two equals signs after s. F has no value and
  // stays as written. The recorder lists attributes by name, so f comes before s.
  EXPECT_EQ(parser.stream,
            "SKIN build_time_script_include=scripts/build.as\n  OUT f=$F$ s==1+1\n  /OUT\n/SKIN\n");
  EXPECT_EQ(log.lines, std::vector<std::string>{"error :1: script failed"});

  // Without a factory both uses are refused with a clear error.
  CLocatingLog refusedLog;
  CStreamRecorder refused(&refusedLog);
  refusedLog.Attach(&refused);
  refused.SetRootElementName("SKIN");
  refused.SetBaseDirectory("/skins");
  // The missing factory does not stop the parse at the first use: the include and both script
  // variables get an error of their own.
  EXPECT_FALSE(refused.ParseString(skin));
  EXPECT_EQ(refusedLog.lines,
            (std::vector<std::string>{
                "error :1: /skins/scripts/build.as: build-time scripts need the script engine, which is not "
                "available",
                "error :1: S: script variables need the script engine, which is not available",
                "error :1: F: script variables need the script engine, which is not available"}));
}

TEST(SkinParser, TemplateRecursionStopsAt128Instances) {
  CLocatingLog log;
  CStreamRecorder parser(&log);
  log.Attach(&parser);
  // LOOP plays NODE and then itself, so each instance adds one NODE. The limit ends the chain, and
  // although its line is only a warning, the parse returns false.
  EXPECT_FALSE(
      parser.ParseString("<SKIN><TEMPLATE id=\"LOOP\"><NODE/><LOOP/></TEMPLATE><LOOP/><AFTER/></SKIN>"));
  std::size_t nodes = 0;
  // The end line /NODE contains the same text. Only a match with a space before it is a begin
  // line, so each instance counts once.
  for (std::size_t at = parser.stream.find("NODE\n"); at != std::string::npos;
       at = parser.stream.find("NODE\n", at + 1))
    if (parser.stream[at - 1] == ' ') ++nodes;
  EXPECT_EQ(nodes, 128u);
  EXPECT_NE(parser.stream.find("  AFTER\n  /AFTER\n/SKIN\n"), std::string::npos);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{
                "warning :1: Recursion detected: 'LOOP' has been recursively instantiated more than 128 "
                "times."});
}

TEST(SkinParser, RepeatCapIsConfigurable) {
  CLocatingLog log;
  CStreamRecorder parser(&log);
  log.Attach(&parser);
  // The cap itself is still allowed: two repetitions play, while a list of three entries is
  // refused as a whole instead of being cut to two.
  parser.SetMaxRepeatCount(2);
  EXPECT_TRUE(parser.ParseString("<SKIN><REPEAT count=\"2\"><A/></REPEAT></SKIN>"));
  EXPECT_FALSE(parser.ParseString("<SKIN><REPEAT index_list=\"a;b;c\"><B/></REPEAT></SKIN>"));
  // The stream is not cleared between the parses, so it holds the output of both.
  EXPECT_EQ(parser.stream, "SKIN\n  A\n  /A\n  A\n  /A\n/SKIN\nSKIN\n/SKIN\n");
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"error :1: REPEAT: 3 repetitions exceed the limit of 2; nothing is "
                                     "repeated"});
}

// The text of an external entity is never read: the document reads on as if it were empty, with
// one error naming the entity.
TEST(SkinParser, ExternalEntityYieldsNoContent) {
  std::ifstream hostFile("/etc/hostname");
  std::string host;
  std::getline(hostFile, host);
  // An empty name could not be searched for: find with an empty string matches at position 0, and
  // the last expectation would fail.
  if (host.empty()) GTEST_SKIP() << "no /etc/hostname to hide";
  CLocatingLog log;
  CStreamRecorder parser(&log);
  log.Attach(&parser);
  EXPECT_FALSE(parser.ParseFile((WexelTest::SkinDataFolder() + "/entity.xml").c_str()));
  EXPECT_EQ(parser.stream, "SKIN\n  A\n  /A\n/SKIN\n");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("external entity '/etc/hostname' is not read"), std::string::npos)
      << log.lines[0];
  EXPECT_EQ(log.lines[0].find(host), std::string::npos);
}

}  // namespace

namespace {

// Each definition is based on the one before it, so using the last one goes through n levels down
// to LEAF. n must be at least 1. With 600, the levels D599 to D88 make 512, and D87 is the one
// refused.
std::string DefinitionChain(int n) {
  std::string skin = "<SKIN><DEFINE><D0 base_type=\"LEAF\"/>";
  for (int i = 1; i < n; ++i)
    skin += "<D" + std::to_string(i) + " base_type=\"D" + std::to_string(i - 1) + "\"/>";
  return skin + "</DEFINE><D" + std::to_string(n - 1) + "/><AFTER/></SKIN>";
}

// The same chain as templates: each plays the one before it, so the nesting is again n deep and a
// chain of 600 stops at D87 too.
std::string TemplateChain(int n) {
  std::string skin = "<SKIN><TEMPLATE id=\"D0\"><LEAF/></TEMPLATE>";
  for (int i = 1; i < n; ++i)
    skin += "<TEMPLATE id=\"D" + std::to_string(i) + "\"><D" + std::to_string(i - 1) + "/></TEMPLATE>";
  return skin + "<D" + std::to_string(n - 1) + "/><AFTER/></SKIN>";
}

// A count of 1 keeps the number of elements small, so that only the depth grows.
std::string RepeatChain(int n) {
  std::string skin = "<SKIN>";
  for (int i = 0; i < n; ++i) skin += "<REPEAT count=\"1\">";
  skin += "<LEAF/>";
  for (int i = 0; i < n; ++i) skin += "</REPEAT>";
  return skin + "<AFTER/></SKIN>";
}

// Each level of nesting costs stack: a skin cannot nest without bound, and the parse
// goes on after the refused element.
TEST(SkinParser, DeepNestingIsRefusedAndTheParseGoesOn) {
  const struct {
    std::string skin;
    bool result;
    // The element named in the single error, or null when the chain is expected to pass without a
    // message.
    const char* refused;
  } cases[] = {
      {DefinitionChain(500), true, nullptr}, {DefinitionChain(600), false, "D87"},
      {TemplateChain(500), true, nullptr},   {TemplateChain(600), false, "D87"},
      {RepeatChain(500), true, nullptr},     {RepeatChain(600), false, "REPEAT"},
  };
  for (const auto& c : cases) {
    CLocatingLog log;
    CStreamRecorder parser(&log);
    // The skins are long, so a failure prints only their first 80 characters.
    EXPECT_EQ(parser.ParseString(c.skin.c_str()), c.result) << c.skin.substr(0, 80);
    const bool leaf = parser.stream.find("LEAF") != std::string::npos;
    EXPECT_EQ(leaf, c.result) << c.skin.substr(0, 80);
    EXPECT_NE(parser.stream.find("  AFTER\n  /AFTER\n/SKIN\n"), std::string::npos);
    if (c.refused) {
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_EQ(log.lines[0],
                std::string("error ") + c.refused +
                    ": templates, repeats and definitions are nested too deeply here; the element is "
                    "ignored");
    } else {
      EXPECT_TRUE(log.lines.empty());
    }
  }
}

// Counts the elements that reach the handlers.
class CCountingParser : public CSkinParser {
 public:
  using CSkinParser::CSkinParser;
  // Counts before the base class handles the element. An element that the reader stops at because
  // of its depth never gets here, so begun ends at the limit.
  bool HandleBeginElement(const char* name, const IConstNamedAttributes& attributes, bool* handled) override {
    ++begun;
    return CSkinParser::HandleBeginElement(name, attributes, handled);
  }
  long begun = 0;
};

// SKIN is the first level, so one ROW less than depth is written: a depth of 3 gives SKIN with two
// nested rows, three elements in all.
std::string NestedRows(int depth) {
  std::string skin = "<SKIN>";
  for (int i = 1; i < depth; ++i) skin += "<ROW>";
  for (int i = 1; i < depth; ++i) skin += "</ROW>";
  return skin + "</SKIN>";
}

// The XML reader's work for each start tag grows with the depth: a document nested deeper than
// the parser reads ends its read at the first element past the depth, whatever follows.
TEST(SkinParser, ADocumentNestedTooDeeplyEndsItsReadThere) {
  const int limit = CSkinParser::kMaxDocumentDepth;
  const struct {
    const char* name;
    std::string skin;
    bool result;
    // Every level holds one element, so the count equals the depth until the limit is reached and
    // stays there for deeper skins. AFTER in the last case is not counted, since nothing is read
    // beyond that point.
    long elements;
  } cases[] = {
      {"as deep as the parser reads", NestedRows(limit), true, limit},
      {"one level deeper", NestedRows(limit + 1), false, limit},
      {"100,000 nested rows", NestedRows(100000), false, limit},
      {"deep rows, then more", "<SKIN>" + NestedRows(limit + 5) + "<AFTER/></SKIN>", false, limit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLocatingLog log;
    CCountingParser parser(&log);
    EXPECT_EQ(parser.ParseString(c.skin.c_str()), c.result);
    EXPECT_EQ(parser.begun, c.elements);
    if (c.result) {
      EXPECT_TRUE(log.lines.empty());
      continue;
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "error line 1: elements nested deeper than " + std::to_string(limit) +
                                " levels; the rest of the file is not read ()");
  }
  // The next parse reads from the top again.
  CLocatingLog log;
  CCountingParser parser(&log);
  EXPECT_FALSE(parser.ParseString(NestedRows(limit + 1).c_str()));
  // The failed parse has counted up to the limit already; without the reset those elements would
  // be added to the three expected next.
  parser.begun = 0;
  EXPECT_TRUE(parser.ParseString(NestedRows(3).c_str()));
  EXPECT_EQ(parser.begun, 3);
}

}  // namespace

namespace {

// Sets an environment variable, or unsets it when value is null, and puts the former state back at
// the end of the scope.
class CScopedVariable {
 public:
  CScopedVariable(const char* name, const char* value) : m_name(name) {
    // Copied before the change, because the pointer from getenv may no longer be valid after
    // setenv or unsetenv.
    if (const char* old = std::getenv(name)) m_old = old;
    // Tells a variable that was unset from one that was empty, since m_old is empty in both cases
    // and the restore differs.
    m_had = std::getenv(name) != nullptr;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~CScopedVariable() {
    if (m_had)
      ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }

 private:
  std::string m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(SkinParser, BuiltInVariablesNameTheLinuxFolders) {
  CTempFolder home;
  CScopedVariable homeVariable("HOME", home.path.c_str());
  // With this variable unset, the configuration is looked for in .config below HOME, which is
  // where the test writes it.
  CScopedVariable config("XDG_CONFIG_HOME", nullptr);
  std::filesystem::create_directories(home.path + "/.config");
  // The text $HOME goes into the file as it is. The parser has to replace it, so the documents
  // path becomes the temporary folder followed by /Papers, which need not exist.
  home.Write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");

  CLocatingLog log;
  CStreamRecorder parser(&log);
  EXPECT_TRUE(parser.ParseString(
      "<SKIN system=\"$_SYSTEM_TYPE_$\" cpu=\"$_PROCESSOR_ARCHITECTURE_$\" docs=\"$_USER_DOCUMENTS_PATH_$\" "
      "programs=\"$_PROGRAM_FILES_PATH_$\" x86=\"$_PROGRAM_FILES_PATH_X86_$\" "
      "x64=\"$_PROGRAM_FILES_PATH_X64_$\"/>"));
  EXPECT_EQ(parser.stream, "SKIN cpu=x64 docs=" + home.path +
                               "/Papers programs=/usr/lib system=Linux x64=/usr/lib x86=/usr/lib\n/SKIN\n");
}

}  // namespace

namespace {

// Templates that each play the previous one twice, and REPEATs nested in each other,
// multiply: the parse stops expanding once it has gone through its element budget.
TEST(SkinParser, MultiplyingExpansionsStopAtTheElementBudget) {
  // T0 holds one X and every further template doubles it, so T39 would play 2^39 of them, over 500
  // billion. No template contains itself, so the recursion limit does not apply.
  std::string doubling = "<SKIN><TEMPLATE id=\"T0\"><X/></TEMPLATE>";
  for (int i = 1; i < 40; ++i) {
    const std::string previous = "<T" + std::to_string(i - 1) + "/>";
    doubling += "<TEMPLATE id=\"T" + std::to_string(i) + "\">" + previous + previous + "</TEMPLATE>";
  }
  doubling += "<T39/><AFTER/></SKIN>";
  // Three levels of 9000 would make 729 billion elements, with each REPEAT count and the depth
  // being small.
  const std::string repeats =
      "<SKIN><REPEAT count=\"9000\"><REPEAT count=\"9000\"><REPEAT "
      "count=\"9000\"><X/></REPEAT></REPEAT></REPEAT>"
      "<AFTER/></SKIN>";
  for (const std::string& skin : {doubling, repeats}) {
    CLocatingLog log;
    CStreamRecorder parser(&log);
    parser.SetMaxElementCount(5000);
    EXPECT_FALSE(parser.ParseString(skin.c_str()));
    const auto lines = std::count(parser.stream.begin(), parser.stream.end(), '\n');
    // Each element writes a begin and an end line, so 5000 elements make about 10,000 lines. The
    // bound leaves room for another 100 elements, such as those read after the budget ran out.
    EXPECT_LT(lines, 2 * 5100);
    EXPECT_NE(parser.stream.find("  AFTER\n  /AFTER\n/SKIN\n"), std::string::npos);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"error The skin expands to more than 5000 elements; templates, "
                                       "repeats and includes are no longer expanded"});
  }
}

}  // namespace

namespace {

// Variable v0 has 16 bytes and every level repeats the previous variable copies times, so v5 with
// 8 copies has 16 * 8^5 = 524,288 bytes. Variable number i stands on line i + 2. SKIN is left open
// for the caller to close.
std::string Multiplying(const std::string& element, int levels, int copies) {
  std::string skin = "<SKIN>\n<VARIABLE id=\"v0\" value=\"xxxxxxxxxxxxxxxx\"/>\n";
  for (int i = 1; i <= levels; ++i) {
    std::string value;
    for (int c = 0; c < copies; ++c) value += "$v" + std::to_string(i - 1) + "$";
    skin += "<" + element + " id=\"v" + std::to_string(i) + "\" value=\"" + value + "\"/>\n";
  }
  return skin;
}

// Variables made of variables, and template parameters passed on doubled, multiply the
// text at every level; REPEATs multiply the work of every element they hold. Each stops
// at its bound with an error naming the file and the line, and the parse goes on.
TEST(SkinParser, VariableExpansionIsBoundedInSizeAndWork) {
  std::string params = "<SKIN>\n<TEMPLATE id=\"T0\" p=\"\"><X v=\"$p$\"/></TEMPLATE>\n";
  for (int i = 1; i < 40; ++i)
    params += "<TEMPLATE id=\"T" + std::to_string(i) + "\" p=\"\"><T" + std::to_string(i - 1) +
              " p=\"$p$$p$\"/></TEMPLATE>\n";
  params += "<T39 p=\"yyyyyyyyyyyyyyyy\"/>\n<AFTER/>\n</SKIN>\n";
  const std::string wide(300, 'w');
  const std::string repeats = "<SKIN>\n<VARIABLE id=\"a\" value=\"" + wide +
                              "\"/>\n<REPEAT count=\"9000\"><REPEAT count=\"9000\">\n<X v=\"$a$\"/>"
                              "</REPEAT></REPEAT>\n<AFTER/>\n</SKIN>\n";
  struct {
    std::string skin;
    std::string message;
  } const cases[] = {
      {Multiplying("VARIABLE", 8, 8) + "<AFTER/>\n</SKIN>\n",
       "hostile.xml line 8: VARIABLE: a variable expands to more than 1048576 bytes; it is left as written"},
      {Multiplying("LOCAL_VARIABLE", 8, 8) + "<AFTER/>\n</SKIN>\n",
       "hostile.xml line 8: LOCAL_VARIABLE: a variable expands to more than 1048576 bytes; it is left as "
       "written"},
      {params,
       "hostile.xml line 42: T22: a variable expands to more than 1048576 bytes; it is left as written"},
      // The passes are charged with the expansions they play: the REPEAT is the first to go over.
      {repeats,
       "hostile.xml line 4: REPEAT: expanding variables takes more work than a skin may take; variables, "
       "templates, repeats and includes are no longer expanded"},
  };
  for (const auto& c : cases) {
    CTempFolder folder;
    const std::string path = folder.Write("hostile.xml", c.skin);
    CLocatingLog log;
    CStreamRecorder parser(&log);
    EXPECT_FALSE(parser.ParseFile(path.c_str()));
    ASSERT_FALSE(log.lines.empty());
    // Only the first line is compared in full. Elements further on may report errors of their own,
    // so the lines after it are just bounded in number.
    EXPECT_EQ(log.lines.front(), "error " + c.message);
    EXPECT_LE(log.lines.size(), 40u);
    EXPECT_LT(parser.stream.size(), std::size_t(64) << 20);
    EXPECT_NE(parser.stream.find("  AFTER\n  /AFTER\n/SKIN\n"), std::string::npos);
  }
}

// Below the bounds, expansions are made in full.
TEST(SkinParser, VariablesUnderTheBoundsExpandInFull) {
  CLocatingLog log;
  CStreamRecorder parser(&log);
  // Five levels end at 524,288 bytes, half of the limit, so the value must arrive whole; the
  // expected length 16 << 15 is the same number.
  EXPECT_TRUE(parser.ParseString((Multiplying("VARIABLE", 5, 8) + "<X v=\"$v5$\"/></SKIN>").c_str()));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_NE(parser.stream.find("X v=" + std::string(16 << 15, 'x') + "\n"), std::string::npos);
}

}  // namespace

namespace {

// An INCLUDE (or the main skin) naming a FIFO without a writer, /dev/zero or a folder
// is refused with a line naming it, at once; the skin around it goes on.
TEST(SkinParser, IncludesTakeOnlyRegularFiles) {
  WexelTest::CSpecialFiles special;
  for (const std::string& path : special.Make(".xml")) {
    CTempFolder folder;
    const std::string main =
        folder.Write("main.xml", "<SKIN><INCLUDE file=\"" + path + "\"/><AFTER/></SKIN>");
    // Opening a FIFO that nobody writes to would block, and /dev/zero never ends, so the parse
    // runs under a helper that reports whether it came back.
    EXPECT_TRUE(special.ReturnsByItself([&] {
      CLocatingLog log;
      CStreamRecorder parser(&log);
      // The folders of the special files are allowed, so a refusal is due to the kind of file and
      // not to its place.
      parser.SetIncludeFolders({special.Folder(), "/dev"});
      EXPECT_FALSE(parser.ParseFile(main.c_str()));
      EXPECT_EQ(parser.stream, "SKIN\n  AFTER\n  /AFTER\n/SKIN\n");
      ASSERT_EQ(log.lines.size(), 1u);
      // A folder gets the message for a missing file, in line with FileExists, which denies
      // folders too; the others are named as not regular.
      const bool isFolder = path.find("/folder.xml") != std::string::npos;
      EXPECT_NE(log.lines[0].find(path + (isFolder ? ": file does not exist"
                                                   : ": not a regular file; the file is not read")),
                std::string::npos)
          << log.lines[0];
      // The same path as the main skin, and without a log: the refusal must not depend on having
      // one.
      CStreamRecorder direct(nullptr);
      EXPECT_FALSE(direct.ParseFile(path.c_str()));
    })) << path;
  }
}

// An INCLUDE may read the skin's own folder and the folders the host gives, nothing else:
// a file above the skin, an absolute path elsewhere and a link inside pointing out are
// refused with a line naming them, and the skin around them goes on.
TEST(SkinParser, IncludesOutsideTheSkinsFoldersAreRefused) {
  CTempFolder root;
  std::filesystem::create_directories(root.path + "/skin/parts");
  std::filesystem::create_directories(root.path + "/shared");
  root.Write("outside.xml", "<OUT/>");
  root.Write("shared/common.xml", "<COMMON/>");
  root.Write("skin/parts/in.xml", "<IN/>");
  std::filesystem::create_symlink(root.path + "/outside.xml", root.path + "/skin/link.xml");
  // Four ways out of the skin's folder: a relative path, an absolute one, a link that sits inside
  // but points outside, and a path that goes down first and then up past the top.
  const std::vector<std::string> refused = {"../outside.xml", root.path + "/outside.xml", "link.xml",
                                            "parts/../../outside.xml"};
  std::string body;
  for (const std::string& file : refused) body += "<INCLUDE file=\"" + file + "\"/>";
  const std::string main =
      root.Write("skin/main.xml", "<SKIN><INCLUDE file=\"parts/in.xml\"/>" + body + "<INCLUDE file=\"" +
                                      root.path + "/shared/common.xml\"/><AFTER/></SKIN>");
  CLocatingLog log;
  CStreamRecorder parser(&log);
  parser.SetIncludeFolders({root.path + "/shared"});
  EXPECT_FALSE(parser.ParseFile(main.c_str()));
  // The part inside the skin's folder and the shared file come through in their places, with the
  // refused ones between them leaving no element.
  EXPECT_EQ(parser.stream, "SKIN\n  IN\n  /IN\n  COMMON\n  /COMMON\n  AFTER\n  /AFTER\n/SKIN\n");
  ASSERT_EQ(log.lines.size(), refused.size());
  for (std::size_t i = 0; i < refused.size(); ++i)
    EXPECT_NE(log.lines[i].find(": outside the skin's folders; the file is not read"), std::string::npos)
        << log.lines[i];
  // Without the host's folder, the shared file is outside too.
  CLocatingLog alone;
  CStreamRecorder own(&alone);
  EXPECT_FALSE(own.ParseFile(main.c_str()));
  EXPECT_EQ(own.stream, "SKIN\n  IN\n  /IN\n  AFTER\n  /AFTER\n/SKIN\n");
  // The four refused files plus shared/common.xml, which now lies outside as well.
  EXPECT_EQ(alone.lines.size(), refused.size() + 1);

  // Content played later from a context copied during the parse (a collection's items, by a
  // parser of their own) reads from the same folders.
  std::unique_ptr<CSkinParserContext> context;
  std::unique_ptr<IParsedTemplate> recorded;
  CLocatingLog played;
  CStreamRecorder copying(&played);
  copying.RegisterBeginElementHandler("COLLECTION", [&](const IConstNamedAttributes&) {
    // Only the location is copied. It has to carry the folder that relative includes start from
    // and are held to, since the item parser below is given nothing else.
    context.reset(copying.CopyContext(CSkinParserContext::kCopyLocation));
    copying.BeginRecording(&recorded);
    return true;
  });
  copying.RegisterEndElementHandler("COLLECTION", [&] {
    void* owner = nullptr;
    recorded.reset(copying.EndRecording(&owner));
    return true;
  });
  const std::string items =
      root.Write("skin/items.xml",
                 "<SKIN><COLLECTION><INCLUDE file=\"parts/in.xml\"/><INCLUDE file=\"../outside.xml\"/>"
                 "</COLLECTION></SKIN>");
  // True although one of the includes is not allowed: inside the recording they are only stored
  // and are carried out when the content is played.
  EXPECT_TRUE(copying.ParseFile(items.c_str()));
  ASSERT_TRUE(context && recorded);
  CStreamRecorder item(&played);
  item.SetContext(*context);
  // Now the includes run: the first is read from the skin's own folder, the second is refused and
  // makes the play fail.
  EXPECT_FALSE(item.PlayContent(*recorded, nullptr));
  EXPECT_EQ(item.stream, "IN\n/IN\n");
  ASSERT_EQ(played.lines.size(), 1u);
  EXPECT_NE(played.lines[0].find("outside.xml: outside the skin's folders; the file is not read"),
            std::string::npos)
      << played.lines[0];
}

// A count that fails inside two REPEATs is told once, fails again at once, and every
// play counts against the load; the formula parser writes nothing on standard error.
TEST(SkinParser, AFailedRepeatCountIsToldOnceAndPlaysAreCounted) {
  CLocatingLog log;
  CStreamRecorder parser(&log);
  log.Attach(&parser);
  parser.SetMaxElementCount(5000);
  // gtest's capture must be ended by GetCapturedStderr, which also returns what was written in
  // between.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(parser.ParseString(
      "<SKIN><REPEAT count=\"9000\"><REPEAT count=\"9000\"><REPEAT count=\"900n0\"><A/></REPEAT></REPEAT>"
      "</REPEAT></SKIN>"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The bad count would fail in each of 81 million passes. It is told once, and the passes still
  // use up the element budget, which gives the second and last line.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "error :1: Line 1:'900n0' is an invalid formula.",
                           "error :1: The skin expands to more than 5000 elements; templates, repeats and "
                           "includes are no longer expanded"}));
  // Formulas that differ each pass spend the load's work instead.
  log.lines.clear();
  // The element budget goes back to its default, so that the small work limit set next is the one
  // that is reached.
  parser.SetMaxElementCount(CSkinParser::kDefaultMaxElementCount);
  parser.SetExpansionLimits(CExpansionBudget::kDefaultMaxTextBytes, 4096 * 100);
  // The text differs with each index, such as 0+(1 and 1+(1, so telling an error once does not
  // cover the next one.
  EXPECT_FALSE(parser.ParseString(
      "<SKIN><REPEAT count=\"9000\"><REPEAT count=\"$index$+(1\"><A/></REPEAT></REPEAT></SKIN>"));
  ASSERT_FALSE(log.lines.empty());
  // The work limit is 100 times 4096, which matches at most 100 formula errors and the closing
  // line.
  EXPECT_LE(log.lines.size(), 101u);
  EXPECT_NE(log.lines.back().find("takes more work than a skin may take"), std::string::npos)
      << log.lines.back();
  // Passes are charged too: three nested REPEATs of 10,000 stop at the load's work.
  log.lines.clear();
  parser.stream.clear();
  // The limit is 1000 times 512. The parse must get through more than 500 passes and stop before
  // 1000, far from the full 10,000 * 10,000 * 10,000.
  parser.SetExpansionLimits(CExpansionBudget::kDefaultMaxTextBytes, 512 * 1000);
  EXPECT_FALSE(parser.ParseString(
      "<SKIN><REPEAT count=\"10000\"><REPEAT count=\"10000\"><REPEAT count=\"10000\"><A/></REPEAT></REPEAT>"
      "</REPEAT></SKIN>"));
  std::size_t played = 0;
  // A match after a space is a begin line and one after a slash is an end line; adding the
  // comparison counts 1 or 0.
  for (std::size_t at = parser.stream.find("A\n"); at != std::string::npos;
       at = parser.stream.find("A\n", at + 1))
    played += parser.stream[at - 1] == ' ';
  EXPECT_GT(played, 500u);
  EXPECT_LT(played, 1000u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("REPEAT: expanding variables takes more work than a skin may take"),
            std::string::npos)
      << log.lines[0];
}

// Files that each include the next one twice are charged by their bytes: the load stops at its
// work budget after a bounded count of reads instead of reading 2^n files.
TEST(SkinParser, FannedOutIncludesSpendTheLoadsWork) {
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  constexpr int kFiles = 31;
  // Files f0 to f29 each include the next one twice and f30 holds the leaf. Read in full, that
  // would be 2^30 leaves, more than a billion, from 31 tiny files.
  for (int i = 0; i < kFiles; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".xml";
    std::ofstream(folder + "/f" + std::to_string(i) + ".xml")
        << (i + 1 < kFiles ? "<S><INCLUDE file=\"" + next + "\"/><INCLUDE file=\"" + next + "\"/></S>"
                           : std::string("<S><LEAF/></S>"));
  }
  CLocatingLog log;
  CStreamRecorder parser(&log);
  log.Attach(&parser);
  parser.SetExpansionLimits(CExpansionBudget::kDefaultMaxTextBytes, 5000 * 1000);
  EXPECT_FALSE(parser.ParseFile((folder + "/f0.xml").c_str()));
  std::size_t leaves = 0;
  for (std::size_t at = parser.stream.find("LEAF\n"); at != std::string::npos;
       at = parser.stream.find("LEAF\n", at + 1))
    leaves += parser.stream[at - 1] == ' ';
  EXPECT_LT(leaves, 1000u);
  ASSERT_FALSE(log.lines.empty());
  // The last line is the one about the work and names INCLUDE as the element that used it up;
  // lines before it are left open.
  EXPECT_NE(log.lines.back().find("INCLUDE: expanding variables takes more work than a skin may take"),
            std::string::npos)
      << log.lines.back();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace skinParserTest
