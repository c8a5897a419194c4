/*
 * Shows one page at a time below a strip of tabs that it measures and draws itself. Tabs and pages
 * are two parallel lists under the same index. A click or arrow key goes to ChooseTab, which sends
 * one notification before and one after the selection changes; HandleNativeEvent answers their
 * reflected form by hiding the old page and showing the new one. SetCurrentPage does the same
 * switch directly, without notifications. While there is a window the selection decides the
 * current page; before that, m_currentPage remembers it for the creation.
 */
#include "gui/controls/TabWidget.h"

#include "gui/controls/ControlDrawing.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

namespace {
constexpr int kIconSize = 16;
constexpr int kTabPadding = 8;

// Returns a copy of 16 by 16 pixels that the caller must destroy, so the tab doesn't depend on the
// bitmap afterwards. Each axis is scaled on its own: a bitmap of 32 by 64 is scaled by 0.5 and
// 0.25. An empty bitmap gives null, which means no icon and avoids a division by zero.
cairo_surface_t* CopyIcon(Graphics::IBitmap& bitmap) {
  const Core::C2DSize size = bitmap.GetSize();
  if (size.width <= 0 || size.height <= 0) return nullptr;
  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
  cairo_t* cr = cairo_create(icon);
  {
    // The block ends the wrapper's life before the context it draws on is destroyed.
    Graphics::CairoDrawSurface surface(cr);
    surface.GetTransform().Scale(double(kIconSize) / size.width, double(kIconSize) / size.height);
    surface.GetSource().SetBitmap(bitmap, 0, 0, Graphics::kExtendPad, Graphics::kFilterGood);
    surface.Paint();
  }
  cairo_destroy(cr);
  return icon;
}
}  // namespace

CTabWidget::CTabWidget() { SetSize({200, 200}); }

CTabWidget::~CTabWidget() { RemoveAllPages(); }

int CTabWidget::GetStripHeight() const {
  const TextMetrics m = GetTextMetrics(GetControlFont());
  // The taller of icon and text sets the height. At scale one, an ascent of 12 and a descent of 4
  // give 16 + 8 = 24, which beats 16 + 6 = 22.
  return std::max(ScaledPixels(kIconSize + 6),
                  static_cast<int>(m.ascent + m.descent + 0.5) + ScaledPixels(8));
}

bool CTabWidget::CreateOwnedByWidget(IObject* parent) {
  CreateControlWindow(parent);
  if (m_handle == 0) return false;
  // Applies the page chosen before the window existed.
  SetCurrentPage(m_currentPage);
  return true;
}

void CTabWidget::AddPage(IWidget* page, const char* title, int ownership, Graphics::IBitmap* icon) {
  Tab tab;
  tab.title = title != nullptr ? title : "";
  if (icon != nullptr) tab.icon = CopyIcon(*icon);
  m_tabs.push_back(tab);
  // The control selects the first tab it gets.
  if (m_handle != 0 && m_selection < 0) m_selection = 0;
  m_pages.push_back({page, ownership});
  if (m_handle != 0) m_currentPage = m_selection;
  // m_pageCount isn't raised yet, so here it is the index of the new page. That page is shown if
  // it is the current one and hidden otherwise, so that it doesn't cover the current page.
  if (m_currentPage == m_pageCount)
    ShowCurrentPage();
  else if (page != nullptr)
    page->Show(false);
  ++m_pageCount;
  Repaint();
}

int CTabWidget::GetCurrentPage() {
  if (m_handle != 0) m_currentPage = m_selection;
  return m_currentPage;
}

// Changes the selection without touching pages or sending notifications. An index of -1 clears it.
// The result is the previous selection, and -1 if there was none or the index is out of range.
int CTabWidget::SelectTab(int index) {
  if (index < -1 || index >= static_cast<int>(m_tabs.size())) return -1;
  const int previous = m_selection;
  m_selection = index;
  Repaint();
  return previous;
}

void CTabWidget::SetCurrentPage(int index) {
  // Stored even without a window, for use at creation. With one, a bad index doesn't stick: with
  // three tabs and tab 1 selected, index 7 hides nothing, and ShowCurrentPage sets m_currentPage
  // back to 1.
  m_currentPage = index;
  if (m_handle == 0) return;
  const int previous = SelectTab(index);
  if (previous != -1 && previous != index && previous < static_cast<int>(m_pages.size()) &&
      m_pages[previous].widget != nullptr)
    m_pages[previous].widget->Show(false);
  ShowCurrentPage();
}

void CTabWidget::ShowCurrentPage() {
  if (m_handle != 0) m_currentPage = m_selection;
  if (m_currentPage < 0 || m_currentPage >= static_cast<int>(m_pages.size())) return;
  IWidget* page = m_pages[m_currentPage].widget;
  if (page == nullptr) return;
  // A page gets its window only when it is first shown.
  if (!page->IsCreated())
    if (auto* create = dynamic_cast<IChildCreate*>(page)) create->CreateOwnedByWidget(this);
  page->Show(true);
}

void CTabWidget::HideSelectedPage() {
  const int current = GetCurrentPage();
  if (current >= 0 && current < static_cast<int>(m_pages.size()) && m_pages[current].widget != nullptr)
    m_pages[current].widget->Show(false);
}

void CTabWidget::RemoveAllPages() {
  for (Tab& tab : m_tabs)
    if (tab.icon != nullptr) cairo_surface_destroy(tab.icon);
  m_tabs.clear();
  m_selection = -1;
  m_pageCount = 0;
  // The list is emptied before the pages are deleted, so code that runs in a page's destructor
  // finds no pages here. Only pages with ownership 1 are deleted.
  std::vector<Page> pages;
  pages.swap(m_pages);
  for (Page& page : pages)
    if (page.ownership == 1) delete page.widget;
  Repaint();
}

void CTabWidget::HandleNativeEvent(INativeEvent& event) {
  if (event.GetMessage() == kReflectedNotify) {
    // The cast through a signed type lets a negative code keep its value.
    const auto code = static_cast<int>(static_cast<std::intptr_t>(event.GetWParam()));
    if (code == Notification::TabSelectionChanging || code == Notification::TabSelectionChange) {
      // At the changing notification the selection is still the old tab, at the change it is the
      // new one, so both helpers can work on the current selection.
      if (code == Notification::TabSelectionChanging)
        HideSelectedPage();
      else
        ShowCurrentPage();
      event.SetResult(0);
      return;
    }
  }
  CControlWidget::HandleNativeEvent(event);
}

// ---------------------------------------------------------------- the control

Core::C2DRectangle CTabWidget::TabRect(int index) {
  // Finds a tab by adding up the widths before it. At scale one a title 40 wide takes 40 + 2 * 8 =
  // 56, or 76 with an icon; the first tab starts at 2 and the next one at 58. An unknown index
  // gives an empty rectangle.
  const int height = GetStripHeight(), top = ScaledPixels(2);
  int x = top;
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    const int width = static_cast<int>(MeasureText(GetControlFont(), m_tabs[i].title) + 0.5) +
                      2 * ScaledPixels(kTabPadding) +
                      (m_tabs[i].icon != nullptr ? ScaledPixels(kIconSize + 4) : 0);
    if (i == index) return {x, top, width, height - top};
    x += width;
  }
  return {};
}

int CTabWidget::TabAt(const Core::C2DPoint& p) {
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i)
    if (Inside(TabRect(i), p)) return i;
  return -1;
}

void CTabWidget::ChooseTab(int index) {
  // Also drops the -1 that TabAt returns for a click beside the tabs, and a click on the selected
  // tab.
  if (index < 0 || index >= static_cast<int>(m_tabs.size()) || index == m_selection) return;
  const std::shared_ptr<bool> alive = m_alive;
  SendTabNotification(m_handle, Notification::TabSelectionChanging);
  // A handler may have destroyed the widget. If it only removed tabs, SelectTab checks the index
  // again.
  if (!*alive) return;
  SelectTab(index);
  SendTabNotification(m_handle, Notification::TabSelectionChange);
}

bool CTabWidget::ControlProc(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::GetDlgCode:
      // Asks for the arrow keys, which dialog navigation would otherwise use to move the focus.
      event.SetResult(DialogCode::WantArrows);
      return true;
    case Message::LButtonDown:
    case kLButtonDoubleClick:
      ChooseTab(TabAt(PointOf(event)));
      return true;
    case Message::KeyDown: {
      const int key = TranslateKeySym(event.GetWParam());
      const int count = static_cast<int>(m_tabs.size());
      // Wraps at both ends: with three tabs, left from tab 0 gives (0 + 3 - 1) % 3 = 2 and right
      // from tab 2 gives 0. With no selection, left goes to the last tab and right to the first.
      if (count > 0 && key == Key::ArrowLeft) ChooseTab((std::max(m_selection, 0) + count - 1) % count);
      if (count > 0 && key == Key::ArrowRight) ChooseTab((m_selection + 1) % count);
      return true;
    }
    default:
      return false;
  }
}

void CTabWidget::Paint(cairo_t* cr, Core::C2DSize size) {
  const int strip = GetStripHeight();
  const bool enabled = IsEnabled();
  FillRect(cr, {0, strip, size.width, size.height - strip}, Palette::Window);
  FrameRect(cr, {0, strip - 1, size.width, size.height - strip + 1}, Palette::Border);
  const Graphics::IFont* font = GetControlFont();
  SelectControlFont(cr, font);
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    Core::C2DRectangle r = TabRect(i);
    const bool selected = i == m_selection;
    const int grow = ScaledPixels(2);
    // The selected tab grows to the sides, upwards and one pixel into the page area. With a strip
    // of 24 at scale one, {2, 2, 56, 22} becomes {0, 0, 60, 25}.
    if (selected) r = {r.x - grow, r.y - grow, r.width + 2 * grow, r.height + grow + 1};
    FillRect(cr, r, selected ? Palette::Window : Palette::Face);
    SetColor(cr, Palette::Border);
    cairo_set_line_width(cr, 1);
    // The half pixels centre the line on whole pixels, which keeps it sharp. The outline stays
    // open at the bottom, towards the page.
    cairo_move_to(cr, r.x + 0.5, r.y + r.height);
    cairo_line_to(cr, r.x + 0.5, r.y + 0.5);
    cairo_line_to(cr, r.x + r.width - 0.5, r.y + 0.5);
    cairo_line_to(cr, r.x + r.width - 0.5, r.y + r.height);
    cairo_stroke(cr);
    // Adding the growth back keeps the title from moving sideways when its tab is selected.
    int x = r.x + ScaledPixels(kTabPadding) + (selected ? grow : 0);
    if (m_tabs[i].icon != nullptr) {
      // The icon is kept at scale one and drawn at the display scale.
      const int icon = ScaledPixels(kIconSize);
      cairo_save(cr);
      cairo_translate(cr, x, r.y + (r.height - icon) / 2);
      cairo_scale(cr, double(icon) / kIconSize, double(icon) / kIconSize);
      cairo_set_source_surface(cr, m_tabs[i].icon, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      x += icon + ScaledPixels(4);
    }
    ShowText(cr, m_tabs[i].title, x, CenteredBaseline(font, r.y, r.height),
             enabled ? Palette::WindowText : Palette::DisabledText);
    if (selected && HasFocus()) DrawFocusMark(cr, r, ScaledPixels(3));
  }
}

}  // namespace Wexel::GUI::Widgets
