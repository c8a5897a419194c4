// The definition and template stores: playback with parameters and the content slot,
// instance counts, deep copies and the stored form of both stores.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "SkinTestSupport.h"
#include "appengine/document/DefineParser.h"
#include "appengine/document/TemplateParser.h"
#include "serialization/MemDataObject.h"

namespace {

using namespace Wexel::AppEngine;
using Wexel::Containers::CNamedAttributes;
using Wexel::Serialization::CMemDataObject;

CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  CNamedAttributes set;
  for (const auto& [name, value] : pairs) set.SetAttribute(name, value);
  return set;
}

// Writes "NAME attrs" and "/NAME" lines.
class CTextHandler : public IParserElementHandler {
 public:
  // The attributes are written in sorted order so that the expected texts do not depend on how the
  // set stores them. An element GROUP with c set to blue becomes the line "GROUP c=blue".
  bool BeginElement(const char* name, const Wexel::Containers::IConstNamedAttributes& attributes) override {
    text += std::string(name) + WexelTest::SortedAttributes(attributes) + "\n";
    return true;
  }
  bool EndElement(const char* name) override {
    text += "/" + std::string(name) + "\n";
    return true;
  }
  std::string text;
};

// Turns a lambda into an IDeSerialize, so a test can look inside a nested object of a stream. What
// the lambda returns becomes the result of reading that object.
class CReader : public Wexel::Serialization::IDeSerialize {
 public:
  explicit CReader(std::function<bool(const Wexel::Serialization::IReadDataStream&)> read)
      : m_read(std::move(read)) {}
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override {
    return m_read(stream);
  }

 private:
  std::function<bool(const Wexel::Serialization::IReadDataStream&)> m_read;
};

// TEMPLATE id="PANEL" color="red": <GROUP c="$color$"><SLOT/></GROUP><FOOT c="$color$"/>
void RecordPanel(CTemplateParser& recorder) {
  // The id names the template and the remaining attributes become parameter defaults, here red for
  // $color$. A failing ASSERT leaves only this helper, not the calling test, and works only
  // because the function returns void.
  ASSERT_TRUE(recorder.BeginDefinition(Attributes({{"id", "PANEL"}, {"color", "red"}})));
  recorder.RecordBeginElement("GROUP", Attributes({{"c", "$color$"}}));
  // Matches the slot name the recorders were constructed with, so it becomes the place where
  // playback pauses and is never sent to the handler.
  recorder.RecordBeginElement("SLOT", CNamedAttributes());
  recorder.RecordEndElement("SLOT");
  recorder.RecordEndElement("GROUP");
  recorder.RecordBeginElement("FOOT", Attributes({{"c", "$color$"}}));
  recorder.RecordEndElement("FOOT");
  recorder.EndDefinition();
}

TEST(Templates, PlayPausesAtTheSlotAndFillsParameters) {
  WexelTest::CLocatingLog log;
  CTemplateParser recorder("TEMPLATE", "SLOT", &log);
  RecordPanel(recorder);
  // FindTemplate() only lends the template, which stays in the map; TakeTemplate() in the next
  // test hands it over.
  IParsedTemplate* panel = recorder.GetTemplatesMap()->FindTemplate("PANEL");
  ASSERT_NE(panel, nullptr);

  CTextHandler handler;
  const CNamedAttributes blue = Attributes({{"color", "blue"}});
  std::unique_ptr<IParsedTemplateInstance> instance(panel->CreateInstance(&blue, &handler));
  EXPECT_EQ(panel->GetInstanceCount(), 1);
  // The first call stops at the slot and returns false with GROUP still open, which is where a
  // caller inserts its own content. The second call closes GROUP, plays FOOT and returns true. The
  // value blue from the instance replaces the default red in both elements.
  EXPECT_FALSE(instance->Play());
  EXPECT_EQ(handler.text, "GROUP c=blue\n");
  EXPECT_TRUE(instance->Play());
  EXPECT_EQ(handler.text, "GROUP c=blue\n/GROUP\nFOOT c=blue\n/FOOT\n");
  // The count follows living instances, so destroying this one brings it back from 1 to 0.
  instance.reset();
  EXPECT_EQ(panel->GetInstanceCount(), 0);

  // Without parameters the defaults hold; ReplaceParameters uses the same values.
  CTextHandler defaults;
  std::unique_ptr<IParsedTemplateInstance> plain(panel->CreateInstance(nullptr, &defaults));
  char* replaced = nullptr;
  // Only known parameters are filled in: $color$ becomes red while $other$ stays as it is written.
  // The result is a new[] array that the caller releases.
  plain->ReplaceParameters("$color$-$other$", &replaced);
  EXPECT_STREQ(replaced, "red-$other$");
  delete[] replaced;
  // Two calls are needed again, one up to the slot and one for the rest.
  plain->Play();
  plain->Play();
  EXPECT_EQ(defaults.text, "GROUP c=red\n/GROUP\nFOOT c=red\n/FOOT\n");
  EXPECT_TRUE(log.lines.empty());
}

TEST(Templates, WithoutSlotPlaysInOneCallAndAPausedInstanceCanBeDropped) {
  CTemplateParser recorder("REPEAT", "", nullptr);
  ASSERT_TRUE(recorder.BeginDefinition(Attributes({{"id", "BODY"}})));
  recorder.RecordBeginElement("A", Attributes({{"i", "$index$"}}));
  recorder.RecordBeginElement("SLOT", CNamedAttributes());  // no slot name: a plain element
  recorder.RecordEndElement("SLOT");
  recorder.RecordEndElement("A");
  recorder.EndDefinition();
  // Removes the template from the map and gives it to the caller, so a second lookup finds nothing
  // and the template can be used apart from its recorder.
  std::unique_ptr<IParsedTemplate> body(recorder.GetTemplatesMap()->TakeTemplate("BODY"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(recorder.GetTemplatesMap()->FindTemplate("BODY"), nullptr);

  CTextHandler handler;
  // BODY declares no default for "index"; the value comes from the instance alone and turns
  // $index$ into 4.
  const CNamedAttributes index = Attributes({{"index", "4"}});
  // Declared after the template it plays, so it is destroyed first.
  std::unique_ptr<IParsedTemplateInstance> instance(body->CreateInstance(&index, &handler));
  // Nothing pauses the playback, so the first call already returns true.
  EXPECT_TRUE(instance->Play());
  EXPECT_EQ(handler.text, "A i=4\nSLOT\n/SLOT\n/A\n");

  // A paused instance destroyed before it finished releases its chain and its count.
  CTemplateParser slotted("TEMPLATE", "SLOT", nullptr);
  RecordPanel(slotted);
  IParsedTemplate* panel = slotted.GetTemplatesMap()->FindTemplate("PANEL");
  std::unique_ptr<IParsedTemplateInstance> paused(panel->CreateInstance(nullptr, &handler));
  EXPECT_FALSE(paused->Play());
  paused.reset();
  EXPECT_EQ(panel->GetInstanceCount(), 0);
}

TEST(Templates, RefusedDefinitionsRecordNothing) {
  WexelTest::CLocatingLog log;
  CTemplateParser recorder("TEMPLATE", "SLOT", &log);
  // Refused for lack of an id. A caller may go on sending the elements inside; they are ignored,
  // as the open node count of 0 shows, and the closing EndDefinition() does no harm.
  EXPECT_FALSE(recorder.BeginDefinition(Attributes({{"color", "red"}})));
  recorder.RecordBeginElement("LOST", CNamedAttributes());
  EXPECT_EQ(recorder.GetOpenNodeCount(), 0);
  recorder.RecordEndElement("LOST");
  recorder.EndDefinition();
  // The refusal must not spoil the recorder: a valid definition is still accepted afterwards. It
  // also puts PANEL in the map, which the duplicate check on the next line needs.
  RecordPanel(recorder);
  EXPECT_FALSE(recorder.BeginDefinition(Attributes({{"id", "PANEL"}})));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"error id attribute missing in template definition.",
                                                 "error 'PANEL': template already defined."}));
  // Without a log the same refusals pass silently.
  CTemplateParser quiet("TEMPLATE", "SLOT", nullptr);
  // Without a log the call returns true even though the id is missing, while the logging recorder
  // above returned false. The result alone therefore does not prove that a template was opened.
  EXPECT_TRUE(quiet.BeginDefinition(CNamedAttributes()));
}

TEST(Templates, StoredFormKeepsTheTreeAndCopiesAreDeep) {
  CTemplateParser recorder("TEMPLATE", "SLOT", nullptr);
  RecordPanel(recorder);
  CMemDataObject stream;
  ASSERT_TRUE(recorder.GetTemplatesMap()->SerializeTo(stream));
  std::int32_t count = 0;
  ASSERT_TRUE(stream.ReadInt("itemsCount", count));
  EXPECT_EQ(count, 1);

  CTemplateParser restored("TEMPLATE", "SLOT", nullptr);
  ASSERT_TRUE(restored.GetTemplatesMap()->DeSerializeFrom(stream));
  // The cast is needed because the test looks at nodes and attributes, not only at playback. The
  // map still owns the object.
  auto* root = dynamic_cast<CTemplateRootNode*>(restored.GetTemplatesMap()->FindTemplate("PANEL"));
  ASSERT_NE(root, nullptr);
  // Instances are not part of the stored form, so a restored template starts at 0.
  EXPECT_EQ(root->GetInstanceCount(), 0);
  EXPECT_STREQ(root->GetAttributes().GetAttribute("color"), "red");
  // The id serves as the key of the map and is not kept among the parameter defaults.
  EXPECT_EQ(root->GetAttributes().GetAttribute("id"), nullptr);
  ASSERT_EQ(root->GetChildCount(), 2u);
  EXPECT_STREQ(root->GetChild(0).GetName(), "GROUP");
  EXPECT_STREQ(root->GetChild(1).GetName(), "FOOT");
  ASSERT_EQ(root->GetChild(0).GetChildCount(), 1u);
  // The mark of the slot has to survive storage, or the restored template would not pause there.
  EXPECT_TRUE(root->GetChild(0).GetChild(0).IsContentNode());
  EXPECT_FALSE(root->GetChild(1).IsContentNode());

  // The restored template plays like the original; a copy survives its source.
  CTemplateParser copy("TEMPLATE", "SLOT", nullptr);
  copy.CopyFrom(restored);
  // The source is emptied before the copy plays: if the copy shared nodes with it, the playback
  // below would use freed ones.
  restored.Clear();
  CTextHandler handler;
  std::unique_ptr<IParsedTemplateInstance> instance(
      copy.GetTemplatesMap()->FindTemplate("PANEL")->CreateInstance(nullptr, &handler));
  EXPECT_FALSE(instance->Play());
  EXPECT_TRUE(instance->Play());
  EXPECT_EQ(handler.text, "GROUP c=red\n/GROUP\nFOOT c=red\n/FOOT\n");
}

TEST(Definitions, StoredFormNumbersItemsAndReadsBack) {
  CDefineParser definitions;
  // The attribute base_type is what GetBaseType() returns later; the others are defaults for
  // elements that use the definition.
  definitions.Define("MY_BUTTON", Attributes({{"base_type", "BUTTON"}, {"color", "red"}}));
  definitions.Define("MY_LABEL", Attributes({{"base_type", "LABEL"}}));
  CMemDataObject stream;
  ASSERT_TRUE(definitions.SerializeTo(stream));

  std::int32_t count = 0;
  ASSERT_TRUE(stream.ReadInt("itemsCount", count));
  EXPECT_EQ(count, 2);
  // Collected in a set because the test does not rely on which definition becomes item0 and which
  // item1.
  std::set<std::string> names;
  for (const char* key : {"item0", "item1"}) {
    CReader item([&](const Wexel::Serialization::IReadDataStream& s) {
      // ReadString() allocates the name with new[], so it is copied into the set and then released
      // here.
      char* name = nullptr;
      if (!s.ReadString("name", name)) return false;
      names.insert(name);
      delete[] name;
      CNamedAttributes value;
      Wexel::Serialization::CNamedAttributesDeSerializer reader(&value);
      // The base type is stored among the attributes of the nested "value" object, not beside the
      // name.
      return s.ReadObject("value", reader) && value.GetAttribute("base_type") != nullptr;
    });
    EXPECT_TRUE(stream.ReadObject(key, item)) << key;
  }
  EXPECT_EQ(names, (std::set<std::string>{"MY_BUTTON", "MY_LABEL"}));

  CDefineParser restored;
  ASSERT_TRUE(restored.DeSerializeFrom(stream));
  EXPECT_STREQ(restored.GetBaseType("MY_BUTTON"), "BUTTON");
  EXPECT_STREQ(restored.GetBaseType("MY_LABEL"), "LABEL");
  // The element brings its own color, which must win over the definition: blue stays although
  // MY_BUTTON says red. The call returns the base type to use in place of the defined name.
  CNamedAttributes element = Attributes({{"color", "blue"}});
  EXPECT_STREQ(restored.ExpandDefinition("MY_BUTTON", element), "BUTTON");
  EXPECT_STREQ(element.GetAttribute("color"), "blue");

  // Copying adds only the names not defined yet.
  CDefineParser other;
  // Defined with another base type beforehand, so an overwrite would show as BUTTON instead of
  // OTHER, while the missing MY_LABEL must still arrive.
  other.Define("MY_BUTTON", Attributes({{"base_type", "OTHER"}}));
  other.CopyFrom(restored);
  EXPECT_STREQ(other.GetBaseType("MY_BUTTON"), "OTHER");
  EXPECT_STREQ(other.GetBaseType("MY_LABEL"), "LABEL");
}

}  // namespace
