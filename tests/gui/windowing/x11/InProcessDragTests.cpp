// Drags between the sources and targets of our own windows, driven by pointer
// input from the test extension: the threshold, the order of the steps, the
// operation the keys choose, and a refused drop.
#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "gui/windowing/ClipboardConversions.h"
#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/FrameWindow.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

std::string g_log;

class CLoggingSource : public IDragDropSource {
 public:
  bool HitTest(const Core::C2DPoint& point) override { return point.x < 100; }
  Graphics::I2DGraphics* GetDragImage() override { return nullptr; }
  Core::C2DPoint GetDragImageOrigin() override { return {}; }
  bool HasDataType(const char* type) override {
    return std::string(type) == System::kClipboardUnicodeTextFormat;
  }
  int BeginDrag(const IMouseEvent&) override {
    g_log += "begin ";
    return kDragDropCopy | kDragDropMove | kDragDropLink;
  }
  bool GiveFeedback(DragDropOperation) override { return false; }
  void EndDrag(DragDropOperation operation) override { g_log += "end" + std::to_string(operation) + " "; }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(m_types);
  }
  bool SaveDataForType(System::IClipboard& clipboard, const char* type) const override {
    const std::vector<std::uint8_t> text = TextFormatFromUtf8("dragged");
    return clipboard.SetData(text.data(), static_cast<std::int32_t>(text.size()), type);
  }

 private:
  std::vector<const char*> m_types{System::kClipboardUnicodeTextFormat};
};

class CLoggingTarget : public IDragDropTarget {
 public:
  DragDropOperation refuse = kDragDropNone;
  bool refuseAll = false;
  std::string loaded = "<none>";

  bool HitTest(const Core::C2DPoint& point) override { return point.x >= 150; }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return nullptr;
  }
  DragDropOperation DragEnter(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    g_log += "enter ";
    return Answer(c, e, allowed);
  }
  DragDropOperation DragOver(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    if (g_log.size() < 6 || g_log.compare(g_log.size() - 5, 5, "over ") != 0) g_log += "over ";
    return Answer(c, e, allowed);
  }
  void DragLeave() override { g_log += "leave "; }
  DragDropOperation CanDrop(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    return refuseAll ? kDragDropNone : Answer(c, e, allowed);
  }
  DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent&, int allowed) override {
    g_log += "drop" + std::to_string(allowed) + " ";
    Core::IConstBuffer* data = clipboard.GetData(System::kClipboardUnicodeTextFormat);
    loaded = data == nullptr ? "<null>" : Utf8FromTextFormat(data->GetData(), data->GetSize());
    delete data;
    return static_cast<DragDropOperation>(allowed);
  }

 private:
  static DragDropOperation Answer(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) {
    if (!clipboard.HasFormat(System::kClipboardUnicodeTextFormat)) return kDragDropNone;
    return ChooseDragDropOperation(allowed, event);
  }
};

class InProcessDrag : public X11Test {
 protected:
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(user, -1, origin.x + x, origin.y + y, CurrentTime);
    Settle();
  }
  void Button(bool press) {
    XTestFakeButtonEvent(user, 1, press ? True : False, CurrentTime);
    Settle();
  }
  void Key(KeySym keysym, bool press) {
    XTestFakeKeyEvent(user, XKeysymToKeycode(user, keysym), press ? True : False, CurrentTime);
    Settle();
  }
  Core::C2DPoint origin;
};

TEST_F(InProcessDrag, ADragBetweenTwoTargetsOfOneWindow) {
  struct Case {
    const char* name;
    KeySym modifier;
    bool refuse;
    const char* log;
    const char* loaded;
  };
  const Case cases[] = {
      {"move without keys", 0, false, "begin enter over drop2 end2 ", "dragged"},
      {"Control copies", XK_Control_L, false, "begin enter over drop1 end1 ", "dragged"},
      {"Alt links", XK_Alt_L, false, "begin enter over drop4 end4 ", "dragged"},
      {"a refused drop loads nothing", 0, true, "begin enter over leave end0 ", "<none>"},
  };
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget widget;
  widget.SetSize({300, 200});
  ASSERT_TRUE(widget.CreateInWindow(&window));
  origin = GetNativeClientOrigin(window.GetHandle());
  CLoggingSource source;
  widget.AddDragSource(&source);
  // Each press lies apart from the one before, so that none makes a double click.
  int y = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLoggingTarget target;
    target.refuseAll = c.refuse;
    widget.AddDropTarget(&target);
    g_log.clear();
    MoveTo(50, y);
    Button(true);
    // Within the threshold nothing starts.
    MoveTo(52, y - 2);
    EXPECT_EQ(g_log, "");
    if (c.modifier != 0) Key(c.modifier, true);
    MoveTo(53, y);
    EXPECT_EQ(g_log, "begin ");
    MoveTo(200, y);
    MoveTo(210, y + 10);
    y += 40;
    Button(false);
    if (c.modifier != 0) Key(c.modifier, false);
    EXPECT_EQ(g_log, c.log);
    EXPECT_EQ(target.loaded, c.loaded);
    widget.RemoveDropTarget(&target);
  }
  widget.RemoveDragSource(&source);
}

TEST_F(InProcessDrag, EscapeAndReleasingOverNothingEndWithNone) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget widget;
  widget.SetSize({300, 200});
  ASSERT_TRUE(widget.CreateInWindow(&window));
  origin = GetNativeClientOrigin(window.GetHandle());
  CLoggingSource source;
  CLoggingTarget target;
  widget.AddDragSource(&source);
  widget.AddDropTarget(&target);

  g_log.clear();
  MoveTo(50, 50);
  Button(true);
  MoveTo(60, 50);
  MoveTo(120, 50);
  Button(false);
  EXPECT_EQ(g_log, "begin end0 ");

  g_log.clear();
  widget.SetFocus(true);
  MoveTo(50, 150);
  Button(true);
  MoveTo(200, 150);
  Key(XK_Escape, true);
  Key(XK_Escape, false);
  EXPECT_EQ(g_log, "begin enter leave end0 ");
  Button(false);
  EXPECT_EQ(g_log, "begin enter leave end0 ");
  widget.RemoveDropTarget(&target);
  widget.RemoveDragSource(&source);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
