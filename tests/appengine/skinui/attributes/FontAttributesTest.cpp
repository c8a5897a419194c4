// Font attributes of a style scope: absolute, scaled, relative and percentage sizes,
// the size mode the scope hands on and the warning when a relative size mixes modes.
#include <gtest/gtest.h>

#include "appengine/skinui/attributes/FontAttributes.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

using Wexel::AppEngine::SkinUI::ReadFontAttributes;

// Checks how ReadFontAttributes changes a font description in place and which size mode it
// returns. The first tests call it directly on a font with a small attribute set, a scale, the
// inherited mode and an optional warning callback. The last one goes through a parsed skin, where
// the returned mode and the font pass from a scope to its content and the warning reaches the log
// with its line.
TEST(FontAttributes, SizesFromTheTexts) {
  struct CCase {
    const char* attribute;
    const char* text;
    double scale;
    int size;
  };
  // All start from size 12. "+2" at 1.5 adds 3 and gives 15, "-20" stops at 0, 120% of 12 is 14.4
  // and becomes 14, and "-3" at 1.5 leaves 7.5, which becomes 7. An unreadable text keeps 12
  // without scaling it. The last large number fits an int and is capped all the same.
  const std::vector<CCase> cases = {
      {"font_size", "+2", 1.5, 15},
      {"font_size", "-20", 1.0, 0},
      {"font_size", "120%", 1.0, 14},
      {"font_size", "14", 1.5, 21},
      {"font_size", "abc", 2.0, 12},
      {"font_height", "9", 1.0, 9},
      {"font_size", "99999999999", 1.0, Wexel::AppEngine::CSkinUIElementsHandler::kMaxDevicePixels},
      {"font_size", "2000000000", 1.0, Wexel::AppEngine::CSkinUIElementsHandler::kMaxDevicePixels},
      {"font_size", "-3", 1.5, 7},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=" + c.text);
    Graphics::CFontDescription font;
    font.SetSize(12, 0);
    Containers::CNamedAttributes a;
    a.SetAttribute(c.attribute, c.text);
    // No mode attribute is set, so the inherited 0 comes back; the callback may be null.
    EXPECT_EQ(ReadFontAttributes(font, a, c.scale, 0, nullptr), 0);
    EXPECT_EQ(font.GetSize(), c.size);
  }
}

TEST(FontAttributes, ModesAndTheMixingWarning) {
  struct CCase {
    const char* size;
    const char* mode;
    int inherited;
    int expectedMode;
    bool warns;
  };
  // The warning needs both a relative size and a change of mode: "14" is absolute and stays
  // silent, as does "120%" when the mode remains 1.
  const std::vector<CCase> cases = {
      {"120%", "character", 0, 1, true}, {"+1", "character", 0, 1, true}, {"14", "character", 0, 1, false},
      {"120%", nullptr, 1, 1, false},    {"120%", "cell", 1, 1, false},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.size);
    Graphics::CFontDescription font;
    Containers::CNamedAttributes a;
    a.SetAttribute("font_size", c.size);
    // Null leaves the attribute out, so the inherited mode applies.
    if (c.mode) a.SetAttribute("font_size_mode", c.mode);
    std::vector<std::string> warnings;
    EXPECT_EQ(
        ReadFontAttributes(font, a, 1.0, c.inherited, [&](const std::string& w) { warnings.push_back(w); }),
        c.expectedMode);
    EXPECT_EQ(font.GetSizeMode(), c.expectedMode);
    ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(warnings[0], std::string(" font_size=") + c.size +
                                 ": mixing font size modes may result in unexpected font size");
    }
  }
}

TEST(FontAttributes, StyleWords) {
  Graphics::CFontDescription font;
  Containers::CNamedAttributes a;
  a.SetAttribute("font_face", "Serif");
  a.SetAttribute("font_weight", "bold");
  a.SetAttribute("text_decoration", "underline");
  a.SetAttribute("font_style", "italic");
  a.SetAttribute("font_quality", "no_anti_alias");
  ReadFontAttributes(font, a, 1.0, 0, nullptr);
  EXPECT_STREQ(font.GetFaceName(), "Serif");
  EXPECT_EQ(font.GetWeight(), 700);
  EXPECT_TRUE(font.IsUnderline());
  EXPECT_TRUE(font.IsItalic());
  EXPECT_EQ(font.GetQuality(), 3);
  // The second read works on the same font. "none" and "normal" switch a property off, while the
  // unknown "heavy" and "best" leave 700 and 3 standing.
  a.SetAttribute("font_weight", "heavy");
  a.SetAttribute("text_decoration", "none");
  a.SetAttribute("font_style", "normal");
  a.SetAttribute("font_quality", "best");
  ReadFontAttributes(font, a, 1.0, 0, nullptr);
  EXPECT_EQ(font.GetWeight(), 700) << "an unknown word changes nothing";
  EXPECT_FALSE(font.IsUnderline());
  EXPECT_FALSE(font.IsItalic());
  EXPECT_EQ(font.GetQuality(), 3);
}

class FontScopeTest : public CSkinFixture {};

TEST_F(FontScopeTest, ElementsInheritTheScopeFontAndTheWarningNamesThePlace) {
  widget.skin.SetScaling(1.5);
  // A host whose scope measures fonts by cell.
  CHandlerState state;
  // The state is fetched, changed in one field and put back, so the rest of the scope stays as it
  // was.
  Handler().GetState(state);
  state.fontSizeMode = Graphics::kFontSizeCell;
  Handler().RestoreState(state);
  ASSERT_TRUE(factory->ParseSkinString(Skin(R"(<COLOR_WIDGET id="a"/>
<COLOR_WIDGET font_size="+2" font_size_mode="character"><COLOR_WIDGET/></COLOR_WIDGET>)")
                                           .c_str(),
                                       nullptr));
  ASSERT_EQ(color.fontSizes.size(), 3u);
  // The relative step is scaled like any size: 2 at 1.5 is 3.
  EXPECT_EQ(color.fontSizes[1], color.fontSizes[0] + 3);
  EXPECT_EQ(color.fontSizes[2], color.fontSizes[1]) << "the content inherits";
  int warnings = 0;
  for (const std::string& line : log.lines) {
    if (line.find("mixing font size modes") == std::string::npos) continue;
    ++warnings;
    // The line break inside the raw string counts towards this number, so reformatting the skin
    // text changes it.
    EXPECT_NE(line.find("line 3: font_size=+2"), std::string::npos) << line;
  }
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace SkinUITest
