// Drags between the sources and targets of our own windows, driven by pointer
// input from the test extension: the threshold, the order of the steps, the
// operation the keys choose, and a refused drop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "gui/windowing/ClipboardConversions.h"
#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/VirtualChildren.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

// Sources and targets append their steps here, each word followed by a space, so one string shows
// the order across both sides. Tests clear it before a drag and compare it whole, trailing space
// included.
std::string g_log;

// Offers one text format, and only from points left of x = 100. CLoggingTarget takes x >= 150, so
// the strip from 100 to 149 belongs to neither and serves for a release over nothing.
class CLoggingSource : public IDragDropSource {
 public:
  bool HitTest(const Core::C2DPoint& point) override { return point.x < 100; }
  Graphics::I2DGraphics* GetDragImage() override { return nullptr; }
  Core::C2DPoint GetDragImageOrigin() override { return {}; }
  bool HasDataType(const char* type) override {
    return std::string(type) == System::kClipboardUnicodeTextFormat;
  }
  // Allows all three operations, so the modifier keys decide the result. In the logs 1 stands for
  // copy, 2 for move and 4 for link; 0 is a drag that ended with none.
  int BeginDrag(const IMouseEvent&) override {
    g_log += "begin ";
    return kDragDropCopy | kDragDropMove | kDragDropLink;
  }
  bool GiveFeedback(DragDropOperation) override { return false; }
  void EndDrag(DragDropOperation operation) override { g_log += "end" + std::to_string(operation) + " "; }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(m_types);
  }
  // Encodes the word in the clipboard's text format. CLoggingTarget::Drop decodes it again, so a
  // loaded value of "dragged" proves the full round trip.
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
  // Read in CanDrop alone: DragEnter and DragOver still answer with an operation, so the refusal
  // comes at the release. The target then logs "leave " instead of a drop.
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
    // A run of moves logs a single "over ", so the expected strings do not depend on how many
    // motion events arrive. The length test comes first because size() - 5 would wrap around on a
    // shorter log.
    if (g_log.size() < 6 || g_log.compare(g_log.size() - 5, 5, "over ") != 0) g_log += "over ";
    return Answer(c, e, allowed);
  }
  void DragLeave() override { g_log += "leave "; }
  DragDropOperation CanDrop(System::IClipboard& c, const IMouseEvent& e, int allowed) override {
    return refuseAll ? kDragDropNone : Answer(c, e, allowed);
  }
  // Logs the operations it is handed and returns them as the result. The expected logs show a
  // single one by this point, such as drop2 for a move, which makes the cast a plain operation.
  DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent&, int allowed) override {
    g_log += "drop" + std::to_string(allowed) + " ";
    Core::IConstBuffer* data = clipboard.GetData(System::kClipboardUnicodeTextFormat);
    loaded = data == nullptr ? "<null>" : Utf8FromTextFormat(data->GetData(), data->GetSize());
    // The buffer from GetData belongs to this method, and it is freed only after its bytes have
    // been decoded into the string. Deleting null does nothing.
    delete data;
    return static_cast<DragDropOperation>(allowed);
  }

 private:
  // Shared by enter, over and can-drop, so all three agree: no text format means no operation,
  // otherwise the keys held in the event choose among the allowed ones.
  static DragDropOperation Answer(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) {
    if (!clipboard.HasFormat(System::kClipboardUnicodeTextFormat)) return kDragDropNone;
    return ChooseDragDropOperation(allowed, event);
  }
};

class InProcessDrag : public X11Test {
 protected:
  // Takes client coordinates of the window and adds origin, so origin must be set after the window
  // opens. Screen -1 means the screen the pointer is on. Like the other input helpers it settles
  // before it returns, so a test can compare g_log on its next line.
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(user, -1, origin.x + x, origin.y + y, CurrentTime);
    Settle();
  }
  void Button(bool press) {
    XTestFakeButtonEvent(user, 1, press ? True : False, CurrentTime);
    Settle();
  }
  // The test extension takes keycodes, so the keysym is first mapped through the keyboard layout
  // of the user connection.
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
  // The modifier 0 stands for no key. The rows differ in the key held and in the refusal; pointer
  // path and press are the same apart from y.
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
    // The pointer is 2 pixels from the press on each axis here. The move to x = 53, 3 pixels along
    // one axis, is what starts the drag.
    EXPECT_EQ(g_log, "");
    if (c.modifier != 0) Key(c.modifier, true);
    MoveTo(53, y);
    // x = 53 is still left of the target, so no enter may follow yet. The move to 200 enters, and
    // the one to 210 gives the over.
    EXPECT_EQ(g_log, "begin ");
    MoveTo(200, y);
    MoveTo(210, y + 10);
    // Only prepares the next case: the pointer has already made its last move. The presses fall at
    // y = 20, 60, 100 and 140, all inside the 200 pixel high widget.
    y += 40;
    Button(false);
    // The key is let go after the button, so that it is still held when the drop chooses its
    // operation.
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
  // x = 120 lies past the source's edge at 100 and short of the target's at 150, so the log holds
  // no enter and no leave.
  MoveTo(120, 50);
  Button(false);
  EXPECT_EQ(g_log, "begin end0 ");

  g_log.clear();
  widget.SetFocus(true);
  MoveTo(50, 150);
  Button(true);
  // One jump both crosses the threshold and lands on the target, which is why the log has an enter
  // but no over.
  MoveTo(200, 150);
  Key(XK_Escape, true);
  Key(XK_Escape, false);
  EXPECT_EQ(g_log, "begin enter leave end0 ");
  // Escape has already ended the drag, so the release that follows must add neither a drop nor a
  // second end.
  Button(false);
  EXPECT_EQ(g_log, "begin enter leave end0 ");
  widget.RemoveDropTarget(&target);
  widget.RemoveDragSource(&source);
}

TEST_F(InProcessDrag, ADragEndsSafelyWhenItsPartsGoAway) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget widget, other;
  widget.SetSize({300, 150});
  ASSERT_TRUE(widget.CreateInWindow(&window));
  other.SetPosition({0, 150});
  other.SetSize({300, 50});
  ASSERT_TRUE(other.CreateOwnedByWidget(&widget));
  origin = GetNativeClientOrigin(window.GetHandle());
  CLoggingSource source;
  widget.AddDragSource(&source);
  // Leaves a drag in progress over the target with the button still down, the log being "begin
  // enter over ". Each part calls it with another y inside the 150 pixel high widget, and must
  // release the button itself.
  auto dragOnto = [&](int y) {
    g_log.clear();
    MoveTo(50, y);
    Button(true);
    MoveTo(60, y);
    MoveTo(200, y);
    MoveTo(210, y);
  };

  // The target under the pointer is removed: it hears the leave and nothing after.
  {
    CLoggingTarget target;
    widget.AddDropTarget(&target);
    dragOnto(20);
    widget.RemoveDropTarget(&target);
    // Compared without any input in between: the leave comes from within RemoveDropTarget. The
    // source is still there and hears its end at the release.
    EXPECT_EQ(g_log, "begin enter over leave ");
    MoveTo(220, 20);
    Button(false);
    EXPECT_EQ(g_log, "begin enter over leave end0 ");
    EXPECT_EQ(target.loaded, "<none>");
  }
  // Another window takes the capture: the drag ends with nothing done.
  {
    CLoggingTarget target;
    widget.AddDropTarget(&target);
    dragOnto(60);
    SetVirtualCapture(other.GetHandle());
    // Taking the capture ends the drag during the call itself, before the button is released.
    EXPECT_EQ(g_log, "begin enter over leave end0 ");
    Button(false);
    EXPECT_EQ(g_log, "begin enter over leave end0 ");
    // Gives the capture back so that the next part's press can reach the widget again.
    ReleaseVirtualCapture(other.GetHandle());
    widget.RemoveDropTarget(&target);
  }
  // The drop removes the source: it hears no end.
  {
    struct CRemovingTarget : CLoggingTarget {
      std::function<void()> onDrop;
      DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override {
        // The source is removed before the base class reads the clipboard, so the check for
        // "dragged" shows that the data can still be loaded after the removal. The source object
        // itself stays alive.
        onDrop();
        return CLoggingTarget::Drop(clipboard, event, allowed);
      }
    } target;
    target.onDrop = [&] { widget.RemoveDragSource(&source); };
    widget.AddDropTarget(&target);
    dragOnto(100);
    Button(false);
    EXPECT_EQ(g_log, "begin enter over drop2 ");
    EXPECT_EQ(target.loaded, "dragged");
    widget.RemoveDropTarget(&target);
  }
}

TEST_F(InProcessDrag, ADoubleClicksSecondPressStartsNoDrag) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  origin = GetNativeClientOrigin(window.GetHandle());
  CTestWidget content, clicks;
  content.SetSize({300, 200});
  ASSERT_TRUE(content.CreateInWindow(&window));
  // A widget that takes double clicks.
  clicks.SetSize({300, 200});
  ASSERT_TRUE(clicks.CreateOwnedByWidget(&content));
  CLoggingSource source;
  CLoggingTarget target;
  clicks.AddDragSource(&source);
  clicks.AddDropTarget(&target);
  g_log.clear();
  MoveTo(50, 50);
  Button(true);
  Button(false);
  // The second press at the same point, straight after the first click. The moves that follow go
  // far beyond the threshold, yet the log must stay empty.
  Button(true);
  MoveTo(60, 50);
  MoveTo(200, 50);
  Button(false);
  EXPECT_EQ(g_log, "");
  // The next press drags again.
  MoveTo(50, 120);
  Button(true);
  MoveTo(60, 120);
  MoveTo(200, 120);
  MoveTo(210, 120);
  Button(false);
  EXPECT_EQ(g_log, "begin enter over drop2 end2 ");
  clicks.RemoveDropTarget(&target);
  clicks.RemoveDragSource(&source);
}

TEST_F(InProcessDrag, ADropThatDestroysTheSourceWidget) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  origin = GetNativeClientOrigin(window.GetHandle());
  // The source lives and dies with its widget.
  struct CSourceWidget {
    CTestWidget widget;
    // Declared after the widget, so it is destroyed before it.
    CLoggingSource source;
  };
  CTestWidget content;
  content.SetSize({300, 200});
  ASSERT_TRUE(content.CreateInWindow(&window));
  auto left = std::make_unique<CSourceWidget>();
  left->widget.SetSize({150, 200});
  ASSERT_TRUE(left->widget.CreateOwnedByWidget(&content));
  left->widget.AddDragSource(&left->source);
  CTestWidget right;
  right.SetPosition({150, 0});
  right.SetSize({150, 200});
  ASSERT_TRUE(right.CreateOwnedByWidget(&content));
  struct CDestroyingTarget : CLoggingTarget {
    std::function<void()> onDrop;
    // Accepts the whole right-hand widget in place of the base class's limit at x = 150.
    bool HitTest(const Core::C2DPoint&) override { return true; }
    DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent& event, int allowed) override {
      const DragDropOperation done = CLoggingTarget::Drop(clipboard, event, allowed);
      // Runs after the base class has read the data, the reverse of the removing target above:
      // here the source object is destroyed too, in the middle of its own drag. The log therefore
      // ends at the drop, with no end.
      onDrop();
      return done;
    }
  } target;
  target.onDrop = [&] { left.reset(); };
  right.AddDropTarget(&target);
  g_log.clear();
  MoveTo(50, 50);
  Button(true);
  MoveTo(60, 50);
  MoveTo(200, 50);
  MoveTo(210, 50);
  Button(false);
  EXPECT_EQ(left, nullptr);
  EXPECT_EQ(g_log, "begin enter over drop2 ");
  EXPECT_EQ(target.loaded, "dragged");
  right.RemoveDropTarget(&target);
}

// A 40 x 40 orange disc: transparent corners.
class CDisc : public Graphics::C2DGraphicsBase {
 public:
  CDisc() { SetSize({40, 40}); }
  void Draw(Graphics::IDrawSurface& surface) override {
    auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
    // A full circle of radius 19 about the centre leaves a one pixel margin in the 40 x 40
    // picture. Its colour reads back from the screen as 0xFF8000.
    cairo_arc(cr, 20, 20, 19, 0, 6.2832);
    cairo_set_source_rgb(cr, 1, 0.5, 0);
    cairo_fill(cr);
  }
  bool IsOpaque(const Core::C2DPoint&) override { return false; }
  bool IsTransparent() override { return true; }
};

// Its picture is held with the pointer at the disc's centre.
class CPictureSource : public CLoggingSource {
 public:
  Graphics::I2DGraphics* GetDragImage() override { return &disc; }
  // Depends on start, which BeginDrag sets, so it gives a useful origin only once a drag has
  // begun. The 20 is half the disc's size.
  Core::C2DPoint GetDragImageOrigin() override { return {start.x - 20, start.y - 20}; }
  int BeginDrag(const IMouseEvent& event) override {
    start = event.GetPosition();
    return CLoggingSource::BeginDrag(event);
  }
  CDisc disc;
  Core::C2DPoint start;
};

// The pop-up a drag shows its picture in, or 0.
Window FindDragImage(Display* d) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // Looks only at direct children of the root window, where a pop-up that bypasses the window
  // manager sits.
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  Window found = 0;
  const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom dnd = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DND", False);
  for (unsigned i = 0; i < count && found == 0; ++i) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XWindowAttributes attributes;
    // Asks for one item of the type property. Xlib delivers 32-bit properties as longs, hence the
    // cast. A window without the property still returns Success but with null data, so data is
    // tested before it is read. Only a window that is viewable counts.
    if (XGetWindowProperty(d, children[i], type, 0, 1, False, XA_ATOM, &actual, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && *reinterpret_cast<const long*>(data) == static_cast<long>(dnd) &&
        XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
    // Freed for every window that returned data, whether it matched or not.
    if (data != nullptr) XFree(data);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Tells whether a point lies in the window's bounding or input region, as kind selects. The right
// and bottom edges are exclusive: a rectangle at 0 with width 40 holds 0 to 39. An empty region
// has no rectangles and gives false.
bool ShapeHolds(Display* d, Window w, int kind, int x, int y) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, w, kind, &count, &ordering);
  bool in = false;
  for (int i = 0; i < count; ++i)
    in = in || (x >= rects[i].x && y >= rects[i].y && x < rects[i].x + rects[i].width &&
                y < rects[i].y + rects[i].height);
  if (rects != nullptr) XFree(rects);
  return in;
}

TEST_F(InProcessDrag, ThePictureFollowsThePointerAndLetsItThrough) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget widget;
  widget.SetSize({300, 200});
  ASSERT_TRUE(widget.CreateInWindow(&window));
  origin = GetNativeClientOrigin(window.GetHandle());
  CPictureSource source;
  CLoggingTarget target;
  widget.AddDragSource(&source);
  widget.AddDropTarget(&target);
  g_log.clear();

  MoveTo(50, 100);
  Button(true);
  MoveTo(60, 100);
  const Window image = FindDragImage(user);
  ASSERT_NE(image, 0u);
  XWindowAttributes attributes;
  XGetWindowAttributes(user, image, &attributes);
  EXPECT_TRUE(attributes.override_redirect);
  // The picture's top left corner in the client coordinates that MoveTo uses, so it compares
  // directly with the pointer: pointer (60, 100) less the 20 pixel offset gives (40, 80).
  auto at = [&] {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(user, image, DefaultRootWindow(user), 0, 0, &x, &y, &child);
    return Core::C2DPoint{x - origin.x, y - origin.y};
  };
  EXPECT_EQ(at(), (Core::C2DPoint{40, 80}));
  // Only the disc shows, and the pointer reaches the window below everywhere.
  EXPECT_TRUE(ShapeHolds(user, image, ShapeBounding, 20, 20));
  // Point (1, 1) is about 26 pixels from the centre, outside the radius of 19. The input region
  // excludes even the centre, so the picture does not catch the events meant for the target.
  EXPECT_FALSE(ShapeHolds(user, image, ShapeBounding, 1, 1));
  EXPECT_FALSE(ShapeHolds(user, image, ShapeInput, 20, 20));

  MoveTo(200, 100);
  MoveTo(210, 110);
  EXPECT_EQ(at(), (Core::C2DPoint{190, 90}));
  // On the screen: the disc at the pointer, its corners show what lies below.
  auto screenPixel = [&](int x, int y) {
    XImage* image =
        XGetImage(user, DefaultRootWindow(user), origin.x + x, origin.y + y, 1, 1, AllPlanes, ZPixmap);
    // Reading from the root window includes the windows shown on top of it, so this is the final
    // colour on the screen. The mask keeps the 24 colour bits.
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  };
  EXPECT_EQ(screenPixel(210, 110), 0xFF8000u);
  // Picture point (2, 2), a corner outside the disc, so the white of the widget below shows.
  EXPECT_EQ(screenPixel(192, 92), 0xFFFFFFu);
  // Half over the window, half over the bare screen.
  MoveTo(298, 150);
  // With the pointer at (298, 150) the picture covers x 278 to 317 and y 130 to 169, while the
  // window ends at x = 300. The disc must show on both sides of that edge.
  EXPECT_EQ(screenPixel(280, 150), 0xFF8000u);
  EXPECT_EQ(screenPixel(301, 150), 0xFF8000u);
  EXPECT_EQ(screenPixel(281, 132), 0xFFFFFFu);
  // A corner beyond the window's edge shows the bare screen, black here, where the corner at 281
  // shows the white widget.
  EXPECT_EQ(screenPixel(315, 132), 0u);
  SaveScreenshot("/tmp/wexel_drag_image.png");
  MoveTo(210, 110);
  Button(false);
  EXPECT_EQ(g_log, "begin enter over drop2 end2 ");
  // The picture's window must no longer be viewable once the drop is done.
  EXPECT_EQ(FindDragImage(user), 0u);
  widget.RemoveDropTarget(&target);
  widget.RemoveDragSource(&source);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
