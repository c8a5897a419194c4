// The dialog and message box actions through the framework's own dialogs on a real X
// server: a file chosen by a typed name lands relative to its root, and the button
// pressed in a box reaches the result parameter.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "appengine/skinui/GuiActionFactories.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "gui/dialogs/FileDialogWindow.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "serialization/NamedAttributes.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using namespace Wexel::AppEngine;
using namespace Wexel::AppEngine::GUIActions;

class CObjects : public IAppModelConnect {
 public:
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  template <class... I, class T>
  void Add(const std::string& id, T* object) {
    auto dynamic = std::make_unique<Runtime::CDynamicObject>();
    (dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()), ...);
    objects[id] = std::move(dynamic);
  }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
};

class GuiActionsX11 : public ControlsX11 {
 protected:
  void SetUp() override {
    ControlsX11::SetUp();
    if (IsSkipped()) return;
    root = (std::filesystem::path(testing::TempDir()) / ("gui-actions-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(root + "/presets");
    result.GetInfoObject().SetMin(-1);
    result.GetInfoObject().SetMax(3);
    objects.Add<DataModel::ICaptureString, const DataModel::IConstCaptureString>("path", &path);
    objects.Add<DataModel::ICaptureParam, const DataModel::IConstCaptureParam>("result", &result);
  }
  void TearDown() override {
    if (!root.empty()) std::filesystem::remove_all(root);
    ControlsX11::TearDown();
  }
  std::unique_ptr<ICustomAction> Make(ICustomActionFactory&& factory,
                                      std::initializer_list<std::pair<const char*, const char*>> attributes) {
    Containers::CNamedAttributes named;
    for (const auto& [name, value] : attributes) named.SetAttribute(name, value);
    std::unique_ptr<ICustomAction> action(factory.CreateAction(named));
    EXPECT_TRUE(action->Link(objects));
    return action;
  }
  // Runs the action; step runs on a timer tick inside its modal loop until it answers true.
  void RunWith(ICustomAction& action, const std::function<bool()>& step) {
    bool done = false, busy = false;
    // A step that pumps the loop meets the timer again inside.
    CFunctionCommand driver([&] {
      if (done || busy) return;
      busy = true;
      done = step();
      busy = false;
    });
    loop.AddTimer(&driver, 5);
    action.Execute();
    loop.RemoveTimer(&driver);
    EXPECT_TRUE(done);
  }

  std::string root;
  CObjects objects;
  DataModel::Objects::CCaptureString path;
  DataModel::Objects::CCaptureParam result;
};

TEST_F(GuiActionsX11, SaveDialogStoresTheTypedFileRelativeToItsRoot) {
  const std::string roots = "/nowhere;" + root;
  auto save = Make(CLaunchFileSaveDialogActionFactory(), {{"file_path_string_id", "path"},
                                                          {"result_param_id", "result"},
                                                          {"file_types", "*.preset"},
                                                          {"root_path", roots.c_str()},
                                                          {"title", "Save Preset As"}});
  path.SetValue("presets/old.preset");
  RunWith(*save, [&] {
    Dialogs::CFileDialogWindow* dialog = Dialogs::CFileDialogWindow::GetOpen();
    if (!dialog || !IsNativeWindowVisible(dialog->GetHandle()) || !dialog->GetNameBox().HasFocus())
      return false;
    EXPECT_EQ(dialog->GetFolder(), root + "/presets");
    EXPECT_STREQ(dialog->GetNameBox().GetText(), "old.preset");
    dialog->GetNameBox().SetText("");
    Type("mine");
    Key(XK_Return);
    return true;
  });
  EXPECT_STREQ(path.GetValue(), "presets/mine.preset");
  EXPECT_EQ(result.GetValue(), 1);
}

TEST_F(GuiActionsX11, MessageBoxAnswersThePressedButton) {
  auto ask = Make(CShowMessageBoxActionFactory(), {{"message", "Keep the changes?"},
                                                   {"button0", "Keep"},
                                                   {"button1", "Drop"},
                                                   {"result_param_id", "result"},
                                                   {"style", "warning"}});
  result.SetValue(0.5);
  RunWith(*ask, [&] {
    const NativeHandle box = GetOpenMessageBox();
    if (box == 0 || !IsNativeWindowVisible(box)) return false;
    Key(XK_Return);
    return true;
  });
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_EQ(GetOpenMessageBox(), 0u);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
