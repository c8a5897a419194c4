// Typed-object records and the constant classes.
#include "TestSupport.h"

#include "core/ObjectFactory.h"
#include "math/Constant.h"
#include "math/FunctionProxy.h"
#include "math/Functions.h"
#include "serialization/MemDataObject.h"
#include "serialization/StreamSupport.h"

namespace {

using namespace MathTest;
using Wexel::Runtime::CreateObject;
using Wexel::Serialization::CEmptyDataObject;
using Wexel::Serialization::ContentKey;
using Wexel::Serialization::CTypeDeSerializerTester;

// Written out as a literal and not computed with ContentKey, so the tests compare against an
// independent value. The hand-written records below use it as an element name.
constexpr const char* kConstantFunctionKey = "Y29udGVudHs3MkUyRTQ3NS01MjQ4LTQxY2ItQkJFMi05RTFGMUU0QkFGMzB9";

// The key is part of the stored format: if the encoding changed, the typed content elements in
// text written earlier would no longer be found under it.
TEST(TypedRecord, ContentKeyIsFileSafeBase64WithoutPadding) {
  // Expected keys computed offline with python3's base64 (altchars "._", padding removed).
  EXPECT_STREQ(ContentKey(CConstantFunction::ClassId).CStr(), kConstantFunctionKey);
  EXPECT_STREQ(ContentKey(CConstant::ClassId).CStr(),
               "Y29udGVudHs4Nzk0QUNCQS0xQ0M4LTRhYjgtOTAyRi0zQTJDMzUyRTY2Q0V9");
}

// The whole text is compared, so the order of the attributes and the number format are fixed here
// along with the content. A null object writes only its isNull flag, with neither type nor
// content.
TEST(TypedRecord, WritesIsNullTypeAndContentInOrder) {
  CConstantFunction f(2.5);
  EXPECT_EQ(WriteRecord(&f), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><f isNull=\"0\" "
                                         "type=\"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}\"><") +
                                 kConstantFunctionKey + " value=\"2.5\"/></f></Root>");
  EXPECT_EQ(WriteRecord(nullptr), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><f isNull=\"1\"/></Root>");
}

// The held object is on the stack, so the reader may only clear the pointer; deleting the object
// would be undefined behaviour. Whoever owns the old object has to keep another pointer to it.
TEST(TypedRecord, NullRecordEmptiesTheSlot) {
  CConstantFunction held(1);
  IFunction* slot = &held;
  EXPECT_TRUE(ReadRecord(WriteRecord(nullptr), slot));
  EXPECT_EQ(slot, nullptr);
}

// The reader decides by the class found in the slot. With an empty slot it creates an object, with
// the same class it fills the existing one, and with another class it creates a new object and
// overwrites the pointer.
TEST(TypedRecord, NewObjectInEmptySlotAndSameClassReadInPlace) {
  CConstantFunction written(2.5);
  const std::string text = WriteRecord(&written);

  IFunction* slot = nullptr;
  ASSERT_TRUE(ReadRecord(text, slot));
  std::unique_ptr<IFunction> created(slot);
  ASSERT_NE(created, nullptr);
  EXPECT_STREQ(created->GetTypeId(), "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}");
  // Widely spaced arguments show that the function is constant and does not merely match at one
  // point.
  for (double x : {-1e9, 0.0, 1e9}) EXPECT_EQ(created->Evaluate(x), 2.5);

  CConstantFunction held(7);
  slot = &held;
  ASSERT_TRUE(ReadRecord(text, slot));
  // The unchanged address shows that no new object was made: the stack object itself went from 7
  // to 2.5.
  EXPECT_EQ(slot, &held);
  EXPECT_EQ(held.GetValue(), 2.5);

  // Another class: a new object; the reader leaves the old one to its owner.
  IFunction* other = &GetIdentityFunction();
  slot = other;
  ASSERT_TRUE(ReadRecord(text, slot));
  EXPECT_NE(slot, other);
  delete slot;
  EXPECT_EQ(GetIdentityFunction().Evaluate(3), 3);
}

// Hand-written text may name the content element plainly instead of by its encoded key, and the
// type attribute alone then selects the class.
TEST(TypedRecord, PlainContentKeyIsAccepted) {
  const std::string text =
      "<Root><f isNull=\"0\" type=\"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}\"><content "
      "value=\"-3\"/></f></Root>";
  IFunction* slot = nullptr;
  ASSERT_TRUE(ReadRecord(text, slot));
  std::unique_ptr<IFunction> created(slot);
  EXPECT_EQ(created->Evaluate(0), -3);
}

// Without a type the class can come only from the object already in the slot. An incremental
// stream accepts that and updates the object from 1 to 4, while a full stream fails and changes
// neither the pointer nor the value.
TEST(TypedRecord, RecordWithoutType) {
  const std::string text = std::string("<Root><f><") + kConstantFunctionKey + " value=\"4\"/></f></Root>";
  CConstantFunction held(1);
  IFunction* slot = &held;
  EXPECT_TRUE(ReadRecord(text, slot, /*incremental=*/true));
  EXPECT_EQ(slot, &held);
  EXPECT_EQ(held.GetValue(), 4);

  CConstantFunction kept(1);
  slot = &kept;
  EXPECT_FALSE(ReadRecord(text, slot, /*incremental=*/false));
  EXPECT_EQ(slot, &kept);
  EXPECT_EQ(kept.GetValue(), 1);

  // With an empty slot there is no class to fall back on, so both kinds of stream fail and create
  // nothing.
  for (bool incremental : {false, true}) {
    slot = nullptr;
    EXPECT_FALSE(ReadRecord(text, slot, incremental));
    EXPECT_EQ(slot, nullptr);
  }
}

// The first id is the constant function's own in lower case, and it is not found, so the lookup
// depends on the exact spelling. Unlike a record without a type, this failure does clear the slot,
// so a caller cannot rely on the slot to keep track of its old object.
TEST(TypedRecord, UnregisteredOrUnreadableClassLeavesNull) {
  CConstantFunction held(1);
  IFunction* slot = &held;
  EXPECT_FALSE(
      ReadRecord("<Root><f isNull=\"0\" type=\"{72e2e475-5248-41cb-bbe2-9e1f1e4baf30}\"/></Root>", slot));
  EXPECT_EQ(slot, nullptr);
  // A registered class whose content is missing: the new object is destroyed.
  slot = nullptr;
  EXPECT_FALSE(
      ReadRecord("<Root><f isNull=\"0\" type=\"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}\"/></Root>", slot));
  EXPECT_EQ(slot, nullptr);
  // A class of another interface is not created through this one.
  slot = nullptr;
  // The id is registered, but for IConstant. The requested interface takes part in the creation,
  // which keeps the object from being handed out through a pointer of an unrelated type.
  EXPECT_FALSE(
      ReadRecord(std::string("<Root><f isNull=\"0\" type=\"") + CConstant::ClassId + "\"/></Root>", slot));
  EXPECT_EQ(slot, nullptr);
}

// The probe passes through ReadObject like a real reader but only notes which items are there. In
// a full stream both flags stay false although the text contains the items, so their answers mean
// something only when IsIncremental is true.
TEST(TypedRecord, TesterProbesWithoutCreating) {
  CConstantFunction f(1);
  const std::string text = WriteRecord(&f);
  for (bool incremental : {false, true}) {
    ParsedText parsed(text, incremental);
    CTypeDeSerializerTester probe;
    EXPECT_TRUE(parsed.Stream().ReadObject("f", probe));
    EXPECT_TRUE(probe.HasRun());
    EXPECT_EQ(probe.IsIncremental(), incremental);
    EXPECT_EQ(probe.HasType(), incremental);  // a full stream is not probed further
    EXPECT_EQ(probe.HasIsNull(), incremental);
  }
  // An empty record still runs the probe and succeeds; only the flags tell that nothing is in it.
  ParsedText parsed("<Root><f/></Root>", true);
  CTypeDeSerializerTester probe;
  EXPECT_TRUE(parsed.Stream().ReadObject("f", probe));
  EXPECT_FALSE(probe.HasType());
  EXPECT_FALSE(probe.HasIsNull());
}

// Covers the factory defaults, the handling of a missing or unreadable value, and the content
// written by the constant classes.
TEST(Constants, FactoriesAndValueRules) {
  EXPECT_EQ(CreateObject(CConstant::ClassId, IFunction::InterfaceId), nullptr);
  std::unique_ptr<IConstant> c(
      static_cast<IConstant*>(CreateObject(CConstant::ClassId, IConstant::InterfaceId)));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetValue(), 0);
  std::unique_ptr<IBinaryFunction> b(static_cast<IBinaryFunction*>(
      CreateObject(CConstantBinaryFunction::ClassId, IBinaryFunction::InterfaceId)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Evaluate(3, 4), 0);
  EXPECT_STREQ(b->GetTypeId(), "{D21815E0-885C-4996-B493-90E08E953055}");

  // A missing "value": reset and fail in a full stream, keep and succeed in an
  // incremental one.
  CConstant constant(5);
  // The second constructor argument selects a full (false) or an incremental (true) stream. The
  // stream has no items in either case, so the different outcomes come from that mode alone.
  EXPECT_FALSE(constant.DeSerializeFrom(CEmptyDataObject(nullptr, false)));
  EXPECT_EQ(constant.GetValue(), 0);
  // The failed full read has reset the value to 0, so it is set again; otherwise keeping it could
  // not be told from resetting it.
  constant.SetValue(5);
  EXPECT_TRUE(constant.DeSerializeFrom(CEmptyDataObject(nullptr, true)));
  EXPECT_EQ(constant.GetValue(), 5);
  CConstantFunction function(5);
  // An item that is present but is not a number counts as a failed read in a full stream, and the
  // value falls from 5 to 0.
  EXPECT_FALSE(ReadText("<Root value=\"abc\"/>", function));
  EXPECT_EQ(function.Evaluate(1), 0);

  // Exactly one item, "value".
  Wexel::Serialization::CMemDataObject memory;
  ASSERT_TRUE(CConstantBinaryFunction(-3).SerializeTo(memory));
  EXPECT_EQ(memory.GetItemCount(), 1u);
  // Starts at 9, which is neither the written value nor the reset value, so a read that did
  // nothing would be noticed.
  CConstantBinaryFunction read(9);
  EXPECT_TRUE(read.DeSerializeFrom(memory));
  EXPECT_EQ(read.Evaluate(1e9, -1e9), -3);
  std::unique_ptr<IBinaryFunction> clone(read.Clone());
  EXPECT_NE(clone.get(), &read);
  EXPECT_EQ(clone->Evaluate(0, 0), -3);
}

// Deeply nested records stop at the streams' nesting bound instead of the stack.
std::string NestedProxies(int levels) {
  const std::string proxy = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";
  const std::string key = ContentKey(proxy.c_str()).CStr();
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += std::string(i == 0 ? "<f" : "<value") + " isNull=\"0\" type=\"" + proxy + "\"><" + key + ">";
    // New closing tags go in front of the earlier ones, so the innermost level closes first.
    close = "</" + key + ">" + (i == 0 ? "</f>" : "</value>") + close;
  }
  const std::string leaf = std::string("<value isNull=\"0\" type=\"") + CConstantFunction::ClassId + "\"><" +
                           ContentKey(CConstantFunction::ClassId).CStr() + " value=\"6\"/></value>";
  return "<Root>" + open + leaf + close + "</Root>";
}

// Twenty levels make 40 nested elements plus the root and the two of the leaf, and this must still
// read through to the constant 6.
TEST(TypedRecord, NestingDepthIsBounded) {
  IFunction* slot = nullptr;
  ASSERT_TRUE(ReadRecord(NestedProxies(20), slot));
  std::unique_ptr<IFunction> shallow(slot);
  EXPECT_EQ(shallow->Evaluate(1), 6);

  // Deeper than the streams read: refused by the parser or by the nesting guard.
  const std::string deep = NestedProxies(100);
  CXmlDataObject document;
  // Parsing is tried separately first, because ReadRecord reports a test failure when the text
  // does not parse. If the parser already refuses the depth, that is a valid outcome and nothing
  // is left to check.
  if (document.Parse(deep.c_str())) {
    // The slot still points to the object that shallow owns, so it is cleared before the next
    // read. After the refused read it must be null, with no partly built chain handed out.
    slot = nullptr;
    EXPECT_FALSE(ReadRecord(deep, slot));
    EXPECT_EQ(slot, nullptr);
  }
}

}  // namespace
