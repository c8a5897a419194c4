// The parameter-to-string link: which changes write the target, and when.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/CaptureParamToStringLink.h"
#include "datamodel/CaptureString.h"
#include "testing/LinkSupport.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::MakeParam;

// Shows a null value as "<null>", so that it cannot be mistaken for an empty string in a failed
// comparison.
std::string Text(const CCaptureString& s) { return s.GetValue() ? s.GetValue() : "<null>"; }

// The parameter returns a new character array that the caller must delete; a null text becomes an
// empty string.
std::string ValueText(const CCaptureParam& p) {
  char* t = p.GetValueAsText();
  std::string out = t ? t : "";
  delete[] t;
  return out;
}

TEST(ParamToStringLink, WritesOnConstructionAndOnTextChangesEvenWhileDisabled) {
  auto param = MakeParam(0, 10, 3, "Cutoff");
  CCaptureString target("old");
  // The constructor writes the target at once, although the link is still disabled. The old text
  // is replaced by the parameter's own text of 3.
  CCaptureParamToStringLink link(param.get(), &target);
  EXPECT_FALSE(link.IsEnabled());
  EXPECT_EQ(Text(target), ValueText(*param));  // "{as_string}"

  // A disabled link ignores the value...
  param->SetValue(4);
  // A fresh parameter at 3 supplies the expected text, showing that the target still has the text
  // from before the change to 4.
  EXPECT_EQ(Text(target), ValueText(*MakeParam(0, 10, 3, "Cutoff")));
  // ...but follows its own template and the source's description.
  link.m_text.SetTextFormat("{name}: {value}");
  // The rewrite uses the current value, so the 4 that the disabled link ignored appears now.
  EXPECT_EQ(Text(target), "Cutoff: 4.0");
  param->GetInfoObject().SetName("Freq");
  EXPECT_EQ(Text(target), "Freq: 4.0");

  link.Enable(true);
  param->SetValue(7.25);
  // 7.25 lies exactly between two one-decimal results and goes to the even digit, hence 7.2 and
  // not 7.3.
  EXPECT_EQ(Text(target), "Freq: 7.2");
  link.SetPaused(true);
  param->SetValue(1);
  EXPECT_EQ(Text(target), "Freq: 7.2");
  link.m_text.SetTextFormat("{value}");
  EXPECT_EQ(Text(target), "1.0");  // template changes write while paused too
}

TEST(ParamToStringLink, TriggerOnModifyWritesOnlyOnValueChanges) {
  auto param = MakeParam(0, 10, 3, "P");
  CCaptureString target("old");
  CCaptureParamToStringLink link(param.get(), &target);
  // With this flag set, the new template, the new name and enabling the link all leave the target
  // alone. It keeps the constructor's text until the value changes to 5.
  link.m_triggerOnModify = true;
  link.m_text.SetTextFormat("{value}");
  param->GetInfoObject().SetName("Q");
  link.Enable(true);
  EXPECT_NE(Text(target), "3.0");
  param->SetValue(5);
  EXPECT_EQ(Text(target), "5.0");
}

TEST(ParamToStringLink, ReconnectingMovesTheDescriptionListener) {
  auto first = MakeParam(0, 10, 1, "First");
  auto second = MakeParam(0, 10, 2, "Second");
  CCaptureString target;
  CCaptureParamToStringLink link(first.get(), &target);
  link.m_text.SetTextFormat("{name}");
  EXPECT_EQ(Text(target), "First");
  // Connecting writes the new source's text immediately. It must also move the description
  // listener: a later rename of the first parameter may not reach the target, while one of the
  // second must.
  link.ConnectSource(second.get());
  EXPECT_EQ(Text(target), "Second");
  first->GetInfoObject().SetName("Renamed");
  EXPECT_EQ(Text(target), "Second");
  second->GetInfoObject().SetName("Other");
  EXPECT_EQ(Text(target), "Other");
}

// With either end null the events still arrive, so changing template, value or enabled state has
// to pass without using the absent end. A link without a source also leaves the target's text as
// it was.
TEST(ParamToStringLink, MissingEndsWriteNothing) {
  auto param = MakeParam(0, 10, 1, "P");
  CCaptureParamToStringLink noTarget(param.get(), nullptr);
  noTarget.m_text.SetTextFormat("{value}");
  noTarget.Enable(true);
  param->SetValue(2);

  CCaptureString target("kept");
  CCaptureParamToStringLink noSource(nullptr, &target);
  noSource.m_text.SetTextFormat("{value}");
  noSource.Enable(true);
  EXPECT_EQ(Text(target), "kept");
}

TEST(ParamToStringLink, SourceOutlivedByNothingLeavesNoListener) {
  auto param = MakeParam(0, 10, 1, "P");
  CCaptureString target;
  {
    CCaptureParamToStringLink link(param.get(), &target);
    // Writes "P" into the target, the text that must remain after the link is gone.
    link.m_text.SetTextFormat("{name}");
  }
  // The destroyed link's description listener must be gone.
  param->GetInfoObject().SetName("After");
  param->SetValue(3);
  EXPECT_EQ(Text(target), "P");
}

}  // namespace
