// The tab widget's pages and the scrollable pane's ranges, steps, keys, wheel and thumb.
#include "gui/controls/ScrollablePane.h"
#include "gui/controls/TabWidget.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Widgets::CScrollablePane;
using Widgets::CTabWidget;

// A page that logs its show calls and its end.
class CPage : public CTestWidget {
 public:
  CPage(std::string name, std::vector<std::string>& log) : CTestWidget(name), m_name(name), m_log(log) {}
  ~CPage() override { m_log.push_back(m_name + " deleted"); }
  void Show(bool show) override {
    if (show != IsShown()) m_log.push_back(m_name + (show ? " shown" : " hidden"));
    CTestWidget::Show(show);
  }

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

TEST_F(ControlsX11, TabPagesAreShownOneAtATimeAndCreatedWhenFirstSelected) {
  std::vector<std::string> log;
  CTabWidget empty;
  EXPECT_EQ(empty.GetCurrentPage(), -1);
  auto tabs = std::make_unique<CTabWidget>();
  EXPECT_EQ(tabs->GetSize(), Core::C2DSize(200, 200));
  tabs->SetPosition({10, 10});
  tabs->SetSize({300, 200});
  ASSERT_TRUE(tabs->CreateOwnedByWidget(Host()));
  EXPECT_EQ(tabs->GetCurrentPage(), -1);
  CPage kept("kept", log);
  auto* general = new CPage("general", log);
  auto* input = new CPage("input", log);
  for (CPage* p : {general, input, &kept}) {
    p->SetPosition({2, tabs->GetStripHeight() + 2});
    p->SetSize({290, 150});
  }
  general->SetColour(1, 0, 0);
  tabs->AddPage(general, "General", 1, nullptr);
  tabs->AddPage(input, "Control Input", 1, nullptr);
  tabs->AddPage(&kept, "Control Output", 0, nullptr);
  EXPECT_EQ(tabs->GetCurrentPage(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"input hidden", "kept hidden"}));
  EXPECT_TRUE(general->IsCreated());
  EXPECT_FALSE(input->IsCreated());
  EXPECT_EQ(Pixel(100, 100), 0xFF0000u);
  Shot("tabs-first");

  log.clear();
  tabs->SetCurrentPage(2);
  EXPECT_EQ(log, (std::vector<std::string>{"general hidden", "kept shown"}));
  EXPECT_TRUE(kept.IsCreated());
  EXPECT_EQ(tabs->GetCurrentPage(), 2);

  // A click on the second tab: the shown page goes first, then the new one comes.
  log.clear();
  Click(10 + 2 + 8 + 60, 10 + 10);
  ASSERT_TRUE(Pump([&] { return tabs->GetCurrentPage() == 1; }));
  EXPECT_EQ(log, (std::vector<std::string>{"kept hidden", "input shown"}));
  EXPECT_TRUE(input->IsCreated());
  EXPECT_EQ(Pixel(100, 100), 0xFFFFFFu);
  Shot("tabs-second");

  // Only the pages the widget owns go with it.
  log.clear();
  tabs->RemoveAllPages();
  EXPECT_EQ(log, (std::vector<std::string>{"general deleted", "input deleted"}));
  EXPECT_EQ(tabs->GetCurrentPage(), -1);
  EXPECT_EQ(tabs->GetPageCount(), 0);
  tabs.reset();
  EXPECT_EQ(log.size(), 2u);
}

class PaneX11 : public ControlsX11 {
 protected:
  void Make(Core::C2DSize content) {
    pane.SetPosition({10, 10});
    pane.SetSize({300, 300});
    pane.ShowVerticalScrollBar(true);
    pane.SetVerticalStep(20);
    ASSERT_TRUE(pane.CreateOwnedByWidget(Host()));
    page.SetSize(content);
    page.SetColour(0, 0, 1);
    pane.SetContent(&page, 0);
  }
  int Top() { return page.GetPosition().y; }
  void Request(int code) { SendToNativeWindow(pane.GetHandle(), Widgets::Scroll::VerticalMessage, code, 0); }

  CTestWidget page;
  CScrollablePane pane;
};

TEST_F(PaneX11, RangesStepsAndJumps) {
  Make({283, 800});
  ASSERT_TRUE(page.IsCreated());
  const Widgets::ScrollInfo& v = pane.GetVerticalInfo();
  EXPECT_EQ(v.minimum, 0);
  EXPECT_EQ(v.maximum, 800);
  EXPECT_EQ(v.page, 300);
  EXPECT_EQ(v.Largest(), 501);
  EXPECT_EQ(pane.GetClientSize(), Core::C2DSize(283, 300));
  Shot("pane-top");

  Request(Widgets::Scroll::LineForward);
  EXPECT_EQ(v.position, 20);
  EXPECT_EQ(Top(), -20);
  Request(Widgets::Scroll::PageForward);
  EXPECT_EQ(v.position, 320);
  Request(Widgets::Scroll::Bottom);
  EXPECT_EQ(v.position, 501);
  EXPECT_EQ(Top(), -501);
  // At the end nothing moves and nothing is painted.
  Pixel(0, 0);
  const int paints = page.graphics.paints;
  Request(Widgets::Scroll::LineForward);
  EXPECT_EQ(Top(), -501);
  Pixel(0, 0);
  EXPECT_EQ(page.graphics.paints, paints);
  Request(Widgets::Scroll::Top);
  EXPECT_EQ(Top(), 0);
  // The horizontal bar has no ends to jump to.
  pane.ShowHorizontalScrollBar(true);
  page.SetSize({600, 800});
  SendToNativeWindow(pane.GetHandle(), Widgets::Scroll::HorizontalMessage, Widgets::Scroll::LineForward, 0);
  EXPECT_EQ(pane.GetHorizontalInfo().position, 1);
  SendToNativeWindow(pane.GetHandle(), Widgets::Scroll::HorizontalMessage, Widgets::Scroll::Bottom, 0);
  EXPECT_EQ(pane.GetHorizontalInfo().position, 1);
  EXPECT_EQ(page.GetPosition().x, -1);
  // A size that stays the same touches nothing.
  page.SetSize({600, 800});
  EXPECT_EQ(pane.GetHorizontalInfo().position, 1);
}

TEST_F(PaneX11, WheelKeysAndThumb) {
  Make({283, 800});
  // The wheel over the content: one step per notch, only with the vertical bar.
  MoveTo(100, 100);
  Button(5, true);
  Button(5, false);
  Settle();
  EXPECT_EQ(pane.GetVerticalInfo().position, 20);
  pane.SetFocus(true);
  ASSERT_TRUE(Pump([&] { return pane.HasFocus(); }));
  Key(XK_Down);
  EXPECT_EQ(pane.GetVerticalInfo().position, 40);
  Key(XK_Next);
  EXPECT_EQ(pane.GetVerticalInfo().position, 340);
  Key(XK_Prior);
  Key(XK_Up);
  EXPECT_EQ(pane.GetVerticalInfo().position, 20);

  // Dragging the thumb follows the pointer; the bar lies at x 293 .. 309 of the window.
  Request(Widgets::Scroll::Top);
  MoveTo(300, 10 + 17 + 10);
  Button(1, true);
  MoveTo(300, 10 + 17 + 10 + 100);
  Settle();
  const int tracked = pane.GetVerticalInfo().position;
  // Track 266 pixels, thumb 99: 167 pixels of travel for positions 0 .. 501.
  EXPECT_NEAR(tracked, 100 * 501 / 167, 3);
  Button(1, false);
  Settle();
  EXPECT_EQ(pane.GetVerticalInfo().position, tracked);
  EXPECT_EQ(Top(), -tracked);
  Shot("pane-dragged");

  pane.ShowVerticalScrollBar(false);
  Request(Widgets::Scroll::Top);
  MoveTo(100, 100);
  Button(5, true);
  Button(5, false);
  Settle();
  EXPECT_EQ(pane.GetVerticalInfo().position, 0);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
