// A skin window for the editor controller without a skin: an editor-thread queue and timers
// run by the test, a model the test may give, and a window handle of its own or one the test
// made on a display.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinModelExposure.h"
#include "core/CaptureObject.h"
#include "core/EventProvider.h"
#include "plugin/gui/SkinHostWindow.h"
#include "testing/ThreadFakes.h"

namespace PluginGUITest {

using namespace Wexel;
using namespace Wexel::Audio::Plugin;

// Runs posted commands when the test says so; the test also says whether the caller is on
// the editor thread.
class CEditorQueue : public System::IThreadInvoker {
 public:
  // Commands the queue was given to own and never ran would leak without this.
  ~CEditorQueue() override { Discard(); }
  // Runs at once on the calling thread and leaves onEditorThread as it is.
  bool InvokeSync(Core::ICommand* command, bool owned) override {
    command->Execute();
    if (owned) delete command;
    return true;
  }
  // Stores the ownership flag beside the pointer. A command passed as not owned must live until
  // Run or Discard has dealt with it.
  bool InvokeAsync(Core::ICommand* command, bool owned) override {
    queued.emplace_back(command, owned);
    return true;
  }
  bool IsCurrentThread() override { return onEditorThread; }
  // Acts as the editor thread for its duration and then restores the earlier setting. It goes on
  // until the queue is empty, so commands posted by a running command are run in the same call.
  void Run() {
    const bool was = onEditorThread;
    onEditorThread = true;
    while (!queued.empty()) {
      // Copied out and erased before it runs: the command may post more and make the vector
      // reallocate, and a nested Run or Discard must not meet it again.
      auto [command, owned] = queued.front();
      queued.erase(queued.begin());
      command->Execute();
      if (owned) delete command;
    }
    onEditorThread = was;
  }
  void Discard() {
    for (auto& [command, owned] : queued)
      if (owned) delete command;
    queued.clear();
  }
  std::vector<std::pair<Core::ICommand*, bool>> queued;
  // Tests that play a caller from another thread set this to false.
  bool onEditorThread = true;
};

// Counts brackets as the skin's data does: the outermost begin and end are told.
class CFakeCapture : public Core::ICapture {
 public:
  void BeginCapture() override {
    if (++depth == 1) events.Notify();
  }
  void EndCapture() override {
    // With two begins, the first end brings the depth to 1 and tells nobody; the second reaches 0
    // and notifies. An end without a begin is ignored, so the depth never drops below zero.
    if (depth > 0 && --depth == 0) endEvents.Notify();
  }
  bool IsCapturing() const override { return depth > 0; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return events; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return endEvents; }
  int depth = 0;
  // Mutable because the const getters hand out non-const references to them.
  mutable Core::CEventProvider events, endEvents;
};

// The skin's values as one number.
class CSkinValues : public Serialization::ISerializable {
 public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return stream.WriteInt("v", value);
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    return stream.ReadInt("v", value);
  }
  std::int32_t value = 0;
};

// Records what the controller asks of its window and raises the matching events. In each case the
// new value is stored before the event, so a listener that asks back sees the new state.
class CFakeSkinWindow : public ISkinHostWindow {
 public:
  bool IsCreated() override { return handle != 0; }
  bool CreateInParent(GUI::NativeHandle p) override {
    parent = p;
    ++creates;
    // A made-up handle differs for each creation, 101 for the first and 102 for the second, so a
    // test can tell a recreated window from the old one. A real window keeps its own handle.
    handle = realWindow ? realWindow : 100 + creates;
    createdEvents.Notify();
    return true;
  }
  // Changes the parent only: the handle stays and no event is raised, unlike destroying and
  // creating again.
  void Reparent(GUI::NativeHandle p) override {
    parent = p;
    ++reparents;
  }
  // A second call does nothing, so listeners hear of each window's end once.
  void DestroyWindow() override {
    if (handle == 0) return;
    handle = 0;
    destroyedEvents.Notify();
  }
  GUI::NativeHandle GetHandle() override { return handle; }
  void Show(bool s) override { shown = s; }
  bool IsShown() override { return shown; }
  void SetPosition(const Core::C2DPoint& p) override { position = p; }
  void SetSize(const Core::C2DSize& s) override {
    size = s;
    sizeEvents.Notify();
  }
  Core::C2DSize GetSize() override { return size; }
  Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
  Core::IEventProvider& GetCreatedEvents() override { return createdEvents; }
  Core::IEventProvider& GetDestroyedEvents() override { return destroyedEvents; }
  void BringToFront() override {}
  double GetDisplayScale() override { return 1.0; }
  System::IThreadInvoker& GetInvoker() override { return queue; }
  System::ITimerProvider& GetTimers() override { return timers; }
  // Reads no file. It notes the path and returns the same exposure whatever the path, so a test
  // fills that in beforehand.
  AppEngine::ISkinModelExposure* PreParse(const char* path) override {
    parsed.push_back(path);
    return &exposure;
  }
  // A loaded skin sizes its widget.
  bool OpenSkin(const char* path, double zoom) override {
    // Path and zoom are set before SetSize, whose event may lead a listener to ask IsSkinOpen. At
    // zoom 1.5 the size becomes 600 by 450; fractions are cut off.
    openPath = path;
    openZoom = zoom;
    SetSize({static_cast<int>(400 * zoom), static_cast<int>(300 * zoom)});
    return true;
  }
  void CloseSkin() override { openPath.clear(); }
  // Both path and zoom must match exactly, so the same skin at another zoom counts as not open.
  // After CloseSkin the path is empty and nothing matches.
  bool IsSkinOpen(const char* path, double zoom) override {
    return !openPath.empty() && openPath == path && openZoom == zoom;
  }
  AppEngine::ISkinModel* GetSkinModel() override { return model; }
  AppEngine::CSkinInformation GetSkinInformation() override { return information; }
  void SetVariable(const char* name, const char* value) override { variables[name] = value; }
  // A second registration under the same name replaces the entry in the map. Owned factories are
  // also kept in ownedActions until the window is destroyed, so unregistering one does not delete
  // it.
  bool RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory,
                             bool owned) override {
    actions[name] = factory;
    if (owned) ownedActions.emplace_back(factory);
    return true;
  }
  bool UnregisterActionFactory(const char* name) override { return actions.erase(name) > 0; }
  // Keeps the name alone; the factory is neither used nor taken over.
  void AddCustomWidgetFactory(const char* name, AppEngine::ICustomWidgetFactory*, bool) override {
    widgets.push_back(name);
  }
  Serialization::ISerializable& GetState() override { return values; }
  // A separate record of the same type as GetState returns, so state can be read into it without
  // touching the window's own values.
  std::unique_ptr<Serialization::ISerializable> NewStateRecord() override {
    return std::make_unique<CSkinValues>();
  }
  void EnableModel(bool enable) override { modelEnabled = enable; }
  void SetStateTarget(DataModel::ICustomPropertyFactory* target) override { stateTarget = target; }
  void SetScriptFolders(const CSkinScriptFolders& folders) override { scriptFolders = folders; }
  Core::ICapture& GetCapture() override { return capture; }
  std::uint32_t GetChangeCount() override { return 0; }
  Core::IEventProvider& GetStateModifiedEvents() override { return stateModified; }

  GUI::NativeHandle handle = 0, parent = 0;
  // A window on the display to stand for the skin's; 0: a made-up handle.
  GUI::NativeHandle realWindow = 0;
  int creates = 0, reparents = 0;
  bool shown = false, modelEnabled = true;
  // Starts at a negative position, so a test can tell whether SetPosition was called with an
  // ordinary one.
  Core::C2DPoint position{-1, -1};
  Core::C2DSize size{400, 300};
  Core::CEventProvider sizeEvents, stateModified, createdEvents, destroyedEvents;
  CEditorQueue queue;
  WexelTest::FakeTimerProvider timers;
  AppEngine::CSkinModelExposure exposure;
  // The skin's model the controller registers in; none by default.
  AppEngine::ISkinModel* model = nullptr;
  AppEngine::CSkinInformation information;
  std::vector<std::string> parsed;
  std::string openPath;
  double openZoom = 0;
  std::map<std::string, std::string> variables;
  std::map<std::string, AppEngine::ICustomActionFactory*> actions;
  std::vector<std::unique_ptr<AppEngine::ICustomActionFactory>> ownedActions;
  std::vector<std::string> widgets;
  CSkinValues values;
  CFakeCapture capture;
  // Counts the window's end with the controller that owns it.
  int* gone = nullptr;
  DataModel::ICustomPropertyFactory* stateTarget = nullptr;
  CSkinScriptFolders scriptFolders;
  // The counter belongs to the test and must outlive this window.
  ~CFakeSkinWindow() override {
    if (gone) ++*gone;
  }
};

}  // namespace PluginGUITest
