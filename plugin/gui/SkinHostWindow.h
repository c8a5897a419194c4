// What the editor controller needs of its skin widget and of that widget's window, behind one
// interface so that the controller's rules run in tests without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinModel.h"
#include "appengine/document/SkinModelExposure.h"
#include "appengine/skinui/elements/CustomWidget.h"
#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "appengine/skinui/handler/SkinUIHost.h"
#include "core/CaptureObject.h"
#include "core/EventProvider.h"
#include "core/Geometry2D.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"
#include "datamodel/CustomPropertyHook.h"
#include "gui/windowing/NativeTypes.h"
#include "serialization/DataStream.h"

namespace Wexel::AppEngine {
class ICustomActionFactory;
}

namespace Wexel::Audio::Plugin {

// The folders a skin's scripts may touch besides the skin's own: the factory data folder
// (read-only; its skins may run commands) and the user's folders (read and written).
struct CSkinScriptFolders {
  std::string factoryData;
  std::vector<std::string> user;
};

class ISkinHostWindow {
 public:
  // The window: a child of another program's window, moved between parents without a reload.
  virtual bool IsCreated() = 0;
  virtual bool CreateInParent(GUI::NativeHandle parent) = 0;
  virtual void Reparent(GUI::NativeHandle parent) = 0;
  virtual void DestroyWindow() = 0;
  // 0 while there is no window.
  virtual GUI::NativeHandle GetHandle() = 0;
  virtual void Show(bool shown) = 0;
  virtual bool IsShown() = 0;
  virtual void SetPosition(const Core::C2DPoint& position) = 0;
  virtual void SetSize(const Core::C2DSize& size) = 0;
  virtual Core::C2DSize GetSize() = 0;
  virtual Core::IEventProvider& GetSizeEvents() = 0;
  // Notified after the native window was made and when it goes.
  virtual Core::IEventProvider& GetCreatedEvents() = 0;
  virtual Core::IEventProvider& GetDestroyedEvents() = 0;
  virtual void BringToFront() = 0;
  virtual double GetDisplayScale() = 0;

  // The editor thread and its timers.
  virtual System::IThreadInvoker& GetInvoker() = 0;
  virtual System::ITimerProvider& GetTimers() = 0;

  // The skin. PreParse: the identifiers the skin refers to, or null when the pass failed.
  virtual AppEngine::ISkinModelExposure* PreParse(const char* path) = 0;
  virtual bool OpenSkin(const char* path, double zoom) = 0;
  virtual void CloseSkin() = 0;
  virtual bool IsSkinOpen(const char* path, double zoom) = 0;
  // Null where there is no model to expose the plug-in's objects in (tests).
  virtual AppEngine::ISkinModel* GetSkinModel() = 0;
  // What the loaded skin says of itself (name, author, comment) and the engine's version.
  virtual AppEngine::CSkinInformation GetSkinInformation() = 0;
  virtual void SetVariable(const char* name, const char* value) = 0;
  virtual bool RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory,
                                     bool owned) = 0;
  virtual bool UnregisterActionFactory(const char* name) = 0;
  virtual void AddCustomWidgetFactory(const char* name, AppEngine::ICustomWidgetFactory* factory,
                                      bool owned) = 0;
  // The skin's values kept across loads and written into the plug-in state.
  virtual Serialization::ISerializable& GetState() = 0;
  // An empty record of the state's layout that reads a stream on any thread without touching
  // the skin; written into GetState later on the editor thread.
  virtual std::unique_ptr<Serialization::ISerializable> NewStateRecord() = 0;
  virtual void EnableModel(bool enable) = 0;
  // Kept for the skins loaded from now on; without folders scripts touch no file.
  virtual void SetScriptFolders(const CSkinScriptFolders& folders) = 0;
  // What prepares the custom property values the kept state reads; null for none.
  virtual void SetStateTarget(DataModel::ICustomPropertyFactory* target) = 0;
  // The interactive edit of the skin's controls, and the count of changes since it began.
  virtual Core::ICapture& GetCapture() = 0;
  virtual std::uint32_t GetChangeCount() = 0;
  virtual Core::IEventProvider& GetStateModifiedEvents() = 0;
  virtual ~ISkinHostWindow() = default;
};

// The skin widget under X.
std::unique_ptr<ISkinHostWindow> CreateSkinWidgetHost();
// The elements the editor's skins are made of beyond the skin engine's own (the parameter
// controls, the data displays and the OpenGL views); the About box's skin gets them too.
void AddEditorSkinElements(AppEngine::CSkinUIElementsHandler& handler);

}  // namespace Wexel::Audio::Plugin
