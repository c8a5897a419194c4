// Custom widget elements with a test factory: the size from the element or the
// renderer, mouse sensitivity, the two links (identifiers required by the model pass,
// "wexelUI.current_widget" only while the widget links), disconnection and release.
#include <memory>
#include <string>
#include <vector>

#include "appengine/skinui/elements/CustomWidgetElements.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/WidgetInterfaceId.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// What every widget of the factory did, in order.
struct CWidgetRecord {
  std::vector<std::string> events;
  // Counts from both passes are added up: a widget that loads successfully is created twice, once
  // for the model pass and once for the skin.
  int created = 0;
  int destroyed = 0;
};

class CRenderer : public ICustomNative2DRenderer {
 public:
  int GetPreferredWidth() override { return preferred.width; }
  int GetPreferredHeight() override { return preferred.height; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Render(Graphics::NativeDC*) override {}
  bool HandlesOpacity() override { return false; }
  bool HitTest(int, int) override { return true; }
  // The size used when the "renderer" attribute is empty or absent; the expected 120 by 40 in the
  // size test comes from here.
  Core::C2DSize preferred{120, 40};
};

// Handles no event. What matters to the tests is whether a widget has a mouse handler at all.
class CMouse : public GUI::IMouseEventsHandler {
 public:
  bool OnMouseMove(const GUI::IMouseEvent&) override { return false; }
  bool OnMouseDrag(const GUI::IMouseEvent&) override { return false; }
  bool OnLeftButtonDown(const GUI::IMouseEvent&) override { return false; }
  bool OnLeftButtonUp(const GUI::IMouseEvent&) override { return false; }
  bool OnLeftClick(const GUI::IMouseEvent&) override { return false; }
  bool OnLeftDoubleClick(const GUI::IMouseEvent&) override { return false; }
  bool OnRightButtonDown(const GUI::IMouseEvent&) override { return false; }
  bool OnRightButtonUp(const GUI::IMouseEvent&) override { return false; }
  bool OnRightClick(const GUI::IMouseEvent&) override { return false; }
  bool OnRightDoubleClick(const GUI::IMouseEvent&) override { return false; }
  bool OnMouseWheel(const GUI::IMouseWheelEvent&) override { return false; }
  bool OnMouseHover(const GUI::IMouseEvent&) override { return false; }
  bool OnMouseEnter(const GUI::IMouseEvent&) override { return false; }
  bool OnMouseLeave(const GUI::IMouseEvent&) override { return false; }
};

// Attributes: "asks" (an identifier looked up at each link), "renderer" ("none", or
// "WxH" preferred), "mouse" ("none" for no mouse handler), "name" (in the records).
class CWidget : public ICustomWidget {
 public:
  CWidget(CWidgetRecord& record, const IConstNamedAttributes& a) : m_record(record) {
    // Turns a missing attribute into an empty string, since a std::string must not be built from a
    // null pointer.
    auto text = [&](const char* n) { return std::string(a.GetAttribute(n) ? a.GetAttribute(n) : ""); };
    m_name = text("name");
    m_asks = text("asks");
    const std::string renderer = text("renderer");
    m_hasRenderer = renderer != "none";
    // An empty text skips the scan and keeps the preferred 120 by 40. A text such as "-1x40" sets
    // the width to -1, which stands for no preference, and the height to 40.
    if (!renderer.empty() && m_hasRenderer)
      std::sscanf(renderer.c_str(), "%dx%d", &m_renderer.preferred.width, &m_renderer.preferred.height);
    m_hasMouse = text("mouse") != "none";
    ++m_record.created;
  }
  ~CWidget() override { ++m_record.destroyed; }
  // Hands back the previous log, so the caller can restore it. A null log is recorded by Link as
  // "silent", which is how the tests tell the two passes apart.
  Core::IMessageLog* SetContext(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  // Writes one line about what the widget could see while linking, for example "v link log
  // s.innerSVG=yes unhosted". The lookups have to happen here, because the current widget's
  // identifier exists just for the duration of the link.
  bool Link(IAppGuiConnect& connect) override {
    std::string event = m_name + " link " + (m_log ? "log" : "silent");
    if (!m_asks.empty())
      event += std::string(" ") + m_asks + "=" + (connect.GetObject(m_asks.c_str()) ? "yes" : "no");
    Runtime::IDynamicObject* current = connect.GetObject(CCustomWidgetConnect::kCurrentWidgetId);
    auto* host =
        current ? static_cast<GUI::IWidget*>(current->GetInterface(GUI::kWidgetInterfaceId)) : nullptr;
    event += host ? " hosted" : " unhosted";
    // Compares the host found by identifier with the parent of the wrapper being linked. With
    // several hosted widgets this shows that the identifier was switched for each one and does not
    // still name the first.
    if (host && connect.GetGuiObject()) {
      auto* wrapper = dynamic_cast<CCustomWidgetWrapper*>(connect.GetGuiObject());
      event += wrapper && wrapper->GetParentWidget() == host ? " by-own-host" : " by-other";
    }
    m_record.events.push_back(event);
    if (m_log) m_log->Log(Core::kMessageWarning, (m_name + " linked").c_str(), 0);
    // A widget named "fails" refuses its link after recording it, which lets a test follow a
    // failed load.
    return m_name != "fails";
  }
  void Unlink() override { m_record.events.push_back(m_name + " unlink"); }
  // A null renderer is allowed and stands for a widget without a preferred size or drawing of its
  // own.
  ICustomNative2DRenderer* GetNativeRenderer() override { return m_hasRenderer ? &m_renderer : nullptr; }
  GUI::IKeyboardEventsHandler* GetKeyboardEventsHandler() override { return nullptr; }
  GUI::IMouseEventsHandler* GetMouseEventsHandler() override { return m_hasMouse ? &m_mouse : nullptr; }

 private:
  CWidgetRecord& m_record;
  std::string m_name, m_asks;
  bool m_hasRenderer = true, m_hasMouse = true;
  CRenderer m_renderer;
  CMouse m_mouse;
  Core::IMessageLog* m_log = nullptr;
};

// "refuse" = "true": no widget.
class CFactory : public ICustomWidgetFactory {
 public:
  explicit CFactory(CWidgetRecord& record) : m_record(record) {}
  Core::IMessageLog* SetContext(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  // Returns a new widget that the caller must destroy, or null when the element asks for a
  // refusal. The widgets share the fixture's record, which therefore has to outlive them.
  ICustomWidget* CreateWidget(const IConstNamedAttributes& a) override {
    if (SkinUI::IsTrue(a.GetAttribute("refuse"))) return nullptr;
    return new CWidget(m_record, a);
  }

 private:
  CWidgetRecord& m_record;
  Core::IMessageLog* m_log = nullptr;
};

class CustomWidgetElementsTest : public CSkinFixture {
 protected:
  CustomWidgetElementsTest() { Handler().AddCustomElement("TEST_VIEW", &element); }
  // The skin unlinks its widgets while their record still exists.
  ~CustomWidgetElementsTest() override { widget.CloseSkin(); }
  // Runs the two passes in their order: the model pass collects the identifiers the widgets ask
  // for, then the skin is built from the same text. If the first pass fails, the second does not
  // run.
  bool Load(const std::string& body) {
    const std::string text = Skin(body);
    return factory->PreParseModelString(text.c_str()) && factory->ParseSkinString(text.c_str(), nullptr);
  }
  // Collects the light widgets first and then those hosted in a native widget of their own, which
  // are reached through the adapter. The order is therefore not that of the document when the two
  // kinds are mixed.
  std::vector<CCustomWidgetWrapper*> Wrappers() {
    std::vector<CCustomWidgetWrapper*> found;
    for (GUI::ILightWidget* light : widget.skin.lightWidgets)
      if (auto* w = dynamic_cast<CCustomWidgetWrapper*>(light)) found.push_back(w);
    for (auto& native : widget.skin.widgets) {
      if (auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(native.get()))
        if (auto* w = dynamic_cast<CCustomWidgetWrapper*>(adapter->GetRootLightWidget())) found.push_back(w);
    }
    return found;
  }
  // Clears the events but keeps the created and destroyed counts, so a test can still compare the
  // totals over several loads.
  void Reload() {
    widget.CloseSkin();
    factory->ResetState();
    record.events.clear();
  }

  // Declared before the element, so it is destroyed after it; the factory keeps a reference to it.
  CWidgetRecord record;
  CCustomWidgetElement element{new CFactory(record), 1};
};

// The element's width and height win separately, and the renderer fills in whichever is missing.
// Scaling applies to the element's numbers but not to the renderer's: at scaling 2, width 200
// becomes 400 while the height stays 40. A preference of -1 gives 0.
TEST_F(CustomWidgetElementsTest, TheSizeComesFromTheElementElseFromTheRenderer) {
  struct CCase {
    const char* name;
    const char* attributes;
    Core::C2DSize size;
  };
  const std::vector<CCase> cases = {
      {"renderer's", "", {120, 40}},
      {"width given", R"(width="200")", {200, 40}},
      {"both given", R"(width="30" height="20")", {30, 20}},
      {"at scaling 2", R"(width="200" scaling="2")", {400, 40}},
      {"no renderer", R"(renderer="none")", {0, 0}},
      {"renderer without a preferred width: automatic", R"(renderer="-1x40")", {0, 40}},
      {"renderer without preference, width given", R"(renderer="-1x-1" width="50")", {50, 0}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    ASSERT_TRUE(Load(std::string("<TEST_VIEW ") + c.attributes + "/>"));
    ASSERT_EQ(Wrappers().size(), 1u);
    EXPECT_EQ(Wrappers()[0]->GetSize(), c.size);
  }
}

TEST_F(CustomWidgetElementsTest, MouseSensitiveByDefaultExactlyWithAMouseHandler) {
  ASSERT_TRUE(Load(R"(<TEST_VIEW name="a"/><TEST_VIEW name="b" mouse="none"/>
                      <TEST_VIEW name="c" mouse_sensitive="false"/>)"));
  const std::vector<CCustomWidgetWrapper*> w = Wrappers();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_TRUE(w[0]->IsMouseSensitive());
  EXPECT_FALSE(w[1]->IsMouseSensitive());
  EXPECT_FALSE(w[2]->IsMouseSensitive()) << "the attribute decides";
}

// In the model pass a throw-away widget is linked without a log and asks for "s.innerSVG", which
// does not exist yet. The question itself marks the identifier as required, so the second pass
// builds it, and the real widget finds it although the svg comes later in the text.
TEST_F(CustomWidgetElementsTest, TheModelPassRequiresWhatTheWidgetAsksForSoItExistsAtLink) {
  ASSERT_TRUE(Load(R"(<TEST_VIEW name="v" asks="s.innerSVG"/>
                      <svg id="s" width="8" height="8"><circle r="4"/></svg>)"));
  EXPECT_TRUE(Required("s.innerSVG"));
  EXPECT_TRUE(Has("s.innerSVG")) << "made only because the widget asked";
  EXPECT_EQ(record.events, (std::vector<std::string>{"v link silent s.innerSVG=no unhosted", "v unlink",
                                                     "v link log s.innerSVG=yes unhosted"}));
  EXPECT_EQ(log.Count("warning v linked"), 1) << "the throw-away link writes nothing";
  EXPECT_EQ(record.created, 2);
  EXPECT_EQ(record.destroyed, 1) << "the model pass's widget is gone";
}

// Two widgets have native hosts and the third has none, so an identifier left over from "b" would
// show up as "hosted" in the line of "c".
TEST_F(CustomWidgetElementsTest, CurrentWidgetNamesEachWidgetsOwnHostOnlyWhileItLinks) {
  ASSERT_TRUE(Load(R"(<TEST_VIEW name="a" system_widget="true"/><TEST_VIEW name="b" system_widget="true"/>
                      <TEST_VIEW name="c"/>)"));
  std::vector<std::string> links;
  // Keeps the links of the second pass; those of the model pass are recorded as "silent".
  for (const std::string& e : record.events)
    if (e.find(" link log") != std::string::npos) links.push_back(e);
  EXPECT_EQ(links, (std::vector<std::string>{"a link log hosted by-own-host", "b link log hosted by-own-host",
                                             "c link log unhosted"}));
  EXPECT_FALSE(Has(CCustomWidgetConnect::kCurrentWidgetId));
}

TEST_F(CustomWidgetElementsTest, AFailedLinkFailsTheLoadAndAWidgetTheFactoryRefusesFailsTheModelPass) {
  EXPECT_FALSE(Load(R"(<TEST_VIEW name="fails"/>)"));
  Reload();
  // The passes are called one by one because Load would stop after the first failure, and the skin
  // pass has to refuse the element as well.
  const std::string refused = Skin(R"(<TEST_VIEW refuse="true"/><COLOR_WIDGET id="after"/>)");
  EXPECT_FALSE(factory->PreParseModelString(refused.c_str()));
  EXPECT_FALSE(factory->ParseSkinString(refused.c_str(), nullptr));
  EXPECT_TRUE(Wrappers().empty());
  // Equal totals cover the failed link above too, since Reload did not reset the counts. The stack
  // depth of 0 shows that a failed parse leaves no open element behind.
  EXPECT_EQ(record.created, record.destroyed) << "nothing made is kept";
  EXPECT_EQ(Handler().GetStackDepth(), 0u);
}

// The size of 7 by 3 and the link line show that an element registered by name goes through the
// same path as the fixture's own.
TEST_F(CustomWidgetElementsTest, TheApplicationRegistersAFactoryUnderAnElementName) {
  AddCustomWidgetFactory(Handler(), "OWNED_VIEW", new CFactory(record), 1);
  AddCustomWidgetFactory(Handler(), "", new CFactory(record), 1);  // refused, and not leaked
  ASSERT_TRUE(Load(R"(<OWNED_VIEW name="o" width="7" height="3"/>)"));
  ASSERT_EQ(Wrappers().size(), 1u);
  EXPECT_EQ(Wrappers()[0]->GetSize(), Core::C2DSize(7, 3));
  EXPECT_EQ(record.events.back(), "o link log unhosted");
}

TEST_F(CustomWidgetElementsTest, ClosingUnlinksOnceAndDestroysEveryWidgetOnce) {
  ASSERT_TRUE(Load(R"(<TEST_VIEW name="a"/><TEST_VIEW name="b" system_widget="true"/>)"));
  // Drops the events of the load, where the model pass already unlinked its own widgets, so that
  // just the unlinks caused by closing are compared.
  record.events.clear();
  widget.CloseSkin();
  EXPECT_EQ(record.events, (std::vector<std::string>{"a unlink", "b unlink"}));
  // Two elements times two passes make four widgets. Two were destroyed after the model pass and
  // the other two by closing the skin.
  EXPECT_EQ(record.created, 4);
  EXPECT_EQ(record.destroyed, 4);
}

}  // namespace
}  // namespace SkinUITest
