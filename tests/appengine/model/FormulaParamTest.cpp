// Formula parameters bound at the link step, the deferred connection commands and the
// event multiplexer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "appengine/model/ConnectCommands.h"
#include "appengine/model/SkinModelFactory.h"
#include "core/CallbackHelper.h"
#include "datamodel/ConstantToCaptureParamAdapter.h"
#include "datamodel/ParametrizedCaptureObject.h"
#include "math/FormulaBuilder.h"
#include "serialization/MessageLog.h"
#include "tests/platform/TempTree.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace formulaParamTest {

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
namespace fs = std::filesystem;
using CFormulaParam = DataModel::Objects::TParametrizedCaptureObject<
    Math::IConstant, DataModel::Objects::CConstantToCaptureParamAdapter,
    DataModel::TIConstCaptureObjectWrapper<double, DataModel::IConstParamInfo>>;

// Counts how often it is executed. As a listener it is known by address only, so each test takes
// it off, or destroys what it listens to, before the counter goes out of scope.
struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

std::string WriteModel(const std::string& name, const std::string& text) {
  static const WexelTest::TempTree folder;  // removed at exit
  const std::string path = folder.Path(name);
  // Closed at the end of the statement, so the text is complete on disk when the path is returned.
  std::ofstream(path) << text;
  return path;
}

// Returns a bare pointer that the caller has to pass on to an owner.
DataModel::Objects::CCaptureParam* NewParam(double max) {
  auto* param = new DataModel::Objects::CCaptureParam();
  param->GetInfoObject().SetMax(max);
  return param;
}

TEST(FormulaParam, FollowsItsSourceFromTheLinkStepOn) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // The source is declared after the formula that uses it.
  const std::string path = WriteModel("double.model", R"(<MODEL>
  <FORMULA_PARAM id="double" formula="2*gain" max="100"/>
  <PARAM id="gain" max="10" default="0.25"/>
</MODEL>)");
  ASSERT_TRUE(factory.Parse(path.c_str(), false));
  EXPECT_EQ(log.CountMessages(Core::kMessageError), 0);
  auto* formula = GetConstParamObjectById(model.GetObjectsDictionary(), "double");
  auto* gain = GetParamObjectById(model.GetObjectsDictionary(), "gain");
  ASSERT_TRUE(formula && gain);
  // 2 * 0.25: the formula has its value right after the parse, without any change of the source.
  EXPECT_EQ(formula->GetValue(), 0.5);
  // The formula's own maximum, not the 10 of its source.
  EXPECT_EQ(formula->GetInfo().GetMax(), 100);
  CCounter changes;
  formula->GetValueChangedEvents().AddListener(&changes);
  gain->SetValue(1);
  // One write to the source gives exactly one notification, and the value read afterwards is 2 *
  // 1.
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(formula->GetValue(), 2);
  formula->GetValueChangedEvents().RemoveListener(&changes);
  // The model's disconnect unbinds the formula before any object goes.
  model.Disconnect();
  // A formula still bound would now give 4; it keeps the last value, 2.
  gain->SetValue(2);
  EXPECT_EQ(formula->GetValue(), 2);
}

TEST(FormulaParam, CapturesWhileAnySourceCaptures) {
  DataModel::Objects::CCaptureParam a;
  DataModel::Objects::CCaptureParam b;
  // The names in the formula are free until SetParamVariable binds each to a source. The two
  // sources above are declared earlier and so outlive the formula that follows them.
  CFormulaParam sum(Math::CreateParametrizedConstant("a+b"));
  CCounter begins;
  CCounter ends;
  sum.GetBeginCaptureEvents().AddListener(&begins);
  sum.GetEndCaptureEvents().AddListener(&ends);
  sum.SetParamVariable("a", a);
  sum.SetParamVariable("b", b);
  a.BeginCapture();
  b.BeginCapture();
  // The second source joins a capture that is already running, so no second begin is sent.
  EXPECT_EQ(begins.count, 1);
  EXPECT_TRUE(sum.IsCapturing());
  a.EndCapture();
  // b still captures, so the formula must not end yet. Only the last source to stop sends the end
  // event.
  EXPECT_EQ(ends.count, 0);
  b.EndCapture();
  EXPECT_EQ(ends.count, 1);
  EXPECT_FALSE(sum.IsCapturing());
  // A source that is capturing when it is bound makes the formula capture at once; a
  // name bound again keeps one binding.
  DataModel::Objects::CCaptureParam c;
  c.BeginCapture();
  // Replaces a by c under the same name. c is already capturing, so there is no begin event of its
  // own to wait for and the state has to be taken over here.
  sum.SetParamVariable("a", c);
  EXPECT_TRUE(sum.IsCapturing());
  EXPECT_EQ(sum.GetCaptureCount(), 1);
  a.BeginCapture();
  EXPECT_EQ(sum.GetCaptureCount(), 1);  // the old source is no longer followed
  // c is declared after the formula and is destroyed first, so the binding must be cut before the
  // test ends. It also gives back the capture that c still holds, which brings the count from 1 to
  // 0.
  sum.Disconnect();
  EXPECT_EQ(sum.GetCaptureCount(), 0);
  sum.GetBeginCaptureEvents().RemoveListener(&begins);
  sum.GetEndCaptureEvents().RemoveListener(&ends);
}

TEST(FormulaParam, LinkFailuresAreReportedAndTheOtherLinksStillRun) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  // Registered under a name that a formula uses, but as an action. That separates the "wrong
  // object type" message from the "does not exist" one for "missing".
  ASSERT_TRUE(model.AddAction("act", new DataModel::Objects::CAction(), nullptr, 1));
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  const std::string path = WriteModel("links.model", R"(<MODEL>
  <FORMULA_PARAM id="bad" formula="act+missing"/>
  <FORMULA_PARAM id="good" formula="3*gain" max="100"/>
  <PARAM id="gain" max="10" default="1"/>
  <FORMULA_PARAM formula="1"/>
  <FORMULA_PARAM id="broken" formula="1+*"/>
</MODEL>)");
  EXPECT_FALSE(factory.Parse(path.c_str(), false));
  std::vector<std::string> errors;
  for (const auto& record : log.GetRecords()) {
    if (record.type == Core::kMessageError) errors.emplace_back(record.text.CStr());
  }
  // The variables of one formula come in the formula's own order.
  std::sort(errors.begin(), errors.end());
  // The formula "bad" gives two errors, one for each variable that can't be bound, so binding goes
  // on after the first failure. The element without an id and the one with the broken formula give
  // one each, and the failed parse adds the last. Capitals sort before small letters, hence this
  // order.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Cannot create param, id field is empty.", "Cannot create param, invalid formula.",
                        "Fatal error: model parsing failed",
                        "act: Unknown read only parameter identifier (wrong object type).",
                        "missing: Unknown identifier (object does not exist)."}));
  // 3 * 1: this link works although the one of "bad" failed.
  EXPECT_EQ(GetConstParamObjectById(model.GetObjectsDictionary(), "good")->GetValue(), 3);
  // A failed link doesn't remove the parameter; it stays registered with its variables unbound.
  EXPECT_NE(GetConstParamObjectById(model.GetObjectsDictionary(), "bad"), nullptr);
}

// Receives what the connection commands find and only stores it. A pointer that is still null
// means the method was never called.
struct CWaiting {
  void Take(DataModel::IConstCaptureParam* param) { pointer = param; }
  void TakeRef(DataModel::ICaptureParam& param) { reference = &param; }
  void TakeNamed(const char* name, const Core::IEventProvider& events) {
    // Names are collected while the provider is overwritten, so both named commands can be checked
    // after they ran.
    names.emplace_back(name);
    provider = &events;
  }
  DataModel::IConstCaptureParam* pointer = nullptr;
  DataModel::ICaptureParam* reference = nullptr;
  const Core::IEventProvider* provider = nullptr;
  std::vector<std::string> names;
};

TEST(ConnectCommands, LookUpWithTheirKindAndHandTheObjectOver) {
  CoreUtilities::CMemMessageLog log;
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  Core::CEventProvider events;
  // Registered as read-only although the object itself is a writable CCaptureParam. The lookup
  // goes by the registration, which is why the by-reference command below fails.
  ASSERT_TRUE(model.AddConstParam("meter", NewParam(1), nullptr, 1));
  // The last argument is 0 for this object on the stack, and 1 where the object was made with new.
  ASSERT_TRUE(model.AddEventProvider("tick", &events, nullptr, 0));
  const IAppObjectsDictionary& objects = model.GetObjectsDictionary();
  CWaiting waiting;
  // Creating the command hands nothing over; the target gets its object in Execute.
  TConnectCommand<CWaiting, DataModel::IConstCaptureParam> pointer(objects, &waiting, &CWaiting::Take,
                                                                   "meter");
  EXPECT_TRUE(pointer.Execute());
  EXPECT_NE(waiting.pointer, nullptr);
  // A read-only parameter is no writable one: reported, the target stays without it.
  TConnectByRefCommand<CWaiting, DataModel::ICaptureParam> reference(objects, &waiting, &CWaiting::TakeRef,
                                                                     "meter");
  EXPECT_FALSE(reference.Execute());
  EXPECT_EQ(waiting.reference, nullptr);
  EXPECT_STREQ(log.GetRecords().back().text.CStr(),
               "meter: Unknown parameter identifier (wrong object type).");
  // The optional last argument is the name passed to the target in place of the identifier.
  // Without it the target gets the identifier, hence "alias" and then "tick".
  TConnectByRefWithIdCommand<CWaiting, Core::IEventProvider> named(objects, &waiting, &CWaiting::TakeNamed,
                                                                   "tick", "alias");
  TConnectByRefWithIdCommand<CWaiting, Core::IEventProvider> plain(objects, &waiting, &CWaiting::TakeNamed,
                                                                   "tick");
  EXPECT_TRUE(named.Execute());
  EXPECT_TRUE(plain.Execute());
  EXPECT_EQ(waiting.names, (std::vector<std::string>{"alias", "tick"}));
  EXPECT_EQ(waiting.provider, &events);
  // An empty identifier is no special case: it is looked up, not found and reported, so the
  // message begins with the colon.
  TConnectCommand<CWaiting, DataModel::IConstCaptureParam> missing(objects, &waiting, &CWaiting::Take, "");
  EXPECT_FALSE(missing.Execute());
  EXPECT_STREQ(log.GetRecords().back().text.CStr(), ": Unknown identifier (object does not exist).");
}

TEST(EventProviderMux, RelaysBothSources) {
  Core::CEventProvider first;
  Core::CEventProvider second;
  CCounter heard;
  {
    // Lives in its own block, so that its destructor has run when the listener counts of both
    // sources are checked.
    CoreUtilities::CEventProviderMux mux(first, second);
    // The listener is attached to the multiplexer only; the sources reach it through the relay.
    mux.AddListener(&heard);
    first.Notify();
    second.Notify();
    EXPECT_EQ(heard.count, 2);
  }
  EXPECT_EQ(first.GetListenerCount(), 0);
  EXPECT_EQ(second.GetListenerCount(), 0);
  first.Notify();
  // Still 2: after the multiplexer is gone, a source no longer reaches the listener.
  EXPECT_EQ(heard.count, 2);
}

}  // namespace
}  // namespace formulaParamTest
