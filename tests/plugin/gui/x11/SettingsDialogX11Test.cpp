// The settings dialog and its General page in a real window: which tabs exist in each
// form, tab selection and its saved state, what DoModal answers for each way of
// closing, and the General page's enable links.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/ParamValueToText.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin/MIDIController.h"
#include "plugin/gui/PluginSettingsDialog.h"
#include "plugin/gui/SettingsCommands.h"
#include "serialization/XmlDataObject.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::Audio::Plugin {
namespace {

using DataModel::Objects::CCaptureParam;
using Value = Core::TValue<bool, Core::CEventProvider>;

class SettingsDialogX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 12; ++i) {
      names.push_back("Band " + std::to_string(i + 1));
      params[i].GetInfoObject().SetName(names.back().c_str());
      params[i].GetInfoObject().SetMax(1);
      values.inputParameters.push_back(&params[i]);
      values.inputSettings.push_back(&inputs[i]);
    }
    values.outputParameters = {&params[0], &params[1]};
    values.outputSettings = {&outputs[0], &outputs[1]};
    values.lastMessage = &message;
    values.skinPath = &skinPath;
    values.sendMIDIEvents = &sendMIDI;
  }
  void TearDown() override {
    dialog.reset();
    X11Test::TearDown();
  }
  void GlobalForm() { values.refreshRate = &refreshRate; }
  void PresetForm() {
    values.useGlobalSkin = &useGlobalSkin;
    values.useGlobalInput = &useGlobalInput;
    values.useGlobalOutput = &useGlobalOutput;
  }
  void Make(bool skinRow) {
    dialog = std::make_unique<CPluginSettingsDialog>(values);
    dialog->SetSkinFileChoiceShown(skinRow);
    ASSERT_TRUE(dialog->Create(0));
    dialog->SetTitle("Settings");
    const GUI::NativeHandle handle = dialog->GetHandle();
    ASSERT_TRUE(Pump([handle] { return GUI::IsNativeWindowVisible(handle); }));
  }
  // A click on a button of the dialog, queued for the modal loop to take.
  void QueueClick(GUI::Widgets::CButton& button) {
    const Core::C2DPoint origin = GUI::GetNativeClientOrigin(dialog->GetHandle());
    const Core::C2DPoint at = button.GetPosition();
    ClickAt(origin.x + at.x + 10, origin.y + at.y + 10);
  }
  void Shot(const char* name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR")) {
      Settle();
      SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
    }
  }

  std::vector<std::string> names;
  CCaptureParam params[12];
  CInputMIDICCSetting inputs[12];
  CMIDICCSetting outputs[2];
  CMIDICCMessage message;
  DataModel::Objects::CCaptureString skinPath{"/nowhere/skin.xml"};
  Core::TValue<double, Core::CEventProvider> refreshRate{20.0};
  Value useGlobalSkin{false}, useGlobalInput{false}, useGlobalOutput{false}, sendMIDI{false};
  CPluginSettingsValues values;
  std::unique_ptr<CPluginSettingsDialog> dialog;
};

TEST_F(SettingsDialogX11, TheFormsShowTheirTabsAndSelectTabSkipsAnAbsentGeneralTab) {
  GlobalForm();
  Make(true);
  EXPECT_EQ(dialog->GetTabWidget().GetPageCount(), 3);
  EXPECT_EQ(dialog->GetGeneralPane().GetRefreshRateBox() != nullptr, true);
  Shot("settings-dialog-general");
  dialog->SelectTab(1);
  Shot("settings-dialog-input");
  dialog.reset();

  values.refreshRate = nullptr;
  PresetForm();
  Make(false);
  EXPECT_EQ(dialog->GetTabWidget().GetPageCount(), 2) << "no refresh rate and no skin row: no General tab";
  dialog->SelectTab(2);
  EXPECT_EQ(dialog->GetTabWidget().GetCurrentPage(), 1) << "the second visible tab, Control Output";
  dialog->SelectTab(-1);
  EXPECT_EQ(dialog->GetTabWidget().GetCurrentPage(), 1);
  Shot("settings-dialog-output");
  dialog.reset();

  values.outputSettings.clear();
  Make(false);
  EXPECT_EQ(dialog->GetTabWidget().GetPageCount(), 1) << "no output settings: no Control Output tab";
}

TEST_F(SettingsDialogX11, TheSavedTabIsTheVisibleIndexAndAMissingKeyChangesNothing) {
  GlobalForm();
  Make(true);
  dialog->SelectTab(2);
  Serialization::CXmlDataObject saved("dialog");
  ASSERT_TRUE(dialog->SerializeTo(saved));
  dialog.reset();

  Make(true);
  EXPECT_EQ(dialog->GetTabWidget().GetCurrentPage(), 0);
  ASSERT_TRUE(dialog->DeSerializeFrom(saved));
  EXPECT_EQ(dialog->GetTabWidget().GetCurrentPage(), 2);
  Serialization::CXmlDataObject empty("dialog");
  EXPECT_FALSE(dialog->DeSerializeFrom(empty));
  EXPECT_EQ(dialog->GetTabWidget().GetCurrentPage(), 2);
}

TEST_F(SettingsDialogX11, DoModalIsTrueOnlyForOk) {
  GlobalForm();
  Make(true);
  QueueClick(dialog->GetOkButton());
  EXPECT_TRUE(dialog->DoModal());
  EXPECT_FALSE(dialog->IsCreated());

  Make(true);
  QueueClick(dialog->GetCancelButton());
  EXPECT_FALSE(dialog->DoModal());

  Make(true);
  SendDeleteWindow(dialog->GetHandle());
  EXPECT_FALSE(dialog->DoModal()) << "the close box counts as Cancel";
}

// Escape counts as Cancel, with the keyboard on the dialog, which takes it once shown (nobody
// else gives it without a window manager), or in one of its fields.
TEST_F(SettingsDialogX11, EscapeCountsAsCancelWhereverTheFocusIs) {
  GlobalForm();
  Make(true);
  ASSERT_TRUE(Pump([&] { return dialog->HasFocus(); })) << "shown, the dialog takes the keyboard";
  PressKey(XK_Escape);
  EXPECT_FALSE(dialog->DoModal());
  EXPECT_FALSE(dialog->IsCreated()) << "Escape closes the dialog";

  Make(true);
  GUI::IWidget* field = dialog->GetGeneralPane().GetSkinFileBox();
  ASSERT_NE(field, nullptr);
  const Core::C2DPoint origin = GUI::GetNativeClientOrigin(field->GetHandle());
  ClickAt(origin.x + 10, origin.y + 5);
  ASSERT_TRUE(Pump([&] { return field->HasFocus(); }));
  PressKey(XK_Escape);
  EXPECT_FALSE(dialog->DoModal());
  EXPECT_FALSE(dialog->IsCreated()) << "Escape in the skin file's field closes the dialog";
}

// Long names and long value texts (as the product's own) fit the Control Input page: the dialog
// widens to its table, whatever the font, at both scales.
TEST_F(SettingsDialogX11, TheControlInputPageOpensWithItsWholeTable) {
  for (int i = 0; i < 12; ++i) {
    names[std::size_t(i)] = "FILTER CUTOFF FREQ " + std::to_string(i);
    params[i].GetInfoObject().SetName(names[std::size_t(i)].c_str());
    params[i].GetInfoObject().SetValueToText(
        new DataModel::Objects::CEnumToText("LIVE TIGHT;SPCH DETAILED WIDE", 0), 1);
  }
  GlobalForm();
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Graphics::SetHostContentScale(scale);
    Make(true);
    dialog->SelectTab(1);
    CMIDICCSettingsPane& input = dialog->GetInputPane();
    EXPECT_LE(input.GetContentWidget()->GetSize().width, input.GetClientSize().width) << "no column is cut";
    EXPECT_FALSE(input.HasHorizontalScrollBar()) << "nothing scrolls sideways";
    Shot(scale == 1 ? "settings-dialog-input-fits" : "settings-dialog-input-fits-2x");
    dialog.reset();
  }
  Graphics::SetHostContentScale(0);
}

TEST_F(SettingsDialogX11, UseGlobalSkinDisablesTheSkinFileControlsFromTheStart) {
  PresetForm();
  useGlobalSkin.SetValue(true);
  Make(true);
  CGeneralSettingsPane& general = dialog->GetGeneralPane();
  EXPECT_FALSE(general.GetSkinFileBox()->IsEnabled());
  EXPECT_FALSE(general.GetBrowseButton()->IsEnabled());
  EXPECT_EQ(general.GetRefreshRateBox(), nullptr) << "the current-preset form has no refresh rate";
  useGlobalSkin.SetValue(false);
  EXPECT_TRUE(general.GetSkinFileBox()->IsEnabled());
  EXPECT_TRUE(general.GetBrowseButton()->IsEnabled());
  Shot("settings-dialog-preset-general");
}

// The controller's dialog is mapped only once titled and centred over its owner: a window
// manager would otherwise show it untitled in the corner first, and a user's first click or
// key could land there.
TEST_F(SettingsDialogX11, RunMapsTheDialogAlreadyTitledWhereItStays) {
  GlobalForm();
  GUI::CFrameWindow owner;
  ASSERT_TRUE(Open(owner, {1000, 740}));
  // The root's structure events, in the server's order, tell where each window stood when mapped.
  XSelectInput(user, DefaultRootWindow(user), SubstructureNotifyMask);
  XSync(user, False);
  std::map<Window, std::pair<int, int>> positions;
  Window mapped = 0;
  std::pair<int, int> mappedAt{-1, -1}, shownAt{-1, -1}, shownSize{0, 0};
  std::string title;
  GUI::CFunctionCommand driver([&] {
    while (mapped == 0 && XPending(user)) {
      XEvent e;
      XNextEvent(user, &e);
      if (e.type == CreateNotify) positions[e.xcreatewindow.window] = {e.xcreatewindow.x, e.xcreatewindow.y};
      if (e.type == ConfigureNotify) positions[e.xconfigure.window] = {e.xconfigure.x, e.xconfigure.y};
      if (e.type == MapNotify && e.xmap.window != owner.GetHandle()) {
        mapped = e.xmap.window;
        mappedAt = positions[mapped];
        title = ReadText(mapped, "WM_NAME");
      }
    }
    if (mapped == 0) return;
    loop.RemoveTimer(&driver);
    // After the title read has synchronised the dialog's own connection.
    XWindowAttributes attributes;
    XGetWindowAttributes(user, mapped, &attributes);
    shownAt = {attributes.x, attributes.y};
    shownSize = {attributes.width, attributes.height};
    SendDeleteWindow(mapped);
  });
  loop.AddTimer(&driver, 5);
  Serialization::CXmlDataObject state("SettingsDialog");
  EXPECT_FALSE(RunPluginSettingsDialog(values, "Lito Global Settings", state, -1, owner.GetHandle(), true));
  loop.RemoveTimer(&driver);
  ASSERT_NE(mapped, 0u);
  EXPECT_EQ(title, "Lito Global Settings");
  EXPECT_EQ(mappedAt, shownAt) << "not moved after it was mapped";
  EXPECT_GE(shownSize.first, 718) << "at least as wide as its layout, wider for a wide page";
  EXPECT_EQ(shownSize.second, 579);
  EXPECT_EQ(shownAt, std::make_pair((1000 - shownSize.first) / 2, (740 - 579) / 2))
      << "centred over its owner";
  owner.Destroy();
}

}  // namespace
}  // namespace Wexel::Audio::Plugin
