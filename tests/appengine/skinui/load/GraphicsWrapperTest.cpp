// The root light widget's background wrapper: what it passes on, the events it
// repeats, and the size a new background takes.
#include <gtest/gtest.h>

#include "appengine/skinui/load/GraphicsWrapper.h"
#include "gui/layout/ColorDrawer.h"

namespace {

using namespace Wexel;

// Listener that counts its runs, so a test can tell both that an event came and how many times.
class CCount : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

TEST(GraphicsWrapper, ANewBackgroundKeepsTheSizeAndTheEventsFollowIt) {
  AppEngine::GraphicsWrapper wrapper;
  EXPECT_EQ(wrapper.GetSize(), Core::C2DSize(0, 0));
  EXPECT_TRUE(wrapper.IsOpaque({1, 1})) << "nothing wrapped";
  CCount sized;
  wrapper.GetSizeEvents().AddListener(&sized);
  Graphics::CColorDrawer first({255, 0, 0}, true);
  Graphics::CColorDrawer second({0, 0, 255}, true);
  EXPECT_EQ(wrapper.Wrap(&first), nullptr);
  wrapper.SetSize({40, 30});
  EXPECT_EQ(first.GetSize(), Core::C2DSize(40, 30));
  // Setting the size may notify more than once, so the count is kept as a baseline and the later
  // checks are relative to it.
  const int afterFirst = sized.count;
  EXPECT_GE(afterFirst, 1);
  EXPECT_EQ(wrapper.Wrap(&second), &first) << "the old one goes back to the caller";
  EXPECT_EQ(wrapper.GetSize(), Core::C2DSize(40, 30));
  EXPECT_EQ(second.GetSize(), Core::C2DSize(40, 30));
  first.SetSize({5, 5});
  EXPECT_EQ(sized.count, afterFirst) << "only the wrapped graphics' events are repeated";
  second.SetSize({50, 30});
  EXPECT_EQ(sized.count, afterFirst + 1);
  // Unwrapping here leaves the wrapper with no pointer to the two drawers, which are destroyed
  // before it at the end of the scope.
  EXPECT_EQ(wrapper.Wrap(nullptr), &second);
  EXPECT_EQ(wrapper.GetSize(), Core::C2DSize(0, 0));
  // The listener is declared after the wrapper and so dies first; it has to leave the event list
  // while both exist.
  wrapper.GetSizeEvents().RemoveListener(&sized);
}

}  // namespace
