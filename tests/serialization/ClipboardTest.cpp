// The system clipboard over the in-process backend, and object copy and paste.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestObjects.h"
#include "core/Clipboard.h"
#include "core/ObjectFactory.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/XmlDataObject.h"

namespace {

using namespace Wexel;
using Serialization::CObjectClipboard;
using SerializationTest::CAllKinds;

// A typed object creatable by class identifier, as functions and property values are.
class INote : public virtual Serialization::ITypeSerializable {
 public:
  static constexpr char InterfaceId[] = "{5A7C54C1-1E37-4C0B-9B6B-0C31E5F0A001}";
};

class CNote : public virtual INote {
 public:
  static constexpr char ClassId[] = "{5A7C54C1-1E37-4C0B-9B6B-0C31E5F0A002}";
  std::string text;
  // Both directions use the one field "text", so the names here and in DeSerializeFrom must stay
  // the same.
  bool SerializeTo(Serialization::IWriteDataStream& s) const override {
    return s.WriteString("text", text.c_str());
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& s) override {
    // Reads into a local first, so a missing field returns false and leaves the note's text
    // unchanged.
    char* t = nullptr;
    if (!s.ReadString("text", t)) return false;
    text = SerializationTest::TakeText(t);
    return true;
  }
  // A typed copy records this identifier, and an object is later created from it, so it must be
  // the one the class is registered under.
  const char* GetTypeId() const override { return ClassId; }
};

// Another interface, unrelated to notes.
class IOther {
 public:
  static constexpr char InterfaceId[] = "{5A7C54C1-1E37-4C0B-9B6B-0C31E5F0A003}";
  virtual ~IOther() = default;
};

}  // namespace

// The instantiation alone makes CNote creatable by its class identifier as an INote; no test
// refers to it by name. It interrupts the unnamed namespace because an explicit instantiation has
// to stand in a namespace that encloses the template.
template struct Wexel::Runtime::TStaticFactory<CNote, INote>;

namespace {

// The iterator keeps the clipboard open while it lives. The names are copied into strings, so the
// result stays valid once the iterator is destroyed on return and the clipboard closes.
std::vector<std::string> FormatNames(System::IClipboard& clipboard) {
  std::vector<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(clipboard.CreateFormatsIterator());
  for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
  return names;
}

// Each member refers to the one before it, so the order of declaration matters: the backend is
// built first and destroyed last. The backend lives in the process, so the desktop's clipboard is
// not touched.
class ClipboardTest : public ::testing::Test {
 protected:
  System::CInProcessClipboardBackend backend;
  System::CClipboard clipboard{backend};
  CObjectClipboard objects{clipboard};
};

TEST_F(ClipboardTest, FormatNamesCarryTagAndDataType) {
  // Without a data type the name ends after the closing "]-".
  EXPECT_EQ(std::string(Serialization::ClipboardFormatName("PluginParamsMap", nullptr).CStr()),
            "_PellowinAudio_-[PluginParamsMap]-");
  Core::CCharString tag, type;
  // The first "]-" ends the tag, so a later one belongs to the data type: the tag is a and the
  // type b]-c.
  ASSERT_TRUE(Serialization::ParseClipboardFormatName("_PellowinAudio_-[a]-b]-c", tag, type));
  EXPECT_STREQ(tag.CStr(), "a");
  EXPECT_STREQ(type.CStr(), "b]-c");
  EXPECT_FALSE(Serialization::ParseClipboardFormatName("_PellowinAudio_-[no end", tag, type));
  EXPECT_FALSE(Serialization::ParseClipboardFormatName("text/plain", tag, type));
}

TEST_F(ClipboardTest, CopyAndPasteRoundTrip) {
  const CAllKinds original = CAllKinds::Sample();
  ASSERT_TRUE(objects.Clear());
  ASSERT_TRUE(objects.CopyObject(original, "Preset", "SV"));
  // The format name puts the tag first, the reverse of the argument order.
  EXPECT_EQ(FormatNames(clipboard), std::vector<std::string>{"_PellowinAudio_-[SV]-Preset"});

  // The payload is a compact "ClipboardData" document with its terminating zero.
  std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData("_PellowinAudio_-[SV]-Preset"));
  ASSERT_TRUE(data);
  const char* text = static_cast<const char*>(data->GetData());
  EXPECT_EQ(text[data->GetSize() - 1], '\0');
  // The size counts the terminating zero, and equality here also shows that no earlier zero cuts
  // the document short.
  EXPECT_EQ(std::strlen(text) + 1, data->GetSize());
  EXPECT_NE(std::strstr(text, "<ClipboardData><Data "), nullptr) << text;
  EXPECT_EQ(std::strstr(text, "DataType"), nullptr) << "an untyped copy writes no DataType";

  CAllKinds pasted;
  EXPECT_TRUE(objects.HasObject("Preset", "SV"));
  ASSERT_TRUE(objects.PasteObject(pasted, "Preset", "SV"));
  EXPECT_TRUE(pasted == original);
  EXPECT_EQ(backend.IsOpen(), false) << "every operation closes what it opened";
}

TEST_F(ClipboardTest, PasteRefusesAnotherDataTypeOrTag) {
  ASSERT_TRUE(objects.CopyObject(CAllKinds::Sample(), "Preset", "SV"));
  CAllKinds target;
  struct Case {
    const char* dataType;
    const char* tag;
    bool accepted;
  } cases[] = {
      {"Preset", "SV", true}, {nullptr, "SV", true},    {nullptr, nullptr, true}, {"Preset", nullptr, true},
      {"Curve", "SV", false}, {"Preset", "SVX", false}, {"Preset", "S", false},   {"", "SV", false},
  };
  // A null data type or tag matches anything, while an empty data type is compared like any other
  // and is refused. Tags must match as a whole: with SV on the clipboard, neither the longer SVX
  // nor the shorter S is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dataType ? c.dataType : "<null>") + " / " + (c.tag ? c.tag : "<null>"));
    EXPECT_EQ(objects.HasObject(c.dataType, c.tag), c.accepted);
    // A new object for each case keeps an accepted paste from hiding what a refused one did.
    CAllKinds fresh;
    EXPECT_EQ(objects.PasteObject(fresh, c.dataType, c.tag), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(fresh == CAllKinds()) << "a refused paste leaves the object alone";
    }
  }
}

TEST_F(ClipboardTest, TypedCopyNamesTheClassAndCreatesOnlyThatInterface) {
  CNote note;
  note.text = "hello";
  // With no data type given, the class identifier takes its place in the format name.
  ASSERT_TRUE(objects.CopyTypedObject(note, nullptr, "N"));
  EXPECT_EQ(FormatNames(clipboard),
            std::vector<std::string>{std::string("_PellowinAudio_-[N]-") + CNote::ClassId});
  // The format names the class and not the interface, so a plain comparison of names would say no
  // here.
  EXPECT_TRUE(objects.HasObject(INote::InterfaceId, "N")) << "the class is creatable as the interface";
  EXPECT_TRUE(objects.CanCreatePastedObject(INote::InterfaceId, "N"));
  EXPECT_FALSE(objects.CanCreatePastedObject(IOther::InterfaceId, "N"));
  EXPECT_EQ(objects.CreatePastedObject(IOther::InterfaceId, "N"), nullptr);
  // The result is untyped, so it must be cast to the very interface whose identifier was passed.
  // The caller owns it.
  std::unique_ptr<INote> created(static_cast<INote*>(objects.CreatePastedObject(INote::InterfaceId, "N")));
  ASSERT_TRUE(created);
  EXPECT_STREQ(created->GetTypeId(), CNote::ClassId);

  // With a data type given, the format names it and DataType still names the class.
  ASSERT_TRUE(objects.Clear());
  ASSERT_TRUE(objects.CopyTypedObject(note, INote::InterfaceId, "N"));
  EXPECT_TRUE(objects.CanCreatePastedObject(INote::InterfaceId, "N"));
  CNote pasted;
  // Pasting into an existing object needs no factory, unlike CreatePastedObject.
  ASSERT_TRUE(objects.PasteObject(pasted, INote::InterfaceId, "N"));
  EXPECT_EQ(pasted.text, "hello");
}

TEST_F(ClipboardTest, ForeignAndDamagedFormatsAreNotObjects) {
  const char text[] = "plain";
  ASSERT_TRUE(clipboard.SetData(text, sizeof text, System::kClipboardUnicodeTextFormat));
  ASSERT_TRUE(clipboard.SetData(text, sizeof text, "text/uri-list"));
  // Null accepts any data type and tag, but only among formats whose names have the object form;
  // plain text and a list of links do not.
  EXPECT_FALSE(objects.HasObject(nullptr, nullptr));
  CAllKinds target;
  EXPECT_FALSE(objects.PasteObject(target, nullptr, nullptr));

  // Not a document, and no terminating zero: the paste fails cleanly.
  const char junk[] = {'<', 'C', 'l', 'i', 'p'};
  ASSERT_TRUE(clipboard.SetData(junk, sizeof junk, "_PellowinAudio_-[SV]-Preset"));
  // HasObject goes by the format's name and does not read the data, so it says yes even though the
  // paste then fails on the content.
  EXPECT_TRUE(objects.HasObject("Preset", "SV"));
  EXPECT_FALSE(objects.PasteObject(target, "Preset", "SV"));
}

TEST_F(ClipboardTest, SystemClipboardOperations) {
  // Size 0 and null data are refused before anything is stored.
  EXPECT_FALSE(clipboard.SetData("x", 0, "f")) << "size 0";
  EXPECT_FALSE(clipboard.SetData(nullptr, 4, "f"));
  EXPECT_FALSE(clipboard.HasFormat(nullptr));
  const std::uint32_t before = clipboard.GetSequenceNumber();
  // The 4 bytes are the three letters and the terminating zero.
  ASSERT_TRUE(clipboard.SetData("abc", 4, "f"));
  EXPECT_GT(clipboard.GetSequenceNumber(), before);
  EXPECT_TRUE(clipboard.HasFormat("f"));
  EXPECT_FALSE(clipboard.HasFormat("g"));
  EXPECT_EQ(clipboard.GetData("g"), nullptr);
  ASSERT_TRUE(clipboard.Clear());
  EXPECT_FALSE(clipboard.HasFormat("f"));
}

TEST_F(ClipboardTest, IteratorKeepsTheClipboardOpenAcrossNestedOperations) {
  ASSERT_TRUE(clipboard.SetData("abc", 4, "f"));
  {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(clipboard.CreateFormatsIterator());
    ASSERT_TRUE(it);
    // The live iterator accounts for this one opening.
    EXPECT_EQ(clipboard.GetOpenCount(), 1);
    EXPECT_TRUE(clipboard.HasFormat("f"));
    std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData("f"));
    EXPECT_TRUE(data);
    // The two calls above balanced their own openings, and the buffer still held does not count as
    // one. If a nested call had closed the clipboard for good, the iterator would lose it.
    EXPECT_EQ(clipboard.GetOpenCount(), 1);
    EXPECT_TRUE(backend.IsOpen());
  }
  // Destroying the iterator at the end of the block gives back the last opening.
  EXPECT_EQ(clipboard.GetOpenCount(), 0);
  EXPECT_FALSE(backend.IsOpen());
}

TEST_F(ClipboardTest, OpeningRetriesTenTimes) {
  // Nine refusals use up attempts 1 to 9 and leave the tenth.
  backend.RefuseNextOpenings(9);
  EXPECT_TRUE(clipboard.SetData("abc", 4, "f")) << "the tenth attempt succeeds";
  // Ten refusals use up every attempt, so SetData gives up and returns false.
  backend.RefuseNextOpenings(10);
  EXPECT_FALSE(clipboard.SetData("abc", 4, "f"));
  // A failed opening must not be counted, or the count would never return to 0.
  EXPECT_EQ(clipboard.GetOpenCount(), 0);
  EXPECT_FALSE(backend.IsOpen());
}

}  // namespace
