// Objects groups: one begin and one end over overlapping edits, change forwarding,
// members joining and leaving while they edit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "datamodel/ObjectsGroup.h"

using namespace Wexel;
using DataModel::CObjectsGroup;
using DataModelTest::CNotifyCounter;

namespace {

// A member with a value and a capture flag, exposed as a dynamic object.
class Member : public Core::IValueChangedEventProvider, public Core::ICapture {
 public:
  // The parts point back at this object, and the group reaches the member through them. Each is
  // registered under its own interface identifier, so the group can look for them one by one.
  Member() {
    m_object.AddPart<Core::IValueChangedEventProvider>(this, 0,
                                                       Core::IValueChangedEventProvider::InterfaceId);
    m_object.AddPart<Core::IConstCapture>(this, 0, Core::IConstCapture::InterfaceId);
    m_object.AddPart<Core::ICapture>(this, 0, Core::ICapture::InterfaceId);
  }
  Core::IEventProvider& GetValueChangedEvents() const override { return m_changed; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_end; }
  bool IsCapturing() const override { return m_capturing; }
  // Repeated calls are ignored, so each capture raises one event. The flag is set before
  // notifying, so a listener that asks IsCapturing() already sees the new state; EndCapture works
  // the same way.
  void BeginCapture() override {
    if (m_capturing) return;
    m_capturing = true;
    m_begin.Notify();
  }
  void EndCapture() override {
    if (!m_capturing) return;
    m_capturing = false;
    m_end.Notify();
  }
  void Change() { m_changed.Notify(); }
  Runtime::IDynamicObject* Object() { return &m_object; }
  // The sum over the three providers shows at once whether a group has left something attached: 3
  // while joined, 0 after leaving.
  std::int64_t ListenerCount() const {
    return m_changed.GetListenerCount() + m_begin.GetListenerCount() + m_end.GetListenerCount();
  }

 private:
  // Mutable because the const getters hand out non-const references.
  mutable Core::CEventProvider m_changed, m_begin, m_end;
  bool m_capturing = false;
  Runtime::CDynamicObject m_object;
};

}  // namespace

// The group begins with the first editing member and ends with the last. For b0, b1, e0, e1 it
// begins at b0, stays capturing through e0 because member 1 is still editing, and ends at e1.
// Joining or leaving in the middle of an edit counts like a begin or an end.
TEST(ObjectsGroup, BeginEndOverOverlappingEditsTable) {
  // Steps: "b0" member 0 begins, "e1" member 1 ends, "+2" adds member 2, "-0" removes
  // member 0, "B"/"E" group-wide begin/end, "D" disconnect.
  struct Case {
    const char* title;
    std::vector<std::string> steps;
    int begins;
    int ends;
    bool capturingAfter;
  };
  const std::vector<Case> cases = {
      {"nested in reverse order", {"b0", "b1", "e1", "e0"}, 1, 1, false},
      {"overlapping in order", {"b0", "b1", "e0", "e1"}, 1, 1, false},
      {"two separate edits", {"b0", "e0", "b1", "e1"}, 2, 2, false},
      {"a member joins while editing", {"b2", "+2"}, 1, 0, true},
      {"a member leaves while editing", {"b0", "-0"}, 1, 1, false},
      {"leaving member is not the last editor", {"b0", "b1", "-0"}, 1, 0, true},
      {"group-wide begin and end", {"B", "E"}, 1, 1, false},
      {"disconnect ends the edit", {"b0", "b1", "D"}, 1, 1, false},
      {"end of an edit begun before joining", {"b2", "+2", "e2", "e0"}, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Declared before the group, so the members outlive it. Members 0 and 1 join up front; member
    // 2 joins only through a "+2" step.
    Member members[3];
    CObjectsGroup group;
    group.Add("m0", members[0].Object());
    group.Add("m1", members[1].Object());
    CNotifyCounter begins(group.GetBeginCaptureEvents());
    CNotifyCounter ends(group.GetEndCaptureEvents());
    for (const std::string& s : c.steps) {
      // The second character is the member index. Group-wide steps have none and do not use the 0
      // they get.
      const int i = s.size() > 1 ? s[1] - '0' : 0;
      if (s[0] == 'b') members[i].BeginCapture();
      if (s[0] == 'e') members[i].EndCapture();
      if (s[0] == '+') group.Add(("m" + std::to_string(i)).c_str(), members[i].Object());
      if (s[0] == '-') group.Remove(("m" + std::to_string(i)).c_str());
      if (s[0] == 'B') group.BeginCapture();
      if (s[0] == 'E') group.EndCapture();
      if (s[0] == 'D') group.Disconnect();
    }
    EXPECT_EQ(begins.Count(), c.begins);
    EXPECT_EQ(ends.Count(), c.ends);
    EXPECT_EQ(group.IsCapturing(), c.capturingAfter);
    // In the last row, e0 arrives for a member that never began; the count must not drop below
    // zero.
    EXPECT_GE(group.GetCaptureCount(), 0);
  }
}

// A name can be taken once: the second "a" is refused although it brings a different object, which
// can still join as "b". Removing a member stops its changes from reaching the group.
TEST(ObjectsGroup, ValueChangesAndMembership) {
  Member a, b;
  Runtime::CDynamicObject plain;  // members outlive the group
  CObjectsGroup group;
  CNotifyCounter changes(group.GetValueChangedEvents());
  EXPECT_TRUE(group.Add("a", a.Object()));
  EXPECT_FALSE(group.Add("a", b.Object()));
  EXPECT_TRUE(group.Add("b", b.Object()));
  a.Change();
  EXPECT_EQ(changes.Count(), 1);
  group.Remove("a");
  a.Change();
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_EQ(a.ListenerCount(), 0);
  // Disconnecting detaches the remaining member and empties the dictionary, but the group stays
  // usable: another member is added right after.
  group.Disconnect();
  EXPECT_EQ(b.ListenerCount(), 0);
  EXPECT_EQ(group.GetObjects().GetObject("b"), nullptr);

  // A plain object without any of the parts can be a member.
  EXPECT_TRUE(group.Add("plain", &plain));
  EXPECT_EQ(group.GetObjects().GetObject("plain"), &plain);
}

TEST(ObjectsGroup, DestroyedGroupLeavesNoListenerOnItsMembers) {
  Member a;
  {
    CObjectsGroup group;
    group.Add("a", a.Object());
    // One listener each for value changes, capture begin and capture end.
    EXPECT_EQ(a.ListenerCount(), 3);
  }
  EXPECT_EQ(a.ListenerCount(), 0);
  a.Change();  // would run a destroyed group's command otherwise
  // The begin event must be as free of the group's commands as the change event above.
  a.BeginCapture();
}
