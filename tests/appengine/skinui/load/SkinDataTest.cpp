// A skin's data on its own: a nested skin's open state follows its parent's, counted
// captures, and a nested open list that opens with the list it stands in.
#include <gtest/gtest.h>

#include "appengine/skinui/load/SkinData.h"
#include "gui/windowing/FunctionCommand.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace skinDataTest {

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

class CCount : public Core::TIReturnCommand<bool> {
 public:
  explicit CCount(int& runs) : m_runs(runs) {}
  bool Execute() override {
    ++m_runs;
    return true;
  }

 private:
  int& m_runs;
};

TEST(SkinData, ANestedSkinIsOpenOnlyWhileItsParentIs) {
  CGUISkinData parent(nullptr, nullptr, nullptr, nullptr, nullptr);
  CGUISkinData nested(nullptr, nullptr, nullptr, nullptr, &parent);
  int notified = 0;
  GUI::CFunctionCommand onOpen([&] { ++notified; });
  nested.GetOpenEvents().AddListener(&onOpen);
  nested.SetUIOpen(true);
  EXPECT_FALSE(nested.IsUIOpen()) << "its parent is closed";
  EXPECT_EQ(notified, 0) << "nothing changed for the outside";
  parent.SetUIOpen(true);
  EXPECT_TRUE(nested.IsUIOpen());
  EXPECT_EQ(notified, 1);
  parent.SetUIOpen(false);
  EXPECT_FALSE(nested.IsUIOpen());
  EXPECT_EQ(notified, 2);
  nested.GetOpenEvents().RemoveListener(&onOpen);
}

TEST(SkinData, ANestedOpenListRunsWithItsSourceAndLeavesItOnDisconnect) {
  CGUISkinData parent(nullptr, nullptr, nullptr, nullptr, nullptr);
  int runs = 0;
  {
    CGUISkinData nested(nullptr, nullptr, nullptr, nullptr, &parent);
    nested.GetOpenList().AddCommand(new CCount(runs));
    parent.GetOpenList().SetOpen(false);
    nested.SetOpenListEnableSource(&parent.GetOpenList());
    EXPECT_EQ(runs, 0) << "closed with its source";
    parent.GetOpenList().SetOpen(true);
    EXPECT_TRUE(parent.GetOpenList().Execute());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(parent.GetOpenList().Execute());
    EXPECT_EQ(runs, 1) << "a done entry never runs twice";
  }
  // The nested list left the parent's when it went: a reset reaches no list that is gone.
  parent.GetOpenList().Reset();
  EXPECT_TRUE(parent.GetOpenList().Execute());
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace skinDataTest
