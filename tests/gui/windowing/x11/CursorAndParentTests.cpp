// The native functions around cursors, capture and parents, and what widgets and
// windows do with them: the cursor shown over a widget, content moving into its
// window, an editor root moving between a hidden window and a host's window.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <algorithm>
#include <memory>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/PopupWindow.h"
#include "gui/windowing/SystemCursor.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"
#include "gui/windowing/x11/X11Display.h"
#include "tests/gui/windowing/WidgetTestSupport.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace Wexel::GUI::Testing {
namespace {

class CursorsX11 : public X11Test {
 protected:
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    XSync(user, False);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(user, 1, press ? True : False, CurrentTime);
    XSync(user, False);
  }
  NativeHandle ParentOf(NativeHandle window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XSync(CX11Display::Get().GetDisplay(), False);
    XQueryTree(user, window, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return parent;
  }
};

TEST_F(CursorsX11, AWidgetShowsAClonedCursorAndTheCaptureIsKnown) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget back, hand;
  back.SetSize({300, 200});
  ASSERT_TRUE(back.CreateInWindow(&window));
  hand.SetPosition({150, 0});
  hand.SetSize({100, 100});
  {
    // The widget keeps its own copy: the caller's cursor goes first.
    CSystemCursor pointer(1);
    hand.SetCursor(&pointer);
  }
  ASSERT_TRUE(hand.CreateOwnedByWidget(&back));
  ASSERT_NE(hand.GetCursor(), nullptr);
  EXPECT_EQ(hand.GetCursor()->GetHandle(), GetStandardCursor(1));

  MoveTo(200, 50);
  ASSERT_TRUE(Pump([&] { return GetCurrentCursor() == GetStandardCursor(1); }));
  // Widgets show the arrow until they choose another cursor.
  MoveTo(50, 150);
  ASSERT_TRUE(Pump([&] { return GetCurrentCursor() == GetStandardCursor(0); }));
  SetCurrentCursor(GetStandardCursor(2));
  EXPECT_EQ(GetCurrentCursor(), GetStandardCursor(2));

  // A press holds the capture until the release.
  EXPECT_EQ(GetNativeCapture(), 0u);
  MoveTo(200, 50);
  Button(true);
  ASSERT_TRUE(Pump([&] { return GetNativeCapture() == hand.GetHandle(); }));
  Button(false);
  ASSERT_TRUE(Pump([&] { return GetNativeCapture() == 0u; }));
  // A grabbing pop-up holds the pointer.
  CPopupWindow menu;
  ASSERT_TRUE(menu.Open(window.GetHandle(), {10, 10, 40, 40}, true));
  EXPECT_EQ(GetNativeCapture(), menu.GetHandle());
  menu.Close();
  EXPECT_EQ(GetNativeCapture(), 0u);
}

TEST_F(CursorsX11, ContentMovesIntoTheWindowItIsGivenTo) {
  CFrameWindow first, second;
  ASSERT_TRUE(Open(first, {200, 100}));
  ASSERT_TRUE(Open(second, {200, 100}));
  second.SetPosition({300, 0});
  CTestWidget content;
  content.SetSize({200, 100});
  content.SetColour(0, 1, 0);
  ASSERT_TRUE(content.CreateInWindow(&first));
  ASSERT_TRUE(Pump([&] { return PixelAt(first.GetHandle(), 100, 50) == 0x00FF00; }));
  second.SetContent(&content, false);
  EXPECT_EQ(content.GetParentWidget(), GetWidgetForWindow(second.GetHandle()));
  EXPECT_EQ(GetVirtualHost(content.GetHandle()), second.GetHandle());
  EXPECT_TRUE(Pump([&] {
    return PixelAt(second.GetHandle(), 100, 50) == 0x00FF00 &&
           PixelAt(first.GetHandle(), 100, 50) == 0xFFFFFF;
  }));
  first.SetContent(nullptr, false);
  second.SetContent(nullptr, false);
}

TEST_F(CursorsX11, AnEditorBuiltBeforeItsHostWindowMovesInAndBackOutWhole) {
  std::vector<std::string> log;
  CNullWindow hidden;
  ASSERT_TRUE(hidden.Create(0));
  auto root = std::make_unique<CTestWidget>("root", &log);
  root->SetSize({300, 200});
  root->SetColour(0, 0, 1);
  root->SetOwnNativeWindow(true);
  ASSERT_TRUE(root->CreateOwnedByWidget(GetWidgetForWindow(hidden.GetHandle())));
  const NativeHandle h = root->GetHandle();
  EXPECT_FALSE(IsVirtualHandle(h));
  EXPECT_EQ(ParentOf(h), hidden.GetHandle());
  auto child = std::make_unique<CTestWidget>("child", &log);
  child->SetPosition({10, 10});
  child->SetSize({50, 50});
  child->SetColour(1, 0, 0);
  child->SetAcceptFocus(true);
  ASSERT_TRUE(child->CreateOwnedByWidget(root.get()));
  const NativeHandle childHandle = child->GetHandle();
  SetVirtualFocus(childHandle);
  Settle();
  const std::size_t logged = log.size();

  // The host gives its window: the editor moves in as it is.
  const Window host = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 300, 200, 0, 0, 0x808080);
  XMapWindow(user, host);
  XSync(user, False);
  SetNativeParent(h, host);
  EXPECT_EQ(ParentOf(h), host);
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000 && PixelAt(h, 200, 150) == 0x0000FF; }));
  SaveScreenshot("/tmp/wexel_editor_moved_into_host.png");
  EXPECT_EQ(child->GetHandle(), childHandle);
  EXPECT_EQ(GetVirtualFocus(h), childHandle);
  EXPECT_EQ(GetVirtualChildren(h), std::vector<NativeHandle>{childHandle});
  // Nothing was made or destroyed again.
  EXPECT_TRUE(
      std::none_of(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end(), [](const std::string& e) {
        return e.find("Create") != std::string::npos || e.find("Destroy") != std::string::npos;
      }));

  // The host takes its window back: the editor returns to the hidden window and
  // outlives the host's window.
  SetNativeParent(h, hidden.GetHandle());
  EXPECT_EQ(ParentOf(h), hidden.GetHandle());
  XDestroyWindow(user, host);
  XSync(user, False);
  Settle();
  EXPECT_TRUE(root->IsCreated());
  EXPECT_EQ(child->GetHandle(), childHandle);
  child.reset();
  root.reset();
}

TEST_F(CursorsX11, ARealChildOfAChosenVisualFollowsItsVirtualParent) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget back, panel, view;
  back.SetSize({300, 200});
  ASSERT_TRUE(back.CreateInWindow(&window));
  panel.SetPosition({50, 40});
  panel.SetSize({150, 100});
  panel.SetColour(0, 1, 0);
  ASSERT_TRUE(panel.CreateOwnedByWidget(&back));
  // The visual an OpenGL view would choose: here a 32-bit one.
  Display* ours = CX11Display::Get().GetDisplay();
  XVisualInfo info{};
  ASSERT_NE(XMatchVisualInfo(ours, DefaultScreen(ours), 32, TrueColor, &info), 0);
  view.SetOwnNativeWindow(true);
  view.SetNativeVisual(info.visual, 32, 0);
  view.SetPosition({10, 10});
  view.SetSize({40, 30});
  view.SetColour(1, 0, 0);
  ASSERT_TRUE(view.CreateOwnedByWidget(&panel));
  const NativeHandle h = view.GetHandle();
  ASSERT_FALSE(IsVirtualHandle(h));
  EXPECT_EQ(ParentOf(h), window.GetHandle());
  const auto attributes = [&] {
    XWindowAttributes a{};
    XSync(ours, False);
    XGetWindowAttributes(user, h, &a);
    return a;
  };
  EXPECT_EQ(attributes().depth, 32);
  EXPECT_EQ(XVisualIDFromVisual(attributes().visual), info.visualid);
  EXPECT_EQ(Core::C2DPoint(attributes().x, attributes().y), Core::C2DPoint(60, 50));
  ASSERT_TRUE(
      Pump([&] { return PixelAt(h, 5, 5) == 0xFF0000 && PixelAt(window.GetHandle(), 55, 45) == 0x00FF00; }));
  SaveScreenshot("/tmp/wexel_real_child_in_virtual_parent.png");
  // Among its virtual siblings it takes hit tests and the focus.
  EXPECT_EQ(HitTestVirtual(window.GetHandle(), {65, 55}), h);
  EXPECT_EQ(HitTestVirtual(window.GetHandle(), {55, 45}), panel.GetHandle());
  SetVirtualFocus(h);
  EXPECT_EQ(GetVirtualFocus(window.GetHandle()), h);

  // It follows its parent's moves and visibility, and goes with it.
  panel.SetPosition({80, 60});
  EXPECT_EQ(Core::C2DPoint(attributes().x, attributes().y), Core::C2DPoint(90, 70));
  panel.Show(false);
  ASSERT_TRUE(Pump([&] { return attributes().map_state == IsUnmapped; }));
  panel.Show(true);
  ASSERT_TRUE(Pump([&] { return attributes().map_state == IsViewable; }));
  view.SetPosition({0, 0});
  EXPECT_EQ(Core::C2DPoint(attributes().x, attributes().y), Core::C2DPoint(80, 60));
  panel.Destroy();
  EXPECT_FALSE(view.IsCreated());
}

}  // namespace
}  // namespace Wexel::GUI::Testing
