// Every kind of live value and description default travels through the XML stream
// (as the model state stores it: numbers and texts as items, functions and property
// values as typed-object records recreated by class identifier) and reads back equal.
#include <string>

#include "TestSupport.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Constant.h"
#include "math/FunctionPropertyValue.h"
#include "math/Functions.h"
#include "math/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace xmlRoundTripTest {

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using namespace Wexel::Serialization;
namespace Lib = Wexel::Math::FunctionsLibrary;
using DataModelTest::Take;

// A test record: writes and reads through two callbacks.
template <class Write, class Read>
class CRecord : public virtual ISerializable {
 public:
  // The callbacks are stored by value, but the lambdas passed in by the tests capture locals by
  // reference, so a record must not outlive the test body that made it.
  CRecord(Write write, Read read) : m_write(write), m_read(read) {}
  bool SerializeTo(IWriteDataStream& stream) const override { return m_write(stream); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return m_read(stream); }

 private:
  Write m_write;
  Read m_read;
};

// Writes the record under "item", prints the document, parses the text into a new
// document and reads the record back from it.
template <class Write, class Read>
std::string RoundTrip(Write write, Read read) {
  // One record serves both directions: writing runs the first callback, and reading runs the
  // second only after the document has been printed and parsed again. Values therefore reach the
  // targets through the text, not through shared memory.
  CRecord record(write, read);
  CXmlDataObject out("State");
  // Checks here are EXPECT_ because gtest's ASSERT_ macros can't be used in a function that
  // returns a value. A failed step is reported and the later steps still run.
  EXPECT_TRUE(out.WriteObject("item", record));
  char* text = nullptr;
  EXPECT_TRUE(out.SaveToString(text));
  std::string xml = Take(text);
  CXmlDataObject in;
  EXPECT_TRUE(in.Parse(xml.c_str()));
  EXPECT_TRUE(in.ReadObject("item", record));
  return xml;
}

// Reads a typed-object record as interface I. The result of ReadObject is dropped, so failure
// shows only as the null that the pointer starts with, and callers must test for it. A returned
// object belongs to the caller, who deletes it or passes it to SetOwnedValue with 1.
template <class I>
I* ReadTyped(const IReadDataStream& stream, const char* key) {
  I* object = nullptr;
  TRuntimeDeSerializer<I> reader(&object);
  stream.ReadObject(key, reader);
  return object;
}

// The value travels twice, as a number and as formatted text, into two separate targets, so each
// route is checked on its own.
TEST(XmlRoundTrip, Parameters) {
  const CParamInfo description(kReal, -60, 12, 0, "Gain", "dB", nullptr,
                               new CParamValueToText("%.3f", false, "{value}"));
  CMTCaptureParam source;
  source.GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(description));
  // Has more decimals than "%.3f" prints, so the two routes must end in different values: the
  // number route keeps every digit, the text route keeps -7.123.
  source.SetValue(-7.123456789012345);
  CCaptureParam target;
  target.GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(description));
  CCaptureParam fromText;
  fromText.GetInfoObject().CopyFrom(static_cast<const IConstParamInfo&>(description));
  RoundTrip(
      [&](IWriteDataStream& s) {
        char* text = source.GetValueAsText();
        // The outcome is kept in a variable so that the text is freed whether or not a write
        // fails.
        const bool ok = s.WriteDouble("value", source.GetValue()) && s.WriteString("text", text);
        delete[] text;
        return ok;
      },
      [&](const IReadDataStream& s) {
        double value = 0;
        char* text = nullptr;
        if (!s.ReadDouble("value", value) || !s.ReadString("text", text)) return false;
        target.SetValue(value);
        fromText.SetValueFromText(text);  // "-7.123 dB": the converter reads the number
        delete[] text;
        return true;
      });
  EXPECT_EQ(target.GetValue(), source.GetValue());  // exact: doubles are written in full
  EXPECT_EQ(fromText.GetValue(), -7.123);
}

TEST(XmlRoundTrip, Texts) {
  CMTCaptureString source;
  // Mixes non-ASCII letters, characters that XML must escape, and a CR LF pair. XML parsers
  // normalise a literal CR LF to a single LF, so the strict comparison at the end also checks that
  // the carriage return survives.
  source.SetValue("Ünïcödé & <markup> \"quoted\"\r\nline");
  CCaptureString target;
  CStringInfo description("Label", "comment", "default text");
  CStringInfo descriptionCopy;
  RoundTrip(
      [&](IWriteDataStream& s) {
        return s.WriteString("value", source.GetValue()) &&
               s.WriteString("default", description.GetDefaultValue());
      },
      [&](const IReadDataStream& s) {
        char* value = nullptr;
        char* text = nullptr;
        if (!s.ReadString("value", value) || !s.ReadString("default", text)) return false;
        target.SetValue(value);
        descriptionCopy.SetDefaultValue(text);
        // Both buffers are freed before the comparisons, which can hold only if the holders took
        // their own copies.
        delete[] value;
        delete[] text;
        return true;
      });
  EXPECT_STREQ(target.GetValue(), source.GetValue());
  EXPECT_STREQ(descriptionCopy.GetDefaultValue(), "default text");
}

TEST(XmlRoundTrip, Curves) {
  CMTCaptureCurve source;
  // Builds sin(x) + 0.5 as a tree of function objects, so reading must recreate the nested
  // functions as well as the outer one. At x = 0 it gives 0.5.
  source.SetOwnedValue(new Wexel::Math::CFunctionsCombination(
                           new Wexel::Math::TFunction<&Lib::Sin>(), new Wexel::Math::CConstantFunction(0.5),
                           new Wexel::Math::TBinaryFunction<&Lib::Sum>(), 1),
                       1);
  CCurveInfo description("Curve", nullptr);
  // The default curve takes its constant from the default of the Y description, here 0.75.
  description.SetYInfo(CParamInfo(kReal, 0, 1, 0.75));
  CCaptureCurve target;
  CCurveInfo descriptionCopy;
  const std::string xml = RoundTrip(
      [&](IWriteDataStream& s) {
        CTypeSerializer value(&source.GetValue());
        CTypeSerializer defaultValue(&description.GetDefaultValue());
        return s.WriteObject("value", value) && s.WriteObject("default", defaultValue);
      },
      [&](const IReadDataStream& s) {
        Wexel::Math::IFunction* value = ReadTyped<Wexel::Math::IFunction>(s, "value");
        Wexel::Math::IFunction* defaultValue = ReadTyped<Wexel::Math::IFunction>(s, "default");
        if (!value || !defaultValue) return false;
        // The two objects are treated differently: the target adopts the value, so it must not be
        // deleted here, while the description is given only a reference and its source is deleted
        // straight after, so it has to keep a copy.
        target.SetOwnedValue(value, 1);
        descriptionCopy.SetDefaultValue(*defaultValue);
        delete defaultValue;
        return true;
      });
  for (double x : {-1.0, 0.0, 0.3, 2.0})
    EXPECT_EQ(target.GetValue().Evaluate(x), source.GetValue().Evaluate(x));
  EXPECT_EQ(descriptionCopy.GetDefaultValue().Evaluate(9), 0.75);
  // Equal results alone would not show how the functions were stored; the text must also contain
  // the class identifier.
  EXPECT_NE(xml.find(Wexel::Math::CConstantFunction::ClassId), std::string::npos);
}

TEST(XmlRoundTrip, Surfaces) {
  // The holder types are swapped compared with the curves test: the plain one is the source and
  // the CMT one the target.
  CCaptureSurface source(new Wexel::Math::TBinaryFunction<&Lib::Power>(), 1);
  CSurfaceInfo description("Surface", nullptr);
  description.SetZInfo(CParamInfo(kReal, 0, 1, 0.25));
  CMTCaptureSurface target;
  CSurfaceInfo descriptionCopy;
  RoundTrip(
      [&](IWriteDataStream& s) {
        CTypeSerializer value(&source.GetValue());
        CTypeSerializer defaultValue(&description.GetDefaultValue());
        return s.WriteObject("value", value) && s.WriteObject("default", defaultValue);
      },
      [&](const IReadDataStream& s) {
        auto* value = ReadTyped<Wexel::Math::IBinaryFunction>(s, "value");
        auto* defaultValue = ReadTyped<Wexel::Math::IBinaryFunction>(s, "default");
        if (!value || !defaultValue) return false;
        target.SetOwnedValue(value, 1);
        descriptionCopy.SetDefaultValue(*defaultValue);
        delete defaultValue;
        return true;
      });
  // 2 to the power 10 is 1024; with the arguments exchanged it would be 100, so this also fixes
  // their order.
  EXPECT_EQ(target.GetValue().Evaluate(2, 10), 1024);
  EXPECT_EQ(descriptionCopy.GetDefaultValue().Evaluate(3, 4), 0.25);
}

TEST(XmlRoundTrip, CustomProperties) {
  // Declared before the holders so that it outlives them: a cloned wrapper shares its item instead
  // of copying it.
  Wexel::Math::CConstantFunction three(3);
  CMTCaptureCustomProperty source;
  source.SetValue(GenericPropertyValueWrapper<Wexel::Math::IFunction>(&three));
  CCustomPropertyInfo description("Prop", nullptr);
  CCaptureCustomProperty target;
  CCaptureCustomProperty emptyTarget;
  // Starts with a non-empty value, so the final check for the empty one passes only if the value
  // read from the stream replaced it.
  emptyTarget.SetValue(GenericPropertyValueWrapper<Wexel::Math::IFunction>(&three));
  const std::string xml = RoundTrip(
      [&](IWriteDataStream& s) {
        CTypeSerializer value(&source.GetValue());
        CTypeSerializer defaultValue(&description.GetDefaultValue());
        return s.WriteObject("value", value) && s.WriteObject("default", defaultValue);
      },
      [&](const IReadDataStream& s) {
        auto* value = ReadTyped<IDynamicPropertyValue>(s, "value");
        auto* defaultValue = ReadTyped<IDynamicPropertyValue>(s, "default");
        if (!value || !defaultValue) return false;
        target.SetOwnedValue(value, 1);
        emptyTarget.SetOwnedValue(defaultValue, 1);
        return true;
      });
  // The interface comes back as an untyped pointer, so the cast is right only while its type
  // matches the identifier asked for.
  const auto* function = static_cast<const Wexel::Math::IFunction*>(
      target.GetValue().GetConstInterface(Wexel::Math::IFunction::InterfaceId));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->Evaluate(0), 3);
  // The empty value is recreated by its class identifier through the registry.
  EXPECT_TRUE(emptyTarget.GetValue().Equals(CEmptyDynamicPropertyValue()));
  EXPECT_NE(xml.find(CEmptyDynamicPropertyValue::ClassId), std::string::npos);
}

TEST(XmlRoundTrip, EmptyPropertyValueIsRegistered) {
  void* object =
      Wexel::Runtime::CreateObject(CEmptyDynamicPropertyValue::ClassId, IDynamicPropertyValue::InterfaceId);
  ASSERT_NE(object, nullptr);
  std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(object));
  EXPECT_STREQ(value->GetTypeId(), CEmptyDynamicPropertyValue::ClassId);
  // The value answers to its own class identifier with its own address; the general interface
  // identifier and null both give null.
  EXPECT_EQ(value->GetConstInterface(CEmptyDynamicPropertyValue::ClassId), value.get());
  EXPECT_EQ(value->GetConstInterface(IDynamicPropertyValue::InterfaceId), nullptr);
  EXPECT_EQ(value->GetConstInterface(nullptr), nullptr);
  // Even a wrapper built without an item differs from the empty value.
  EXPECT_FALSE(value->Equals(GenericPropertyValueWrapper<Wexel::Math::IFunction>()));
  // The lookup depends on the class and interface together: the same class asked for under another
  // interface gives null.
  EXPECT_EQ(
      Wexel::Runtime::CreateObject(CEmptyDynamicPropertyValue::ClassId, Wexel::Math::IFunction::InterfaceId),
      nullptr);
  // A second registration of the same pair is refused.
  EXPECT_FALSE(Wexel::Runtime::RegisterObjectFactory(
      CEmptyDynamicPropertyValue::ClassId, IDynamicPropertyValue::InterfaceId,
      &Wexel::Runtime::TObjectFactory<CEmptyDynamicPropertyValue, IDynamicPropertyValue>::Instance()));
  // The extra parentheses stop the preprocessor from splitting the macro argument at the
  // template's comma.
  EXPECT_TRUE(
      (Wexel::Runtime::TStaticFactory<CEmptyDynamicPropertyValue, IDynamicPropertyValue>::registered));
}

}  // namespace
}  // namespace xmlRoundTripTest
