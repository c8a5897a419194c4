// A model with the GUI action types registered, and desktop services that record what
// the actions asked for and answer from a script instead of showing anything.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "appengine/skinui/actions/GuiActionFactories.h"
#include "appengine/skinui/actions/GuiActionServices.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureString.h"
#include "tests/appengine/model/ModelFixture.h"

namespace GuiActionsTest {

using namespace Wexel;
using namespace Wexel::AppEngine;
using namespace Wexel::AppEngine::GUIActions;

// Stands in for the desktop while GUI actions run: each request is appended to a list, and dialogs
// and message boxes are answered from queues the test fills beforehand. The fixture below installs
// its recorder in SetUp through SetGuiActionServices, so what Run executes ends up in these lists,
// and it puts the earlier services back in TearDown. File and folder dialogs draw on the same
// queue in call order, so a test that opens both must queue its paths in that order.
class CRecordingServices : public IGuiActionServices {
 public:
  struct CMessageBox {
    std::string text, title;
    std::vector<std::string> buttons;
    int style, timeout;
  };
  bool RunFileDialog(const CFileDialogRequest& request, std::string& path) override {
    fileDialogs.push_back(request);
    return Answer(path);
  }
  bool RunFolderDialog(const std::string& initialDirectory, std::string& path) override {
    folderDialogs.push_back(initialDirectory);
    return Answer(path);
  }
  int ShowMessageBox(const GUI::MessageBoxRequest& request) override {
    // Text, title and button labels are copied into strings, so the record stays readable after
    // the caller's request is gone.
    CMessageBox box{request.text, request.title, {}, request.style, request.timeout};
    for (int i = 0; i < request.buttonCount; ++i) box.buttons.emplace_back(request.buttons[i]);
    boxes.push_back(box);
    // An empty queue answers -1, as if the box were closed. With {1, 0} queued, three boxes return
    // 1, 0 and -1.
    const int pressed = buttons.empty() ? -1 : buttons.front();
    if (!buttons.empty()) buttons.pop_front();
    return pressed;
  }
  bool OpenWithDefaultProgram(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  bool StartProgram(const std::string& program, const std::string& argument) override {
    started.push_back(program + " " + argument);
    return true;
  }
  System::IClipboard& GetClipboard() override { return clipboard; }

  // The next dialog's answer: a path chosen, or "" for Cancel.
  std::deque<std::string> choices;
  // The next boxes' pressed buttons (-1 closed).
  std::deque<int> buttons;
  std::vector<CFileDialogRequest> fileDialogs;
  std::vector<std::string> folderDialogs;
  std::vector<CMessageBox> boxes;
  std::vector<std::string> opened, started;
  System::CInProcessClipboardBackend backend;
  // Must stay declared after backend, from which it is built: members are initialised in
  // declaration order.
  System::CClipboard clipboard{backend};

 private:
  // Overwrites path in every case. An empty queue and a queued "" both give an empty path and
  // false, so an unscripted dialog counts as cancelled.
  bool Answer(std::string& path) {
    path = choices.empty() ? "" : choices.front();
    if (!choices.empty()) choices.pop_front();
    return !path.empty();
  }
};

class CGuiActionsFixture : public ModelTest::CModelFixture {
 protected:
  CGuiActionsFixture() { RegisterGuiActionFactories(factory); }
  void SetUp() override {
    CModelFixture::SetUp();
    previous = SetGuiActionServices(&services);
  }
  void TearDown() override {
    SetGuiActionServices(previous);
    CModelFixture::TearDown();
  }
  void Run(const char* id) {
    auto* action = Find<DataModel::Objects::IConstAction>(id);
    // A failed assertion leaves only Run, not the test that called it.
    ASSERT_NE(action, nullptr) << id;
    action->Execute();
  }
  std::string Text(const char* id) {
    auto* s = Find<DataModel::ICaptureString>(id);
    return s && s->GetValue() ? s->GetValue() : "<none>";
  }
  void SetText(const char* id, const std::string& text) {
    Find<DataModel::ICaptureString>(id)->SetValue(text.c_str());
  }
  std::string Dir(const std::string& name) {
    const std::string path = (folder / name).string();
    std::filesystem::create_directories(path);
    return path;
  }

  CRecordingServices services;
  IGuiActionServices* previous = nullptr;
};

}  // namespace GuiActionsTest
