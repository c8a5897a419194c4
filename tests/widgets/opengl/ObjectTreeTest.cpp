/*
 * Checks which changes in a tree of 3D objects reach a listener at its root. The tests build small
 * trees from composites and empty leaves, hang a counter on an object's changed events, alter the
 * objects and compare the count after each step. The last test does the same with real meshes,
 * curves and grids bound to shared functions, and then changes those functions once the tree is
 * gone. Nothing is drawn, so no OpenGL context is needed.
 */
#include <gtest/gtest.h>

#include "datamodel/CaptureFunction.h"
#include "gui/windowing/FunctionCommand.h"
#include "math/FormulaBuilder.h"
#include "widgets/opengl/ColorSurface3D.h"
#include "widgets/opengl/Curves3D.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::GUI::OpenGL {
namespace {

// The smallest concrete object: it draws nothing and leaves the base class's own state and events
// to be tested.
class CLeaf : public C3DObjectBase {
 protected:
  void DrawContent() override {}
};

// Counts the changes of one object. It unregisters in its destructor through the reference it
// keeps, so it must be declared after the object and go before it.
struct Counter {
  explicit Counter(I3DObject& object) : m_object(object) { object.GetChangedEvents().AddListener(&command); }
  ~Counter() { m_object.GetChangedEvents().RemoveListener(&command); }
  int n = 0;
  CFunctionCommand command{[this] { ++n; }};

 private:
  I3DObject& m_object;
};

TEST(ObjectTree, ChangesReachTheRootOnlyThroughVisibleObjects) {
  C3DCompositeObject root;
  auto* parent = new C3DCompositeObject;
  auto* leaf = new CLeaf;
  parent->AddChild(leaf);
  // The counter comes after the leaf was added to the parent, so the first change it sees is the
  // parent joining the root.
  Counter rootChanges(root);
  root.AddChild(parent);
  EXPECT_EQ(rootChanges.n, 1) << "adding a child is a change";

  // A hidden object tells nothing of its opacity, but its showing, hiding and moving.
  leaf->SetVisible(false);
  EXPECT_EQ(rootChanges.n, 2);
  leaf->SetOpacity(0.5f);
  // The opacity is stored although it is not announced; the move that follows is announced, which
  // takes the count from 2 to 3.
  EXPECT_EQ(rootChanges.n, 2);
  EXPECT_EQ(leaf->GetOpacity(), 0.5f);
  leaf->SetPosition(1, 2, 3);
  EXPECT_EQ(rootChanges.n, 3);
  EXPECT_EQ(leaf->GetPositionY(), 2.0f);
  leaf->SetVisible(true);
  EXPECT_EQ(rootChanges.n, 4);

  // A hidden parent passes nothing on.
  parent->SetVisible(false);
  EXPECT_EQ(rootChanges.n, 5);
  leaf->SetPosition(0, 0, 0);
  leaf->SetOpacity(0.25f);
  EXPECT_EQ(rootChanges.n, 5);
}

TEST(ObjectTree, OpacityIsClampedAndAnEqualValueIsNoChange) {
  CLeaf leaf;
  Counter changes(leaf);
  leaf.SetOpacity(1.5f);
  EXPECT_EQ(leaf.GetOpacity(), 1.0f);
  EXPECT_EQ(changes.n, 0) << "1.5 stores 1, the value it had";
  // -3 stores 0 and 2 stores 1, which makes two changes. Setting 2 again finds 1 already stored,
  // so the comparison is made after the clamping.
  leaf.SetOpacity(-3);
  EXPECT_EQ(leaf.GetOpacity(), 0.0f);
  leaf.SetOpacity(2);
  EXPECT_EQ(leaf.GetOpacity(), 1.0f);
  EXPECT_EQ(changes.n, 2);
  leaf.SetOpacity(2);
  EXPECT_EQ(changes.n, 2);
}

TEST(ObjectTree, ChildrenKeepTheirOrderAndAnInsertPoint) {
  C3DCompositeObject root;
  auto* a = new CLeaf;
  auto* b = new CLeaf;
  auto* c = new CLeaf;
  root.AddChild(a);
  root.AddChild(b);
  // The second argument is the child to insert before. stranger is not a child of root, so d goes
  // to the end.
  root.AddChild(c, b);
  auto* d = new CLeaf;
  CLeaf stranger;
  root.AddChild(d, &stranger);
  EXPECT_EQ(root.GetChildren(), (std::vector<I3DObject*>{a, c, b, d}));
}

TEST(ObjectTree, NewDataOfTheBoundFunctionsReachesTheRoot) {
  namespace Objects = DataModel::Objects;
  Objects::CCaptureSurface surface(Math::CBinaryFunctionFormulaBuilder().Build("x * y"), 1);
  Objects::CCaptureCurve curve(Math::CFunctionFormulaBuilder().Build("x"), 1);
  const Objects::CParamInfo unit(DataModel::kReal, 0, 1, 0);
  {
    C3DCompositeObject root;
    auto* mesh = new DataModel::GUIWidgets::C3DColorSurface(&surface);
    // One curve serves both axes, so a new curve may be announced more than once. That is why the
    // count is checked with at least 2 and taken afresh in before.
    auto* curves = new DataModel::GUIWidgets::C3DXYZCurves(&curve, &curve);
    auto* grid = new DataModel::GUIWidgets::C3DGrid(&unit, &unit, &unit);
    root.AddChild(mesh);
    root.AddChild(curves);
    root.AddChild(grid);
    Counter changes(root);
    surface.SetOwnedValue(Math::CBinaryFunctionFormulaBuilder().Build("x + y"), 1);
    EXPECT_EQ(changes.n, 1) << "a new surface";
    curve.SetOwnedValue(Math::CFunctionFormulaBuilder().Build("1 - x"), 1);
    EXPECT_GE(changes.n, 2) << "a new curve";
    const int before = changes.n;
    grid->GetZConfig().SetPositionsCount(5);
    EXPECT_EQ(changes.n, before + 1) << "an axis of the grid";
    mesh->SetDrawStyle(DataModel::GUIWidgets::C3DColorSurface::Wireframe);
    mesh->SetDrawStyle(DataModel::GUIWidgets::C3DColorSurface::Wireframe);
    curves->SetColor({1, 2, 3});
    curves->SetPositionsCount(16);
    // One change came from the grid's axis, one from the two equal draw styles, one from the
    // colour and one from the positions count: 4.
    EXPECT_EQ(changes.n, before + 4);
  }
  // The objects are gone and left no listener behind.
  surface.SetOwnedValue(Math::CBinaryFunctionFormulaBuilder().Build("x"), 1);
  curve.SetOwnedValue(Math::CFunctionFormulaBuilder().Build("x"), 1);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL
