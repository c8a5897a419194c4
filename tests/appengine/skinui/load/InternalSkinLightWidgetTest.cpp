// The root light widget of a skin: a background replaced in place, and the right-click
// actions of its mouse target.
#include <gtest/gtest.h>

#include "appengine/skinui/load/InternalSkinLightWidget.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/windowing/DragDropBases.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace internalSkinLightWidgetTest {

namespace {

using namespace Wexel;
using AppEngine::CInternalSkinLightWidget;

// Counts its runs and, when given a counter, its own deletion. That counter lives outside the
// object because it is read after the object is gone.
class CCount : public Core::ICommand {
 public:
  explicit CCount(int* deleted = nullptr) : m_deleted(deleted) {}
  ~CCount() override {
    if (m_deleted) ++*m_deleted;
  }
  void Execute() override { ++count; }
  int count = 0;

 private:
  int* m_deleted;
};

TEST(InternalSkinLightWidget, ANewBackgroundKeepsTheSizeAndIsDrawn) {
  // The backgrounds outlive the widget that wraps them.
  Graphics::CColorDrawer first({255, 0, 0}, true);
  Graphics::CColorDrawer second({0, 0, 255}, true);
  CInternalSkinLightWidget root;
  EXPECT_EQ(root.SetBackground(&first), nullptr);
  root.SetSize({40, 30});
  CCount changed;
  root.GetContentChangedEvents().AddListener(&changed);
  EXPECT_EQ(root.SetBackground(&second), &first);
  EXPECT_EQ(root.GetBackground(), &second);
  EXPECT_EQ(root.GetSize(), Core::C2DSize(40, 30));
  EXPECT_EQ(second.GetSize(), Core::C2DSize(40, 30));
  EXPECT_GE(changed.count, 1) << "the same size, yet the new picture is drawn";
  // The listener goes out of scope before the widget does, so it is taken off the event list
  // first.
  root.GetContentChangedEvents().RemoveListener(&changed);

  CCount sized;
  root.GetSizeEvents().AddListener(&sized);
  EXPECT_EQ(root.SetBackground(nullptr), &second);
  EXPECT_EQ(root.GetSize(), Core::C2DSize(0, 0));
  // Taken after the background was removed, so the check further down sees only the events that
  // the next background causes.
  const int afterNone = sized.count;
  EXPECT_GE(afterNone, 1) << "without a background the widget has no size";
  // The size set earlier, 40 by 30, was kept while the widget reported 0 by 0, and a new
  // background takes it up again.
  EXPECT_EQ(root.SetBackground(&first), nullptr);
  EXPECT_EQ(root.GetSize(), Core::C2DSize(40, 30)) << "the size given before comes back";
  EXPECT_GT(sized.count, afterNone);
  root.GetSizeEvents().RemoveListener(&sized);
}

TEST(SkinWidgetMouseTarget, RightClicksRunTheActionOrTheFallback) {
  CInternalSkinLightWidget root;
  AppEngine::CSkinWidgetMouseTarget& target = root.GetSkinMouseTarget();
  CCount right, fallback;
  const GUI::CDragDropMouseEvent plain(0, {1, 1});
  const GUI::CDragDropMouseEvent control(GUI::DragKey::Control, {1, 1});

  // Neither action is set yet, so this click must pass without effect; the fallback's count of 1
  // below comes from the second click alone.
  root.GetMouseTarget()->OnRightClick(plain);
  target.SetFallbackAction(&fallback, false);
  root.GetMouseTarget()->OnRightClick(plain);
  EXPECT_EQ(fallback.count, 1) << "no right-click action: the fallback";
  target.SetRightClickAction(&right, false);
  root.GetMouseTarget()->OnRightClick(plain);
  // With Ctrl held, a left click counts as a right click, while the plain one after it runs
  // neither action. The right-click count is therefore 1 + 1 = 2.
  root.GetMouseTarget()->OnLeftClick(control);
  root.GetMouseTarget()->OnLeftClick(plain);
  EXPECT_EQ(right.count, 2) << "a right click and a left click with Ctrl";
  EXPECT_EQ(fallback.count, 1);
}

TEST(SkinWidgetMouseTarget, AReplacedOwnedActionIsDeletedUnlessItIsTheSameOne) {
  // Declared outside the block so that it can still be read after the target and the actions have
  // been destroyed.
  int deleted = 0;
  {
    AppEngine::CSkinWidgetMouseTarget target;
    auto* first = new CCount(&deleted);
    target.SetRightClickAction(first, true);
    // Setting the same pointer again must not delete it, or the target would be left holding a
    // destroyed action.
    target.SetRightClickAction(first, true);
    EXPECT_EQ(deleted, 0);
    target.SetRightClickAction(new CCount(&deleted), true);
    EXPECT_EQ(deleted, 1);
    CCount borrowed(&deleted);
    target.SetFallbackAction(&borrowed, false);
    // The borrowed action is declared after the target and is destroyed before it, so the target
    // has to let go of it within the block.
    target.SetFallbackAction(nullptr, false);
    EXPECT_EQ(deleted, 1) << "a borrowed action is not deleted";
    target.SetFallbackAction(new CCount(&deleted), true);
  }
  // The sum is the replaced first action, the borrowed one leaving its scope, and the second
  // right-click action and the last fallback, both deleted by the target: 1 + 1 + 2 = 4.
  EXPECT_EQ(deleted, 4) << "the owned ones go with the target, the borrowed one at its scope's end";
}

}  // namespace
}  // namespace internalSkinLightWidgetTest
