#include <gtest/gtest.h>

#include "gui/windowing/FunctionCommand.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::GUI::OpenGL {
namespace {

class CLeaf : public C3DObjectBase {
 protected:
  void DrawContent() override {}
};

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
  Counter rootChanges(root);
  root.AddChild(parent);
  EXPECT_EQ(rootChanges.n, 1) << "adding a child is a change";

  // A hidden object tells nothing of its opacity, but its showing, hiding and moving.
  leaf->SetVisible(false);
  EXPECT_EQ(rootChanges.n, 2);
  leaf->SetOpacity(0.5f);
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
  root.AddChild(c, b);
  auto* d = new CLeaf;
  CLeaf stranger;
  root.AddChild(d, &stranger);
  EXPECT_EQ(root.GetChildren(), (std::vector<I3DObject*>{a, c, b, d}));
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL
