/*
 * A field showing the chosen item and a pop-up list to choose from. OpenList places the pop-up and
 * puts the view in it; while it is open, pointer and keys move m_highlight and leave m_selection
 * alone. CloseList notes whether an item was chosen and closes the pop-up, and OnListDismissed
 * then commits or drops the highlight and sends reflected commands, which HandleNativeEvent turns
 * into events handler calls. With the list closed, keys change m_selection directly through
 * MoveSelection. In both index fields -1 stands for no item.
 */
#include "gui/controls/DropDownList.h"

#include <algorithm>

#include "gui/controls/ControlDrawing.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

namespace {
constexpr int kVisibleItems = 8;
constexpr int kKeysymHome = 0xFF50, kKeysymEnd = 0xFF57, kKeysymF4 = 0xFFC1;
}  // namespace

// The items of the open list: hover highlights, a release on an item chooses it.
class CDropDownListWidgetBase::CListView : public CControlWidget {
 public:
  // The view must not take the focus: the field closes the list as soon as it loses it.
  explicit CListView(CDropDownListWidgetBase& list) : m_list(list) {
    m_tabStop = false;
    SetAcceptFocus(false);
  }
  int First() const noexcept { return m_first; }
  // Scrolls just far enough: with 8 rows and m_first 0, index 10 gives m_first 3, showing items 3
  // to 10. The final clamp stops scrolling once the last item is in the bottom row.
  void Reveal(int index) {
    const int rows = Rows();
    if (index < m_first) m_first = index;
    if (index >= m_first + rows) m_first = index - rows + 1;
    m_first = std::clamp(m_first, 0, std::max(0, static_cast<int>(m_list.m_items.size()) - rows));
    Repaint();
  }

 protected:
  // The 2 pixels OpenList adds to the height drop out in the division; the minimum of 1 covers a
  // view with no height yet.
  int Rows() { return std::max(1, GetSize().height / m_list.GetItemHeight()); }
  int ItemAt(Core::C2DPoint p) {
    const int index = m_first + p.y / m_list.GetItemHeight();
    return Contains(p) && index < static_cast<int>(m_list.m_items.size()) ? index : -1;
  }
  bool ControlProc(INativeEvent& event) override {
    switch (event.GetMessage()) {
      case Message::MouseMove:
        if (const int i = ItemAt(PointOf(event)); i >= 0) m_list.SetHighlight(i);
        return true;
      case Message::LButtonUp:
        if (const int i = ItemAt(PointOf(event)); i >= 0) m_list.CloseList(i);
        return true;
      case Message::MouseWheel: {
        CMouseWheelEvent wheel(event);
        // m_first may leave the range here and Reveal brings it back: with 12 items and 8 rows,
        // scrolling from 3 to 6 ends at 4.
        m_first -= wheel.GetWheelDelta() * 3;
        Reveal(std::clamp(m_first, 0, static_cast<int>(m_list.m_items.size()) - 1));
        return true;
      }
      default:
        return false;
    }
  }
  void Paint(cairo_t* cr, Core::C2DSize size) override {
    FillRect(cr, {0, 0, size.width, size.height}, Palette::Window);
    const Graphics::IFont* font = m_list.GetControlFont();
    SelectControlFont(cr, font);
    const int h = m_list.GetItemHeight();
    for (int i = m_first, y = 0; i < static_cast<int>(m_list.m_items.size()) && y < size.height;
         ++i, y += h) {
      const bool lit = i == m_list.m_highlight;
      if (lit) FillRect(cr, {0, y, size.width, h}, Palette::Selection);
      ShowText(cr, m_list.m_items[static_cast<std::size_t>(i)], ScaledPixels(4), CenteredBaseline(font, y, h),
               lit ? Palette::SelectionText : Palette::WindowText);
    }
    FrameRect(cr, {0, 0, size.width, size.height}, Palette::WindowText);
  }

 private:
  CDropDownListWidgetBase& m_list;
  int m_first = 0;
};

// The pop-up's keys: the keyboard is grabbed for it while the list is open, and
// every key goes to the list (Escape ends the pop-up before it gets here).
class CDropDownListWidgetBase::CListPopup : public CPopupWindow, private IKeyboardTarget {
 public:
  explicit CListPopup(CDropDownListWidgetBase& list) : CPopupWindow(PopupKind::DropDown), m_list(list) {}
  IKeyboardTarget* GetKeyboardTarget() override { return this; }

 private:
  void OnKeyDown(const IKeyEvent& e) override {
    // ListKey expects a key symbol, so character messages are left out.
    if (e.GetNativeEvent().GetMessage() != Message::Char) m_list.ListKey(e.GetNativeEvent().GetWParam());
  }
  void OnKeyUp(const IKeyEvent&) override {}
  void OnHotKey(const IHotKeyEvent&) override {}
  bool HandlesKey(const IKeyEvent&) override { return true; }
  void OnFocusGained(const IEvent&) override {}
  void OnFocusLost(const IEvent&) override {}

  CDropDownListWidgetBase& m_list;
};

CDropDownListWidgetBase::CDropDownListWidgetBase()
    : m_view(std::make_unique<CListView>(*this)), m_popup(std::make_unique<CListPopup>(*this)) {
  SetSize({75, 23});
  m_popup->GetDismissEvents().AddListener(&m_dismissed);
}

// The listener goes first, so closing the pop-up here no longer reaches OnListDismissed, whose
// notifications would call for a handler of a derived class already destroyed. The view outlives
// the pop-up that hosts its window.
CDropDownListWidgetBase::~CDropDownListWidgetBase() {
  m_popup->GetDismissEvents().RemoveListener(&m_dismissed);
  m_popup->Close();
  Destroy();
  m_popup.reset();
  m_view.reset();
}

bool CDropDownListWidgetBase::IsListOpen() const noexcept { return m_popup->IsOpen(); }

NativeHandle CDropDownListWidgetBase::GetListWindow() { return m_popup->GetHandle(); }

int CDropDownListWidgetBase::GetItemHeight() const {
  const TextMetrics m = GetTextMetrics(GetControlFont());
  return static_cast<int>(m.ascent + m.descent + 0.5) + ScaledPixels(4);
}

int CDropDownListWidgetBase::AddItem(const char* text) {
  if (m_handle == 0) return -1;
  m_items.emplace_back(text != nullptr ? text : "");
  if (IsListOpen()) m_view->Repaint();
  return static_cast<int>(m_items.size()) - 1;
}

int CDropDownListWidgetBase::GetCount() { return m_handle != 0 ? static_cast<int>(m_items.size()) : 0; }

// Without a window the answer is 0; with one, -1 means that nothing is selected.
int CDropDownListWidgetBase::GetSelection() { return m_handle != 0 ? m_selection : 0; }

// An index out of range clears the selection. No command is sent, so the events handler does not
// hear of changes made from code.
void CDropDownListWidgetBase::SetSelection(int index) {
  if (m_handle == 0) return;
  m_selection = index >= 0 && index < static_cast<int>(m_items.size()) ? index : -1;
  if (IsListOpen()) SetHighlight(m_selection);
  CWidgetRoot::InvalidateAll();
}

void CDropDownListWidgetBase::ResetContent() {
  if (m_handle == 0) return;
  m_items.clear();
  m_selection = m_highlight = -1;
  if (IsListOpen()) m_view->Repaint();
  CWidgetRoot::InvalidateAll();
}

void CDropDownListWidgetBase::InitStorage(int items, int) {
  if (m_handle != 0 && items > 0) m_items.reserve(static_cast<std::size_t>(items));
}

void CDropDownListWidgetBase::SetFont(const Graphics::IFont& font) { StoreFont(&font); }

// Hiding stops the painting through m_redraw and closes an open list as a cancel, since the pop-up
// is a window of its own.
void CDropDownListWidgetBase::Show(bool show) {
  if (m_handle != 0) {
    m_redraw = show;
    if (show) Repaint();
  }
  if (!show && IsListOpen()) CloseList(-1);
  CControlWidget::Show(show);
}

bool CDropDownListWidgetBase::CreateOwnedByWidget(IObject* parent) {
  m_items.clear();
  m_selection = m_highlight = -1;
  CreateControlWindow(parent);
  // A hidden list does not paint.
  m_redraw = m_shown;
  return m_handle != 0;
}

void CDropDownListWidgetBase::HandleNativeEvent(INativeEvent& event) {
  // A handler called below may destroy the list, so this copy is tested before members are used
  // again.
  const std::shared_ptr<bool> alive = m_alive;
  if (event.GetMessage() == kReflectedCommand) {
    switch (CommandCode(event.GetWParam())) {
      case Notification::SelectionChange:
        GetEventsHandler()->OnSelectionChanged(GetSelection());
        break;
      case Notification::SelectionEndOk:
        GetEventsHandler()->OnSelectionEndOk();
        break;
      case Notification::SelectionEndCancel:
        GetEventsHandler()->OnSelectionEndCancel();
        break;
      default:
        break;
    }
    if (!*alive) return;
  }
  if (event.GetMessage() == Message::KillFocus && IsListOpen()) CloseList(-1);
  if (*alive) CControlWidget::HandleNativeEvent(event);
}

// ---------------------------------------------------------------- the control

void CDropDownListWidgetBase::SetHighlight(int index) {
  if (index == m_highlight) return;
  m_highlight = index;
  if (index >= 0) m_view->Reveal(index);
  m_view->Repaint();
}

void CDropDownListWidgetBase::OpenList() {
  if (IsListOpen() || m_handle == 0 || m_items.empty()) return;
  const Core::C2DSize size = GetSize();
  const int rows = std::min(kVisibleItems, static_cast<int>(m_items.size()));
  // Twelve items of 19 pixels give 8 * 19 + 2 = 154. On a screen ending at 1080, a field from 977
  // to 1000 has no room for that below, so the list starts at 977 - 154 = 823.
  const int height = rows * GetItemHeight() + 2;
  Core::C2DPoint at = NativeClientToScreen(m_handle, {0, size.height});
  const Core::C2DRectangle screen = GetVirtualScreen();
  // Above the field when it does not fit below it.
  if (at.y + height > screen.y + screen.height) at.y = NativeClientToScreen(m_handle, {0, 0}).y - height;
  m_highlight = m_selection;
  const Core::C2DRectangle rect{at.x, at.y, size.width, height};
  if (!m_popup->Open(GetWindow(), rect, true)) return;
  m_view->SetPosition({0, 0});
  // The size must be set before Reveal, which derives the row count from it. Reveal is needed even
  // with no selection, because m_first still holds the scroll position of the previous opening.
  m_view->SetSize({rect.width, rect.height});
  m_view->CreateInWindow(m_popup.get());
  m_view->Reveal(std::max(m_selection, 0));
  Repaint();
}

void CDropDownListWidgetBase::CloseList(int choice) {
  if (!IsListOpen()) return;
  // Must be set before Close, because OnListDismissed reads it. Only the sign of choice counts;
  // the item is taken from m_highlight.
  m_choosing = choice >= 0;
  m_popup->Close();
}

void CDropDownListWidgetBase::OnListDismissed() {
  // State is copied and reset before a command is sent, so a handler that opens the list again
  // does not meet leftovers. A dismissal that did not come through CloseList finds m_choosing
  // false and counts as a cancel.
  const bool chosen = m_choosing;
  const int choice = m_highlight;
  m_choosing = false;
  m_highlight = -1;
  Repaint();
  if (m_handle == 0) return;
  const std::shared_ptr<bool> alive = m_alive;
  if (!chosen || choice < 0) {
    SendCommandNotification(m_handle, Notification::SelectionEndCancel);
    return;
  }
  // Stored before the commands, so the handler already reads the new selection. Both are sent even
  // when the same item is chosen again.
  m_selection = choice;
  SendCommandNotification(m_handle, Notification::SelectionEndOk);
  if (*alive) SendCommandNotification(m_handle, Notification::SelectionChange);
}

// Clamps to the items and notifies only on a real change: with 5 items and the last selected, Down
// asks for 5, is clamped to 4 and ends quietly.
void CDropDownListWidgetBase::MoveSelection(int to) {
  if (m_items.empty()) return;
  to = std::clamp(to, 0, static_cast<int>(m_items.size()) - 1);
  if (to == m_selection) return;
  m_selection = to;
  Repaint();
  SendCommandNotification(m_handle, Notification::SelectionChange);
}

bool CDropDownListWidgetBase::ListKey(std::uintptr_t keysym) {
  const int last = static_cast<int>(m_items.size()) - 1;
  // With nothing highlighted this is -1, so Up and Down both land on item 0, and Enter cancels.
  const int at = m_highlight;
  switch (TranslateKeySym(keysym)) {
    case Key::ArrowUp:
      SetHighlight(std::max(at - 1, 0));
      return true;
    case Key::ArrowDown:
      SetHighlight(std::min(at + 1, last));
      return true;
    case Key::PgUp:
      SetHighlight(std::max(at - kVisibleItems, 0));
      return true;
    case Key::PgDn:
      SetHighlight(std::min(at + kVisibleItems, last));
      return true;
    case Key::Enter:
    case Key::Space:
      CloseList(m_highlight);
      return true;
    default:
      break;
  }
  if (keysym == kKeysymHome) SetHighlight(0);
  if (keysym == kKeysymEnd) SetHighlight(last);
  if (keysym == kKeysymF4) CloseList(-1);
  // Other keys are swallowed too, so they do not reach the field's default handling while the list
  // is open.
  return true;
}

bool CDropDownListWidgetBase::ControlProc(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::GetDlgCode:
      // Every key but Tab, Enter and Escape, which stay the window's.
      event.SetResult(DialogCode::WantArrows | DialogCode::HasSetSel);
      return true;
    case Message::LButtonDown:
    case kLButtonDoubleClick:
      if (IsListOpen())
        CloseList(-1);
      else
        OpenList();
      return true;
    case Message::KeyDown: {
      const std::uintptr_t keysym = event.GetWParam();
      const int key = TranslateKeySym(keysym);
      const bool alt = KeyModifier(event, Modifier::Alt);
      if (IsListOpen()) return ListKey(keysym);
      if (keysym == static_cast<std::uintptr_t>(kKeysymF4) || (alt && key == Key::ArrowDown)) {
        OpenList();
      } else if (key == Key::ArrowUp || key == Key::ArrowLeft) {
        MoveSelection(m_selection < 0 ? 0 : m_selection - 1);
      } else if (key == Key::ArrowDown || key == Key::ArrowRight) {
        MoveSelection(m_selection + 1);
      } else if (key == Key::PgUp || keysym == static_cast<std::uintptr_t>(kKeysymHome)) {
        MoveSelection(key == Key::PgUp ? m_selection - kVisibleItems : 0);
      } else if (key == Key::PgDn || keysym == static_cast<std::uintptr_t>(kKeysymEnd)) {
        // Going past either end is left to the clamp in MoveSelection: from item 2, PgUp asks for
        // -6 and gets 0, and End asks for the item count and gets the last item.
        MoveSelection(key == Key::PgDn ? m_selection + kVisibleItems : static_cast<int>(m_items.size()));
      }
      return true;
    }
    default:
      return false;
  }
}

void CDropDownListWidgetBase::Paint(cairo_t* cr, Core::C2DSize size) {
  if (!m_redraw) return;
  const bool enabled = IsEnabled();
  const Core::C2DRectangle all{0, 0, size.width, size.height};
  FillRect(cr, all,
           !enabled                  ? Palette::DisabledFace
           : IsHot() || IsListOpen() ? Palette::FaceHover
                                     : Palette::Face);
  FrameRect(cr, all,
            enabled && (IsHot() || HasFocus() || IsListOpen()) ? Palette::BorderActive : Palette::Border);
  // A narrow field gives the arrow at most a third: at scale one a width of 75 yields 17 and a
  // width of 30 yields 10.
  const int arrow = std::min(ScaledPixels(17), size.width / 3);
  DrawArrow(cr, {size.width - arrow - 1, 0, arrow, size.height}, 0,
            enabled ? Palette::WindowText : Palette::DisabledText);
  const Graphics::IFont* font = GetControlFont();
  SelectControlFont(cr, font);
  // The clip keeps long text off the arrow; restoring it lets the focus mark below draw unclipped.
  cairo_save(cr);
  cairo_rectangle(cr, 2, 0, std::max(0, size.width - arrow - 4), size.height);
  cairo_clip(cr);
  if (m_selection >= 0 && m_selection < static_cast<int>(m_items.size())) {
    const std::string& text = m_items[static_cast<std::size_t>(m_selection)];
    if (HasFocus() && !IsListOpen()) {
      FillRect(cr, {3, 3, size.width - arrow - 6, size.height - 6}, Palette::Selection);
      ShowText(cr, text, ScaledPixels(5), CenteredBaseline(font, 0, size.height), Palette::SelectionText);
    } else {
      ShowText(cr, text, ScaledPixels(5), CenteredBaseline(font, 0, size.height),
               enabled ? Palette::WindowText : Palette::DisabledText);
    }
  }
  cairo_restore(cr);
  if (HasFocus()) DrawFocusMark(cr, {2, 2, size.width - arrow - 4, size.height - 4}, 0);
}

// ---------------------------------------------------------------- the plain list

CDropDownList::CDropDownList() = default;

// The base destructor calls Destroy as well, but by then this class's part of the object is gone.
CDropDownList::~CDropDownList() {
  // Before the handler goes: nothing may reach it from the window's end.
  Destroy();
}

}  // namespace Wexel::GUI::Widgets
