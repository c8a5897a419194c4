// The settings pages in a real window: what opening them writes (nothing), the "All"
// row, the learn group, "Use global setting" and the two pages' differences.
#include <cairo.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "datamodel/CaptureParam.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FrameWindow.h"
#include "plugin/MIDIController.h"
#include "plugin/gui/MIDICCSettingsPane.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

namespace Wexel::Audio::Plugin {
namespace {

using DataModel::Objects::CCaptureParam;

// Three parameters with their controller settings, the last message, the page's
// optional values; the page in a window.
class SettingsPagesX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const char* names[] = {"Gain", "Shift", "Mix"};
    for (int i = 0; i < 3; ++i) {
      params[i].GetInfoObject().SetName(names[i]);
      params[i].GetInfoObject().SetMax(10);
      params[i].GetInfoObject().SetUnit(i == 0 ? "dB" : "");
      // The third parameter is named but has no setting, as there are only two; leaving here keeps
      // the index inside the settings array and gives the page lists of unequal length.
      if (i == 2) break;
      // The rows start apart: channel 2 for both, numbers 10 and 11, curves 0 and 1. The tests
      // compare against these to tell whether the page wrote anything.
      settings[i].SetChannel(2);
      settings[i].SetNumber(10 + i);
      settings[i].SetCurve(i);
      settings[i].SetMax(10);
    }
  }
  // Goes from the inside out: the page, the widget that holds it, then the window. The content
  // scale is process-wide, so it is put back to 0 lest a scaled test affect the next one.
  void TearDown() override {
    pane.reset();
    background.reset();
    window.Destroy();
    Graphics::SetHostContentScale(0);
    X11Test::TearDown();
  }
  // Builds the page inside a background widget in a real window. The page's form, send-MIDI value,
  // size and position are all set before it is created. Values a test wants to be there at opening
  // must be set before this call.
  void Make(bool output, bool withUseGlobal = true) {
    ASSERT_TRUE(Open(window, {720, 540}));
    background = std::make_unique<GUI::Testing::CTestWidget>("background");
    background->SetSize({720, 540});
    ASSERT_TRUE(background->CreateInWindow(&window));
    // The page gets the addresses of the fixture's members, so what it writes can be read straight
    // from the settings; without the use-global value it gets null.
    pane = std::make_unique<CMIDICCSettingsPane>(
        &message, std::vector<const DataModel::IConstCaptureParam*>{&params[0], &params[1], &params[2]},
        std::vector<IMIDICCSetting*>{&settings[0], &settings[1]}, withUseGlobal ? &useGlobal : nullptr);
    pane->SetOutput(output);
    pane->SetSendMIDIEvents(&sendMIDI);
    pane->SetSize({695, 510});
    pane->SetPosition({5, 24});
    ASSERT_TRUE(pane->CreateOwnedByWidget(background.get()));
  }
  void Shot(const char* name) {
    const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR");
    if (!dir) return;
    Settle();
    SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
  }

  GUI::CFrameWindow window;
  std::unique_ptr<GUI::Testing::CTestWidget> background;
  CCaptureParam params[3];
  CMIDICCSetting settings[2];
  CMIDICCMessage message;
  Core::TValue<bool, Core::CEventProvider> useGlobal{false};
  Core::TValue<bool, Core::CEventProvider> sendMIDI{true};
  // Declared after the values it points to, so it is destroyed before them even without TearDown.
  std::unique_ptr<CMIDICCSettingsPane> pane;
};

TEST_F(SettingsPagesX11, OpeningThePageWritesNothingAndTheAllRowWritesOnlyWhenChanged) {
  // A message is already waiting when the page opens. With no row learning, its channel 7 must not
  // replace the rows' channel 2.
  message.Set({7, 70, 1}, false);
  Make(false);
  EXPECT_EQ(pane->GetRowCount(), 2u) << "the shorter of parameters and settings decides";
  EXPECT_EQ(settings[0].GetChannel(), 2);
  EXPECT_EQ(settings[1].GetCurve(), 1);
  EXPECT_EQ(pane->GetAllRow().automation, nullptr) << "no automation column on the input page";

  pane->GetAllRow().curve->SetValue(7);
  EXPECT_EQ(settings[0].GetCurve(), 7);
  EXPECT_EQ(settings[1].GetCurve(), 7);
  EXPECT_EQ(ResponseCurveNames(false)[7], "Slow");
  pane->GetAllRow().channel->SetValue(3);
  // Going through 3 first makes 0 a real change, whatever the All row showed when the page opened.
  pane->GetAllRow().channel->SetValue(0);
  EXPECT_EQ(settings[1].GetChannel(), 0) << "channel 0 (every channel) on the input page";
  Shot("settings-input-page");
}

TEST_F(SettingsPagesX11, LearnCopiesTheLastMessageAtOnceAndOneRowLearnsAtATime) {
  message.Set({5, 33, 1}, false);
  Make(true);
  const auto& learn = pane->GetLearnValues();
  // No message arrives after this line, so channel 5 and number 33 can only come from the one set
  // before the page was made.
  learn[0]->SetValue(1);
  EXPECT_EQ(settings[0].GetChannel(), 5) << "the message received before Learn was switched on";
  EXPECT_EQ(settings[0].GetNumber(), 33);

  learn[1]->SetValue(1);
  EXPECT_EQ(learn[0]->GetValue(), 0) << "switching Learn on in a row switches it off elsewhere";
  // Only the second row is learning now, so 44 goes there and the first row stays at 33.
  message.Set({6, 44, 1}, false);
  EXPECT_EQ(settings[1].GetNumber(), 44);
  EXPECT_EQ(settings[0].GetNumber(), 33) << "the row no longer learning keeps what it had";

  learn[1]->SetValue(0);
  // With every Learn off, a new message reaches no row, and the second keeps 44 instead of taking
  // 55.
  message.Set({8, 55, 1}, false);
  EXPECT_EQ(settings[1].GetNumber(), 44);
}

// A Learn switched on before any controller message came keeps the row's assignment until
// the first one arrives.
TEST_F(SettingsPagesX11, LearnBeforeAnyMessageKeepsTheRowUntilTheFirstOne) {
  Make(false);
  // No message has been set yet, so there is nothing to copy and the row stays at channel 2,
  // number 10.
  pane->GetLearnValues()[0]->SetValue(1);
  EXPECT_EQ(settings[0].GetChannel(), 2);
  EXPECT_EQ(settings[0].GetNumber(), 10);
  message.Set({4, 21, 1}, false);
  EXPECT_EQ(settings[0].GetChannel(), 4);
  EXPECT_EQ(settings[0].GetNumber(), 21);
}

TEST_F(SettingsPagesX11, UseGlobalSettingDisablesEveryControlButItself) {
  // Set before the page exists, so the page has to apply the value while it is created and not
  // only when it changes.
  useGlobal.SetValue(true);
  Make(false);
  // The native controls: enabled and disabled ones.
  auto count = [&] {
    // The first number counts enabled children, the second disabled ones.
    std::pair<int, int> counts{0, 0};
    std::unique_ptr<GUI::IWidgetIterator> children(pane->GetContentWidget()->GetChildren(false));
    while (GUI::IWidget* child = children->Next()) (child->IsEnabled() ? counts.first : counts.second)++;
    return counts;
  };
  EXPECT_EQ(count().first, 1) << "only the use-global check box";
  // For two rows this makes 1 + 3 + 10 = 14 disabled controls, next to the one enabled check box.
  EXPECT_EQ(count().second, 1 + 3 + 2 * 5) << "send MIDI, the All row's three, each row's five";
  useGlobal.SetValue(false);
  // Clearing the value re-enables the controls of the open page, without making it again.
  EXPECT_EQ(count().second, 0);
}

TEST_F(SettingsPagesX11, TheOutputPageReversesTheResponseNamesAndHasTheAutomationColumn) {
  Make(true);
  ASSERT_NE(pane->GetAllRow().automation, nullptr);
  // One change in the All row must reach both settings.
  pane->GetAllRow().automation->SetValue(1);
  EXPECT_TRUE(settings[0].IsAutomationEnabled());
  EXPECT_TRUE(settings[1].IsAutomationEnabled());
  // The order is mirrored around the middle: "Slow" is index 7 on the input page and 12 - 7 = 5
  // here, while "Linear" at 6 stays in place.
  const auto& names = ResponseCurveNames(true);
  EXPECT_EQ(names[0], "Slow 5");
  EXPECT_EQ(names[5], "Slow");
  EXPECT_EQ(names[6], "Linear");
  EXPECT_EQ(names[12], "Fast 5");
  Shot("settings-output-page");
}

TEST_F(SettingsPagesX11, AtScaleTwoThePagePaints) {
  // The scale is set before the window and page are made, so both are created at it; TearDown
  // takes it back.
  Graphics::SetHostContentScale(2);
  // The only test that makes the page without a use-global value.
  Make(true, false);
  Shot("settings-output-page-2x");
}

}  // namespace
}  // namespace Wexel::Audio::Plugin
