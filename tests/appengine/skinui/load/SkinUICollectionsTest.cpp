// COLLECTION and FOREACH in the widget pass: per-item content built with the item
// variables, where the element stands, following the count.
#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

class SkinUICollectionsTest : public CSkinFixture {
 protected:
  DataModel::ICollection* Collection(const char* id) {
    Runtime::IDynamicObject* object = widget.skin.Model().GetObjectsDictionary().GetObject(id);
    return object ? static_cast<DataModel::ICollection*>(
                        object->GetInterface(Runtime::TInterfaceIdentifier<DataModel::ICollection>::Get()))
                  : nullptr;
  }
};

TEST_F(SkinUICollectionsTest, ItemsStandWhereTheElementStandsAndFollowTheCount) {
  ASSERT_TRUE(factory->ParseSkinString(R"(<SKIN>
      <COLOR_WIDGET id="first"/>
      <COLLECTION id="list" count="2"><COLOR_WIDGET id="$item_id$:$item_index$"/></COLLECTION>
      <FOREACH id="each" collection_id="list"><COLOR_WIDGET id="each.$item_id$"/></FOREACH>
      <COLOR_WIDGET id="last"/>
    </SKIN>)",
                                       nullptr));
  // Each item goes after the last widget before its element (or after the previous
  // item): the FOREACH's items, built once the list has its count, follow "first" too.
  EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"first", "each.each[0]", "each.each[1]",
                                                             "list[0]:0", "list[1]:1", "last"}));
  DataModel::ICollection* list = Collection("list");
  ASSERT_NE(list, nullptr);
  list->SetCount(3);
  EXPECT_EQ(ChildIds(widget.root),
            (std::vector<std::string>{"first", "each.each[0]", "each.each[1]", "each.each[2]", "list[0]:0",
                                      "list[1]:1", "list[2]:2", "last"}));
  list->SetCount(1);
  EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"first", "each.each[0]", "list[0]:0", "last"}));
  // The removed items took their cells with them: the root cell holds one per widget.
  auto* root = dynamic_cast<Layout::CGroupLayoutCell*>(RootCell());
  ASSERT_NE(root, nullptr);
  int cells = 0;
  auto children = root->CreateChildIterator();
  for (children->First(); !children->IsDone(); children->Next()) ++cells;
  EXPECT_EQ(cells, 4);
  list->SetCount(0);
  EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"first", "last"}));
}

TEST_F(SkinUICollectionsTest, ItemsNestInsideTheLightWidgetAndCellTheyStandIn) {
  ASSERT_TRUE(factory->ParseSkinString(R"(<SKIN>
      <COLOR_WIDGET id="panel">
        <TEST_CELL row="true">
          <COLOR_WIDGET id="before"/>
          <COLLECTION id="rows" count="2"><COLOR_WIDGET id="$item_id$" width="10" height="5"/></COLLECTION>
        </TEST_CELL>
        <COLOR_WIDGET id="after"/>
      </COLOR_WIDGET>
    </SKIN>)",
                                       nullptr));
  GUI::ILightWidget* panel = widget.skin.lightWidgets.at(0);
  EXPECT_EQ(ChildIds(*panel), (std::vector<std::string>{"before", "rows[0]", "rows[1]", "after"}));
  EXPECT_TRUE(ChildIds(widget.root) == std::vector<std::string>{"panel"});
  // The two items lie side by side in the row after "before".
  std::vector<GUI::ILightWidget*> rows;
  std::unique_ptr<GUI::ILightWidgetIterator> it(panel->GetChildren());
  for (it->First(); !it->IsDone(); it->Next()) {
    if (dynamic_cast<CColorLight*>(it->Current())->id.rfind("rows", 0) == 0) rows.push_back(it->Current());
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->GetSize(), Core::C2DSize(10, 5));
  EXPECT_EQ(rows[1]->GetPosition().x - rows[0]->GetPosition().x, 10);
  EXPECT_EQ(rows[1]->GetPosition().y, rows[0]->GetPosition().y);
}

// Collections nested in the widget pass's items spend the one budget of the skin, however deep:
// three levels of 4 stop at the skin's 30, items charged as they are built, depth first.
TEST_F(SkinUICollectionsTest, NestedCollectionsShareTheSkinsBudget) {
  Handler().GetModelFactory().SetMaxCollectionCount(30);
  factory->ParseSkinString(R"(<SKIN>
      <COLLECTION id="o" item_name="outer" count="4" max_count="4">
        <COLLECTION id="$outer_id$.m" item_name="middle" count="4" max_count="4">
          <COLLECTION id="$middle_id$.in" item_name="inner" count="4" max_count="4">
            <COLOR_WIDGET id="w.$inner_id$"/>
          </COLLECTION>
        </COLLECTION>
      </COLLECTION>
    </SKIN>)",
                           nullptr);
  int inner = 0;
  for (const std::string& id : ChildIds(widget.root)) inner += id.rfind("w.", 0) == 0;
  EXPECT_EQ(inner, 20) << "o[0] takes 1 + 4 + 16, o[1] and its first middle item with its 4 the rest";
  EXPECT_EQ(widget.skin.Model().GetItemBudget()->Left(), 0);
  EXPECT_TRUE(log.HasErrorContaining(".in': 4 items asked for, at most 0 are built"));
}

TEST_F(SkinUICollectionsTest, AnEmptyCollectionAttachesNoItemFactory) {
  ASSERT_TRUE(factory->ParseSkinString(R"(<SKIN><COLLECTION id="list" count="3"></COLLECTION>
      <COLOR_WIDGET id="a"/></SKIN>)",
                                       nullptr));
  EXPECT_EQ(widget.skin.itemSkins, 0);
  EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Handler().GetStackDepth(), 0u);
}

// COUNTED_CELL: a column that counts how often it measures its children.
class CCountedColumn : public Layout::CGroupLayoutCell {
 public:
  explicit CCountedColumn(int& passes)
      : CGroupLayoutCell(-1, -1, 0, 0, 0, Layout::kLayoutVertical), m_passes(passes) {}
  // How many children lay themselves out on their own changes.
  int CountChildrenLaidOut() {
    int done = 0;
    auto children = CreateChildIterator();
    for (children->First(); !children->IsDone(); children->Next())
      done += children->Current()->IsLayoutDone();
    return done;
  }
  void ComputeSize() override {
    ++m_passes;
    CGroupLayoutCell::ComputeSize();
  }

 private:
  int& m_passes;
};

class CCountedCellElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.OpenElementScope(a, false);
    column = new CCountedColumn(passes);
    return handler.RegisterLayoutCell(column, a);
  }
  bool End(CSkinUIElementsHandler& handler) override {
    handler.PopStyleAndCell();
    return true;
  }
  int passes = 0;
  CCountedColumn* column = nullptr;
};

// Items that come and go together lay out the cell they lie in once, not once per item: a
// skin of 3,000 items closes, and changes its count at run time, in a small number of passes;
// and the items cost their host's open events no listener each.
TEST(SkinUICollectionLayout, ThousandsOfItemsComeAndGoInOneLayoutPass) {
  constexpr int kItems = 3000;
  const std::string path = testing::TempDir() + "items_" + std::to_string(::getpid()) + ".wexml";
  std::ofstream(path) << "<SKIN><COUNTED_CELL><COLLECTION id=\"list\" exposed=\"true\" max_count=\"" << kItems
                      << "\" count=\"" << kItems
                      << "\"><ROW><TEXT text=\"$item_id$\" width=\"40\" height=\"10\"/></ROW>"
                         "</COLLECTION></COUNTED_CELL></SKIN>\n";
  CCountedCellElement counted;
  AppEngine::CGUISkinWidget widget;
  widget.SetShowMessages(false);
  widget.GetFactory().GetHandler().AddCustomElement("COUNTED_CELL", &counted);
  auto& openEvents = dynamic_cast<Core::CEventProvider&>(widget.GetSkinData().GetOpenEvents());
  const std::int64_t listeners = openEvents.GetListenerCount();
  ASSERT_NE(widget.LoadSkin(path.c_str()), nullptr);
  ASSERT_TRUE(widget.OpenSkin(path.c_str(), 1.0, true));
  EXPECT_LE(openEvents.GetListenerCount(), listeners + 4) << "the items listen to their host";
  DataModel::ICaptureParam* count = AppEngine::GetParamObjectById(
      widget.GetSkinData().GetModel().GetObjectsDictionary(), "list.count", false);
  ASSERT_NE(count, nullptr);
  struct CStep {
    const char* name;
    double count;
  };
  for (const CStep& step : {CStep{"all items go", 0}, CStep{"all items come back", kItems},
                            CStep{"the last ten go", kItems - 10}}) {
    SCOPED_TRACE(step.name);
    counted.passes = 0;
    count->SetValue(step.count);
    EXPECT_LE(counted.passes, 3);
    EXPECT_GE(counted.passes, 1) << "the items' cell is laid out again after the change";
    EXPECT_EQ(counted.column->CountChildrenLaidOut(), static_cast<int>(step.count))
        << "items built during the change lay themselves out afterwards";
  }
  counted.passes = 0;
  widget.CloseSkin();
  EXPECT_LE(counted.passes, 2);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace SkinUITest
