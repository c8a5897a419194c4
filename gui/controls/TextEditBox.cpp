#include "gui/controls/TextEditBox.h"

#include <algorithm>
#include <cstring>

#include "gui/controls/ControlDrawing.h"
#include "gui/controls/TextClipboard.h"
#include "gui/graphics/text/Utf8.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/SystemCursor.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

namespace {
constexpr int kIBeamCursor = 12;
constexpr int kPadding = 2;

Graphics::CRGBColor ToColor(SystemColor c) { return {c.red, c.green, c.blue}; }

namespace Char {
constexpr std::uint32_t SelectAll = 1, Copy = 3, Backspace = 8, Tab = 9, Enter = 13, Paste = 0x16, Cut = 0x18,
                        Delete = 0x7F;
}
}  // namespace

CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<const char*>* value)
    : m_value(value),
      m_textColor(ToColor(GetSystemColor(0))),
      m_backgroundColor(ToColor(GetSystemColor(1))),
      m_textBackgroundColor(ToColor(GetSystemColor(1))),
      m_ibeam(CreateSystemCursor(kIBeamCursor)) {
  if (m_value != nullptr) m_value->GetValueChangedEvents().AddListener(&m_valueListener);
  SetCursor(m_ibeam.get());
  SetSize({75, 23});
}

CTextEditBoxBase::~CTextEditBoxBase() {
  // While the box is whole: a focus it holds commits and ends the capture.
  Destroy();
  if (m_value != nullptr) m_value->GetValueChangedEvents().RemoveListener(&m_valueListener);
  SetCursor(nullptr);
}

const char* CTextEditBoxBase::GetText() {
  m_textBuffer = m_handle != 0 ? m_text : std::string();
  return m_textBuffer.c_str();
}

void CTextEditBoxBase::SetText(const char* text) {
  if (m_handle == 0) return;
  m_text = text != nullptr ? text : "";
  m_caret = m_anchor = 0;
  m_scroll = 0;
  ContentChanged();
}

void CTextEditBoxBase::SelectAll() {
  if (m_value == nullptr || m_value->GetValue() == nullptr || m_handle == 0) return;
  m_anchor = 0;
  m_caret = m_text.size();
  ScrollToCaret();
  Repaint();
}

void CTextEditBoxBase::SetTextColor(const Graphics::CRGBColor& color) {
  if (color == m_textColor) return;
  m_textColor = color;
  InvalidateAll();
}

void CTextEditBoxBase::SetBackgroundColor(const Graphics::CRGBColor& color) {
  if (color == m_backgroundColor) return;
  m_backgroundColor = color;
  InvalidateAll();
}

void CTextEditBoxBase::SetTextBackgroundColor(const Graphics::CRGBColor& color) {
  if (color == m_textBackgroundColor) return;
  m_textBackgroundColor = color;
  InvalidateAll();
}

void CTextEditBoxBase::SetFont(const Graphics::IFont& font) { StoreFont(&font); }

bool CTextEditBoxBase::CreateOwnedByWidget(IObject* parent) {
  m_edges = m_showEdges;
  m_text.clear();
  m_caret = m_anchor = 0;
  m_scroll = 0;
  CreateControlWindow(parent);
  SetTabStop(true);
  SetText(m_value != nullptr ? m_value->GetValue() : nullptr);
  return m_handle != 0;
}

void CTextEditBoxBase::Commit() {
  if (!m_modified) return;
  m_modified = false;
  if (m_value != nullptr) m_value->SetValue(GetText());
  // Whatever the value made of the text (or refused) is what the box shows now.
  if (!m_changeOnType) InvalidateAll();
}

void CTextEditBoxBase::InvalidateAll() {
  Repaint();
  if (m_refreshing) return;
  // A value refreshed from elsewhere (a host automating it) while the user types does
  // not take away the typing: the value's text comes back with the commit.
  if (!m_changeOnType && m_modified && HasFocus()) return;
  m_refreshing = true;
  const char* wanted = m_value != nullptr ? m_value->GetValue() : nullptr;
  const char* shown = m_handle != 0 ? GetText() : nullptr;
  const bool same = (wanted == nullptr && shown == nullptr) ||
                    (wanted != nullptr && shown != nullptr && std::strcmp(wanted, shown) == 0) ||
                    (wanted == nullptr && shown != nullptr && *shown == 0);
  if (!same) SetText(wanted);
  m_refreshing = false;
}

void CTextEditBoxBase::HandleNativeEvent(INativeEvent& event) {
  const std::shared_ptr<bool> alive = m_alive;
  switch (event.GetMessage()) {
    case Message::SetFocus:
      if (m_value != nullptr) m_value->BeginCapture();
      if (*alive) CControlWidget::HandleNativeEvent(event);
      event.SetResult(0);
      return;
    case Message::KillFocus:
      Commit();
      if (*alive && m_value != nullptr) m_value->EndCapture();
      if (*alive) CControlWidget::HandleNativeEvent(event);
      return;
    case Message::KeyDown:
      if (TranslateKeySym(event.GetWParam()) == Key::Delete) m_modified = true;
      break;
    case Message::Char: {
      const auto c = static_cast<std::uint32_t>(event.GetWParam());
      if (c == Char::Enter) {
        Commit();
        if (*alive && m_value != nullptr) m_value->EndCapture();
        if (*alive && m_value != nullptr) m_value->BeginCapture();
        if (*alive) m_enterEvents.Notify();
        event.SetResult(0);
      } else if (c == Char::Tab) {
        event.SetResult(0);
      } else {
        if (c != Char::Copy) m_modified = true;
        CControlWidget::HandleNativeEvent(event);
      }
      if (*alive) Repaint();
      return;
    }
    case kReflectedCommand:
      if (CommandCode(event.GetWParam()) == Notification::EditUpdate && m_changeOnType && m_value != nullptr)
        m_value->SetValue(GetText());
      break;
    default:
      break;
  }
  if (*alive) CControlWidget::HandleNativeEvent(event);
}

// ---------------------------------------------------------------- the control

std::size_t CTextEditBoxBase::NextCharacter(std::size_t at) const {
  if (at >= m_text.size()) return m_text.size();
  const std::size_t n = Graphics::Utf8SequenceLength(m_text.c_str() + at, m_text.size() - at);
  return at + (n == 0 ? 1 : n);
}

std::size_t CTextEditBoxBase::PreviousCharacter(std::size_t at) const {
  return at == 0 ? 0 : Graphics::DropLastCharacter(m_text.c_str(), std::min(at, m_text.size()));
}

Core::C2DRectangle CTextEditBoxBase::TextArea() {
  const Core::C2DSize size = GetSize();
  const int inset = (m_edges ? 2 : 0) + ScaledPixels(kPadding);
  return {inset, 0, std::max(0, size.width - 2 * inset), size.height};
}

int CTextEditBoxBase::GetCaretX() {
  const double x = MeasureText(GetControlFont(), m_text.c_str(), m_caret);
  return static_cast<int>(TextArea().x + x - m_scroll + 0.5);
}

void CTextEditBoxBase::ScrollToCaret() {
  const double x = MeasureText(GetControlFont(), m_text.c_str(), m_caret);
  const double width = std::max(1, TextArea().width - 1);
  if (x - m_scroll > width) m_scroll = x - width;
  if (x < m_scroll) m_scroll = x;
  // No empty room right of the text while the text could fill it.
  const double total = MeasureText(GetControlFont(), m_text);
  if (m_scroll > 0 && total - m_scroll < width) m_scroll = std::max(0.0, total - width);
}

std::size_t CTextEditBoxBase::CharacterStart(std::size_t at) const {
  while (at > 0 && at < m_text.size() && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// The character boundary nearest to x. A prefix is no narrower than a shorter one, so the
// search halves the text instead of measuring every prefix: a click in a long text costs a
// few measures of it, not one for each of its characters.
std::size_t CTextEditBoxBase::OffsetAt(int x) {
  const double target = x - TextArea().x + m_scroll;
  const Graphics::IFont* font = GetControlFont();
  const auto width = [&](std::size_t at) { return MeasureText(font, m_text.c_str(), at); };
  if (target <= 0 || m_text.empty()) return 0;
  std::size_t low = 0, high = m_text.size();
  double lowWidth = 0, highWidth = width(high);
  if (highWidth <= target) return high;
  // width(low) < target <= width(high), low and high boundaries.
  while (NextCharacter(low) < high) {
    std::size_t mid = CharacterStart(low + (high - low) / 2);
    if (mid <= low) mid = NextCharacter(low);
    const double w = width(mid);
    if (w < target)
      low = mid, lowWidth = w;
    else
      high = mid, highWidth = w;
  }
  return target - lowWidth <= highWidth - target ? low : high;
}

void CTextEditBoxBase::MoveCaret(std::size_t to, bool extend) {
  m_caret = std::min(to, m_text.size());
  if (!extend) m_anchor = m_caret;
  ScrollToCaret();
  Repaint();
}

void CTextEditBoxBase::ContentChanged() {
  ScrollToCaret();
  Repaint();
  SendCommandNotification(m_handle, Notification::EditUpdate);
}

namespace {
std::size_t CountCharacters(const char* text, std::size_t length) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < length; ++i) count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return count;
}
}  // namespace

void CTextEditBoxBase::ReplaceSelection(const std::string& with) {
  const std::size_t start = GetSelectionStart(), end = GetSelectionEnd();
  if (start == end && with.empty()) return;
  // What is typed or pasted is cut to the room the box has left.
  const std::size_t kept =
      CountCharacters(m_text.c_str(), m_text.size()) - CountCharacters(m_text.c_str() + start, end - start);
  std::size_t room = kept < kMaxTypedCharacters ? kMaxTypedCharacters - kept : 0;
  std::size_t taken = 0;
  while (taken < with.size() && room > 0) {
    const std::size_t n = Graphics::Utf8SequenceLength(with.c_str() + taken, with.size() - taken);
    taken += n == 0 ? 1 : n;
    --room;
  }
  if (taken == 0 && !with.empty()) return;
  m_text.replace(start, end - start, with, 0, taken);
  m_caret = m_anchor = start + taken;
  ContentChanged();
}

bool CTextEditBoxBase::HandleKey(std::uintptr_t keysym, bool shift) {
  switch (TranslateKeySym(keysym)) {
    case Key::ArrowLeft:
      if (!shift && m_caret != m_anchor)
        MoveCaret(GetSelectionStart(), false);
      else
        MoveCaret(PreviousCharacter(m_caret), shift);
      return true;
    case Key::ArrowRight:
      if (!shift && m_caret != m_anchor)
        MoveCaret(GetSelectionEnd(), false);
      else
        MoveCaret(NextCharacter(m_caret), shift);
      return true;
    case Key::Delete:
      if (m_caret == m_anchor) m_anchor = NextCharacter(m_caret);
      ReplaceSelection({});
      return true;
    default:
      break;
  }
  // Home and End have no key code of their own.
  if (keysym == 0xFF50 || keysym == 0xFF95) {  // Home, KP_Home
    MoveCaret(0, shift);
    return true;
  }
  if (keysym == 0xFF57 || keysym == 0xFF9C) {  // End, KP_End
    MoveCaret(m_text.size(), shift);
    return true;
  }
  return false;
}

bool CTextEditBoxBase::HandleCharacter(std::uint32_t c) {
  switch (c) {
    case Char::SelectAll:
      m_anchor = 0;
      MoveCaret(m_text.size(), true);
      return true;
    case Char::Copy:
    case Char::Cut:
      if (m_caret != m_anchor)
        GetTextClipboard().SetText(
            m_text.substr(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart()));
      if (c == Char::Cut) ReplaceSelection({});
      return true;
    case Char::Paste: {
      std::string pasted;
      if (!GetTextClipboard().GetText(pasted)) return true;
      // One line: a pasted line break ends the text as the system's box does.
      pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
      std::string buffer;
      ReplaceSelection(Graphics::ValidUtf8(pasted.c_str(), buffer));
      return true;
    }
    case Char::Backspace:
      if (m_caret == m_anchor) m_anchor = PreviousCharacter(m_caret);
      ReplaceSelection({});
      return true;
    default:
      break;
  }
  if (c < 0x20 || c == Char::Delete) return true;
  char utf8[5];
  if (EncodeUtf8(c, utf8) > 0) ReplaceSelection(utf8);
  return true;
}

bool CTextEditBoxBase::ControlProc(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::GetDlgCode:
      event.SetResult(DialogCode::WantArrows | DialogCode::WantChars | DialogCode::HasSetSel);
      return true;
    case Message::KeyDown:
      HandleKey(event.GetWParam(), KeyModifier(event, Modifier::Shift));
      return true;
    case Message::Char:
      HandleCharacter(static_cast<std::uint32_t>(event.GetWParam()));
      return true;
    case Message::LButtonDown:
    case kLButtonDoubleClick:
      MoveCaret(OffsetAt(PointOf(event).x), (event.GetWParam() & MouseKey::Shift) != 0);
      return true;
    case Message::MouseMove:
      if ((event.GetWParam() & MouseKey::Left) != 0) MoveCaret(OffsetAt(PointOf(event).x), true);
      return false;
    default:
      return false;
  }
}

void CTextEditBoxBase::Paint(cairo_t* cr, Core::C2DSize size) {
  const bool enabled = IsEnabled();
  const Core::C2DRectangle all{0, 0, size.width, size.height};
  FillRect(cr, all, enabled ? m_backgroundColor : Palette::Track);
  if (m_edges) {
    FrameRect(cr, all, HasFocus() ? Palette::BorderActive : Palette::Border);
    FrameRect(cr, {1, 1, size.width - 2, size.height - 2}, enabled ? m_backgroundColor : Palette::Track);
  }
  const Core::C2DRectangle area = TextArea();
  const Graphics::IFont* font = GetControlFont();
  cairo_rectangle(cr, area.x, 0, area.width, size.height);
  cairo_clip(cr);
  SelectControlFont(cr, font);
  const double baseline = CenteredBaseline(font, 0, size.height);
  const TextMetrics metrics = GetTextMetrics(font);
  const double top = baseline - metrics.ascent, height = metrics.ascent + metrics.descent;
  const double x0 = area.x - m_scroll;
  const double textWidth = MeasureText(font, m_text);
  if (enabled && !(m_textBackgroundColor == m_backgroundColor))
    FillRect(cr,
             {static_cast<int>(x0), static_cast<int>(top), static_cast<int>(textWidth + 0.5),
              static_cast<int>(height + 0.5)},
             m_textBackgroundColor);
  ShowText(cr, m_text, x0, baseline, enabled ? m_textColor : Palette::DisabledText);
  if (!HasFocus()) return;
  if (m_caret != m_anchor) {
    const double s = MeasureText(font, m_text.c_str(), GetSelectionStart());
    const double e = MeasureText(font, m_text.c_str(), GetSelectionEnd());
    cairo_save(cr);
    SetColor(cr, Palette::Selection);
    cairo_rectangle(cr, x0 + s, top, e - s, height);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    ShowText(cr, m_text, x0, baseline, Palette::SelectionText);
    cairo_restore(cr);
    return;
  }
  const int x = GetCaretX();
  SetColor(cr, m_textColor);
  cairo_rectangle(cr, x, top, ScaledPixels(1), height);
  cairo_fill(cr);
}

}  // namespace Wexel::GUI::Widgets
