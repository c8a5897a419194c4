// MIDI assignment records: stored by names, read back across the record versions,
// and their change events fire once per real change.
#include <gtest/gtest.h>

#include "StreamSupport.h"
#include "plugin/MIDIController.h"
#include "plugin/ValueCollectionSerializers.h"

using namespace Wexel::Audio::Plugin;
using namespace PluginTest;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace mIDIControllerTest {

namespace {

void Fill(CMIDICCSetting& s, int curve, int type) {
  s.SetChannel(5);
  s.SetNumber(74);
  s.SetMIDIEnabled(true);
  s.SetAutomationEnabled(false);
  s.SetMin(-12.5);
  s.SetMax(3.25);
  s.SetCurve(curve);
  s.SetType(type);
}

void ExpectSame(const CMIDICCSetting& a, const CMIDICCSetting& b) {
  EXPECT_EQ(a.GetChannel(), b.GetChannel());
  EXPECT_EQ(a.GetNumber(), b.GetNumber());
  EXPECT_EQ(a.IsMIDIEnabled(), b.IsMIDIEnabled());
  EXPECT_EQ(a.IsAutomationEnabled(), b.IsAutomationEnabled());
  EXPECT_EQ(a.GetMin(), b.GetMin());
  EXPECT_EQ(a.GetMax(), b.GetMax());
  EXPECT_EQ(a.GetCurve(), b.GetCurve());
  EXPECT_EQ(a.GetType(), b.GetType());
}

}  // namespace

TEST(MIDICCSettingTest, EveryCurveAndTypeRoundTripsByNameWithoutEvents) {
  const char* curves[] = {"Log3", "Log2",   "Log1", "Log0", "Square Root", "Log", "Linear",
                          "Exp",  "Square", "Exp0", "Exp1", "Exp2",        "Exp3"};
  const char* types[] = {"CC", "NoteOnOff", "Note"};
  for (int curve = 0; curve < 13; ++curve) {
    for (int type = 0; type < 3; ++type) {
      SCOPED_TRACE(curve * 10 + type);
      CMIDICCSetting written;
      Fill(written, curve, type);
      CXmlDataObject document("Root");
      ASSERT_TRUE(written.SerializeTo(document));
      char* text = nullptr;
      ASSERT_TRUE(document.ReadString("curve", text));
      EXPECT_STREQ(curves[curve], text);
      delete[] text;
      ASSERT_TRUE(document.ReadString("type", text));
      EXPECT_STREQ(types[type], text);
      delete[] text;

      CMIDICCSetting read(written);
      CCounter changed;
      read.GetChangedEvents().AddListener(changed);
      EXPECT_TRUE(read.DeSerializeFrom(document));
      EXPECT_EQ(0, changed.count);
      CMIDICCSetting fresh;
      EXPECT_TRUE(fresh.DeSerializeFrom(document));
      ExpectSame(written, fresh);
      read.GetChangedEvents().RemoveListener(&changed);
    }
  }
}

TEST(MIDICCSettingTest, WrittenKeysInOrderAndVersion3) {
  CMIDICCSetting s;
  CXmlDataObject document("Root");
  ASSERT_TRUE(s.SerializeTo(document));
  const std::string text = ToText(document);
  const char* keys[] = {"channel", "version", "number", "midiEnabled", "automationEnabled",
                        "curve",   "min",     "max",    "type"};
  std::size_t at = 0;
  for (const char* key : keys) {
    const std::size_t found = text.find(std::string(key) + "=", at);
    ASSERT_NE(std::string::npos, found) << key << " in " << text;
    at = found;
  }
  std::int32_t version = 0;
  ASSERT_TRUE(document.ReadInt("version", version));
  EXPECT_EQ(3, version);
}

TEST(MIDICCSettingTest, OutOfRangeIndexesAreNotWrittenAndFail) {
  CMIDICCSetting s;
  s.SetCurve(13);
  CXmlDataObject document("Root");
  EXPECT_FALSE(s.SerializeTo(document));
  EXPECT_FALSE(document.HasItem("curve"));
  EXPECT_TRUE(document.HasItem("type"));

  CMIDICCSetting t;
  t.SetType(3);
  CXmlDataObject other("Root");
  EXPECT_FALSE(t.SerializeTo(other));
  EXPECT_FALSE(other.HasItem("type"));
}

// Version 1: "enabled" and no "type"; version 2 adds "type"; the record without
// "automationEnabled" takes the setting's automation default.
TEST(MIDICCSettingTest, OlderRecordVersions) {
  struct Case {
    int version;  // 0: no "version" key
    bool input;
    bool expectAutomation;
    int expectType;
  } cases[] = {{0, true, true, 2}, {0, false, false, 2}, {1, true, true, 2}, {2, false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version * 10 + c.input);
    CXmlDataObject document("Root");
    if (c.version) document.WriteInt("version", c.version);
    document.WriteInt("channel", 3);
    document.WriteInt("number", 9);
    document.WriteBool("enabled", true);
    document.WriteString("curve", "Exp");
    document.WriteDouble("min", 1.0);
    document.WriteDouble("max", 2.0);
    document.WriteString("type", "NoteOnOff");

    CInputMIDICCSetting input;
    CMIDICCSetting output;
    CMIDICCSetting& s = c.input ? static_cast<CMIDICCSetting&>(input) : output;
    s.SetType(2);
    s.SetAutomationEnabled(!c.expectAutomation);
    // A missing "version" is a missing key: applied as 0, but the read fails.
    EXPECT_EQ(c.version != 0, s.DeSerializeFrom(document));
    EXPECT_TRUE(s.IsMIDIEnabled());
    EXPECT_EQ(c.expectAutomation, s.IsAutomationEnabled());
    EXPECT_EQ(c.expectType, s.GetType());
    EXPECT_EQ(7, s.GetCurve());
    EXPECT_EQ(3, s.GetChannel());
    EXPECT_EQ(9, s.GetNumber());
  }
}

TEST(MIDICCSettingTest, UnknownOrMissingCurveBecomesLinearAndFails) {
  for (const char* curve : std::initializer_list<const char*>{"linear", "", nullptr}) {
    CXmlDataObject document("Root");
    document.WriteInt("version", 3);
    document.WriteInt("number", 20);
    if (curve) document.WriteString("curve", curve);
    CMIDICCSetting s;
    s.SetCurve(0);
    EXPECT_FALSE(s.DeSerializeFrom(document));
    EXPECT_EQ(6, s.GetCurve());
    EXPECT_EQ(20, s.GetNumber());
  }
}

TEST(MIDICCSettingTest, SettersFireOnlyOnChangeAndCopiesKeepEventsApart) {
  CInputMIDICCSetting s;
  EXPECT_TRUE(s.IsAutomationEnabled());
  CCounter changed;
  s.GetChangedEvents().AddListener(changed);
  s.SetChannel(0);
  s.SetCurve(6);
  EXPECT_EQ(0, changed.count);
  s.SetChannel(17);  // no range check
  s.SetCurve(40);
  EXPECT_EQ(2, changed.count);
  EXPECT_EQ(17, s.GetChannel());

  CMIDICCSetting copy;
  copy = s;
  EXPECT_EQ(2, changed.count);
  copy.SetNumber(99);
  EXPECT_EQ(2, changed.count);
  const CMIDICCSetting fromInterface(static_cast<const IMIDICCSetting&>(s));
  EXPECT_EQ(40, fromInterface.GetCurve());
  s.GetChangedEvents().RemoveListener(&changed);
}

TEST(MIDIActionTriggerSettingTest, RoundTripAndRefusedType) {
  CMIDIActionTriggerSetting t;
  t.SetType(1);
  t.SetChannel(4);
  t.SetNumber(60);
  t.SetMIDIEnabled(true);
  CXmlDataObject document("Root");
  ASSERT_TRUE(t.SerializeTo(document));
  EXPECT_FALSE(document.HasItem("version"));
  CMIDIActionTriggerSetting back;
  CCounter changed;
  back.GetChangedEvents().AddListener(changed);
  EXPECT_TRUE(back.DeSerializeFrom(document));
  EXPECT_EQ(1, changed.count);
  EXPECT_EQ(1, back.GetType());
  EXPECT_EQ(60, back.GetNumber());
  back.GetChangedEvents().RemoveListener(&changed);

  document.WriteString("type", "Note");
  CMIDIActionTriggerSetting other(t);
  other.SetType(1);
  EXPECT_FALSE(other.DeSerializeFrom(document));
  EXPECT_EQ(1, other.GetType());

  CMIDIActionTriggerSetting bad;
  bad.SetType(2);
  EXPECT_FALSE(bad.SerializeTo(document));
}

TEST(MIDICCMessageTest, ReceivedAlwaysChangedOnlyOnNewNumbersOrForce) {
  CMIDICCMessage m;
  CCounter changed, received;
  m.GetChangedEvents().AddListener(changed);
  m.GetReceivedEvents().AddListener(received);
  m.Set({1, 7, 100}, false);
  m.Set({1, 7, 100}, false);
  EXPECT_EQ(1, changed.count);
  EXPECT_EQ(2, received.count);
  m.Set({1, 7, 100}, true);
  EXPECT_EQ(2, changed.count);
  CMIDICCMessage other;
  other.Set({2, 7, 100}, false);
  m.CopyFrom(other, false);
  EXPECT_EQ(3, changed.count);
  EXPECT_EQ(2, m.GetChannel());
  m.GetChangedEvents().RemoveListener(&changed);
  m.GetReceivedEvents().RemoveListener(&received);
}

TEST(MIDIControllerTest, SizedOnceAndVectorFormRoundTrips) {
  CMIDIController controller(3, 2);
  ASSERT_EQ(3, controller.GetInputCCSettings().GetCount());
  ASSERT_EQ(2, controller.GetOutputCCSettings().GetCount());
  EXPECT_TRUE(controller.GetInputCCSettings().GetAt(0).IsAutomationEnabled());
  EXPECT_FALSE(controller.GetOutputCCSettings().GetAt(0).IsAutomationEnabled());
  for (int i = 0; i < 3; ++i) controller.GetInputCCSettings().GetAt(i).SetNumber(10 + i);

  CXmlDataObject document("Root");
  ASSERT_TRUE(
      (TVectorSerializer<IMIDICCSetting>(controller.GetInputCCSettings(), "item").SerializeTo(document)));
  std::int32_t count = 0;
  ASSERT_TRUE(document.ReadInt("itemCount", count));
  EXPECT_EQ(3, count);
  EXPECT_TRUE(document.HasItem("item2"));

  // A longer list reads the three stored elements, keeps the fourth and fails,
  // except in a current-format snapshot.
  CMIDIController bigger(4, 0);
  bigger.GetInputCCSettings().GetAt(3).SetNumber(77);
  TVectorDeSerializer<IMIDICCSetting> reader(bigger.GetInputCCSettings(), "item");
  EXPECT_FALSE(reader.DeSerializeFrom(document));
  EXPECT_EQ(12, bigger.GetInputCCSettings().GetAt(2).GetNumber());
  EXPECT_EQ(77, bigger.GetInputCCSettings().GetAt(3).GetNumber());
  EXPECT_TRUE(reader.DeSerializeFrom(CCurrentFormatView(document)));

  CMIDIController smaller(2, 0);
  TVectorDeSerializer<IMIDICCSetting> shortReader(smaller.GetInputCCSettings(), "item");
  EXPECT_TRUE(shortReader.DeSerializeFrom(document));
  EXPECT_EQ(11, smaller.GetInputCCSettings().GetAt(1).GetNumber());
}
}  // namespace mIDIControllerTest
