// The tab widget: a strip of tabs along its top, each standing for a page widget;
// only the page of the selected tab is shown, and a page is created the first time
// its tab is selected. The owner places and sizes the pages.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "gui/controls/ControlWidget.h"

namespace Wexel::Graphics {
class IBitmap;
}

namespace Wexel::GUI::Widgets {

class CTabWidget : public CControlWidget {
 public:
  CTabWidget();
  ~CTabWidget() override;

  // Appends a tab (the icon is copied at 16 x 16; null: none) and its page; with
  // ownership 1 the tab widget destroys the page when it lets it go.
  void AddPage(IWidget* page, const char* title, int ownership, Graphics::IBitmap* icon);
  int GetCurrentPage();
  void SetCurrentPage(int index);
  void RemoveAllPages();
  int GetPageCount() const noexcept { return m_pageCount; }
  // The strip's height: pages are usually placed below it.
  int GetStripHeight() const;

  bool CreateOwnedByWidget(IObject* parent) override;
  void HandleNativeEvent(INativeEvent& event) override;

 protected:
  void Paint(cairo_t* cr, Core::C2DSize size) override;
  bool ControlProc(INativeEvent& event) override;

 private:
  struct Tab {
    std::string title;
    cairo_surface_t* icon = nullptr;
  };
  struct Page {
    IWidget* widget;
    int ownership;
  };

  void ShowCurrentPage();
  void HideSelectedPage();
  // The control's selection (TCM_SETCURSEL); returns the previous one, -1 for none
  // or an index out of range.
  int SelectTab(int index);
  // The user picks a tab: changing, select, changed.
  void ChooseTab(int index);
  Core::C2DRectangle TabRect(int index);
  int TabAt(const Core::C2DPoint& point);

  int m_pageCount = 0;
  std::vector<Page> m_pages;
  int m_currentPage = -1;
  // The control's own state.
  std::vector<Tab> m_tabs;
  int m_selection = -1;
};

}  // namespace Wexel::GUI::Widgets
