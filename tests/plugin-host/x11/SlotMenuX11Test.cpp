// The slot action run over the skin's widget in a real window: its menu pops up at the mouse and
// the item clicked runs its command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "datamodel/CustomPropertyFileLoader.h"
#include "gui/dialogs/Menu.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin-host/HostingActionFactories.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Audio::PluginHost::CLoadAudioPluginAction;

class SlotMenuX11 : public ControlsX11 {};

TEST_F(SlotMenuX11, TheMenuOpensAtTheMouseAndTheClickedItemRuns) {
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 44100);
  skin.Property("dsp.input_property1");
  skin.SkinWidget<IWidget>(Host());
  CLoadAudioPluginAction action(nullptr, nullptr,
                                HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property1"}});
  ASSERT_TRUE(action.Link(skin));
  ASSERT_TRUE(action.BuildMenu().Find("Track Undo")->checked);

  MoveTo(120, 80);
  Settle();
  const Core::C2DPoint mouse = GetNativeCursorPosition();
  bool clicked = false;
  CFunctionCommand driver([&] {
    if (clicked || GetOpenMenuWindows().empty() || !IsNativeWindowVisible(GetOpenMenuWindows()[0])) return;
    clicked = true;
    loop.RemoveTimer(&driver);
    const NativeHandle top = GetOpenMenuWindows()[0];
    ScreenShot("slot-menu");
    // Load VST..., Load VST3..., Paste (22 high each from y 2), a separator (7), then Track Undo.
    const Core::C2DPoint origin = GetNativeClientOrigin(top);
    ClickAt(origin.x + 30, origin.y + 2 + 3 * 22 + 7 + 11);
  });
  loop.AddTimer(&driver, 5);
  action.Execute();
  loop.RemoveTimer(&driver);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(GetOpenMenuWindows().empty()) << "the menu is gone once the item ran";
  EXPECT_EQ(action.GetMenuPosition().x, mouse.x);
  EXPECT_EQ(action.GetMenuPosition().y, mouse.y);
  EXPECT_FALSE(action.BuildMenu().Find("Track Undo")->checked) << "the clicked item's command ran";
  action.Unlink();
}

// A skin object whose file load puts a new plug-in in the slot.
class CSlotFile : public DataModel::IFileLoader {
 public:
  explicit CSlotFile(HostSkin::CCaptureCustomProperty& slot) : m_slot(slot) {}
  bool LoadFile(const char* path) override {
    loads.emplace_back(path);
    HostSkin::CSkinObjects::Load(m_slot, std::make_unique<HostSkin::CParamsPlugin>());
    return true;
  }
  std::vector<std::string> loads;

 private:
  HostSkin::CCaptureCustomProperty& m_slot;
};

// A skin over the given widget with one plug-in slot whose shared "Select" submenu lists the
// folder's "*.slot" files.
struct CSelectSlot {
  CSelectSlot(IWidget* parent, const std::string& folder) {
    skin.Param("alive", 0, 1, 1);
    skin.Param("dsp.sample_rate", 0, 192000, 44100);
    skin.Object("slotfile").AddPart<DataModel::IFileLoader>(&file, 0, DataModel::IFileLoader::InterfaceId);
    skin.SkinWidget<IWidget>(parent);
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("plugin_property_id", "dsp.input_property1");
    attributes.SetAttribute("load_save_object_id", "slotfile");
    attributes.SetAttribute("load_save_directories", folder.c_str());
    attributes.SetAttribute("load_save_file_types", "*.slot");
    action = std::make_unique<CLoadAudioPluginAction>(nullptr, nullptr, attributes);
  }
  HostSkin::CSkinObjects skin;
  CSlotFile file{skin.Property("dsp.input_property1")};
  std::unique_ptr<CLoadAudioPluginAction> action;
};

// The shared "Select" menu opens from the pop-up as its submenu, and the file clicked in it is
// loaded into the slot.
TEST_F(SlotMenuX11, AFileClickedInTheSelectSubmenuLoadsIntoTheSlot) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(testing::TempDir()) / ("slotselect_" + std::to_string(::getpid()));
  fs::create_directories(root);
  for (const char* name : {"Dark Room.slot", "Hall.slot"}) std::ofstream(root / name) << "x";
  CSelectSlot slot(Host(), root.string());
  CLoadAudioPluginAction& action = *slot.action;
  ASSERT_TRUE(action.Link(slot.skin));

  MoveTo(120, 80);
  Settle();
  int step = 0;
  CFunctionCommand driver([&] {
    const std::vector<NativeHandle> open = GetOpenMenuWindows();
    if (step == 0 && !open.empty() && IsNativeWindowVisible(open[0])) {
      // "Select" is the first item (22 high from y 2): hovering opens it.
      const Core::C2DPoint origin = GetNativeClientOrigin(open[0]);
      XTestFakeMotionEvent(user, -1, origin.x + 30, origin.y + 2 + 11, CurrentTime);
      XSync(user, False);
      step = 1;
    } else if (step == 1 && open.size() == 2 && IsNativeWindowVisible(open[1])) {
      step = 2;
      loop.RemoveTimer(&driver);
      ScreenShot("slot-select");
      const Core::C2DPoint origin = GetNativeClientOrigin(open[1]);
      ClickAt(origin.x + 30, origin.y + 2 + 22 + 11);
    }
  });
  loop.AddTimer(&driver, 5);
  action.Execute();
  loop.RemoveTimer(&driver);
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(GetOpenMenuWindows().empty());
  EXPECT_EQ(slot.file.loads, std::vector<std::string>{(root / "Hall.slot").string()});
  EXPECT_NE(action.GetBoundPlugin(), nullptr);
  action.Unlink();
  fs::remove_all(root);
}

// The same submenu over a skin inside a host's window, at both display scales (the framework's
// menus, rows and all, grow with the scale), and the file clicked in it still loads.
TEST_F(SlotMenuX11, TheSelectSubmenuOpensOverAHostsWindowAtEachScale) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(testing::TempDir()) / ("slotselecthost_" + std::to_string(::getpid()));
  fs::create_directories(root);
  for (const char* name : {"Dark Room.slot", "Hall.slot"}) std::ofstream(root / name) << "x";
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Graphics::SetHostContentScale(scale);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x404040;
    const Window host = XCreateWindow(user, DefaultRootWindow(user), 0, 0, 480 * scale, 360 * scale, 0,
                                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(user, host);
    XSync(user, False);
    auto owned = std::make_unique<CTestWidget>();
    CTestWidget& editor = *owned;
    editor.SetPosition({20 * scale, 20 * scale});
    editor.SetSize({400 * scale, 300 * scale});
    editor.SetColour(0.5, 0.5, 0.5);
    ASSERT_TRUE(editor.CreateChildWindow(host, true, true, 0));
    ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(editor.GetHandle()); }));

    CSelectSlot slot(&editor, root.string());
    CLoadAudioPluginAction& action = *slot.action;
    ASSERT_TRUE(action.Link(slot.skin));

    const Core::C2DPoint at = GetNativeClientOrigin(editor.GetHandle());
    XTestFakeMotionEvent(user, -1, at.x + 100 * scale, at.y + 60 * scale, CurrentTime);
    XSync(user, False);
    Settle();
    int step = 0;
    CFunctionCommand driver([&] {
      const std::vector<NativeHandle> open = GetOpenMenuWindows();
      if (step == 0 && !open.empty() && IsNativeWindowVisible(open[0])) {
        const Core::C2DPoint origin = GetNativeClientOrigin(open[0]);
        XTestFakeMotionEvent(user, -1, origin.x + 30 * scale, origin.y + 13 * scale, CurrentTime);
        XSync(user, False);
        step = 1;
      } else if (step == 1 && open.size() == 2 && IsNativeWindowVisible(open[1])) {
        step = 2;
      } else if (step >= 2 && step < 12) {
        ++step;  // a few rounds for the submenu to paint its entries
      } else if (step == 12 && open.size() == 2) {
        step = 13;
        loop.RemoveTimer(&driver);
        ScreenShot(scale == 1 ? "slot-select-host-1x" : "slot-select-host-2x");
        const Core::C2DPoint origin = GetNativeClientOrigin(open[1]);
        const Core::C2DPoint whole = GetNativeClientOrigin(open[0]);
        EXPECT_GE(origin.x - whole.x, 60 * scale) << "the submenu opens beside its item";
        // The second row: 2 + 22 + 11 down at scale one.
        ClickAt(origin.x + 30 * scale, origin.y + 35 * scale);
      }
    });
    loop.AddTimer(&driver, 5);
    action.Execute();
    loop.RemoveTimer(&driver);
    EXPECT_EQ(step, 13);
    EXPECT_EQ(slot.file.loads, std::vector<std::string>{(root / "Hall.slot").string()});
    action.Unlink();
    owned.reset();
    XDestroyWindow(user, host);
    XSync(user, False);
    Graphics::SetHostContentScale(0);
  }
  fs::remove_all(root);
}

// "Rename..." edits the custom name in a dialog 120 wide at the menu's position, in a loop of its
// own that returns when the dialog closes; the slot then shows the new name.
TEST_F(SlotMenuX11, RenameEditsTheCustomNameInItsOwnLoop) {
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 44100);
  auto& property = skin.Property("dsp.input_property1");
  auto& name = skin.String("name");
  auto& custom = skin.String("custom", "");
  skin.SkinWidget<IWidget>(Host());
  CLoadAudioPluginAction action(nullptr, nullptr,
                                HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property1"},
                                                      {"plugin_name_string_id", "name"},
                                                      {"plugin_custom_name_string_id", "custom"}});
  ASSERT_TRUE(action.Link(skin));
  HostSkin::CSkinObjects::Load(property, std::make_unique<HostSkin::CParamsPlugin>());
  ASSERT_STREQ(name.GetValue(), "Params");
  const Audio::PluginHost::CSlotMenuItem menu = action.BuildMenu();
  const Audio::PluginHost::CSlotMenuItem* rename = menu.Find("Rename...");
  ASSERT_NE(rename, nullptr);
  ASSERT_TRUE(rename->command);

  bool typed = false;
  int width = 0;
  CFunctionCommand driver([&] {
    auto* dialog = action.GetRenameDialog();
    if (typed || !dialog || !dialog->GetHandle() || !dialog->GetEditBox().HasFocus()) return;
    // The keys go where the server's focus is: the dialog must hold it.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(user, &focus, &revert);
    if (focus != dialog->GetHandle()) return;
    typed = true;
    loop.RemoveTimer(&driver);
    width = dialog->GetClientSize().width;
    ScreenShot("slot-rename");
    Type("Lead");
    Key(XK_Return);
  });
  loop.AddTimer(&driver, 5);
  rename->command();
  loop.RemoveTimer(&driver);
  ASSERT_TRUE(typed);
  EXPECT_GE(width, 120);
  EXPECT_STREQ(custom.GetValue(), "Lead");
  EXPECT_STREQ(name.GetValue(), "Lead") << "the slot shows the custom name";
  action.Unlink();
  EXPECT_EQ(action.GetRenameDialog(), nullptr);
}

// The slot made by the hosting factory shows the framework's boxes over the skin's window: "More
// Info" on a missing plug-in opens the information box, which the user closes.
TEST_F(SlotMenuX11, TheHostingFactorysSlotShowsItsBoxesOverTheSkin) {
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 44100);
  auto& property = skin.Property("dsp.input_property1");
  skin.SkinWidget<IWidget>(Host());
  std::unique_ptr<AppEngine::ICustomActionFactory> factory(
      Audio::PluginHost::CreateHostingActionFactory("load_plugin_action", nullptr, nullptr));
  ASSERT_TRUE(factory);
  HostSkin::CAttributes attributes{{"plugin_property_id", "dsp.input_property1"}};
  std::unique_ptr<AppEngine::ICustomAction> made(factory->CreateAction(attributes));
  auto* action = dynamic_cast<CLoadAudioPluginAction*>(made.get());
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->Link(skin));
  Audio::PluginHost::CBuiltInPluginPropertyValue missing;
  missing.SetPluginID("{00000000-0000-4000-8000-0000000DEAD1}");
  property.SetValue(missing);

  std::string title;
  Window over = 0;
  CFunctionCommand driver([&] {
    const NativeHandle box = GetOpenMessageBox();
    if (!title.empty() || !box || !IsNativeWindowVisible(box)) return;
    loop.RemoveTimer(&driver);
    title = ReadText(box, "_NET_WM_NAME");
    XGetTransientForHint(user, box, &over);
    ScreenShot("slot-more-info");
    Key(XK_Return);
  });
  loop.AddTimer(&driver, 5);
  action->BuildMenu().Find("More Info")->command();
  loop.RemoveTimer(&driver);
  EXPECT_EQ(title.rfind("Error Loading ", 0), 0u) << title;
  EXPECT_EQ(over, WindowHandle());
  EXPECT_EQ(GetOpenMessageBox(), 0u) << "closed by the user";
  action->Unlink();
}

}  // namespace
}  // namespace Wexel::GUI::Testing
