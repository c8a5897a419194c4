// Script proxies of parameters, texts and actions on hand-built dictionaries, once with
// native registrations and once through the generic wrappers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "scripting/ASContainerProxies.h"
#include "tests/scripting/AppScriptTestSupport.h"

namespace {

using namespace Wexel;
using namespace Wexel::ScriptTest;
using namespace Wexel::AppEngineAngelScript;

// Adds nothing to its base; it gives these tests a suite name of their own, which the
// instantiation at the end runs once for each calling convention.
class ScriptProxies : public CConventionTest {};

// Writable and read-only objects have separate kinds, and a writable one must report the writable
// kind although it can be read as well. Passing false to AddString makes the read-only text.
TEST(ScriptProxyKinds, WritableObjectsCountAsWritableAndUnknownCodesAreObjects) {
  CAppScriptWorld world;
  world.AddParam("p");
  world.AddConstParam("c");
  world.AddString("s", "x");
  world.AddString("cs", "x", false);
  struct Case {
    const char* id;
    int kind;
  } cases[] = {{"p", kParamKind}, {"c", kConstParamKind}, {"s", kStringKind}, {"cs", kConstStringKind}};
  for (const Case& c : cases) EXPECT_EQ(GetObjectKind(world.objects.GetObject(c.id)), c.kind) << c.id;
  // Null is a legal argument and counts as a plain object, as does a model object of no more
  // specific type.
  EXPECT_EQ(GetObjectKind(nullptr), kObjectKind);
  Runtime::CDynamicObject plain;
  EXPECT_EQ(GetObjectKind(&plain), kObjectKind);
  for (int code : {0, 16, -1}) EXPECT_STREQ(GetKindTypeName(code), "Object") << code;
  EXPECT_STREQ(GetKindTypeName(kCollectionKind), "Collection");
  // An unknown kind has the size of the bare base proxy, so whoever reserves memory by kind still
  // gets room for one.
  EXPECT_EQ(GetProxySize(99), sizeof(CASProxyBase));
}

TEST_P(ScriptProxies, ParametersAreReadAndWrittenThroughTheModel) {
  CAppScriptWorld world;
  auto& gain = world.AddParam("dsp.gain", 0.25);
  auto& mix = world.AddParam("dsp.mix", 2);
  ASSERT_TRUE(world.Load()) << world.log.Joined();
  ASSERT_TRUE(world.Run("dsp.gain = 0.5;")) << world.log.Joined();
  EXPECT_DOUBLE_EQ(gain.GetValue(), 0.5);
  // From 0.5: + 1 = 1.5, ++ = 2.5, - 0.5 = 2, * 4 = 8, / 2 = 4. The values are exact in binary,
  // and each step reads what the one before it wrote to the model.
  ASSERT_TRUE(world.Run("dsp.gain += 1; dsp.gain++; dsp.gain -= 0.5; dsp.gain *= 4; dsp.gain /= 2;"));
  EXPECT_DOUBLE_EQ(gain.GetValue(), 4);
  // The increment's value is the parameter itself, read after the write.
  EXPECT_DOUBLE_EQ(world.Number("dsp.mix++"), 3);
  // The increment above left mix at 3, which the next results build on. These expressions compute
  // a number and do not change the parameter.
  EXPECT_DOUBLE_EQ(world.Number("dsp.mix + 1"), 4);
  EXPECT_DOUBLE_EQ(world.Number("dsp.mix - 1"), 2);
  EXPECT_DOUBLE_EQ(world.Number("dsp.mix * 2"), 6);
  EXPECT_DOUBLE_EQ(world.Number("dsp.mix / 2"), 1.5);
  // With the number on the left, the parameter has to work as the right operand too.
  EXPECT_DOUBLE_EQ(world.Number("1 + dsp.mix"), 4);
  ASSERT_TRUE(world.Run("dsp.mix = true;"));
  EXPECT_DOUBLE_EQ(mix.GetValue(), 1);
  // Dividing by zero raises no script exception here: the run succeeds and the model takes 2 / 0
  // as infinity.
  ASSERT_TRUE(world.Run("dsp.mix = 2; dsp.mix /= 0;"));
  EXPECT_EQ(mix.GetValue(), std::numeric_limits<double>::infinity());
  // The script checks the comparisons itself and throws when one is wrong, so the result of Run
  // carries the verdict.
  EXPECT_TRUE(world.Run("double v = dsp.gain; if (v != 4 || dsp.gain < 3) throw(\"compared\");"))
      << world.log.Joined();
}

TEST_P(ScriptProxies, ChildHandlesCannotBeReplaced) {
  CAppScriptWorld world;
  world.AddParam("dsp.gain");
  world.AddParam("dsp.mix");
  ASSERT_TRUE(world.Load());
  // This would rebind the handle stored inside dsp, not copy a value. Members must keep pointing
  // at their own model objects, so scripts get them read-only.
  EXPECT_FALSE(world.Run("@dsp.gain = @dsp.mix;"));
  EXPECT_NE(world.log.Joined().find("Reference is read-only"), std::string::npos) << world.log.Joined();
  // Both attempts give the same message; without clearing, the first would satisfy the second
  // check.
  world.log.Clear();
  EXPECT_FALSE(world.Run("@dsp.gain = null;"));
  EXPECT_NE(world.log.Joined().find("Reference is read-only"), std::string::npos) << world.log.Joined();
}

TEST_P(ScriptProxies, TypesConvertToTheirStandardAndReadOnlyTypes) {
  CAppScriptWorld world;
  world.AddParam("dsp.gain", 0.75);
  world.AddParam("dsp.gain.max", 1);
  world.AddConstParam("level", 0.25);
  ASSERT_TRUE(world.Load());
  // dsp.gain has a child, so it has a type of its own.
  ASSERT_TRUE(world.Run(R"(Wz::Param@ p = dsp.gain; Wz::ConstParam@ c = dsp.gain; Wz::Object@ o = dsp.gain;
Wz::ConstParam@ c2 = p; Wz::Object@ o2 = level;
if (p is null || c is null || o is null || c2 is null || o2 is null) throw("null");
p = 0.5;)"))
      << world.log.Joined();
  // The script wrote 0.5 through the converted handle p. Reading it back from dsp.gain, which
  // began at 0.75, shows that the conversion gives another view of the same parameter and no copy.
  EXPECT_DOUBLE_EQ(world.Number("dsp.gain"), 0.5);
  // A read-only parameter has no assignment, and a standard type no cast to itself.
  EXPECT_FALSE(world.Run("level = 1;"));
  EXPECT_FALSE(world.Run("Wz::Param@ p = level;"));
  // Conversions only go towards the more general type: an Object handle does not turn back into a
  // Param by itself.
  EXPECT_FALSE(world.Run("Wz::Object@ o = dsp; Wz::Param@ p = o;"));
}

TEST_P(ScriptProxies, TextsAppendAndDeadSourcesChangeNothing) {
  CAppScriptWorld world;
  auto& title = world.AddString("title", "Vo");
  world.AddString("suffix", "coder", false);
  // The text starts as a null pointer, which has to behave like an empty string when something is
  // appended.
  world.AddString("empty", nullptr);
  ASSERT_TRUE(world.Load());
  // "Vo" + "coder" + "!" gives "Vocoder!", taking in a read-only text and a literal as sources.
  // empty then receives the finished title.
  ASSERT_TRUE(world.Run("title += suffix; title += \"!\"; empty += title;")) << world.log.Joined();
  EXPECT_STREQ(title.GetValue(), "Vocoder!");
  // Adding "" turns the object into a string expression, whose value Text can return.
  EXPECT_EQ(world.Text("empty + \"\""), "Vocoder!");
  EXPECT_EQ(world.Text("suffix + title"), "coderVocoder!");
  EXPECT_EQ(world.Text("string(suffix)"), "coder");
  ASSERT_TRUE(world.Run("title = \"a\"; title = suffix;"));
  EXPECT_STREQ(title.GetValue(), "coder");
}

TEST_P(ScriptProxies, DeadProxiesRaiseAndChangeNothing) {
  CAppScriptWorld world;
  auto& gain = world.AddParam("gain", 0.5);
  auto& title = world.AddString("title", "kept");
  world.AddString("other", "other");
  // Script globals hold the handles, so the proxies stay reachable from one Run to the next after
  // they have been cut off from the model.
  ASSERT_TRUE(world.Load(R"(Wz::Param@ keptGain; Wz::String@ keptTitle; Wz::String@ keptOther;
void keep() { @keptGain = gain; @keptTitle = title; @keptOther = other; })"))
      << world.log.Joined();
  ASSERT_TRUE(world.Run("keep();"));
  // A live target and a dead source: the text and its listeners stay untouched.
  int changes = 0;
  struct CCount : Core::ICommand {
    explicit CCount(int& n) : n(n) {}
    void Execute() override { ++n; }
    int& n;
  } counter(changes);
  // The listener sits on the model's own text, so it would notice a notification that left the
  // text itself the same.
  title.GetValueChangedEvents().AddListener(&counter);
  // Only the link between proxies and model is cut. The model objects live on, so a write that
  // slipped through would show in gain, title or the counter.
  world.engine->GetObjectSet()->DisconnectAll();
  struct Case {
    const char* code;
  } cases[] = {{"double v = keptGain;"},     {"keptGain = 1;"},
               {"keptGain += 1;"},           {"keptGain++;"},
               {"double v = keptGain + 1;"}, {"string s = keptTitle;"},
               {"keptTitle = \"x\";"},       {"keptTitle += \"x\";"},
               {"keptTitle = keptOther;"},   {"keptTitle += keptOther;"}};
  for (const Case& c : cases) {
    // Each statement must produce its own message, not find that of the one before.
    world.log.Clear();
    EXPECT_FALSE(world.Run(c.code)) << c.code;
    EXPECT_NE(world.log.Joined().find("Exception: Dead object access"), std::string::npos) << c.code;
    // Caught by the script like any exception.
    EXPECT_TRUE(world.Run(std::string("try { ") + c.code + " } catch { }")) << c.code;
  }
  EXPECT_DOUBLE_EQ(gain.GetValue(), 0.5);
  EXPECT_STREQ(title.GetValue(), "kept");
  EXPECT_EQ(changes, 0);
  // counter is declared after world and so is destroyed before it; it must be off the title's list
  // by then.
  title.GetValueChangedEvents().RemoveListener(&counter);
}

TEST_P(ScriptProxies, DeadProxiesGiveNeutralResultsWithoutAScript) {
  CAppScriptWorld world;
  world.AddParam("gain", 0.5);
  world.AddString("title", "kept");
  ASSERT_TRUE(world.Load());
  // The root block is used as an array of untyped pointers, one slot for each top-level name.
  auto** root = static_cast<void**>(world.engine->GetObjectSet()->GetRoot());
  // Root slots follow the names' order: gain, title.
  auto* gain = static_cast<CASCaptureParamProxy*>(static_cast<CASProxyBase*>(root[0]));
  // The slot holds a CASProxyBase pointer, so the void pointer is first cast back to that type and
  // only then to the derived class. A direct cast would be wrong if the base did not lie at the
  // start of the object.
  auto* title = static_cast<CASCaptureStringProxy*>(static_cast<CASProxyBase*>(root[1]));
  // Checks the assumed slot order before any member is called through the casts.
  ASSERT_EQ(gain->GetKind(), kParamKind);
  ASSERT_EQ(title->GetKind(), kStringKind);
  EXPECT_DOUBLE_EQ(gain->Value(), 0.5);
  world.engine->Disconnect();
  // A dead parameter reads as 0 and not as its last value 0.5. Sums go on from there: 0 + 2 = 2.
  EXPECT_EQ(gain->Value(), 0);
  EXPECT_EQ(gain->Add(2), 2);
  EXPECT_EQ(&gain->Assign(1), gain);
  EXPECT_EQ(title->Text(), "");
  EXPECT_EQ(title->AddText("x"), "x");
}

// The proxies' memory belongs to a counted object set, so a handle kept by a script holds the
// whole set and stays valid memory after its model object is gone.
TEST_P(ScriptProxies, HandlesKeptPastTheEngineStayDeadUntilReleased) {
  CAppScriptWorld world;
  world.AddParam("gain", 0.5);
  ASSERT_TRUE(world.Load("Wz::Param@ kept; void keep() { @kept = gain; }"));
  ASSERT_TRUE(world.Run("keep();"));
  CASObjectSet* set = world.engine->GetObjectSet();
  // One reference is the engine's, the other comes from the handle in kept.
  EXPECT_EQ(set->GetRefCount(), 2);
  world.engine->Disconnect();
  // The proxies were disconnected first, so none still points into the dictionary when it is
  // emptied.
  world.objects.Clear();
  EXPECT_FALSE(world.Run("double v = kept;"));
  EXPECT_NE(world.log.Joined().find("Dead object access"), std::string::npos);
  // Letting go of a dead handle must still work, and it gives back the reference it held on the
  // set.
  ASSERT_TRUE(world.Run("@kept = null;"));
  EXPECT_EQ(set->GetRefCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Conventions, ScriptProxies, testing::Bool(), ConventionName);

}  // namespace

namespace {

// Every kind's proxy made dead (no model object), its members called with no script
// running: neutral results, nothing reported, nothing touched.
TEST(ScriptProxiesWithoutAScript, DeadMembersGiveNeutralResults) {
  auto* set = new CASObjectSet(16);
  // The std::type_identity argument carries the proxy class, since a template argument of a
  // lambda's call operator is awkward to name at the call.
  auto make = [&]<class P, class... A>(std::type_identity<P>, A... arguments) {
    // Built with placement new in a block of the set, so no proxy may be deleted on its own.
    return new (set->NewBlock(sizeof(P))) P(set, arguments...);
  };
  auto* param = make(std::type_identity<CASCaptureParamProxy>{}, nullptr);
  auto* text = make(std::type_identity<CASCaptureStringProxy>{}, nullptr);
  auto* other = make(std::type_identity<CASConstCaptureStringProxy>{}, nullptr);
  auto* curve = make(std::type_identity<CASCaptureCurveProxy>{}, nullptr);
  auto* surface = make(std::type_identity<CASCaptureSurfaceProxy>{}, nullptr);
  auto* property = make(std::type_identity<CASCaptureCustomPropertyProxy>{}, nullptr);
  auto* group = make(std::type_identity<CASObjectsGroupProxy>{}, nullptr, nullptr);
  auto* action = make(std::type_identity<CASConstActionProxy>{}, nullptr);
  auto* event = make(std::type_identity<CASEventProviderProxy>{}, nullptr);
  auto* collection =
      make(std::type_identity<CASCollectionProxy>{}, nullptr, std::size_t{4}, nullptr, nullptr);
  EXPECT_EQ(param->Value(), 0);
  // 0 * 3 = 0 and 0 - 3 = -3: the arithmetic is carried out as usual with 0 for the missing value.
  EXPECT_EQ(param->Mul(3), 0);
  EXPECT_EQ(param->Sub(3), -3);
  EXPECT_EQ(&param->PostInc(), param);
  EXPECT_EQ(text->Text(), "");
  // Target and source are both dead here; assigning and appending return the target, so chained
  // calls keep a valid reference.
  EXPECT_EQ(text->AddString(*other), "");
  EXPECT_EQ(&text->AssignString(*other), text);
  EXPECT_EQ(&text->AppendText("x"), text);
  EXPECT_EQ(curve->Call(0.5), 0);
  EXPECT_EQ(&curve->Assign(*curve), curve);
  EXPECT_EQ(surface->Call(0.5, 1), 0);
  EXPECT_EQ(&property->AssignCurve(*curve), property);
  EXPECT_EQ(&property->AssignProperty(*property), property);
  EXPECT_EQ(group->Member("x").GetRef(), nullptr);
  EXPECT_EQ(group->GetKeys(), nullptr);
  EXPECT_FALSE(group->Add("a", ""));
  // Like the action's Call below, this gives no result to compare: the check is that it returns
  // without touching a model object.
  group->Remove("a");
  EXPECT_EQ(&group->Assign(*group), group);
  action->Call();
  EXPECT_EQ(&event->Connect(nullptr), event);
  EXPECT_EQ(collection->GetCount(), 0u);
  EXPECT_EQ(collection->Element(0), nullptr);
  // The kind must be known without a model object, so dead proxies still report theirs.
  const int kinds[] = {param->GetKind(),   text->GetKind(),     curve->GetKind(),
                       surface->GetKind(), property->GetKind(), group->GetKind(),
                       action->GetKind(),  event->GetKind(),    collection->GetKind()};
  const int expected[] = {kParamKind, kStringKind, kCurveKind, kSurfaceKind,   kPropertyKind,
                          kGroupKind, kActionKind, kEventKind, kCollectionKind};
  // This form of std::equal takes the second range's length on trust: a kind added to one array
  // must be added to the other at the same position.
  EXPECT_TRUE(std::equal(std::begin(kinds), std::end(kinds), std::begin(expected)));
  // Gives up the reference the set was created with; none of the proxies above may be used after
  // this.
  set->Release();
}

}  // namespace
