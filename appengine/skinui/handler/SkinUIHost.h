// What the skin UI builder needs of the skin it fills: the ordered list that opens
// native windows and widgets once their parents exist, the user-interface side of one
// loaded skin (ISkinUI), and the widget that hosts it (ISkinWidget).
#pragma once

#include <string>

#include "appengine/document/SkinModel.h"
#include "core/CaptureObject.h"
#include "core/Command.h"
#include "gui/layout/LayoutInterfaces.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "gui/windowing/Window.h"

namespace Wexel::AppEngine {

class ISkinWidgetOpenList : public virtual Core::TIReturnCommand<bool> {
 public:
  // The list owns the command.
  virtual void AddCommand(Core::TIReturnCommand<bool>* command) = 0;
  // Not owned; runs at once when this list is open.
  virtual void AddList(ISkinWidgetOpenList* list) = 0;
  virtual void RemoveList(ISkinWidgetOpenList* list) = 0;
  // Every entry runs again at the next Execute.
  virtual void Reset() = 0;
  virtual bool IsOpen() = 0;
  virtual void SetOpen(bool open) = 0;
};

// When the skin closes, its model is disconnected before its cells and widgets go:
// collection items take their cells and light widgets out of the skin's own.
class ISkinUI {
 public:
  virtual ISkinModel& GetSkinModel() = 0;
  // Device pixels per skin pixel where no layout cell gives one.
  virtual double GetScaling() = 0;
  // The skin keeps what it is given until it closes.
  virtual void AddWindow(GUI::IWindow* window) = 0;
  virtual void AddWidget(GUI::IWidget* widget) = 0;
  // Registered, not owned: its parent light widget owns it.
  virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
  // A top cell of the skin's layout; owned by the skin.
  virtual void AddTopCell(Layout::ILayoutCell* cell) = 0;
  // A row this skin added to the table it stands in (its parent's); the skin removes
  // it from that table when it closes, after its cells have left it.
  virtual void AddOwnedRow(Layout::ITableLayoutRow* row) = 0;
  // Runs (and deletes) the command when the skin closes.
  virtual void AddCloseCommand(Core::ICommand* command) = 0;
  // Runs (and deletes) the command when the skin lets its model go, before anything it
  // built is deleted; a skin stopped and started again keeps it.
  virtual void AddDisconnectCommand(Core::ICommand* command) = 0;
  // A font file the skin added to the process's fonts; taken away when the skin is
  // cleared, not when it only stops.
  virtual void AddFontFile(const char* path) = 0;
  // A control whose interactive edits count as the skin's; not owned.
  virtual void AddCaptureSource(const Core::IConstCapture* source) = 0;
  virtual void RemoveCaptureSource(const Core::IConstCapture* source) = 0;
  virtual ISkinWidgetOpenList& GetOpenList() = 0;
  // The open list of the place a nested skin stands in, which opens this skin's list;
  // null: the skin's own list is run at once.
  virtual void SetOpenListEnableSource(ISkinWidgetOpenList* source) = 0;
  virtual int GetRefreshPriority() = 0;
  virtual void SetRefreshPriority(int priority) = 0;
  // A new skin of one collection item, shown inside this one (the caller owns it).
  virtual ISkinUI* CreateItemSkin(const char* name) = 0;
  virtual ~ISkinUI() = default;
};

// What a skin's root element tells the widget it fills: its report settings and its
// information texts.
struct CSkinInformation {
  std::string name, author, comment, languageVersion, version, logFilePath;
  bool showInfo = false, showWarnings = true, showMessages = true;
};

class ISkinWidget {
 public:
  virtual ISkinUI& GetSkinUI() = 0;
  // The light widget the skin's light widgets go into; null: none.
  virtual GUI::ILightWidget* GetLightRoot() = 0;
  // The native widget that shows the skin; null: none.
  virtual GUI::IWidget* GetNativeWidget() = 0;
  // The root element's settings; a widget without a use for them ignores them.
  virtual void SetSkinInformation(const CSkinInformation&) {}
  // Owned by the widget, which keeps its size.
  virtual void SetBackground(Graphics::I2DGraphics* background) { delete background; }
  // 0..1, of the window the skin lives in.
  virtual void SetSkinOpacity(double) {}
  virtual double GetSkinOpacity() { return 1.0; }
  // Null: the opacity does not change from outside.
  virtual Core::IEventProvider* GetSkinOpacityEvents() { return nullptr; }
  // Whether the skin is open (its "window.loaded"), and when that changes.
  virtual bool IsUIOpen() { return false; }
  virtual Core::IEventProvider* GetUIOpenEvents() { return nullptr; }
  // owned: deleted with the widget or when replaced; null: none.
  virtual void SetRightClickAction(Core::ICommand* action, bool owned) {
    if (owned) delete action;
  }
  virtual ~ISkinWidget() = default;
};

}  // namespace Wexel::AppEngine
