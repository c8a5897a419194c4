// The I/O window in a real X server: the counts chosen in its lists show the channel rows, which
// start a second column once they pass 420 pixels, so the window grows sideways; "Ok" and
// "Cancel" end its modal loop with their answers.
#include <gtest/gtest.h>

#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin-host/AudioPluginIOWindow.h"
#include "testing/IdentityProcessor.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

namespace Wexel::GUI::Testing {
namespace {

using Audio::PluginHost::CAudioPluginIOEditor;
using Audio::PluginHost::CAudioPluginIOWindow;

class AudioPluginIOWindowX11 : public ControlsX11 {
 protected:
  // Runs the window's modal loop; check runs once inside it, with the window on screen.
  bool Run(CAudioPluginIOWindow& window, const std::function<void()>& check) {
    bool ran = false;
    CFunctionCommand driver([&] {
      if (ran || !window.IsCreated() || !IsNativeWindowVisible(window.GetHandle())) return;
      ran = true;
      loop.RemoveTimer(&driver);
      check();
    });
    loop.AddTimer(&driver, 5);
    const bool accepted = window.DoModal(WindowHandle());
    loop.RemoveTimer(&driver);
    EXPECT_TRUE(ran);
    return accepted;
  }
  // As the user's choice: the selection, then the list's notification.
  static void Choose(Widgets::CDropDownList& list, int entry) {
    list.SetSelection(entry);
    list.GetEventsHandler()->OnSelectionChanged(entry);
  }
};

TEST_F(AudioPluginIOWindowX11, RowsPastTheHeightStartASecondColumnAndTheButtonsAnswer) {
  TestKit::CIdentityProcessor processor(20);
  Audio::DSP::CProcessorIOMap map;
  CAudioPluginIOEditor editor(map, processor, 3, 3);
  CAudioPluginIOWindow window(editor);
  window.SetTitle("Reverb Audio I/O");
  const bool accepted = Run(window, [&] {
    EXPECT_EQ(ReadText(window.GetHandle(), "_NET_WM_NAME"), "Reverb Audio I/O");
    Widgets::CDropDownList& inputs = window.GetCountList(CAudioPluginIOEditor::kInputs);
    EXPECT_EQ(inputs.GetCount(), 22) << "automatic, then 0 to 20";
    EXPECT_EQ(inputs.GetItem(0), "Automatic (20)");
    EXPECT_EQ(window.GetRowList(CAudioPluginIOEditor::kInputs, 0).GetCount(), 4) << "None and three channels";
    EXPECT_FALSE(window.GetRowList(CAudioPluginIOEditor::kInputs, 0).IsShown()) << "automatic: no rows";
    const Core::C2DSize before = window.GetClientSize();

    Choose(inputs, 21);  // 20 inputs
    EXPECT_EQ(map.GetInputsCount(), 20);
    EXPECT_TRUE(window.GetRowList(CAudioPluginIOEditor::kInputs, 19).IsShown());
    const Core::C2DPoint first = window.GetRowList(CAudioPluginIOEditor::kInputs, 0).GetPosition();
    int wrapped = -1;
    for (int row = 1; row < 20 && wrapped < 0; ++row)
      if (window.GetRowList(CAudioPluginIOEditor::kInputs, row).GetPosition().y == first.y) wrapped = row;
    ASSERT_GT(wrapped, 0) << "a row starts a second column";
    EXPECT_GT(window.GetRowList(CAudioPluginIOEditor::kInputs, wrapped).GetPosition().x, first.x);
    const Core::C2DPoint last = window.GetRowList(CAudioPluginIOEditor::kInputs, wrapped - 1).GetPosition();
    EXPECT_LE(last.y + 23 - first.y, 420) << "the first column stays within 420";
    ASSERT_TRUE(Pump([&] { return window.GetClientSize().width > before.width; })) << "grown sideways";
    EXPECT_LT(window.GetClientSize().height, 420 + 200);
    Settle();
    ScreenShot("io-window");

    Choose(window.GetRowList(CAudioPluginIOEditor::kInputs, 1), 0);
    EXPECT_EQ(map.GetInputChannel(1), -1) << "None";
    window.GetCancelButton().Click();
  });
  EXPECT_FALSE(accepted) << "Cancel answers false after changes";

  CAudioPluginIOWindow again(editor);
  EXPECT_TRUE(Run(again, [&] {
    EXPECT_TRUE(again.GetRowList(CAudioPluginIOEditor::kInputs, 0).IsShown()) << "the map's count shown";
    Choose(again.GetCountList(CAudioPluginIOEditor::kInputs), 1);  // 0 inputs
    EXPECT_FALSE(again.GetRowList(CAudioPluginIOEditor::kInputs, 0).IsShown());
    again.GetOkButton().Click();
  }));
  EXPECT_EQ(map.GetInputsCount(), 0);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
