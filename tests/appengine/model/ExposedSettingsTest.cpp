// Inner settings shown as parameters, the PARAM_ANIMATOR element and the MODEL
// element's built-in objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "appengine/model/ObjectLookup.h"
#include "appengine/model/SkinModelFactory.h"
#include "core/StateObjects.h"
#include "serialization/MessageLog.h"
#include "tests/platform/TempTree.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
namespace fs = std::filesystem;

// A timer provider that never fires. It ignores the period and only records the commands, so the
// model has a place to register them and take them back. The set doesn't own what it holds: a
// command is deleted here only when the caller asks for that in RemoveTimer.
class CFakeTimers : public System::ITimerProvider {
 public:
  void AddTimer(int, Core::ICommand* command) override { commands.insert(command); }
  void RemoveTimer(Core::ICommand* command, bool destroy) override {
    commands.erase(command);
    // The flag alone decides: a command that was never added is deleted too.
    if (destroy) delete command;
  }
  std::set<Core::ICommand*> commands;
};

// Puts the text into a folder shared by the tests of this file and returns the full path. A name
// used twice overwrites the earlier file, so each test picks its own.
std::string WriteModel(const std::string& name, const std::string& text) {
  static const WexelTest::TempTree folder;  // removed at exit
  const std::string path = folder.Path(name);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a factory opens the path.
  std::ofstream(path) << text;
  return path;
}

std::string Text(const IConstCaptureParam& param) {
  // The caller owns the returned array; it is freed on return, after its text was copied into the
  // string. The array must not be null, since the string is built from it directly.
  std::unique_ptr<char[]> text(param.GetValueAsText());
  return text.get();
}

TEST(ExposedSettings, AnimatorWithItsRefreshTimeAndEnabledParameters) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  CFakeTimers timers;
  CSkinModel model(&timers, nullptr, nullptr, &log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  const std::string path = WriteModel("animator.model", R"(<MODEL>
  <PARAM_ANIMATOR id="anim" param_id="gain" refresh_time_ms="40" enabled="0" duration_ms="500"
                  enabled.name="Running" refresh_time_ms.max="100"/>
  <PARAM id="gain" max="10"/>
</MODEL>)");
  // With false the settings are registered although nothing in the file refers to them. The tests
  // that pass true name what they need in REQUIRED_OBJECTS.
  ASSERT_TRUE(factory.Parse(path.c_str(), false));
  EXPECT_EQ(log.CountMessages(Core::kMessageError), 0);
  const IAppObjectsDictionary& objects = model.GetObjectsDictionary();
  // The identifier of a setting is the element's id, a dot and the attribute name.
  auto* refresh = GetParamObjectById(objects, "anim.refresh_time_ms");
  auto* enabled = GetParamObjectById(objects, "anim.enabled");
  ASSERT_TRUE(refresh && enabled);
  EXPECT_EQ(refresh->GetValue(), 40);
  EXPECT_STREQ(refresh->GetInfo().GetUnit(), "ms");
  // A dotted attribute describes the exposed parameter, not the animator: "refresh_time_ms.max"
  // gives this maximum, as "enabled.name" gives the name "Running" below.
  EXPECT_EQ(refresh->GetInfo().GetMax(), 100);
  EXPECT_EQ(enabled->GetValue(), 0);
  EXPECT_EQ(Text(*enabled), "disabled");
  EXPECT_STREQ(enabled->GetInfo().GetName(), "Running");
  // The text is made from the current value, so it must change from "disabled" to "enabled" with
  // this write.
  enabled->SetValue(1);
  EXPECT_EQ(Text(*enabled), "enabled");
  refresh->SetValue(25);
  EXPECT_EQ(refresh->GetValue(), 25);
}

TEST(ExposedSettings, EnabledReadsNegationsOnlyAndNeedsAnIdentifier) {
  struct CRow {
    const char* enabled;
    bool expected;
  };
  // Only the exact words "0" and "false" switch off here. "no" and "False" leave the target
  // enabled, so the comparison minds the case.
  for (const CRow& row : {CRow{"0", false}, CRow{"false", false}, CRow{"no", true}, CRow{"False", true}}) {
    SCOPED_TRACE(row.enabled);
    Core::CEnable target;  // outlives the model, whose objects follow it
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    // A new model for each row, so that "x.enabled" is not already registered by the row before.
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("enabled", row.enabled);
    // No file is parsed in this test, so nothing refers to "x.enabled"; the pattern is set by hand
    // before the parameter is offered.
    model.GetReferencedIdentifiers().Expose("*");
    EXPECT_TRUE(factory.ExposeEnabledParam(target, attributes, nullptr, "x"));
    // Read from the target, not from the parameter: the attribute has to reach the object that is
    // controlled.
    EXPECT_EQ(target.IsEnabled(), row.expected);
    EXPECT_NE(model.GetObjectsDictionary().GetObject("x.enabled"), nullptr);
    // Without an identifier nothing is registered, whatever is required.
    EXPECT_TRUE(factory.ExposeEnabledParam(target, attributes, "y_", ""));
    EXPECT_EQ(model.GetObjectsDictionary().GetObject(".y_enabled"), nullptr);
  }
}

TEST(ExposedSettings, AnimatorErrorsAndUnreferencedAnimators) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  const std::string path = WriteModel("bad.model", R"(<MODEL>
  <PARAM_ANIMATOR id="anim" param_id=""/>
  <PARAM_ANIMATOR id="quiet" param_id="gain"/>
</MODEL>)");
  EXPECT_FALSE(factory.Parse(path.c_str(), true));
  std::vector<std::string> errors;
  for (const auto& record : log.GetRecords()) {
    // Records of other types are left out, so only errors count in the comparison below.
    if (record.type == Core::kMessageError) errors.emplace_back(record.text.CStr());
  }
  // The whole list is compared, so a third error would fail. "quiet" names a parameter "gain" that
  // the file doesn't declare, and it must stay silent because nothing refers to it.
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Cannot create parameter animator, id or param_id field is empty.",
                                      "Fatal error: model parsing failed"}));
  EXPECT_EQ(model.GetObjectsDictionary().GetObject("quiet"), nullptr);
}

TEST(ExposedSettings, ModelBuiltInsFollowTheModelAndTheUserCapture) {
  // Declared first and so destroyed last: the model's capture objects work on it and must go
  // before it does.
  Core::CCapture user;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // Set before Parse, because the "gui." objects are created during the build.
  factory.SetGuiCaptureContext(&user);
  const std::string path = WriteModel("builtins.model", R"(<MODEL id="m">
  <REQUIRED_OBJECTS object_ids="alive;gui.BeginCapture;gui.EndCapture;gui.capturing"/>
</MODEL>)");
  ASSERT_TRUE(factory.Parse(path.c_str(), true));
  const IAppObjectsDictionary& objects = model.GetObjectsDictionary();
  auto* alive = GetParamObjectById(objects, "alive");
  auto* capturing = GetConstParamObjectById(objects, "gui.capturing");
  auto* begin = GetActionObjectById(objects, "gui.BeginCapture");
  auto* end = GetActionObjectById(objects, "gui.EndCapture");
  ASSERT_TRUE(alive && capturing && begin && end);
  EXPECT_EQ(alive->GetValue(), 1);  // the build enabled the model
  EXPECT_EQ(Text(*alive), "alive");
  // Writing the parameter switches the model itself, not just a stored value.
  alive->SetValue(0);
  EXPECT_FALSE(model.IsEnabled());
  EXPECT_EQ(Text(*alive), "asleep");
  EXPECT_STREQ(capturing->GetInfo().GetName(), "User Capture");
  struct CCounter : Core::ICommand {
    void Execute() override { ++count; }
    int count = 0;
  } changes;
  capturing->GetValueChangedEvents().AddListener(&changes);
  begin->Execute();
  EXPECT_TRUE(user.IsCapturing());
  EXPECT_EQ(capturing->GetValue(), 1);
  end->Execute();
  EXPECT_EQ(capturing->GetValue(), 0);
  // One notification for the begin and one for the end; reading the value causes none.
  EXPECT_EQ(changes.count, 2);
  // The counter is declared after the model and dies before it, so it has to be taken off here.
  capturing->GetValueChangedEvents().RemoveListener(&changes);
}

}  // namespace
