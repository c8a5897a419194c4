// Parameter text templates.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "datamodel/NamedObjectsFactory.h"
#include "datamodel/ParamDataToText.h"
#include "datamodel/StringInfo.h"

using namespace Wexel;
using DataModel::IConstParamInfo;
using DataModel::Objects::CParamDataToText;
using DataModel::Objects::CParamInfo;
using DataModelTest::CNotifyCounter;
using DataModelTest::Take;

namespace {

// A captured parameter reduced to what the template reads.
class FakeParam : public DataModel::TIConstCaptureObject<double, IConstParamInfo> {
 public:
  // The info is kept as a plain pointer and not owned, so the CParamInfo has to outlive the fake.
  // All three event getters hand out the same provider, which is mutable because they are const
  // yet return a non-const reference.
  FakeParam(double value, CParamInfo* info) : m_value(value), m_info(info) {}
  Core::IEventProvider& GetValueChangedEvents() const override { return m_events; }
  double GetValue() const override { return m_value; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_events; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_events; }
  bool IsCapturing() const override { return false; }
  const IConstParamInfo& GetInfo() const override { return *m_info; }
  const IConstParamInfo& GetConstInfo() const override { return *m_info; }
  // The fixed word differs from any formatted number, so a result of "as-text" proves that
  // {as_string} came from this method and not from the template's own converter. Each call returns
  // a fresh copy for the caller to release.
  char* GetValueAsText() const override { return Core::DuplicateString("as-text"); }

 private:
  double m_value;
  CParamInfo* m_info;
  mutable Core::CEventProvider m_events;
};

using ConstString = DataModel::TIConstCaptureObject<const char*, DataModel::IConstStringInfo>;

// A metadata factory that knows one read-only string, "display_name".
class DisplayNameFactory : public Runtime::IClonableNamedObjectsFactory {
 public:
  class Item : public ConstString {
   public:
    Core::IEventProvider& GetValueChangedEvents() const override { return m_events; }
    const char* GetValue() const override { return "Shown"; }
    Core::IEventProvider& GetBeginCaptureEvents() const override { return m_events; }
    Core::IEventProvider& GetEndCaptureEvents() const override { return m_events; }
    bool IsCapturing() const override { return false; }
    const DataModel::IConstStringInfo& GetInfo() const override { return m_info; }
    const DataModel::IConstStringInfo& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override { return nullptr; }

   private:
    mutable Core::CEventProvider m_events;
    DataModel::Objects::CStringInfo m_info;
  };
  explicit DisplayNameFactory(bool answers, int* destroyed) : m_answers(answers), m_destroyed(destroyed) {}
  // Both the name and the type id must match, otherwise the answer is null. The item is converted
  // to ConstString* before it becomes a void*, because DestroyObject casts the void* back to
  // exactly that type.
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker*) const override {
    if (!m_answers || std::string(name) != "display_name" ||
        std::string(typeId) != "{30196F3F-B5D5-4571-930A-83D3F0E32D16}")
      return nullptr;
    return static_cast<ConstString*>(new Item());
  }
  bool DestroyObject(void* object, const char*) const override {
    delete static_cast<ConstString*>(object);
    // The counter lives in the test, and Clone passes the same pointer on, so an item destroyed
    // through a clone is counted too.
    ++*m_destroyed;
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override {
    return new DisplayNameFactory(m_answers, m_destroyed);
  }

 private:
  bool m_answers;
  int* m_destroyed;
};

std::string Format(const CParamDataToText& text, const FakeParam& param) {
  char* out = nullptr;
  text.FormatText(param, &out);
  return Take(out);
}

}  // namespace

// The fifth argument group of the info supplies name, unit and comment, while value, minimum,
// maximum and default go through the "%.1f" converter, giving "-12.0..12.0 (0.0)". {text_value}
// uses the info's own converter instead, hence "3.00". A doubled brace prints one literal brace:
// "{{{value}}" becomes "{", then 3.0, then the stray "}". Unknown names, other letter case and
// unclosed braces are copied as they stand. Without a metadata factory {display_name} is the plain
// name.
TEST(ParamDataToText, TemplatesTable) {
  CParamInfo info(DataModel::kReal, -12, 12, 0, "Gain", "dB", "Output level");
  FakeParam param(3, &info);
  struct Case {
    const char* templ;
    const char* expected;
  } cases[] = {
      {"{name}: {value} {unit}", "Gain: 3.0 dB"},
      {"{{value}", "{value}"},
      {"a{{b", "a{b"},
      {"a{b", "a{b"},
      {"{foo}", "{foo}"},
      {"x}y", "x}y"},
      {"", ""},
      {"{min}..{max} ({default})", "-12.0..12.0 (0.0)"},
      {"{comment}", "Output level"},
      {"{as_string}", "as-text"},
      {"({as_string})", "(as-text)"},
      {"{text_value}", "3.00"},
      {"{display_name}", "Gain"},
      {"{Value}", "{Value}"},
      {"{value}{value}", "3.03.0"},
      {"{{{value}}", "{3.0}"},
      {"end {", "end {"},
  };
  for (const Case& c : cases) {
    CParamDataToText text("%.1f", false, c.templ);
    EXPECT_EQ(Format(text, param), c.expected) << c.templ;
  }
}

// The two factories are declared before the info that refers to them, so they are destroyed after
// it.
TEST(ParamDataToText, DisplayNameFromMetadata) {
  int destroyed = 0;
  DisplayNameFactory answers(true, &destroyed);
  DisplayNameFactory silent(false, &destroyed);
  CParamInfo info(DataModel::kReal, 0, 1, 0, "Gain");
  FakeParam param(0.5, &info);
  CParamDataToText text("%.1f", false, "{display_name}");
  info.SetMetadataFactory(&answers);
  EXPECT_EQ(Format(text, param), "Shown");
  EXPECT_EQ(destroyed, 1);  // the item went back to its factory
  // This factory returns null for the string, so the template falls back to the parameter's name.
  info.SetMetadataFactory(&silent);
  EXPECT_EQ(Format(text, param), "Gain");
}

// Setting the template it already has raises no event; a different one raises one.
TEST(ParamDataToText, ChangeEvents) {
  CParamDataToText text("%.1f", false, "{value}");
  CNotifyCounter changes(text.GetChangedEvents());
  text.SetTextFormat("{value}");
  EXPECT_EQ(changes.Count(), 0);
  text.SetTextFormat("{name}");
  EXPECT_EQ(changes.Count(), 1);
  // The converter inside the template is changed directly, and its change is passed on through the
  // template's own event, so listeners need to watch one place. The new format also applies to
  // {value}: 0.25 prints as "0.250" below.
  text.m_valueToText.SetValueFormat(".3");
  EXPECT_EQ(changes.Count(), 2);
  CParamInfo info(DataModel::kReal, 0, 1, 0, "G");
  FakeParam param(0.25, &info);
  text.SetTextFormat("{value}");
  EXPECT_EQ(Format(text, param), "0.250");
}
