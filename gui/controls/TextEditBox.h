// The single-line text edit box over a text value with a capture: shows the value,
// writes what the user typed back on Enter and when the focus leaves (or at every
// change, with change on type), and brackets the time it has the focus with a
// capture, so that one edit reaches a host as one gesture. Texts are UTF-8 and are
// edited character by character.
#pragma once

#include <memory>
#include <string>

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "gui/controls/ControlWidget.h"
#include "gui/graphics/images/PixelAccess.h"

namespace Wexel::GUI::Widgets {

class CTextEditBoxBase : public CControlWidget {
 public:
  // The characters the user may type or paste into a box, the default of the system
  // controls that skins are also made for; a longer value still shows whole.
  static constexpr std::size_t kMaxTypedCharacters = 32767;

  // The value is not owned and must outlive the box (null: a box of no value).
  explicit CTextEditBoxBase(DataModel::TICaptureValue<const char*>* value);
  ~CTextEditBoxBase() override;

  DataModel::TICaptureValue<const char*>* GetValue() const noexcept { return m_value; }
  // The control's text; valid until the next call or the box's end. Empty without a window.
  const char* GetText();
  // Null clears the control.
  void SetText(const char* text);
  void SelectAll();
  void SetTextColor(const Graphics::CRGBColor& color);
  void SetBackgroundColor(const Graphics::CRGBColor& color);
  void SetTextBackgroundColor(const Graphics::CRGBColor& color);
  // Takes effect at the next creation.
  void SetShowEdges(bool show) noexcept { m_showEdges = show; }
  void SetChangeOnType(bool on) noexcept { m_changeOnType = on; }
  bool IsModified() const noexcept { return m_modified; }
  void SetFont(const Graphics::IFont& font);
  Core::IEventProvider& GetEnterEvents() { return m_enterEvents; }

  // The selection as byte offsets into GetText (start <= end); the caret is at the end
  // that moved last.
  std::size_t GetSelectionStart() const noexcept { return std::min(m_anchor, m_caret); }
  std::size_t GetSelectionEnd() const noexcept { return std::max(m_anchor, m_caret); }
  std::size_t GetCaret() const noexcept { return m_caret; }
  // The caret's x in client pixels (after scrolling).
  int GetCaretX();

  bool CreateOwnedByWidget(IObject* parent) override;
  void HandleNativeEvent(INativeEvent& event) override;
  // The refresh point: repaints, and copies the value's text into the control when
  // the two differ.
  void InvalidateAll() override;

 protected:
  void Paint(cairo_t* cr, Core::C2DSize size) override;
  bool ControlProc(INativeEvent& event) override;
  // Hands the typed text to the value when it was modified.
  void Commit();

 private:
  bool HandleKey(std::uintptr_t keysym, bool shift);
  bool HandleCharacter(std::uint32_t c);
  void ReplaceSelection(const std::string& with);
  void MoveCaret(std::size_t to, bool extend);
  std::size_t NextCharacter(std::size_t at) const;
  std::size_t PreviousCharacter(std::size_t at) const;
  std::size_t OffsetAt(int x);
  // The start of the character that holds the byte at.
  std::size_t CharacterStart(std::size_t at) const;
  void ScrollToCaret();
  Core::C2DRectangle TextArea();
  void ContentChanged();

  DataModel::TICaptureValue<const char*>* m_value;
  Core::TCommand<CTextEditBoxBase> m_valueListener{this, &CTextEditBoxBase::InvalidateAll};
  std::string m_textBuffer;
  bool m_refreshing = false;
  bool m_changeOnType = true;
  bool m_modified = false;
  Core::CEventProvider m_enterEvents;
  Graphics::CRGBColor m_textColor, m_backgroundColor, m_textBackgroundColor;
  bool m_showEdges = true;
  std::unique_ptr<Graphics::ICursor> m_ibeam;

  // The control's own state.
  std::string m_text;
  std::size_t m_caret = 0, m_anchor = 0;
  double m_scroll = 0;
  bool m_edges = true;
};

}  // namespace Wexel::GUI::Widgets
