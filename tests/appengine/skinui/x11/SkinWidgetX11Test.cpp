// The skin widget's life on a real X server: a skin loaded in two passes, opened in a
// child of a plain X window that plays the host's, closed and reopened without a
// reload, reloaded at a new scale with its values restored, its timers and invoker on
// the GUI thread, its opacity on a top-level window, and its saved state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "core/StateObjects.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "gui/graphics/text/PrivateFonts.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "serialization/MemDataObject.h"
#include "testing/SkinUIHostDoubles.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xutil.h>

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

const char kPanel[] = R"(<SKIN width="60" height="30">
  <MODEL><PARAM id="gain" persistent="true" max="10"/></MODEL>
  <COLUMN>
    <COLOR_WIDGET color="#ff0000" width="60" height="20" refers="gain"/>
    <COLOR_WIDGET color="#0000ff" width="60" height="10"/>
  </COLUMN>
</SKIN>
)";

class SkinWidgetX11 : public CSkinInHostTest {
 protected:
  void SetUp() override {
    CSkinInHostTest::SetUp();
    if (user == nullptr) return;
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
  }
  void MakeHost(int width = 200, int height = 120) { CSkinInHostTest::MakeHost(width, height); }
  DataModel::ICaptureParam* Gain() {
    return FindObjectOrReport<DataModel::ICaptureParam>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), "gain", false);
  }
  bool Open(const std::string& path, double scale) {
    if (widget->IsSkinOpen(path.c_str(), scale)) return true;
    widget->CloseSkin();
    return widget->LoadSkin(path.c_str()) && widget->OpenSkin(path.c_str(), scale, true);
  }

  CColorElement color;
};

TEST_F(SkinWidgetX11, LoadOpenEmbedCloseReopenAndRescale) {
  MakeHost();
  const std::string path = Write("panel.wexml", kPanel);
  ISkinModelExposure* table = widget->LoadSkin(path.c_str());
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->IsExposed("gain")) << "pass 1 records what the skin refers to";
  EXPECT_EQ(color.created, 0) << "pass 1 builds no widget";
  ASSERT_TRUE(widget->OpenSkin(path.c_str(), 1.0, true));
  EXPECT_TRUE(widget->IsSkinOpen(path.c_str(), 1.0));
  EXPECT_FALSE(widget->IsUIOpen()) << "open only once its window exists";
  ASSERT_TRUE(widget->CreateInParent(host));
  EXPECT_TRUE(widget->IsUIOpen());
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(user, widget->GetHandle(), &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(parent, host) << "the skin's window is a child of the host's";
  EXPECT_EQ(widget->GetSize(), Core::C2DSize(60, 30)) << "the widget takes the skin's size";
  ASSERT_TRUE(Pump([&] { return PixelAt(host, 30, 10) == 0xff0000; }));
  EXPECT_EQ(PixelAt(host, 30, 25), 0x0000ffu);
  EXPECT_EQ(PixelAt(host, 100, 10), 0x404040u) << "nothing outside the skin";
  Shot("skin_widget_in_host_1x");

  Gain()->SetValue(7.0);
  // The editor closes: only the window goes.
  widget->Destroy();
  EXPECT_FALSE(widget->IsUIOpen());
  const int built = color.created;
  ASSERT_TRUE(Open(path, 1.0));
  EXPECT_EQ(color.created, built) << "the same path and scale do not reload";
  ASSERT_TRUE(widget->CreateInParent(host));
  EXPECT_DOUBLE_EQ(Gain()->GetValue(), 7.0);
  ASSERT_TRUE(Pump([&] { return PixelAt(host, 30, 10) == 0xff0000; })) << "the children open again";

  ASSERT_TRUE(Open(path, 2.0));
  EXPECT_EQ(color.created, built + 2) << "a new scale reloads";
  EXPECT_DOUBLE_EQ(Gain()->GetValue(), 7.0) << "restored from the state kept at the stop";
  EXPECT_EQ(widget->GetSize(), Core::C2DSize(120, 60));
  EXPECT_EQ(GUI::GetNativeWindowScale(widget->GetHandle()), 2.0)
      << "what opens over the skin takes its scale";
  ASSERT_TRUE(Pump([&] { return PixelAt(host, 100, 50) == 0x0000ff; }));
  EXPECT_EQ(PixelAt(host, 100, 30), 0xff0000u);
  Shot("skin_widget_in_host_2x");

  widget->CloseSkin();
  EXPECT_FALSE(widget->IsSkinOpen(path.c_str(), 2.0));
  EXPECT_EQ(widget->GetSkinData().GetWidgetCount(), 0u);
  EXPECT_EQ(widget->GetSkinData().GetTopCellCount(), 0u);
  EXPECT_EQ(Gain(), nullptr);
}

// Run under the address sanitizer: nothing of a skin outlives CloseSkin.
TEST_F(SkinWidgetX11, CloseSkinFromEveryStateLetsEverythingGo) {
  MakeHost();
  const std::string path = Write("panel.wexml", kPanel);
  widget->CloseSkin();
  ASSERT_NE(widget->LoadSkin(path.c_str()), nullptr);
  widget->CloseSkin();
  ASSERT_TRUE(Open(path, 1.0));
  widget->CloseSkin();
  EXPECT_EQ(widget->GetSkinData().GetTopCellCount(), 0u);
  ASSERT_TRUE(Open(path, 1.0));
  ASSERT_TRUE(widget->CreateInParent(host));
  EXPECT_TRUE(widget->IsUIOpen());
  widget->CloseSkin();
  EXPECT_FALSE(widget->IsUIOpen());
  EXPECT_EQ(widget->GetSkinData().GetWidgetCount(), 0u);
  EXPECT_EQ(Gain(), nullptr);
  // Open again in the same window, then let the widget go with the skin open.
  ASSERT_TRUE(Open(path, 1.0));
  EXPECT_TRUE(widget->IsUIOpen()) << "the window exists: the skin opens at once";
  widget.reset();
}

// The editor closing destroys only the window: the skin's fonts and its right-click
// action stay for the next opening, and go when the skin is closed.
TEST_F(SkinWidgetX11, AStoppedSkinKeepsItsFontsAndRightClickActionUntilItIsClosed) {
  MakeHost();
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  const std::string path = Write("fonts.wexml", std::string(R"(<SKIN width="10" height="10"
      right_click_action="OpenMenu"><LOAD_FONT file=")") +
                                                    font + R"("/></SKIN>)");
  // A font comes from the skin's folders, as the host gives them.
  widget->GetParser().SetIncludeFolders({std::filesystem::path(font).parent_path().string()});
  const int before = Graphics::GetPrivateFontCount(font);
  ASSERT_NE(widget->LoadSkin(path.c_str()), nullptr);
  int runs = 0;
  widget->GetSkinData().GetModel().AddAction(
      "OpenMenu", new DataModel::Objects::CAction(new GUI::CFunctionCommand([&] { ++runs; }), 1), nullptr, 1);
  ASSERT_TRUE(widget->OpenSkin(path.c_str(), 1.0, true));
  ASSERT_TRUE(widget->CreateInParent(host));
  EXPECT_EQ(Graphics::GetPrivateFontCount(font), before + 1);

  widget->Destroy();
  EXPECT_EQ(Graphics::GetPrivateFontCount(font), before + 1) << "a stop keeps the font";
  ASSERT_NE(widget->GetRightClickAction(), nullptr);
  widget->GetRightClickAction()->Execute();
  EXPECT_EQ(runs, 1);

  widget->CloseSkin();
  EXPECT_EQ(Graphics::GetPrivateFontCount(font), before);
  EXPECT_EQ(widget->GetRightClickAction(), nullptr) << "nothing points into the model that went";
}

TEST_F(SkinWidgetX11, AFailedPassOpensNothingAndReportsToTheLogFile) {
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  ::setenv("HOME", folder.c_str(), 1);
  const std::string path = Write("broken.wexml", "<SKIN><MODEL><PARAM id=\"x\" max=\"abc(\"/></MODEL>");
  widget->SetLogFilePath("report.txt");
  EXPECT_EQ(widget->LoadSkin(path.c_str()), nullptr);
  EXPECT_FALSE(widget->OpenSkin(path.c_str(), 1.0, true));
  EXPECT_FALSE(widget->IsSkinOpen(path.c_str(), 1.0));
  bool reported = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename() != "report.txt") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reported = text.find("There were errors while loading broken.wexml") != std::string::npos &&
               text.find("Fatal error: skin loading failed") != std::string::npos;
  }
  EXPECT_TRUE(reported) << "the report is written inside the user's data folder";
  if (saved.empty()) {
    ::unsetenv("HOME");
  } else {
    ::setenv("HOME", saved.c_str(), 1);
  }
}

TEST_F(SkinWidgetX11, TimersTickOnTheGuiThreadOnlyWhileOpen) {
  MakeHost();
  const std::string path = Write("panel.wexml", kPanel);
  widget->SetRefreshPriority(1);
  ASSERT_TRUE(Open(path, 1.0));
  const std::thread::id gui = std::this_thread::get_id();
  int ticks = 0;
  bool elsewhere = false;
  GUI::CFunctionCommand tick([&] {
    ++ticks;
    elsewhere = elsewhere || std::this_thread::get_id() != gui;
  });
  System::ITimerProvider* timers = widget->GetSkinData().GetModel().GetTimerProvider();
  timers->AddTimer(10, &tick);
  for (int i = 0; i < 5; ++i) loop.RunOnce(0);
  EXPECT_EQ(ticks, 0) << "no tick before the skin opens";
  ASSERT_TRUE(widget->CreateInParent(host));
  ASSERT_TRUE(Pump([&] { return ticks >= 3; }));
  EXPECT_FALSE(elsewhere) << "each tick is delivered on the GUI thread";
  widget->Destroy();
  const int stopped = ticks;
  for (int i = 0; i < 5; ++i) loop.RunOnce(0);
  EXPECT_EQ(ticks, stopped) << "a closed skin's timers rest";
  timers->RemoveTimer(&tick, false);
}

TEST_F(SkinWidgetX11, CaptureBeginsOnceAndResetsTheChangeCount) {
  MakeHost();
  ASSERT_TRUE(Open(Write("panel.wexml", kPanel), 1.0));
  ASSERT_TRUE(widget->CreateInParent(host));
  CGUISkinData& data = widget->GetSkinData();
  int begins = 0, ends = 0;
  GUI::CFunctionCommand onBegin([&] { ++begins; }), onEnd([&] { ++ends; });
  data.GetBeginCaptureEvents().AddListener(&onBegin);
  data.GetEndCaptureEvents().AddListener(&onEnd);
  Core::CCapture control;
  data.AddCaptureSource(&control);
  Core::CCapture other;
  data.AddCaptureSource(&other);
  Gain()->SetValue(1);
  Gain()->SetValue(2);
  const std::uint32_t before = widget->GetChangeCount();
  control.BeginCapture();
  other.BeginCapture();
  other.EndCapture();
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 0) << "one control still edits";
  EXPECT_EQ(widget->GetChangeCount(), 0u) << "counted anew from the begin (was " << before << ")";
  int changed = 0;
  GUI::CFunctionCommand onChanged([&] { ++changed; });
  widget->GetModelChangedEvents().AddListener(&onChanged);
  Gain()->SetValue(3);
  EXPECT_EQ(widget->GetChangeCount(), 1u);
  EXPECT_EQ(changed, 1) << "told on the GUI thread at once";
  widget->GetModelChangedEvents().RemoveListener(&onChanged);
  control.EndCapture();
  EXPECT_EQ(ends, 1);
  data.EndCapture();
  EXPECT_EQ(ends, 1) << "an end without a begin is ignored";
  data.GetBeginCaptureEvents().RemoveListener(&onBegin);
  data.GetEndCaptureEvents().RemoveListener(&onEnd);
  data.RemoveCaptureSource(&control);
  data.RemoveCaptureSource(&other);
}

// What a custom widget brackets its own edits with: the skin's user capture, by identifier.
TEST_F(SkinWidgetX11, TheSkinsCaptureActionsBeginAndEndItsUserEdit) {
  const std::string path = Write("capture.wexml", R"(<SKIN width="10" height="10">
  <MODEL><REQUIRED_OBJECTS object_ids="gui.BeginCapture;gui.EndCapture;gui.capturing"/></MODEL>
</SKIN>)");
  ASSERT_TRUE(Open(path, 1.0));
  IAppObjectsDictionary& objects = widget->GetSkinData().GetModel().GetObjectsDictionary();
  auto* begin = FindObjectOrReport<DataModel::Objects::IConstAction>(objects, "gui.BeginCapture", false);
  auto* end = FindObjectOrReport<DataModel::Objects::IConstAction>(objects, "gui.EndCapture", false);
  auto* capturing = FindObjectOrReport<DataModel::IConstCaptureParam>(objects, "gui.capturing", false);
  ASSERT_TRUE(begin && end && capturing);
  CGUISkinData& data = widget->GetSkinData();
  int begins = 0;
  GUI::CFunctionCommand onBegin([&] { ++begins; });
  data.GetBeginCaptureEvents().AddListener(&onBegin);
  begin->Execute();
  EXPECT_EQ(begins, 1);
  EXPECT_TRUE(data.IsCapturing());
  EXPECT_EQ(capturing->GetValue(), 1.0);
  end->Execute();
  EXPECT_FALSE(data.IsCapturing());
  EXPECT_EQ(capturing->GetValue(), 0.0);
  data.GetBeginCaptureEvents().RemoveListener(&onBegin);
}

TEST_F(SkinWidgetX11, AChangeOnAnotherThreadIsToldOnTheGuiThread) {
  MakeHost();
  ASSERT_TRUE(Open(Write("panel.wexml", kPanel), 1.0));
  ASSERT_TRUE(widget->CreateInParent(host));
  const std::thread::id gui = std::this_thread::get_id();
  int changed = 0;
  bool elsewhere = false;
  GUI::CFunctionCommand onChanged([&] {
    ++changed;
    elsewhere = elsewhere || std::this_thread::get_id() != gui;
  });
  widget->GetModelChangedEvents().AddListener(&onChanged);
  DataModel::ICaptureParam* gain = Gain();
  std::thread worker([gain] { gain->SetValue(5.0); });
  worker.join();
  EXPECT_EQ(changed, 0) << "not on the worker's thread";
  ASSERT_TRUE(Pump([&] { return changed == 1; }));
  EXPECT_FALSE(elsewhere);
  widget->GetModelChangedEvents().RemoveListener(&onChanged);
}

TEST_F(SkinWidgetX11, OpacityGoesToATopLevelWindowOfOurs) {
  const std::string path = Write("panel.wexml", kPanel);
  GUI::CFrameWindow frame;
  ASSERT_TRUE(X11Test::Open(frame, {200, 120}));
  ASSERT_TRUE(Open(path, 1.0));
  ASSERT_TRUE(widget->CreateInParent(frame.GetHandle()));
  int notified = 0;
  GUI::CFunctionCommand onOpacity([&] { ++notified; });
  widget->GetSkinOpacityEvents()->AddListener(&onOpacity);
  widget->SetSkinOpacity(0.0);
  Settle();
  const std::vector<long> alpha = ReadCardinals(frame.GetHandle(), "_NET_WM_WINDOW_OPACITY");
  ASSERT_EQ(alpha.size(), 1u);
  EXPECT_EQ(static_cast<unsigned long>(alpha[0]) & 0xffffffffUL, 35UL * 0x01010101UL)
      << "never quite invisible";
  EXPECT_DOUBLE_EQ(widget->GetSkinOpacity(), 0.0);
  widget->SetSkinOpacity(1.0);
  Settle();
  EXPECT_FALSE(HasProperty(frame.GetHandle(), "_NET_WM_WINDOW_OPACITY"));
  EXPECT_DOUBLE_EQ(widget->GetSkinOpacity(), 1.0);
  EXPECT_EQ(notified, 2);
  widget->GetSkinOpacityEvents()->RemoveListener(&onOpacity);

  // A skin's window.opacity, read before the window exists, reaches it once it does.
  widget->Destroy();
  widget->CloseSkin();
  ASSERT_TRUE(widget->OpenSkin(R"(<SKIN width="10" height="10" window.opacity="50%"/>)", 1.0, false));
  ASSERT_TRUE(widget->CreateInParent(frame.GetHandle()));
  Settle();
  ASSERT_EQ(ReadCardinals(frame.GetHandle(), "_NET_WM_WINDOW_OPACITY").size(), 1u);
  EXPECT_EQ(static_cast<unsigned long>(ReadCardinals(frame.GetHandle(), "_NET_WM_WINDOW_OPACITY")[0]) &
                0xffffffffUL,
            145UL * 0x01010101UL)
      << "(0.5 x 220 + 35.5) / 255";

  // Leaving, the skin gives the window back its opacity; one translucent before keeps it.
  widget->Destroy();
  Settle();
  EXPECT_FALSE(HasProperty(frame.GetHandle(), "_NET_WM_WINDOW_OPACITY"));
  frame.SetOpacity(0.5f);
  ASSERT_TRUE(widget->CreateInParent(frame.GetHandle()));
  widget->Destroy();
  Settle();
  EXPECT_TRUE(HasProperty(frame.GetHandle(), "_NET_WM_WINDOW_OPACITY"));
  widget->CloseSkin();
  frame.Destroy();
}

TEST_F(SkinWidgetX11, TheStateRoundTripsAndADamagedOneIsRefused) {
  MakeHost();
  ASSERT_TRUE(Open(Write("panel.wexml", kPanel), 1.0));
  ASSERT_TRUE(widget->CreateInParent(host));
  Gain()->SetValue(4.0);
  Serialization::CMemDataObject saved;
  ASSERT_TRUE(widget->SerializeTo(saved));
  std::int32_t version = 0;
  ASSERT_TRUE(saved.ReadInt("version", version));
  EXPECT_EQ(version, 2);

  Gain()->SetValue(9.0);
  ASSERT_TRUE(widget->DeSerializeFrom(saved));
  EXPECT_DOUBLE_EQ(Gain()->GetValue(), 4.0);

  Gain()->SetValue(6.0);
  Serialization::CMemDataObject damaged;
  damaged.WriteInt("version", 2);
  damaged.WriteString("state", "not a state");
  EXPECT_FALSE(widget->DeSerializeFrom(damaged));
  EXPECT_DOUBLE_EQ(Gain()->GetValue(), 6.0) << "a state that does not read changes nothing";

  Serialization::CMemDataObject empty;
  empty.WriteInt("version", 2);
  EXPECT_TRUE(widget->DeSerializeFrom(empty)) << "no state clears the kept one";
}

}  // namespace
}  // namespace SkinUITest
