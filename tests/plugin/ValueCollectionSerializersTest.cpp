// The keyed forms of the live value collections: "count" and its absence, the
// current-format flag, null objects, content keys and refused classes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../datamodel/PersistencySupport.h"
#include "StreamSupport.h"
#include "core/DebugOutput.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "core/ObjectFactory.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "math/Constant.h"
#include "math/IfFunction.h"
#include "plugin/ValueCollectionSerializers.h"
#include "product/filter/FreezeBuffer.h"
#include "product/filter/Notes.h"
#include "serialization/NamedAttributes.h"

using namespace Wexel;
using namespace Wexel::Audio::Plugin;
using namespace PluginTest;
using DataModel::IConstCurveInfo;
using DataModel::Objects::CCurveInfo;
using Math::CConstantFunction;
using Math::IFunction;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace valueCollectionSerializersTest {

namespace {

class CParams : public Containers::IVector<DataModel::ICaptureParam> {
 public:
  explicit CParams(int count) {
    for (int i = 0; i < count; ++i) {
      auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>();
      auto& info = param->GetInfoObject();
      info.SetMax(100.0);
      info.SetDefaultValue(10.0 + i);
      param->SetValue(info.GetDefaultValue());
      m_params.push_back(std::move(param));
    }
  }
  std::int32_t GetCount() const override { return std::int32_t(m_params.size()); }
  const DataModel::ICaptureParam& GetAt(int i) const override { return *m_params[std::size_t(i)]; }
  DataModel::ICaptureParam& GetAt(int i) override { return *m_params[std::size_t(i)]; }

 private:
  std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_params;
};

using CCurves = TMTRefCountCaptureObjectFactories<const IFunction&, IConstCurveInfo, CCurveInfo>;
using CCurveInfos =
    CoreUtilities::TCollection<CCurveInfo, IConstCurveInfo, Containers::IConstVector<IConstCurveInfo>>;
using CCurvesSerializer = TInputObjectsSerializer<IFunction, IConstCurveInfo>;

// Two curves whose default is the constant function 1.
struct CCurveFixture {
  CCurveFixture() {
    CCurveInfo info("curve");
    info.SetDefaultValue(CConstantFunction(1.0));
    const CCurveInfo sources[] = {info, info};
    infos = std::make_unique<CCurveInfos>(2, sources);
    curves = std::make_unique<CCurves>(*infos, nullptr);
  }
  double ValueOf(int i) {
    std::unique_ptr<IFunction> value(curves->GetAt(i).CreateValue());
    return value->Evaluate(0.0);
  }
  std::unique_ptr<CCurveInfos> infos;
  std::unique_ptr<CCurves> curves;
};

void CaptureLine(const char* line, void* context) { static_cast<std::string*>(context)->append(line); }

}  // namespace

TEST(InputParamsSerializerTest, CountAndMissingValues) {
  CParams empty(0);
  CXmlDataObject nothing("Root");
  EXPECT_TRUE(CInputParamsSerializer(empty).SerializeTo(nothing));
  EXPECT_EQ(std::string::npos, ToText(nothing).find("count")) << "not even the count";

  CParams three(3);
  for (int i = 0; i < 3; ++i) three.GetAt(i).SetValue(50.0 + i);
  CXmlDataObject document("Root");
  ASSERT_TRUE(CInputParamsSerializer(three).SerializeTo(document));
  EXPECT_TRUE(document.HasItem("p2"));

  // A document of three read into five: the last two go to their defaults, or stay
  // in a current-format snapshot.
  CParams five(5);
  for (int i = 0; i < 5; ++i) five.GetAt(i).SetValue(90.0);
  EXPECT_TRUE(CInputParamsSerializer(five).DeSerializeFrom(CCurrentFormatView(document)));
  EXPECT_EQ(52.0, five.GetAt(2).GetValue());
  EXPECT_EQ(90.0, five.GetAt(4).GetValue());
  EXPECT_TRUE(CInputParamsSerializer(five).DeSerializeFrom(document));
  EXPECT_EQ(13.0, five.GetAt(3).GetValue());
  EXPECT_EQ(14.0, five.GetAt(4).GetValue());

  // Without "count" every value is still read, but the read fails.
  document.RemoveItem("count");
  five.GetAt(0).SetValue(0.0);
  EXPECT_FALSE(CInputParamsSerializer(five).DeSerializeFrom(document));
  EXPECT_EQ(50.0, five.GetAt(0).GetValue());
  EXPECT_TRUE(CInputParamsSerializer(five).DeSerializeFrom(CCurrentFormatView(document)));

  // The empty data object returns every value to its default.
  EXPECT_FALSE(CInputParamsSerializer(five).DeSerializeFrom(Serialization::CEmptyDataObject()));
  EXPECT_EQ(10.0, five.GetAt(0).GetValue());
  EXPECT_TRUE(CInputParamsSerializer(five).DeSerializeFrom(Serialization::CEmptyDataObject(nullptr, true)));
}

TEST(InputObjectsSerializerTest, ContentKeyIsFileSafeBase64OfContentAndType) {
  // Computed independently: base64.b64encode(b"content" + id, altchars=b"._"), "=" stripped.
  struct Case {
    const char* type;
    const char* key;
  } cases[] = {
      {"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}",
       "Y29udGVudHs3MkUyRTQ3NS01MjQ4LTQxY2ItQkJFMi05RTFGMUU0QkFGMzB9"},
      {"{~?>}", "Y29udGVudHt.Pz59"},
      {"{AB}", "Y29udGVudHtBQn0"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.key, Serialization::ContentKey(c.type).CStr());

  CCurveFixture fixture;
  fixture.curves->GetAt(0).SetValue(CConstantFunction(4.0));
  CXmlDataObject document("Root");
  ASSERT_TRUE(CCurvesSerializer(*fixture.curves).SerializeTo(document));
  const std::string text = ToText(document);
  EXPECT_NE(std::string::npos, text.find(std::string("<") + cases[0].key)) << text;

  CCurveFixture back;
  EXPECT_TRUE(CCurvesSerializer(*back.curves).DeSerializeFrom(document));
  EXPECT_EQ(4.0, back.ValueOf(0));
}

TEST(InputObjectsSerializerTest, NullObjectsPlainContentKeyAndMissingItems) {
  CCurveFixture fixture;
  fixture.curves->GetAt(0).SetValue(CConstantFunction(6.0));
  fixture.curves->GetAt(1).SetValue(CConstantFunction(7.0));
  const std::string type = CConstantFunction::ClassId;
  const std::string document = "<Root count=\"2\"><obj0 isNull=\"1\"/><obj1 isNull=\"0\" type=\"" + type +
                               "\"><content value=\"8\"/></obj1></Root>";
  CXmlDataObject stream("Root");
  ASSERT_TRUE(stream.Parse(document.c_str())) << stream.GetErrorText();
  EXPECT_TRUE(CCurvesSerializer(*fixture.curves).DeSerializeFrom(stream));
  EXPECT_EQ(6.0, fixture.ValueOf(0)) << "a null object keeps the current value";
  EXPECT_EQ(8.0, fixture.ValueOf(1)) << "content under the older plain key";

  // Missing items: defaults, or unchanged in a current-format snapshot.
  CXmlDataObject empty("Root");
  CSnapshotDocument emptySnapshot("<Root/>");
  EXPECT_TRUE(CCurvesSerializer(*fixture.curves).DeSerializeFrom(*emptySnapshot.stream));
  EXPECT_EQ(8.0, fixture.ValueOf(1));
  EXPECT_FALSE(CCurvesSerializer(*fixture.curves).DeSerializeFrom(empty));
  EXPECT_EQ(1.0, fixture.ValueOf(0));
  EXPECT_EQ(1.0, fixture.ValueOf(1));
}

// A class that is registered for the interface but not expected for the item is
// never created from a document.
TEST(InputObjectsSerializerTest, UnexpectedClassIsRefusedAndLogged) {
  const std::string other = Math::CFunctionsIf::ClassId;  // registered for functions
  ASSERT_TRUE(Runtime::CObjectsFactory::Instance().CanCreateObject(other.c_str(), IFunction::InterfaceId));
  const std::string absolute = "{3B8A7B9E-2A11-4d2b-9C58-0C7B1A4C8D21}";  // not registered
  struct Case {
    std::string type;
    std::vector<std::string> allowed;
    bool refused;
  } cases[] = {{CConstantFunction::ClassId, {}, false},
               {other, {}, true},
               {absolute, {}, true},
               {other, {other}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CCurveFixture fixture;
    fixture.curves->GetAt(0).SetValue(CConstantFunction(5.0));
    const std::string document = "<Root count=\"1\"><obj0 isNull=\"0\" type=\"" + c.type + "\"><" +
                                 Serialization::ContentKey(c.type.c_str()).CStr() +
                                 " value=\"9\"/></obj0></Root>";
    CXmlDataObject stream("Root");
    ASSERT_TRUE(stream.Parse(document.c_str()));
    std::string lines;
    System::SetDebugSink(&CaptureLine, &lines);
    CCurvesSerializer(*fixture.curves, c.allowed).DeSerializeFrom(stream);
    System::SetDebugSink(nullptr, nullptr);
    if (c.refused) {
      EXPECT_NE(std::string::npos, lines.find(c.type)) << lines;
      EXPECT_EQ(1.0, fixture.ValueOf(0)) << "the default is kept";
    } else {
      EXPECT_TRUE(lines.empty()) << lines;
    }
  }
  // A complete record of the registered class: read when allowed, refused otherwise.
  Math::CFunctionsIf stored;
  CXmlDataObject record("Root");
  record.WriteInt("count", 1);
  ASSERT_TRUE(record.WriteObject("obj0", Serialization::CTypeSerializer(&stored)));
  for (bool allow : {false, true}) {
    CCurveFixture fixture;
    std::vector<std::string> allowed;
    if (allow) allowed.push_back(other);
    CCurvesSerializer(*fixture.curves, allowed).DeSerializeFrom(record);
    std::unique_ptr<IFunction> value(fixture.curves->GetAt(0).CreateValue());
    EXPECT_EQ(allow, std::string(value->GetTypeId()) == other);
  }

  CCurveFixture fixture;
  const std::string document = "<Root count=\"1\"><obj0 isNull=\"0\" type=\"" + other + "\"/></Root>";
  CSnapshotDocument snapshot(document);
  fixture.curves->GetAt(0).SetValue(CConstantFunction(5.0));
  std::string lines;
  System::SetDebugSink(&CaptureLine, &lines);
  CCurvesSerializer(*fixture.curves).DeSerializeFrom(*snapshot.stream);
  System::SetDebugSink(nullptr, nullptr);
  EXPECT_EQ(5.0, fixture.ValueOf(0)) << "a snapshot keeps the current value";
}

TEST(InputObjectsSerializerTest, SnapshotWithoutTypeUpdatesInPlace) {
  CCurveFixture fixture;
  fixture.curves->GetAt(0).SetValue(CConstantFunction(5.0));
  const std::string document = std::string("<Root count=\"1\"><obj0><") +
                               Serialization::ContentKey(CConstantFunction::ClassId).CStr() +
                               " value=\"3\"/></obj0></Root>";
  CSnapshotDocument snapshot(document);
  EXPECT_TRUE(CCurvesSerializer(*fixture.curves).DeSerializeFrom(*snapshot.stream));
  EXPECT_EQ(3.0, fixture.ValueOf(0));
}

// The product's custom properties: a stored record may name the notes class the
// description expects, never another registered value class such as the freeze buffer.
namespace {

using SOLVARAVOCODER::CSOLVARAVOCODERFreezeBuffer;
using SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes;

class CNotesInfo : public DataModel::CObjectInfo, public virtual DataModel::IConstCustomPropertyInfo {
 public:
  const DataModel::Objects::IDynamicPropertyValue& GetDefaultValue() const override { return m_default; }

 private:
  CSOLVARAVOCODERPersistentNotes m_default;
};

using IValue = DataModel::Objects::IDynamicPropertyValue;
using CProperties = TMTRefCountCaptureObjectFactories<const IValue&, DataModel::IConstCustomPropertyInfo,
                                                      DataModel::Objects::CCustomPropertyInfo>;

// One custom property described by the given info.
struct COneInfo : Containers::IConstVector<DataModel::IConstCustomPropertyInfo> {
  explicit COneInfo(const DataModel::IConstCustomPropertyInfo& info) : info(info) {}
  std::int32_t GetCount() const override { return 1; }
  const DataModel::IConstCustomPropertyInfo& GetAt(int) const override { return info; }
  const DataModel::IConstCustomPropertyInfo& info;
};

}  // namespace

TEST(InputObjectsSerializerTest, ProductPropertyAcceptsOnlyItsOwnClass) {
  const CNotesInfo notesInfo;
  const COneInfo infos(notesInfo);

  for (const char* type : {CSOLVARAVOCODERPersistentNotes::ClassId, CSOLVARAVOCODERFreezeBuffer::ClassId}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(Runtime::CObjectsFactory::Instance().CanCreateObject(type, IValue::InterfaceId));
    CProperties properties(infos, nullptr);
    CSOLVARAVOCODERPersistentNotes held;
    held.notes = {60, 64};
    properties.GetAt(0).SetValue(held);
    const std::string document = std::string("<Root count=\"1\"><obj0 isNull=\"0\" type=\"") + type + "\"><" +
                                 Serialization::ContentKey(type).CStr() + " version=\"1\"/></obj0></Root>";
    CXmlDataObject stream("Root");
    ASSERT_TRUE(stream.Parse(document.c_str()));
    std::string lines;
    System::SetDebugSink(&CaptureLine, &lines);
    TInputObjectsSerializer<IValue, DataModel::IConstCustomPropertyInfo>(properties).DeSerializeFrom(stream);
    System::SetDebugSink(nullptr, nullptr);
    std::unique_ptr<IValue> value(properties.GetAt(0).CreateValue());
    EXPECT_STREQ(CSOLVARAVOCODERPersistentNotes::ClassId, value->GetTypeId());
    const bool refused = std::string(type) == CSOLVARAVOCODERFreezeBuffer::ClassId;
    EXPECT_EQ(refused, lines.find(type) != std::string::npos) << lines;
  }
}

// The reader tells its creation callback of the value it made for an item, then of
// the value the item receives: the core prepares the first and lets the second start
// its loader.
TEST(InputObjectsSerializerTest, CreationCallbackSeesTheNewValueThenTheFinalOne) {
  const CNotesInfo notesInfo;
  const COneInfo infos(notesInfo);
  struct CRecorder : TICreationCallback<IValue, DataModel::IConstCustomPropertyInfo> {
    void OnCreated(IValue* value, const DataModel::IConstCustomPropertyInfo& info) override {
      created = value;
      createdInfo = &info;
    }
    void OnFinalValue(int index, IValue* value) override {
      finalIndex = index;
      final = value;
    }
    IValue* created = nullptr;
    const DataModel::IConstCustomPropertyInfo* createdInfo = nullptr;
    int finalIndex = -1;
    IValue* final = nullptr;
  } recorder;

  CProperties properties(infos, nullptr);
  const char* type = CSOLVARAVOCODERPersistentNotes::ClassId;
  const std::string document = std::string("<Root count=\"1\"><obj0 isNull=\"0\" type=\"") + type + "\"><" +
                               Serialization::ContentKey(type).CStr() + " version=\"1\"/></obj0></Root>";
  CXmlDataObject stream("Root");
  ASSERT_TRUE(stream.Parse(document.c_str()));
  TInputObjectsSerializer<IValue, DataModel::IConstCustomPropertyInfo> reader(properties);
  reader.SetCreationCallback(&recorder);
  ASSERT_TRUE(reader.DeSerializeFrom(stream));
  ASSERT_NE(nullptr, recorder.created);
  EXPECT_EQ(&properties.GetAt(0).GetInfo(), recorder.createdInfo);
  EXPECT_EQ(0, recorder.finalIndex);
  EXPECT_EQ(recorder.created, recorder.final);
}

// Metadata travel beside values; a parameter locked for presets keeps its value when a
// preset is read, and output parameters store their metadata only.
TEST(InputParamsSerializerTest, MetadataLockAndOutputMetadata) {
  CParams params(2);
  auto& locked = dynamic_cast<DataModel::Objects::CMTCaptureParam&>(params.GetAt(0));
  DataModelTest::AttachMetadata(locked.GetInfoObject()).AddNumber("locked", 1);
  params.GetAt(0).SetValue(70.0);
  params.GetAt(1).SetValue(71.0);
  CXmlDataObject document("Root");
  ASSERT_TRUE(CInputParamsSerializer(params).SerializeTo(document));
  EXPECT_TRUE(document.HasItem("p0.meta"));
  EXPECT_FALSE(document.HasItem("p1.meta"));

  params.GetAt(0).SetValue(1.0);
  params.GetAt(1).SetValue(1.0);
  Containers::CNamedAttributes preset;
  preset.SetAttribute("ApplicativeContext", "Preset");
  document.SetAttributes(&preset);
  EXPECT_TRUE(CInputParamsSerializer(params).DeSerializeFrom(document));
  EXPECT_EQ(1.0, params.GetAt(0).GetValue()) << "locked for presets";
  EXPECT_EQ(71.0, params.GetAt(1).GetValue());
  document.SetAttributes(nullptr);
  EXPECT_TRUE(CInputParamsSerializer(params).DeSerializeFrom(document));
  EXPECT_EQ(70.0, params.GetAt(0).GetValue()) << "the host's state restores it";

  struct CInfoList : Containers::IConstVector<DataModel::IConstParamInfo> {
    explicit CInfoList(CParams& params) : params(params) {}
    std::int32_t GetCount() const override { return params.GetCount(); }
    const DataModel::IConstParamInfo& GetAt(int i) const override { return params.GetAt(i).GetInfo(); }
    CParams& params;
  } infos(params);
  CXmlDataObject outputs("Root");
  EXPECT_TRUE(COutputParamsMetadataSerializer(infos).SerializeTo(outputs));
  EXPECT_TRUE(outputs.HasItem("p0.meta"));
  EXPECT_FALSE(outputs.HasItem("p0"));
  EXPECT_FALSE(outputs.HasItem("p1.meta"));
  EXPECT_TRUE(COutputParamsMetadataSerializer(infos).DeSerializeFrom(outputs));
}
}  // namespace valueCollectionSerializersTest
