/*
 * Checks a set of name and value pairs on its own, as a copy, and after travelling through XML or
 * the in-memory data object. The set does no streaming itself: a serializer or deserializer is
 * wrapped around a pointer to it for one call. Most comparisons turn the set into a sorted map
 * first, so they do not depend on the order in which it is iterated.
 */
#include "serialization/NamedAttributes.h"

#include "TestObjects.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <map>

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace namedAttributesTest {

namespace {

using namespace SerializationTest;
using Wexel::Containers::CNamedAttributes;

// Steps through both iterators together and pairs the nth name with the nth value, so it relies on
// the two visiting the set in the same order. A null value is recorded as "(null)", since a string
// cannot be built from null. The values must run out together with the names.
std::map<std::string, std::string> Pairs(const CNamedAttributes& set) {
  std::map<std::string, std::string> pairs;
  std::unique_ptr<Wexel::Containers::IConstValueIterator<const char*>> names(set.CreateNamesIterator());
  std::unique_ptr<Wexel::Containers::IConstValueIterator<const char*>> values(set.CreateValuesIterator());
  for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
    pairs[names->Current()] = values->Current() ? values->Current() : "(null)";
  EXPECT_TRUE(values->IsDone());
  return pairs;
}

std::string Compact(const CXmlDataObject& xml) {
  char* text = nullptr;
  xml.SaveToString(text);
  return TakeText(text);
}

TEST(NamedAttributes, SetGetRemoveAndCopy) {
  CNamedAttributes set;
  set.SetAttribute("a", "1");
  set.SetAttribute("a", "2");
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_STREQ(set.GetAttribute("a"), "2");
  EXPECT_EQ(set.GetAttribute("missing"), nullptr);
  EXPECT_EQ(set.GetAttribute(nullptr), nullptr);
  // A null name is ignored, but a null value is stored and counted, which makes the count 2.
  // GetAttribute returns null for a stored null and for a missing name alike, so it cannot tell
  // them apart.
  set.SetAttribute(nullptr, "x");
  set.SetAttribute("null", nullptr);
  EXPECT_EQ(set.GetCount(), 2);
  EXPECT_EQ(set.GetAttribute("null"), nullptr);

  CNamedAttributes copy(&set);
  EXPECT_EQ(Pairs(copy), Pairs(set));
  EXPECT_EQ(copy.GetAttribute("null"), nullptr);
  // Removing from the copy must leave the source alone. Null and unknown names are ignored.
  copy.RemoveAttribute("a");
  copy.RemoveAttribute(nullptr);
  copy.RemoveAttribute("missing");
  EXPECT_EQ(copy.GetCount(), 1);
  EXPECT_STREQ(set.GetAttribute("a"), "2");

  // A null source gives an empty set, and an iterator over it is done right after First.
  CNamedAttributes empty(static_cast<const Wexel::Containers::IConstNamedAttributes*>(nullptr));
  EXPECT_EQ(empty.GetCount(), 0);
  std::unique_ptr<Wexel::Containers::IConstValueIterator<const char*>> it(empty.CreateNamesIterator());
  it->First();
  EXPECT_TRUE(it->IsDone());
}

TEST(NamedAttributes, StreamFormIsSortedByName) {
  CNamedAttributes set;
  set.SetAttribute("b", "2");
  set.SetAttribute("a", "1");
  CXmlDataObject xml;
  // Items are named by position, item0 and item1, and carry their names as attributes, so a name
  // need not be a valid XML element name.
  ASSERT_TRUE(CNamedAttributesSerializer(&set).SerializeTo(xml));
  EXPECT_EQ(Compact(xml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><namedValues itemCount=\"2\">"
            "<item0 name=\"a\" value=\"1\"/><item1 name=\"b\" value=\"2\"/></namedValues></Root>");

  CNamedAttributes target;
  // c is not in the stream. Since the stream is complete, c has to disappear.
  target.SetAttribute("c", "3");
  ASSERT_TRUE(CNamedAttributesDeSerializer(&target).DeSerializeFrom(xml));
  EXPECT_EQ(Pairs(target), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

TEST(NamedAttributes, IncrementalReadOverwritesInNameOrder) {
  CXmlDataObject xml;
  ASSERT_TRUE(
      xml.Parse("<Root><namedValues itemCount=\"1\"><item0 name=\"a\" value=\"1\"/></namedValues></Root>"));
  CXmlBaseDataObject incremental(xml.GetRootElement(), 0, nullptr, true);
  CNamedAttributes set;
  set.SetAttribute("c", "3");
  set.SetAttribute("b", "2");
  // An incremental read does not merge by name here. The stream lists one item, so the set that
  // held b and c ends up with a alone.
  ASSERT_TRUE(CNamedAttributesDeSerializer(&set).DeSerializeFrom(incremental));
  EXPECT_EQ(Pairs(set), (std::map<std::string, std::string>{{"a", "1"}}));
}

TEST(NamedAttributes, CompleteStreamWithoutListEmptiesTheSet) {
  CXmlDataObject xml;
  CNamedAttributes set;
  set.SetAttribute("a", "1");
  // The missing list makes the read fail, and the set is emptied all the same. False does not mean
  // the target is unchanged.
  EXPECT_FALSE(CNamedAttributesDeSerializer(&set).DeSerializeFrom(xml));
  EXPECT_EQ(set.GetCount(), 0);
}

TEST(NamedAttributes, RoundTripThroughMemory) {
  CNamedAttributes set;
  set.SetAttribute("ApplicativeContext", "Preset");
  set.SetAttribute("", "empty name");
  set.SetAttribute("z", "");
  CMemDataObject mem;
  ASSERT_TRUE(CNamedAttributesSerializer(&set).SerializeTo(mem));
  CNamedAttributes back;
  ASSERT_TRUE(CNamedAttributesDeSerializer(&back).DeSerializeFrom(mem));
  EXPECT_EQ(Pairs(back), Pairs(set));
}

}  // namespace
}  // namespace namedAttributesTest
