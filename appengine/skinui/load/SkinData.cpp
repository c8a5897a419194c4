/*
 * Collects what a skin's elements hand over while it loads and takes it down again in a fixed
 * order. ClearOwnedObjects runs NotifyClose, then Disconnect, then the model's reset and the
 * deletions, because the later steps destroy what the earlier ones still call. Interactive edits
 * are counted into one begin and one end event. The open state combines the skin's own flag with
 * its parent's, and a change travels down to nested skins through the open events.
 */
#include "appengine/skinui/load/SkinData.h"

#include <algorithm>

#include "gui/graphics/text/PrivateFonts.h"

namespace Wexel::AppEngine {

CGUISkinData::CGUISkinData(System::ITimerProvider* timers, System::IThreadInvoker* invoker,
                           DataModel::ICustomPropertyFactory* context, Core::IMessageLog* log,
                           CGUISkinData* parent)
    : m_model(timers, invoker, context, log),
      m_timers(timers),
      m_invoker(invoker),
      m_context(context),
      m_log(log),
      m_parent(parent) {}

CGUISkinData::~CGUISkinData() {
  // The same condition under which SetUIOpen subscribed. The parent is then forgotten, so the
  // SetUIOpen(false) inside Disconnect does not unsubscribe a second time.
  if (m_parent && m_open) m_parent->GetOpenEvents().RemoveListener(&m_parentOpen);
  m_parent = nullptr;
  ClearOwnedObjects();
}

// Takes ownership and ignores null; widgets, top cells and both kinds of command are handled
// alike.
void CGUISkinData::AddWindow(GUI::IWindow* window) {
  if (window) m_windows.emplace_back(window);
}

void CGUISkinData::AddWidget(GUI::IWidget* widget) {
  if (widget) m_widgets.emplace_back(widget);
}

void CGUISkinData::AddLightWidget(GUI::ILightWidget* widget) {
  if (widget) m_lightWidgets.push_back(widget);
}

void CGUISkinData::AddTopCell(Layout::ILayoutCell* cell) {
  if (cell) m_topCells.emplace_back(cell);
}

void CGUISkinData::AddOwnedRow(Layout::ITableLayoutRow* row) {
  if (row) m_rows.push_back(row);
}

void CGUISkinData::AddCloseCommand(Core::ICommand* command) {
  if (command) m_closeCommands.emplace_back(command);
}

void CGUISkinData::AddDisconnectCommand(Core::ICommand* command) {
  if (command) m_disconnectCommands.emplace_back(command);
}

void CGUISkinData::AddFontFile(const char* path) {
  if (path && *path) m_fontFiles.emplace_back(path);
}

// Leaves the old source first, so the open list is never in two. The new source's state is copied
// before joining it; without a source the list is executed at once.
void CGUISkinData::SetOpenListEnableSource(ISkinWidgetOpenList* source) {
  if (m_openSource) m_openSource->RemoveList(m_openList.get());
  m_openSource = source;
  if (!source) {
    m_openList->Execute();
    return;
  }
  m_openList->SetOpen(source->IsOpen());
  source->AddList(m_openList.get());
}

void CGUISkinData::SetRefreshPriority(int priority) {
  if (priority == m_refreshPriority) return;
  m_refreshPriority = priority;
  if (m_priorityListener) m_priorityListener(priority);
}

// The caller owns the result. Scale and refresh priority are copied now, so later changes here do
// not reach the item.
ISkinUI* CGUISkinData::CreateItemSkin(const char*) {
  auto* item = new CGUISkinData(m_timers, m_invoker, m_context, m_log, this);
  item->SetScale(m_scale);
  item->m_refreshPriority = m_refreshPriority;
  return item;
}

// A second add of the same source is ignored, otherwise one edit would count twice.
void CGUISkinData::AddCaptureSource(const Core::IConstCapture* source) {
  if (!source ||
      std::find(m_captureSources.begin(), m_captureSources.end(), source) != m_captureSources.end())
    return;
  m_captureSources.push_back(source);
  source->GetBeginCaptureEvents().AddListener(&m_sourceBegin);
  source->GetEndCaptureEvents().AddListener(&m_sourceEnd);
}

void CGUISkinData::RemoveCaptureSource(const Core::IConstCapture* source) {
  auto it = std::find(m_captureSources.begin(), m_captureSources.end(), source);
  if (it == m_captureSources.end()) return;
  source->GetBeginCaptureEvents().RemoveListener(&m_sourceBegin);
  source->GetEndCaptureEvents().RemoveListener(&m_sourceEnd);
  m_captureSources.erase(it);
}

// Two overlapping edits take the count 0, 1, 2, 1, 0: begin is notified at the first step, end at
// the last.
void CGUISkinData::BeginCapture() {
  if (++m_captures == 1) m_beginCapture.Notify();
}

void CGUISkinData::EndCapture() {
  // An end without a begin is ignored.
  if (m_captures == 0) return;
  if (--m_captures == 0) m_endCapture.Notify();
}

bool CGUISkinData::IsUIOpen() const { return m_open && (!m_parent || m_parent->IsUIOpen()); }

// Listeners hear changes of the combined state. Opening a skin under a closed parent leaves
// IsUIOpen false before and after, so nothing is sent until the parent opens and
// OnParentOpenChanged passes it on.
void CGUISkinData::SetUIOpen(bool open) {
  if (open == m_open) return;
  const bool before = IsUIOpen();
  m_open = open;
  // Only an open skin hears its parent: a host's thousands of collection items, never
  // opened themselves, then cost it no walk of its listeners each as it goes.
  if (m_parent && open) m_parent->GetOpenEvents().AddListener(&m_parentOpen);
  if (m_parent && !open) m_parent->GetOpenEvents().RemoveListener(&m_parentOpen);
  if (IsUIOpen() != before) m_openEvents.Notify();
}

void CGUISkinData::OnParentOpenChanged() {
  if (m_open) m_openEvents.Notify();
}

void CGUISkinData::NotifyClose() {
  for (auto& widget : m_widgets) widget->Destroy();
  for (auto& window : m_windows) window->Destroy();
  for (auto& command : m_closeCommands) command->Execute();
}

void CGUISkinData::Disconnect() {
  while (!m_captureSources.empty()) RemoveCaptureSource(m_captureSources.back());
  m_captures = 0;
  if (m_openSource) m_openSource->RemoveList(m_openList.get());
  m_openSource = nullptr;
  // Nested skins leave this skin's open list as their model lets them go.
  m_model.Disconnect();
  // Its commands point into what the skin built.
  const bool open = m_openList->IsOpen();
  // References obtained earlier from GetOpenList end here; the open flag carries over to the new
  // list.
  m_openList = std::make_unique<CWidgetOpenList>();
  m_openList->SetOpen(open);
  SetUIOpen(false);
  for (auto& cell : m_topCells) {
    if (cell->GetParentCell()) cell->DetachFromParent();
  }
  // Moved to a local first, so a command that registers another one does not disturb this loop.
  std::vector<std::unique_ptr<Core::ICommand>> commands = std::move(m_disconnectCommands);
  m_disconnectCommands.clear();
  for (auto& command : commands) command->Execute();
}

void CGUISkinData::ClearOwnedObjects() {
  NotifyClose();
  Disconnect();
  m_model.Reset();
  m_closeCommands.clear();
  // Newest first, and before the cells are deleted.
  for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) (*it)->Remove();
  m_rows.clear();
  // Cells before the widgets they place.
  m_topCells.clear();
  // A window lets go of its content widget before the widget goes.
  m_windows.clear();
  m_widgets.clear();
  m_lightWidgets.clear();
  // Once nothing of the skin draws with them.
  for (const std::string& path : m_fontFiles) Graphics::RemovePrivateFont(path.c_str());
  m_fontFiles.clear();
}

}  // namespace Wexel::AppEngine
