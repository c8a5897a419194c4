// The scrollable pane: shows one content widget and scrolls it with its own scroll
// bars, the keyboard (arrows, page up and down) and the mouse wheel. The scroll
// bars follow the content's size; the bars' area is not part of the client area.
#pragma once

#include "core/Command.h"
#include "core/Ownership.h"
#include "gui/controls/ControlWidget.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/lightwidgets/InputTargets.h"

namespace Wexel::GUI::Widgets {

// Scroll requests (the low word of a scroll message's wParam; thumb positions in
// the high word).
namespace Scroll {
constexpr std::uint32_t HorizontalMessage = 0x0114;
constexpr std::uint32_t VerticalMessage = 0x0115;
constexpr int LineBack = 0, LineForward = 1, PageBack = 2, PageForward = 3, ThumbPosition = 4, ThumbTrack = 5,
              Top = 6, Bottom = 7, EndScroll = 8;
}  // namespace Scroll

struct ScrollInfo {
  int minimum = 0, maximum = 0, page = 0, position = 0, trackPosition = 0;
  // The largest position: maximum - page + 1, never below the minimum.
  int Largest() const noexcept;
  // Stores the position clamped into minimum .. Largest().
  void SetPosition(int position) noexcept;
};

// One bar of a pane: arrows, track and thumb; it sends scroll messages to the pane.
class CScrollBar : public CControlWidget {
 public:
  CScrollBar(ScrollInfo& info, bool vertical);
  // The bar's width (17 at scale one) at the display scale.
  static int Thickness();

 protected:
  void Paint(cairo_t* cr, Core::C2DSize size) override;
  bool ControlProc(INativeEvent& event) override;

 private:
  void Request(int code, int position = 0);
  int Length();
  // The thumb's start and length along the bar (length 0: no thumb).
  void Thumb(int& start, int& length);
  int Along(const Core::C2DPoint& p) const { return m_vertical ? p.y : p.x; }

  ScrollInfo& m_info;
  bool m_vertical;
  bool m_dragging = false;
  int m_grip = 0;
};

class CScrollablePane : public CWidget {
 public:
  CScrollablePane();
  ~CScrollablePane() override;

  // Replaces the content (destroying an owned previous one); null: none.
  void SetContent(IWidget* content, int ownership);
  IWidget* GetContent() const noexcept { return m_content.Get(); }
  void SetHorizontalStep(int pixels) noexcept { m_horizontalStep = pixels; }
  void SetVerticalStep(int pixels) noexcept { m_verticalStep = pixels; }
  void ScrollHorizontally(int steps);
  void ScrollVertically(int steps);
  void ShowHorizontalScrollBar(bool show);
  void ShowVerticalScrollBar(bool show);
  bool HasHorizontalScrollBar() const noexcept { return m_horizontalBarShown; }
  bool HasVerticalScrollBar() const noexcept { return m_verticalBarShown; }
  const ScrollInfo& GetHorizontalInfo() const noexcept { return m_horizontal; }
  const ScrollInfo& GetVerticalInfo() const noexcept { return m_vertical; }

  bool CreateOwnedByWidget(IObject* parent) override;
  void HandleNativeEvent(INativeEvent& event) override;
  Graphics::I2DGraphics* GetGraphics() override { return &m_background; }
  IMouseTarget* GetMouseTarget() override { return &m_mouse; }
  IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboard; }
  // The size less the shown bars.
  Core::C2DSize GetClientSize() override;

 private:
  class CPaneMouseTarget : public CMouseTarget {
   public:
    CPaneMouseTarget(CScrollablePane& pane, IMouseTarget* inner) : CMouseTarget(inner), m_pane(pane) {}
    void OnMouseWheel(const IMouseWheelEvent& e) override;

   private:
    CScrollablePane& m_pane;
  };
  class CPaneKeyboardTarget : public CKeyboardTarget {
   public:
    CPaneKeyboardTarget(CScrollablePane& pane, IKeyboardTarget* inner)
        : CKeyboardTarget(inner), m_pane(pane) {}
    bool HandlesKey(const IKeyEvent& e) override;
    void OnKeyDown(const IKeyEvent& e) override;

   private:
    CScrollablePane& m_pane;
  };

  void UpdateScrollRanges();
  void SetRanges(Core::C2DSize client);
  void HandleScroll(bool vertical, int code);
  // Sets the position and moves the children by the change.
  void ScrollTo(bool vertical, int position);
  void PlaceBars();
  void CreateContent();

  CPaneMouseTarget m_mouse{*this, CWidget::GetMouseTarget()};
  CPaneKeyboardTarget m_keyboard{*this, CWidget::GetKeyboardTarget()};
  Graphics::CColorDrawer m_background;
  Core::C2DSize m_contentSize;
  int m_horizontalStep = 1, m_verticalStep = 1;
  Core::TOwnership<IWidget> m_content;
  Core::TCommand<CScrollablePane> m_contentListener{this, &CScrollablePane::UpdateScrollRanges};
  ScrollInfo m_horizontal, m_vertical;
  bool m_horizontalBarShown = false, m_verticalBarShown = false;
  CScrollBar m_horizontalBar{m_horizontal, false};
  CScrollBar m_verticalBar{m_vertical, true};
};

}  // namespace Wexel::GUI::Widgets
