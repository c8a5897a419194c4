// The text edit box: typing, commits on Enter and on leaving, the capture around
// the focus, editing keys, the clipboard, UTF-8, and its caret and selection.
#include "core/CaptureText.h"
#include "gui/controls/Button.h"
#include "gui/controls/ControlDrawing.h"
#include "gui/controls/TextClipboard.h"
#include "gui/controls/TextEditBox.h"
#include "gui/windowing/SystemCursor.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Widgets::CTextEditBoxBase;

// A text value that logs what reaches it; it may refuse every write.
class CLoggedText : public DataModel::CCaptureText {
 public:
  explicit CLoggedText(const char* text = "") : CCaptureText(text) {}
  void SetValue(const char* text) override {
    log.push_back(std::string("set ") + text);
    if (!refuse) CCaptureText::SetValue(text);
  }
  void BeginCapture() override {
    log.push_back("begin");
    CCaptureText::BeginCapture();
  }
  void EndCapture() override {
    log.push_back("end");
    CCaptureText::EndCapture();
  }
  std::vector<std::string> log;
  bool refuse = false;
};

class TextEditBoxX11 : public ControlsX11 {
 protected:
  void Make(const char* initial, bool changeOnType) {
    value.CCaptureText::SetValue(initial);
    box = std::make_unique<CTextEditBoxBase>(&value);
    box->SetChangeOnType(changeOnType);
    box->SetPosition({20, 20});
    box->SetSize({120, 23});
    ASSERT_TRUE(box->CreateOwnedByWidget(Host()));
    next.SetPosition({200, 20});
    ASSERT_TRUE(next.CreateOwnedByWidget(Host()));
    box->GetEnterEvents().AddListener(&m_enter);
    Click(30, 30);
    ASSERT_TRUE(Pump([&] { return box->HasFocus(); }));
    value.log.clear();
  }
  void TearDown() override {
    if (box) box->GetEnterEvents().RemoveListener(&m_enter);
    box.reset();
    ControlsX11::TearDown();
  }
  std::string Text() { return box->GetText(); }

  // Outlives the box.
  CLoggedText value;
  std::unique_ptr<CTextEditBoxBase> box;
  Widgets::CButton next;
  int enters = 0;

 private:
  CLambdaCommand m_enter{[this] { ++enters; }};
};

TEST_F(TextEditBoxX11, TabCommitsWhenTheFocusLeavesThenEndsTheCapture) {
  Make("", false);
  Type("12");
  EXPECT_EQ(Text(), "12");
  EXPECT_TRUE(value.log.empty());
  Key(XK_Tab);
  ASSERT_TRUE(Pump([&] { return next.HasFocus(); }));
  EXPECT_EQ(value.log, (std::vector<std::string>{"set 12", "end"}));
  EXPECT_STREQ(value.GetValue(), "12");
  EXPECT_EQ(Text(), "12");
}

TEST_F(TextEditBoxX11, EnterCommitsEndsAndBeginsTheCaptureAndReachesNoText) {
  Make("", false);
  Type("12");
  Key(XK_Return);
  ASSERT_TRUE(Pump([&] { return enters == 1; }));
  EXPECT_EQ(value.log, (std::vector<std::string>{"set 12", "end", "begin"}));
  EXPECT_EQ(Text(), "12");
  EXPECT_TRUE(box->HasFocus());
  EXPECT_TRUE(value.IsCapturing());
}

TEST_F(TextEditBoxX11, CopyKeepsTheTextModifiedAndDeleteMarksIt) {
  Make("abc", false);
  Key(XK_End);
  Type("12");
  Key(XK_c, XK_Control_L);
  EXPECT_TRUE(box->IsModified());
  Key(XK_Tab);
  ASSERT_TRUE(Pump([&] { return next.HasFocus(); }));
  EXPECT_STREQ(value.GetValue(), "abc12");

  // Delete alone, with no character typed, is a change.
  Click(30, 30);
  ASSERT_TRUE(Pump([&] { return box->HasFocus(); }));
  Key(XK_Home);
  EXPECT_FALSE(box->IsModified());
  Key(XK_Delete);
  EXPECT_TRUE(box->IsModified());
  Key(XK_Tab);
  ASSERT_TRUE(Pump([&] { return next.HasFocus(); }));
  EXPECT_STREQ(value.GetValue(), "bc12");
}

TEST_F(TextEditBoxX11, EditingKeysAndTheClipboardWorkCharacterByCharacter) {
  Make("", true);
  Type("gain ");
  Key(XK_eacute);
  // Typed through the input context and read back byte for byte.
  EXPECT_EQ(Text(), "gain \xC3\xA9");
  // With change on type, the value follows every change.
  EXPECT_STREQ(value.GetValue(), "gain \xC3\xA9");
  Key(XK_BackSpace);
  EXPECT_EQ(Text(), "gain ");
  Key(XK_eacute);
  Key(XK_Left);
  Key(XK_Left, XK_Shift_L);
  EXPECT_EQ(box->GetSelectionStart(), 4u);
  EXPECT_EQ(box->GetSelectionEnd(), 5u);
  Key(XK_Right);
  Key(XK_Delete);
  EXPECT_EQ(Text(), "gain ");
  Key(XK_Home);
  Key(XK_Delete);
  EXPECT_EQ(Text(), "ain ");
  Key(XK_a, XK_Control_L);
  EXPECT_EQ(box->GetSelectionEnd() - box->GetSelectionStart(), 4u);
  Key(XK_x, XK_Control_L);
  EXPECT_EQ(Text(), "");
  std::string held;
  ASSERT_TRUE(Widgets::GetTextClipboard().GetText(held));
  EXPECT_EQ(held, "ain ");
  Key(XK_v, XK_Control_L);
  Key(XK_v, XK_Control_L);
  EXPECT_EQ(Text(), "ain ain ");
  EXPECT_STREQ(value.GetValue(), "ain ain ");
}

TEST_F(TextEditBoxX11, ARefreshWhileTheUserTypesKeepsTheTypingUntilTheCommit) {
  Make("5", false);
  Key(XK_End);
  Key(XK_BackSpace);
  Type("12");
  // The host sets the value meanwhile: the typing stays.
  value.CCaptureText::SetValue("7");
  EXPECT_EQ(Text(), "12");
  // The value refuses the commit: what it holds is shown afterwards.
  value.refuse = true;
  Key(XK_Return);
  ASSERT_TRUE(Pump([&] { return enters == 1; }));
  EXPECT_EQ(Text(), "7");
  // Without typing, a refresh shows the value at once.
  value.CCaptureText::SetValue("8");
  EXPECT_EQ(Text(), "8");
}

TEST_F(TextEditBoxX11, ChangeOnTypeWritesEveryChangeOnce) {
  Make("x", true);
  Type("1");
  EXPECT_EQ(value.log, (std::vector<std::string>{"set x1"}));
  // A refresh replaces the text; its own write starts no second refresh.
  value.log.clear();
  value.CCaptureText::SetValue("abc");
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(value.log, (std::vector<std::string>{"set abc"}));
}

TEST_F(TextEditBoxX11, CaretSelectionScrollingAndTheIBeam) {
  Make("", true);
  auto* cursor = dynamic_cast<CSystemCursor*>(box->GetCursor());
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->GetIndex(), 12);
  Type("12");
  const int caret = box->GetCaretX();
  EXPECT_GT(caret, 4);
  // The caret: a dark column from the text's top to its bottom.
  EXPECT_GE(CountDark({20 + caret, 26, 1, 10}), 9);
  Shot("edit-caret");
  Key(XK_Left, XK_Shift_L);
  EXPECT_GT(CountColour({20 + 4, 24, caret, 15}, 0x0078D7), 20);
  Shot("edit-selection");

  // A long text scrolls: the caret stays inside the box.
  Key(XK_End);
  Type("a long text that does not fit");
  EXPECT_LT(box->GetCaretX(), 120);
  EXPECT_GT(box->GetCaretX(), 100);
  Key(XK_Home);
  EXPECT_EQ(box->GetCaretX(), 4);
  Shot("edit-long");

  box->Enable(false);
  EXPECT_FALSE(box->HasFocus());
  EXPECT_GT(CountColour({22, 22, 100, 19}, 0x838383), 5);
  Shot("edit-disabled");
}

// A long text: typing and pasting stop at the box's maximum, a longer value still shows whole,
// and a click finds its caret by halving the text, a few measures of it instead of one for each
// of its characters.
TEST_F(TextEditBoxX11, ALongTextStopsAtTheMaximumAndAClickFindsItsCaretByHalving) {
  Make("", true);
  std::string digits;
  for (int i = 0; i < 4000; ++i) digits += "0123456789";
  Widgets::GetTextClipboard().SetText(digits + "\xC3\xA9");
  Key(XK_v, XK_Control_L);
  EXPECT_EQ(Text(), digits.substr(0, CTextEditBoxBase::kMaxTypedCharacters));
  Type("x");
  EXPECT_EQ(Text().size(), CTextEditBoxBase::kMaxTypedCharacters) << "no room for one more";
  Key(XK_BackSpace);
  Key(XK_eacute);
  EXPECT_EQ(Text().substr(Text().size() - 2), "\xC3\xA9") << "a character of two bytes fills the room";
  value.CCaptureText::SetValue(digits.c_str());
  ASSERT_EQ(Text(), digits);

  Key(XK_Home);
  const std::uint64_t before = Widgets::MeasuredTextBytes();
  Click(20 + 4 + 57, 30);
  ASSERT_TRUE(Pump([&] { return box->GetCaret() != 0; }));
  EXPECT_LT(Widgets::MeasuredTextBytes() - before, 64 * digits.size());
  // The nearest boundary: within half a digit of the click.
  EXPECT_NEAR(box->GetCaretX(), 4 + 57, 4);
  const std::size_t caret = box->GetCaret();
  Click(20 + 4 + 57 + 16, 30, 1);
  ASSERT_TRUE(Pump([&] { return box->GetCaret() != caret; }));
  EXPECT_NEAR(box->GetCaretX(), 4 + 57 + 16, 4);
}

// The pointer's picture as the server shows it: size, hot spot and pixels.
struct ShownCursor {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<unsigned long> pixels;
  bool operator==(const ShownCursor&) const = default;
};

ShownCursor CursorShown(Display* d) {
  ShownCursor shown;
  XSync(d, False);
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (image == nullptr) return shown;
  shown = {image->width, image->height, image->xhot, image->yhot, {}};
  shown.pixels.assign(image->pixels, image->pixels + image->width * image->height);
  XFree(image);
  return shown;
}

TEST_F(TextEditBoxX11, TheServerShowsTheIBeamOverTheBoxAndTheArrowBesideIt) {
  int event = 0, error = 0;
  if (!XFixesQueryExtension(user, &event, &error)) GTEST_SKIP() << "no XFixes on this server";
  Make("Gain", true);
  // The text cursor of the desktop's theme, else of the cursor font, over a window
  // of our own beside the editor's: the picture to expect.
  Cursor text = XcursorLibraryLoadCursor(user, "text");
  if (text == 0) text = XCreateFontCursor(user, XC_xterm);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.cursor = text;
  const Window probe = XCreateWindow(user, DefaultRootWindow(user), 600, 500, 40, 40, 0, CopyFromParent,
                                     InputOnly, CopyFromParent, CWOverrideRedirect | CWCursor, &attributes);
  XMapRaised(user, probe);
  XSync(user, False);
  XTestFakeMotionEvent(user, -1, 620, 520, CurrentTime);
  const ShownCursor ibeam = CursorShown(user);
  ASSERT_GT(ibeam.width, 0);

  MoveTo(60, 30);
  MoveTo(61, 31);
  Settle();
  EXPECT_TRUE(CursorShown(user) == ibeam) << "over the box";
  MoveTo(300, 200);
  MoveTo(301, 201);
  Settle();
  EXPECT_FALSE(CursorShown(user) == ibeam) << "over the window's background";
  MoveTo(62, 32);
  Settle();
  EXPECT_TRUE(CursorShown(user) == ibeam) << "back over the box";
  XDestroyWindow(user, probe);
  XFreeCursor(user, text);
  XSync(user, False);
}

TEST_F(TextEditBoxX11, DestroyedWhileFocusedItCommitsAndEndsTheCapture) {
  Make("", false);
  Type("9");
  box.reset();
  EXPECT_EQ(value.log, (std::vector<std::string>{"set 9", "end"}));
  EXPECT_FALSE(value.IsCapturing());
  Key(XK_a);  // reaches nothing
}

}  // namespace
}  // namespace Wexel::GUI::Testing
