// Curve, surface, string, property and selector elements built from fixture models.
#include "datamodel/CaptureString.h"
#include "tests/appengine/model/ModelFixture.h"

namespace {

using namespace ModelTest;

// The empty subclass only gives these tests their own suite name; Build, Find, Param, Messages and
// the timers come from the fixture.
class CCurves : public CModelFixture {};

TEST_F(CCurves, WritableCurvesAndSurfacesStartAtTheirAxisDefaults) {
  ASSERT_TRUE(Build(R"(<CURVE id="c" name="Shape" x_min="-1" x_max="1" y_default="0.5"/>
<SURFACE id="s" z_type="boolean" z_default="1"/>)"));
  auto* curve = Find<ICaptureCurve>("c");
  auto* surface = Find<ICaptureSurface>("s");
  // A failed lookup yields null, so the test must stop here before the pointers are used below.
  ASSERT_TRUE(curve && surface);
  EXPECT_STREQ(curve->GetInfo().GetName(), "Shape");
  EXPECT_EQ(curve->GetInfo().GetXInfo().GetMin(), -1);
  // Both probes, -7 and 3, lie outside the axis -1..1 and still read y_default: a curve nobody has
  // written to is constant everywhere, not just within its x range.
  EXPECT_EQ(curve->GetValue().Evaluate(-7), 0.5);
  EXPECT_EQ(curve->GetValue().Evaluate(3), 0.5);
  // No z_min or z_max is given; z_type="boolean" alone sets the range to 0..1.
  EXPECT_EQ(surface->GetInfo().GetZInfo().GetMin(), 0);
  EXPECT_EQ(surface->GetInfo().GetZInfo().GetMax(), 1);
  EXPECT_EQ(surface->GetValue().Evaluate(2, 3), 1);
  EXPECT_TRUE(Messages().empty());
}

// Sources may follow their users in the file because references are resolved after the elements
// are read. A formula may name a parameter (gain) or call another curve (ramp), and a changed
// source shows at the next Evaluate without a rebuild.
TEST_F(CCurves, FormulasReadTheirVariablesAndFollowTheirSourcesFromTheLinkStep) {
  // The sources are declared after the formulas.
  ASSERT_TRUE(Build(R"(<FORMULA_CURVE id="ramp" variable="t" formula="t*gain"/>
<FORMULA_CURVE id="plain" formula="x+1"/>
<FORMULA_SURFACE id="plane" x_variable="u" y_variable="v" formula="ramp(1)+u*v"/>
<PARAM id="gain" max="10" default="2"/>)"))
      << testing::PrintToString(Messages());
  auto* ramp = Find<IConstCaptureCurve>("ramp");
  auto* plain = Find<IConstCaptureCurve>("plain");
  auto* plane = Find<IConstCaptureSurface>("plane");
  ASSERT_TRUE(ramp && plain && plane);
  // With gain at its default of 2, ramp(3) = 3*2 = 6.
  EXPECT_EQ(ramp->GetValue().Evaluate(3), 6);
  // No variable attribute is given here, so the formula's argument goes by its default name x: 3+1
  // = 4.
  EXPECT_EQ(plain->GetValue().Evaluate(3), 4);
  // The plane depends on gain through ramp: ramp(1) + 2*3 = 2 + 6 = 8.
  EXPECT_EQ(plane->GetValue().Evaluate(2, 3), 8);
  // Raising gain to 4 must reach both levels: ramp(3) becomes 12, and the plane, which only knows
  // ramp, becomes 4 + 6 = 10.
  Param("gain")->SetValue(4);
  EXPECT_EQ(ramp->GetValue().Evaluate(3), 12);
  EXPECT_EQ(plane->GetValue().Evaluate(2, 3), 10);
}

TEST_F(CCurves, ValueParametersEvaluateTheirFunctionAtTheirInputs) {
  ASSERT_TRUE(Build(R"(<CURVE_VALUE_PARAM id="cv" curve_id="square" x_param_id="x"/>
<SURFACE_VALUE_PARAM id="sv" surface_id="product" x_param_id="x" y_param_id="y"/>
<FORMULA_CURVE id="square" formula="x*x"/>
<FORMULA_SURFACE id="product" formula="x*y"/>
<PARAM id="x" max="10" default="3"/>
<PARAM id="y" max="10" default="5"/>)"))
      << testing::PrintToString(Messages());
  // With x = 3 and y = 5 the curve gives 3*3 = 9 and the surface 3*5 = 15.
  EXPECT_EQ(ConstParam("cv")->GetValue(), 9);
  EXPECT_EQ(ConstParam("sv")->GetValue(), 15);
  // One write to x has to move both outputs, to 4*4 = 16 and 4*5 = 20, while y stays at 5.
  Param("x")->SetValue(4);
  EXPECT_EQ(ConstParam("cv")->GetValue(), 16);
  EXPECT_EQ(ConstParam("sv")->GetValue(), 20);
  // Read-only: they take no writes.
  EXPECT_EQ(Param("cv"), nullptr);
}

TEST_F(CCurves, RecordingsOverTimeSampleTheirSourceOnTheModelTimers) {
  // With true as its second argument Build leaves out a selector that nothing refers to, so
  // REQUIRED_OBJECTS names what this test looks up, including the dotted sub-objects of the
  // history curve.
  ASSERT_TRUE(Build(R"(<PARAM id="level" max="1"/>
<CURVE_FROM_PARAM_OVER_TIME id="history" param_id="level" refresh_time_ms="100" name="Level"/>
<CURVE_FROM_PARAM_OVER_TIME id="short" param_id="level" duration_ms="1000" paused="true"/>
<SURFACE_FROM_CURVE_OVER_TIME id="waterfall" curve_id="history"/>
<REQUIRED_OBJECTS object_ids="history;short;waterfall;history.paused;history.refresh_time_ms"/>)",
                    true))
      << testing::PrintToString(Messages());
  auto* history = Find<IConstCaptureCurve>("history");
  ASSERT_TRUE(history && Find<IConstCaptureCurve>("short") && Find<IConstCaptureSurface>("waterfall"));
  EXPECT_STREQ(history->GetInfo().GetName(), "Level");
  // 5000 ms unless told: the time axis runs -5..0 s.
  EXPECT_EQ(history->GetInfo().GetXInfo().GetMin(), -5);
  // The duration is given in milliseconds but the axis is in seconds, so 1000 ms puts the minimum
  // at -1.
  EXPECT_EQ(Find<IConstCaptureCurve>("short")->GetInfo().GetXInfo().GetMin(), -1);
  EXPECT_EQ(Param("history.refresh_time_ms")->GetValue(), 100);
  auto* paused = Param("history.paused");
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->GetValue(), 0);
  // A second lookup must return the same object, otherwise a write through one pointer would be
  // lost on the other.
  EXPECT_EQ(Param("history.paused"), paused);
  paused->SetValue(1);
  EXPECT_EQ(paused->GetValue(), 1);
  // The recordings register with the fixture's timers, which is how they come to sample their
  // source.
  EXPECT_FALSE(timers.entries.empty());
}

// One broken model: a label for the trace, the elements to place inside MODEL, and the messages
// expected before the closing fatal error that every row ends with.
struct CFailureRow {
  const char* what;
  const char* body;
  std::vector<std::string> messages;
};

TEST_F(CCurves, BrokenElementsReportAndTheParseGoesOn) {
  const std::vector<CFailureRow> rows = {
      {"curve without id",
       "<CURVE y_default=\"1\"/>",
       {"error test.model:2: Cannot create curve, id field is empty."}},
      {"surface without id", "<SURFACE/>", {"error test.model:2: Cannot create surface, id field is empty."}},
      {"formula curve that does not parse",
       "<FORMULA_CURVE id=\"f\" formula=\"x+*\"/>",
       {"error test.model:2: Cannot create curve, invalid formula."}},
      {"formula surface that does not parse",
       "<FORMULA_SURFACE id=\"f\" formula=\"(x\"/>",
       {"error test.model:2: Cannot create surface, invalid formula."}},
      {"curve value without input",
       "<CURVE_VALUE_PARAM id=\"v\" curve_id=\"c\"/>\n<CURVE id=\"c\"/>",
       {"error test.model:2: Cannot create curve, an id field is missing."}},
      {"surface value without y input",
       "<SURFACE_VALUE_PARAM id=\"v\" surface_id=\"s\" x_param_id=\"p\"/>\n<SURFACE id=\"s\"/>\n<PARAM "
       "id=\"p\"/>",
       {"error test.model:2: Cannot create surface, an id field is missing."}},
      {"surface recording with an empty id", "<SURFACE_FROM_CURVE_OVER_TIME id=\"\" curve_id=\"c\"/>", {}},
      {"string without id",
       "<STRING default=\"x\"/>",
       {"error test.model:2: Cannot create string, id field is empty."}},
      {"property without id",
       "<PROPERTY/>",
       {"error test.model:2: Cannot create property, id field is empty."}},
      {"string selector without list",
       "<CONST_STRING_SELECTOR id=\"sel\"/>",
       {"error test.model:2: Cannot create string selector, string_ids field is empty."}},
      {"property selector without list",
       "<CONST_PROPERTY_SELECTOR id=\"sel\" object_ids=\"\"/>",
       {"error test.model:2: Cannot create property selector, custom_prop_ids field is empty."}},
  };
  for (const CFailureRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets its own log, parser, model and factory, so that identifiers and messages of
    // one row can't affect the next. Only the timers and the invoker are shared.
    CLineLog rowLog;
    CSkinParser rowParser(&rowLog);
    // The log needs the parser to prefix messages with file and line; the parser in turn takes the
    // log at construction, so this link can only be made afterwards.
    rowLog.parser = &rowParser;
    CSkinModel rowModel(&timers, &invoker, nullptr, &rowLog);
    CSkinModelFactory rowFactory(&rowLog, &rowParser, &rowModel, nullptr);
    const std::string path =
        Write("test.model", std::string("<MODEL>\n") + row.body + "\n<PARAM id=\"after\"/>\n</MODEL>\n");
    // Parse reports failure for the whole model even though it carries on past the broken element.
    // Both halves matter: the false here and the object "after" found below.
    EXPECT_FALSE(rowFactory.Parse(path.c_str(), false));
    std::vector<std::string> expected = row.messages;
    // The closing message carries no file position. A row without messages of its own must
    // therefore produce exactly this one line.
    expected.push_back("error Fatal error: model parsing failed");
    EXPECT_EQ(rowLog.lines, expected);
    // The elements after the broken one are built.
    EXPECT_NE(rowModel.GetObjectsDictionary().GetObject("after"), nullptr);
  }
}

// The second element of a taken identifier is refused before its descriptions register
// value texts and formats that would point at it (checked under the address sanitizer):
// the first stays, the parse goes on, the model tears down cleanly.
TEST_F(CCurves, ASecondElementOfOneIdentifierIsRefusedWithNothingLeftPointingAtIt) {
  // Each body holds two elements with the same id, the second one carrying a value format. The
  // pairs cover equal element types as well as a plain parameter followed by a formula element.
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"formula curves", R"(<FORMULA_CURVE id="c" formula="x" x_value_format="0.2"/>
<FORMULA_CURVE id="c" formula="x" x_value_format="0.3"/>)"},
      {"formula curve after a parameter", R"(<PARAM id="c"/>
<FORMULA_CURVE id="c" formula="x" x_value_format="0.3"/>)"},
      {"curves", R"(<CURVE id="c" y_value_format="0.2"/>
<CURVE id="c" y_value_format="0.3"/>)"},
      {"surfaces", R"(<SURFACE id="c" z_value_format="0.2"/>
<SURFACE id="c" z_value_format="0.3"/>)"},
      {"formula surfaces", R"(<FORMULA_SURFACE id="c" formula="x*y" x_value_format="0.2"/>
<FORMULA_SURFACE id="c" formula="x*y" x_value_format="0.3"/>)"},
      {"formula parameter after a parameter", R"(<PARAM id="c"/>
<FORMULA_PARAM id="c" formula="1" value_format="0.3"/>)"},
  };
  for (const auto& [what, body] : rows) {
    SCOPED_TRACE(what);
    CLineLog rowLog;
    CSkinParser rowParser(&rowLog);
    rowLog.parser = &rowParser;
    {
      // The inner block ends the life of the model and factory while the log and parser they point
      // to still exist.
      CSkinModel rowModel(&timers, &invoker, nullptr, &rowLog);
      CSkinModelFactory rowFactory(&rowLog, &rowParser, &rowModel, nullptr);
      const std::string path =
          Write("test.model", std::string("<MODEL>\n") + body + "\n<PARAM id=\"after\"/>\n</MODEL>\n");
      EXPECT_FALSE(rowFactory.Parse(path.c_str(), false));
      // Calling front() on an empty vector is undefined, so the test must stop here if nothing was
      // logged.
      ASSERT_FALSE(rowLog.lines.empty());
      EXPECT_EQ(rowLog.lines.front(),
                "error test.model:3: 'c' : this object identifier already exists, use another identifier.");
      EXPECT_NE(rowModel.GetObjectsDictionary().GetObject("c"), nullptr);
      EXPECT_NE(rowModel.GetObjectsDictionary().GetObject("after"), nullptr);
      // Tearing down explicitly makes any pointer left by the refused element get used here,
      // inside the traced row.
      rowModel.Reset();
    }
  }
}

class CStrings : public CModelFixture {};

TEST_F(CStrings, StringsStartAtTheirDefaultText) {
  ASSERT_TRUE(Build(R"(<STRING id="a" default="abc" name="Title"/>
<STRING id="b"/>
<PROPERTY id="prop" name="Blob"/>)"));
  auto* a = Find<ICaptureString>("a");
  ASSERT_TRUE(a && Find<ICaptureString>("b"));
  EXPECT_STREQ(a->GetValue(), "abc");
  EXPECT_STREQ(a->GetInfo().GetDefaultValue(), "abc");
  EXPECT_STREQ(a->GetInfo().GetName(), "Title");
  EXPECT_STREQ(Find<ICaptureString>("b")->GetValue(), "");
  ASSERT_TRUE(Find<ICaptureCustomProperty>("prop"));
  EXPECT_STREQ(Find<ICaptureCustomProperty>("prop")->GetInfo().GetName(), "Blob");
}

TEST_F(CStrings, ASelectorShowsTheCandidateItsIndexNames) {
  ASSERT_TRUE(Build(R"(<CONST_STRING_SELECTOR id="sel" string_ids="a;b;c" selected_index.name="Choice"/>
<REQUIRED_OBJECTS object_ids="sel.selected_index"/>
<STRING id="a" default="first"/>
<STRING id="b" default="second"/>
<STRING id="c" default="third"/>)",
                    true))
      << testing::PrintToString(Messages());
  auto* selector = Find<IConstCaptureString>("sel");
  auto* index = Param("sel.selected_index");
  ASSERT_TRUE(selector && index);
  // The declared range follows the list: -1 stands for no selection, and three candidates make 2
  // the last index. The default value of 0 is not what a new selector starts with, as the read
  // below shows.
  EXPECT_EQ(index->GetInfo().GetMin(), -1);
  EXPECT_EQ(index->GetInfo().GetMax(), 2);
  EXPECT_EQ(index->GetInfo().GetDefaultValue(), 0);
  EXPECT_STREQ(index->GetInfo().GetName(), "Choice");
  // A new selector selects nothing.
  EXPECT_EQ(index->GetValue(), -1);
  EXPECT_STREQ(selector->GetValue(), "");
  struct CCounter : Core::ICommand {
    void Execute() override { ++count; }
    int count = 0;
  } changes;
  selector->GetValueChangedEvents().AddListener(&changes);
  // Going from -1 to 1 selects "b" and must raise a single change event.
  index->SetValue(1);
  EXPECT_STREQ(selector->GetValue(), "second");
  EXPECT_EQ(changes.count, 1);
  // The selector follows the selected candidate.
  Find<ICaptureString>("b")->SetValue("changed");
  EXPECT_STREQ(selector->GetValue(), "changed");
  EXPECT_EQ(changes.count, 2);
  // "a" is a candidate but not the selected one, so its change must not be passed on and the count
  // stays at 2.
  Find<ICaptureString>("a")->SetValue("ignored");
  EXPECT_EQ(changes.count, 2);
  // Writes are limited to -1..3, one step beyond the declared maximum of 2: 7 reads back as 3, the
  // number of candidates, and -5 as -1.
  const struct {
    double written;
    double read;
  } clamps[] = {{7, 3}, {-5, -1}, {2, 2}};
  for (const auto& clamp : clamps) {
    index->SetValue(clamp.written);
    EXPECT_EQ(index->GetValue(), clamp.read) << clamp.written;
  }
  // The last row wrote 2, so the third candidate is now selected.
  EXPECT_STREQ(selector->GetValue(), "third");
  // The index becomes 3, past the last candidate, which selects nothing.
  index->SetValue(7);
  EXPECT_STREQ(selector->GetValue(), "");
  // The counter is a local object while the model belongs to the fixture and outlives it, so it
  // must be unregistered before this scope ends.
  selector->GetValueChangedEvents().RemoveListener(&changes);
}

TEST_F(CStrings, ASelectorThatNothingRefersToIsNotBuilt) {
  ASSERT_TRUE(Build(R"(<CONST_STRING_SELECTOR id="sel" string_ids="a"/>
<CONST_PROPERTY_SELECTOR id="props" object_ids="p"/>
<STRING id="a"/>)",
                    true));
  // The selector refers to "a", but nothing refers to the selector; only incoming references
  // count. Leaving it out is no error, hence the empty message list.
  EXPECT_FALSE(Has("sel"));
  EXPECT_FALSE(Has("props"));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CStrings, PropertySelectorsReadObjectIds) {
  // Without the second argument of Build the selector is built although nothing refers to it.
  ASSERT_TRUE(Build(R"(<CONST_PROPERTY_SELECTOR id="props" object_ids="p;q"/>
<PROPERTY id="p"/>
<PROPERTY id="q"/>)"));
  ASSERT_TRUE(Find<IConstCaptureCustomProperty>("props"));
  // The same id is found through the const interface only, so a property selector can't be written
  // to.
  EXPECT_EQ(Find<ICaptureCustomProperty>("props"), nullptr);
}

// Every object and every sub-object built, then the model torn down (checked under
// the address sanitizer): what shows a setting of an object goes before the object.
TEST_F(CCurves, AModelWithEverySubObjectIsTornDownCleanly) {
  ASSERT_TRUE(Build(R"(<PARAM id="level" max="1"/>
<CURVE_FROM_PARAM_OVER_TIME id="history" param_id="level"/>
<SURFACE_FROM_CURVE_OVER_TIME id="waterfall" curve_id="history"/>
<TIMER id="clock" refresh_time_ms="10"/>
<PARAM id="other" max="1"/>
<PARAM_LINK id="link" from="level" to="other"/>
<PARAM_ANIMATED_LINK id="glide" from="level" to="other"/>
<PARAM_MULTI_LINK id="multi" from="level" to="other"/>
<PARAM_CONNECTION id="both" id1="level" id2="other"/>
<STRING id="a"/>
<CONST_STRING_SELECTOR id="sel" string_ids="a"/>
<GROUP id="all" object_ids="level;*er"/>
<FUNCTION_INVOKE_ACTION id="site" function="OpenUrl" arg_url="'https://example.com'"/>)"))
      << testing::PrintToString(Messages());
  // Dotted ids reach into an object's settings, and some go a level deeper: the text value belongs
  // to the paused setting, which belongs to the history curve.
  for (const char* id : {"history.paused.text_value", "clock.enabled.text_value", "link.mode",
                         "glide.enabled", "sel.selected_index", "clock.elapsed"}) {
    EXPECT_TRUE(Has(id)) << id;
  }
  // Firing the timers first means that a model which has been running is torn down, not just a
  // freshly built one.
  timers.Fire();
  model.Reset();
  // A timer entry that survived Reset would call into an object that no longer exists.
  EXPECT_TRUE(timers.entries.empty());
}

}  // namespace
