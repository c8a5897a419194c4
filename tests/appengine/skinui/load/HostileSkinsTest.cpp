// Skins that are broken or hostile: each gives its message, the load still ends with a
// finished layout of finite numbers, and nothing crashes.
#include <cmath>

#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

class HostileSkinsTest : public CSkinFixture {};

// The result is well-formed at whatever depth, so only the depth can make it fail. Nested(2) gives
// SKIN around two COLOR_WIDGET elements, one inside the other.
std::string Nested(int depth) {
  std::string text = "<SKIN>";
  for (int i = 0; i < depth; ++i) text += "<COLOR_WIDGET width=\"1\" height=\"1\">";
  for (int i = 0; i < depth; ++i) text += "</COLOR_WIDGET>";
  return text + "</SKIN>";
}

// Every cell's origin and size are finite and sizes are not negative.
void ExpectFiniteLayout(Layout::ILayoutCell* cell, int depth = 0) {
  // Bounds the recursion. A fatal assertion returns from this call only, so the callers up the
  // tree still go on with their remaining children.
  ASSERT_LT(depth, 20000);
  const Core::C2DSize size = cell->GetSize();
  EXPECT_GE(size.width, 0);
  EXPECT_GE(size.height, 0);
  EXPECT_TRUE(std::isfinite(cell->GetEffectiveScaling()));
  // The origin is read through the concrete cell class; a cell of another kind has only its size
  // and scaling checked.
  if (auto* base = dynamic_cast<Layout::CLayoutCell*>(cell)) {
    EXPECT_TRUE(std::isfinite(base->GetOrigin().x) && std::isfinite(base->GetOrigin().y));
  }
  auto* group = dynamic_cast<Layout::CGroupLayoutCell*>(cell);
  if (!group) return;
  auto children = group->CreateChildIterator();
  for (children->First(); !children->IsDone(); children->Next())
    ExpectFiniteLayout(children->Current(), depth + 1);
}

TEST_F(HostileSkinsTest, EachGivesItsMessageAndAFiniteLayout) {
  struct CCase {
    const char* name;
    std::string text;
    bool loads;
    const char* message;
  };
  // A null message means that the log is not searched for that case. Loading and reporting are
  // independent: the non-finite sizes give an error message and the skin still loads.
  const std::vector<CCase> cases = {
      {"an element outside the root", "<COLOR_WIDGET id=\"stray\"/>", false, "SKIN"},
      {"unbalanced nesting", "<SKIN><COLOR_WIDGET><TEST_CELL></COLOR_WIDGET></SKIN>", false, "error"},
      {"an end without its start", "<SKIN><COLOR_WIDGET/></TEST_CELL></SKIN>", false, "error"},
      {"huge sizes", Skin(R"(<TEST_CELL row="true"><COLOR_WIDGET width="1e30" height="3e9"/>
          <COLOR_WIDGET width="2147483647" height="1"/><COLOR_WIDGET width="-1e30" height="-5"/></TEST_CELL>)"),
       true, nullptr},
      {"non-finite sizes and scalings",
       Skin(R"(<COLOR_WIDGET width="nan" height="inf"/><COLOR_WIDGET scaling="nan"/>
               <COLOR_WIDGET scaling="inf"><COLOR_WIDGET width="10"/></COLOR_WIDGET><TEST_CELL scaling="-inf"/>)"),
       true, "is an invalid formula."},
      {"1,000 nested elements", Nested(1000), false, "nested deeper than 256 levels"},
      // Past the depth one document may nest, the read ends there.
      {"10,000 nested elements", Nested(10000), false,
       "nested deeper than 1024 levels; the rest of the file"},
      {"100,000 nested elements", Nested(100000), false,
       "nested deeper than 1024 levels; the rest of the file"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one widget, factory and log. Closing, resetting and clearing here keeps an
    // earlier case's cells and messages out of the counts below.
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    EXPECT_EQ(factory->ParseSkinString(c.text.c_str(), nullptr), c.loads);
    if (c.message) {
      EXPECT_TRUE(log.HasErrorContaining(c.message));
    }
    // The fatal line must appear exactly once for a failed load, however many errors the elements
    // inside it reported.
    if (!c.loads) {
      EXPECT_EQ(log.Count("error Fatal error: skin loading failed"), 1);
    }
    EXPECT_EQ(Handler().GetStackDepth(), 0u);
    // A failed load may leave no root cell, so the layout is checked only where there is one.
    if (Layout::ILayoutCell* root = RootCell()) ExpectFiniteLayout(root);
  }
}

}  // namespace
}  // namespace SkinUITest
