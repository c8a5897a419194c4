// The menu item link commands: actions, missing actions, separators, sub-menus and a
// check mark that follows its parameter.
#include "appengine/skinui/dialogs/SkinMenus.h"
#include "datamodel/Action.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// Provides a model with one action, "go", which counts its runs in ran, and one parameter, "on",
// for the check marks.
class SkinMenusTest : public CSkinFixture {
 protected:
  void SetUp() override {
    CSkinFixture::SetUp();
    auto* action = new DataModel::Objects::CAction(new GUI::CFunctionCommand([this] { ++ran; }), 1);
    ASSERT_TRUE(widget.skin.Model().AddAction("go", action, nullptr, 1));
    auto* param = new DataModel::Objects::CCaptureParam();
    // The maximum is set to 1 so that the parameter has two states, off and on.
    param->GetInfoObject().SetMax(1);
    on = param;
    ASSERT_TRUE(widget.skin.Model().AddParam("on", param, nullptr, 1));
  }
  // Links one item as an element would. Without a parent record the item goes into the popup's own
  // menu; with one it goes into the parent's sub-menu. The own record is where an item with
  // children keeps its sub-menu.
  bool Connect(CMenuItemConnect::CItem item, CMenuItemRecord* parent = nullptr,
               CMenuItemRecord* own = nullptr) {
    return CMenuItemConnect(std::move(item), &popup.GetMenu(), parent, Handler().GetModelFactory(), own)
        .Execute();
  }

  CPopupMenuWidget popup;
  ICaptureParam* on = nullptr;
  int ran = 0;
};

TEST_F(SkinMenusTest, ItemsComeInOrderAndAMissingActionSaysSo) {
  EXPECT_TRUE(Connect({"Go", "go", "", false}));
  EXPECT_TRUE(Connect({"", "", "", true}));
  EXPECT_TRUE(Connect({"Plain", "", "", false}));
  // The missing action makes Connect return false, yet an item is still added under a label that
  // says so. That is why the count below is 4.
  EXPECT_FALSE(Connect({"Lost", "nowhere", "", false}));
  GUI::CPopupMenu& menu = popup.GetMenu();
  ASSERT_EQ(menu.GetItemCount(), 4);
  EXPECT_EQ(menu.GetItem(0).label, "Go");
  EXPECT_EQ(menu.GetItem(1).kind, GUI::CMenuBase::Item::Separator);
  EXPECT_EQ(menu.GetItem(2).label, "Plain");
  EXPECT_EQ(menu.GetItem(3).label, "Action Not Found");
  EXPECT_TRUE(log.HasErrorContaining("nowhere: Unknown identifier"));
  menu.Choose(0);
  EXPECT_EQ(ran, 1) << "the item runs its action";

  // An item with children gets its sub-menu once; its children go there.
  CMenuItemRecord folder;
  folder.hasChildren = true;
  EXPECT_TRUE(Connect({"More", "", "", false}, nullptr, &folder));
  ASSERT_NE(folder.subMenu, nullptr);
  // Linking again with the same record finds subMenu already set and adds nothing: the menu holds
  // 5 items, not 6, and "Inner" is counted in the sub-menu.
  EXPECT_TRUE(Connect({"More", "", "", false}, nullptr, &folder));
  EXPECT_TRUE(Connect({"Inner", "", "", false}, &folder));
  EXPECT_EQ(menu.GetItemCount(), 5);
  EXPECT_EQ(folder.subMenu->GetItemCount(), 1);
}

// The mark is read from the parameter when the item is linked and follows later changes until the
// model is disconnected. The last write of 0 therefore leaves the item checked.
TEST_F(SkinMenusTest, ACheckMarkFollowsItsParameter) {
  on->SetValue(1);
  EXPECT_TRUE(Connect({"Enabled", "", "on", false}));
  GUI::CPopupMenu& menu = popup.GetMenu();
  EXPECT_TRUE(menu.GetItem(0).checked);
  on->SetValue(0);
  EXPECT_FALSE(menu.GetItem(0).checked);
  on->SetValue(1);
  EXPECT_TRUE(menu.GetItem(0).checked);
  EXPECT_FALSE(Connect({"Broken", "", "missing", false}));
  widget.skin.Model().Disconnect();
  on->SetValue(0);
  EXPECT_TRUE(menu.GetItem(0).checked) << "disconnected with the model";
  EXPECT_FALSE(popup.Show()) << "no anchor to show over";
}

}  // namespace
}  // namespace SkinUITest
