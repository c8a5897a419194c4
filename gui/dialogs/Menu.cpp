/*
 * Holds a menu's items and shows them as a modal pop-up with cascading sub-menus. CMenuBase stores
 * the items and listens to their actions and sub-menus; CMenuSession shows them as a stack of
 * levels, each a CWindow for keys and dismissal with a CView for painting and the mouse. Both pass
 * their events to the session with their level's index, and the session changes highlight, scroll
 * and the stack. Picking an item only records it: Run leaves its loop, closes the windows and then
 * calls Choose, which executes the action and notifies listeners. Item changes come back through
 * RepaintOpenMenu, which finds the running session in g_session.
 */
#include "gui/dialogs/Menu.h"

#include <algorithm>

#include "gui/controls/ControlDrawing.h"
#include "gui/controls/ControlWidget.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/PopupWindow.h"

namespace Wexel::GUI {

namespace {
// Stamped into each ItemData; Choose refuses an item whose data does not carry it.
constexpr std::uint32_t kItemMagic = 0x49746D44;
// Sizes at scale one; a menu shows them at the scale of the window it opens over.
constexpr int kCheckColumn = 22, kArrowColumn = 18, kShortcutGap = 24, kSeparatorHeight = 7;
// The row padding is added once to the text height, not once above and once below.
constexpr int kMenuMargin = 2, kMenuRowPadding = 8, kMenuMinimumWidth = 80;
// A menu taller than the work area scrolls between an arrow strip at each end: the wheel,
// the pointer resting on a strip, and the keyboard's highlight move it.
constexpr int kScrollStripHeight = 16, kWheelRows = 3, kAutoScrollMilliseconds = 40;
// Counts up from 1, so 0, which the destructor writes back, is not handed out unless the counter
// wraps.
std::uintptr_t g_nextMenuHandle = 1;

// Labels are stored with each "&" doubled, so "Cut & Paste" is kept as "Cut && Paste" and
// SplitLabel turns it back for display. Null gives an empty label.
std::string DoubleAmpersands(const char* text) {
  std::string out;
  for (const char* p = text != nullptr ? text : ""; *p != 0; ++p) {
    out += *p;
    if (*p == '&') out += '&';
  }
  return out;
}

// What the label shows: "&&" as "&", split at the tab into text and shortcut.
void SplitLabel(const std::string& label, std::string& text, std::string& shortcut) {
  // "Save && Go\tCtrl+S" gives the text "Save & Go" and the shortcut "Ctrl+S". A single "&" is
  // kept as it is, and without a tab the whole label is text.
  std::string shown;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&' && i + 1 < label.size() && label[i + 1] == '&') ++i;
    shown += label[i];
  }
  const std::size_t tab = shown.find('\t');
  text = shown.substr(0, tab);
  shortcut = tab == std::string::npos ? std::string() : shown.substr(tab + 1);
}
}  // namespace

// ---------------------------------------------------------------- items

// Repaints the menu's window when it is open (defined with the menu windows).
void RepaintOpenMenu(const CMenuBase* menu);

// What an item needs beyond its label and flags: its action or sub-menu, and the listeners that
// tie them to the owning menu. Separators have none, so code that reaches for it checks for null.
struct CMenuBase::ItemData {
  ItemData(CMenuBase* menu, int at, IMenuAction* a, int actionOwnership, IMenu* sub, int subOwnership)
      : action(a, actionOwnership), subMenu(sub, subOwnership), position(at), owner(menu) {
    if (a != nullptr) a->GetEnableEvents().AddListener(&enable);
    if (sub != nullptr) sub->GetEvents().AddListener(&owner->m_forward);
    connected = true;
  }
  // Runs before the members are destroyed, so the listeners come off while the action and the
  // sub-menu are still held.
  ~ItemData() { Disconnect(); }
  // Only the first call has an effect, so DisconnectItems may run before the destructor. The
  // action and sub-menu stay set; only their notifications stop.
  void Disconnect() {
    if (!connected) return;
    if (action.Get() != nullptr) action.Get()->GetEnableEvents().RemoveListener(&enable);
    if (subMenu.Get() != nullptr) subMenu.Get()->GetEvents().RemoveListener(&owner->m_forward);
    connected = false;
  }
  // An action tells of its changes through its enable events: the item takes its
  // state and its name again, also while the menu is open.
  void OnEnable() {
    // The label is set first because EnableItem repaints an open menu, and that repaint measures
    // the new text.
    owner->m_items[static_cast<std::size_t>(position)]->label = DoubleAmpersands(action.Get()->GetMenuName());
    owner->EnableItem(position, action.Get()->IsEnabled());
  }

  std::uint32_t magic = kItemMagic;
  Core::TOwnership<IMenuAction> action;
  Core::TOwnership<IMenu> subMenu;
  Core::TCommand<ItemData> enable{this, &ItemData::OnEnable};
  // The item's index in the owner's m_items. It stays right because items are added at the end and
  // Clear removes them from the end.
  int position;
  CMenuBase* owner;
  bool connected = false;
};

IMenu* CMenuBase::Item::GetSubMenu() const { return data != nullptr ? data->subMenu.Get() : nullptr; }

CMenuBase::CMenuBase(const char* title)
    : m_handle(g_nextMenuHandle++), m_title(title != nullptr ? title : "") {}

CMenuBase::~CMenuBase() {
  // Empties this menu only; the sub-menus' own items are not cleared from here.
  Clear(false);
  m_handle = 0;
}

// Appends and returns the new index. The callers have already stored GetItemCount() as the
// position in the item's data, which matches only if nothing is added in between.
int CMenuBase::Insert(std::unique_ptr<Item> item) {
  m_items.push_back(std::move(item));
  return static_cast<int>(m_items.size()) - 1;
}

int CMenuBase::AddItem(const char* text, const char* shortcut) {
  auto item = std::make_unique<Item>();
  item->label = DoubleAmpersands(text);
  // The shortcut is the part after "Ctrl+", so "S" becomes "\tCtrl+S"; null or empty adds no tab.
  // It is only text to show: no key is bound here.
  if (shortcut != nullptr && *shortcut != 0) item->label += std::string("\tCtrl+") + shortcut;
  item->data = new ItemData(this, GetItemCount(), nullptr, 0, nullptr, 0);
  return Insert(std::move(item));
}

int CMenuBase::AddActionItem(IMenuAction* action, int ownership, const char*) {
  auto item = std::make_unique<Item>();
  item->label = DoubleAmpersands(action != nullptr ? action->GetMenuName() : "");
  item->data = new ItemData(this, GetItemCount(), action, ownership, nullptr, 0);
  const int position = Insert(std::move(item));
  // Has to follow Insert, since EnableItem rejects a position that is not in the list yet. From
  // here on the action's enable events keep the state current.
  if (action != nullptr) EnableItem(position, action->IsEnabled());
  return position;
}

int CMenuBase::AddSeparator() {
  auto item = std::make_unique<Item>();
  item->kind = Item::Separator;
  return Insert(std::move(item));
}

int CMenuBase::AddSubMenu(IMenu* menu, int ownership) {
  auto item = std::make_unique<Item>();
  item->kind = Item::SubMenu;
  item->label = DoubleAmpersands(menu != nullptr ? menu->GetTitle() : "");
  item->data = new ItemData(this, GetItemCount(), nullptr, 0, menu, ownership);
  return Insert(std::move(item));
}

// With recursive set, a sub-menu is emptied before the item holding it is deleted, as it may go
// with that item. The item's data is a raw pointer, so it must be deleted before the pop.
void CMenuBase::Clear(bool recursive) {
  while (!m_items.empty()) {
    Item& item = *m_items.back();
    if (recursive && item.GetSubMenu() != nullptr) item.GetSubMenu()->Clear(true);
    delete item.data;
    m_items.pop_back();
  }
}

// Stops the notifications but keeps the items, last to first; with recursive set, a sub-menu's
// items are disconnected before the item that holds it.
void CMenuBase::DisconnectItems(bool recursive) {
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    if (recursive && (*it)->GetSubMenu() != nullptr) (*it)->GetSubMenu()->DisconnectItems(true);
    if ((*it)->data != nullptr) (*it)->data->Disconnect();
  }
}

bool CMenuBase::CheckItem(int position, bool checked) {
  if (position < 0 || position >= GetItemCount()) return false;
  m_items[static_cast<std::size_t>(position)]->checked = checked;
  RepaintOpenMenu(this);
  return true;
}

bool CMenuBase::EnableItem(int position, bool enabled) {
  if (position < 0 || position >= GetItemCount()) return false;
  m_items[static_cast<std::size_t>(position)]->enabled = enabled;
  RepaintOpenMenu(this);
  return true;
}

// Runs the item's action, then tells the menu's listeners, and returns the position. Separators,
// sub-menus, disabled items and positions out of range give -1 and run nothing. The enabled state
// is tested again here because it can change between the pick and this call.
int CMenuBase::Choose(int position) {
  if (position < 0 || position >= GetItemCount()) return -1;
  const Item& item = *m_items[static_cast<std::size_t>(position)];
  if (item.data == nullptr || item.data->magic != kItemMagic || item.kind != Item::Text || !item.enabled)
    return -1;
  if (IMenuAction* action = item.data->action.Get()) action->Execute();
  m_events.Notify();
  return position;
}

// ---------------------------------------------------------------- showing

class CMenuSession {
 public:
  struct Level;
  class CView;
  class CWindow;

  explicit CMenuSession(NativeHandle owner) : m_owner(owner), m_scale(GetNativeWindowScale(owner)) {}
  ~CMenuSession();
  int Run(CMenuBase& menu, Core::C2DPoint at);

  void Hover(std::size_t level, int y);
  void Click(std::size_t level, int y);
  void Wheel(std::size_t level, int notches);
  void Key(std::size_t level, std::uintptr_t keysym);
  void Dismissed(std::size_t level);
  int ItemHeight(const CMenuBase::Item& item) const;
  // The height of an item with text.
  int RowHeight() const;
  int ItemAt(const CMenuBase& menu, int y) const;
  // The item at a height of the level's window (none on the scroll strips).
  int ItemAtWindowY(const Level& level, int y) const;
  // The strips' height in the level's window: 0 when the whole menu fits.
  int StripHeight(const Level& level) const;
  // The top of the item in its menu's window.
  int ItemTop(const CMenuBase& menu, int position) const;
  int Pixels(int units) const { return Widgets::ScaledPixels(units, m_scale); }
  double Scale() const { return m_scale; }
  const Graphics::IFont& Font() const { return Widgets::GetScaledDefaultFont(m_scale); }
  // A shown menu's items changed: its window takes the new size and repaints.
  void Refresh(const CMenuBase* menu);

  // The open menus, first to deepest. The index is the level number that each view and window
  // carries, so levels are added and removed at the end only.
  std::vector<std::unique_ptr<Level>> levels;

 private:
  bool Open(CMenuBase& menu, Core::C2DPoint at);
  void CloseFrom(std::size_t level);
  void OpenSubMenu(std::size_t level);
  void ChooseItem(std::size_t level, int item);
  void Highlight(std::size_t level, int item);
  Core::C2DSize MeasureMenu(CMenuBase& menu) const;
  // The window's size: the menu's, no taller than the work area.
  Core::C2DSize FitToWorkArea(Level& level, Core::C2DSize full) const;
  void ScrollTo(std::size_t level, int offset);
  void ScrollIntoView(std::size_t level, int item);
  // The pointer on a strip scrolls that way while it rests there (0: stop).
  void AutoScroll(std::size_t level, int direction);
  void OnAutoScroll();

  NativeHandle m_owner;
  // The whole session, sub-menus too, keeps the scale it opened with.
  double m_scale;
  // Set by ChooseItem and read by Run after the windows are closed. The menu is kept along with
  // the index because the pick may come from a sub-menu.
  CMenuBase* m_chosenMenu = nullptr;
  int m_chosen = -1;
  bool m_done = false;
  // True while levels are being taken down, so that a dismissal raised by closing a window does
  // not start a second teardown.
  bool m_closing = false;
  // Closed levels wait here until the current loop round is over; Run then destroys them.
  std::vector<std::unique_ptr<Level>> m_graveyard;
  // One timer serves the whole session: this is the level it scrolls and the direction, -1 up, 1
  // down, 0 for no timer.
  std::size_t m_autoLevel = 0;
  int m_autoDirection = 0;
  Core::TCommand<CMenuSession> m_autoScroll{this, &CMenuSession::OnAutoScroll};
};

// The innermost running session, null when no menu is shown. Run saves the previous one and puts
// it back, so sessions can nest.
CMenuSession* g_session = nullptr;

// Draws one level and turns its mouse messages into session calls. It takes no focus, which leaves
// the keyboard to the window around it.
class CMenuSession::CView : public Widgets::CControlWidget {
 public:
  CView(CMenuSession& session, std::size_t level) : m_session(session), m_level(level) {
    m_tabStop = false;
    SetAcceptFocus(false);
  }

 protected:
  bool ControlProc(INativeEvent& event) override;
  void Paint(cairo_t* cr, Core::C2DSize size) override;

 private:
  void PaintItem(cairo_t* cr, int width, int position, int top);
  CMenuSession& m_session;
  std::size_t m_level;
};

// The pop-up around one level: it is its own keyboard target, passes key presses to the session
// and reports its dismissal.
class CMenuSession::CWindow : public CPopupWindow, private IKeyboardTarget {
 public:
  CWindow(CMenuSession& session, std::size_t level)
      : CPopupWindow(PopupKind::Menu), m_session(session), m_level(level) {
    GetDismissEvents().AddListener(&m_dismissed);
  }
  // The listener is a member of this class and is gone before the base's events are, so it has to
  // be removed here.
  ~CWindow() override { GetDismissEvents().RemoveListener(&m_dismissed); }
  IKeyboardTarget* GetKeyboardTarget() override { return this; }

 private:
  void OnKeyDown(const IKeyEvent& e) override {
    // Char messages are left out; the other key-down messages carry the keysym that Key
    // translates.
    if (e.GetNativeEvent().GetMessage() != Message::Char)
      m_session.Key(m_level, e.GetNativeEvent().GetWParam());
  }
  void OnKeyUp(const IKeyEvent&) override {}
  void OnHotKey(const IHotKeyEvent&) override {}
  // Claims every key, so none is treated as unhandled while the menu is open.
  bool HandlesKey(const IKeyEvent&) override { return true; }
  void OnFocusGained(const IEvent&) override {}
  void OnFocusLost(const IEvent&) override {}
  void OnDismissed() { m_session.Dismissed(m_level); }

  CMenuSession& m_session;
  std::size_t m_level;
  Core::TCommand<CWindow> m_dismissed{this, &CWindow::OnDismissed};
};

// One open menu with its window, view and scroll state. Sessions hold levels by pointer, so a
// reference to one stays valid while the vector grows.
struct CMenuSession::Level {
  CMenuBase* menu = nullptr;
  int highlight = -1;
  // The whole menu's height, and how far down it the window shows it.
  int fullHeight = 0, scroll = 0;
  // The height the window shows of it, between the strips when it scrolls.
  int shownHeight = 0;
  bool Scrolls() const { return shownHeight < fullHeight; }
  std::unique_ptr<CView> view;
  // Declared after the view, so it is destroyed before it.
  std::unique_ptr<CWindow> window;
};

int CMenuSession::RowHeight() const {
  const Widgets::TextMetrics m = Widgets::GetTextMetrics(&Font());
  return static_cast<int>(m.ascent + m.descent + 0.5) + Pixels(kMenuRowPadding);
}

int CMenuSession::ItemHeight(const CMenuBase::Item& item) const {
  return item.kind == CMenuBase::Item::Separator ? Pixels(kSeparatorHeight) : RowHeight();
}

// Measured from the top of the whole menu, margin included and scroll ignored; callers convert to
// window coordinates themselves.
int CMenuSession::ItemTop(const CMenuBase& menu, int position) const {
  int top = Pixels(kMenuMargin);
  for (int i = 0; i < position; ++i) top += ItemHeight(*menu.m_items[static_cast<std::size_t>(i)]);
  return top;
}

// The reverse of ItemTop, also in whole-menu coordinates. The margins belong to no item and give
// -1; a separator does count as an item.
int CMenuSession::ItemAt(const CMenuBase& menu, int y) const {
  int top = Pixels(kMenuMargin);
  for (int i = 0; i < static_cast<int>(menu.m_items.size()); ++i) {
    const int h = ItemHeight(*menu.m_items[static_cast<std::size_t>(i)]);
    if (y >= top && y < top + h) return i;
    top += h;
  }
  return -1;
}

int CMenuSession::StripHeight(const Level& level) const {
  return level.Scrolls() ? Pixels(kScrollStripHeight) : 0;
}

int CMenuSession::ItemAtWindowY(const Level& level, int y) const {
  const int strip = StripHeight(level);
  if (y < strip || y >= strip + level.shownHeight) return -1;
  // Window to menu coordinates: with a 16 pixel strip and a scroll of 100, y = 50 is 134 in the
  // menu.
  return ItemAt(*level.menu, y - strip + level.scroll);
}

// At scale one with a work area 1000 high, a menu of 1500 shows 1000 - 2 * 16 = 968 between the
// strips, the window is 1000 high and the scroll goes up to 532. A menu of 600 is shown whole,
// without strips. shownHeight must be set before StripHeight is asked, which compares it with
// fullHeight; the scroll is clamped again because the menu may have shrunk.
Core::C2DSize CMenuSession::FitToWorkArea(Level& level, Core::C2DSize full) const {
  level.fullHeight = full.height;
  const int room = GetWorkArea().height;
  level.shownHeight = full.height <= room ? full.height : std::max(0, room - 2 * Pixels(kScrollStripHeight));
  level.scroll = std::clamp(level.scroll, 0, level.fullHeight - level.shownHeight);
  return {full.width, level.shownHeight + 2 * StripHeight(level)};
}

Core::C2DSize CMenuSession::MeasureMenu(CMenuBase& menu) const {
  double text = 0, shortcut = 0;
  int height = 2 * Pixels(kMenuMargin);
  for (auto& item : menu.m_items) {
    std::string t, s;
    SplitLabel(item->label, t, s);
    text = std::max(text, Widgets::MeasureText(&Font(), t));
    shortcut = std::max(shortcut, Widgets::MeasureText(&Font(), s));
    height += ItemHeight(*item);
  }
  // The widest text and the widest shortcut are added even when they come from different items, so
  // the two columns never overlap. At scale one, 100 and 40 give 22 + 100 + 24 + 40 + 18 = 204;
  // without shortcuts the gap goes too, leaving 140.
  const int width = Pixels(kCheckColumn) + static_cast<int>(text + 0.5) +
                    (shortcut > 0 ? Pixels(kShortcutGap) : 0) + static_cast<int>(shortcut + 0.5) +
                    Pixels(kArrowColumn);
  return {std::max(width, Pixels(kMenuMinimumWidth)), height};
}

bool CMenuSession::Open(CMenuBase& menu, Core::C2DPoint at) {
  const std::size_t index = levels.size();
  auto level = std::make_unique<Level>();
  level->menu = &menu;
  level->window = std::make_unique<CWindow>(*this, index);
  level->view = std::make_unique<CView>(*this, index);
  const Core::C2DSize size = FitToWorkArea(*level, MeasureMenu(menu));
  const Core::C2DPoint place = ClampToScreen({at, size}, GetWorkArea());
  // On failure nothing has been added to levels, and the half-built level is destroyed on return.
  if (!level->window->Open(m_owner, {place, size}, true)) return false;
  level->view->SetSize(size);
  // Added before the view is created, because the view ignores messages and painting while its
  // index is not in levels.
  levels.push_back(std::move(level));
  levels.back()->view->CreateInWindow(levels.back()->window.get());
  return true;
}

// Closes the given level and all those above it, deepest first; a level equal to the count closes
// nothing.
void CMenuSession::CloseFrom(std::size_t level) {
  // The timer points at a member of the session. CloseFrom(0) stops it whatever level it scrolls,
  // so it cannot fire after the session is destroyed.
  if (m_autoDirection != 0 && m_autoLevel >= level) AutoScroll(m_autoLevel, 0);
  m_closing = true;
  while (levels.size() > level) {
    levels.back()->window->Close();
    // Kept until the round ends: the window or view may be handling the message now.
    m_graveyard.push_back(std::move(levels.back()));
    levels.pop_back();
  }
  m_closing = false;
}

CMenuSession::~CMenuSession() {
  CloseFrom(0);
  m_graveyard.clear();
}

// Blocks until an item is picked or the first menu is gone. Returns the picked position, or -1
// when nothing was picked or the window did not open.
int CMenuSession::Run(CMenuBase& menu, Core::C2DPoint at) {
  CGuiLoop& loop = CGuiLoop::ForCurrentThread();
  CMenuSession* outer = g_session;
  g_session = this;
  if (Open(menu, at)) {
    while (!m_done && !levels.empty()) {
      loop.RunOnce(-1);
      // The round's handlers have returned by now, so the closed windows and views can be
      // destroyed.
      m_graveyard.clear();
    }
  }
  CloseFrom(0);
  // Put back before the choice runs, so an action that changes an item or opens another menu does
  // not meet this finished session.
  g_session = outer;
  // As the system does: the choice is handled once the menu is gone.
  return m_chosenMenu != nullptr ? m_chosenMenu->Choose(m_chosen) : -1;
}

void CMenuSession::Highlight(std::size_t level, int item) {
  if (level >= levels.size() || levels[level]->highlight == item) return;
  levels[level]->highlight = item;
  levels[level]->view->Repaint();
}

// An offset beyond either end is clamped. If nothing moves, the function returns before CloseFrom,
// so an open sub-menu stays.
void CMenuSession::ScrollTo(std::size_t level, int offset) {
  if (level >= levels.size()) return;
  Level& l = *levels[level];
  offset = std::clamp(offset, 0, l.fullHeight - l.shownHeight);
  if (offset == l.scroll) return;
  l.scroll = offset;
  // A sub-menu stays with the item it opened from only while that item stays put.
  CloseFrom(level + 1);
  l.view->Repaint();
}

// Moves no further than needed: with 968 pixels shown from scroll 0, an item ending at 990 scrolls
// the menu to 22. An item already in full view changes nothing.
void CMenuSession::ScrollIntoView(std::size_t level, int item) {
  if (level >= levels.size() || item < 0) return;
  Level& l = *levels[level];
  if (!l.Scrolls()) return;
  const int top = ItemTop(*l.menu, item);
  const int bottom = top + ItemHeight(*l.menu->m_items[static_cast<std::size_t>(item)]);
  // The first and the last item take the menu's margin along.
  if (top < l.scroll)
    ScrollTo(level, top == Pixels(kMenuMargin) ? 0 : top);
  else if (bottom > l.scroll + l.shownHeight)
    ScrollTo(level, bottom == l.fullHeight - Pixels(kMenuMargin) ? l.fullHeight : bottom - l.shownHeight);
}

void CMenuSession::Wheel(std::size_t level, int notches) {
  if (level >= levels.size() || !levels[level]->Scrolls()) return;
  // Positive notches go towards the top. With rows of 24 pixels one notch moves 3 * 24 = 72.
  ScrollTo(level, levels[level]->scroll - notches * kWheelRows * RowHeight());
}

void CMenuSession::AutoScroll(std::size_t level, int direction) {
  // The pointer moving about on the same strip calls this again and again; returning here keeps
  // the running timer from being restarted each time.
  if (direction == m_autoDirection && level == m_autoLevel) return;
  CGuiLoop& loop = CGuiLoop::ForCurrentThread();
  if (m_autoDirection != 0) loop.RemoveTimer(&m_autoScroll);
  m_autoDirection = direction;
  m_autoLevel = level;
  if (direction != 0) loop.AddTimer(&m_autoScroll, kAutoScrollMilliseconds);
}

void CMenuSession::OnAutoScroll() {
  // The level may have been dismissed while the timer ran; the timer is then stopped.
  if (m_autoLevel >= levels.size()) return AutoScroll(m_autoLevel, 0);
  Level& l = *levels[m_autoLevel];
  ScrollTo(m_autoLevel, l.scroll + m_autoDirection * RowHeight());
  // Stops at either end. The reference is still good, because ScrollTo closes only the levels
  // above this one.
  if (l.scroll == 0 || l.scroll == l.fullHeight - l.shownHeight) AutoScroll(m_autoLevel, 0);
}

// Opens the sub-menu of the highlighted item, so the highlight has to be set first. Does nothing
// for an item that is disabled or has no sub-menu.
void CMenuSession::OpenSubMenu(std::size_t level) {
  Level& l = *levels[level];
  if (l.highlight < 0) return;
  const CMenuBase::Item& item = *l.menu->m_items[static_cast<std::size_t>(l.highlight)];
  auto* sub = dynamic_cast<CMenuBase*>(item.GetSubMenu());
  if (sub == nullptr || !item.enabled) return;
  // Already open: left alone, so moving the pointer within the row does not close and reopen it.
  if (levels.size() > level + 1 && levels[level + 1]->menu == sub) return;
  CloseFrom(level + 1);
  // From menu to window coordinates: less the scroll, plus the strip.
  const int top = ItemTop(*l.menu, l.highlight) - l.scroll + StripHeight(l);
  const Core::C2DPoint origin = GetNativeClientOrigin(l.window->GetHandle());
  // Overlaps the parent's right edge by the margin, and starts a margin higher so that the
  // sub-menu's first row lines up with the item it opens from, unless the screen edge moves it or
  // it has a scroll strip.
  Open(*sub,
       {origin.x + l.view->GetSize().width - Pixels(kMenuMargin), origin.y + top - Pixels(kMenuMargin)});
}

// INT32_MIN stands for a pointer outside the view: the highlight and the scrolling stop, but an
// open sub-menu stays, so the pointer can cross into it. An item without a sub-menu closes the
// levels above.
void CMenuSession::Hover(std::size_t level, int y) {
  if (level >= levels.size()) return;
  const Level& l = *levels[level];
  const int strip = StripHeight(l);
  const bool off = y == INT32_MIN;
  // Also called with 0, which ends scrolling begun on another level.
  AutoScroll(level, !l.Scrolls() || off ? 0 : (y < strip ? -1 : (y >= strip + l.shownHeight ? 1 : 0)));
  const int item = off ? -1 : ItemAtWindowY(l, y);
  Highlight(level, item);
  if (item < 0) return;
  if (levels[level]->menu->m_items[static_cast<std::size_t>(item)]->kind == CMenuBase::Item::SubMenu)
    OpenSubMenu(level);
  else
    CloseFrom(level + 1);
}

void CMenuSession::Click(std::size_t level, int y) {
  if (level >= levels.size()) return;
  ChooseItem(level, ItemAtWindowY(*levels[level], y));
}

// A sub-menu item opens instead of being picked. For an enabled text item only the choice is
// recorded; Run acts on it once its loop ends.
void CMenuSession::ChooseItem(std::size_t level, int item) {
  if (level >= levels.size() || item < 0) return;
  const CMenuBase::Item& it = *levels[level]->menu->m_items[static_cast<std::size_t>(item)];
  if (it.kind == CMenuBase::Item::SubMenu) return OpenSubMenu(level);
  if (it.kind != CMenuBase::Item::Text || !it.enabled) return;
  m_chosenMenu = levels[level]->menu;
  m_chosen = item;
  m_done = true;
}

void CMenuSession::Key(std::size_t level, std::uintptr_t keysym) {
  if (level >= levels.size()) return;
  Level& l = *levels[level];
  const int count = static_cast<int>(l.menu->m_items.size());
  // Steps round the ends and past separators: with 5 items, down from 4 gives (4 + 1 + 5) % 5 = 0
  // and up from 0 gives 4. With no highlight (-1), down gives 0. At most count tries are made, so
  // a menu of separators alone does not loop forever.
  auto step = [&](int direction) {
    int i = l.highlight;
    for (int n = 0; n < count; ++n) {
      i = (i + direction + count) % count;
      if (l.menu->m_items[static_cast<std::size_t>(i)]->kind != CMenuBase::Item::Separator) break;
    }
    Highlight(level, i);
    ScrollIntoView(level, i);
  };
  switch (TranslateKeySym(keysym)) {
    case GUI::Key::ArrowDown:
      if (count > 0) step(1);
      break;
    case GUI::Key::ArrowUp:
      // With no highlight a step of 0 gives (-1 + 0 + 5) % 5 = 4, the last item; a step of -1
      // would land on 3.
      if (count > 0) step(l.highlight < 0 ? 0 : -1);
      break;
    case GUI::Key::ArrowRight:
      OpenSubMenu(level);
      // Only if a sub-menu is open now: its first item is highlighted, so the arrows can go on
      // from there.
      if (levels.size() > level + 1) Highlight(level + 1, 0);
      break;
    case GUI::Key::ArrowLeft:
      // Closes the level that got the key and returns to its parent; the first menu is not closed
      // this way.
      if (level > 0) CloseFrom(level);
      break;
    case GUI::Key::Enter:
    case GUI::Key::Space:
      ChooseItem(level, l.highlight);
      if (levels.size() > level + 1) Highlight(level + 1, 0);
      break;
    default:
      break;
  }
}

void CMenuSession::Dismissed(std::size_t level) {
  // The session is closing this window itself and takes the level off the stack there.
  if (m_closing) return;
  // The pop-up and those above it are gone; the menu ends with its first one.
  m_closing = true;
  while (levels.size() > level) {
    m_graveyard.push_back(std::move(levels.back()));
    levels.pop_back();
  }
  m_closing = false;
  if (level == 0) m_done = true;
}

bool CMenuSession::CView::ControlProc(INativeEvent& event) {
  // A closed view can still get messages until it is destroyed, when its level is no longer in the
  // stack.
  if (m_level >= m_session.levels.size()) return false;
  switch (event.GetMessage()) {
    case Message::MouseMove:
      m_session.Hover(m_level, Contains(PointOf(event)) ? PointOf(event).y : INT32_MIN);
      return true;
    case Message::LButtonUp:
      // The release picks the item; no press inside the menu is needed first.
      if (Contains(PointOf(event))) m_session.Click(m_level, PointOf(event).y);
      return true;
    case Message::MouseWheel:
      m_session.Wheel(m_level, CMouseWheelEvent(event).GetWheelDelta());
      return true;
    default:
      return false;
  }
}

void CMenuSession::CView::PaintItem(cairo_t* cr, int width, int position, int top) {
  using namespace Widgets;
  const Level& level = *m_session.levels[m_level];
  const CMenuSession& s = m_session;
  const CMenuBase::Item& item = *level.menu->m_items[static_cast<std::size_t>(position)];
  const int h = s.ItemHeight(item);
  if (item.kind == CMenuBase::Item::Separator) {
    // A line in the middle of the separator's height. Returning here means a separator shows no
    // highlight, even with the pointer on it.
    const int inset = s.Pixels(4);
    FillRect(cr, {inset, top + h / 2, width - 2 * inset, s.Pixels(1)}, Palette::Border);
    return;
  }
  const Graphics::IFont* font = &s.Font();
  const int margin = s.Pixels(kMenuMargin), check = s.Pixels(kCheckColumn), arrow = s.Pixels(kArrowColumn);
  const bool lit = position == level.highlight;
  if (lit)
    FillRect(cr, {margin, top, width - 2 * margin, h},
             item.enabled ? Palette::Selection : Palette::DisabledFace);
  // Disabled wins over highlighted, so a disabled item keeps its grey text on the highlight bar.
  const Graphics::CRGBColor ink = !item.enabled ? Palette::DisabledText
                                  : lit         ? Palette::SelectionText
                                                : Palette::WindowText;
  std::string text, shortcut;
  SplitLabel(item.label, text, shortcut);
  const double baseline = CenteredBaseline(font, top, h);
  ShowText(cr, text, check, baseline, ink);
  // Right-aligned against the arrow column, so the shortcuts of all items end at the same x.
  if (!shortcut.empty()) ShowText(cr, shortcut, width - arrow - MeasureText(font, shortcut), baseline, ink);
  if (item.checked) {
    const double scale = s.Scale();
    SetColor(cr, ink);
    cairo_set_line_width(cr, 2 * scale);
    // The tick runs from x = 6 to 15 at scale one, inside the 22 pixel check column; its heights
    // are shares of the row.
    cairo_move_to(cr, 6 * scale, top + h * 0.5);
    cairo_line_to(cr, 9 * scale, top + h * 0.72);
    cairo_line_to(cr, 15 * scale, top + h * 0.28);
    cairo_stroke(cr);
  }
  if (item.kind == CMenuBase::Item::SubMenu) DrawArrow(cr, {width - arrow, top, arrow, h}, 3, ink);
}

void CMenuSession::CView::Paint(cairo_t* cr, Core::C2DSize size) {
  using namespace Widgets;
  if (m_level >= m_session.levels.size()) return;
  const Level& level = *m_session.levels[m_level];
  const CMenuSession& s = m_session;
  FillRect(cr, {0, 0, size.width, size.height}, Palette::Track);
  SelectControlFont(cr, &s.Font());
  const int strip = s.StripHeight(level);
  // The clip keeps rows that are partly scrolled out off the strips. It is lifted again before the
  // strips are drawn, as they lie outside it.
  cairo_save(cr);
  cairo_rectangle(cr, 0, strip, size.width, level.shownHeight);
  cairo_clip(cr);
  // Only the items the window shows are drawn: a long menu has thousands of pixels of them.
  int top = s.Pixels(kMenuMargin) + strip - level.scroll;
  for (int i = 0; i < static_cast<int>(level.menu->m_items.size()) && top < strip + level.shownHeight; ++i) {
    const int h = s.ItemHeight(*level.menu->m_items[static_cast<std::size_t>(i)]);
    if (top + h > strip) PaintItem(cr, size.width, i, top);
    top += h;
  }
  cairo_restore(cr);
  if (level.Scrolls()) {
    // An arrow is greyed when there is nothing more to scroll to on its side.
    const bool up = level.scroll > 0, down = level.scroll < level.fullHeight - level.shownHeight;
    DrawArrow(cr, {0, 0, size.width, strip}, 1, up ? Palette::WindowText : Palette::DisabledText);
    DrawArrow(cr, {0, size.height - strip, size.width, strip}, 0,
              down ? Palette::WindowText : Palette::DisabledText);
    FillRect(cr, {0, strip - s.Pixels(1), size.width, s.Pixels(1)}, Palette::Border);
    FillRect(cr, {0, size.height - strip, size.width, s.Pixels(1)}, Palette::Border);
  }
  // Drawn last, so neither the strips nor the rows cover the border.
  FrameRect(cr, {0, 0, size.width, size.height}, Palette::Border, s.Pixels(1));
}

CPopupMenu::CPopupMenu() : CMenuBase(nullptr) {}

// Returns once the menu has closed and the choice has been handled. For a pick in a sub-menu the
// result is the position in that sub-menu, not in this menu.
int CPopupMenu::Popup(NativeHandle window, Core::C2DPoint screenPoint) {
  CMenuSession session(window);
  return session.Run(*this, screenPoint);
}

int CPopupMenu::PopupForWidget(IWidget* widget, Core::C2DPoint screenPoint) {
  return Popup(widget != nullptr ? widget->GetHandle() : 0, screenPoint);
}

// First menu to deepest, for the innermost session only; empty when no menu is shown.
std::vector<NativeHandle> GetOpenMenuWindows() {
  std::vector<NativeHandle> out;
  if (g_session != nullptr)
    for (auto& level : g_session->levels) out.push_back(level->window->GetHandle());
  return out;
}

// The highlight of the deepest open menu; -1 also stands for no session or no open level.
int GetMenuHighlight() {
  return g_session != nullptr && !g_session->levels.empty() ? g_session->levels.back()->highlight : -1;
}

void CMenuSession::Refresh(const CMenuBase* menu) {
  for (auto& level : levels) {
    if (level->menu != menu || !level->view) continue;
    const Core::C2DSize size = FitToWorkArea(*level, MeasureMenu(*level->menu));
    // A change that leaves the size alone, such as a check mark, only repaints. The fit above
    // still runs, as it also updates the scroll range.
    if (!(size == level->view->GetClientSize())) {
      level->window->SetSize(size);
      level->view->SetSize(size);
    }
    level->view->Repaint();
  }
}

// Does nothing when no menu is open, so items can be changed at any time. Menus that the session
// is not showing are passed over by Refresh.
void RepaintOpenMenu(const CMenuBase* menu) {
  if (g_session != nullptr) g_session->Refresh(menu);
}

}  // namespace Wexel::GUI
