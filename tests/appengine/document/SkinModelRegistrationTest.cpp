// The registration operations: for every kind and variant, the exact identifiers built
// without exposure and with an exposure naming one member, and the lists each joins.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>

#include "SkinModelTestSupport.h"
#include "serialization/MessageLog.h"

namespace WexelTest {
namespace {

using DataModel::Objects::CAction;
using DataModel::Objects::CCaptureCurve;
using DataModel::Objects::CCaptureCustomProperty;
using DataModel::Objects::CCaptureString;
using DataModel::Objects::CCaptureSurface;

const std::vector<std::string> kDerivedNumber = {".default", ".min", ".max", ".unit", ".name"};

// The members of a parameter's family (relative to its identifier).
std::vector<std::string> ParamFamily(bool writable) {
  // The empty suffix stands for the parameter itself. The entries under ".text_value" are the
  // read-only string family with that prefix, since the text is a string object with its own
  // length, default and capturing state. That makes 23 members, or 26 with the three commands
  // below.
  std::vector<std::string> f = {"",
                                ".info",
                                ".default",
                                ".default.value_changed",
                                ".min",
                                ".min.value_changed",
                                ".max",
                                ".max.value_changed",
                                ".unit",
                                ".unit.value_changed",
                                ".name",
                                ".name.value_changed",
                                ".text_value",
                                ".text_value.length",
                                ".text_value.length.value_changed",
                                ".text_value.default",
                                ".text_value.default.value_changed",
                                ".text_value.capturing",
                                ".text_value.capturing.value_changed",
                                ".text_value.value_changed",
                                ".capturing",
                                ".capturing.value_changed",
                                ".value_changed"};
  // These commands change the object, so a const registration must not offer them. The text of a
  // writable parameter has none of its own either.
  if (writable) f.insert(f.end(), {".BeginCapture", ".EndCapture", ".ResetValue"});
  return f;
}
// Strings have no ".info", range, unit or name entries. The list holds 8 members, or 11 when
// writable.
std::vector<std::string> StringFamily(bool writable) {
  std::vector<std::string> f = {"",
                                ".length",
                                ".length.value_changed",
                                ".default",
                                ".default.value_changed",
                                ".capturing",
                                ".capturing.value_changed",
                                ".value_changed"};
  if (writable) f.insert(f.end(), {".BeginCapture", ".EndCapture", ".ResetValue"});
  return f;
}
// Common shape of curves, surfaces, custom properties and groups. `infos` holds the axis
// descriptions, the part in which they differ: a writable curve has 4 + 2 + 3 = 9 members, a
// writable surface 4 + 3 + 3 = 10, and a writable group 4 + 3 = 7.
std::vector<std::string> CaptureFamily(bool writable, std::vector<std::string> infos) {
  std::vector<std::string> f = {"", ".capturing", ".capturing.value_changed", ".value_changed"};
  f.insert(f.end(), infos.begin(), infos.end());
  if (writable) f.insert(f.end(), {".BeginCapture", ".EndCapture", ".ResetValue"});
  return f;
}

using Registrar = std::function<bool(CSkinModel&, const char*, ISkinModelExposure*, int, CListCalls*)>;

// One way of registering an object together with what it must leave in the model. Both flags are
// false for plain objects, and no row sets both, because a connected object and a proxy go to
// different lists.
struct CRow {
  const char* kind;
  // Builds a new object on each call, so one row can be run against many models. The int is the
  // ownership argument: the tests pass 1, which hands the object to the model. The last argument
  // receives the calls made on connected objects and proxies, and rows with plain objects ignore
  // it.
  Registrar add;
  std::vector<std::string> family;
  bool disconnects;  // joins the disconnect list
  bool proxy;        // joins the proxy list
};

// Returns the concrete pointer type rather than a base, so the result can go straight into an Add
// call that expects one particular interface.
template <class T>
T* Named(T* object, const char* name) {
  object->GetInfoObject().SetName(name);
  return object;
}

// The expected families are written out by hand instead of being read from the model, so a member
// that is lost or added shows up as a difference. The aliases pair a concrete object with the
// interface that one Add operation takes. A new kind needs a row here, and both table tests then
// cover it.
std::vector<CRow> Rows() {
  using PF = TFakeObject<CCaptureParam, TWritableProxy<IConstCaptureParam, ICaptureParam>>;
  using PT = TFakeObject<CCaptureParam, TWritableTimerProxy<IConstCaptureParam, ICaptureParam>>;
  using PC = TFakeObject<CCaptureParam, IConnectedParam>;
  using CPF = TFakeObject<CCaptureParam, TConstProxy<IConstCaptureParam>>;
  using CPT = TFakeObject<CCaptureParam, TConstTimerProxy<IConstCaptureParam>>;
  using CPC = TFakeObject<CCaptureParam, IConnectedConstParam>;
  using SF = TFakeObject<CCaptureString, TWritableProxy<IConstCaptureString, ICaptureString>>;
  using ST = TFakeObject<CCaptureString, TWritableTimerProxy<IConstCaptureString, ICaptureString>>;
  using SC = TFakeObject<CCaptureString, IConnectedString>;
  using CSC = TFakeObject<CCaptureString, IConnectedConstString>;
  using CF = TFakeObject<CCaptureCurve, TWritableProxy<IConstCaptureCurve, ICaptureCurve>>;
  using CT = TFakeObject<CCaptureCurve, TConstTimerProxy<IConstCaptureCurve>>;
  using CC = TFakeObject<CCaptureCurve, IConnectedConstCurve>;
  using FF = TFakeObject<CCaptureSurface, TWritableTimerProxy<IConstCaptureSurface, ICaptureSurface>>;
  using FC = TFakeObject<CCaptureSurface, IConnectedConstSurface>;
  using QF = TFakeObject<CCaptureCustomProperty,
                         TWritableProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>>;
  using QT = TFakeObject<CCaptureCustomProperty, TConstTimerProxy<IConstCaptureCustomProperty>>;
  // Named lists for the families that several rows share. The rows copy them, so nothing refers to
  // these locals after the function returns.
  const auto param = ParamFamily(true);
  const auto constParam = ParamFamily(false);
  const auto curveInfos = std::vector<std::string>{".x_info", ".y_info"};
  const auto surfaceInfos = std::vector<std::string>{".x_info", ".y_info", ".z_info"};
  // The object's name is "gain" while the tests register it as "x". The identifiers must come from
  // the identifier argument, so a name leaking into them would break the comparison.
  auto p = [](auto* o) { return Named(o, "gain"); };
  return {
      {"editable param",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         return m.AddEditableParam(id, p(new CCaptureParam()), e, w);
       },
       param, false, false},
      {"param",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         return m.AddParam(id, p(new CCaptureParam()), e, w);
       },
       param, false, false},
      {"connected param",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         // The fake gets the call counter because a connected object has to receive the model's
         // Disconnect. The plain rows above have nothing to count.
         return m.AddConnectedParam(id, p(new PC(c)), e, w);
       },
       param, true, false},
      {"param proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         // A proxy row expects the same members as the plain parameter. What sets it apart is the
         // proxy list, seen through the update and change calls that reach the counter.
         return m.AddParamProxy(id, p(new PF(c)), e, w);
       },
       param, false, true},
      {"param timer proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddParamTimerProxy(id, p(new PT(c)), e, w);
       },
       param, false, true},
      {"const param",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         // Takes the same concrete class as the editable rows. The Add operation decides that the
         // object is read-only, not its type, and the three commands are absent from the family.
         return m.AddConstParam(id, p(new CCaptureParam()), e, w);
       },
       constParam, false, false},
      {"connected const param",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConnectedConstParam(id, p(new CPC(c)), e, w);
       },
       constParam, true, false},
      {"const param proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConstParamProxy(id, p(new CPF(c)), e, w);
       },
       constParam, false, true},
      {"const param timer proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConstParamTimerProxy(id, p(new CPT(c)), e, w);
       },
       constParam, false, true},
      {"string",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         return m.AddString(id, p(new CCaptureString()), e, w);
       },
       StringFamily(true), false, false},
      {"connected string",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConnectedString(id, p(new SC(c)), e, w);
       },
       StringFamily(true), true, false},
      {"string proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddStringProxy(id, p(new SF(c)), e, w);
       },
       StringFamily(true), false, true},
      {"string timer proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddStringTimerProxy(id, p(new ST(c)), e, w);
       },
       StringFamily(true), false, true},
      {"const string",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         return m.AddConstString(id, p(new CCaptureString()), e, w);
       },
       StringFamily(false), false, false},
      {"connected const string",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConnectedConstString(id, p(new CSC(c)), e, w);
       },
       StringFamily(false), true, false},
      {"curve",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         return m.AddCurve(id, p(new CCaptureCurve()), e, w);
       },
       CaptureFamily(true, curveInfos), false, false},
      {"curve proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddCurveProxy(id, p(new CF(c)), e, w);
       },
       CaptureFamily(true, curveInfos), false, true},
      {"const curve timer proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConstCurveTimerProxy(id, p(new CT(c)), e, w);
       },
       CaptureFamily(false, curveInfos), false, true},
      {"connected const curve",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConnectedConstCurve(id, p(new CC(c)), e, w);
       },
       CaptureFamily(false, curveInfos), true, false},
      {"surface",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         return m.AddSurface(id, p(new CCaptureSurface()), e, w);
       },
       CaptureFamily(true, surfaceInfos), false, false},
      {"surface timer proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddSurfaceTimerProxy(id, p(new FF(c)), e, w);
       },
       CaptureFamily(true, surfaceInfos), false, true},
      {"connected const surface",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConnectedConstSurface(id, p(new FC(c)), e, w);
       },
       CaptureFamily(false, surfaceInfos), true, false},
      {"custom property",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         return m.AddCustomProperty(id, p(new CCaptureCustomProperty()), e, w);
       },
       CaptureFamily(true, {}), false, false},
      {"custom property proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddCustomPropertyProxy(id, p(new QF(c)), e, w);
       },
       CaptureFamily(true, {}), false, true},
      {"const custom property timer proxy",
       [p](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConstCustomPropertyTimerProxy(id, p(new QT(c)), e, w);
       },
       CaptureFamily(false, {}), false, true},
      {"action",
       [](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls*) {
         auto* action = new CAction();
         // Actions keep their name in a separate description object, so the naming helper used by
         // the other rows does not fit here.
         action->GetActionInfo().SetName("Go");
         return m.AddAction(id, action, e, w);
       },
       {"", ".running", ".running.value_changed", ".name", ".name.value_changed"},
       false,
       false},
      {"connected action",
       [](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         // No name is set, yet the family is the same as above: ".name" is built whether or not
         // there is a text to show.
         return m.AddConnectedAction(id, new TFakeObject<CAction>(c), e, w);
       },
       {"", ".running", ".running.value_changed", ".name", ".name.value_changed"},
       true,
       false},
      {"group",
       [](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConnectedGroup(id, new TFakeObject<DataModel::CObjectsGroup>(c), e, w);
       },
       CaptureFamily(true, {}), true, false},
      {"const group",
       [](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         // The same group class as in the row before. Registered as const, it loses BeginCapture,
         // EndCapture and ResetValue, and keeps its capturing state and change events.
         return m.AddConnectedConstGroup(id, new TFakeObject<DataModel::CObjectsGroup>(c), e, w);
       },
       CaptureFamily(false, {}), true, false},
      {"collection",
       [](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         // A collection gets its own entry and no derived objects, so the writable and the const
         // row expect the same single identifier.
         return m.AddConnectedCollection(id, new TFakeObject<CTestCollection>(c), e, w);
       },
       {""},
       true,
       false},
      {"const collection",
       [](CSkinModel& m, const char* id, ISkinModelExposure* e, int w, CListCalls* c) {
         return m.AddConnectedConstCollection(id, new TFakeObject<CTestCollection>(c), e, w);
       },
       {""},
       true,
       false},
  };
}

// Puts the identifier in front of each suffix, so "x" and ".min" give "x.min" and the empty suffix
// gives "x". The result is sorted because it is compared element by element with the sorted names
// of the model.
std::vector<std::string> Expected(const char* id, const std::vector<std::string>& family) {
  std::vector<std::string> ids;
  for (const std::string& suffix : family) ids.push_back(id + suffix);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A derived object's change event is built only with the derived object itself.
bool NeedsItsOwner(const std::string& member) {
  // `sizeof` counts the terminating zero, so it is 15 for these 14 characters and the code
  // subtracts 1 wherever it needs the length. "x.value_changed" has exactly 15 characters and
  // returns false at the size check, which is right because its owner is the registered object.
  static const char kSuffix[] = ".value_changed";
  if (member.size() <= sizeof kSuffix ||
      member.compare(member.size() - (sizeof kSuffix - 1), std::string::npos, kSuffix) != 0) {
    return false;
  }
  // What remains is the object that the event belongs to: "x.min.value_changed" gives "x.min",
  // which ends in a listed suffix, so the answer is true. "x.text_value.value_changed" gives
  // "x.text_value", which matches none, so that event is expected even when it is exposed alone.
  const std::string owner = member.substr(0, member.size() - (sizeof kSuffix - 1));
  for (const char* derived :
       {".default", ".min", ".max", ".unit", ".name", ".length", ".capturing", ".running"}) {
    const std::size_t n = std::strlen(derived);
    // The strict comparison demands at least one character before the suffix, so a bare ".min"
    // without an owner would not count.
    if (owner.size() > n && owner.compare(owner.size() - n, n, derived) == 0) return true;
  }
  return false;
}

TEST(SkinModelRegistration, EveryKindBuildsItsFamilyAndJoinsItsList) {
  for (const CRow& row : Rows()) {
    SCOPED_TRACE(row.kind);
    // Declared before the model, so it is destroyed after it. The fakes that the model owns point
    // to this counter and must not outlive it.
    CListCalls calls;
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(row.add(model, "x", nullptr, 1, &calls));
    // Compares the whole dictionary, so an extra identifier fails the test just as a missing one
    // does.
    EXPECT_EQ(SortedNames(model.GetObjectsDictionary()), Expected("x", row.family));
    EXPECT_EQ(model.GetDisconnectCount(), row.disconnects ? 1u : 0u);
    EXPECT_EQ(model.GetProxyCount(), row.proxy ? 1u : 0u);
    // Enabling brings the proxies up to date, one update for the single proxy here. Connected and
    // plain objects must not see it.
    model.Enable(true);
    EXPECT_EQ(calls.updates, row.proxy ? 1 : 0);
    // The changed mark goes to the proxy list alone, so the count stays 0 for every other row.
    model.SetProxiesChanged(true);
    EXPECT_EQ(calls.changed, row.proxy ? 1 : 0);
    // Disconnect works on the other list: a connected object is told once and a proxy not at all.
    model.Disconnect();
    EXPECT_EQ(calls.disconnects, row.disconnects ? 1 : 0);
  }
}

TEST(SkinModelRegistration, AnExposureNamingOneMemberBuildsExactlyThatMember) {
  for (const CRow& row : Rows()) {
    // Each member gets a fresh model and a fresh object. The families overlap in their prefixes,
    // and a shared model would refuse "x" the second time.
    for (const std::string& suffix : row.family) {
      const std::string member = "x" + suffix;
      SCOPED_TRACE(std::string(row.kind) + ": " + member);
      CListCalls calls;
      CSkinModel model(nullptr, nullptr, nullptr, nullptr);
      CExactExposure exposure({member});
      // Registration succeeds even if the exposure leaves nothing to build. For
      // "x.min.value_changed" the call returns true and the dictionary stays empty, so the return
      // value does not tell whether an entry was made.
      EXPECT_TRUE(row.add(model, "x", &exposure, 1, &calls));
      const std::vector<std::string> expected =
          NeedsItsOwner(member) ? std::vector<std::string>{} : std::vector<std::string>{member};
      EXPECT_EQ(SortedNames(model.GetObjectsDictionary()), expected);
      // A proxy or connected object joins its list only when the object itself is built.
      const bool self = suffix.empty();
      // With "x.min" exposed on a connected parameter, the minimum is built but the count stays 0.
      // Only the row's empty suffix, meaning "x" itself, puts the object on its list.
      EXPECT_EQ(model.GetDisconnectCount(), row.disconnects && self ? 1u : 0u);
      EXPECT_EQ(model.GetProxyCount(), row.proxy && self ? 1u : 0u);
    }
  }
}

TEST(SkinModelRegistration, TheExposureClassesPrefixesCoverTheOwner) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CSkinModelExposure exposure;
  // This exposure also covers the identifiers leading up to the exposed one, unlike the exact one
  // used above. "gain.text_value" therefore builds "gain" as well, but not members further down
  // such as "gain.text_value.length".
  exposure.Expose("gain.text_value");
  EXPECT_TRUE(model.AddEditableParam("gain", NewParam("gain", 0, 1, 0), &exposure, 1));
  EXPECT_EQ(SortedNames(model.GetObjectsDictionary()), (std::vector<std::string>{"gain", "gain.text_value"}));
}

TEST(SkinModelRegistration, EventProviderIgnoresTheExposureAndHonoursOwnership) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  // Exposes nothing at all. Both providers must still be registered, since event providers are
  // added without asking the exposure.
  CExactExposure none({});
  // Declared after the model and so destroyed first. The Reset below removes its entry while the
  // provider still exists.
  Core::CEventProvider kept;
  EXPECT_TRUE(model.AddEventProvider("kept", &kept, &none, 0));
  EXPECT_TRUE(model.AddEventProvider("owned", new Core::CEventProvider(), &none, 1));
  EXPECT_EQ(SortedNames(model.GetObjectsDictionary()), (std::vector<std::string>{"kept", "owned"}));
  model.Reset();  // the owned provider goes with its entry (asan checks), the kept one stays
  kept.Notify();
}

TEST(SkinModelRegistration, DerivedObjectsShowTheOwnersDescription) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  // The name "Gain" and the identifier "gain" differ in case on purpose, so the texts below show
  // their source: "Gain Min" is made from the name, "gain Capturing" from the identifier.
  CCaptureParam* gain = NewParam("Gain", 0, 10, 4);
  gain->GetInfoObject().SetUnit("dB");
  ASSERT_TRUE(model.AddConstParam("gain", gain, nullptr, 1));
  // Gives nullptr for an identifier that is not registered, so the ASSERT_TRUE on the first lookup
  // can stop the test before anything is read through it.
  auto number = [&](const char* id) {
    auto* object = model.GetObjectsDictionary().GetObject(id);
    return object ? static_cast<IConstCaptureParam*>(
                        object->GetInterface(Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get()))
                  : nullptr;
  };
  // Copies the text, so the result stays valid when the owner changes later. The identifier must
  // exist, as the lookup is used without a check.
  auto text = [&](const char* id) {
    auto* object = model.GetObjectsDictionary().GetObject(id);
    auto* s = static_cast<IConstCaptureString*>(
        object->GetInterface(Runtime::TInterfaceIdentifier<IConstCaptureString>::Get()));
    return std::string(s->GetValue());
  };
  const IConstCaptureParam* min = number("gain.min");
  ASSERT_TRUE(min);
  EXPECT_EQ(min->GetValue(), 0);
  // In a read-only family the minimum cannot be moved, so its own range shrinks to its value: both
  // ends are 0. The maximum does the same at 10.
  EXPECT_EQ(min->GetInfo().GetMin(), 0);
  EXPECT_EQ(min->GetInfo().GetMax(), 0);
  EXPECT_STREQ(min->GetInfo().GetName(), "Gain Min");
  const IConstCaptureParam* max = number("gain.max");
  EXPECT_EQ(max->GetValue(), 10);
  EXPECT_EQ(max->GetInfo().GetMin(), 10);
  EXPECT_EQ(max->GetInfo().GetMax(), 10);
  EXPECT_EQ(number("gain.default")->GetValue(), 4);
  EXPECT_EQ(text("gain.unit"), "dB");
  EXPECT_EQ(text("gain.name"), "Gain");
  EXPECT_STREQ(number("gain.capturing")->GetInfo().GetName(), "gain Capturing");
  gain->SetValue(7);
  // Looks for the digit instead of comparing the whole text, so the test does not depend on how
  // the number is formatted or whether a unit follows.
  EXPECT_NE(text("gain.text_value").find('7'), std::string::npos);
  // The length is the number of chars in the text as it reads now, so it has to follow the change
  // to 7.
  EXPECT_EQ(number("gain.text_value.length")->GetValue(),
            static_cast<double>(text("gain.text_value").size()));

  // The description changes show through at once.
  gain->GetInfoObject().SetMax(20);
  // Reads through the pointer fetched before the change. The derived object looks at the owner's
  // description on each read, so no new lookup or registration is needed.
  EXPECT_EQ(max->GetValue(), 20);

  auto* empty = new DataModel::Objects::CCaptureString();
  ASSERT_TRUE(model.AddString("label", empty, nullptr, 1));
  EXPECT_EQ(number("label.length")->GetValue(), 0);
  // The same holds for a string: its length goes from 0 to 3 with no second registration.
  empty->SetValue("abc");
  EXPECT_EQ(number("label.length")->GetValue(), 3);
}

TEST(SkinModelRegistration, EditableDescriptionNumbersWriteTheOwner) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CCaptureParam* gain = NewParam("Gain", 0, 10, 4);
  // The editable variant is what makes the numbers of the description writable. They are looked up
  // through the writable interface here, where the const test above uses the read-only one.
  ASSERT_TRUE(model.AddEditableParam("gain", gain, nullptr, 1));
  auto writable = [&](const char* id) {
    return static_cast<ICaptureParam*>(model.GetObjectsDictionary().GetObject(id)->GetInterface(
        Runtime::TInterfaceIdentifier<ICaptureParam>::Get()));
  };
  writable("gain.max")->SetValue(50);
  EXPECT_EQ(gain->GetInfo().GetMax(), 50);
  // -3 lies below the minimum of 0 and is stored as it is: writing the default does not clamp it
  // to the owner's range.
  writable("gain.default")->SetValue(-3);
  EXPECT_EQ(gain->GetInfo().GetDefaultValue(), -3);
  // An editable minimum has to accept new values, so its range is open up to DBL_MAX instead of
  // being fixed at its current value.
  EXPECT_EQ(writable("gain.min")->GetInfo().GetMax(), DBL_MAX);
}

TEST(SkinModelRegistration, ActionRunningStateReadsAsStoppedOrRunning) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  // Starts false so that the last check proves the probe ran. The text comparison inside the
  // lambda would pass unnoticed if the action never called it.
  bool sawRunning = false;
  IConstCaptureParam* running = nullptr;
  struct CProbe : Core::ICommand {
    std::function<void()> run;
    void Execute() override { run(); }
  };
  auto* probe = new CProbe;
  // The 1 hands the probe to the action, and the action goes to the model in the same way. Nothing
  // is deleted by the test.
  auto* action = new CAction(probe, 1);
  ASSERT_TRUE(model.AddAction("go", action, nullptr, 1));
  running = static_cast<IConstCaptureParam*>(
      model.GetObjectsDictionary()
          .GetObject("go.running")
          ->GetInterface(Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get()));
  // Assigned after registration because it reads `running`, which exists once AddAction has built
  // "go.running". The lambda refers to locals, so it may run only while this test is active, here
  // inside Execute.
  probe->run = [&] {
    sawRunning = running->GetValue() == 1;
    // The text comes as an array that the caller has to free, hence the array form of unique_ptr.
    std::unique_ptr<char[]> text(running->GetValueAsText());
    EXPECT_STREQ(text.get(), "running");
  };
  std::unique_ptr<char[]> before(running->GetValueAsText());
  EXPECT_STREQ(before.get(), "stopped");
  action->Execute();
  EXPECT_TRUE(sawRunning);
}

TEST(SkinModelRegistration, ResetValueAndGroupResetRestoreDefaults) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CCaptureParam* gain = NewParam("gain", 0, 10, 4);
  ASSERT_TRUE(model.AddParam("gain", gain, nullptr, 1));
  gain->SetValue(9);
  auto* reset = static_cast<DataModel::Objects::IConstAction*>(
      model.GetObjectsDictionary()
          .GetObject("gain.ResetValue")
          ->GetInterface(DataModel::Objects::IConstAction::InterfaceId));
  EXPECT_STREQ(reset->GetInfo().GetName(), "Reset");
  EXPECT_STREQ(reset->GetInfo().GetComment(), "Reset To Default Value");
  // Brings the value from 9 back to the default of 4 through the command object alone.
  reset->Execute();
  EXPECT_EQ(gain->GetValue(), 4);

  // outer { level, label (read-only), inner { depth } }
  CCaptureParam* level = NewParam("level", 0, 1, 0.25);
  CCaptureParam* depth = NewParam("depth", 0, 1, 0.5);
  auto* label = new DataModel::Objects::CCaptureString();
  // Differs from the "changed" written later, so a reset that wrongly touched this string would be
  // visible.
  label->GetInfoObject().SetDefaultValue("default");
  ASSERT_TRUE(model.AddParam("level", level, nullptr, 1));
  ASSERT_TRUE(model.AddParam("depth", depth, nullptr, 1));
  // Registered as const, so the dictionary entry gives the group no right to write it. That is why
  // the string keeps "changed" after the group reset.
  ASSERT_TRUE(model.AddConstString("label", label, nullptr, 1));
  auto* inner = new DataModel::CObjectsGroup();
  auto* outer = new DataModel::CObjectsGroup();
  inner->Add("depth", model.GetObjectsDictionary().GetObject("depth"));
  // The inner group has to be registered before the outer one is filled, because the outer one
  // takes it from the dictionary by name.
  ASSERT_TRUE(model.AddConnectedGroup("inner", inner, nullptr, 1));
  outer->Add("level", model.GetObjectsDictionary().GetObject("level"));
  outer->Add("label", model.GetObjectsDictionary().GetObject("label"));
  outer->Add("inner", model.GetObjectsDictionary().GetObject("inner"));
  ASSERT_TRUE(model.AddConnectedGroup("outer", outer, nullptr, 1));
  level->SetValue(1);
  depth->SetValue(1);
  label->SetValue("changed");
  // One command resets the whole tree: level goes from 1 to 0.25 directly, and depth from 1 to 0.5
  // by way of the inner group.
  static_cast<DataModel::Objects::IConstAction*>(
      model.GetObjectsDictionary()
          .GetObject("outer.ResetValue")
          ->GetInterface(DataModel::Objects::IConstAction::InterfaceId))
      ->Execute();
  EXPECT_EQ(level->GetValue(), 0.25);
  EXPECT_EQ(depth->GetValue(), 0.5);
  EXPECT_STREQ(label->GetValue(), "changed");
}

TEST(SkinModelRegistration, ASecondIdentifierIsRefusedAndItsObjectKeptUntilReset) {
  // Declared before the model, which keeps a pointer to it, so it outlives the model.
  CoreUtilities::CMemMessageLog log;
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  CCaptureParam* first = NewParam("first", 0, 1, 0);
  ASSERT_TRUE(model.AddParam("gain", first, nullptr, 1));
  const std::size_t owned = model.GetOwnedCount();
  const auto before = SortedNames(model.GetObjectsDictionary());
  // Owned: the model keeps it, so the element that made it may still use it; Reset destroys
  // it once (asan reports a leak or a second deletion otherwise).
  CCaptureParam* second = NewParam("second", 0, 1, 0);
  EXPECT_FALSE(model.AddParam("gain", second, nullptr, 1));
  // Grows by exactly one, the refused parameter itself. No derived objects are made for it, and
  // the unchanged list of names below confirms that.
  EXPECT_EQ(model.GetOwnedCount(), owned + 1);
  second->SetValue(0.5);
  EXPECT_EQ(second->GetValue(), 0.5);
  // Not owned: the caller keeps it.
  CCaptureParam kept;
  EXPECT_FALSE(model.AddParam("gain", &kept, nullptr, 0));
  EXPECT_EQ(SortedNames(model.GetObjectsDictionary()), before);
  // Both refusals are reported, whether or not the model took the object. This has to be an ASSERT
  // because the first record is read next.
  ASSERT_EQ(log.CountMessages(Core::kMessageError), 2);
  EXPECT_STREQ(log.GetRecords()[0].text.CStr(),
               "'gain' : this object identifier already exists, use another identifier.");
  auto* found = model.GetObjectsDictionary().GetObject("gain");
  // The first object must still answer for "gain". The cast yields the address of the interface
  // part, which is what GetInterface returns and may differ from the address of the object.
  EXPECT_EQ(found->GetInterface(Runtime::TInterfaceIdentifier<ICaptureParam>::Get()),
            static_cast<ICaptureParam*>(first));
  model.Reset();
  EXPECT_TRUE(SortedNames(model.GetObjectsDictionary()).empty());
}

TEST(SkinModelRegistration, OwnershipZeroLeavesTheObjectWithTheCaller) {
  CCaptureParam gain;
  gain.GetInfoObject().SetMax(1);
  {
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, 0));
    // Reset forgets the object without destroying it, so the same one can be registered again
    // under the same identifier.
    model.Reset();
    // Leaves an entry in place at the end of the block, so the model's destructor is tested as
    // well as Reset. Deleting this stack object in either place would be an error.
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, 0));
  }
  gain.SetValue(0.5);  // still alive after the model is gone
  EXPECT_EQ(gain.GetValue(), 0.5);
}

}  // namespace
}  // namespace WexelTest
