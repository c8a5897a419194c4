// A hosted plug-in without an editor shown in the slot's editor window through the skin editor
// built over it: the real skin GUI, loaded from the slot's generic editor skin.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "plugin/gui/GenericPluginEditor.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Wexel::GUI::Testing {
namespace {

class GenericEditorX11 : public ControlsX11 {
 protected:
  // What the server shows at a point of a window (0xRRGGBB).
  std::uint32_t WindowPixel(NativeHandle window, int x, int y) {
    XImage* image = XGetImage(user, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const std::uint32_t pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }
};

TEST_F(GenericEditorX11, APluginWithoutEditorIsShownThroughTheGenericSkin) {
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 48000);
  auto& property = skin.Property("dsp.input_property1");
  auto& show = skin.Param("show", 0, 1, 0);
  skin.SkinWidget<IWidget>(Host());
  const std::string skinPath = std::string(WEXEL_TEST_SKINS) + "/generic-editor.xml";
  Audio::PluginHost::CLoadAudioPluginAction action(
      nullptr, nullptr,
      HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property1"},
                            {"plugin_show_editor_param_id", "show"},
                            {"generic_editor_skin_path", skinPath}});
  int made = 0;
  action.SetHostedEditorMaker([&made](Audio::Plugin::IAudioPlugin& plugin) {
    ++made;
    return std::make_unique<Audio::Plugin::CGenericPluginEditor>(&plugin);
  });
  ASSERT_TRUE(action.Link(skin));
  auto owned = std::make_unique<HostSkin::CParamsPlugin>();
  owned->Add(HostSkin::MakeParam("Tilt", -6.0, 6.0, "dB", 1.5));
  HostSkin::CSkinObjects::Load(property, std::move(owned));

  action.ShowEditor(true, true);
  auto* editorWindow = action.GetEditorWindow();
  ASSERT_NE(editorWindow, nullptr);
  ASSERT_TRUE(editorWindow->IsCreated());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(show.GetValue(), 1.0);
  ASSERT_NE(action.GetGenericEditor(), nullptr);
  EXPECT_EQ(editorWindow->GetEditor(), &action.GetGenericEditor()->GetPluginEditor());
  EXPECT_EQ(ReadText(editorWindow->GetHandle(), "_NET_WM_NAME"), "Params");
  const NativeHandle handle = editorWindow->GetHandle();
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(handle); }));
  ASSERT_TRUE(Pump([&] {
    const Core::C2DSize size = editorWindow->GetClientSize();
    return size.width == 260 && size.height == 90;
  })) << "the window takes the skin's size";
  Settle();
  ASSERT_TRUE(Pump([&] { return WindowPixel(handle, 4, 84) == 0x284878; })) << "the skin's background";
  ScreenShot("generic-editor");

  // Closed and shown again: the same editor, the skin not built anew.
  action.ShowEditor(false, true);
  action.ShowEditor(true, true);
  EXPECT_EQ(made, 1);
  ASSERT_TRUE(editorWindow->IsCreated());
  action.Unlink();
  EXPECT_EQ(action.GetGenericEditor(), nullptr);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
