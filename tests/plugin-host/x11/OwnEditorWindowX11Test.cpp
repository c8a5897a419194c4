// Our own VST2 build, hosted through our VST2 host, shows its skin editor in the hosted editor's
// window: the window takes the editor's size and the plug-in's name, and the skin draws.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "plugin-host/PluginEditorWindow.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/platform/TempTree.h"

namespace Wexel::GUI::Testing {
namespace {

class OwnEditorWindowX11 : public ControlsX11 {};

TEST_F(OwnEditorWindowX11, TheProductsEditorFillsTheWindowAtItsSize) {
  const WexelTest::TempHome home;
  std::string error;
  auto plugin = Audio::VSTHost::CVSTPluginAdapter::Create(VST2_STEREO_MODULE, 0, &error);
  ASSERT_TRUE(plugin) << error;
  Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
  ASSERT_NE(editor, nullptr);

  Audio::PluginHost::CPluginEditorWindow editorWindow;
  editorWindow.SetTitlePrefix("Slot: ");
  ASSERT_TRUE(editorWindow.ShowEditor(editor, &plugin->GetProductInfo(), Host()));
  EXPECT_EQ(std::string(editorWindow.GetTitle()), std::string("Slot: ") + plugin->GetProductInfo().GetName());
  ASSERT_TRUE(Pump([&] {
    const Core::C2DSize size = editor->GetSize();
    return size.width > 300 && editorWindow.GetClientSize() == size;
  })) << editorWindow.GetClientSize().width
      << "x" << editorWindow.GetClientSize().height;
  int rounds = 0;
  Pump([&] { return ++rounds > 60; });
  ScreenShot("own-editor-window");
  editorWindow.ShowEditor(nullptr, nullptr, nullptr);
  EXPECT_FALSE(editorWindow.IsCreated());
  plugin.reset();
}

}  // namespace
}  // namespace Wexel::GUI::Testing
