// The dialog and message box actions through the framework's own dialogs on a real X
// server: a file chosen by a typed name lands relative to its root, and the button
// pressed in a box reaches the result parameter; copy and paste with another program
// (xclip) on the other side of the clipboard.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "appengine/skinui/actions/GuiActionFactories.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "gui/dialogs/FileDialogWindow.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "platform/Process.h"
#include "serialization/NamedAttributes.h"
#include "tests/appengine/skinui/GuiActionsFixture.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using namespace Wexel::AppEngine;
using namespace Wexel::AppEngine::GUIActions;

// Stands in for the application's model when actions are linked: it finds objects by id and offers
// neither an invoker nor timers.
class CObjects : public IAppModelConnect {
 public:
  // Objects added here hide those of the model with the same id. Without a model an unknown id
  // gives null; with one, an id such as level is looked up in its dictionary.
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    if (it != objects.end()) return it->second.get();
    return model ? model->GetObjectsDictionary().GetObject(id) : nullptr;
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  template <class... I, class T>
  void Add(const std::string& id, T* object) {
    // The fold adds one part per listed interface, all for the same object. Const is stripped
    // before the identifier is looked up, so a const interface is registered under the identifier
    // of its plain type. Adding an id again replaces the earlier entry.
    auto dynamic = std::make_unique<Runtime::CDynamicObject>();
    (dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()), ...);
    objects[id] = std::move(dynamic);
  }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
  // Borrowed, not owned: a test that sets it must reset it before its model goes away.
  ISkinModel* model = nullptr;
};

class GuiActionsX11 : public ControlsX11 {
 protected:
  void SetUp() override {
    ControlsX11::SetUp();
    // A skip in the base SetUp only leaves that function, so it has to be checked here. The root
    // then stays empty, which TearDown takes as nothing to remove.
    if (IsSkipped()) return;
    // The process id keeps test programs running at the same time out of each other's folder.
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
  // Links the action against the objects registered so far, so everything an attribute names must
  // be added, and the model set, before this call. Taking an rvalue lets tests pass a temporary
  // factory.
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
    // Once done is true, later ticks do nothing, so the keys of a step are not sent twice.
    // Checking it at the end shows that the dialog really appeared and the step ran to its end.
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
    // The driver is a local, so its timer must be gone before this function returns.
    loop.RemoveTimer(&driver);
    EXPECT_TRUE(done);
  }

  // Runs the program while our loop serves the selection; its standard output comes
  // back. Without output wanted it goes to /dev/null (xclip -i leaves a child serving
  // the selection, which must not hold our pipe).
  std::string Run(const std::vector<std::string>& argv, bool output = true) {
    int out[2];
    if (pipe(out) != 0) return "<pipe>";
    const pid_t pid = fork();
    if (pid == 0) {
      // The child reads from an empty input, and only its standard output goes into the pipe;
      // standard error stays with the test's own.
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(output ? out[1] : null, 1);
      close(out[0]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      // Reached only when the program could not be started. Leaving with _exit keeps the forked
      // copy from running the test program's exit handlers or flushing its buffers a second time.
      _exit(127);
    }
    // While we held the writing end ourselves, the pipe would never report its end.
    close(out[1]);
    // A blocking read would stop our loop, and the child may be waiting for that same loop to
    // deliver the selection.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string result;
    // With no output wanted the pipe counts as finished from the start, and only the exit of the
    // program is awaited.
    bool exited = false, eof = !output;
    int status = 0;
    Pump([&] {
      char buffer[65536];
      for (ssize_t n; !eof && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
      if (!eof) {
        pollfd p{out[0], POLLIN, 0};
        eof = poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0 && read(out[0], buffer, 1) == 0;
      }
      // A child can be reaped only once, so waitpid is not asked again after it has answered.
      if (!exited) exited = waitpid(pid, &status, WNOHANG) == pid;
      return exited && eof;
    });
    close(out[0]);
    // If pumping ended before the program did, it is killed and then waited for, so no zombie
    // remains; the caller gets what was read until then.
    if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    return result;
  }
  // Asks for the clipboard in one format; the target TARGETS gives the list of formats on offer
  // instead.
  std::string XclipOut(const std::string& target) {
    return Run({"xclip", "-o", "-selection", "clipboard", "-t", target});
  }

  std::string root;
  CObjects objects;
  DataModel::Objects::CCaptureString path;
  DataModel::Objects::CCaptureParam result;
};

TEST_F(GuiActionsX11, SaveDialogStoresTheTypedFileRelativeToItsRoot) {
  // Two roots separated by a semicolon: the stored path has to be resolved against the second one,
  // where the presets folder was created.
  const std::string roots = "/nowhere;" + root;
  auto save = Make(CLaunchFileSaveDialogActionFactory(), {{"file_path_string_id", "path"},
                                                          {"result_param_id", "result"},
                                                          {"file_types", "*.preset"},
                                                          {"root_path", roots.c_str()},
                                                          {"title", "Save Preset As"}});
  path.SetValue("presets/old.preset");
  RunWith(*save, [&] {
    Dialogs::CFileDialogWindow* dialog = Dialogs::CFileDialogWindow::GetOpen();
    // Typed keys go to whatever has the focus, so the step waits for later ticks until the name
    // box has it.
    if (!dialog || !IsNativeWindowVisible(dialog->GetHandle()) || !dialog->GetNameBox().HasFocus())
      return false;
    EXPECT_EQ(dialog->GetFolder(), root + "/presets");
    EXPECT_STREQ(dialog->GetNameBox().GetText(), "old.preset");
    // The box opens with old.preset in it; emptying it makes the typed name the whole name. The
    // expected result then shows the extension of the file type added and the root taken off: mine
    // becomes presets/mine.preset.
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
  // 0.5 is no button's index, so the 0 expected below must have been written by the action.
  result.SetValue(0.5);
  RunWith(*ask, [&] {
    const NativeHandle box = GetOpenMessageBox();
    if (box == 0 || !IsNativeWindowVisible(box)) return false;
    // Return presses Keep, the button with index 0.
    Key(XK_Return);
    return true;
  });
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_EQ(GetOpenMessageBox(), 0u);
}

// The desktop's clipboard, with failure boxes recorded instead of shown.
class CSystemClipboardServices : public GuiActionsTest::CRecordingServices {
 public:
  System::IClipboard& GetClipboard() override { return System::CClipboard::Instance(); }
};

TEST_F(GuiActionsX11, AnotherProgramReadsWhatCopyObjectLeavesAndGivesWhatPasteObjectTakes) {
  if (access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip is not installed";
  CSystemClipboardServices services;
  // The services are set globally while this object is local, so the previous ones are kept and
  // put back at the end.
  IGuiActionServices* previous = SetGuiActionServices(&services);
  // The object format needs a value serializer: a model's parameter has one.
  DataModelTest::CManualTimers timers;
  ModelTest::CManualInvoker invoker;
  CSkinModel model{&timers, &invoker, nullptr, nullptr};
  auto* level = new DataModel::Objects::CCaptureParam();
  level->GetInfoObject().SetMax(10);
  ASSERT_TRUE(model.AddParam("level", level, nullptr, 1));
  // Must be set before copyValue is made, because linking it looks up level, which only the model
  // knows.
  objects.model = &model;
  auto copyText =
      Make(CCopyObjectActionFactory(), {{"object_id", "path"}, {"applicative_type", "system::text"}});
  auto copyPath =
      Make(CCopyObjectActionFactory(), {{"object_id", "path"}, {"applicative_type", "system::filepath"}});
  auto copyValue = Make(CCopyObjectActionFactory(), {{"object_id", "level"}});
  auto pasteText =
      Make(CPasteObjectActionFactory(), {{"object_id", "path"}, {"applicative_type", "system::text"}});

  path.SetValue("/samples/pad one.wav");
  copyText->Execute();
  // The request comes from another process, and Run keeps our loop going so that it can be
  // answered.
  const std::string targets = XclipOut("TARGETS");
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_EQ(XclipOut("UTF8_STRING"), "/samples/pad one.wav");
  copyPath->Execute();
  // As a URI the path gets the file scheme, and its space becomes %20.
  EXPECT_NE(XclipOut("text/uri-list").find("file:///samples/pad%20one.wav"), std::string::npos);

  level->SetValue(2);
  copyValue->Execute();
  const std::string format = ObjectFormatName("", objects.GetObject("level"));
  EXPECT_NE(XclipOut("TARGETS").find(format), std::string::npos);
  std::string document = XclipOut(format);
  // A trailing NUL is no part of the document, and xmllint would reject it.
  if (!document.empty() && document.back() == '\0') document.pop_back();
  const std::string file = root + "/clipboard.xml";
  std::ofstream(file) << document;
  int exitCode = -1;
  EXPECT_TRUE(Platform::RunProgram({"xmllint", "--noout", file}, nullptr, &exitCode) && exitCode == 0)
      << document;

  // Another program's text pastes into the string.
  const Atom selection = XInternAtom(user, "CLIPBOARD", False);
  // The owner is noted before xclip starts, so that the change of owner can be recognised
  // afterwards.
  const Window before = XGetSelectionOwner(user, selection);
  const std::string given = root + "/given.txt";
  std::ofstream(given) << "/sets/lead.wav";
  Run({"xclip", "-i", "-selection", "clipboard", "-t", "UTF8_STRING", given}, false);
  // The started xclip may exit before its child has taken the selection. Pasting without this wait
  // could still read what our own copy left there.
  ASSERT_TRUE(Pump([&] {
    const Window now = XGetSelectionOwner(user, selection);
    return now != before && now != None;
  }));
  pasteText->Execute();
  EXPECT_STREQ(path.GetValue(), "/sets/lead.wav");
  // The streamed title is evaluated only if the check fails, so front is not called on an empty
  // list.
  EXPECT_TRUE(services.boxes.empty()) << services.boxes.front().title;
  System::CClipboard::Instance().Clear();
  Settle();
  SetGuiActionServices(previous);
  // The model is local to this test while objects belongs to the fixture and lives on into
  // TearDown.
  objects.model = nullptr;
}

}  // namespace
}  // namespace Wexel::GUI::Testing
