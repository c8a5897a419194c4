// Nested skins in a skin widget on a real X server: WEXML_WIDGET from a file and from
// inline markup drawn where the parent places them, the source objects, loads held
// while disabled, a nested skin's own "alive", values kept across a reload, the
// declared source standing in for a missing file, and no load after the skin goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "appengine/skinui/load/SubSkinWidget.h"
#include "datamodel/CaptureParam.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "testing/SkinUIHostDoubles.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// Each test writes a main skin and opens it in a host window, with the files written in SetUp as
// nested skins. Tests tell a rebuild from a mere state change by comparing color.created before
// and after an action: both nested files hold a COLOR_WIDGET, so loading either one raises that
// count.
class SubSkinX11 : public CSkinInHostTest {
 protected:
  // The base class may leave user null, and then no files are written and no element is
  // registered. COLOR_WIDGET has to be registered before a skin that uses it is loaded.
  void SetUp() override {
    CSkinInHostTest::SetUp();
    if (user == nullptr) return;
    // This skin declares level itself, while gain is merely referred to and has to come from the
    // parent. level is persistent with a maximum of 10, so the 6.0 that the tests store is within
    // its range.
    Write("red.wexml", R"(<SKIN width="20" height="10" show_messages="false">
        <MODEL><PARAM id="level" persistent="true" max="10"/></MODEL>
        <COLOR_WIDGET color="#ff0000" width="20" height="10" refers="level;gain;alive;window.loaded"/></SKIN>)");
    Write("blue.wexml", R"(<SKIN width="20" height="10" show_messages="false">
        <COLOR_WIDGET color="#0000ff" width="20" height="10"/></SKIN>)");
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
  }
  // Scale 1.0 makes skin units equal to host pixels, so tests can read colours at layout
  // coordinates. The steps run in order and stop at the first failure. With window false the skin
  // is open but has nothing to draw in.
  bool OpenInHost(const std::string& body, bool window = true) {
    MakeHost(200, 100);
    const std::string path = Write("main.wexml", body);
    return widget->LoadSkin(path.c_str()) && widget->OpenSkin(path.c_str(), 1.0, true) &&
           (!window || widget->CreateInParent(host));
  }
  // Gives null when the model has no such object of type I, which some tests expect as the right
  // answer.
  template <class I>
  I* Find(ISkinModel& model, const char* id) {
    return FindObjectOrReport<I>(model.GetObjectsDictionary(), id, false);
  }
  // The nested skin widgets of the skin, in document order.
  std::vector<CGUISubSkinLightWidget*> Nested() {
    // The pointers belong to the widget tree, so they must not be used once the skin is closed or
    // the widget replaced. A nested widget is added before its children are walked, which gives
    // document order.
    std::vector<CGUISubSkinLightWidget*> found;
    // A std::function is needed because the lambda calls itself through the captured name.
    std::function<void(GUI::ILightWidget&)> walk = [&](GUI::ILightWidget& w) {
      std::unique_ptr<GUI::ILightWidgetIterator> it(w.GetChildren());
      for (it->First(); !it->IsDone(); it->Next()) {
        if (auto* sub = dynamic_cast<CGUISubSkinLightWidget*>(it->Current())) found.push_back(sub);
        walk(*it->Current());
      }
    };
    walk(*widget->GetLightRoot());
    return found;
  }

  // One element serves the parent and nested skins alike, so its created count covers both.
  CColorElement color;
};

TEST_F(SubSkinX11, FileAndInlineNestedSkinsDrawInTheirPlaces) {
  ASSERT_TRUE(OpenInHost(R"(<SKIN width="60" height="20" background_color="#ffffff" show_messages="false">
      <MODEL><PARAM id="gain" max="10"/><PARAM id="alive"/></MODEL>
      <ROW>
        <WEXML_WIDGET id="a" src="red.wexml"/>
        <WIDGET width="10" height="10"/>
        <WEXML_WIDGET id="b" innerWEXML="&lt;SKIN width='20' height='10' show_messages='false'&gt;&lt;COLOR_WIDGET color='#00ff00' width='20' height='10'/&gt;&lt;/SKIN&gt;"/>
      </ROW>
      <COLOR_WIDGET refers="window.loaded" width="1" height="1"/>
    </SKIN>)"));
  // The row's children are 20, 10 and 20 wide in a skin of 60. The x values 10, 25 and 40 used
  // below fall in the first, middle and last child, whether the row starts at 0 or is centred at
  // 5.
  const std::vector<CGUISubSkinLightWidget*> nested = Nested();
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_TRUE(nested[0]->IsLoaded());
  EXPECT_TRUE(nested[1]->IsLoaded());
  const bool red = Pump([&] { return PixelAt(host, 10, 5) == 0xff0000; });
  // The picture is taken before the assertion, so a failed run leaves one too.
  Shot("subskins_in_host");
  ASSERT_TRUE(red) << std::hex << PixelAt(host, 10, 5);
  EXPECT_EQ(PixelAt(host, 40, 5), 0x00ff00u) << "the inline skin after the plain widget";
  EXPECT_EQ(PixelAt(host, 25, 5), 0xffffffu);

  ISkinModel& parent = widget->GetSkinData().GetModel();
  ISkinModel& inner = nested[0]->GetNestedData().GetModel();
  EXPECT_EQ(Find<DataModel::ICaptureParam>(inner, "gain"), Find<DataModel::ICaptureParam>(parent, "gain"))
      << "the parent's objects the nested skin refers to are shared";
  ASSERT_NE(Find<DataModel::ICaptureParam>(inner, "alive"), nullptr);
  EXPECT_NE(Find<DataModel::ICaptureParam>(inner, "alive"), Find<DataModel::ICaptureParam>(parent, "alive"))
      << "each skin has its own alive";
  EXPECT_TRUE(nested[0]->GetNestedData().IsUIOpen());
  auto* loaded = Find<DataModel::IConstCaptureParam>(inner, "window.loaded");
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded, Find<DataModel::IConstCaptureParam>(parent, "window.loaded")) << "its own";
  EXPECT_DOUBLE_EQ(loaded->GetValue(), 1.0);
  EXPECT_EQ(Find<DataModel::ICaptureParam>(inner, "window.opacity"), nullptr)
      << "its parent's window is not its own";
}

// The steps build on each other: red is loaded, reloaded, exchanged for blue while loading is
// disabled, and finally comes back as the declared source.
TEST_F(SubSkinX11, SourcesReloadsAndTheDeclaredFallback) {
  ASSERT_TRUE(OpenInHost(R"(<SKIN width="40" height="20" show_messages="false">
      <COLOR_WIDGET refers="a.src;a.loaded;a.load_enabled" width="1" height="1"/>
      <WEXML_WIDGET id="a" src="red.wexml"/>
    </SKIN>)"));
  // The nested widget stays the same object through the source changes below, while the model
  // inside it has to be asked for again after a reload.
  CGUISubSkinLightWidget& sub = *Nested().at(0);
  ISkinModel& parent = widget->GetSkinData().GetModel();
  auto* src = Find<DataModel::ICaptureString>(parent, "a.src");
  auto* loaded = Find<DataModel::IConstCaptureParam>(parent, "a.loaded");
  auto* enabled = Find<DataModel::ICaptureParam>(parent, "a.load_enabled");
  ASSERT_NE(src, nullptr);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(enabled, nullptr);
  EXPECT_DOUBLE_EQ(loaded->GetValue(), 1.0);

  // The same file written differently changes nothing.
  int notified = 0;
  GUI::CFunctionCommand onSource([&] { ++notified; });
  sub.GetFileEvents().AddListener(&onSource);
  const int built = color.created;
  // The added "." makes a different string that names the same file, so neither a notification nor
  // a new COLOR_WIDGET may follow.
  src->SetValue((folder / "." / "red.wexml").string().c_str());
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(color.created, built);
  EXPECT_TRUE(sub.IsLoaded());

  // Values survive a reload of the same skin.
  auto* level = Find<DataModel::ICaptureParam>(sub.GetNestedData().GetModel(), "level");
  ASSERT_NE(level, nullptr);
  level->SetValue(6.0);
  sub.Reload();
  // The earlier pointer came from the model before the reload, so level is looked up afresh.
  level = Find<DataModel::ICaptureParam>(sub.GetNestedData().GetModel(), "level");
  ASSERT_NE(level, nullptr);
  EXPECT_DOUBLE_EQ(level->GetValue(), 6.0);

  // Disabled: many changes, one pending request, one load when enabled again.
  enabled->SetValue(0);
  // With loading disabled the three changes leave a single pending request and nothing in the
  // queue. The last value is the one that counts: blue, although red was set in between.
  src->SetValue((folder / "blue.wexml").string().c_str());
  src->SetValue((folder / "red.wexml").string().c_str());
  src->SetValue((folder / "blue.wexml").string().c_str());
  EXPECT_TRUE(sub.HasPendingRequest());
  EXPECT_EQ(sub.GetQueuedCount(), 0u);
  EXPECT_FALSE(sub.IsLoaded());
  // Enabling turns the pending request into a posted load. It does not run inside SetValue, so the
  // loop has to be pumped before IsLoaded can become true.
  enabled->SetValue(1);
  EXPECT_FALSE(sub.HasPendingRequest());
  ASSERT_TRUE(Pump([&] { return sub.IsLoaded(); })) << "the load goes through the model's invoker";
  ASSERT_TRUE(Pump([&] { return PixelAt(host, 10, 5) == 0x0000ff; }));

  // A missing file: the declared source stands in, without a report.
  src->SetValue((folder / "missing.wexml").string().c_str());
  ASSERT_TRUE(Pump([&] { return sub.IsLoaded(); }));
  ASSERT_TRUE(Pump([&] { return PixelAt(host, 10, 5) == 0xff0000; }));
  // The command is a local while the nested widget lives on in the fixture, so it has to be
  // detached before it goes out of scope.
  sub.GetFileEvents().RemoveListener(&onSource);
}

// A nested skin is a light widget inside a light widget: drawn by the widget it stands
// in, or in a native widget of its own with system_widget or a parent in light_mode false.
TEST_F(SubSkinX11, ANestedSkinDrawsTheSameHostedOrNot) {
  // Both strings are pasted into the markup as attributes: root into the SKIN tag and nested into
  // the WEXML_WIDGET tag. The same pixels are expected for each case.
  const struct {
    const char* root;
    const char* nested;
  } cases[] = {{"", ""}, {"", R"(system_widget="true")"}, {R"(light_mode="false")", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + c.nested);
    // The previous skin widget is destroyed here, before the host window that contains it. The new
    // widget has its own factory, so COLOR_WIDGET must be registered again.
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetShowMessages(false);
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
    if (host) XDestroyWindow(user, host);
    ASSERT_TRUE(OpenInHost(std::string(R"(<SKIN width="40" height="20" background_color="#ffffff"
        show_messages="false" )") +
                           c.root + R"(><WIDGET width="40" height="20"><WEXML_WIDGET src="red.wexml" )" +
                           c.nested + "/></WIDGET></SKIN>"));
    // The expected colours fit a 20 x 10 skin centred in 40 x 20, covering x 10 to 30 and y 5 to
    // 15. The point (20, 10) is inside it and (5, 10) shows the parent's background.
    const bool red = Pump([&] { return PixelAt(host, 20, 10) == 0xff0000; });
    Shot(*c.nested ? "subskin_system_widget" : *c.root ? "subskin_light_mode_false" : "subskin_light");
    EXPECT_TRUE(red) << std::hex << PixelAt(host, 20, 10);
    EXPECT_EQ(PixelAt(host, 5, 10), 0xffffffu);
  }
}

TEST_F(SubSkinX11, AWexmlWindowShowsItsNestedSkinInAWindowOfItsOwn) {
  ASSERT_TRUE(OpenInHost(R"(<SKIN width="40" height="20" show_messages="false">
      <WEXML_WINDOW id="w" src="red.wexml" title="Nested" h_position="300" v_position="10"/>
    </SKIN>)"));
  ASSERT_EQ(widget->GetSkinData().GetWindowCount(), 1u);
  GUI::IWindow* window = widget->GetSkinData().GetWindowAt(0);
  ASSERT_TRUE(Pump([&] { return GUI::IsNativeWindowVisible(window->GetHandle()); }));
  EXPECT_EQ(window->GetPosition(), Core::C2DPoint(300, 10));
  EXPECT_EQ(window->GetClientSize(), Core::C2DSize(20, 10)) << "the window takes the nested skin's size";
  // The pixel is read from the window's own handle, since the nested skin is not drawn in the
  // host.
  ASSERT_TRUE(Pump([&] { return PixelAt(window->GetHandle(), 10, 5) == 0xff0000; }));
  Shot("wexml_window");
}

TEST_F(SubSkinX11, APersistentNestedSkinIsSavedWithItsParent) {
  ASSERT_TRUE(OpenInHost(R"(<SKIN width="40" height="20" show_messages="false">
      <WEXML_WIDGET id="a" src="red.wexml" persistent="true"/>
    </SKIN>)"));
  CGUISubSkinLightWidget& sub = *Nested().at(0);
  // Looking level up on each call avoids holding a pointer across LoadState.
  auto level = [&] { return Find<DataModel::ICaptureParam>(sub.GetNestedData().GetModel(), "level"); };
  ASSERT_NE(level(), nullptr);
  level()->SetValue(6.0);
  ISkinModel& parent = widget->GetSkinData().GetModel();
  CModelState saved;
  ASSERT_TRUE(parent.SaveState(saved, nullptr, false));
  // Changing the value after the save shows that the 6.0 found at the end comes from the saved
  // state.
  level()->SetValue(2.0);
  const int built = color.created;
  parent.LoadState(saved);
  EXPECT_EQ(color.created, built) << "the same source only takes the saved state";
  EXPECT_DOUBLE_EQ(level()->GetValue(), 6.0);
}

// The skin is loaded but has no window: the request waits in its model's invoker.
TEST_F(SubSkinX11, ALoadPostedBeforeTheSkinGoesNeverRuns) {
  // Passing false skips CreateInParent, so the load posted below is still queued when the skin
  // closes.
  ASSERT_TRUE(OpenInHost(R"(<SKIN width="40" height="20" show_messages="false">
      <COLOR_WIDGET refers="a.src" width="1" height="1"/>
      <WEXML_WIDGET id="a" src="red.wexml"/>
    </SKIN>)",
                         false));
  auto* src = Find<DataModel::ICaptureString>(widget->GetSkinData().GetModel(), "a.src");
  ASSERT_NE(src, nullptr);
  src->SetValue((folder / "blue.wexml").string().c_str());
  // The change has been posted but the loop has not turned yet, so the request is still waiting.
  EXPECT_EQ(Nested().at(0)->GetQueuedCount(), 1u);
  const int built = color.created;
  widget->CloseSkin();
  // These turns give a leftover request its chance to run. The blue skin has a COLOR_WIDGET, so a
  // late load would raise color.created.
  for (int i = 0; i < 10; ++i) loop.RunOnce(0);
  EXPECT_EQ(color.created, built);
}

}  // namespace
}  // namespace SkinUITest
