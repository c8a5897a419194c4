/*
 * Scrolls a content widget by moving the pane's native child windows, while two bars draw the
 * position and turn mouse input into scroll messages. Each bar shares one ScrollInfo with the pane
 * by reference: the pane sets range and position, the bar lays out its thumb from them and writes
 * only the track position. Bar messages pass through HandleNativeEvent and HandleScroll to
 * ScrollTo, where keys and the wheel arrive without a message. Size changes end in SetRanges,
 * which clamps the positions and shifts the children to match. A shown bar shrinks the client
 * size, so the shown flags must be set before bars are placed and ranges computed.
 */
#include "gui/controls/ScrollablePane.h"

#include <algorithm>

#include "gui/controls/ControlDrawing.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

// ---------------------------------------------------------------- scroll info

int ScrollInfo::Largest() const noexcept { return std::max(minimum, maximum - std::max(page, 0) + 1); }

// Largest() is never below the minimum, so the clamp bounds are always in order. With 0 to 500 and
// a page of 200, Largest() is 301, and a request for 400 stores 301.
void ScrollInfo::SetPosition(int p) noexcept { position = std::clamp(p, minimum, Largest()); }

// ---------------------------------------------------------------- the bar

CScrollBar::CScrollBar(ScrollInfo& info, bool vertical) : m_info(info), m_vertical(vertical) {
  // A click on a bar must not take the focus away from the widget that has it, so the bar neither
  // accepts focus nor joins the tab order.
  m_tabStop = false;
  SetAcceptFocus(false);
  SetSize({Thickness(), Thickness()});
}

int CScrollBar::Thickness() { return ScaledPixels(17); }

int CScrollBar::Length() {
  const Core::C2DSize size = GetSize();
  return m_vertical ? size.height : size.width;
}

// Maps the page to a length and the position to an offset on the track between the two arrows. At
// scale one, a bar of 234 has a track of 200; with a range of 0 to 399 and a page of 100 the thumb
// is 200 * 100 / 400 = 50 long, and position 150 of 300 starts it at 17 + 150 * 150 / 300 = 92.
// The products use long long so that large contents don't overflow int.
void CScrollBar::Thumb(int& start, int& length) {
  const int track = Length() - 2 * Thickness();
  const int range = m_info.maximum - m_info.minimum + 1;
  start = Thickness();
  length = 0;
  // No thumb if the arrows fill the bar, there is no page, or the page covers the whole range.
  if (track <= 0 || m_info.page <= 0 || m_info.page >= range) return;
  length = std::max(ScaledPixels(8), static_cast<int>(static_cast<long long>(track) * m_info.page / range));
  length = std::min(length, track);
  const int span = m_info.Largest() - m_info.minimum;
  // During a drag the thumb follows the pointer's track position, not the position the pane has
  // stored.
  const int position = m_dragging ? m_info.trackPosition : m_info.position;
  if (span > 0)
    start += static_cast<int>(static_cast<long long>(track - length) * (position - m_info.minimum) / span);
}

// Packs the code into the low word and the position into the high word: code 5 with position 75
// gives 0x004B0005. A bar without a parent window sends nothing.
void CScrollBar::Request(int code, int position) {
  const NativeHandle pane = GetParentIfChild(m_handle);
  if (pane == 0) return;
  const std::uintptr_t wParam =
      static_cast<std::uintptr_t>(code & 0xFFFF) | (static_cast<std::uintptr_t>(position & 0xFFFF) << 16);
  SendToNativeWindow(pane, m_vertical ? Scroll::VerticalMessage : Scroll::HorizontalMessage, wParam,
                     static_cast<std::intptr_t>(m_handle));
}

bool CScrollBar::ControlProc(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::LButtonDown:
    // A double click counts as another press, so fast clicking on an arrow scrolls at each click.
    case kLButtonDoubleClick: {
      const int at = Along(PointOf(event));
      int start = 0, length = 0;
      Thumb(start, length);
      // The arrows are tested first and work even without a thumb; the track regions need one,
      // since with length 0 there is nothing to be before or after.
      if (at < Thickness()) {
        Request(Scroll::LineBack);
      } else if (at >= Length() - Thickness()) {
        Request(Scroll::LineForward);
      } else if (length > 0 && at < start) {
        Request(Scroll::PageBack);
      } else if (length > 0 && at >= start + length) {
        Request(Scroll::PageForward);
      } else if (length > 0) {
        m_dragging = true;
        // The grip is the distance from the thumb's start to the pointer, kept so that the thumb
        // doesn't jump under the pointer at the first move.
        m_grip = at - start;
        // Thumb() reads the track position from now on, so it has to start at the current
        // position.
        m_info.trackPosition = m_info.position;
      }
      return true;
    }
    case Message::MouseMove: {
      if (!m_dragging) return false;
      int start = 0, length = 0;
      Thumb(start, length);
      const int track = Length() - 2 * Thickness() - length;
      const int span = m_info.Largest() - m_info.minimum;
      const int offset = std::clamp(Along(PointOf(event)) - m_grip - Thickness(), 0, std::max(track, 0));
      // The inverse of the mapping in Thumb(), rounded to the nearest position. With the thumb of
      // 50 on the track of 200, a pointer at 100 and a grip of 8 give offset 100 - 8 - 17 = 75,
      // and (75 * 300 + 75) / 150 = 150. A thumb that fills the track yields the minimum.
      const int position =
          m_info.minimum +
          (track > 0 ? static_cast<int>((static_cast<long long>(offset) * span + track / 2) / track) : 0);
      // Moves that stay on the same position send nothing to the pane.
      if (position != m_info.trackPosition) {
        m_info.trackPosition = position;
        Request(Scroll::ThumbTrack, position);
      }
      return true;
    }
    case Message::LButtonUp:
      if (m_dragging) {
        // Cleared before the requests, so that any painting from here on uses the stored position
        // again. The pane has already followed the ThumbTrack requests; the two codes sent here
        // leave its position alone.
        m_dragging = false;
        Request(Scroll::ThumbPosition, m_info.trackPosition);
        Request(Scroll::EndScroll);
        Repaint();
      }
      return true;
    default:
      return false;
  }
}

void CScrollBar::Paint(cairo_t* cr, Core::C2DSize size) {
  FillRect(cr, {0, 0, size.width, size.height}, Palette::Track);
  int start = 0, length = 0;
  Thumb(start, length);
  // Without a thumb there is nothing to scroll, so the arrows are greyed as on a disabled bar.
  const bool usable = length > 0 && IsEnabled();
  const Graphics::CRGBColor arrow = usable ? Palette::WindowText : Palette::DisabledText;
  const int t = Thickness(), inset = ScaledPixels(2);
  if (m_vertical) {
    DrawArrow(cr, {0, 0, size.width, t}, 1, arrow);
    DrawArrow(cr, {0, size.height - t, size.width, t}, 0, arrow);
    if (length > 0) FillRect(cr, {inset, start, size.width - 2 * inset, length}, Palette::Thumb);
  } else {
    DrawArrow(cr, {0, 0, t, size.height}, 2, arrow);
    DrawArrow(cr, {size.width - t, 0, t, size.height}, 3, arrow);
    if (length > 0) FillRect(cr, {start, inset, length, size.height - 2 * inset}, Palette::Thumb);
  }
}

// ---------------------------------------------------------------- the pane

CScrollablePane::CScrollablePane() : m_background(Graphics::CRGBColor{255, 255, 255}, true) {}

// Done in the body because SetContent ends up invalidating the bars, which are members and must
// still exist; it also takes the listener off a content that may outlive the pane.
CScrollablePane::~CScrollablePane() { SetContent(nullptr, 0); }

Core::C2DSize CScrollablePane::GetClientSize() {
  const Core::C2DSize size = GetSize();
  return {std::max(0, size.width - (m_verticalBarShown ? CScrollBar::Thickness() : 0)),
          std::max(0, size.height - (m_horizontalBarShown ? CScrollBar::Thickness() : 0))};
}

// Does nothing until both the content and the pane's window exist. SetContent and
// CreateOwnedByWidget both call it, so whichever comes second does the work.
void CScrollablePane::CreateContent() {
  IWidget* content = m_content.Get();
  if (content == nullptr || m_handle == 0) return;
  if (!content->IsCreated()) {
    if (auto* create = dynamic_cast<IChildCreate*>(content)) create->CreateOwnedByWidget(this);
  } else {
    // A content that already has a window is moved under this pane instead of being created again.
    content->SetParentWidget(this);
  }
  // The bars stay above the content.
  m_horizontalBar.BringToFront();
  m_verticalBar.BringToFront();
}

void CScrollablePane::SetContent(IWidget* content, int ownership) {
  // The listener comes off first, since SetObject may destroy the old content.
  if (IWidget* old = m_content.Get()) old->GetSizeEvents().RemoveListener(&m_contentListener);
  m_content.SetObject(content, ownership);
  // A new content starts at the top left.
  m_horizontal.position = m_vertical.position = 0;
  if (content != nullptr) {
    // Listening starts before creation, so a size change made while the window is created already
    // updates the ranges.
    content->GetSizeEvents().AddListener(&m_contentListener);
    CreateContent();
    content->SetPosition({0, 0});
  }
  UpdateScrollRanges();
}

// Recomputes both axes, with the client size as the page. If the content is 500 high and the
// client grows from 200 to 300 at position 301, the position drops to 201 and the children move
// down by 100. The bars are children too and are left in place.
void CScrollablePane::SetRanges(Core::C2DSize client) {
  const int oldV = m_vertical.position, oldH = m_horizontal.position;
  m_vertical.minimum = 0;
  m_vertical.maximum = m_contentSize.height;
  m_vertical.page = client.height;
  m_vertical.SetPosition(m_vertical.position);
  m_horizontal.minimum = 0;
  m_horizontal.maximum = m_contentSize.width;
  m_horizontal.page = client.width;
  m_horizontal.SetPosition(m_horizontal.position);
  // A position the new range no longer holds moves the content with it, so that the
  // bars and the picture agree.
  if (m_handle != 0 && (oldV != m_vertical.position || oldH != m_horizontal.position))
    for (NativeHandle child : GetVirtualChildren(m_handle))
      if (child != m_horizontalBar.GetHandle() && child != m_verticalBar.GetHandle())
        MoveNativeWindowBy(child, {oldH - m_horizontal.position, oldV - m_vertical.position});
  m_horizontalBar.InvalidateAll();
  m_verticalBar.InvalidateAll();
}

void CScrollablePane::UpdateScrollRanges() {
  IWidget* content = m_content.Get();
  const Core::C2DSize size = content != nullptr ? content->GetSize() : Core::C2DSize{0, 0};
  // An unchanged size needs no new ranges. The new size must be stored before SetRanges, which
  // reads it from the member.
  if (size == m_contentSize) return;
  m_contentSize = size;
  SetRanges(GetClientSize());
}

// Callers may pass any position, since it is clamped here. Children move against the scroll: going
// from 40 to 60 gives a delta of -20. If the clamped position is the old one, nothing moves or is
// redrawn.
void CScrollablePane::ScrollTo(bool vertical, int position) {
  ScrollInfo& info = vertical ? m_vertical : m_horizontal;
  const int old = info.position;
  info.SetPosition(position);
  if (info.position == old) return;
  const int delta = old - info.position;
  if (m_handle != 0) {
    for (NativeHandle child : GetVirtualChildren(m_handle))
      if (child != m_horizontalBar.GetHandle() && child != m_verticalBar.GetHandle())
        MoveNativeWindowBy(child, vertical ? Core::C2DPoint{0, delta} : Core::C2DPoint{delta, 0});
  }
  (vertical ? m_verticalBar : m_horizontalBar).InvalidateAll();
  UpdateNow();
}

// Turns a scroll code into a target position and leaves the limits to ScrollTo, so Bottom can
// simply ask for the maximum. Top and Bottom act on the vertical axis only; other codes, such as
// ThumbPosition and EndScroll, keep the position.
void CScrollablePane::HandleScroll(bool vertical, int code) {
  ScrollInfo& info = vertical ? m_vertical : m_horizontal;
  const int step = vertical ? m_verticalStep : m_horizontalStep;
  int position = info.position;
  switch (code) {
    case Scroll::LineBack:
      position -= step;
      break;
    case Scroll::LineForward:
      position += step;
      break;
    case Scroll::PageBack:
      position -= info.page;
      break;
    case Scroll::PageForward:
      position += info.page;
      break;
    case Scroll::ThumbTrack:
      position = info.trackPosition;
      break;
    case Scroll::Top:
      if (vertical) position = info.minimum;
      break;
    case Scroll::Bottom:
      if (vertical) position = info.maximum;
      break;
    default:
      break;
  }
  ScrollTo(vertical, position);
}

void CScrollablePane::ScrollHorizontally(int steps) {
  if (steps != 0) ScrollTo(false, m_horizontal.position + steps * m_horizontalStep);
}

void CScrollablePane::ScrollVertically(int steps) {
  if (steps != 0) ScrollTo(true, m_vertical.position + steps * m_verticalStep);
}

// The bars lie along the right and bottom edges of the client area. At scale one a pane of 200 by
// 100 with both bars has a client of 183 by 83, which leaves a free corner of 17 by 17.
void CScrollablePane::PlaceBars() {
  const Core::C2DSize size = GetSize(), client = GetClientSize();
  m_verticalBar.SetPosition({client.width, 0});
  m_verticalBar.SetSize({CScrollBar::Thickness(), client.height});
  m_verticalBar.Show(m_verticalBarShown);
  m_horizontalBar.SetPosition({0, client.height});
  m_horizontalBar.SetSize({client.width, CScrollBar::Thickness()});
  m_horizontalBar.Show(m_horizontalBarShown);
  (void)size;
}

void CScrollablePane::ShowHorizontalScrollBar(bool show) {
  if (show == m_horizontalBarShown) return;
  // The flag goes first because GetClientSize depends on it. This bar takes height from the
  // client, so the vertical page changes as well and SetRanges has to redo both axes.
  m_horizontalBarShown = show;
  PlaceBars();
  SetRanges(GetClientSize());
}

void CScrollablePane::ShowVerticalScrollBar(bool show) {
  if (show == m_verticalBarShown) return;
  m_verticalBarShown = show;
  PlaceBars();
  SetRanges(GetClientSize());
}

// The pane's own window comes first, as the bars and the content are created inside it. The bars
// precede the content so that CreateContent can raise them above it. Returns false if the parent
// is null or no widget, or if the window can't be created.
bool CScrollablePane::CreateOwnedByWidget(IObject* parent) {
  auto* widget = dynamic_cast<IWidget*>(parent);
  if (widget == nullptr || !CreateChildWindow(widget->GetHandle(), true, true, 0)) return false;
  PlaceBars();
  m_horizontalBar.CreateOwnedByWidget(this);
  m_verticalBar.CreateOwnedByWidget(this);
  CreateContent();
  SetRanges(GetClientSize());
  return true;
}

void CScrollablePane::HandleNativeEvent(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::Size: {
      // Handling the size may run code that destroys the pane. The copied pointer keeps the flag
      // readable afterwards, and no member may be touched once it is false.
      const std::shared_ptr<bool> alive = m_alive;
      CWidget::HandleNativeEvent(event);
      if (!*alive) return;
      PlaceBars();
      SetRanges(GetClientSize());
      event.SetResult(0);
      return;
    }
    case Scroll::HorizontalMessage:
    case Scroll::VerticalMessage: {
      const bool vertical = event.GetMessage() == Scroll::VerticalMessage;
      const int code = static_cast<int>(event.GetWParam() & 0xFFFF);
      // Only ThumbTrack carries a position to keep; it has to be stored before HandleScroll reads
      // it.
      if (code == Scroll::ThumbTrack)
        (vertical ? m_vertical : m_horizontal).trackPosition =
            static_cast<int>((event.GetWParam() >> 16) & 0xFFFF);
      HandleScroll(vertical, code);
      event.SetResult(0);
      return;
    }
    default:
      CWidget::HandleNativeEvent(event);
      return;
  }
}

void CScrollablePane::CPaneMouseTarget::OnMouseWheel(const IMouseWheelEvent& e) {
  // A positive wheel delta scrolls back towards the top, hence the minus sign. Without a vertical
  // bar the event goes on to the base target.
  if (m_pane.m_verticalBarShown)
    m_pane.ScrollVertically(-e.GetWheelDelta());
  else
    CMouseTarget::OnMouseWheel(e);
}

// Claims the scrolling keys only while the bar of their axis is shown, so that otherwise the base
// target decides. OnKeyDown doesn't check the bars again and relies on this answer.
bool CScrollablePane::CPaneKeyboardTarget::HandlesKey(const IKeyEvent& e) {
  switch (e.GetKey()) {
    case Key::ArrowUp:
    case Key::ArrowDown:
    case Key::PgUp:
    case Key::PgDn:
      if (m_pane.m_verticalBarShown) return true;
      break;
    case Key::ArrowLeft:
    case Key::ArrowRight:
      if (m_pane.m_horizontalBarShown) return true;
      break;
    default:
      break;
  }
  return CKeyboardTarget::HandlesKey(e);
}

void CScrollablePane::CPaneKeyboardTarget::OnKeyDown(const IKeyEvent& e) {
  // Arrow keys move one step per repeat, so held keys that arrive as one event still scroll the
  // full way; the page keys move one page per event.
  const int n = e.GetRepeatCount();
  switch (e.GetKey()) {
    case Key::ArrowUp:
      return m_pane.ScrollVertically(-n);
    case Key::ArrowDown:
      return m_pane.ScrollVertically(n);
    case Key::ArrowLeft:
      return m_pane.ScrollHorizontally(-n);
    case Key::ArrowRight:
      return m_pane.ScrollHorizontally(n);
    case Key::PgUp:
      return m_pane.ScrollTo(true, m_pane.m_vertical.position - m_pane.m_vertical.page);
    case Key::PgDn:
      return m_pane.ScrollTo(true, m_pane.m_vertical.position + m_pane.m_vertical.page);
    default:
      CKeyboardTarget::OnKeyDown(e);
  }
}

}  // namespace Wexel::GUI::Widgets
