/*
 * Drives CXmlDataObject through its write, print, parse and read calls and compares the results
 * with exact texts and values. The usual path writes items into one object, prints it with
 * Compact, parses that text into a second object and reads the items back there. Expected texts
 * spelled out in full stand beside these round trips, because a trip alone would still pass if
 * printing and parsing changed together. Where a trip is repeated in modes 0, 1 and 2, the reading
 * object gets the mode of the writing one. No object is shared between tests, but the locale and
 * the files under /tmp belong to the process or the machine and are put back or removed.
 */
#include "serialization/XmlDataObject.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace xmlDataObjectTest {

namespace {

using namespace SerializationTest;

// Uses EXPECT because the bare return inside ASSERT does not compile in a function that returns a
// value.
std::string Compact(const CXmlDataObject& xml) {
  char* text = nullptr;
  EXPECT_TRUE(xml.SaveToString(text));
  return TakeText(text);
}

// The smallest nested object, for tests where its presence or printed form matters and its content
// does not.
struct CFlagOnly : ISerialize {
  bool SerializeTo(IWriteDataStream& s) const override { return s.WriteBool("on", true); }
};

// The i64 value is -(2^53 + 1), which a double cannot hold, so a detour through double would
// change its last digit. The string needs four of XML's predefined entities.
constexpr const char* kGolden =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Root b=\"1\" i=\"-7\" i64=\"-9007199254740993\" f=\"0.10000000149\" d=\"0.10000000000000000555\" "
    "s=\"a&lt;b&amp;&quot;c&quot;&apos;\" data=\"AAEC/w==\"><child x=\"1.5\"><deeper "
    "n=\"3\"/></child></Root>";

// The second half parses the constant and not the text just printed, so reading is still checked
// when printing has changed.
TEST(XmlDataObject, GoldenCompactTextOfEveryValueKindAndBack) {
  const CAllKinds sample = CAllKinds::Sample();
  CXmlDataObject xml("Root", kXmlAttributeMode);
  ASSERT_TRUE(sample.SerializeTo(xml));
  EXPECT_EQ(Compact(xml), kGolden);

  CXmlDataObject loaded;
  ASSERT_TRUE(loaded.Parse(kGolden));
  CAllKinds back;
  ASSERT_TRUE(back.DeSerializeFrom(loaded));
  EXPECT_TRUE(back == sample);
}

TEST(XmlDataObject, SmallDocumentPrintsCompactly) {
  CXmlDataObject xml("Root", 0);
  EXPECT_TRUE(xml.WriteInt("count", 2));
  EXPECT_TRUE(xml.WriteDouble("value", 0.5));
  EXPECT_TRUE(xml.WriteObject("child", CFlagOnly()));
  EXPECT_EQ(
      Compact(xml),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root count=\"2\" value=\"0.5\"><child on=\"1\"/></Root>");
}

TEST(XmlDataObject, NumberTextsIgnoreTheLocale) {
  // A host may switch the process to a locale with a decimal comma.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, since a later setlocale call may overwrite the buffer that the pointer refers
  // to.
  const std::string saved = previous ? previous : "C";
  // French is tried when German is not installed. If both calls return null the locale stays as it
  // was, and the test still runs.
  const bool switched =
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");

  // Writing, printing and reading all come before the locale is put back. With a decimal comma,
  // printf would give 1,5 for 1.5, and strtod would stop at the point in "1.5" and return 1.
  CXmlDataObject xml;
  xml.WriteFloat("f", 0.1f);
  xml.WriteFloat("g", 1.5f);
  xml.WriteDouble("d", 0.1);
  xml.WriteDouble("one", 1.0);
  xml.WriteDouble("big", 1e300);
  const std::string text = Compact(xml);
  float f = 0, g = 0;
  double d = 0, one = 0, big = 0;
  EXPECT_TRUE(xml.ReadFloat("f", f));
  EXPECT_TRUE(xml.ReadFloat("g", g));
  EXPECT_TRUE(xml.ReadDouble("d", d));
  EXPECT_TRUE(xml.ReadDouble("one", one));
  EXPECT_TRUE(xml.ReadDouble("big", big));
  // Put back before the checks, so that later tests in this process do not inherit the comma.
  std::setlocale(LC_NUMERIC, saved.c_str());

  // A float is printed with up to 11 significant digits and a double with up to 20, more than the
  // 9 and 17 that identify a value, and without trailing zeros: 1.5 stays 1.5.
  EXPECT_NE(text.find("f=\"0.10000000149\""), std::string::npos) << text;
  EXPECT_NE(text.find("g=\"1.5\""), std::string::npos) << text;
  EXPECT_NE(text.find("d=\"0.10000000000000000555\""), std::string::npos) << text;
  EXPECT_NE(text.find("one=\"1\""), std::string::npos) << text;
  EXPECT_NE(text.find("big=\"1.0000000000000000525e+300\""), std::string::npos) << text;
  // Compared exactly and not within a tolerance, as the printed digits are enough to give back the
  // same value.
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(g, 1.5f);
  EXPECT_EQ(d, 0.1);
  EXPECT_EQ(one, 1.0);
  EXPECT_EQ(big, 1e300);
  if (!switched) GTEST_LOG_(INFO) << "no comma locale installed; checked in the C locale only";
}

TEST(XmlDataObject, NonFiniteValuesRoundTrip) {
  CXmlDataObject xml;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  xml.WriteDouble("nan", nan);
  // The value is minus infinity, so a lost sign would show.
  xml.WriteDouble("inf", -inf);
  xml.WriteFloat("fnan", std::numeric_limits<float>::quiet_NaN());
  CXmlDataObject copy;
  // The string from Compact lives until the end of this whole expression, so its pointer stays
  // valid during Parse.
  ASSERT_TRUE(copy.Parse(Compact(xml).c_str()));
  double a = 0, b = 0;
  float c = 0;
  EXPECT_TRUE(copy.ReadDouble("nan", a));
  EXPECT_TRUE(copy.ReadDouble("inf", b));
  EXPECT_TRUE(copy.ReadFloat("fnan", c));
  // NaN is unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(a));
  EXPECT_EQ(b, -inf);
  EXPECT_TRUE(std::isnan(c));
}

// Writing a key again drops the old item and appends the new one: a, b, a prints b and then a with
// the value 3. An element may not carry the same attribute twice, so the old one cannot stay.
TEST(XmlDataObject, RewrittenKeyMovesToTheEnd) {
  CXmlDataObject xml;
  xml.WriteInt("a", 1);
  xml.WriteInt("b", 2);
  xml.WriteInt("a", 3);
  EXPECT_EQ(Compact(xml), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root b=\"2\" a=\"3\"/>");
}

TEST(XmlDataObject, ScalarReadsAcceptLeadingNumbersAndRefuseTextWithout) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"12abc", true, 12}, {" 42", true, 42}, {"-3", true, -3},  {"1.5", true, 1},
      {"abc", false, 99},  {"", false, 99},   {"  ", false, 99}, {"--1", false, 99},
  };
  for (const Case& c : cases) {
    CXmlDataObject xml;
    xml.WriteString("v", c.text);
    // Starts at 99, the value the refused cases expect, so a read that returns false but still
    // stores something is caught. "1.5" gives 1 because reading stops at the point.
    std::int32_t v = 99;
    EXPECT_EQ(xml.ReadInt("v", v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  CXmlDataObject xml;
  std::int32_t untouched = 5;
  // A missing key behaves like an unreadable text: false, with the variable left alone.
  EXPECT_FALSE(xml.ReadInt("missing", untouched));
  EXPECT_EQ(untouched, 5);

  // Bools are read more strictly than ints. " 42" is a fine int, but " 1", "01" and "1.5" are
  // refused as bools, and of the texts here just the exact "1" and "0" pass.
  struct BoolCase {
    const char* text;
    bool ok;
    bool value;
  } bools[] = {{"1", true, true},   {"0", true, false},   {"2", false, true},    {"true", false, true},
               {"x", false, true},  {"1.5", false, true}, {"0x10", false, true}, {"01", false, true},
               {" 1", false, true}, {"1 ", false, true},  {"-0", false, true},   {"", false, true}};
  for (const BoolCase& c : bools) {
    xml.WriteString("b", c.text);
    // Starts as true, so "0" has to change it while a refused text has to leave it.
    bool v = true;
    EXPECT_EQ(xml.ReadBool("b", v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  double d = 7;
  xml.WriteString("d", "nothing");
  EXPECT_FALSE(xml.ReadDouble("d", d));
  EXPECT_EQ(d, 7);
}

// The kind used for writing does not bind the reader: the int 42 also reads as 42.0, as a 64-bit
// 42 and as the text "42".
TEST(XmlDataObject, ItemsReadAcrossKinds) {
  CXmlDataObject xml;
  xml.WriteInt("n", 42);
  double d = 0;
  std::int64_t i64 = 0;
  char* text = nullptr;
  EXPECT_TRUE(xml.ReadDouble("n", d));
  EXPECT_TRUE(xml.ReadInt64("n", i64));
  EXPECT_TRUE(xml.ReadString("n", text));
  EXPECT_EQ(d, 42.0);
  EXPECT_EQ(i64, 42);
  EXPECT_EQ(TakeText(text), "42");
}

// A key that holds an object is not a missing key. Reading it as a string succeeds with an empty
// text, so ReadString cannot tell it from an empty string, while an absent key gives false.
TEST(XmlDataObject, StringOfAnObjectKeyIsEmpty) {
  CXmlDataObject xml;
  xml.WriteObject("child", CFlagOnly());
  char* text = nullptr;
  ASSERT_TRUE(xml.ReadString("child", text));
  EXPECT_EQ(TakeText(text), "");
  EXPECT_FALSE(xml.ReadString("missing", text));
}

TEST(XmlDataObject, StringsWithMarkupAndWhiteSpaceRoundTrip) {
  // These are texts a parser would alter if they were written raw: it turns \r\n and a lone \r
  // into \n, and tabs and line breaks inside attribute values into spaces. The bound 6 in the
  // loops below is the length of this array and must change with it.
  const char* texts[] = {"<a href=\"x\">&amp;</a>", "  two  spaces  ",          "line\nbreak\ttab",
                         "windows\r\nline\rend",    "caf\xC3\xA9 \xE2\x82\xAC", ""};
  for (std::int32_t mode : {0, 1, 2}) {
    CXmlDataObject xml("Root", mode);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(xml.WriteString(("t" + std::to_string(i)).c_str(), texts[i]));
    // Built with another root name to show that reading does not depend on it, as the text being
    // parsed has Root.
    CXmlDataObject back("Other", mode);
    ASSERT_TRUE(back.Parse(Compact(xml).c_str()));
    for (int i = 0; i < 6; ++i) {
      char* text = nullptr;
      ASSERT_TRUE(back.ReadString(("t" + std::to_string(i)).c_str(), text)) << mode << " " << i;
      EXPECT_EQ(TakeText(text), texts[i]) << "mode " << mode << " text " << i;
    }
  }
}

TEST(XmlDataObject, DataReadsAndRefusals) {
  CXmlDataObject xml;
  // The zero byte in the middle shows that the given size, not a terminator, ends the data.
  const std::uint8_t bytes[] = {'a', 'b', 'c', 0, 0xFE};
  ASSERT_TRUE(xml.WriteData("blob", bytes, sizeof bytes));
  // Null is accepted together with size 0 and makes a real item, which reads back below with size
  // 0.
  ASSERT_TRUE(xml.WriteData("empty", nullptr, 0));

  std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  ASSERT_TRUE(xml.ReadData("blob", data, size));
  // ReadData hands over an array that the caller must release with delete[]. The owner takes it
  // before the next ASSERT, which may leave the test early.
  std::unique_ptr<std::uint8_t[]> owned(data);
  ASSERT_EQ(size, sizeof bytes);
  EXPECT_EQ(std::memcmp(data, bytes, size), 0);

  // Starts at -1 so that the expected 0 has to come from the read. This call uses the overload
  // with a 32-bit size.
  std::int32_t size32 = -1;
  std::uint8_t* data32 = nullptr;
  ASSERT_TRUE(xml.ReadData("empty", data32, size32));
  delete[] data32;
  EXPECT_EQ(size32, 0);

  // ReadDataInto: size query, too small, enough.
  std::uint64_t needed = 0;
  // With a null buffer the call succeeds and reports the 5 bytes needed.
  EXPECT_TRUE(xml.ReadDataInto("blob", nullptr, needed));
  EXPECT_EQ(needed, sizeof bytes);
  std::uint8_t small[2] = {9, 9};
  std::uint64_t capacity = sizeof small;
  // The capacity goes in as 2 and comes out as 5. Nothing is copied in part, which the 9 in
  // small[0] shows.
  EXPECT_FALSE(xml.ReadDataInto("blob", small, capacity));
  EXPECT_EQ(capacity, sizeof bytes);
  EXPECT_EQ(small[0], 9);
  std::uint8_t big[16] = {};
  // The last argument is both input and output, so it has to be set again before each call.
  capacity = sizeof big;
  EXPECT_TRUE(xml.ReadDataInto("blob", big, capacity));
  EXPECT_EQ(capacity, sizeof bytes);
  EXPECT_EQ(std::memcmp(big, bytes, sizeof bytes), 0);

  // Texts that are not Base64 are refused, out-parameters untouched.
  for (const char* bad : {"abc", "ab=c", "####", "YQ==YQ==x", "Y Q=="}) {
    // "abc" is not a multiple of four long, "ab=c" has padding before its end, "####" is outside
    // the alphabet, the fourth text goes on after its padding, and the last has a blank inside.
    xml.WriteString("bad", bad);
    // The address of size serves as a recognizable non-null value. It is compared and not read
    // through, and a refused call that stored null or a new array would change it.
    std::uint8_t* p = reinterpret_cast<std::uint8_t*>(&size);
    std::uint64_t s = 77;
    EXPECT_FALSE(xml.ReadData("bad", p, s)) << bad;
    EXPECT_EQ(s, 77u) << bad;
    EXPECT_EQ(p, reinterpret_cast<std::uint8_t*>(&size)) << bad;
    std::int32_t s32 = 77;
    EXPECT_FALSE(xml.ReadData("bad", p, s32)) << bad;
    EXPECT_EQ(s32, 77) << bad;
    std::uint64_t into = 16;
    EXPECT_FALSE(xml.ReadDataInto("bad", big, into)) << bad;
  }
}

// True when xmllint (when installed) finds the text well-formed XML 1.0.
bool ConformingParserAccepts(const std::string& text) {
  // Without xmllint the answer is true for any text, so on such a machine the callers' own parsing
  // back is the check that remains.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return true;
  // A writable array, because mkstemp replaces the six X in place with the name it creates.
  char path[] = "/tmp/wexel_xmllint_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  close(fd);
  {
    // The inner block closes the stream, and so flushes it, before xmllint opens the file.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  const std::string command = std::string("xmllint --noout ") + path + " >/dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0;
  std::remove(path);
  return ok;
}

// Any UTF-8 key, name or not, reads back from the printed text in every mode; valid
// names are written as they are. Keys that are not UTF-8 are refused.
TEST(XmlDataObject, EveryUtf8KeyRoundTripsAndNamesStayAsTheyAre) {
  // Beside keys that are no XML names, "_.41" and "_." look like the escaped form that other keys
  // are printed in. They must come back as themselves and not be taken for an escaped key.
  const char* keys[] = {"",    "1st",  "has space", "a<b",    "a\"b",         "-x",
                        "a/b", "_.41", "_.",        "a\x01b", "caf\xC3\xA9 x"};
  for (std::int32_t mode : {0, 1, 2}) {
    CXmlDataObject xml("Root", mode);
    for (int i = 0; i < int(std::size(keys)); ++i) {
      ASSERT_TRUE(xml.WriteInt(keys[i], i)) << mode << " " << keys[i];
      // The suffix gives the object a key of its own next to the int, with a control character
      // that XML 1.0 cannot express even as a reference.
      ASSERT_TRUE(xml.WriteObject((std::string(keys[i]) + "\x02o").c_str(), CFlagOnly())) << keys[i];
    }
    const std::string text = Compact(xml);
    EXPECT_TRUE(ConformingParserAccepts(text)) << text;
    CXmlDataObject back("Other", mode);
    ASSERT_TRUE(back.Parse(text.c_str())) << text;
    for (int i = 0; i < int(std::size(keys)); ++i) {
      std::int32_t v = -1;
      EXPECT_TRUE(back.ReadInt(keys[i], v)) << mode << " " << keys[i];
      EXPECT_EQ(v, i) << mode << " " << keys[i];
      EXPECT_TRUE(back.HasItem((std::string(keys[i]) + "\x02o").c_str())) << keys[i];
    }
    for (const char* bad : {"\xFF", "a\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
      // FF occurs nowhere in UTF-8, C3 lacks its second byte, ED A0 80 would be the surrogate
      // U+D800, and C0 AF is an overlong slash.
      EXPECT_FALSE(xml.WriteInt(bad, 1)) << mode;
      EXPECT_FALSE(xml.WriteString(bad, "x")) << mode;
      EXPECT_FALSE(xml.WriteObject(bad, CFlagOnly())) << mode;
    }
  }
  EXPECT_FALSE(CXmlDataObject().WriteInt(nullptr, 1));
  // A root name is not escaped as keys are. The blank makes this one invalid, and Root takes its
  // place.
  CXmlDataObject badRoot("My Root");
  EXPECT_STREQ(badRoot.GetRootElement()->Name(), "Root");

  // Names are written unchanged, so the files written before read the same.
  CXmlDataObject names;
  for (const char* good : {"a", "_a1", "a.b-c", "ns:x", "caf\xC3\xA9"}) EXPECT_TRUE(names.WriteInt(good, 1));
  // The key becomes "_." followed by its bytes in hexadecimal: 1, s and t are 31, 73 and 74, hence
  // _.317374.
  names.WriteInt("1st", 2);
  EXPECT_EQ(Compact(names),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root a=\"1\" _a1=\"1\" a.b-c=\"1\" ns:x=\"1\" "
            "caf\xC3\xA9=\"1\" _.317374=\"2\"/>");
}

// Texts holding what XML 1.0 forbids (control characters, bytes that are not UTF-8,
// U+FFFE) are written so that a conforming parser accepts the file, and read back as
// they were; the escape character itself survives too.
TEST(XmlDataObject, ForbiddenCharactersInTextsRoundTrip) {
  // No text here may contain a zero byte, since they are passed on through c_str(). The fifth
  // holds the escape character U+E000 twice, once before a blank and once before another
  // private-use character.
  const std::string texts[] = {
      std::string("bell\x07 and escape\x1B"),
      std::string("\x01\x02\x03\x08\x0B\x0C\x0E\x1F"),
      std::string("not utf-8: \xFF\xC3("),
      std::string("noncharacter \xEF\xBF\xBE"),
      std::string("marker \xEE\x80\x80 and \xEE\x80\x80\xEE\x84\x81 kept"),
      std::string("tab\tline\nreturn\r plain"),
  };
  for (std::int32_t mode : {0, 1, 2}) {
    CXmlDataObject xml("Root", mode);
    for (int i = 0; i < int(std::size(texts)); ++i)
      ASSERT_TRUE(xml.WriteString(("t" + std::to_string(i)).c_str(), texts[i].c_str()));
    const std::string text = Compact(xml);
    // Asked in addition to the round trip, because a lenient parser could read back what a strict
    // one rejects.
    EXPECT_TRUE(ConformingParserAccepts(text)) << mode << ": " << text;
    CXmlDataObject back("Root", mode);
    ASSERT_TRUE(back.Parse(text.c_str()));
    for (int i = 0; i < int(std::size(texts)); ++i) {
      char* read = nullptr;
      ASSERT_TRUE(back.ReadString(("t" + std::to_string(i)).c_str(), read));
      EXPECT_EQ(TakeText(read), texts[i]) << mode << " " << i;
    }
  }
  // Texts without such characters are stored as they are.
  CXmlDataObject plain;
  plain.WriteString("s", "caf\xC3\xA9 <&>");
  EXPECT_EQ(Compact(plain),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root s=\"caf\xC3\xA9 &lt;&amp;&gt;\"/>");
}

// A stored text from outside that ends just after the escape character, or inside a
// second one, is read to its end and no further (checked under the address sanitizer).
TEST(XmlDataObject, AStoredTextEndingAtAnEscapeIsReadWithinItself) {
  for (const char* stored :
       {"x\xEE\x80\x80", "x\xEE\x80\x80\xEE", "x\xEE\x80\x80\xEE\x80", "\xEE\x80\x80\xEE\x84"}) {
    CXmlDataObject xml;
    // The text is parsed and not written with WriteString, as the unfinished escape has to reach
    // the object just as it stands.
    ASSERT_TRUE(xml.Parse((std::string("<Root s=\"") + stored + "\"/>").c_str()));
    char* read = nullptr;
    ASSERT_TRUE(xml.ReadString("s", read));
    // An escape character with no complete partner behind it is returned as ordinary text.
    EXPECT_EQ(TakeText(read), stored);
  }
}

// In element mode the key is the element's name. In typed mode the name tells the kind and the key
// moves into a name attribute. The nested object follows the mode of the object it is written
// into.
TEST(XmlDataObject, ElementModes) {
  CXmlDataObject element("Root", kXmlElementMode);
  element.WriteInt("n", 3);
  element.WriteObject("child", CFlagOnly());
  EXPECT_EQ(Compact(element),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><n>3</n><child><on>1</on></child></Root>");

  CXmlDataObject typed("Root", kXmlTypedElementMode);
  typed.WriteInt("n", 3);
  typed.WriteFloat("x", 1.5f);
  typed.WriteObject("child", CFlagOnly());
  EXPECT_EQ(Compact(typed),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><INTEGER name=\"n\">3</INTEGER>"
            "<FLOAT name=\"x\">1.5</FLOAT><OBJECT name=\"child\"><BOOL name=\"on\">1</BOOL></OBJECT></Root>");
  // The item is found by its key although it was written as a float, and reading its text 1.5 as
  // an int stops at the point.
  std::int32_t fromFloat = 0;
  EXPECT_TRUE(typed.ReadInt("x", fromFloat));
  EXPECT_EQ(fromFloat, 1);
  EXPECT_TRUE(typed.HasItem("child"));
  EXPECT_TRUE(typed.RemoveItem("child"));
  EXPECT_FALSE(typed.HasItem("child"));
}

TEST(XmlDataObject, LoadFileReadsWhateverRootAndSaveFileIndents) {
  char path[] = "/tmp/wexel_xml_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<Preset gain=\"0.25\">\n  <child x=\"2\"/>\n</Preset>\n";
  }
  // The name given here is for a new document, and loading replaces it with the root found in the
  // file.
  CXmlDataObject xml("Root");
  ASSERT_TRUE(xml.LoadFile(path));
  double gain = 0;
  EXPECT_TRUE(xml.ReadDouble("gain", gain));
  EXPECT_EQ(gain, 0.25);
  EXPECT_STREQ(xml.GetRootElement()->Name(), "Preset");

  CXmlDataObject saved("Preset");
  saved.WriteInt("a", 1);
  saved.WriteObject("child", CFlagOnly());
  // Replaces the content written above. Unlike Compact, the file has line breaks, an indent of
  // four blanks and a final newline.
  ASSERT_TRUE(saved.SaveFile(path));
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(
      content.str(),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset a=\"1\">\n    <child on=\"1\"/>\n</Preset>\n");
  // The name has to be free again, since mkfifo fails on an existing path.
  std::remove(path);

  // A FIFO (or any other non-regular file) is refused at once instead of blocking.
  ASSERT_EQ(mkfifo(path, 0600), 0);
  CXmlDataObject fifo;
  // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would hang the
  // test.
  EXPECT_FALSE(fifo.LoadFile(path));
  std::remove(path);
  EXPECT_FALSE(fifo.LoadFile("/tmp"));

  CXmlDataObject missing;
  EXPECT_FALSE(missing.LoadFile("/nonexistent/dir/file.xml"));
  std::int32_t v = 0;
  // A failed load leaves no root element, and each of these calls then returns false.
  EXPECT_FALSE(missing.WriteInt("a", 1));
  EXPECT_FALSE(missing.ReadInt("a", v));
  EXPECT_FALSE(missing.HasItem("a"));
}

TEST(XmlDataObject, ParseFailures) {
  CXmlDataObject xml;
  EXPECT_FALSE(xml.Parse(nullptr));
  EXPECT_FALSE(xml.Parse(""));
  EXPECT_FALSE(xml.Parse("<Root a=\"1\">"));
  EXPECT_FALSE(xml.Parse("not xml at all"));
  // The object could be written to when it was constructed, but the failed parses have taken its
  // root.
  EXPECT_FALSE(xml.WriteInt("a", 1));
  // The second argument ends the input after 13 characters, the exact length of the Root element,
  // so the trailing text is not seen. The call also shows that an object recovers from earlier
  // failures.
  EXPECT_TRUE(xml.Parse("<Root a=\"1\"/>trailing", 13));
  std::int32_t a = 0;
  EXPECT_TRUE(xml.ReadInt("a", a));
  EXPECT_EQ(a, 1);
}

// Documents the parser accepts only leniently print into text that does not parse
// back, so they are refused; their well-formed neighbours still load.
TEST(XmlDataObject, DocumentsWithContentBesideTheRootAreRefused) {
  // The accepted documents hide a tag's end in an attribute value and closing tags in a comment
  // and a CDATA section, so a check that merely counted brackets would go wrong on them.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"<a/>x</b>", false},
      {"<a/></a>", false},
      {"</b><a/>", false},
      {"<a/><b/>", false},
      {"x<a/>", false},
      {"<a><b/></a><c/>", false},
      {"<a/><![CDATA[x]]>", false},
      {"<a/>", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE a>\n<a x=\"/>\"><b>t</b></a>\n<!-- </b> "
       "-->\n",
       true},
      {"<a><![CDATA[</x>]]><b y='>'/></a>", true},
  };
  for (const auto& c : cases) {
    CXmlDataObject xml;
    // Root and error text go together: success gives a root and an empty error, refusal gives no
    // root and a message.
    EXPECT_EQ(xml.Parse(c.text), c.ok) << c.text;
    EXPECT_EQ(xml.GetRootElement() != nullptr, c.ok) << c.text;
    EXPECT_EQ(*xml.GetErrorText() == 0, c.ok) << c.text << ": " << xml.GetErrorText();
    // A refused document has no root whose name could be asked for.
    if (!c.ok) continue;
    CXmlDataObject copy(xml);
    EXPECT_STREQ(copy.GetRootElement()->Name(), "a") << c.text;
  }
  CXmlDataObject broken;
  EXPECT_FALSE(broken.Parse("<a><b></a>"));
  EXPECT_STRNE(broken.GetErrorText(), "");
}

// The parser checks every attribute against the ones before it on the same element;
// documents that would make it do millions of comparisons are refused at once.
TEST(XmlDataObject, ElementsWithTooManyAttributesAreRefused) {
  // The names id0, id1 and so on differ, so a refusal cannot come from a duplicate attribute.
  const auto element = [](int attributes) {
    std::string text = "<Root";
    for (int i = 0; i < attributes; ++i) text += " id" + std::to_string(i) + "=\"x\"";
    return text + "/>";
  };
  CXmlDataObject xml;
  // With n attributes there are n(n-1)/2 comparisons: 499500 for 1000 and 2203950 for 2100. The
  // two elements of 1500 further down need 1124250 each and 2248500 together.
  EXPECT_TRUE(xml.Parse(element(1000).c_str()));
  EXPECT_FALSE(xml.Parse(element(2100).c_str()));
  EXPECT_STREQ(xml.GetErrorText(), "too many attributes on one element");
  // The budget is the document's, not one element's.
  EXPECT_FALSE(xml.Parse(("<Root>" + element(1500) + element(1500) + "</Root>").c_str()));
}

TEST(XmlDataObject, CopyPrintsTheSameText) {
  CXmlDataObject xml("Export");
  CAllKinds::Sample().SerializeTo(xml);
  CXmlDataObject copy(xml);
  EXPECT_EQ(Compact(copy), Compact(xml));
  // A write to the copy must not reach the source, so the two cannot share one tree.
  copy.WriteInt("extra", 1);
  EXPECT_FALSE(xml.HasItem("extra"));
}

TEST(XmlDataObject, ClearRemovesEverything) {
  CXmlDataObject xml;
  CAllKinds::Sample().SerializeTo(xml);
  xml.Clear();
  // The root element itself survives Clear, so the object still prints a complete document.
  EXPECT_EQ(Compact(xml), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root/>");
}

}  // namespace
}  // namespace xmlDataObjectTest
