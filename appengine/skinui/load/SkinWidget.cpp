/*
 * Carries one skin from file to screen and back inside a native widget. LoadSkin is an optional
 * first pass that yields the referenced identifiers; OpenSkin parses the skin into the model, and
 * StartSkin sets it running once the native window exists. StopSkin runs when the window is
 * destroyed and leaves the parsed skin in place, so a later window can start it again without
 * parsing. m_state links these steps: StopSkin saves the live values into it, and the next
 * OpenSkin hands it to the parser.
 */
#include "appengine/skinui/load/SkinWidget.h"

#include "appengine/skinui/dialogs/SkinMessageBoxes.h"
#include "core/DynamicObject.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::AppEngine {

namespace {

// Answers whether a stream holds an object under a key without reading it.
class CPresenceProbe : public Serialization::IDeSerialize {
 public:
  // Reads nothing and reports success, so the result of ReadObject depends on the key and not on
  // the object's contents.
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

// Whether the stream holds any item under the key, of whatever kind.
bool HasItem(const Serialization::IReadDataStream& stream, const char* key) {
  // Each kind of read is tried in turn until one succeeds. Text and data come back as arrays owned
  // by the caller, hence the delete[] on both paths.
  CPresenceProbe probe;
  if (stream.ReadObject(key, probe)) return true;
  char* text = nullptr;
  if (stream.ReadString(key, text)) {
    delete[] text;
    return true;
  }
  std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  if (stream.ReadData(key, data, size)) {
    delete[] data;
    return true;
  }
  std::int64_t integer = 0;
  double real = 0.0;
  bool flag = false;
  return stream.ReadInt64(key, integer) || stream.ReadDouble(key, real) || stream.ReadBool(key, flag);
}

}  // namespace

// Members are built in the order the class declares them: the timer and invoker serializers must
// exist before m_data takes their addresses, and the parser before m_factory does.
CGUISkinWidget::CGUISkinWidget(DataModel::ICustomPropertyFactory* context)
    : CLightWidgetAdapter(new CInternalSkinLightWidget, 1),
      m_resources(GUI::GetResourcesManager()),
      m_threadedTimer(GetThreadInvoker(), false),
      m_timerSerializer(GetTimerProvider(), false),
      m_invokerSerializer(GetThreadInvoker(), GetTimerProvider(), 50),
      m_data(&m_timerSerializer, &m_invokerSerializer, context, &m_log, nullptr),
      m_parser(&m_log),
      m_factory(&m_log, &m_parser, this, &m_resources, nullptr) {
  m_data.SetRefreshPriorityListener([this](int priority) { OnRefreshPriority(priority); });
  // The skin goes on without the pictures past its budget.
  m_resources.GetGraphicsProxy().SetRefusalListener([this](const std::string& path) {
    // The shift by 20 turns bytes into whole megabytes, rounded down: 3145728 would print as 3.
    m_log.Log(Core::kMessageWarning,
              (path + ": not loaded, the skin's pictures would take more than " +
               std::to_string(Graphics::kSkinPictureBytesBudget >> 20) + " MB decoded")
                  .c_str(),
              0);
  });
  m_data.GetBeginCaptureEvents().AddListener(&m_resetCountCommand);
  GetCreatedEvents().AddListener(&m_createdCommand);
  // Until the skin gives one: draws nothing, takes the skin's size.
  Root().SetBackground(new Graphics::C2DEmptyGraphics(false, true));
}

CGUISkinWidget::~CGUISkinWidget() {
  // Comes first, so that a change notification still waiting in the invoker finds its weak pointer
  // expired and does nothing.
  m_alive.reset();
  GetCreatedEvents().RemoveListener(&m_createdCommand);
  m_data.GetBeginCaptureEvents().RemoveListener(&m_resetCountCommand);
  // Needs the model, factory and serializers, so it has to run here, before the members are
  // destroyed.
  CloseSkin();
  delete Root().SetBackground(nullptr);
}

// The cast holds because the constructor gives the adapter a CInternalSkinLightWidget as its root.
// A different root type would make this dereference null.
CInternalSkinLightWidget& CGUISkinWidget::Root() {
  return *dynamic_cast<CInternalSkinLightWidget*>(GetRootLightWidget());
}

// ---- Loading

void CGUISkinWidget::SetSkinInformation(const CSkinInformation& information) {
  m_info = information;
  m_data.SetOwnReportBoxes(m_messagesAllowed, m_info);
}

void CGUISkinWidget::SetShowMessages(bool on) noexcept {
  m_messagesAllowed = on;
  m_data.SetOwnReportBoxes(m_messagesAllowed, m_info);
}

// The box and the log file are independent: with boxes off, the file is still written if a path is
// known. The skin's own path wins over m_logFilePath.
void CGUISkinWidget::Report(const char* name) {
  if (m_data.ShowsReportBoxes()) {
    CSkinMessageBoxes boxes;
    void* owner = IsCreated() ? reinterpret_cast<void*>(GetHandle()) : nullptr;
    m_log.ShowReport(boxes, owner, m_info.showWarnings, m_info.showInfo, name);
  }
  const std::string& file = m_info.logFilePath.empty() ? m_logFilePath : m_info.logFilePath;
  if (!file.empty()) m_log.WriteReportToSkinLogFile(file.c_str(), m_info.showWarnings, m_info.showInfo, name);
}

ISkinModelExposure* CGUISkinWidget::LoadSkin(const char* path) {
  m_preParsedPath.clear();
  const bool ok = m_factory.PreParseModel(path);
  // Counted before the log is cleared below. A pass that returns true but logged an error still
  // fails, and its model is forgotten.
  const int errors = m_log.CountMessages(0);
  Report(path);
  m_log.Clear();
  if (!ok || errors > 0) {
    m_factory.ForgetModel();
    return nullptr;
  }
  m_preParsedPath = path;
  return &m_data.GetModel().GetReferencedIdentifiers();
}

// Runs on every OpenSkin, so each object is added only when the dictionary does not hold it yet.
void CGUISkinWidget::AddBuiltIns() {
  IAppObjectsDictionary& objects = m_data.GetModel().GetObjectsDictionary();
  if (!objects.GetObject("wexelUI.model_thread")) {
    auto* thread = new Runtime::CDynamicObject();
    Runtime::CDynamicObject::AddRefreshTime(*thread, &m_invokerSerializer, 0);
    objects.AddObject("wexelUI.model_thread", thread, 1);
  }
  if (!objects.GetObject("wexelUI.widget")) {
    auto* widget = new Runtime::CDynamicObject();
    widget->AddPart<GUI::IWidget>(this, 0, kWidgetInterfaceId);
    objects.AddObject("wexelUI.widget", widget, 1);
  }
}

bool CGUISkinWidget::OpenSkin(const char* source, double scale, bool file) {
  // Pass 1 only counts for the file it ran on.
  if (!file || m_preParsedPath != source) m_factory.ForgetModel();
  // Cleared before parsing, so a failed open leaves no path behind. StartSkin does nothing while
  // m_openedPath is empty, even if a window is created later.
  m_preParsedPath.clear();
  m_openedPath.clear();
  m_openedScale = 0.0;
  AddBuiltIns();
  m_data.SetScale(scale);
  const bool parsed =
      file ? m_factory.ParseSkin(source, &m_state) : m_factory.ParseSkinString(source, &m_state);
  const int errors = m_log.CountMessages(0);
  m_data.GetModel().Enable(true);
  Report(file ? source : nullptr);
  m_log.Clear();
  m_resources.Purge(false);
  m_parser.ResetElementHandlers();
  m_factory.ResetState();
  const bool ok = parsed && errors == 0;
  // Parsing may return true and still have logged errors. One error is enough to drop the
  // half-built skin, while m_state stays as it is for the next attempt.
  if (!ok) {
    ClearSkin();
    return false;
  }
  // Must be set before StartSkin, which checks the path. Without a window the skin stays parsed,
  // and OnCreated starts it.
  m_openedScale = scale;
  m_openedPath = source;
  if (IsCreated()) StartSkin();
  return true;
}

void CGUISkinWidget::CloseSkin() {
  // StopSkin saves the live values, so it must run before ClearSkin takes the objects away.
  StopSkin();
  ClearSkin();
  m_factory.ForgetModel();
  m_preParsedPath.clear();
  m_openedPath.clear();
  m_openedScale = 0.0;
}

// ---- Open and stop

void CGUISkinWidget::SubscribeChanges(bool on) {
  // Keeps adding and removing paired: StopSkin and ClearSkin both unsubscribe, and the second call
  // does nothing.
  if (on == m_subscribed) return;
  m_subscribed = on;
  ISkinModel& model = m_data.GetModel();
  if (on) {
    model.GetPersistentObjectsEvents().AddListener(&m_modelChangedCommand);
    model.GetStateModifiedEvents().AddListener(&m_countCommand);
  } else {
    model.GetPersistentObjectsEvents().RemoveListener(&m_modelChangedCommand);
    model.GetStateModifiedEvents().RemoveListener(&m_countCommand);
  }
}

void CGUISkinWidget::StartSkin() {
  // Both OpenSkin and OnCreated call this; whichever comes when window and parsed skin are both
  // there does the work.
  if (m_data.IsUIOpen() || m_openedPath.empty()) return;
  // What opens over the skin (menus, tips) takes the scale the skin is drawn at.
  GUI::SetNativeWindowScale(GetHandle(), m_data.GetScaling());
  m_data.GetModel().Enable(true);
  ISkinWidgetOpenList& list = m_data.GetOpenList();
  list.SetOpen(true);
  // Runs before SubscribeChanges, so changes these commands make to the model do not raise the
  // change count.
  list.Execute();
  SubscribeChanges(true);
  m_invokerSerializer.Attach();
  if (m_data.GetRefreshPriority() != 0) m_threadedTimer.Enable(true);
  m_timerSerializer.Enable(true);
  m_invokerSerializer.Execute();
  m_data.SetUIOpen(true);
}

void CGUISkinWidget::StopSkin() {
  if (!m_data.IsUIOpen()) return;
  // Only an open skin has a live state worth keeping.
  m_data.GetModel().SaveState(m_state, nullptr, false);
  m_state.RefreshTargetRecursively();
  m_resources.Purge(false);
  m_threadedTimer.Enable(false);
  m_timerSerializer.Enable(false);
  // Flushed while still attached and while the model is enabled; the listeners go only afterwards.
  m_invokerSerializer.Flush();
  m_invokerSerializer.Detach();
  SubscribeChanges(false);
  ISkinWidgetOpenList& list = m_data.GetOpenList();
  list.SetOpen(false);
  list.Reset();
  m_data.SetUIOpen(false);
  m_data.GetModel().Enable(false);
  m_data.NotifyClose();
}

void CGUISkinWidget::ClearSkin() {
  // Timers and queued calls stop before the objects they may refer to are deleted. The queue is
  // emptied again at the end for anything posted during the teardown.
  m_threadedTimer.Enable(false);
  m_timerSerializer.Enable(false);
  m_invokerSerializer.Detach();
  m_invokerSerializer.DiscardPending();
  SubscribeChanges(false);
  m_data.ClearOwnedObjects();
  ClearLightWidgets();
  m_invokerSerializer.DiscardPending();
}

bool CGUISkinWidget::CreateInParent(GUI::NativeHandle parent) {
  // Its own X window, so that it can move between a host's windows.
  SetOwnNativeWindow(true);
  return CreateChildWindow(parent, true, true, 0);
}

// The opacity a skin asked for before its window existed reaches the window now.
void CGUISkinWidget::OnCreated() {
  // Recorded before StartSkin and SetSkinOpacity, which may make the window translucent. Read
  // later, the skin's own effect would pass for the earlier look and RestoreTopLayering would
  // leave it.
  const GUI::NativeHandle top = GUI::GetTopLevelAncestor(GetHandle());
  m_topLayeredAtCreation = (GUI::GetNativeExStyle(top) & GUI::ExStyle::Layered) != 0;
  StartSkin();
  if (m_opacity != 1.0) SetSkinOpacity(m_opacity);
}

void CGUISkinWidget::CEvents::OnDestroy(const GUI::IEvent& e) {
  // The handle is still valid here, which RestoreTopLayering needs; the base handler therefore
  // comes last.
  m_owner.StopSkin();
  m_owner.RestoreTopLayering();
  Base()->OnDestroy(e);
}

// ---- Timers, changes, state

void CGUISkinWidget::OnRefreshPriority(int priority) {
  // Priority 1 or 2 moves the model's timers to m_threadedTimer; 0 puts them back on the widget's
  // own provider. The thread is switched here only for an open skin, as StartSkin does it on
  // opening.
  const bool threaded = priority == 1 || priority == 2;
  m_timerSerializer.SetTimerProvider(threaded ? static_cast<System::ITimerProvider*>(&m_threadedTimer)
                                              : GetTimerProvider());
  if (m_data.IsUIOpen()) m_threadedTimer.Enable(priority != 0);
}

void CGUISkinWidget::OnModelChanged() {
  if (!IsCreated()) return;
  System::IThreadInvoker* invoker = GetThreadInvoker();
  if (invoker->IsCurrentThread()) {
    m_modelChanged.Notify();
    return;
  }
  // Delivered later: a widget gone by then hears nothing.
  std::weak_ptr<bool> alive = m_alive;
  invoker->InvokeAsync(new GUI::CFunctionCommand([this, alive] {
                         if (alive.lock()) m_modelChanged.Notify();
                       }),
                       true);
}

void CGUISkinWidget::SetStateTarget(DataModel::ICustomPropertyFactory* target) {
  m_data.GetModel().SetFileLoaderFactory(target);
  m_state.SetTargetRecursively(target);
}

bool CGUISkinWidget::SerializeTo(Serialization::IWriteDataStream& stream) const {
  auto& self = const_cast<CGUISkinWidget&>(*this);
  // Brings the kept state up to date from the live model first. Without a window, the state last
  // kept is written.
  if (self.IsCreated()) self.m_data.GetModel().SaveState(self.m_state, stream.GetAttributes(), false);
  const std::int32_t version = 2;
  return stream.WriteInt("version", version) && stream.WriteObject("state", m_state);
}

// A state is applied whole or not at all: one that is there but does not read leaves
// the kept state and the model's values alone.
bool CGUISkinWidget::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  // All reading goes into this copy, so an early return leaves m_state untouched.
  CModelState next(m_state);
  if (incremental && IsCreated()) m_data.GetModel().SaveState(next, stream.GetAttributes(), true);
  // Tells a missing state from an unreadable one. Missing: a full load clears the values, an
  // incremental one keeps them. Present but unreadable: the load fails.
  if (HasItem(stream, "state")) {
    if (!stream.ReadObject("state", next)) return false;
  } else if (!incremental) {
    next.Clear();
  }
  m_state = next;
  CModelState copy(m_state);
  const bool counting = m_subscribed;
  // Loading values is not a user's change, so the counter is unhooked meanwhile. The model-changed
  // listener stays and still reports.
  if (counting) m_data.GetModel().GetStateModifiedEvents().RemoveListener(&m_countCommand);
  m_data.GetModel().LoadState(copy);
  if (counting) m_data.GetModel().GetStateModifiedEvents().AddListener(&m_countCommand);
  return true;
}

// ---- Background and opacity

void CGUISkinWidget::SetBackground(Graphics::I2DGraphics* background) {
  delete Root().SetBackground(background);
}

void CGUISkinWidget::SetRightClickAction(Core::ICommand* action, bool owned) {
  Root().GetSkinMouseTarget().SetRightClickAction(action, owned);
}

Core::ICommand* CGUISkinWidget::GetRightClickAction() {
  CSkinWidgetMouseTarget& mouse = Root().GetSkinMouseTarget();
  return mouse.GetRightClickAction() ? mouse.GetRightClickAction() : mouse.GetFallbackAction();
}

void CGUISkinWidget::SetSkinOpacity(double opacity) {
  // The value is stored before the window check, so OnCreated can apply it later. That later call
  // passes the same value and so raises no event.
  const bool changed = opacity != m_opacity;
  m_opacity = opacity;
  if (!IsCreated()) return;
  // An embedded window cannot be translucent: only a top-level window of ours takes it.
  const GUI::NativeHandle top = GUI::GetTopLevelAncestor(GetHandle());
  // The formula lifts the low end so the skin never vanishes: 0.5 gives 145.5 / 255, about 0.57,
  // and 0 gives 35.5 / 255, about 0.14.
  if (GUI::IWindow* window = GUI::GetWindowInterface(top))
    window->SetOpacity(static_cast<float>((opacity * 220.0 + 35.5) / 255.0));
  if (changed) m_opacityEvents.Notify();
}

// The window the skin made translucent is opaque again once the skin leaves it.
void CGUISkinWidget::RestoreTopLayering() {
  if (m_topLayeredAtCreation || !IsCreated()) return;
  const GUI::NativeHandle top = GUI::GetTopLevelAncestor(GetHandle());
  if (!(GUI::GetNativeExStyle(top) & GUI::ExStyle::Layered)) return;
  if (GUI::IWindow* window = GUI::GetWindowInterface(top)) window->SetOpacity(1.0f);
}

// Reports what is in effect, not what was asked: after SetSkinOpacity(0.5) it returns 0.5 without
// a window, but 1.0 once the top-level window is not layered.
double CGUISkinWidget::GetSkinOpacity() {
  if (!IsCreated()) return m_opacity;
  const GUI::NativeHandle top = GUI::GetTopLevelAncestor(GetHandle());
  return (GUI::GetNativeExStyle(top) & GUI::ExStyle::Layered) ? m_opacity : 1.0;
}

}  // namespace Wexel::AppEngine
