// The element scope (scaling, "PIXEL_SCALE_FACTOR", the pushed text style) and the
// layout options an element's attributes give its cell.
#include <clocale>

#include "gui/windowing/FunctionCommand.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// Each test loads one skin body at a chosen host scale and then reads what the COLOR_WIDGET
// element recorded: color.scales, color.fontSizes and color.colors hold one entry for each cell in
// document order, with a parent ahead of its content. The finished widgets are reached by the same
// index through skin.lightWidgets.
class ElementScopeTest : public CSkinFixture {
 protected:
  // Can be called repeatedly within one test. The old skin is closed and the factory state reset
  // before the host scale is set, and the scale has to be in place before parsing because the
  // elements' scales are computed from it. Assigning a fresh CColorElement empties its records
  // while the object keeps its address.
  bool Load(const std::string& body, double hostScaling) {
    widget.CloseSkin();
    factory->ResetState();
    widget.skin.SetScaling(hostScaling);
    color = CColorElement();
    return factory->ParseSkinString(("<SKIN>" + body + "</SKIN>").c_str(), nullptr);
  }
  // A widget of another type gives an empty id, while an index past the end throws from at() and
  // fails the test.
  std::string IdOf(std::size_t index) {
    auto* light = dynamic_cast<CColorLight*>(widget.skin.lightWidgets.at(index));
    return light ? light->id : "";
  }
};

// The id attribute serves as a probe: the variable is substituted while parsing, so the widget's
// id shows the exact text. The double nearest to 1.1 needs all twenty significant digits, whereas
// 1.5 and 2 print without trailing zeros.
TEST_F(ElementScopeTest, ThePixelScaleIsPublishedWithTwentyDigitsWhateverTheLocale) {
  // Texts from python3: format(x, ".20g").
  const std::vector<std::pair<double, const char*>> cases = {
      {1.1, "1.1000000000000000888"}, {1.5, "1.5"}, {2.0, "2"}, {1.0, "1"}};
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the returned
  // pointer refers to.
  const std::string saved = previous ? previous : "C";
  // A comma locale where one is installed; the texts must not change with it.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const auto& [scale, text] : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Load(R"(<COLOR_WIDGET id="$PIXEL_SCALE_FACTOR$"/>)", scale));
    EXPECT_EQ(IdOf(0), text);
  }
  // The locale belongs to the whole process, so the tests that run afterwards would otherwise
  // format numbers with the changed one.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Host scale 1.5 times scaling 2 gives 3.0 for the outer element. The nested element has no
// scaling of its own and stays at 3.0; applying the factor again would give 6.0.
TEST_F(ElementScopeTest, ScalingMultipliesThePixelScaleAndTheInheritedFontOnce) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET id="plain"/>
      <COLOR_WIDGET id="outer" scaling="2"><COLOR_WIDGET id="$PIXEL_SCALE_FACTOR$"/></COLOR_WIDGET>)",
                   1.5));
  ASSERT_EQ(color.scales.size(), 3u);
  EXPECT_DOUBLE_EQ(color.scales[0], 1.5);
  EXPECT_DOUBLE_EQ(color.scales[1], 3.0);
  EXPECT_EQ(IdOf(2), "3") << "the content sees the element's pixel scale";
  EXPECT_DOUBLE_EQ(color.scales[2], 3.0) << "the parent cell carries the scaling on";
  EXPECT_EQ(color.fontSizes[1], 2 * color.fontSizes[0]);
  EXPECT_EQ(color.fontSizes[2], color.fontSizes[1]) << "inherited, not doubled again";
}

// 101 * 1.5 = 151.5 becomes 152 and 3 * 1.5 = 4.5 becomes 5, where rounding half to even would
// give 4. For negative values, -151.5 must become -152, which adding 0.5 and taking the floor
// would miss. In the other direction 152 / 1.5 = 101.33 becomes 101.
TEST_F(ElementScopeTest, SizesRoundHalfAwayFromZero) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET width="101" height="3"/>)", 1.5));
  EXPECT_EQ(widget.skin.lightWidgets.at(0)->GetSize(), Core::C2DSize(152, 5));
  EXPECT_EQ(CSkinUIElementsHandler::ToDevicePixels(-101, 1.5), -152);
  EXPECT_EQ(CSkinUIElementsHandler::ToSkinPixels(152, 1.5), 101);
  // A scale of zero is answered with 0 instead of being used as a divisor.
  EXPECT_EQ(CSkinUIElementsHandler::ToSkinPixels(152, 0.0), 0);
}

// The attribute is a formula, so "2*1.5" yields 3 and turns width 10 into 30. Text that does not
// parse, negative values, zero and 1e400, which exceeds the range of a double, leave the scale at
// 1.0 and the width at 10 and log a message.
TEST_F(ElementScopeTest, AScalingThatIsNotAPositiveNumberIsRefusedLikeABadFormula) {
  struct CCase {
    const char* scaling;
    double scale;
    bool message;
  };
  const std::vector<CCase> cases = {
      {"2*1.5", 3.0, false}, {"nonsense((", 1.0, true}, {"-2", 1.0, true},
      {"0", 1.0, true},      {"1e400", 1.0, true},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.scaling);
    // Load does not empty the log, so a message from the previous case would otherwise count for
    // this one.
    log.lines.clear();
    Load(std::string(R"(<COLOR_WIDGET width="10" scaling=")") + c.scaling + R"("/>)", 1.0);
    ASSERT_EQ(color.scales.size(), 1u);
    EXPECT_DOUBLE_EQ(color.scales[0], c.scale);
    EXPECT_EQ(log.HasErrorContaining("is an invalid formula."), c.message);
    EXPECT_EQ(widget.skin.lightWidgets.at(0)->GetSize().width, c.message ? 10 : 30);
  }
}

// "00ff00" lacks the hash and is ignored, so the nested widget keeps its parent's 0xff0000. The
// following sibling then sets its own blue.
TEST_F(ElementScopeTest, TextColourNeedsItsHashAndIsInherited) {
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET text_color="#ff0000"><COLOR_WIDGET text_color="00ff00"/></COLOR_WIDGET>
      <COLOR_WIDGET text_color="#0000ff"/>)",
                   1.0));
  EXPECT_EQ(color.colors, (std::vector<std::uint32_t>{0xff0000, 0xff0000, 0x0000ff}));
}

// Alignments are numbered 0, 1, 2 for left or top, centre, right or bottom, and -1 means that no
// relative size is given. A plain "50" is no percentage and leaves -1, as do the malformed "5%0%"
// and "%". "Left" with a capital is not recognised and keeps the default 1.
TEST_F(ElementScopeTest, LayoutOptionsFromTheElementsAttributes) {
  struct CCase {
    std::vector<std::pair<const char*, const char*>> attributes;
    int hAlign, vAlign;
    double width, height, flex;
  };
  const std::vector<CCase> cases = {
      {{}, 1, 1, -1, -1, 0},
      {{{"h_align", "left"}, {"v_align", "bottom"}, {"width", "50%"}, {"flex", "2"}}, 0, 2, 0.5, -1, 2},
      {{{"h_align", "right"}, {"v_align", "top"}, {"width", "50"}, {"height", "25%"}}, 2, 0, -1, 0.25, 0},
      {{{"h_align", "Left"}, {"width", "5%0%"}, {"height", "%"}}, 1, 1, -1, -1, 0},
  };
  for (const CCase& c : cases) {
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : c.attributes) attributes.SetAttribute(name, value);
    Layout::CLayoutOptions options;
    SkinUI::ReadLayoutOptions(attributes, options);
    EXPECT_EQ(options.GetHAlign(), c.hAlign);
    EXPECT_EQ(options.GetVAlign(), c.vAlign);
    EXPECT_DOUBLE_EQ(options.GetRelativeWidthValue(), c.width);
    EXPECT_DOUBLE_EQ(options.GetRelativeHeightValue(), c.height);
    EXPECT_DOUBLE_EQ(options.GetFlex(), c.flex);
    EXPECT_FALSE(options.IsHPositionSet());
  }
  // Positions notify on the first call, also with 0; sizes store the widened float.
  Layout::CLayoutOptions options;
  int changes = 0;
  GUI::CFunctionCommand counter([&] { ++changes; });
  options.GetChangedEvents().AddListener(&counter);
  Containers::CNamedAttributes position;
  position.SetAttribute("h_position", "0");
  SkinUI::ReadLayoutOptions(position, options);
  EXPECT_TRUE(options.IsHPositionSet());
  EXPECT_EQ(changes, 1);
  // Reading the same position again is no change, so the listener stays at one call.
  SkinUI::ReadLayoutOptions(position, options);
  EXPECT_EQ(changes, 1);
  // 0.1f widened to double differs from the double 0.1, so the exact comparison shows that the
  // float is stored without being rounded to a decimal.
  options.SetRelativeWidth(0.1f);
  EXPECT_EQ(options.GetRelativeWidthValue(), static_cast<double>(0.1f));
  // The counter was declared after the options and is destroyed first, so it has to be taken off
  // their listener list before the scope ends.
  options.GetChangedEvents().RemoveListener(&counter);
}

}  // namespace
}  // namespace SkinUITest
