/*
 * Shows a modal message box with wrapped text, an optional icon and up to four buttons, and
 * returns the index of the pressed button or -1. The request's buttons are joined into one string,
 * bounded in length, and split again into labels. Run then sizes the window from the measured
 * text, creates the content and buttons, and blocks in the window's modal loop. Button commands,
 * Escape and the timeout all end that loop after storing a result, which Run returns once the
 * window is destroyed. Text too tall for the work area moves from the box's face into a scrolling
 * pane.
 */
#include "gui/dialogs/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/Command.h"
#include "gui/controls/Button.h"
#include "gui/controls/ControlDrawing.h"
#include "gui/controls/ScrollablePane.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/lightwidgets/InputTargets.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/Window.h"

namespace Wexel::GUI {

namespace {

using namespace Widgets;

// In bytes, counted over all labels together with the newlines between them.
constexpr std::size_t kMaxButtonText = 259;
// At scale one; the box is laid out at the display scale, as its buttons draw.
constexpr int kMargin = 12, kIconSize = 32, kGap = 8, kMaxTextWidth = 420;
constexpr int kButtonWidth = 75, kButtonHeight = 23, kMinimumBoxWidth = 200;
// Lines a wheel notch scrolls a text too long for the screen.
constexpr int kWheelLines = 3;

int BoxPixels(int units) { return ScaledPixels(units); }

// Wrapping, measuring and drawing all take this one font; if they differed, lines wrapped to
// kMaxTextWidth would no longer fit the size computed for them.
const Graphics::IFont* BoxFont() { return &GetScaledDefaultFont(); }

// The box whose modal loop is running, the innermost one when boxes nest, or 0.
NativeHandle g_openBox = 0;

// Drawn in units of scale one, scaled about its corner.
void DrawIcon(cairo_t* cr, int style, double x, double y, double scale) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  // The translation already places the corner, so adding x and y again below would shift the icon
  // twice.
  x = y = 0;  // from here on, the corner
  const double r = kIconSize / 2.0, cx = x + r, cy = y + r;
  // Matters for the strokes of the error cross; the other shapes are filled.
  cairo_set_line_width(cr, 3);
  switch (style) {
    case MessageBoxStyle::Information:
      cairo_set_source_rgb(cr, 0.0, 0.36, 0.75);
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_arc(cr, cx, cy - 8, 2.5, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_rectangle(cr, cx - 2, cy - 3, 4, 13);
      cairo_fill(cr);
      break;
    case MessageBoxStyle::Error:
      cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_move_to(cr, cx - 7, cy - 7), cairo_line_to(cr, cx + 7, cy + 7);
      cairo_move_to(cr, cx + 7, cy - 7), cairo_line_to(cr, cx - 7, cy + 7);
      cairo_stroke(cr);
      break;
    case MessageBoxStyle::Warning:
      cairo_set_source_rgb(cr, 0.98, 0.78, 0.1);
      cairo_move_to(cr, cx, y + 1), cairo_line_to(cr, x + kIconSize, y + kIconSize - 2);
      cairo_line_to(cr, x, y + kIconSize - 2);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_rectangle(cr, cx - 1.5, y + 10, 3, 11);
      cairo_rectangle(cr, cx - 1.5, y + 24, 3, 3);
      cairo_fill(cr);
      break;
    // Any other style draws nothing, yet TextLeft still reserves the icon's column unless the
    // style is NoIcon.
    default:
      break;
  }
  cairo_restore(cr);
}

// The box's face: background, icon and the text's lines; the buttons are its children.
class CBoxFace : public Graphics::C2DGraphicsBase {
 public:
  CBoxFace(int style, std::string lines) : m_style(style), m_lines(std::move(lines)) {}
  void Draw(Graphics::IDrawSurface& surface) override {
    auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
    const Core::C2DSize size = GetCurrentSize();
    FillRect(cr, {0, 0, size.width, size.height}, Palette::Window);
    // The button row with a margin above and below it: 23 + 2 * 12 = 47 at scale one. Run places
    // the buttons by the same figures, so a change here must be made there too.
    const int band = BoxPixels(kButtonHeight) + 2 * BoxPixels(kMargin);
    FillRect(cr, {0, size.height - band, size.width, band}, Palette::Track);
    if (m_style != MessageBoxStyle::NoIcon)
      DrawIcon(cr, m_style, BoxPixels(kMargin), BoxPixels(kMargin), Graphics::GetDisplayScale());
    if (m_showLines) DrawLines(cr, m_lines, TextLeft(), BoxPixels(kMargin));
  }
  // The lines from a top-left corner, one line height apart.
  static void DrawLines(cairo_t* cr, const std::string& lines, int left, int top) {
    const Graphics::IFont* font = BoxFont();
    SelectControlFont(cr, font);
    const TextMetrics m = GetTextMetrics(font);
    // ShowText is given a baseline, so the first line sits one ascent below the top.
    double y = top + m.ascent;
    // The <= lets an empty text or one ending in a newline yield a last empty line. TextSize
    // splits in the same way, and the two must agree or the box would be sized for a different
    // number of lines than it draws.
    for (std::size_t start = 0; start <= lines.size();) {
      std::size_t end = lines.find('\n', start);
      if (end == std::string::npos) end = lines.size();
      ShowText(cr, lines.substr(start, end - start), left, y, Palette::WindowText);
      y += LineHeight();
      start = end + 1;
    }
  }
  // A text that scrolls is drawn by its own widget instead.
  void ShowLines(bool on) { m_showLines = on; }
  const std::string& Lines() const { return m_lines; }
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }

  int TextLeft() const {
    return BoxPixels(kMargin) +
           (m_style != MessageBoxStyle::NoIcon ? BoxPixels(kIconSize) + BoxPixels(kMargin) : 0);
  }
  // Rounded up to whole pixels so that lines * LineHeight() is exactly the height DrawLines
  // advances. With an ascent of 11.2 and a descent of 3.1 at scale one, the result is 15 + 2 = 17.
  static int LineHeight() {
    const TextMetrics m = GetTextMetrics(BoxFont());
    return static_cast<int>(std::ceil(m.ascent + m.descent)) + BoxPixels(2);
  }
  // The widest line by the number of lines. An empty text measures as one line of zero width, so
  // the height is never zero lines.
  Core::C2DSize TextSize() const {
    int lines = 0;
    double width = 0;
    for (std::size_t start = 0; start <= m_lines.size(); ++lines) {
      std::size_t end = m_lines.find('\n', start);
      if (end == std::string::npos) end = m_lines.size();
      width = std::max(width, MeasureText(BoxFont(), m_lines.c_str() + start, end - start));
      start = end + 1;
    }
    return {static_cast<int>(std::ceil(width)), lines * LineHeight()};
  }

 private:
  int m_style;
  std::string m_lines;
  bool m_showLines = true;
};

// A text too long for the screen: its lines in a widget of their own, scrolled by a pane.
class CBoxText : public CWidget {
 public:
  // Takes references only: the string belongs to the box's face, and the pane is not yet
  // constructed when this runs, so nothing may be called on it here.
  CBoxText(const std::string& lines, Widgets::CScrollablePane& pane) : m_lines(lines), m_wheel(pane, this) {}
  Graphics::I2DGraphics* GetGraphics() override { return &m_face; }
  IMouseTarget* GetMouseTarget() override { return &m_wheel; }

 private:
  class CLines : public Graphics::C2DGraphicsBase {
   public:
    explicit CLines(const std::string& lines) : m_lines(lines) {}
    void Draw(Graphics::IDrawSurface& surface) override {
      auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
      const Core::C2DSize size = GetCurrentSize();
      FillRect(cr, {0, 0, size.width, size.height}, Palette::Window);
      CBoxFace::DrawLines(cr, m_lines, 0, 0);
    }
    bool IsOpaque(const Core::C2DPoint&) override { return true; }
    bool IsTransparent() override { return false; }

   private:
    // Refers to the string held by CBoxFace, which must outlive this widget.
    const std::string& m_lines;
  };
  // The wheel over the text scrolls the pane it is in.
  class CWheel : public CMouseTarget {
   public:
    // The qualified call fetches the base widget's own target. CBoxText's override would return
    // the very CWheel being constructed here.
    CWheel(Widgets::CScrollablePane& pane, CWidget* text)
        : CMouseTarget(text->CWidget::GetMouseTarget()), m_pane(pane) {}
    void OnMouseWheel(const IMouseWheelEvent& e) override {
      // Negated because a positive count scrolls down, as ArrowDown does in ScrollKey: a delta of
      // 1 gives -3, three lines up.
      m_pane.ScrollVertically(-e.GetWheelDelta() * kWheelLines);
    }

   private:
    Widgets::CScrollablePane& m_pane;
  };

  const std::string& m_lines;
  CLines m_face{m_lines};
  CWheel m_wheel;
};

class CBoxContent : public CWidget {
 public:
  CBoxContent(int style, std::string lines) : m_face(style, std::move(lines)) {}
  Graphics::I2DGraphics* GetGraphics() override { return &m_face; }
  CBoxFace& Face() { return m_face; }

 private:
  CBoxFace m_face;
};

// A button of the box: Escape on it ends the box unanswered; the arrows and the page keys
// scroll a text too long for the screen (the buttons keep the focus).
class CBoxButton : public CButton {
 public:
  CBoxButton(std::function<void()> onEscape, std::function<bool(int)> onScrollKey)
      : m_onEscape(std::move(onEscape)), m_onScrollKey(std::move(onScrollKey)) {}
  void HandleNativeEvent(INativeEvent& event) override {
    if (event.GetMessage() == Message::KeyDown) {
      const int key = TranslateKeySym(event.GetWParam());
      if (key == Key::Esc) {
        m_onEscape();
        return;
      }
      // A key the box did not use for scrolling falls through to the normal button handling, so
      // arrows keep their usual effect when the text fits.
      if (m_onScrollKey(key)) return;
    }
    CButton::HandleNativeEvent(event);
  }

 private:
  std::function<void()> m_onEscape;
  std::function<bool(int)> m_onScrollKey;
};

class CBoxWindow : public CWindow {
 public:
  // A dialog over its owner: a title and a close box, not resizable.
  bool Create(NativeHandle owner) override {
    return CreateGenericWindow(owner, kCloseBox | kTitleBar | kSysMenu);
  }
};

// Holds one box for a single Run. Member order matters, since destruction goes in reverse: the
// buttons go before the commands listening to them, and the content, whose string m_text refers
// to, outlives m_text.
class CMessageBox {
 public:
  explicit CMessageBox(const MessageBoxRequest& request)
      : m_request(request),
        m_content(request.style, WrapText(BoxFont(), request.text != nullptr ? request.text : "",
                                          BoxPixels(kMaxTextWidth))) {
    const std::string joined = JoinMessageBoxButtons(request);
    // "Yes\nNo" gives "Yes" from 0 to 3, then "No" from 4 to 6, and stops at 7. An empty joined
    // string gives no labels and so no buttons; that covers a count of zero as well as a single
    // blank button.
    for (std::size_t start = 0; start <= joined.size() && !joined.empty();) {
      std::size_t end = joined.find('\n', start);
      if (end == std::string::npos) end = joined.size();
      m_labels.push_back(joined.substr(start, end - start));
      start = end + 1;
    }
  }

  int Run() {
    const int count = static_cast<int>(m_labels.size());
    Core::C2DSize text = m_content.Face().TextSize();
    const int margin = BoxPixels(kMargin), buttonWidth = BoxPixels(kButtonWidth),
              buttonHeight = BoxPixels(kButtonHeight);
    const int iconHeight = m_request.style != MessageBoxStyle::NoIcon ? BoxPixels(kIconSize) : 0;
    const int buttonsWidth = count * buttonWidth + std::max(0, count - 1) * BoxPixels(kGap);
    // A text taller than the work area leaves for the box scrolls in a pane of that height.
    const int room = GetWorkArea().height - (4 * margin + buttonHeight);
    const bool scrolls = text.height > room && room > 0;
    // Widened by the scroll bar, so that the bar does not take its width from the wrapped text.
    const Core::C2DSize pane{text.width + Widgets::CScrollBar::Thickness(), room};
    if (scrolls) text = pane;
    const int width = std::max({m_content.Face().TextLeft() + text.width + margin, buttonsWidth + 2 * margin,
                                BoxPixels(kMinimumBoxWidth)});
    const int height = margin + std::max(text.height, iconHeight) + margin + buttonHeight + 2 * margin;
    m_window.SetSize({width, height});
    m_window.SetTitle(m_request.title != nullptr ? m_request.title : "");
    m_window.SetEscapeCloses(true);
    NativeHandle owner = m_request.owner != 0 ? m_request.owner : GetActivePopup();
    // Over its owner from the start, also where no window manager places it.
    m_window.SetPosition(PlaceOverOwner(owner, {width, height}));
    if (!m_window.Create(owner)) return -1;
    SetNativeModalState(m_window.GetHandle(), true);
    m_content.SetSize({width, height});

    m_content.CreateInWindow(&m_window);
    if (scrolls) AddScrollingText(pane);
    // Buttons are right-aligned in index order. Two at scale one take 2 * 75 + 8 = 158, so in a
    // box 200 wide they start at 30 and 113, and the last ends at 188, one margin from the edge.
    for (int i = 0; i < count; ++i)
      AddButton(i, width - margin - buttonsWidth + i * (buttonWidth + BoxPixels(kGap)),
                height - margin - buttonHeight);
    CGuiLoop* loop = CGuiLoop::Current();
    // The keyboard comes to the box once it is on screen.
    const NativeHandle handle = m_window.GetHandle();
    if (loop != nullptr) {
      // The test also succeeds when the window has gone, so closing it early does not hold the
      // wait until its time limit.
      loop->RunUntil([handle] { return !IsNativeWindow(handle) || IsNativeWindowVisible(handle); },
                     1'000'000'000);
      SetNativeFocus(handle);
      loop->RunUntil([handle] { return !IsNativeWindow(handle) || HasNativeFocus(handle); }, 1'000'000'000);
    }
    // The first button becomes the default and takes the focus; with no labels there is nothing to
    // focus.
    if (!m_buttons.empty()) {
      m_window.GetDefaultButtonManager()->SetDefaultButton(m_buttons.front().get());
      m_buttons.front()->SetFocus(true);
    }
    if (m_request.timeout > 0 && loop != nullptr) loop->AddTimer(&m_timeout, m_request.timeout * 1000);
    // Kept on the stack so that a box opened from within another hands the place back when it
    // closes.
    const NativeHandle before = g_openBox;
    g_openBox = m_window.GetHandle();
    m_window.RunModalLoop(true);
    g_openBox = before;
    // The loop was given a pointer to m_timeout, a member that dies with this box, so the timer
    // must be gone before Run returns.
    if (loop != nullptr) loop->RemoveTimer(&m_timeout);
    // The manager holds plain pointers to the buttons, which are destroyed before m_window.
    m_window.GetDefaultButtonManager()->Clear();
    m_window.Destroy();
    return m_result;
  }

 private:
  void AddScrollingText(Core::C2DSize size) {
    // The face stops drawing the lines, as they would otherwise show twice, once beneath the pane.
    m_content.Face().ShowLines(false);
    m_pane.SetPosition({m_content.Face().TextLeft(), BoxPixels(kMargin)});
    m_pane.SetSize(size);
    // One step is one text line, the unit in which ScrollKey and the wheel count.
    m_pane.SetVerticalStep(CBoxFace::LineHeight());
    m_pane.ShowVerticalScrollBar(true);
    m_pane.CreateOwnedByWidget(&m_content);
    m_text.SetSize(m_content.Face().TextSize());
    m_pane.SetContent(&m_text, 0);
  }

  // Up, Down, Page Up and Page Down scroll the text when it scrolls.
  bool ScrollKey(int key) {
    // The pane is created only by AddScrollingText, so this doubles as the test for whether the
    // text scrolls.
    if (!m_pane.IsCreated()) return false;
    // One line less than fits, so a line of context stays in view: 400 pixels at 17 a line hold
    // 23, and a page moves 22. At least 1, so that a very low pane still moves.
    const int page = std::max(1, m_pane.GetClientSize().height / CBoxFace::LineHeight() - 1);
    switch (key) {
      case Key::ArrowUp:
        m_pane.ScrollVertically(-1);
        return true;
      case Key::ArrowDown:
        m_pane.ScrollVertically(1);
        return true;
      case Key::PgUp:
        m_pane.ScrollVertically(-page);
        return true;
      case Key::PgDn:
        m_pane.ScrollVertically(page);
        return true;
      default:
        return false;
    }
  }

  void AddButton(int index, int x, int y) {
    auto button = std::make_unique<CBoxButton>(
        [this] {
          m_result = -1;
          m_window.EndModalLoop();
        },
        [this](int key) { return ScrollKey(key); });
    button->SetText(m_labels[static_cast<std::size_t>(index)].c_str());
    button->SetPosition({x, y});
    button->SetSize({BoxPixels(kButtonWidth), BoxPixels(kButtonHeight)});
    button->CreateOwnedByWidget(&m_content);
    m_window.GetDefaultButtonManager()->AddButton(button.get());
    // The index is captured by value and equals the button's position in the request, since
    // joining keeps blank labels in their places.
    auto command = std::make_unique<CFunctionCommand>([this, index] {
      m_result = index;
      m_window.EndModalLoop();
    });
    // The listener is passed as a plain pointer; m_commands keeps the command alive, and its
    // address stays the same when the vector grows.
    button->GetPushEvents().AddListener(command.get());
    m_buttons.push_back(std::move(button));
    m_commands.push_back(std::move(command));
  }

  void TimedOut() {
    m_result = -1;
    m_window.EndModalLoop();
  }

  MessageBoxRequest m_request;
  std::vector<std::string> m_labels;
  // Stays -1 when the window is closed without a button being pressed.
  int m_result = -1;
  CBoxWindow m_window;
  CBoxContent m_content;
  // The pane lets go of the text when it goes: the text goes after it.
  CBoxText m_text{m_content.Face().Lines(), m_pane};
  Widgets::CScrollablePane m_pane;
  std::vector<std::unique_ptr<CFunctionCommand>> m_commands;
  std::vector<std::unique_ptr<CBoxButton>> m_buttons;
  Core::TCommand<CMessageBox> m_timeout{this, &CMessageBox::TimedOut};
};

// Returns 1 however the box ended; the result of ShowMessageBox is not passed on.
int ShowOkBox(NativeHandle owner, const char* text, const char* title, int style) {
  MessageBoxRequest request;
  request.owner = owner;
  request.text = text;
  request.title = title;
  request.buttons[0] = "OK";
  request.buttonCount = 1;
  request.style = style;
  ShowMessageBox(request);
  return 1;
}

}  // namespace

std::string JoinMessageBoxButtons(const MessageBoxRequest& request) {
  std::string joined;
  const int count = std::clamp(request.buttonCount, 0, 4);
  for (int i = 0; i < count; ++i) {
    std::string text = request.buttons[i] != nullptr ? request.buttons[i] : "";
    // A newline separates labels in the joined string, so one inside a label would split it in two
    // and shift the indices after it.
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (i > 0) joined += '\n';
    joined += text;
  }
  // Cutting the joined string can shorten the last label kept and drop the ones after it, but the
  // remaining indices still match the request.
  if (joined.size() > kMaxButtonText) {
    std::size_t cut = kMaxButtonText;
    // Never inside a character: back to the start of the one the cut falls in.
    while (cut > 0 && (static_cast<unsigned char>(joined[cut]) & 0xC0) == 0x80) --cut;
    joined.resize(cut);
  }
  return joined;
}

// Blocks until the box ends. The request's text and title are kept as pointers, so they must stay
// valid until then.
int ShowMessageBox(const MessageBoxRequest& request) {
  CMessageBox box(request);
  return box.Run();
}

int ShowErrorMessageBox(NativeHandle owner, const char* text, const char* title) {
  return ShowOkBox(owner, text, title, MessageBoxStyle::Error);
}

int ShowInfoMessageBox(NativeHandle owner, const char* text, const char* title) {
  return ShowOkBox(owner, text, title, MessageBoxStyle::Information);
}

int ShowWarningMessageBox(NativeHandle owner, const char* text, const char* title) {
  return ShowOkBox(owner, text, title, MessageBoxStyle::Warning);
}

// Set just before the modal loop starts, so it does not yet report a box that is still waiting to
// appear or to get the focus.
NativeHandle GetOpenMessageBox() { return g_openBox; }

}  // namespace Wexel::GUI
