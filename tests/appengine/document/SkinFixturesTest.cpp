// The fixture skins under tests/data/skins, parsed with "SKIN" as root: the element
// stream the handlers receive, the messages with the file and line where they arose,
// and the parse result.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "SkinTestSupport.h"

namespace {

using namespace WexelTest;

// The path in file is relative to the fixture folder. In stream, each nesting level is indented by
// two blanks, a line starting with a slash closes an element, and attributes stand in name order.
// Messages are listed in the order they are expected, each as severity, file, line and text.
struct CFixtureCase {
  const char* file;
  bool result;
  const char* stream;
  std::vector<std::string> messages;  // "$DATA$" stands for the fixture folder
};

// Named by its file: printed as raw bytes, the case's pointers would give its test a new name at
// every listing.
void PrintTo(const CFixtureCase& c, std::ostream* os) { *os << c.file; }

// The text is taken by value and edited in place, so the table's own strings keep their
// placeholder and stay independent of where the fixtures lie.
std::string WithData(std::string text) {
  const std::string data = SkinDataFolder();
  // The search resumes behind the inserted path, so a folder whose own name contained the
  // placeholder could not make the loop run forever. The 6 in the replacement is the length of
  // "$DATA$".
  for (std::size_t at = text.find("$DATA$"); at != std::string::npos;
       at = text.find("$DATA$", at + data.size()))
    text.replace(at, 6, data);
  return text;
}

const CFixtureCase kCases[] = {
    {"includes/main.xml",
     false,
     "SKIN\n"
     "  PART dir=$DATA$/includes/parts/ name=relative\n  /PART\n"
     "  PART name=absolute\n  /PART\n"
     "  PART name=once\n  /PART\n"
     "  PART name=once\n  /PART\n"
     "  FROM_TEXT a=1\n  /FROM_TEXT\n"
     "  NESTED\n    PART dir=$DATA$/includes/parts/ name=relative\n    /PART\n  /NESTED\n"
     "  LAST dir=$DATA$/includes/ file=$DATA$/includes/main.xml\n  /LAST\n"
     "/SKIN\n",
     {"error includes/parts/missing.xml:0: $DATA$/includes/parts/missing.xml: file does not exist",
      "error includes/main.xml:11: INCLUDE_ONCE: the 'file' attribute is missing"}},
    // A name in another case finds the file, also for the loop check.
    {"include-case/self.xml",
     false,
     "SKIN\n  PART file=$DATA$/include-case/Part.xml\n  /PART\n/SKIN\n",
     {"error include-case/SELF.XML:0: $DATA$/include-case/SELF.XML: the file includes itself, directly or "
      "through "
      "other files; it is not read again"}},
    {"include-loop/a.xml",
     false,
     "SKIN\n  B\n  /B\n/SKIN\n",
     {"error include-loop/a.xml:0: $DATA$/include-loop/a.xml: the file includes itself, directly or through "
      "other files; it is not read again"}},
    {"defines.xml",
     false,
     "SKIN\n"
     "  BUTTON base_type=BUTTON color=blue text=a\n  /BUTTON\n"
     "  BUTTON base_type=BUTTON color=green text=b\n  /BUTTON\n"
     "  MY_LABEL\n  /MY_LABEL\n"
     "  MY_BUTTON text=c\n  /MY_BUTTON\n"
     "  BUTTON base_type=MY_BUTTON2 h=2 w=1\n  /BUTTON\n"
     "/SKIN\n",
     {"warning defines.xml:5: MY_BUTTON: this element has already been defined. The new definition overrides "
      "the "
      "previous one.",
      "error defines.xml:6: NO_BASE: invalid definition, the mandatory 'base_type' attribute is not defined",
      "error defines.xml:8: MY_LABEL: invalid definition, the mandatory 'base_type' attribute is not defined",
      "warning defines.xml:8: MY_LABEL: this element has already been defined. The new definition overrides "
      "the "
      "previous one.",
      "error defines.xml:9: INCLUDE: you cannot redefine reserved elements. Please choose another name for "
      "your "
      "definition",
      "error defines.xml:10: SELF: base_type cannot be the same as the defined element name."}},
    {"define-cycle.xml",
     false,
     "SKIN\n  OK\n  /OK\n/SKIN\n",
     {"error define-cycle.xml:3: A: the base_type chain of this definition leads back to it; the element is "
      "ignored"}},
    {"templates.xml",
     false,
     "SKIN\n"
     "  GROUP color=blue title=none\n    INNER\n    /INNER\n"
     "    TEMPLATE_INNER_CONTENT\n    /TEMPLATE_INNER_CONTENT\n  /GROUP\n  FOOTER\n  /FOOTER\n"
     "  GROUP color=red title=none\n    INNER2\n    /INNER2\n"
     "    TEMPLATE_INNER_CONTENT\n    /TEMPLATE_INNER_CONTENT\n  /GROUP\n  FOOTER\n  /FOOTER\n"
     "  GROUP color=red title=7\n    LEAF x=7\n    /LEAF\n"
     "    TEMPLATE_INNER_CONTENT\n    /TEMPLATE_INNER_CONTENT\n  /GROUP\n  FOOTER\n  /FOOTER\n"
     "  TEMPLATE_INNER_CONTENT\n  /TEMPLATE_INNER_CONTENT\n"
     "  GROUP color=green title=none\n    X c=green\n    /X\n"
     "    TEMPLATE_INNER_CONTENT\n    /TEMPLATE_INNER_CONTENT\n  /GROUP\n  FOOTER\n  /FOOTER\n"
     "/SKIN\n",
     {"warning templates.xml:5: TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE",
      "error templates.xml:9: 'PANEL': template already defined.",
      "error templates.xml:10: id attribute missing in template definition."}},
    {"repeat.xml",
     false,
     "SKIN\n"
     "  K name=k1\n  /K\n  K name=k2\n  /K\n  K name=k3\n  /K\n"
     "  L n=a\n  /L\n  L n=b\n  /L\n"
     "  M n=[x]\n  /M\n  M n=[]\n  /M\n  M n=[y]\n  /M\n"
     "  OUT i=0\n    IN ij=00\n    /IN\n    IN ij=01\n    /IN\n  /OUT\n"
     "  OUT i=1\n    IN ij=10\n    /IN\n    IN ij=11\n    /IN\n  /OUT\n"
     "  F\n  /F\n  F\n  /F\n"
     "/SKIN\n",
     {"warning repeat.xml:4: REPEAT: index_list attribute overrides count attribute",
      "error repeat.xml:8: Line 8:'(1' is an invalid formula.",
      "error repeat.xml:9: REPEAT: 10001 repetitions exceed the limit of 10000; nothing is repeated"}},
    {"local-variables.xml",
     true,
     "SKIN\n"
     "  GROUP\n    IN g=changed l=local\n    /IN\n  /GROUP\n"
     "  AFTER g=changed l=$L$\n  /AFTER\n"
     "  R p=p0\n  /R\n  R p=p1\n  /R\n"
     "  END p=$P$\n  /END\n"
     "/SKIN\n",
     {}},
    {"variables.xml",
     false,
     "SKIN\n"
     "  A dollar=a$b mix=101010 u=$NOPE$ w=10px\n  /A\n"
     "  B q=0.25 r=0.33333333333333331483 s=20 t=2\n  /B\n"
     "  C arch=x64 e=$EMPTY$ sys=Linux w=13\n  /C\n"
     "/SKIN\n",
     {"warning variables.xml:9: W variable already in use. New definition will overwrite previous one.",
      "error variables.xml:12: mandatory id for VARIABLE attribute empty or missing",
      "error variables.xml:13: BAD:'2*(3' is an invalid formula.",
      "error variables.xml:14: SCRIPTED: script variables need the script engine, which is not available"}},
    {"root-wrong.xml",
     false,
     "A\n/A\n",
     {"error root-wrong.xml:1: Invalid file: root element must be 'SKIN'"}},
    {"root-reserved.xml",
     false,
     "SKIN\n  A\n    B\n    /B\n  /A\n/SKIN\n",
     {"error root-reserved.xml:3: Invalid file: 'SKIN' is reserved for root element"}},
    // A warning of the reader leaves the result as it is.
    {"reader-warning.xml",
     true,
     "SKIN a=1\n/SKIN\n",
     {"warning reader-warning.xml:2: 2: attribute 'a' has already been declared for element 'SKIN' "
      "(reader-warning.xml)"}},
    {"malformed.xml",
     false,
     "SKIN\n  A\n",
     {"error malformed.xml:3: Fatal error line 3: expected end of tag 'A' (malformed.xml)"}},
    // External entities and DTDs are never read: the entity yields nothing and an error,
    // the external DTD is skipped, and entity expansion is bounded.
    {"entity.xml",
     false,
     "SKIN\n  A\n  /A\n/SKIN\n",
     {"error entity.xml:6: line 6: external entity '/etc/hostname' is not read (entity.xml)"}},
    {"parameter-entity.xml",
     false,
     "SKIN\n  A\n  /A\n/SKIN\n",
     {"error parameter-entity.xml:4: line 4: external entity '/etc/hostname' is not read "
      "(parameter-entity.xml)"}},
    {"external-dtd.xml", true, "SKIN\n  A\n  /A\n/SKIN\n", {}},
    {"entity-expansion.xml",
     false,
     "SKIN\n",
     {"error entity-expansion.xml:11: Fatal error line 11: parser has encountered more than '1000' entity "
      "expansions in the document; this is the limit imposed by the application (entity-expansion.xml)"}},
};

// The fixture class adds nothing of its own. It only binds the parameter type, so that TEST_P and
// the instantiation below share a suite name.
class SkinFixtures : public testing::TestWithParam<CFixtureCase> {};

// Each case gets its own log and parser, so definitions, variables and messages cannot carry over
// from one fixture to the next. The checks use EXPECT, so a failing case reports its result,
// stream and messages together.
TEST_P(SkinFixtures, StreamMessagesAndResult) {
  const CFixtureCase& c = GetParam();
  CLocatingLog log;
  CStreamRecorder parser(&log);
  // Log and parser need each other: the parser takes the log at construction, and the log is given
  // the parser afterwards. This has to happen before ParseFile, or the messages raised there could
  // not be located.
  log.Attach(&parser);
  parser.SetRootElementName("SKIN");
  // DATA is set before parsing so that it is known from the first element on. It has the same
  // value that WithData puts into the expected texts, which keeps both sides equal on every
  // machine.
  parser.SetVariable("DATA", SkinDataFolder().c_str());
  // The joined path is a temporary string. It lives until the end of this statement, so the
  // pointer stays valid for the whole parse.
  const bool result = parser.ParseFile((SkinDataFolder() + "/" + c.file).c_str());

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(parser.stream, WithData(c.stream));
  std::vector<std::string> expected;
  for (const std::string& message : c.messages) expected.push_back(WithData(message));
  // Comparing the whole vectors catches a missing message, an extra one and a changed order alike.
  EXPECT_EQ(log.lines, expected);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, and they must be
// unique within the suite. "includes/main.xml" becomes "includes_main_xml"; two fixtures whose
// paths differ only in punctuation would end up with the same name.
INSTANTIATE_TEST_SUITE_P(Skins, SkinFixtures, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  // The loop works on references, so it edits the name in place. The cast to unsigned char is
  // needed because isalnum is undefined for negative values other than EOF, which a plain char can
  // hold.
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
