// A Debian DPF plug-in's own editor, through our VST2 host, in the hosted editor's window: the
// window takes the editor's size and the plug-in's name, and the editor draws on the window's own
// idle timer. A screenshot is written for looking at.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "plugin-host/ModuleLoading.h"
#include "plugin-host/PluginEditorWindow.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "testing/PackageFiles.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/platform/TempTree.h"

namespace Wexel::GUI::Testing {
namespace {

class DPFEditorWindowX11 : public ControlsX11 {};

TEST_F(DPFEditorWindowX11, TheEditorFillsTheWindowAtItsSize) {
  const std::string path = TestKit::InstalledPackageFile("dpf-plugins-vst", "3BandEQ-vst.so");
  if (path.empty()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
  // Kept mapped: what the plug-in keeps for the process stays reachable for the leak check.
  ASSERT_NE(Audio::PluginHost::LoadModule(path.c_str()), nullptr);
  const WexelTest::TempHome home;
  std::string error;
  auto plugin = Audio::VSTHost::CVSTPluginAdapter::Create(path.c_str(), 0, &error);
  ASSERT_TRUE(plugin) << error;
  Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
  ASSERT_NE(editor, nullptr);

  Audio::PluginHost::CPluginEditorWindow editorWindow;
  ASSERT_TRUE(editorWindow.ShowEditor(editor, &plugin->GetProductInfo(), Host()));
  const Core::C2DSize size = editor->GetSize();
  EXPECT_GT(size.width, 100);
  EXPECT_GT(size.height, 50);
  EXPECT_EQ(std::string(editorWindow.GetTitle()), plugin->GetProductInfo().GetName());
  ASSERT_TRUE(Pump([&] { return editorWindow.GetClientSize() == editor->GetSize(); }))
      << editorWindow.GetClientSize().width << "x" << editorWindow.GetClientSize().height;
  // The editor draws on idle ticks; a few rounds of the loop give it some.
  int rounds = 0;
  Pump([&] { return ++rounds > 40; });
  ScreenShot("dpf-editor-window");
  editorWindow.ShowEditor(nullptr, nullptr, nullptr);
  EXPECT_FALSE(editorWindow.IsCreated());
  plugin.reset();
}

}  // namespace
}  // namespace Wexel::GUI::Testing
