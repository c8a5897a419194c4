// Typed lookups over a skin model's objects: the right kind, the wrong kind with its
// word, a missing identifier, and the plain object.
#include <gtest/gtest.h>

#include <functional>

#include "appengine/model/ObjectLookup.h"
#include "core/TypeInfo.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureString.h"
#include "serialization/MessageLog.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// A model with one object per kind, stored under an identifier that names the kind. The events
// member is declared before the model and so outlives it.
class CLookupFixture : public testing::Test {
 protected:
  void SetUp() override {
    model.AddParam("param", new DataModel::Objects::CCaptureParam(), nullptr, 1);
    model.AddString("string", new DataModel::Objects::CCaptureString(), nullptr, 1);
    model.AddCurve("curve", new DataModel::Objects::CCaptureCurve(), nullptr, 1);
    model.AddSurface("surface", new DataModel::Objects::CCaptureSurface(), nullptr, 1);
    model.AddCustomProperty("property", new DataModel::Objects::CCaptureCustomProperty(), nullptr, 1);
    model.AddAction("action", new DataModel::Objects::CAction(), nullptr, 1);
    // The provider is a member of the fixture, not made with new, and goes in with 0 where the
    // other objects go in with 1.
    model.AddEventProvider("event", &events, nullptr, 0);
    // Drops whatever the additions logged, so the tests count messages from zero.
    log.Clear();
  }
  const IAppObjectsDictionary& Objects() { return model.GetObjectsDictionary(); }

  CoreUtilities::CMemMessageLog log;
  Core::CEventProvider events;
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

// The function hides which interface is looked up, so lookups of different types fit in one table
// and run through one loop.
struct CRow {
  const char* word;
  std::function<bool(const IAppObjectsDictionary&, const char*)> find;
  const char* rightKind;  // an identifier that holds this kind, or null
};

// Builds the row for interface I. The lookup is made with reporting on, as the loop checks the
// message as well as the result.
template <class I>
CRow Row(const char* word, const char* rightKind) {
  return {word,
          [](const IAppObjectsDictionary& d, const char* id) {
            return FindObjectOrReport<I>(d, id, true) != nullptr;
          },
          rightKind};
}

TEST_F(CLookupFixture, EveryKindFindsItsObjectsAndNamesItselfWhenWrong) {
  // The word is the exact text expected in the error. Writable and read-only rows name the same
  // objects, so a writable object must answer both. param.info is not added in SetUp: it comes
  // with the parameter.
  const std::vector<CRow> rows = {
      Row<ICaptureSurface>("surface", "surface"),
      Row<ICaptureCustomProperty>("custom property", "property"),
      Row<ICaptureCurve>("curve", "curve"),
      Row<ICaptureParam>("parameter", "param"),
      Row<ICaptureString>("string", "string"),
      Row<IConstCaptureSurface>("read only surface", "surface"),
      Row<IConstCaptureCustomProperty>("read only custom property", "property"),
      Row<IConstCaptureCurve>("read only curve", "curve"),
      Row<IConstCaptureParam>("read only parameter", "param"),
      Row<IConstCaptureString>("read only string", "string"),
      Row<DataModel::Objects::IConstAction>("action", "action"),
      Row<DataModel::IConstCollection>("read only collection", nullptr),
      Row<Core::IEventProvider>("event", "event"),
      Row<ISkinModel>("model", nullptr),
      Row<DataModel::IConstParamInfo>("parameter info", "param.info"),
  };
  for (const CRow& row : rows) {
    SCOPED_TRACE(row.word);
    // Rows without an identifier have no such object in the fixture, so only their failures are
    // tested.
    if (row.rightKind) {
      log.Clear();
      EXPECT_TRUE(row.find(Objects(), row.rightKind));
      EXPECT_EQ(log.CountAllMessages(), 0);
    }
    // The action holds none of the value kinds; the value kinds are no actions.
    const char* wrong = std::string(row.word) == "action" ? "param" : "action";
    // Cleared before each lookup so that record 0 is the message of that lookup.
    log.Clear();
    EXPECT_FALSE(row.find(Objects(), wrong));
    // Stops before the record is read if there is none. For the curve row the text is "action:
    // Unknown curve identifier (wrong object type)."; the action row looks up param instead.
    ASSERT_EQ(log.CountMessages(Core::kMessageError), 1);
    EXPECT_EQ(std::string(log.GetRecords()[0].text.CStr()),
              std::string(wrong) + ": Unknown " + row.word + " identifier (wrong object type).");
    log.Clear();
    // A missing object is reported without the kind's word, so this text is the same for every
    // row.
    EXPECT_FALSE(row.find(Objects(), "missing"));
    EXPECT_STREQ(log.GetRecords()[0].text.CStr(), "missing: Unknown identifier (object does not exist).");
    log.Clear();
    // An empty identifier counts as missing, not as a special case; the message then starts with
    // the colon.
    EXPECT_FALSE(row.find(Objects(), ""));
    EXPECT_STREQ(log.GetRecords()[0].text.CStr(), ": Unknown identifier (object does not exist).");
  }
}

// Asking for the plain object returns the dictionary's own pointer, whatever the kind, so there is
// no wrong kind to report. With reporting off, a wrong kind and a missing identifier both give
// null and leave the log empty.
TEST_F(CLookupFixture, TheObjectInstanceNeverReportsAWrongKindAndNoReportWritesNothing) {
  EXPECT_EQ(FindObjectOrReport<Runtime::IDynamicObject>(Objects(), "string", true),
            Objects().GetObject("string"));
  EXPECT_EQ(log.CountAllMessages(), 0);
  EXPECT_EQ(FindObjectOrReport<IConstCaptureParam>(Objects(), "string", false), nullptr);
  EXPECT_EQ(FindObjectOrReport<IConstCaptureParam>(Objects(), "missing", false), nullptr);
  EXPECT_EQ(log.CountAllMessages(), 0);
  // A read-only object is no writable one.
  model.AddConstParam("const", new DataModel::Objects::CCaptureParam(), nullptr, 1);
  // The same object passes the read-only lookup and fails the writable one. The failure is worded
  // as a wrong type, not as a missing object.
  EXPECT_NE(GetConstParamObjectById(Objects(), "const"), nullptr);
  EXPECT_EQ(GetParamObjectById(Objects(), "const"), nullptr);
  EXPECT_STREQ(log.GetRecords().back().text.CStr(),
               "const: Unknown parameter identifier (wrong object type).");
  EXPECT_NE(GetStringObjectById(Objects(), "string"), nullptr);
  EXPECT_NE(GetActionObjectById(Objects(), "action"), nullptr);
}

// The two type records the lookups own: the plain object's and the model's.
TEST(ObjectLookupTypeRecords, NameTheObjectAndTheModel) {
  // Names and identifiers are compared with literals, so a change to either type record shows up
  // here.
  const Runtime::IRTTypeInfo& object = Runtime::TTypeInfo<Runtime::IDynamicObject>::Instance();
  EXPECT_STREQ(object.GetTypeName(), "Runtime::IDynamicObject");
  EXPECT_STREQ(object.GetTypeId(), "{D8677D56-C42F-4831-BB39-F0F1036244A9}");
  const Runtime::IRTTypeInfo& model = Runtime::TTypeInfo<ISkinModel>::Instance();
  EXPECT_STREQ(model.GetTypeName(), "ISkinModel");
  EXPECT_STREQ(model.GetTypeId(), "{B016A005-F4AF-4481-90F5-E26269045BAE}");
}

}  // namespace
