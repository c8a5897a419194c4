// Everything one loaded skin keeps besides its widget: the skin model, the windows,
// widgets, cells and commands its elements hand over, the open list, the count of
// interactive edits running in its controls, and whether it is open. A nested skin's
// data follows its parent's open state and stops with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appengine/skinui/handler/SkinUIHost.h"
#include "appengine/skinui/handler/WidgetOpenList.h"
#include "core/CaptureObject.h"
#include "core/EventProvider.h"

namespace Wexel::AppEngine {

// Used on the GUI thread only.
class CGUISkinData : public ISkinUI, public virtual Core::ICapture, public virtual Core::IDisconnect {
 public:
  // parent (may be null) is the skin this one is nested in; none is owned.
  CGUISkinData(System::ITimerProvider* timers, System::IThreadInvoker* invoker,
               DataModel::ICustomPropertyFactory* context, Core::IMessageLog* log, CGUISkinData* parent);
  CGUISkinData(const CGUISkinData&) = delete;
  CGUISkinData& operator=(const CGUISkinData&) = delete;
  ~CGUISkinData() override;

  // ISkinUI
  ISkinModel& GetSkinModel() override { return m_model; }
  double GetScaling() override { return m_scale; }
  void AddWindow(GUI::IWindow* window) override;
  void AddWidget(GUI::IWidget* widget) override;
  void AddLightWidget(GUI::ILightWidget* widget) override;
  void AddTopCell(Layout::ILayoutCell* cell) override;
  void AddOwnedRow(Layout::ITableLayoutRow* row) override;
  void AddCloseCommand(Core::ICommand* command) override;
  void AddDisconnectCommand(Core::ICommand* command) override;
  void AddFontFile(const char* path) override;
  ISkinWidgetOpenList& GetOpenList() override { return *m_openList; }
  void SetOpenListEnableSource(ISkinWidgetOpenList* source) override;
  int GetRefreshPriority() override { return m_refreshPriority; }
  void SetRefreshPriority(int priority) override;
  ISkinUI* CreateItemSkin(const char* name) override;

  CSkinModel& GetModel() noexcept { return m_model; }
  void SetScale(double scale) noexcept { m_scale = scale; }
  // Told each time the refresh priority changes (the skin widget moves its timers).
  void SetRefreshPriorityListener(std::function<void(int)> listener) {
    m_priorityListener = std::move(listener);
  }

  // The controls whose interactive edits count as the skin's; not owned.
  void AddCaptureSource(const Core::IConstCapture* source) override;
  void RemoveCaptureSource(const Core::IConstCapture* source) override;
  // ICapture: counted, so that nested edits begin and end once.
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCapturing() const override { return m_captures > 0; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }

  // Whether the skin's load reports show boxes: its own word, the owner's "no" outweighing
  // its root element's "yes"; a skin nested in one that shows none shows none either.
  void SetOwnReportBoxes(bool ownerShows, const CSkinInformation& root) noexcept {
    m_reportBoxes = ownerShows && root.showMessages;
  }
  bool ShowsReportBoxes() const noexcept {
    return m_reportBoxes && (!m_parent || m_parent->ShowsReportBoxes());
  }

  // Own flag and, with a parent, the parent's.
  bool IsUIOpen() const;
  void SetUIOpen(bool open);
  Core::IEventProvider& GetOpenEvents() noexcept { return m_openEvents; }

  // What every stop does: the windows and widgets lose their native windows and the
  // close commands run.
  void NotifyClose();
  // Stops listening to the controls, cuts the open list and the model's connections,
  // takes the cells and light widgets out of their parents.
  void Disconnect() override;
  // Close, disconnect, the model's own clear, then everything handed over is deleted.
  void ClearOwnedObjects();

  std::size_t GetWindowCount() const noexcept { return m_windows.size(); }
  GUI::IWindow* GetWindowAt(std::size_t index) const {
    return index < m_windows.size() ? m_windows[index].get() : nullptr;
  }
  std::size_t GetWidgetCount() const noexcept { return m_widgets.size(); }
  std::size_t GetTopCellCount() const noexcept { return m_topCells.size(); }

 private:
  void OnSourceBegin() { BeginCapture(); }
  void OnSourceEnd() { EndCapture(); }
  void OnParentOpenChanged();

  CSkinModel m_model;
  System::ITimerProvider* m_timers;
  System::IThreadInvoker* m_invoker;
  DataModel::ICustomPropertyFactory* m_context;
  Core::IMessageLog* m_log;
  int m_refreshPriority = 0;
  double m_scale = 1.0;
  std::function<void(int)> m_priorityListener;
  std::vector<std::unique_ptr<GUI::IWindow>> m_windows;
  std::vector<std::unique_ptr<GUI::IWidget>> m_widgets;
  std::vector<GUI::ILightWidget*> m_lightWidgets;
  std::vector<std::unique_ptr<Layout::ILayoutCell>> m_topCells;
  std::vector<Layout::ITableLayoutRow*> m_rows;
  std::vector<std::unique_ptr<Core::ICommand>> m_closeCommands;
  std::vector<std::unique_ptr<Core::ICommand>> m_disconnectCommands;
  std::vector<std::string> m_fontFiles;
  std::vector<const Core::IConstCapture*> m_captureSources;
  std::unique_ptr<CWidgetOpenList> m_openList = std::make_unique<CWidgetOpenList>();
  ISkinWidgetOpenList* m_openSource = nullptr;
  int m_captures = 0;
  mutable Core::CEventProvider m_beginCapture, m_endCapture;
  Core::TCommand<CGUISkinData> m_sourceBegin{this, &CGUISkinData::OnSourceBegin};
  Core::TCommand<CGUISkinData> m_sourceEnd{this, &CGUISkinData::OnSourceEnd};
  CGUISkinData* m_parent;
  bool m_open = false;
  bool m_reportBoxes = true;
  Core::CEventProvider m_openEvents;
  Core::TCommand<CGUISkinData> m_parentOpen{this, &CGUISkinData::OnParentOpenChanged};
};

}  // namespace Wexel::AppEngine
