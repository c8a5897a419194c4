// VST3 plug-ins hosted through our VST3 host show their views in the hosted editor's window: the
// fixture's view at its size, and the product's own editor, which draws through the run loop our
// frame offers and whose knob, dragged with the pointer, reaches our component handler as one
// edit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Command.h"
#include "plugin-host/PluginEditorWindow.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "plugin-host/vst3/VST3PluginPropertyValue.h"
#include "plugin-host/vst3/VST3RunLoop.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Wexel::GUI::Testing {
namespace {

using Audio::PluginHost::CPluginEditorWindow;
using Audio::VST3Host::CVST3PluginAdapter;

const Steinberg::FUID kProductClass(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);
const Steinberg::FUID kFixtureClass(0x5E7A11C0, 0xF1C7A3E5, 0x0B0E5EAD, 0x64DE1A75);

struct Counter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

class VST3EditorWindowX11 : public ControlsX11 {
 protected:
  void SetUp() override {
    ControlsX11::SetUp();
    char pattern[] = "/tmp/vst3-editor-window-XXXXXX";
    home = mkdtemp(pattern);
    setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    editorWindow.ShowEditor(nullptr, nullptr, nullptr);
    plugin.reset();
    std::filesystem::remove_all(home);
    ControlsX11::TearDown();
  }
  // The plug-in's editor shown in the window, which takes its size.
  void Show(const char* path, const Steinberg::FUID& classId) {
    plugin = CVST3PluginAdapter::Create(path, classId);
    ASSERT_TRUE(plugin) << path;
    editor = plugin->GetEditor();
    ASSERT_NE(editor, nullptr);
    editorWindow.SetTitlePrefix("Slot: ");
    ASSERT_TRUE(editorWindow.ShowEditor(editor, &plugin->GetProductInfo(), Host()));
    EXPECT_EQ(std::string(editorWindow.GetTitle()),
              std::string("Slot: ") + plugin->GetProductInfo().GetName());
    ASSERT_TRUE(Pump([&] {
      const Core::C2DSize size = editor->GetSize();
      return size.width > 0 && editorWindow.GetClientSize() == size;
    })) << editorWindow.GetClientSize().width
        << "x" << editorWindow.GetClientSize().height;
    size = editor->GetSize();
  }
  // The window's pixels as the screen shows them (0xRRGGBB by row).
  std::vector<std::uint32_t> Pixels() {
    XSync(user, False);
    int x = 0, y = 0;
    Origin(x, y);
    XImage* image = XGetImage(user, DefaultRootWindow(user), x, y, unsigned(size.width),
                              unsigned(size.height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) pixels.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  // The pixels once they changed from before and then held still for a few rounds (a slow
  // editor may paint in parts).
  std::vector<std::uint32_t> ChangedFrom(const std::vector<std::uint32_t>& before) {
    std::vector<std::uint32_t> after = before;
    int still = 0;
    Pump([&] {
      std::vector<std::uint32_t> now = Pixels();
      still = now == after && now != before ? still + 1 : 0;
      after = std::move(now);
      return still >= 5;
    });
    return after;
  }
  // The window's top-left corner on the screen.
  void Origin(int& x, int& y) {
    ::Window child = 0;
    XTranslateCoordinates(user, ::Window(editorWindow.GetHandle()), DefaultRootWindow(user), 0, 0, &x, &y,
                          &child);
  }
  void Pointer(const std::string& action) {
    ASSERT_EQ(std::system(("xdotool " + action).c_str()), 0) << action;
    int rounds = 0;
    Pump([&] { return ++rounds > 5; });
  }

  std::string home;
  std::unique_ptr<CVST3PluginAdapter> plugin;
  Audio::Plugin::IPluginEditor* editor = nullptr;
  CPluginEditorWindow editorWindow;
  Core::C2DSize size;
};

TEST_F(VST3EditorWindowX11, TheFixturesViewTakesTheWindowAtItsSize) {
  const std::string bundle = std::string(FIXTURE_DIR) + "/Fixture Delay.vst3";
  ASSERT_NO_FATAL_FAILURE(Show(bundle.c_str(), kFixtureClass));
  EXPECT_EQ(size.width, 320);
  EXPECT_EQ(size.height, 200);
  // On the server: shown at the view's size.
  ASSERT_TRUE(Pump([&] {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(user, ::Window(editorWindow.GetHandle()), &attributes) &&
           attributes.map_state == IsViewable && attributes.width == 320 && attributes.height == 200;
  }));
  ScreenShot("vst3-fixture-editor-window");
  editorWindow.ShowEditor(nullptr, nullptr, nullptr);
  EXPECT_FALSE(editorWindow.IsCreated());
  EXPECT_EQ(editor->GetSize().width, 0) << "the view was removed";
}

TEST_F(VST3EditorWindowX11, TheProductsEditorDrawsAndItsKnobDraggedIsOneEdit) {
  ASSERT_NO_FATAL_FAILURE(Show(VST3_PRODUCT_BUNDLE, kProductClass));
  EXPECT_GT(size.width, 300);
  int originX = 0, originY = 0;
  Origin(originX, originY);
  ASSERT_LE(originX + size.width, DisplayWidth(user, DefaultScreen(user))) << originX << " " << size.width;
  ASSERT_LE(originY + size.height, DisplayHeight(user, DefaultScreen(user))) << originY << " " << size.height;
  auto* runLoop = static_cast<Audio::VST3Host::CVST3EditorAdapter*>(editor)->GetRunLoop();
  ASSERT_NE(runLoop, nullptr);
  // The skin paints: the window is no longer of one colour.
  std::vector<std::uint32_t> shown;
  ASSERT_TRUE(Pump([&] {
    shown = Pixels();
    return !shown.empty() && std::count(shown.begin(), shown.end(), shown.front()) < long(shown.size()) / 2;
  })) << "the editor paints";
  EXPECT_GT(runLoop->GetHandlerCount(), 0u) << "it is served through our run loop";

  // The first knob: a continuous, automatable parameter, found where its automation changes the
  // picture.
  auto& params = plugin->AudioProcessor().Params();
  Steinberg::Vst::IEditController* controller = plugin->Controller();
  int index = -1;
  for (int i = 0; i < params.GetCount() && index < 0; ++i) {
    const auto& info = params.Item(i).GetParameterInfo();
    if (info.stepCount == 0 && (info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) &&
        !(info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly))
      index = i;
  }
  ASSERT_GE(index, 0);
  const Steinberg::Vst::ParamID id = params.GetParamId(index);
  controller->setParamNormalized(id, 1.0);
  const std::vector<std::uint32_t> top = ChangedFrom(shown);
  controller->setParamNormalized(id, 0.0);
  const std::vector<std::uint32_t> bottom = ChangedFrom(top);
  ASSERT_EQ(top.size(), bottom.size());
  int left = size.width, right = -1, upper = size.height, lower = -1;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      if (top[std::size_t(y * size.width + x)] != bottom[std::size_t(y * size.width + x)])
        left = std::min(left, x), right = std::max(right, x), upper = std::min(upper, y),
        lower = std::max(lower, y);
  ASSERT_GE(right, left) << "the knob shows its parameter";
  // Its value text lies under it: the upper third of what changed is the knob.
  const int x = originX + (left + right) / 2, y = originY + upper + (lower - upper) / 3;

  Counter begins, ends, changes;
  for (int i = 0; i < params.GetCount(); ++i) {
    params.Item(i).GetBeginCaptureEvents().AddListener(begins);
    params.Item(i).GetEndCaptureEvents().AddListener(ends);
  }
  params.Item(index).GetValueChangedEvents().AddListener(changes);
  Pointer("mousemove " + std::to_string(x) + " " + std::to_string(y));
  Pointer("mousedown 1");
  for (int step = 1; step <= 2; ++step)
    Pointer("mousemove " + std::to_string(x) + " " + std::to_string(y - 20 * step));
  EXPECT_TRUE(Pump([&] { return params.Item(index).IsCapturing() && changes.count > 0; }))
      << "held: the edit is open";
  Pointer("mouseup 1");
  Pump([&] { return ends.count > 0; });
  ScreenShot("vst3-product-editor-window");
  for (int i = 0; i < params.GetCount(); ++i) {
    params.Item(i).GetBeginCaptureEvents().RemoveListener(&begins);
    params.Item(i).GetEndCaptureEvents().RemoveListener(&ends);
  }
  params.Item(index).GetValueChangedEvents().RemoveListener(&changes);
  EXPECT_EQ(begins.count, 1);
  EXPECT_EQ(ends.count, 1);
  EXPECT_GT(changes.count, 0) << "the edit's values reach the hosted parameter";
  EXPECT_FALSE(params.Item(index).IsCapturing());
  EXPECT_GT(params.GetCachedValue(index), 0.0) << "dragged up from its bottom";

  // Closing the window removes the view, and the handlers it left on our run loop with it.
  editorWindow.ShowEditor(nullptr, nullptr, nullptr);
  EXPECT_EQ(static_cast<Audio::VST3Host::CVST3EditorAdapter*>(editor)->GetRunLoop()->GetHandlerCount(), 0u);
}

// The product in a skin's slot: show-editor opens its editor in the slot's window, titled after
// the slot, the skin paints there, and the user's close clears show-editor and removes the view.
TEST_F(VST3EditorWindowX11, TheSlotShowsTheProductsEditorInItsWindow) {
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 48000);
  auto& property = skin.Property("dsp.input_property1");
  auto& show = skin.Param("show", 0, 1, 0);
  skin.SkinWidget<IWidget>(Host());
  Audio::VST3Host::CVST3PluginPropertyValue value;
  ASSERT_TRUE(value.LoadPlugin(VST3_PRODUCT_BUNDLE, kProductClass));
  property.SetValue(value);
  Audio::PluginHost::CLoadAudioPluginAction action(
      nullptr, nullptr,
      HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property1"},
                            {"plugin_show_editor_param_id", "show"},
                            {"display_prefix", "Slot: "}});
  ASSERT_TRUE(action.Link(skin));
  Audio::Plugin::IPluginEditor* productEditor = action.GetBoundPlugin()->GetEditor();
  ASSERT_NE(productEditor, nullptr);

  show.SetValue(1.0);
  CPluginEditorWindow* window = action.GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsCreated());
  EXPECT_EQ(ReadText(window->GetHandle(), "_NET_WM_NAME"), "Slot: SOLVARA VOCODER LITO");
  ASSERT_TRUE(Pump([&] {
    const Core::C2DSize editorSize = productEditor->GetSize();
    return editorSize.width > 300 && window->GetClientSize() == editorSize;
  }));
  // Painted: most of a row through the keyboard's white keys is not the window's blank.
  const int width = window->GetClientSize().width, height = window->GetClientSize().height;
  ASSERT_TRUE(Pump([&] {
    XSync(user, False);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(user, ::Window(window->GetHandle()), DefaultRootWindow(user), 0, 0, &x, &y, &child);
    XImage* image =
        XGetImage(user, DefaultRootWindow(user), x, y + height / 2, unsigned(width), 1, AllPlanes, ZPixmap);
    if (!image) return false;
    std::vector<unsigned long> row;
    for (int i = 0; i < width; ++i) row.push_back(XGetPixel(image, i, 0));
    XDestroyImage(image);
    return std::count(row.begin(), row.end(), row.front()) < width / 2;
  })) << "the editor paints its window";
  Settle();
  ScreenShot("vst3-slot-editor-window");

  SendDeleteWindow(window->GetHandle());
  ASSERT_TRUE(Pump([&] { return !window->IsCreated(); }));
  EXPECT_EQ(show.GetValue(), 0.0) << "the user's close clears show-editor";
  EXPECT_EQ(productEditor->GetSize().width, 0) << "the view was removed";
}

}  // namespace
}  // namespace Wexel::GUI::Testing
