/*
 * Keeps a tree of light widgets that live inside one native widget. Only the root holds the host
 * and the input manager; the others reach both through their parents, so the manager must be told
 * to forget a widget before its links change. Invalid areas travel up the same way to the host.
 * Drag sources and drop types are counted at the manager in m_registeredWith and move when that
 * changes. A derived class connects its content in its constructor and disconnects it in its
 * destructor, after which Content() is null.
 */
#include "gui/lightwidgets/LightWidget.h"

#include <algorithm>
#include <cmath>

#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/SystemCursor.h"

namespace Wexel::GUI {

namespace {

// Walks a snapshot of the children, so that changes during the walk are harmless.
class CChildIterator : public ILightWidgetIterator {
 public:
  explicit CChildIterator(std::vector<ILightWidget*> children) : m_children(std::move(children)) {}
  // Previous from the first child, or Last on an empty list, gives -1, so both ends count as done.
  // Current does not check the index; ask this first.
  bool IsDone() const override { return m_index < 0 || m_index >= static_cast<long>(m_children.size()); }
  void End() override { m_index = static_cast<long>(m_children.size()); }
  void First() override { m_index = 0; }
  void Next() override { ++m_index; }
  void Last() override { m_index = static_cast<long>(m_children.size()) - 1; }
  void Previous() override { --m_index; }
  const ILightWidget* Current() const override { return m_children[m_index]; }
  ILightWidget* Current() override { return m_children[m_index]; }

 private:
  std::vector<ILightWidget*> m_children;
  long m_index = 0;
};

}  // namespace

// The content cannot be connected yet: GetContentGraphics is overridden by the derived class,
// which calls ConnectGraphics in its own constructor.
CLightWidget::CLightWidget() : m_cursor(CreateSystemCursor(0)) {}

// Derived parts are gone by now: nothing below may reach the content graphics.
CLightWidget::~CLightWidget() {
  m_contentGone = true;
  *m_alive = false;
  // The manager is found through the parent, so this comes before the parent lets go.
  if (IInputManager* manager = GetInputManager()) ForgetSubtree(manager);
  // The area it covered is repainted: the content is gone, its last size is not.
  InvalidateRect({{0, 0}, m_lastContentSize}, false);
  if (m_parent != nullptr) {
    // The parent hands back the ownership it had; it must not delete us again.
    ILightWidget* parent = m_parent;
    parent->RemoveChild(this);
  }
  m_host = nullptr;
  m_inputManager = nullptr;
  // A root leaves its host's counts here; a child did when its parent let it go.
  UpdateRegistrations();
  RemoveAllChildren();
}

Graphics::I2DGraphics* CLightWidget::Content() { return m_contentGone ? nullptr : GetContentGraphics(); }

Core::C2DSize CLightWidget::ContentSize() {
  Graphics::I2DGraphics* content = Content();
  return content != nullptr ? content->GetSize() : Core::C2DSize{};
}

Core::C2DRectangle CLightWidget::ChildRectangle(ILightWidget* child) {
  return {child->GetPosition(), child->GetSize()};
}

void CLightWidget::ConnectGraphics() {
  Graphics::I2DGraphics* content = Content();
  if (content == nullptr || m_connected) return;
  content->GetInvalidateEvents().AddListener(&m_invalidateCommand);
  content->GetSizeEvents().AddListener(&m_contentSizeCommand);
  m_lastContentSize = content->GetSize();
  m_connected = true;
  ForgetBoxInParent();
}

// Call it while the content still exists. The last size stays behind for the base destructor to
// repaint, and a later ConnectGraphics does nothing.
void CLightWidget::DisconnectGraphics() {
  Graphics::I2DGraphics* content = Content();
  if (content != nullptr && m_connected) {
    m_lastContentSize = content->GetSize();
    content->GetInvalidateEvents().RemoveListener(&m_invalidateCommand);
    content->GetSizeEvents().RemoveListener(&m_contentSizeCommand);
  }
  m_connected = false;
  m_contentGone = true;
  ForgetBoxInParent();
}

void CLightWidget::ForgetBoxInParent() {
  if (auto* parent = dynamic_cast<CLightWidget*>(m_parent)) parent->m_graphics.ForgetChildBoxes();
}

// The tree must still be whole. For a child of another class only the child itself is forgotten,
// not what lies below it.
void CLightWidget::ForgetSubtree(IInputManager* manager) {
  manager->ForgetWidget(this);
  for (const auto& holder : m_children) {
    if (auto* child = dynamic_cast<CLightWidget*>(holder->Get())) {
      child->ForgetSubtree(manager);
    } else {
      manager->ForgetWidget(holder->Get());
    }
  }
}

void CLightWidget::UpdateRegistrations() {
  IInputManager* now = GetInputManager();
  if (now != m_registeredWith) {
    IInputManager* old = m_registeredWith;
    m_registeredWith = now;
    // One activation stands for all drag sources of a widget, but each type of each drop target is
    // counted: two sources, and two targets with types a, b and b, give one activation and three
    // registrations.
    if (!m_dragSources.empty()) {
      if (old != nullptr) old->SetDragSourceActive(false);
      if (now != nullptr) now->SetDragSourceActive(true);
    }
    for (const CDropEntry& entry : m_dropTargets) {
      for (const std::string& type : entry.types) {
        if (old != nullptr) old->RegisterDropType(type.c_str(), false);
        if (now != nullptr) now->RegisterDropType(type.c_str(), true);
      }
    }
  }
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    if (auto* child = dynamic_cast<CLightWidget*>(m_children[i]->Get())) child->UpdateRegistrations();
  }
}

int CLightWidget::FindChild(ILightWidget* child) const {
  for (std::size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i]->Get() == child) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- tree

void CLightWidget::AddChild(ILightWidget* child, int ownership, ILightWidget* sibling) {
  // AddChild and SetParent call each other, whichever is called first. Here the flag makes the
  // inner AddChild return at once; when SetParent starts, its m_parent is already set and the
  // inner SetParent returns. Calls during a change and null children are ignored.
  if (m_changingChildren || child == nullptr) return;
  m_changingChildren = true;
  m_graphics.ForgetChildBoxes();
  child->SetParent(this, ownership, sibling);
  int found = -1;
  for (int i = static_cast<int>(m_children.size()) - 1; i >= 0; --i) {
    if (m_children[i]->Get() == child) {
      found = i;
      break;
    }
  }
  if (found >= 0) {
    // A child already in the list keeps its place; only the ownership changes. BringToFront
    // therefore removes it first.
    m_children[found]->SetObject(child, ownership);
  } else {
    std::size_t index = m_children.size();
    if (sibling != nullptr && sibling != child) {
      // In A, B, C with sibling A the child goes to index 1, right behind A; an unknown sibling
      // means the end of the list, where BringToFront puts a widget too.
      if (const int at = FindChild(sibling); at >= 0) index = static_cast<std::size_t>(at) + 1;
    }
    m_children.insert(m_children.begin() + static_cast<long>(index),
                      std::make_unique<Holder>(child, ownership));
    child->InvalidateAll();
  }
  m_changingChildren = false;
}

// Gives back the ownership that was held, for a later AddChild, and does not delete the child. An
// unknown child or a call during another change gives 0.
int CLightWidget::RemoveChild(ILightWidget* child) {
  if (m_changingChildren) return 0;
  const int at = FindChild(child);
  if (at < 0) return 0;
  m_changingChildren = true;
  std::unique_ptr<Holder> holder = std::move(m_children[at]);
  m_children.erase(m_children.begin() + at);
  m_graphics.ForgetChildBoxes();
  const int ownership = holder->GetOwnership();
  holder->SetObject(child, 0);
  const Core::C2DRectangle area = ChildRectangle(child);
  child->SetParent(nullptr, 1, nullptr);
  Invalidate(area);
  holder.reset();
  m_changingChildren = false;
  return ownership;
}

void CLightWidget::RemoveAllChildren() {
  std::vector<std::unique_ptr<Holder>> children;
  // With the list emptied first, the RemoveChild that a child's SetParent makes finds nothing to
  // remove. Owned children are deleted with their holders.
  children.swap(m_children);
  m_graphics.ForgetChildBoxes();
  for (auto& holder : children) {
    ILightWidget* child = holder->Get();
    Invalidate(ChildRectangle(child));
    // Its parent link goes too, so that no child keeps pointing at us.
    child->SetParent(nullptr, 1, nullptr);
    holder.reset();
  }
}

// The caller owns the returned iterator.
ILightWidgetIterator* CLightWidget::GetChildren() {
  std::vector<ILightWidget*> children;
  children.reserve(m_children.size());
  for (const auto& holder : m_children) children.push_back(holder->Get());
  return new CChildIterator(std::move(children));
}

void CLightWidget::SetParent(ILightWidget* parent, int ownership, ILightWidget* sibling) {
  // A null parent is not a repeat while a host is set: it detaches the root from that host.
  if (m_parent == parent && (parent != nullptr || m_host == nullptr)) return;
  if (IInputManager* manager = GetInputManager()) ForgetSubtree(manager);
  if (m_parent != nullptr) m_parent->RemoveChild(this);
  m_parent = parent;
  if (parent != nullptr) parent->AddChild(this, ownership, sibling);
  m_host = nullptr;
  m_inputManager = nullptr;
  UpdateRegistrations();
  if (IInputManager* manager = GetInputManager()) manager->NotifyLayoutChanged();
}

// Makes the widget a root: any parent is left, and the registrations of the subtree move to the
// new manager.
void CLightWidget::SetHost(IWidget* host, IInputManager* inputManager) {
  IInputManager* old = GetInputManager();
  if (old != nullptr) ForgetSubtree(old);
  if (m_parent != nullptr) {
    m_parent->RemoveChild(this);
    m_parent = nullptr;
  }
  m_host = host;
  m_inputManager = inputManager;
  UpdateRegistrations();
}

void CLightWidget::BringToFront() {
  if (m_parent == nullptr) return;
  ILightWidget* parent = m_parent;
  const int ownership = parent->RemoveChild(this);
  parent->AddChild(this, ownership, nullptr);
}

IInputManager* CLightWidget::GetInputManager() {
  return m_parent != nullptr ? m_parent->GetInputManager() : m_inputManager;
}

IWidget* CLightWidget::GetParentWidget() {
  return m_parent != nullptr ? m_parent->GetParentWidget() : m_host;
}

NativeHandle CLightWidget::GetWindow() {
  IWidget* widget = GetParentWidget();
  return widget != nullptr ? widget->GetWindow() : 0;
}

Core::C2DPoint CLightWidget::GetPositionInWindow() {
  Core::C2DPoint p = m_position;
  // Positions are relative to the parent: (10, 20) inside a root at (5, 5) gives (15, 25).
  for (ILightWidget* w = m_parent; w != nullptr; w = w->GetParent()) p += w->GetPosition();
  return p;
}

Core::C2DPoint CLightWidget::GetScreenPosition() {
  IWidget* widget = GetParentWidget();
  return widget != nullptr ? ConvertClientToScreen(*widget, GetPositionInWindow()) : Core::C2DPoint{};
}

// Show sends this down because hiding a widget changes IsVisible for what lies below it, although
// the flags there stay as they were.
void CLightWidget::BroadcastA() {
  m_broadcastA.Notify();
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->Get()->BroadcastA();
}

void CLightWidget::BroadcastB() {
  m_broadcastB.Notify();
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->Get()->BroadcastB();
}

// ---------------------------------------------------------------- state

bool CLightWidget::IsVisible() {
  if (!m_shown) return false;
  if (m_parent != nullptr) return m_parent->IsVisible();
  return m_host != nullptr && m_host->IsVisible();
}

void CLightWidget::InvalidateRect(const Core::C2DRectangle& rect, bool notify) {
  if (rect.width == 0 || rect.height == 0) return;
  if (m_shown) {
    if (m_parent != nullptr) {
      // The area {0, 0, 50, 20} at position (90, 10) in a parent of 100 by 100 becomes {90, 10,
      // 50, 20} and is cut to {90, 10, 10, 20}.
      Core::C2DRectangle inParent{rect.x + m_position.x, rect.y + m_position.y, rect.width, rect.height};
      Core::Intersect(inParent, inParent, {{0, 0}, m_parent->GetSize()});
      m_parent->Invalidate(inParent);
    } else if (m_host != nullptr) {
      m_host->Invalidate(rect);
    }
  }
  // Hidden widgets still tell their listeners, since only the path to the screen depends on
  // m_shown.
  if (notify) {
    m_redrawEvents.Notify(rect);
    m_contentChangedEvents.Notify();
  }
}

void CLightWidget::InvalidateAllQuietly() { InvalidateRect({{0, 0}, ContentSize()}, false); }

void CLightWidget::InvalidateAll() { Invalidate({{0, 0}, ContentSize()}); }

void CLightWidget::Show(bool show) {
  if (show == m_shown) return;
  // A hidden widget passes no area up, so hiding must invalidate before the flag changes and
  // showing after it.
  if (m_shown) InvalidateAllQuietly();
  m_shown = show;
  ForgetBoxInParent();
  if (m_shown) InvalidateAllQuietly();
  m_showEvents.Notify();
  BroadcastA();
  if (IInputManager* manager = GetInputManager()) manager->NotifyLayoutChanged();
}

void CLightWidget::SetPosition(const Core::C2DPoint& position) {
  if (position == m_position) return;
  Move({position.x - m_position.x, position.y - m_position.y});
}

void CLightWidget::Move(const Core::C2DPoint& offset) {
  if (offset.x == 0 && offset.y == 0) return;
  if (m_shown) InvalidateAllQuietly();
  m_position += offset;
  ForgetBoxInParent();
  if (m_shown) {
    InvalidateAllQuietly();
    if (IInputManager* manager = GetInputManager()) manager->NotifyLayoutChanged();
  }
  m_positionEvents.Notify();
  BroadcastB();
}

void CLightWidget::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  UpdateWidgetState();
  if (IInputManager* manager = GetInputManager()) manager->NotifyLayoutChanged();
  m_enableEvents.Notify();
}

void CLightWidget::SetSize(const Core::C2DSize& size) {
  if (Graphics::I2DGraphics* content = Content()) content->SetSize(size);
}

void CLightWidget::SetOpacity(float opacity) {
  // std::clamp would let NaN through, and NaN never equals the stored value.
  if (std::isnan(opacity)) return;
  const double value = std::clamp(static_cast<double>(opacity), 0.0, 1.0);
  if (value == m_opacity) return;
  m_opacity = value;
  InvalidateAllQuietly();
  m_opacityEvents.Notify();
}

bool CLightWidget::IsTransparent() {
  Graphics::I2DGraphics* content = Content();
  if (content != nullptr && content->IsTransparent()) return true;
  // Only draw mode 2 at full opacity can count as opaque.
  return static_cast<float>(m_opacity) < 1.0f || m_drawMode != 2;
}

void CLightWidget::SetDrawMode(int mode) {
  if (mode == m_drawMode) return;
  m_drawMode = mode;
  InvalidateAll();
}

void CLightWidget::UpdateWidgetState() {
  EWidgetState state = kNormal;
  // The first match wins: a disabled widget under the mouse is disabled, and a focused one under
  // the mouse is in the mouse-over state.
  if (!m_enabled)
    state = kDisabled;
  else if (m_mouseTarget.m_mouseOver)
    state = kMouseOver;
  else if (HasFocus())
    state = kFocused;
  m_state.SetValue(state);
}

void CLightWidget::OnContentSizeChanged() {
  ForgetBoxInParent();
  // Both areas are needed: after shrinking from 100 to 60 wide, the strip from 60 to 100 lies only
  // in the old one.
  Invalidate({{0, 0}, m_lastContentSize});
  InvalidateAll();
  m_lastContentSize = ContentSize();
  m_sizeEvents.Notify();
}

bool CLightWidget::HitTest(const Core::C2DPoint& point) {
  const Core::C2DSize size = ContentSize();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return false;
  // Content() cannot be null here: without content the size is empty and every point was rejected
  // above.
  return Content()->IsOpaque(point);
}

// ---------------------------------------------------------------- focus, cursor

void CLightWidget::SetFocus(bool focus) {
  IInputManager* manager = GetInputManager();
  if (!m_acceptsFocus || manager == nullptr) return;
  // Giving up the focus counts only for the widget that has it, so another widget's focus is not
  // dropped.
  if (focus)
    manager->SetFocusedWidget(this);
  else if (HasFocus())
    manager->SetFocusedWidget(nullptr);
}

bool CLightWidget::HasFocus() {
  IInputManager* manager = GetInputManager();
  return manager != nullptr && manager->GetFocusedWidget() == this;
}

bool CLightWidget::HasMouseCapture() {
  IInputManager* manager = GetInputManager();
  return manager != nullptr && manager->IsCapturedWidget(this);
}

void CLightWidget::SetAutoFocus(bool autoFocus) {
  m_mouseTarget.m_autoFocus = autoFocus;
  if (autoFocus && m_mouseTarget.m_mouseOver) SetFocus(true);
}

void CLightWidget::SetCursor(Graphics::ICursor* cursor) {
  // Keeps a clone, so the caller's cursor stays its own; null leaves the widget without a cursor.
  m_cursor.reset(cursor ? cursor->Clone() : nullptr);
}

// ---------------------------------------------------------------- drag and drop

IDragDropSource* CLightWidget::GetDragSourceAt(const Core::C2DPoint& point) {
  if (!HitTest(point)) return nullptr;
  // The source added last is asked first.
  for (auto it = m_dragSources.rbegin(); it != m_dragSources.rend(); ++it)
    if ((*it)->HitTest(point)) return *it;
  return nullptr;
}

IDragDropTarget* CLightWidget::GetDropTargetAt(const Core::C2DPoint& point) {
  if (!HitTest(point)) return nullptr;
  for (auto it = m_dropTargets.rbegin(); it != m_dropTargets.rend(); ++it)
    if (it->target->HitTest(point)) return it->target;
  return nullptr;
}

void CLightWidget::AddDragSource(IDragDropSource* source) {
  if (source == nullptr) return;
  m_dragSources.push_back(source);
  // Only the first source is announced, and RemoveDragSource withdraws only when the last one
  // goes. Both use m_registeredWith, so that the counts at one manager balance.
  if (m_dragSources.size() == 1 && m_registeredWith != nullptr) m_registeredWith->SetDragSourceActive(true);
}

void CLightWidget::RemoveDragSource(IDragDropSource* source) {
  auto it = std::find(m_dragSources.begin(), m_dragSources.end(), source);
  if (it == m_dragSources.end()) return;
  m_dragSources.erase(it);
  if (m_dragSources.empty() && m_registeredWith != nullptr) m_registeredWith->SetDragSourceActive(false);
}

void CLightWidget::AddDropTarget(IDragDropTarget* target) {
  if (target == nullptr) return;
  CDropEntry entry{target, {}};
  // The types are read once and stored, so RemoveDropTarget withdraws the same strings that were
  // registered, whatever the target would list by then.
  std::unique_ptr<Containers::IConstValueIterator<const char*>> types(target->BuildSupportedTypesIterator());
  if (types) {
    for (types->First(); !types->IsDone(); types->Next())
      if (const char* type = types->Current()) entry.types.emplace_back(type);
  }
  m_dropTargets.push_back(std::move(entry));
  if (m_registeredWith == nullptr) return;
  // A copy: the manager's host may call back into this widget.
  const std::vector<std::string> added = m_dropTargets.back().types;
  for (const std::string& type : added) m_registeredWith->RegisterDropType(type.c_str(), true);
}

void CLightWidget::RemoveDropTarget(IDragDropTarget* target) {
  auto it = std::find_if(m_dropTargets.begin(), m_dropTargets.end(),
                         [target](const CDropEntry& entry) { return entry.target == target; });
  if (it == m_dropTargets.end()) return;
  // The types are moved out because the entry is erased before the manager is called, which may
  // lead back into this widget.
  const std::vector<std::string> removed = std::move(it->types);
  m_dropTargets.erase(it);
  if (m_registeredWith == nullptr) return;
  for (const std::string& type : removed) m_registeredWith->RegisterDropType(type.c_str(), false);
}

}  // namespace Wexel::GUI
