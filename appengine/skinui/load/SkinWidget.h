// The native widget a skin lives in: it loads a skin file in two passes, opens it,
// shows it in a child window of another program's window, keeps the loaded skin while
// that window comes and goes, and keeps the skin's values across reloads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "appengine/document/ModelState.h"
#include "appengine/document/SkinParser.h"
#include "appengine/skinui/load/InternalSkinLightWidget.h"
#include "appengine/skinui/load/SkinData.h"
#include "appengine/skinui/load/SkinUIFactory.h"
#include "core/ThreadInvokerSerializer.h"
#include "core/ThreadedTimer.h"
#include "core/TimerSerializer.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/ResourcesManager.h"
#include "gui/windowing/WidgetInterfaceId.h"
#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

// The interface a dynamic object offers its widget under ("wexelUI.widget").
using GUI::kWidgetInterfaceId;

class CGUISkinWidget : public GUI::CLightWidgetAdapter,
                       public ISkinWidget,
                       public virtual Serialization::ISerializable {
 public:
  // context (may be null, not owned) is handed on to the skin model.
  explicit CGUISkinWidget(DataModel::ICustomPropertyFactory* context = nullptr);
  CGUISkinWidget(const CGUISkinWidget&) = delete;
  CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;
  ~CGUISkinWidget() override;

  // Pass 1: the identifiers the skin refers to, or null when it failed or logged an error.
  ISkinModelExposure* LoadSkin(const char* path);
  // Pass 2 from a file (file) or from markup, then the skin opens when the window exists.
  bool OpenSkin(const char* source, double scale, bool file);
  // Back to no skin from any state.
  void CloseSkin();
  bool IsSkinOpen(const char* path, double scale) const {
    return scale == m_openedScale && m_openedPath == path;
  }
  // A child window of the given native window (another program's).
  bool CreateInParent(GUI::NativeHandle parent);

  // On the GUI thread, each time the skin model signals a change.
  Core::IEventProvider& GetModelChangedEvents() noexcept { return m_modelChanged; }
  // Changes since the user last began an interactive edit in the skin.
  std::uint32_t GetChangeCount() const noexcept { return m_changeCount.load(); }
  void SetStateTarget(DataModel::ICustomPropertyFactory* target);

  // What the skin's root element sets, in each pass; the report settings count from the next
  // report.
  void SetSkinInformation(const CSkinInformation& information) override;
  const CSkinInformation& GetSkinInformation() const noexcept { return m_info; }
  // Off: no report box whatever the skin asks (a program that runs unattended), nor one of
  // the skins nested in it.
  void SetShowMessages(bool on) noexcept;
  // Where the report goes when the skin's root element names no file; resolved inside the
  // user's data folder when the report is written.
  void SetLogFilePath(const char* path) { m_logFilePath = path ? path : ""; }
  // 1 ("normal") or 2 ("high"): the model's timers are timed on a thread of the widget's
  // own, their ticks still run on the GUI thread.
  void SetRefreshPriority(int priority) { m_data.SetRefreshPriority(priority); }
  bool IsUIOpen() override { return m_data.IsUIOpen(); }
  Core::IEventProvider* GetUIOpenEvents() override { return &m_data.GetOpenEvents(); }
  void SetBackground(Graphics::I2DGraphics* background) override;
  // Applied to the top-level window when it is ours; 0 still leaves the alpha 35.
  void SetSkinOpacity(double opacity) override;
  double GetSkinOpacity() override;
  Core::IEventProvider* GetSkinOpacityEvents() override { return &m_opacityEvents; }
  void SetRightClickAction(Core::ICommand* action, bool owned) override;
  Core::ICommand* GetRightClickAction();

  // ISkinWidget
  ISkinUI& GetSkinUI() override { return m_data; }
  GUI::ILightWidget* GetLightRoot() override { return GetRootLightWidget(); }
  GUI::IWidget* GetNativeWidget() override { return this; }

  // ISerializable: "version" 2 and "state".
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  CGUISkinData& GetSkinData() noexcept { return m_data; }
  CSkinUIFactory& GetFactory() noexcept { return m_factory; }
  CSkinParser& GetParser() noexcept { return m_parser; }
  CModelState& GetKeptState() noexcept { return m_state; }
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }

 private:
  class CEvents : public GUI::IWidgetEventsTarget {
   public:
    explicit CEvents(CGUISkinWidget& owner) noexcept : m_owner(owner) {}
    void OnSize(const GUI::ISizeEvent& e) override { Base()->OnSize(e); }
    void OnMove(const GUI::IPositionEvent& e) override { Base()->OnMove(e); }
    void OnEnable(const GUI::IEnableEvent& e) override { Base()->OnEnable(e); }
    void OnOtherEvent(const GUI::IEvent& e) override { Base()->OnOtherEvent(e); }
    bool OnCreate(const GUI::IWindowCreateEvent& e) override { return Base()->OnCreate(e); }
    void OnDestroy(const GUI::IEvent& e) override;
    void OnWidgetEvent(const GUI::IEvent& e) override { Base()->OnWidgetEvent(e); }

   private:
    GUI::IWidgetEventsTarget* Base() { return m_owner.CLightWidgetAdapter::GetEventsTarget(); }
    CGUISkinWidget& m_owner;
  };

  void OnCreated();
  void RestoreTopLayering();
  void StartSkin();
  void StopSkin();
  void ClearSkin();
  void Report(const char* name);
  void AddBuiltIns();
  void OnRefreshPriority(int priority);
  void OnModelChanged();
  void OnCountChange() { m_changeCount.fetch_add(1); }
  void OnCaptureBegin() { m_changeCount.exchange(0); }
  void SubscribeChanges(bool on);
  CInternalSkinLightWidget& Root();

  CoreUtilities::CMemMessageLog m_log;
  GUI::CResourcesManagerProxy m_resources;
  CSkinInformation m_info;
  bool m_messagesAllowed = true;
  std::string m_logFilePath;
  Core::CEventProvider m_modelChanged, m_opacityEvents;
  std::atomic<std::uint32_t> m_changeCount{0};
  Core::TCommand<CGUISkinWidget> m_modelChangedCommand{this, &CGUISkinWidget::OnModelChanged};
  Core::TCommand<CGUISkinWidget> m_countCommand{this, &CGUISkinWidget::OnCountChange};
  Core::TCommand<CGUISkinWidget> m_resetCountCommand{this, &CGUISkinWidget::OnCaptureBegin};
  bool m_subscribed = false;
  System::CThreadedTimer m_threadedTimer;
  System::CTimerSerializer m_timerSerializer;
  System::CThreadInvokerSerializer m_invokerSerializer;
  CGUISkinData m_data;
  CSkinParser m_parser;
  CSkinUIFactory m_factory;
  std::string m_preParsedPath, m_openedPath;
  double m_openedScale = 0.0;
  double m_opacity = 1.0;
  // Whether the top-level window was translucent before the skin's window came.
  bool m_topLayeredAtCreation = false;
  CModelState m_state;
  CEvents m_events{*this};
  Core::TCommand<CGUISkinWidget> m_createdCommand{this, &CGUISkinWidget::OnCreated};
  // Reset when the widget goes; what it posted checks it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Wexel::AppEngine
