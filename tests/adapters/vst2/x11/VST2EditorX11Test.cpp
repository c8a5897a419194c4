// Both modules' editors in a host-style X window of ours: the size before opening, the editor
// inside the window while the host pumps effEditIdle, and closing and reopening it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "gui/windowing/FrameWindow.h"
#include "testing/vst2/VST2TestHost.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "tests/platform/TempTree.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xutil.h>

namespace {

using namespace VST2TestHost;
using Wexel::GUI::Testing::X11Test;

struct Build {
  const char* path;
  const char* name;
};
const Build kBuilds[] = {{VST2_STEREO_MODULE, "stereo"}, {VST2_MONO_MODULE, "mono"}};

class VST2EditorX11Test : public X11Test {
 protected:
  static void SetUpTestSuite() {
    s_home = WexelTest::ProcessHome();
    for (int b = 0; b < 2; ++b) {
      std::string error;
      s_modules[b] = CModule::Load(kBuilds[b].path, error).release();
      ASSERT_NE(s_modules[b], nullptr) << kBuilds[b].path << ": " << error;
    }
  }

  // The host's idle calls and our own loop until the condition holds (at most 5 s of rounds).
  bool IdleUntil(CPlugin& plugin, const std::function<bool()>& done) {
    return loop.RunUntil(
        [&] {
          plugin.EditIdle();
          XSync(user, False);
          return done();
        },
        5'000'000'000);
  }

  // The windows the host window holds, as the server sees them.
  std::vector<Window> Children(Wexel::GUI::NativeHandle window) {
    XSync(user, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(user, Window(window), &root, &parent, &children, &count)) {
      found.assign(children, children + count);
      if (children) XFree(children);
    }
    return found;
  }

  // The width and height the skin file declares on its root.
  static Wexel::Core::C2DSize SkinSize(const std::string& path) {
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::smatch width, height;
    static const std::regex kWidth(R"re(<SKIN[^>]*\swidth="(\d+)")re"),
        kHeight(R"re(<SKIN[^>]*\sheight="(\d+)")re");
    if (!std::regex_search(text, width, kWidth) || !std::regex_search(text, height, kHeight)) return {};
    return {std::stoi(width[1]), std::stoi(height[1])};
  }

  bool IsMapped(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(user, window, &attributes) && attributes.map_state == IsViewable;
  }

  static std::string s_home;
  static CModule* s_modules[2];
};

std::string VST2EditorX11Test::s_home;
CModule* VST2EditorX11Test::s_modules[2] = {nullptr, nullptr};

TEST_F(VST2EditorX11Test, OpensAtItsSizeInTheHostWindowAndReopensTheSameEditor) {
  for (const Build& build : kBuilds) {
    SCOPED_TRACE(build.name);
    const std::string path = build.path;
    const std::string skin = path.substr(0, path.size() - 3) + " data/Skins/default.xml";
    // Without it the editor reports the missing skin in a dialog of its own.
    if (!std::filesystem::exists(skin)) GTEST_SKIP() << "no default skin beside the module: " << skin;
    auto plugin = CPlugin::Create(*s_modules[&build - kBuilds]);
    ASSERT_TRUE(plugin);
    plugin->Start(48000.0f, 256);
    ERect rect{};
    ASSERT_TRUE(plugin->EditGetRect(rect));
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    const Wexel::Core::C2DSize skinSize = SkinSize(skin);
    ASSERT_GT(skinSize.width, 0);
    EXPECT_EQ(rect.right, skinSize.width);
    EXPECT_EQ(rect.bottom, skinSize.height);

    Wexel::GUI::CFrameWindow host;
    ASSERT_TRUE(Open(host, {rect.right, rect.bottom}));
    ASSERT_TRUE(plugin->EditOpen(host.GetHandle()));
    Window editor = 0;
    ASSERT_TRUE(IdleUntil(*plugin, [&] {
      const auto children = Children(host.GetHandle());
      editor = children.size() == 1 ? children[0] : 0;
      return editor && IsMapped(editor);
    }));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(user, editor, &attributes));
    EXPECT_EQ(attributes.width, rect.right);
    EXPECT_EQ(attributes.height, rect.bottom);
    const std::string shot = std::string(VST2_SCREENSHOT_DIR) + "/vst2-editor-" + build.name + ".png";
    SaveScreenshot(shot.c_str());

    plugin->EditClose();
    EXPECT_TRUE(IdleUntil(*plugin, [&] { return Children(host.GetHandle()).empty(); }));
    // The editor comes back at the same size: a new window for the skin it kept loaded.
    ERect again{};
    ASSERT_TRUE(plugin->EditGetRect(again));
    EXPECT_EQ(again.right, rect.right);
    EXPECT_EQ(again.bottom, rect.bottom);
    ASSERT_TRUE(plugin->EditOpen(host.GetHandle()));
    EXPECT_TRUE(IdleUntil(*plugin, [&] {
      const auto children = Children(host.GetHandle());
      return children.size() == 1 && IsMapped(children[0]);
    }));
    plugin->EditClose();
    plugin.reset();
    host.Destroy();
    Settle();
  }
}

TEST_F(VST2EditorX11Test, DraggingAKnobIsOneEditGestureOnTheUserInterfaceThread) {
  const std::string path = kBuilds[0].path;
  const std::string skin = path.substr(0, path.size() - 3) + " data/Skins/default.xml";
  if (!std::filesystem::exists(skin)) GTEST_SKIP() << "no default skin beside the module: " << skin;
  auto plugin = CPlugin::Create(*s_modules[0]);
  ASSERT_TRUE(plugin);
  plugin->Start(48000.0f, 256);
  ERect rect{};
  ASSERT_TRUE(plugin->EditGetRect(rect));
  Wexel::GUI::CFrameWindow host;
  ASSERT_TRUE(Open(host, {rect.right, rect.bottom}));
  ASSERT_TRUE(plugin->EditOpen(host.GetHandle()));
  ASSERT_TRUE(IdleUntil(*plugin, [&] {
    const auto children = Children(host.GetHandle());
    return children.size() == 1 && IsMapped(children[0]);
  }));
  plugin->Host().ClearCalls();
  const float before = plugin->GetParameter(1);

  // The output gain's knob (parameter 1, in the output group), dragged upwards; the host window
  // sits at the screen's corner.
  ASSERT_EQ(std::system("xdotool mousemove 444 272 mousedown 1 mousemove 444 266 mousemove 444 258 "
                        "mousemove 444 248 mouseup 1"),
            0);
  EXPECT_TRUE(IdleUntil(*plugin, [&] { return plugin->Host().Count(audioMasterEndEdit) == 1; }));
  EXPECT_EQ(plugin->Host().Count(audioMasterBeginEdit), 1);
  EXPECT_GE(plugin->Host().Count(audioMasterAutomate), 1);
  EXPECT_EQ(plugin->Host().Count(audioMasterEndEdit), 1);
  const auto self = std::this_thread::get_id();
  for (const HostCall& call : plugin->Host().Calls()) {
    if (call.opcode != audioMasterBeginEdit && call.opcode != audioMasterAutomate &&
        call.opcode != audioMasterEndEdit)
      continue;
    EXPECT_EQ(call.index, 1);
    EXPECT_EQ(call.thread, self);
  }
  EXPECT_GT(plugin->GetParameter(1), before);
  const std::string shot = std::string(VST2_SCREENSHOT_DIR) + "/vst2-editor-dragged.png";
  SaveScreenshot(shot.c_str());
  plugin->EditClose();
  plugin.reset();
  host.Destroy();
  Settle();
}

// The editor closed and opened again in a new window of the host, after the host closed the old
// one with effEditClose or destroyed it first, works as the first did: a knob dragged through X
// input is one edit for the host, and the host's automation moves it.
TEST_F(VST2EditorX11Test, AnEditorOpenedAgainInANewWindowWorksAsTheFirst) {
  const std::string path = kBuilds[0].path;
  const std::string skin = path.substr(0, path.size() - 3) + " data/Skins/default.xml";
  if (!std::filesystem::exists(skin)) GTEST_SKIP() << "no default skin beside the module: " << skin;
  auto plugin = CPlugin::Create(*s_modules[0]);
  ASSERT_TRUE(plugin);
  plugin->Start(48000.0f, 256);
  ERect rect{};
  ASSERT_TRUE(plugin->EditGetRect(rect));
  for (const bool destroyedFirst : {false, true, false}) {
    SCOPED_TRACE(destroyedFirst ? "the host's window destroyed before effEditClose" : "effEditClose");
    Wexel::GUI::CFrameWindow host;
    ASSERT_TRUE(Open(host, {rect.right, rect.bottom}));
    ASSERT_TRUE(plugin->EditOpen(host.GetHandle()));
    const bool shown = IdleUntil(*plugin, [&] {
      const auto children = Children(host.GetHandle());
      return children.size() == 1 && IsMapped(children[0]);
    });
    ASSERT_TRUE(shown);
    // The host's automation moves the output gain's knob: the knob's square reads otherwise.
    const auto knob = [&] {
      XSync(user, False);
      XImage* image = XGetImage(user, Window(host.GetHandle()), 414, 236, 60, 60, AllPlanes, ZPixmap);
      std::string bytes;
      if (image) bytes.assign(image->data, std::size_t(image->bytes_per_line) * 60);
      if (image) XDestroyImage(image);
      return bytes;
    };
    plugin->SetParameter(1, 0.0f);
    int rounds = 0;
    IdleUntil(*plugin, [&] { return ++rounds > 200; });
    const std::string low = knob();
    plugin->SetParameter(1, 1.0f);
    EXPECT_TRUE(IdleUntil(*plugin, [&] { return knob() != low; })) << "host automation moves the knob";
    plugin->SetParameter(1, 0.0f);
    IdleUntil(*plugin, [&] { return knob() == low; });
    plugin->Host().ClearCalls();
    ASSERT_EQ(std::system("xdotool mousemove 444 272 mousedown 1 mousemove 444 266 mousemove 444 258 "
                          "mousemove 444 248 mouseup 1"),
              0);
    EXPECT_TRUE(IdleUntil(*plugin, [&] { return plugin->Host().Count(audioMasterEndEdit) == 1; }));
    EXPECT_EQ(plugin->Host().Count(audioMasterBeginEdit), 1) << "the knob's drag reaches the host";
    EXPECT_GE(plugin->Host().Count(audioMasterAutomate), 1);
    EXPECT_GT(plugin->GetParameter(1), 0.0f);
    if (destroyedFirst) {
      host.Destroy();
      Settle();
    }
    plugin->EditClose();
    if (!destroyedFirst) host.Destroy();
    Settle();
  }
  plugin.reset();
}

}  // namespace
