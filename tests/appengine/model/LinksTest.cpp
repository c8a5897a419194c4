// Link and connection elements: ends bound at the link step (also to objects declared
// later), their settings and sub-objects, multiple links and their combinations.
#include "appengine/model/ElementBuilders.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureString.h"
#include "math/Constant.h"
#include "serialization/NamedAttributes.h"
#include "tests/appengine/model/ModelFixture.h"

namespace {

using namespace ModelTest;

// Adds nothing to the common fixture; it only gives the tests their group name. They build a model
// from a text of elements and then read or write its objects by identifier, using the fixture's
// model, timers and log.
class CLinks : public CModelFixture {};

TEST_F(CLinks, ALinkBindsObjectsDeclaredAfterItAndTwoTargetsOnOneSourceBothFollow) {
  // All three links stand before the parameters they name, so the ends can only be found once the
  // whole text is read.
  ASSERT_TRUE(Build(R"(<PARAM_LINK from="source" to="first"/>
<PARAM_LINK from="source" to="second"/>
<PARAM_LINK from="source" to="later" trigger_condition="modify"/>
<PARAM id="source" max="10" default="3"/>
<PARAM id="first" max="10"/>
<PARAM id="second" max="10"/>
<PARAM id="later" max="10"/>)"))
      << testing::PrintToString(Messages());
  // The default trigger copies the source when the link is made, so 3 arrives without a change.
  EXPECT_EQ(Param("first")->GetValue(), 3);
  EXPECT_EQ(Param("second")->GetValue(), 3);
  // "modify": the target waits for the source's next change.
  EXPECT_EQ(Param("later")->GetValue(), 0);
  Param("source")->SetValue(5);
  EXPECT_EQ(Param("first")->GetValue(), 5);
  EXPECT_EQ(Param("second")->GetValue(), 5);
  EXPECT_EQ(Param("later")->GetValue(), 5);
  // No "id": no sub-objects.
  EXPECT_FALSE(Has(".enabled"));
  // One connection for each link element, also where several share a source.
  EXPECT_EQ(model.GetConnectionCount(), 3u);
}

TEST_F(CLinks, MappingsModesAndSubObjects) {
  // The last argument limits the build to what is referred to, so the sub-objects checked below
  // are listed in REQUIRED_OBJECTS.
  ASSERT_TRUE(Build(R"(<PARAM id="s" max="10" default="3"/>
<PARAM id="doubled" max="100"/>
<PARAM id="squared" max="100"/>
<PARAM id="moved" max="100" default="50"/>
<PARAM_LINK id="d" from="s" to="doubled" formula="y*2" variable="y" response_curve="square"/>
<PARAM_LINK from="s" to="squared" formula="x*x"/>
<PARAM_LINK id="m" from="s" to="moved" mode="diff"/>
<REQUIRED_OBJECTS object_ids="d.enabled;d.reverse;d.mode;m.mode"/>)",
                    true))
      << testing::PrintToString(Messages());
  // The formula wins over the response curve.
  EXPECT_EQ(Param("doubled")->GetValue(), 6);
  // 3 * 3: without a "variable" attribute the formula reads the source as x.
  EXPECT_EQ(Param("squared")->GetValue(), 9);
  // The mode parameter reads 1 for "diff" and 0 where the element sets no mode, as for "d" below.
  EXPECT_EQ(Param("m.mode")->GetValue(), 1);
  EXPECT_EQ(Param("d.mode")->GetValue(), 0);
  EXPECT_EQ(Param("d.reverse")->GetValue(), 0);
  // Read here instead of assuming the default of 50, so that the test depends only on the next
  // change.
  const double before = Param("moved")->GetValue();
  Param("s")->SetValue(4);
  // Difference mode moves the target by the change.
  EXPECT_EQ(Param("moved")->GetValue(), before + 1);
  EXPECT_EQ(Param("doubled")->GetValue(), 8);
  Param("d.enabled")->SetValue(0);
  // The link is off, so this change is ignored and the target keeps 8.
  Param("s")->SetValue(1);
  EXPECT_EQ(Param("doubled")->GetValue(), 8);
  // Switching on copies at once: the target becomes 1 * 2 without another change of the source.
  Param("d.enabled")->SetValue(1);
  EXPECT_EQ(Param("doubled")->GetValue(), 2);
}

TEST_F(CLinks, ConnectionsTextLinksAndCopyingLinks) {
  ASSERT_TRUE(Build(R"(<PARAM id="a" max="10"/>
<PARAM id="b" max="10"/>
<PARAM_CONNECTION id1="a" id2="b"/>
<PARAM id="level" max="10" default="2" unit="dB"/>
<STRING id="label"/>
<PARAM_TO_STRING_LINK from="level" to="label" content="at {value}" value_format="0.2"/>
<STRING id="src" default="hello"/>
<STRING id="dst"/>
<STRING_LINK from="src" to="dst"/>
<CURVE id="shape" y_default="0.25"/>
<CURVE id="copy"/>
<CURVE_LINK from="shape" to="copy"/>)"))
      << testing::PrintToString(Messages());
  // A connection works both ways, unlike a link: a write to either end shows up at the other.
  Param("a")->SetValue(4);
  EXPECT_EQ(Param("b")->GetValue(), 4);
  Param("b")->SetValue(7);
  EXPECT_EQ(Param("a")->GetValue(), 7);
  // "{value}" is replaced by the level written with two decimals. The unit "dB" of the source is
  // not added.
  EXPECT_STREQ(Find<ICaptureString>("label")->GetValue(), "at 2.00");
  EXPECT_STREQ(Find<ICaptureString>("dst")->GetValue(), "hello");
  // The source curve has no points of its own, so its default answers for any x; 9 is an arbitrary
  // place.
  EXPECT_EQ(Find<ICaptureCurve>("copy")->GetValue().Evaluate(9), 0.25);
}

TEST_F(CLinks, AnimatedLinksRunOnTheModelTimers) {
  ASSERT_TRUE(Build(R"(<PARAM id="s" max="10"/>
<PARAM id="t" max="10"/>
<PARAM_ANIMATED_LINK id="glide" from="s" to="t" duration_ms="60000" refresh_time_ms="20"/>
<REQUIRED_OBJECTS object_ids="glide.refresh_time_ms"/>)",
                    true))
      << testing::PrintToString(Messages());
  // The setting is also the period of the timer that the link starts, checked below.
  EXPECT_EQ(Param("glide.refresh_time_ms")->GetValue(), 20);
  Param("s")->SetValue(10);
  // A minute-long glide has not arrived after one tick.
  ASSERT_FALSE(timers.entries.empty());
  // The assertion above has to stop the test first: back() on an empty container is undefined.
  EXPECT_EQ(timers.entries.back().periodMs, 20);
  // Runs the tick by hand, so no real time has to pass. A plain link would already have put 10
  // into the target.
  timers.Fire();
  EXPECT_LT(Param("t")->GetValue(), 10);
}

// The attribute is raw element text pasted into the model; an empty one leaves the attribute out.
// The expected number is the combination of 2 and 6.
struct CMuxRow {
  const char* attribute;
  double expected;
};

TEST_F(CLinks, MultipleParameterLinksCombineByMeanUnlessTold) {
  const std::vector<CMuxRow> rows = {
      {R"(mux_function="mean")", 4}, {R"(mux_function="average")", 4}, {"", 4}, {R"(mux_function="max")", 6}};
  for (const CMuxRow& row : rows) {
    SCOPED_TRACE(row.attribute);
    // The rows reuse the same identifiers, so each needs its own model and factory. Timers, log
    // and parser are shared with the fixture.
    CSkinModel rowModel(&timers, &invoker, nullptr, &log);
    CSkinModelFactory rowFactory(&log, &parser, &rowModel, nullptr);
    const std::string path = Write("mux.model", std::string(R"(<MODEL>
<PARAM id="a" max="10" default="2"/>
<PARAM id="b" max="10" default="6"/>
<PARAM id="t1" max="10"/>
<PARAM id="t2" max="10"/>
<PARAM_MULTI_LINK from="a;b" to="t1;t2" )") + row.attribute +
                                                    "/>\n</MODEL>");
    ASSERT_TRUE(rowFactory.Parse(path.c_str(), false)) << testing::PrintToString(Messages());
    // The mean is (2 + 6) / 2 = 4 and is also the result without the attribute; "max" gives 6. The
    // sources are combined first, so both targets get the same number.
    EXPECT_EQ(GetParamObjectById(rowModel.GetObjectsDictionary(), "t1")->GetValue(), row.expected);
    EXPECT_EQ(GetParamObjectById(rowModel.GetObjectsDictionary(), "t2")->GetValue(), row.expected);
  }
}

TEST_F(CLinks, MultipleCurveAndStringLinks) {
  ASSERT_TRUE(Build(R"(<FORMULA_CURVE id="f" formula="x"/>
<FORMULA_CURVE id="g" formula="1"/>
<FORMULA_CURVE id="h" formula="x*x"/>
<CURVE id="difference"/>
<CURVE_MULTI_LINK from="f;g;h" to="difference" mux_function="-"/>
<STRING id="first" default="a"/>
<STRING id="second" default="b"/>
<STRING id="joined"/>
<STRING_MULTI_LINK from="first;second" to="joined" separator=", "/>)"))
      << testing::PrintToString(Messages());
  // f(x) - g(x) - h(x)
  EXPECT_EQ(Find<ICaptureCurve>("difference")->GetValue().Evaluate(3), 3 - 1 - 9);
  // The separator stands between the parts only, and the parts follow the order of "from".
  EXPECT_STREQ(Find<ICaptureString>("joined")->GetValue(), "a, b");
}

TEST(CurveMuxFunction, TheFourOperationsAndNothingElse) {
  struct CRow {
    const char* word;
    const char* typeId;  // null: no combination
    double value;        // of 3 and 2
    double emptyFirst;   // of nothing and 2: the fold starts from 0
  };
  const CRow rows[] = {
      {"+", "{B8280134-87FF-44ae-809E-1B645160B214}", 5, 2},
      {"-", "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", 1, -2},
      {"*", "{3D5E106B-C306-476c-8817-24E755168A5C}", 6, 0},
      {"/", "{41B8F3B2-540C-4c85-B874-FFA435C71129}", 1.5, 0},
      {"sum", nullptr, 0, 0},
      {"", nullptr, 0, 0},
  };
  for (const CRow& row : rows) {
    SCOPED_TRACE(row.word);
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("mux_function", row.word);
    // The reader returns a new object that the caller owns, or null when the word names no
    // operation.
    std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> operation(ReadCurveMuxFunction(attributes));
    if (!row.typeId) {
      EXPECT_EQ(operation, nullptr);
      // Nothing to evaluate in these rows; the code below would use the null pointer.
      continue;
    }
    ASSERT_TRUE(operation);
    EXPECT_STREQ(operation->GetTypeId(), row.typeId);
    Math::CConstantFunction three(3), two(2);
    // The slots must exist before they are filled, so the count comes first.
    operation->SetCount(2);
    operation->SetEntry(0, &three);
    operation->SetEntry(1, &two);
    // Both inputs are constants, so the x passed in makes no difference.
    EXPECT_EQ(operation->Evaluate(0), row.value);
    // An empty first slot counts as 0, not as the operation's neutral element: 0 + 2 = 2, 0 - 2 =
    // -2, 0 * 2 = 0 and 0 / 2 = 0.
    operation->SetEntry(0, nullptr);
    EXPECT_EQ(operation->Evaluate(0), row.emptyFirst);
    // The entries are bare pointers to constants that are destroyed before the operation, so they
    // are dropped first.
    operation->SetCount(0);
  }
  Containers::CNamedAttributes none;
  // A missing attribute is treated like the empty word: no operation.
  EXPECT_EQ(std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>>(ReadCurveMuxFunction(none)),
            nullptr);
}

TEST_F(CLinks, LinkStepFailuresAreReportedAndTheOtherEndsStillConnect) {
  // "fixed" and "text" both exist but are not writable parameters, so they fail by type. In the
  // multiple link the gap between the two semicolons is not skipped: it is looked up as an empty
  // identifier and reported.
  EXPECT_FALSE(Build(R"(<PARAM id="s" max="10" default="4"/>
<PARAM id="t" max="10"/>
<FORMULA_PARAM id="fixed" formula="1"/>
<STRING id="text"/>
<PARAM_LINK from="s" to="fixed"/>
<PARAM_LINK from="s" to="text"/>
<PARAM_MULTI_LINK from="s;;missing" to="t"/>)"));
  // Reported at the end of the file, where the link step runs.
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "error test.model:9: fixed: Unknown parameter identifier (wrong object type).",
                            "error test.model:9: text: Unknown parameter identifier (wrong object type).",
                            "error test.model:9: : Unknown identifier (object does not exist).",
                            "error test.model:9: missing: Unknown identifier (object does not exist).",
                            "error Fatal error: model parsing failed",
                        }));
  // The good end of the multiple link is attached.
  EXPECT_EQ(Param("t")->GetValue(), 4);
}

TEST(ConnectCommands, AStringWhereADescriptionIsExpectedIsReported) {
  CoreUtilities::CMemMessageLog log;
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  // Adding the parameter also makes its description available as "p.info", which the second
  // command uses; nobody registers it here.
  ASSERT_TRUE(model.AddParam("p", new DataModel::Objects::CCaptureParam(), nullptr, 1));
  ASSERT_TRUE(model.AddString("s", new DataModel::Objects::CCaptureString(), nullptr, 1));
  struct CViewer {
    // Keeps the address only, so the description must outlive the viewer; the model that holds the
    // parameter is declared before it.
    void Take(const DataModel::IConstParamInfo& info) { seen = &info; }
    const DataModel::IConstParamInfo* seen = nullptr;
  } viewer;
  using TBind = TConnectByRefCommand<CViewer, DataModel::IConstParamInfo, const DataModel::IConstParamInfo&>;
  TBind wrong(model.GetObjectsDictionary(), &viewer, &CViewer::Take, "s");
  EXPECT_FALSE(wrong.Execute());
  EXPECT_EQ(viewer.seen, nullptr);
  EXPECT_STREQ(log.GetRecords().back().text.CStr(),
               "s: Unknown parameter info identifier (wrong object type).");
  TBind right(model.GetObjectsDictionary(), &viewer, &CViewer::Take, "p.info");
  EXPECT_TRUE(right.Execute());
  // Compares addresses: the viewer must get the parameter's own description, not an equal copy.
  EXPECT_EQ(viewer.seen, &GetParamObjectById(model.GetObjectsDictionary(), "p")->GetInfo());
}

}  // namespace
