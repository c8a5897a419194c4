// What native widgets read of their element (off-screen type, redraw priority) and the
// cursor every widget reads, system cursors by name and cursor files beside the skin.
#include <string>
#include <vector>

#include "gui/windowing/SystemCursor.h"
#include "gui/windowing/Widget.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// Shows the settings the element gave it.
class CProbeWidget : public GUI::CWidget {
 public:
  int Buffering() const noexcept { return m_doubleBuffering; }
  bool AutoUpdate() const noexcept { return m_autoUpdate; }
};

// NATIVE: a native widget placed in the current cell, owned by the skin.
class CNativeElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  // The scope is opened first, so that the style and cell exist when the widget is placed. The
  // widget is handed to the host before placement, and the pointer kept in placed is for
  // inspection, not ownership.
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.OpenElementScope(a, false);
    auto* widget = new CProbeWidget;
    handler.GetHost().AddWidget(widget);
    placed.push_back(widget);
    return handler.PlaceNativeWidget(widget, widget, nullptr, a, {10, 10}, false, false, false);
  }
  // Undoes what Begin set up, innermost first: the widget's placement, then the style and cell of
  // the element scope.
  bool End(CSkinUIElementsHandler& handler) override {
    handler.PopPlacement();
    handler.PopStyleAndCell();
    return true;
  }
  std::vector<CProbeWidget*> placed;
};

// Cursor files as the shared resources would give them: any name ending in ".cur" loads.
class CCursorFiles : public GUI::CResourcesManager {
 public:
  // The name is recorded before the decision, so failed requests show up in asked too, and a null
  // name is recorded as an empty string. The length test keeps size() - 4 from wrapping around and
  // also refuses a bare ".cur".
  Graphics::ICursor* GetCursor(const char* fileName) override {
    asked.emplace_back(fileName ? fileName : "");
    const std::string name = asked.back();
    const bool cursorFile = name.size() > 4 && name.compare(name.size() - 4, 4, ".cur") == 0;
    // Index 5 marks a cursor that came from a file: it differs from the default arrow's 0 and from
    // the indexes that the system names give in these tests.
    return cursorFile ? GUI::CreateSystemCursor(5) : nullptr;
  }
  std::vector<std::string> asked;
};

// Replaces the fixture's factory with one that takes its cursors from CCursorFiles, and registers
// the NATIVE element next to COLOR_WIDGET.
class NativeWidgetAttributesTest : public CSkinFixture {
 protected:
  NativeWidgetAttributesTest() {
    factory = std::make_unique<CSkinUIFactory>(&log, &parser, &widget, &cursors, nullptr);
    Handler().AddCustomElement("COLOR_WIDGET", &color);
    Handler().AddCustomElement("NATIVE", &native);
  }
  // Closing the skin ends the life of the widgets it owns, so the pointers in placed are dropped
  // with it. The body is parsed from a real file rather than from a string, because cursor file
  // names are resolved against the skin's folder.
  bool Load(const std::string& body) {
    widget.CloseSkin();
    native.placed.clear();
    factory->ResetState();
    log.lines.clear();
    return factory->ParseSkin(Write("skin.xml", Skin(body)).c_str(), nullptr);
  }
  // Gives -1 for a missing cursor or one that is not a system cursor, which keeps that apart from
  // the default arrow, whose index is 0.
  int CursorIndex(std::size_t light) {
    auto* cursor = dynamic_cast<GUI::CSystemCursor*>(widget.skin.lightWidgets.at(light)->GetCursor());
    return cursor ? cursor->GetIndex() : -1;
  }

  CCursorFiles cursors;
  CNativeElement native;
};

// Buffering is 0 for none, 1 for card and 2 for bitmap, which is also the default.
// anti_flicker="false" turns it off even when a type is named, and "true" leaves the named type in
// force. Automatic update comes from redraw_priority="high", spelled exactly so, or from refresh
// priority 2 in the skin; 1 is not enough, and an explicit "normal" overrides the 2.
TEST_F(NativeWidgetAttributesTest, OffscreenTypeAndRedrawPriority) {
  struct CCase {
    const char* attributes;
    int refreshPriority;
    int buffering;
    bool autoUpdate;
  };
  const CCase cases[] = {
      {"", 0, 2, false},
      {R"(offscreen_type="card")", 0, 1, false},
      {R"(offscreen_type="none")", 0, 0, false},
      {R"(offscreen_type="bitmap")", 0, 2, false},
      {R"(offscreen_type="card" anti_flicker="false")", 0, 0, false},
      {R"(offscreen_type="card" anti_flicker="true")", 0, 1, false},
      {R"(buffered="abc")", 0, 0, false},
      {R"(buffered="1")", 0, 2, false},
      {R"(redraw_priority="high")", 0, 2, true},
      {R"(redraw_priority="High")", 0, 2, false},
      {"", 2, 2, true},
      {"", 1, 2, false},
      {R"(redraw_priority="normal")", 2, 2, false},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::string(c.attributes) + " at refresh priority " + std::to_string(c.refreshPriority));
    // Has to be set before the load, since the widget is created and placed while the skin is
    // being parsed.
    widget.skin.refreshPriority = c.refreshPriority;
    ASSERT_TRUE(Load(std::string("<NATIVE ") + c.attributes + "/>"));
    ASSERT_EQ(native.placed.size(), 1u);
    EXPECT_EQ(native.placed[0]->Buffering(), c.buffering);
    EXPECT_EQ(native.placed[0]->AutoUpdate(), c.autoUpdate);
  }
}

TEST_F(NativeWidgetAttributesTest, NativeWidgetsReadTheCommonAttributesToo) {
  // The drag source binds its object when the model links: the object must exist.
  ASSERT_TRUE(Load(R"(<MODEL><PARAM id="x"/></MODEL><COLOR_WIDGET refers="n.opacity"/>
      <NATIVE id="n" opacity="50%" visible="false" cursor="system::cross" drag_source_ids="x"/>)"))
      << testing::PrintToString(log.lines);
  CProbeWidget& n = *native.placed.at(0);
  EXPECT_FLOAT_EQ(n.GetOpacity(), 0.5f);
  EXPECT_FALSE(n.IsShown());
  auto* cursor = dynamic_cast<GUI::CSystemCursor*>(n.GetCursor());
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->GetIndex(), 2);
  EXPECT_TRUE(Has("n.opacity"));
}

// The part after "system::" selects the cursor. An unknown or empty name falls back to the arrow
// with a warning, and loading still succeeds.
TEST_F(NativeWidgetAttributesTest, SystemCursorsByName) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET cursor="system::hand"/><COLOR_WIDGET cursor="system::open_hand"/>
      <COLOR_WIDGET cursor="system::Ibeam"/><COLOR_WIDGET cursor="system::ibeam"/>
      <COLOR_WIDGET cursor="system::"/><COLOR_WIDGET/>)"));
  EXPECT_EQ(CursorIndex(0), 1);
  EXPECT_EQ(CursorIndex(1), 13);
  EXPECT_EQ(CursorIndex(2), 12);
  // The default arrow stays.
  EXPECT_EQ(CursorIndex(3), 0) << "names compare case-sensitively";
  EXPECT_EQ(CursorIndex(4), 0);
  EXPECT_EQ(CursorIndex(5), 0);
  EXPECT_EQ(log.Count("warning 'ibeam': unknown system cursor. Using default cursor instead."), 1);
  // Exactly one warning comes from the bare "system::". The last widget has no cursor attribute at
  // all and gets the arrow silently.
  EXPECT_EQ(log.Count("warning '': unknown system cursor. Using default cursor instead."), 1);
  EXPECT_TRUE(cursors.asked.empty()) << "system names never reach the cursor files";
}

// Both names are joined to the skin's folder before the resources are asked. The .png is asked for
// as well, gets null back, and so ends as the default arrow with a warning that shows the joined
// path.
TEST_F(NativeWidgetAttributesTest, CursorFilesLoadBesideTheSkin) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET cursor="pointers/grab.cur"/><COLOR_WIDGET cursor="grab.png"/>)"));
  EXPECT_EQ(CursorIndex(0), 5);
  EXPECT_EQ(CursorIndex(1), 0);
  ASSERT_EQ(cursors.asked.size(), 2u);
  EXPECT_EQ(cursors.asked[0], (folder / "pointers" / "grab.cur").string());
  EXPECT_EQ(log.Count("warning '" + (folder / "grab.png").string() +
                      "': could not load cursor. Using default cursor instead."),
            1);
}

}  // namespace
}  // namespace SkinUITest
