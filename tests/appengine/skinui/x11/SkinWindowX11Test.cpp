// Skin windows and cursors on a real X server: a window placed at its stored position
// (or centred on the screen), following the skin's position changes, and every system
// cursor word loaded from the cursor theme or the cursor font.
#include <gtest/gtest.h>

#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "appengine/skinui/handler/WindowController.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/SystemCursor.h"
#include "gui/windowing/x11/X11Display.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

class SkinWindowX11 : public testing::Test {
 protected:
  void SetUp() override {
    if (GUI::CX11Display::Get().GetDisplay() == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
  }
  bool Pump(const std::function<bool()>& done) { return loop.RunUntil(done, 5'000'000'000); }
  GUI::CGuiLoop loop;
};

class CCreate : public Core::TIReturnCommand<bool> {
 public:
  explicit CCreate(GUI::CGenericWindow& window) : m_window(window) {}
  bool Execute() override { return m_window.IsCreated() || m_window.Create(0); }

 private:
  GUI::CGenericWindow& m_window;
};

TEST_F(SkinWindowX11, AStoredCoordinateRoundsAwayFromZeroAndTheOtherIsCentred) {
  // Where a window of the same size lands when centred on the screen.
  GUI::CGenericWindow reference;
  reference.SetSize({200, 100});
  ASSERT_TRUE(reference.Create(0));
  GUI::CenterWindowOnOwner(reference);
  const Core::C2DPoint centred = reference.GetPosition();
  reference.Destroy();

  GUI::CGenericWindow window;
  window.SetSize({200, 100});
  CWindowController controller(&window);
  controller.GetOpenList().AddCommand(new CCreate(window));
  controller.SetHPosition(100.5);
  EXPECT_FALSE(window.IsCreated()) << "nothing opens before the skin does";
  EXPECT_TRUE(controller.Open());
  ASSERT_TRUE(Pump([&] { return GUI::IsNativeWindowVisible(window.GetHandle()); }));
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(101, centred.y));

  controller.SetHPosition(-100.5);
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(-101, centred.y)) << "a shown window moves at once";
  controller.SetModal(true);
  EXPECT_TRUE(window.IsModal());
  controller.SetVisible(false);
  EXPECT_FALSE(window.IsModal()) << "a hidden window is not modal";
  EXPECT_DOUBLE_EQ(controller.GetHPosition(), -100.5) << "positions survive closing";
  controller.Disconnect();
  window.Destroy();
}

TEST_F(SkinWindowX11, EverySystemCursorWordLoads) {
  for (int index = 0; index < 14; ++index) {
    SCOPED_TRACE(GUI::GetStandardCursorName(index));
    EXPECT_EQ(SkinUI::FindSystemCursor(GUI::GetStandardCursorName(index)), index);
    std::unique_ptr<Graphics::ICursor> cursor(GUI::CreateSystemCursor(index));
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(cursor->GetHandle(), 0ul);
  }
}

}  // namespace
}  // namespace SkinUITest
