// The small classes behind the element handler: the open list and its open commands,
// and the drawing size shared by the drawing objects.
#include <gtest/gtest.h>

#include "appengine/skinui/WidgetOpenList.h"
#include "appengine/skinui/WindowController.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// Answers what the test sets; counts its runs.
class CStep : public Core::TIReturnCommand<bool> {
 public:
  // Both arguments are kept as references: a test can change the answer between runs and read the
  // count from its own variable. Those variables must therefore outlive every run of the step.
  CStep(int& runs, const bool& result) : m_runs(runs), m_result(result) {}
  bool Execute() override {
    ++m_runs;
    return m_result;
  }

 private:
  int& m_runs;
  const bool& m_result;
};

// Follows the run counts through a list's states. The first Execute runs both steps (1 and 1) and
// fails because of the second; the next runs only the second (2) and succeeds; a third runs
// nothing and still succeeds.
TEST(WidgetOpenList, RunsEachEntryUntilItSucceedsAndNestedListsAtOnceWhenOpen) {
  CWidgetOpenList list;
  EXPECT_TRUE(list.IsOpen()) << "a new list is open";
  int first = 0, second = 0;
  bool firstResult = true, secondResult = false;
  list.AddCommand(new CStep(first, firstResult));
  list.AddCommand(new CStep(second, secondResult));
  EXPECT_FALSE(list.Execute());
  EXPECT_TRUE((first == 1 && second == 1));
  secondResult = true;
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(first, 1) << "an opened entry never runs twice";
  EXPECT_EQ(second, 2) << "the failed entry is retried";
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(second, 2);

  // A nested list joins an open list by running at once; a closed one answers false.
  CWidgetOpenList window;
  window.SetOpen(false);
  int inside = 0;
  bool insideResult = true;
  window.AddCommand(new CStep(inside, insideResult));
  EXPECT_FALSE(window.Execute());
  EXPECT_EQ(inside, 0);
  list.AddList(&window);
  EXPECT_EQ(inside, 0) << "closed, it opens nothing";
  // The list was open already, yet the call still reaches the nested window. The step's count is
  // checked only after Execute, so the test does not fix which of the two calls runs it.
  list.SetOpen(true);
  EXPECT_TRUE(window.IsOpen()) << "opening passes down";
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(inside, 1);
  // Forgets which entries succeeded, so the next Execute takes first from 1 to 2 and inside from 1
  // to 2.
  list.Reset();
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(first, 2) << "a reset runs every entry again";
  EXPECT_EQ(inside, 2) << "and every nested list";

  CWidgetOpenList late;
  int lateRuns = 0;
  late.AddCommand(new CStep(lateRuns, insideResult));
  list.AddList(&late);
  EXPECT_EQ(lateRuns, 1) << "added to an open list, it runs at once";
  list.RemoveList(&late);
  // Removing a list that is no longer held must be harmless, hence the repeated call.
  list.RemoveList(&late);
  list.Reset();
  list.Execute();
  EXPECT_EQ(lateRuns, 1) << "removed, it runs no more";
}

TEST(DrawingSize, NegativeDimensionsBecomeZeroAndOnlyChangesNotify) {
  Graphics::C2DEmptyGraphics graphics(true, false);
  int changes = 0;
  class CCount : public Core::ICommand {
   public:
    explicit CCount(int& n) : m_n(n) {}
    void Execute() override { ++m_n; }

   private:
    int& m_n;
  } counter(changes);
  graphics.GetSizeEvents().AddListener(&counter);
  // Clamping comes before the comparison with the current size. {-5, 7} is stored as {0, 7} and
  // notifies once; {-1, 7} also becomes {0, 7}, which is no change, so the count stays at 1.
  graphics.SetSize({-5, 7});
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(0, 7));
  EXPECT_EQ(changes, 1);
  graphics.SetSize({-1, 7});
  EXPECT_EQ(changes, 1) << "the same size once clamped";
  // The opaque area ends at the width.
  graphics.SetSize({10, 4});
  // With a width of 10, x runs from 0 to 9, and 10 is already outside.
  EXPECT_TRUE(graphics.IsOpaque({9, 0}));
  EXPECT_FALSE(graphics.IsOpaque({10, 0}));
  // The counter is declared after graphics and so is destroyed first; it has to leave the listener
  // list before that.
  graphics.GetSizeEvents().RemoveListener(&counter);
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

TEST(WindowController, WithoutItsNativeWindowItOnlyKeepsAndReportsPositions) {
  GUI::CGenericWindow window;
  // The window is hidden before the controller takes it, so the controller's open list starts
  // closed and the step added below does not run.
  window.Show(false);
  CWindowController controller(&window);
  int hChanges = 0, vChanges = 0;
  GUI::CFunctionCommand h([&] { ++hChanges; }), v([&] { ++vChanges; });
  controller.GetHPositionEvents().AddListener(&h);
  controller.GetVPositionEvents().AddListener(&v);

  int runs = 0;
  bool result = true;
  controller.GetOpenList().AddCommand(new CStep(runs, result));
  EXPECT_FALSE(controller.Open()) << "no native window yet";
  EXPECT_EQ(runs, 0) << "a hidden window opens nothing";

  controller.SetVPosition(40.5);
  EXPECT_EQ(vChanges, 1);
  EXPECT_FALSE(window.IsShown()) << "a position change does not show the window";
  EXPECT_DOUBLE_EQ(controller.GetVPosition(), 40.5);
  EXPECT_DOUBLE_EQ(controller.GetHPosition(), CWindowController::kUnset);

  // With this set, hiding puts both positions back to kUnset, and each reset counts as a change.
  // Horizontal goes to -100.5 and then unset, vertical to 40.5 and then unset, so both counters
  // end at 2.
  controller.SetResetPositionOnClose(true);
  controller.SetHPosition(-100.5);
  controller.SetVisible(false);
  EXPECT_DOUBLE_EQ(controller.GetHPosition(), CWindowController::kUnset);
  EXPECT_DOUBLE_EQ(controller.GetVPosition(), CWindowController::kUnset);
  EXPECT_EQ(hChanges, 2);
  EXPECT_EQ(vChanges, 2);
  // The controller remembers the wish at once, but the window itself stays non-modal while hidden.
  controller.SetModal(true);
  EXPECT_TRUE(controller.IsModal());
  EXPECT_FALSE(window.IsModal()) << "modal only once shown";
  // Both listeners are locals declared after the controller, so they are destroyed before it and
  // must be detached first.
  controller.GetHPositionEvents().RemoveListener(&h);
  controller.GetVPositionEvents().RemoveListener(&v);
}

}  // namespace
}  // namespace SkinUITest
