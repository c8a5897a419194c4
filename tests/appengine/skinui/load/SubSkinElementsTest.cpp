// WEXML_WIDGET headless: which source a nested skin loads, and what it inherits of its
// parent's variables, templates and defines.
#include "appengine/skinui/load/SubSkinWidget.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// Each test loads a main skin and then inspects the nested skin widget that came out of it.
class SubSkinElementsTest : public CSkinFixture {
 protected:
  // Closing the widget, resetting the factory and emptying the log come first, so a second Load in
  // one test shows nothing of the first. The main skin's file is rewritten under the same name
  // each time.
  bool Load(const std::string& body) {
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    const std::string path = Write("main.wexml", Skin(body));
    return factory->ParseSkin(path.c_str(), nullptr);
  }
  // Takes the first nested skin in list order, or null when there is none. The tests call it again
  // after every Load, because the widget of the earlier skin was closed.
  CGUISubSkinLightWidget* Nested() {
    for (GUI::ILightWidget* light : widget.skin.lightWidgets) {
      if (auto* sub = dynamic_cast<CGUISubSkinLightWidget*>(light)) return sub;
    }
    return nullptr;
  }
};

TEST_F(SubSkinElementsTest, TheFileWinsOverInlineMarkupAndNeitherLoadsNothing) {
  // The file and the inline markup carry different ids, so the child's id tells which of the two
  // was loaded.
  Write("inner.wexml", R"(<SKIN show_messages="false"><COLOR_WIDGET id="from_file"/></SKIN>)");
  ASSERT_TRUE(Load(R"(<WEXML_WIDGET src="inner.wexml"
      innerWEXML="&lt;SKIN show_messages='false'&gt;&lt;COLOR_WIDGET id='inline'/&gt;&lt;/SKIN&gt;"/>)"))
      << testing::PrintToString(log.lines);
  CGUISubSkinLightWidget* sub = Nested();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->IsLoaded());
  EXPECT_EQ(sub->GetCurrentIndex(), CGUISubSkinLightWidget::kFile);
  EXPECT_EQ(ChildIds(*sub), (std::vector<std::string>{"from_file"}));

  ASSERT_TRUE(Load(R"(<WEXML_WIDGET id="empty"/>)"));
  sub = Nested();
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(sub->IsLoaded());
  EXPECT_EQ(sub->GetQueuedCount(), 0u);
  EXPECT_TRUE(ChildIds(*sub).empty());
}

TEST_F(SubSkinElementsTest, WithoutDefinesTheNestedSkinStillSeesVariablesAndTemplates) {
  // The markup sits inside an attribute, hence the escaped brackets. With LEVEL at 3 the first id
  // becomes v3, while PART and RED mean something only through the parent.
  const std::string inner =
      R"(&lt;SKIN show_messages='false'&gt;&lt;COLOR_WIDGET id='v$LEVEL$'/&gt;&lt;PART/&gt;&lt;RED id='defined'/&gt;&lt;/SKIN&gt;)";
  const std::string parent = R"(<VARIABLE id="LEVEL" value="3"/>
      <TEMPLATE id="PART"><COLOR_WIDGET id="templated"/></TEMPLATE>
      <DEFINE><RED base_type="COLOR_WIDGET" color="#ff0000"/></DEFINE>)";
  ASSERT_TRUE(Load(parent + "<WEXML_WIDGET innerWEXML=\"" + inner + "\"/>"))
      << testing::PrintToString(log.lines);
  ASSERT_NE(Nested(), nullptr);
  EXPECT_EQ(ChildIds(*Nested()), (std::vector<std::string>{"v3", "templated", "defined"}));
  // Same parent and same markup, so the missing third child can only come from import_defines.
  ASSERT_TRUE(Load(parent + "<WEXML_WIDGET import_defines=\"false\" innerWEXML=\"" + inner + "\"/>"));
  ASSERT_NE(Nested(), nullptr);
  EXPECT_EQ(ChildIds(*Nested()), (std::vector<std::string>{"v3", "templated"}))
      << "the define is not there, the variable and the template are";
}

}  // namespace
}  // namespace SkinUITest
