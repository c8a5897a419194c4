// Skin attribute readers: colours, numbers, words and delimited names.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "datamodel/SkinAttributes.h"

using namespace Wexel;
using Wexel::AppEngine::RGBColor;
using Wexel::Containers::CNamedAttributes;

namespace {

// These tests feed short texts through the skin attribute readers and compare the results with
// tables of expected values. Most tables pass their text through this helper, which stores it
// under the name "a". A null text stores nothing, so a table can tell a missing attribute from an
// empty one. The later tests replace delimited names with the help of a resolver, first in a
// single text and then in a whole attribute set.
CNamedAttributes One(const char* value) {
  CNamedAttributes a;
  if (value) a.SetAttribute("a", value);
  return a;
}

}  // namespace

TEST(SkinAttributes, Colours) {
  // The digits after # are read as one hexadecimal number, not as pairs. "#123" is 0x000123, so
  // red is 0, green 1 and blue 0x23, which is 35. "#1FF8000" has a digit too many and keeps its
  // low 24 bits, giving 255, 128, 0. Without the # or without the attribute the default is
  // returned.
  struct Case {
    const char* text;
    int r, g, b;
  } cases[] = {
      {"#FF8000", 255, 128, 0}, {"#0a0b0c", 10, 11, 12}, {"#123", 0, 1, 35}, {"#FF8000zz", 255, 128, 0},
      {"#", 0, 0, 0},           {"FF8000", 1, 2, 3},     {nullptr, 1, 2, 3}, {"#1FF8000", 255, 128, 0},
  };
  for (const Case& c : cases) {
    CNamedAttributes a = One(c.text);
    RGBColor out;
    // The default 1, 2, 3 differs from the parsed results in the table, so a fallback cannot pass
    // for a parsed colour.
    AppEngine::GetColorAttribute(out, &a, "a", RGBColor{1, 2, 3});
    EXPECT_EQ(out.red, c.r) << (c.text ? c.text : "null");
    EXPECT_EQ(out.green, c.g) << (c.text ? c.text : "null");
    EXPECT_EQ(out.blue, c.b) << (c.text ? c.text : "null");
  }
}

TEST(SkinAttributes, Numbers) {
  // 99 is the fallback passed to the four readers. The lenient ones take a leading number: "-7px"
  // gives -7, and "1e3" gives 1 as an integer, which stops at the e, but 1000 as a double. The
  // strict reader wants the whole text to be an integer, so only "42" passes. The words true and
  // false count as 1 and 0 in lower case only.
  struct Case {
    const char* text;
    int asInt;
    double asDouble;
    int strict;
  } cases[] = {
      {"42", 42, 42.0, 42},   {"-7px", -7, -7.0, 99}, {"2.5", 2, 2.5, 99}, {"true", 1, 1.0, 99},
      {"false", 0, 0.0, 99},  {"yes", 99, 99.0, 99},  {"", 99, 99.0, 99},  {nullptr, 99, 99.0, 99},
      {"1e3", 1, 1000.0, 99}, {"TRUE", 99, 99.0, 99},
  };
  for (const Case& c : cases) {
    CNamedAttributes a = One(c.text);
    const char* label = c.text ? c.text : "null";
    EXPECT_EQ(AppEngine::GetIntAttribute(&a, "a", 99), c.asInt) << label;
    EXPECT_DOUBLE_EQ(AppEngine::GetDoubleAttribute(&a, "a", 99.0), c.asDouble) << label;
    EXPECT_FLOAT_EQ(AppEngine::GetFloatAttribute(&a, "a", 99.0f), float(c.asDouble)) << label;
    EXPECT_EQ(AppEngine::GetStrictIntAttribute(&a, "a", 99), c.strict) << label;
  }
  // A null attribute set is accepted and gives the default.
  EXPECT_EQ(AppEngine::GetIntAttribute(nullptr, "a", 5), 5);
}

TEST(SkinAttributes, TrueFalseWordsAndEquality) {
  // The two checks are not opposites: "True", "yes" and a missing attribute are neither true nor
  // false.
  struct Case {
    const char* text;
    bool isTrue, isFalse;
  } cases[] = {{"true", true, false},  {"1", true, false},    {"false", false, true}, {"0", false, true},
               {"True", false, false}, {"yes", false, false}, {nullptr, false, false}};
  for (const Case& c : cases) {
    CNamedAttributes a = One(c.text);
    EXPECT_EQ(AppEngine::IsAttributeTrue(&a, "a"), c.isTrue);
    EXPECT_EQ(AppEngine::IsAttributeFalse(&a, "a"), c.isFalse);
  }
  CNamedAttributes a = One("x");
  EXPECT_TRUE(AppEngine::AttributeEquals(&a, "a", "x"));
  EXPECT_FALSE(AppEngine::AttributeEquals(&a, "a", "X"));
  // A missing attribute is not equal to the empty text, but it is equal to null.
  EXPECT_FALSE(AppEngine::AttributeEquals(&a, "b", ""));
  EXPECT_TRUE(AppEngine::AttributeEquals(&a, "b", nullptr));
}

TEST(SkinAttributes, ParamTypeAndResponseCurveWords) {
  // Each text goes through both readers. An unknown type word gives the 9 passed as default. The
  // curve reader takes no default and answers 6 for unknown words, the same as for "linear". Both
  // compare case, as "Exp1" and "Boolean" show.
  struct Case {
    const char* text;
    int type;
    int curve;
  } cases[] = {
      {"boolean", 0, 6}, {"integer", 1, 6}, {"enumeration", 1, 6}, {"real", 9, 6},        {nullptr, 9, 6},
      {"log3", 9, 0},    {"log2", 9, 1},    {"log1", 9, 2},        {"square_root", 9, 4}, {"log", 9, 5},
      {"linear", 9, 6},  {"exp", 9, 7},     {"square", 9, 8},      {"exp1", 9, 10},       {"exp2", 9, 11},
      {"exp3", 9, 12},   {"Exp1", 9, 6},    {"Boolean", 9, 6},
  };
  for (const Case& c : cases) {
    CNamedAttributes a = One(c.text);
    const char* label = c.text ? c.text : "null";
    EXPECT_EQ(AppEngine::GetParamTypeAttribute(&a, "a", 9), c.type) << label;
    EXPECT_EQ(AppEngine::GetResponseCurveAttribute(&a, "a"), c.curve) << label;
  }
}

namespace {
class MapResolver : public AppEngine::IDelimitedNameResolver {
 public:
  std::map<std::string, std::string> names{{"A", "alpha"}, {"B", "beta"}, {"", "empty"}};
  std::vector<std::string> asked;
  // Null means the name is unknown, and the expander then leaves the text as it was. A returned
  // pointer refers to the string inside the map, so it holds only while the resolver and that
  // entry live.
  const char* GetReplacement(const char* name) override {
    asked.push_back(name);
    auto it = names.find(name);
    return it == names.end() ? nullptr : it->second.c_str();
  }
};
}  // namespace

TEST(SkinAttributes, ExpandDelimitedNames) {
  // An opening delimiter without a closing one stays as it is. "$$" encloses an empty name, which
  // is looked up like any other and finds the map's "" entry.
  struct Case {
    const char* text;
    const char* expected;
    bool changed;
  } cases[] = {
      {"$A$", "alpha", true},
      {"x $A$ and $B$ y", "x alpha and beta y", true},
      {"$A$$B$", "alphabeta", true},
      {"100$ and $A$", "100$ and alpha", true},  // the unknown pair's closing delimiter opens the next
      {"$X$", "$X$", false},
      {"$A", "$A", false},
      {"$$", "empty", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    MapResolver resolver;
    // The text is expanded in place, so each case works on its own copy.
    Core::CCharString text(c.text);
    EXPECT_EQ(AppEngine::ExpandDelimitedNames(resolver, text, '$'), c.changed) << c.text;
    EXPECT_STREQ(text.CStr(), c.expected) << c.text;
  }
}

TEST(SkinAttributes, ExpandAttributesWritesBackChangedValues) {
  MapResolver resolver;
  CNamedAttributes a;
  a.SetAttribute("one", "%A%-%B%");
  a.SetAttribute("two", "plain");
  // The map has no Z, so this value stays. The call still returns true because "one" has changed.
  a.SetAttribute("three", "%Z%");
  EXPECT_TRUE(AppEngine::ExpandAttributes(resolver, a, '%'));
  EXPECT_STREQ(a.GetAttribute("one"), "alpha-beta");
  EXPECT_STREQ(a.GetAttribute("two"), "plain");
  EXPECT_STREQ(a.GetAttribute("three"), "%Z%");
  CNamedAttributes none;
  none.SetAttribute("x", "y");
  EXPECT_FALSE(AppEngine::ExpandAttributes(resolver, none, '%'));
}
