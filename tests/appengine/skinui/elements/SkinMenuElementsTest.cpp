// The menu elements of a skin: items and sub-menus made when the model links, the
// nesting rules with their messages, and a file menu that scans on load or only when
// refreshed, with its fixed items and its selection parameter.
#include "appengine/skinui/dialogs/SkinMenus.h"
#include "datamodel/Action.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/appengine/skinui/MenuText.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

class SkinMenuElementsTest : public CSkinFixture {
 protected:
  bool Load(const std::string& body) {
    // The skin goes through a file here and not through a string, unlike the other fixtures'
    // loads.
    return factory->ParseSkin(Write("menus.wexml", Skin(body)).c_str(), nullptr);
  }
  // Gives a menu as one line that a test can compare: item names separated by spaces, "-" for a
  // separator, braces around a sub-menu's items and "*" after a checked item.
  static std::string Shown(GUI::IMenu& menu) { return SkinUITest::MenuText(menu); }
  // Popups are numbered in the order they are read. A wrong index throws and so fails the test.
  GUI::CPopupMenu& Popup(std::size_t index) { return Handler().GetPopupMenus().at(index)->GetMenu(); }
  void Touch(const std::string& name) {
    // Opening a file for writing does not create missing folders, so they are made first.
    std::filesystem::create_directories((folder / name).parent_path());
    std::ofstream(folder / name) << "x";
  }
};

TEST_F(SkinMenuElementsTest, ItemsSubMenusAndCheckMarks) {
  ASSERT_TRUE(Load(
      R"(<MODEL><PARAM id="mono" max="1" default="1"/><ACTION id="reset" type="Sequence" action_ids="reset2" name="Reset"/>
<ACTION id="reset2" type="OpenDirectory" url="/nowhere"/></MODEL>
<POPUP_MENU id="menu" name="Context">
  <MENU_ITEM name="Reset" action_id="reset"/>
  <MENU_SEPARATOR/>
  <MENU_ITEM name="View" action_id="reset">
    <MENU_ITEM name="Mono" checked_param_id="mono"/>
  </MENU_ITEM>
</POPUP_MENU>
<REQUIRED_OBJECTS object_ids="reset;menu.item_selected;menu.Popup"/>)"))
      << testing::PrintToString(log.lines);
  ASSERT_EQ(Handler().GetPopupMenus().size(), 1u);
  // View becomes a sub-menu because it has an item of its own, although it also names an action.
  // Mono carries the mark since its parameter starts at 1.
  EXPECT_EQ(Shown(Popup(0)), "Reset - View{Mono*}");
  auto* selected = FindObjectOrReport<Core::IEventProvider>(widget.skin.Model().GetObjectsDictionary(),
                                                            "menu.item_selected", false);
  ASSERT_NE(selected, nullptr);
  int chosen = 0;
  GUI::CFunctionCommand count([&] { ++chosen; });
  selected->AddListener(&count);
  // Index 0 is Reset, and choosing it must announce item_selected once.
  Popup(0).Choose(0);
  EXPECT_EQ(chosen, 1);
  // The listener lives on this function's stack, so it is taken off before the skin can outlive
  // it.
  selected->RemoveListener(&count);
  auto* show = FindObjectOrReport<DataModel::Objects::IConstAction>(
      widget.skin.Model().GetObjectsDictionary(), "menu.Popup", false);
  ASSERT_NE(show, nullptr);
  // The popup's "name" attribute becomes the name of the action that shows it.
  EXPECT_STREQ(show->GetInfo().GetName(), "Context");
  // A missing action shows as such and fails the load.
  factory->ResetState();
  EXPECT_FALSE(Load(R"(<POPUP_MENU id="menu"><MENU_ITEM name="Lost" action_id="nothing"/></POPUP_MENU>)"));
  EXPECT_TRUE(log.HasErrorContaining("nothing: Unknown identifier"));
}

TEST_F(SkinMenuElementsTest, PopupsDoNotNestAndItemsNeedAMenu) {
  // Both messages are expected from a single load, so reading goes on after the nested popup is
  // refused. The stray item comes after both outer popups are closed, when no menu is open any
  // more.
  EXPECT_FALSE(Load(R"(<POPUP_MENU id="a"><POPUP_MENU id="b"/><MENU_ITEM name="in a"/></POPUP_MENU>
<POPUP_MENU id="c"><MENU_ITEM name="in c"/></POPUP_MENU>
<MENU_ITEM name="stray"/>)"));
  EXPECT_TRUE(log.HasErrorContaining("Cannot instantiate a popup menu within another"));
  EXPECT_TRUE(log.HasErrorContaining("Cannot instantiate a menu item outside of a menu"));
}

TEST_F(SkinMenuElementsTest, AFileMenuOnItsOwnIsAPopupWithItsFixedItems) {
  // The file has to exist before the load, because this menu scans its folder while loading.
  Touch("kits/a.wav");
  ASSERT_TRUE(Load(R"(<MODEL><ACTION id="noop" type="OpenDirectory" url="/nowhere"/></MODEL>
<FILE_SELECT_MENU id="kits" name="Kits" directories=")" +
                   (folder / "kits").string() + R"(" show_subitems_before="true">
  <MENU_ITEM name="Open Folder" action_id="noop"/>
</FILE_SELECT_MENU>
<REQUIRED_OBJECTS object_ids="kits.Popup"/>)"))
      << testing::PrintToString(log.lines);
  ASSERT_EQ(Handler().GetPopupMenus().size(), 1u);
  // The file is shown without its extension. show_subitems_before puts the fixed item ahead of the
  // files; without it the fixed items come last, as in the next test.
  EXPECT_EQ(Shown(Popup(0)), "Open Folder a");
  EXPECT_NE(FindObjectOrReport<DataModel::Objects::IConstAction>(widget.skin.Model().GetObjectsDictionary(),
                                                                 "kits.Popup", false),
            nullptr);
}

TEST_F(SkinMenuElementsTest, FileMenuScansOnLoadOrWhenRefreshed) {
  // Created in the order pad, bass, yet shown as "bass pad": the menu sorts by name and does not
  // keep the order of creation.
  Touch("sounds/pad.wav");
  Touch("sounds/bass.wav");
  const std::string sounds = (folder / "sounds").string();
  ASSERT_TRUE(
      Load(R"(<MODEL><STRING id="file"/><ACTION id="noop" type="OpenDirectory" url="/nowhere"/></MODEL>
<POPUP_MENU id="menu">
  <FILE_SELECT_MENU id="lazy" name="Lazy" directories=")" +
           sounds + R"(" scan_on_load="false"/>
  <FILE_SELECT_MENU id="eager" name="Sounds" directories=")" +
           sounds + R"(" file_path_string_id="file">
    <MENU_SEPARATOR/>
    <MENU_ITEM name="More..." action_id="noop"/>
  </FILE_SELECT_MENU>
</POPUP_MENU>
<REQUIRED_OBJECTS object_ids="lazy.Refresh;eager.selected_file_index"/>)"))
      << testing::PrintToString(log.lines);
  // The lazy menu is there but empty until it is refreshed, while the eager one lists its files
  // followed by its own separator and item.
  EXPECT_EQ(Shown(Popup(0)), "Lazy{} Sounds{bass pad - More...}");
  auto* refresh = FindObjectOrReport<DataModel::Objects::IConstAction>(
      widget.skin.Model().GetObjectsDictionary(), "lazy.Refresh", false);
  ASSERT_NE(refresh, nullptr);
  // Refresh does the scan that scan_on_load="false" left out, and the open popup's content changes
  // with it.
  refresh->Execute();
  EXPECT_EQ(Shown(Popup(0)), "Lazy{bass pad} Sounds{bass pad - More...}");

  auto* selection = FindObjectOrReport<DataModel::ICaptureParam>(widget.skin.Model().GetObjectsDictionary(),
                                                                 "eager.selected_file_index", false);
  ASSERT_NE(selection, nullptr);
  // Two files give the indices 0 and 1. The fixed item is not counted.
  EXPECT_EQ(selection->GetInfo().GetMax(), 1);
  // Index 1 is pad, after bass at 0. Setting it must write the full path with extension into the
  // string "file" and move the check mark to pad.
  selection->SetValue(1);
  auto* file = FindObjectOrReport<DataModel::ICaptureString>(widget.skin.Model().GetObjectsDictionary(),
                                                             "file", false);
  EXPECT_STREQ(file->GetValue(), (sounds + "/pad.wav").c_str());
  // The lazy menu shows the same folder but has its own selection, so no mark appears there.
  EXPECT_EQ(Shown(Popup(0)), "Lazy{bass pad} Sounds{bass pad* - More...}");
}

}  // namespace
}  // namespace SkinUITest
