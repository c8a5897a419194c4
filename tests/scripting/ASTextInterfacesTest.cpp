/*
 * Covers the script interfaces for text: reading and writing XML, walking and checking UTF-8, and
 * the stop watch. Nearly all checks run a short script and compare the string or int it returns,
 * so several results are often packed into one value. XML output is also checked with tinyxml2 and
 * the xmllint tool, independently of the script functions. File access goes through a sandbox over
 * a temporary tree, and the watch is tested with a clock moved by hand as well as with the
 * system's.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scripting/ASEngine.h"
#include "scripting/ASStopWatch.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;
using Wexel::ScriptTest::Evaluate;

namespace {

class ScriptText : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetSandbox(tree.Sandbox(false));
    ASSERT_TRUE(engine.Initialize(&log));
    EXPECT_TRUE(log.lines.empty()) << log.Joined();  // every registration was accepted
    engine.SetMessageLog(&log);
  }
  std::string Text(const std::string& code) {
    // The start value makes a script that failed stand out from one that returned an empty string.
    std::string value = "(failed)";
    EXPECT_TRUE(Evaluate(engine, code, "string", value)) << code << "\n" << log.Joined();
    return value;
  }
  int Int(const std::string& code) {
    int value = -12345;
    EXPECT_TRUE(Evaluate(engine, code, "int", value)) << code << "\n" << log.Joined();
    return value;
  }
  CTempTree tree;
  CLineLog log;
  CASEngine engine;
};

// Round trips through XmlParse and XmlWrite.
TEST_F(ScriptText, XmlRoundTrips) {
  // Only the root element and what is inside it survive: a declaration and comments before it are
  // dropped. A CDATA section comes back as ordinary escaped text.
  const struct {
    const char* input;
    const char* written;
  } cases[] = {
      {"<?xml version=\"1.0\"?><!-- before --><root a=\"1\"/>", "<root a=\"1\"/>"},
      {"<p>one<!--two--><b>three</b>four</p>", "<p>one<!--two--><b>three</b>four</p>"},
      {"<p><![CDATA[a<b]]></p>", "<p>a&lt;b</p>"},
      {"<p t=\"&lt;&amp;&quot;\">&gt;&amp;</p>", "<p t=\"&lt;&amp;&quot;\">&gt;&amp;</p>"},
      {"<p>  spaced  <q/> </p>", "<p>  spaced  <q/></p>"},  // the parser drops blank-only text
  };
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  for (const auto& c : cases) {
    // The input becomes a string literal in the script, so its quotes need a backslash.
    std::string escaped;
    for (const char ch : std::string(c.input))
      escaped += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    EXPECT_EQ(Text("XmlNode@ n = XmlParse(\"" + escaped + "\"); string s; XmlWrite(n, s); return s;"),
              declaration + c.written)
        << c.input;
    // What is written parses again to the same text.
    tinyxml2::XMLDocument again(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(again.Parse(c.written), tinyxml2::XML_SUCCESS);
    tinyxml2::XMLPrinter printer(nullptr, true);
    again.Print(&printer);
    EXPECT_EQ(std::string(printer.CStr()), c.written);
  }
  // A document without an element gives null, just like one whose tags do not match.
  EXPECT_EQ(Int("return XmlParse(\"<!-- only -->\") is null ? 1 : 0;"), 1);
  EXPECT_EQ(Int("return XmlParse(\"<a><b></a>\") is null ? 1 : 0;"), 1);
  // Mixed content keeps its order and kinds.
  EXPECT_EQ(Text("XmlNode@ n = XmlParse(\"<p>x<!--c--><b/></p>\"); string s;\n"
                 "for (uint i = 0; i < n.childNodes.length(); ++i) s += n.childNodes[i].type + "
                 "n.childNodes[i].name;\n"
                 "return s;"),
            "2x1c0b");
}

TEST_F(ScriptText, XmlWritingRules) {
  // The node holds things the writer must pass over: an attribute that is not a string, one with
  // an empty name, a child of unknown type and a null child. The attributes are set as b, a but
  // written in name order.
  const std::string build =
      "XmlNode@ n = XmlNode(); n.name = \"e\";\n"
      "n.attributes.set(\"b\", \"2\"); n.attributes.set(\"a\", \"1\"); n.attributes.set(\"num\", 3);\n"
      "n.attributes.set(\"\", \"empty\");\n"
      "XmlNode@ odd = XmlNode(); odd.type = XmlNodeType(7); n.childNodes.insertLast(odd);\n"
      "n.childNodes.insertLast(null);\n"
      "XmlNode@ t = XmlNode(); t.type = kXmlText; t.name = \"<x>\"; n.childNodes.insertLast(t);\n";
  EXPECT_EQ(Text(build + "string s; XmlWrite(n, s, true); return s;"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><e a=\"1\" b=\"2\">&lt;x&gt;</e>");
  // An out parameter is assigned on return whatever the call did: s comes back empty.
  EXPECT_EQ(Text(build +
                 "string s = \"kept\"; bool ok = XmlWrite(odd, s); return (ok ? \"true\" : \"false\") + s;"),
            "false");
  // A text node is accepted as the root, whereas the node of unknown type above is refused.
  EXPECT_EQ(Text(build + "string s; XmlWrite(t, s); return s;"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>&lt;x&gt;");
  // A node inside itself is refused instead of written without end; the cycle is
  // broken again so that the tree can be freed.
  EXPECT_EQ(Int(build + "n.childNodes.insertLast(n); string s = \"kept\"; bool ok = XmlWrite(n, s);\n"
                        "n.childNodes.removeLast(); return ok ? 1 : 0;"),
            0);
  // The file is indented and well-formed for xmllint.
  const std::string file = tree.Path("user/presets/out.xml");
  // The text child is removed first. The same child is then inserted twice, which is allowed: it
  // is shared but not inside itself, so it is simply written twice.
  EXPECT_EQ(Int(build +
                "XmlNode@ c = XmlNode(); c.name = \"child\"; n.childNodes.removeLast();\n"
                "n.childNodes.insertLast(c); n.childNodes.insertLast(c);\n"
                "return XmlWriteFile(n, \"" +
                file + "\", true) ? 1 : 0;"),
            1);
  std::ifstream in(file);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(
      content.str(),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e a=\"1\" b=\"2\">\n    <child/>\n    <child/>\n</e>\n");
  EXPECT_EQ(std::system(("xmllint --noout " + file).c_str()), 0);
  // Two children, not five: the line breaks and indentation between the tags are blank-only text
  // and are dropped on reading.
  EXPECT_EQ(
      Int("XmlNode@ n = XmlParseFile(\"" + file + "\"); return n is null ? -1 : int(n.childNodes.length());"),
      2);
  log.Clear();
  EXPECT_EQ(Int("return XmlParseFile(\"/etc/fstab\") is null ? 1 : 0;"), 1);
  EXPECT_EQ(log.Joined(), "XmlParseFile: access to '/etc/fstab' refused: outside the skin's folders\n");
}

// The characters a, e with acute accent and the euro sign.
const std::string kThree = "\"a\\xC3\\xA9\\xE2\\x82\\xAC\"";

TEST_F(ScriptText, Utf8IteratorsWalkCharacters) {
  // The three characters take 1, 2 and 3 bytes, and index gives byte offsets, so they start at 0,
  // 1 and 3. The fourth step returns empty text and sets the index to -1.
  EXPECT_EQ(Text("utf8::iterator it(" + kThree +
                 "); string s;\n"
                 "for (int i = 0; i < 4; ++i) { string c = it.next(); s += c.length() + \":\" + it.index() + "
                 "\" \"; }\n"
                 "return s;"),
            "1:0 2:1 3:3 0:-1 ");
  // A new iterator stands before the first character, at -1. next(0) returns nothing and does not
  // move; next(2) goes straight to the second character, which has 2 bytes.
  EXPECT_EQ(Text("utf8::iterator it(" + kThree +
                 "); string s = it.index() + \"|\" + it.next(0) + \"|\" + it.index();\n"
                 "return s + \"|\" + it.next(2).length();"),
            "-1||-1|2");
  EXPECT_EQ(Text("utf8::iterator it(\"\"); return it.first() + it.index() + it.last();"), "-1");
  // Both ends can be stepped over and back: next after the last character is empty and previous
  // returns the 3-byte character again; previous before the first is empty and next returns the
  // 1-byte one.
  EXPECT_EQ(Text("utf8::iterator it(" + kThree +
                 "); it.last();\n"
                 "string s = it.next().length() + \" \"; s += it.previous().length() + \" \";\n"
                 "it.first(); s += it.previous().length() + \" \"; s += it.next().length(); return s;"),
            "0 3 0 1");
  // The copy takes over the position but moves on its own: it stays at offset 3 when the original
  // returns to 0.
  EXPECT_EQ(Text("utf8::iterator it(" + kThree +
                 "); it.next(3); utf8::iterator copy(it); it.first();\n"
                 "return copy.index() + \" \" + it.index();"),
            "3 0");
  // A zero byte comes back as empty text of length 0, yet the index moves to 1 and b still
  // follows. Only an index of -1 means the end.
  EXPECT_EQ(Text("utf8::iterator it(\"a\\x00b\"); string s = it.next() + it.index();\n"
                 "s += it.next().length() + \":\" + it.index(); s += it.next(); return s;"),
            "a00:1b");
  // At an incomplete sequence the iterator stops: both further steps return empty text and the
  // index stays at 1, the offset of the broken byte.
  EXPECT_EQ(Text("utf8::iterator it(\"a\\xC3\"); return it.next() + it.next() + it.next() + it.index();"),
            "a1");
}

TEST_F(ScriptText, Utf8Functions) {
  EXPECT_EQ(Int("return int(utf8::length(" + kThree + ")) * 10 + int(utf8::length(\"\"));"), 30);
  // Each check has its own bit, and only 4 is left. The overlong form C0 80 and the encoded
  // surrogate ED A0 80 are invalid, and empty text is valid.
  EXPECT_EQ(
      Int("return (utf8::isValid(\"\\xC0\\x80\") ? 1 : 0) + (utf8::isValid(\"\\xED\\xA0\\x80\") ? 2 : 0) +\n"
          "(utf8::isValid(\"\") ? 4 : 0);"),
      4);
  // The lone lead byte becomes U+FFFD and the b after it is kept. The expected literal is split
  // because C++ would otherwise read the b as a further digit of the hex escape.
  EXPECT_EQ(Text("return utf8::replaceInvalid(\"a\\xC3\" + \"b\");"),
            "a\xEF\xBF\xBD"
            "b");
  int result = 0;
  // Broken text makes length throw in C++, and the engine turns that into a script exception, so
  // the run fails with one log line.
  EXPECT_FALSE(Evaluate(engine, "return int(utf8::length(\"\\xC3\"));", "int", result));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("Exception: Caught an exception from the application in _LocalScript_(1:", 0),
            0u)
      << log.lines[0];
}

// Time passes only when a test changes now, which makes the elapsed values exact. The frequency
// makes one tick a nanosecond.
class CStepClock : public Wexel::System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return now; }
  std::int64_t GetFrequency() override { return 1000000000; }
  std::int64_t now = 1000;
};

TEST_F(ScriptText, StopWatchMeasuresFromEachStart) {
  CStepClock clock;
  CASStopWatch* watch = new CASStopWatch(&clock);
  EXPECT_EQ(watch->GetElapsed(), 0.0);
  // Stopping a watch that was never started leaves it at 0.
  watch->Stop();
  EXPECT_EQ(watch->GetElapsed(), 0.0);
  watch->Start();
  // 2500000 ticks of a nanosecond are 2.5, so elapsed is in milliseconds.
  clock.now += 2500000;
  EXPECT_DOUBLE_EQ(watch->GetElapsed(), 2.5);
  clock.now += 500000;
  EXPECT_DOUBLE_EQ(watch->GetElapsed(), 3.0);
  watch->Stop();
  clock.now += 9000000;
  EXPECT_DOUBLE_EQ(watch->GetElapsed(), 3.0);
  // A new start begins again at 0 instead of adding to the 3.0 measured before.
  watch->Start();
  EXPECT_EQ(watch->GetElapsed(), 0.0);
  // The object counts its references and starts with one, so the second Release is the one that
  // frees it; it must not be deleted directly.
  watch->AddRef();
  watch->Release();
  watch->Release();
  // The script type on the system clock: never negative, growing while it runs.
  EXPECT_EQ(Int("StopWatch w; int s = w.elapsed == 0 ? 1 : 0; w.Start(); double a = w.elapsed;\n"
                "for (int i = 0; i < 100000 && w.elapsed == a; ++i) {}\n"
                "double b = w.elapsed; w.Stop(); double c = w.elapsed;\n"
                "return s + (a >= 0 ? 10 : 0) + (b > a ? 100 : 0) + (w.elapsed == c ? 1000 : 0);"),
            1111);
}

}  // namespace
