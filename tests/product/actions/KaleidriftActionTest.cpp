// The Kaleidrift action over a fake skin model and a scripted source of parameter sets.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicObject.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "product/actions/KaleidriftAction.h"

using namespace Wexel;
using namespace Qoravel::Kaleidrift;

namespace {

class CScriptedSource : public IKaleidriftSource {
 public:
  // Records the scope even when nothing is served, so a test can see what the action asked for.
  KaleidriftResult GetNext(int scope) override {
    asked.push_back(scope);
    // A negative scope gets an empty result and leaves the queue alone, so a set queued before the
    // first link is still there for the Execute after it.
    if (results.empty() || scope < 0) return {};
    KaleidriftResult next = results.front();
    results.pop_front();
    return next;
  }
  void Wake(int scope) override { woken.push_back(scope); }
  std::deque<KaleidriftResult> results;
  std::vector<int> asked, woken;
};

class CConnect : public AppEngine::IAppModelConnect {
 public:
  // The map keeps ownership and the caller borrows the pointer. An id that was not added gives
  // null, which is how a test takes an object away from Link.
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  template <class I, class T>
  void Add(const std::string& id, T* object) {
    auto dynamic = std::make_unique<Runtime::CDynamicObject>();
    dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<I>::Get());
    objects[id] = std::move(dynamic);
  }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
};

struct CCapturedParam {
  CCapturedParam() {
    // Without this, raw test values such as a scope of -1 or 3 could be limited to the parameter's
    // range before the action sees them.
    param.SetValueClipping(false);
    param.GetBeginCaptureEvents().AddListener(&begin);
    param.GetEndCaptureEvents().AddListener(&end);
  }
  // begin and end are declared after param and so are destroyed before it; removing them here
  // keeps param from holding dangling listeners.
  ~CCapturedParam() {
    param.GetBeginCaptureEvents().RemoveListener(&begin);
    param.GetEndCaptureEvents().RemoveListener(&end);
  }
  void Begin() { ++begins; }
  void End() { ++ends; }
  DataModel::Objects::CCaptureParam param;
  int begins = 0, ends = 0;
  // Both commands hold this object's address, so a CCapturedParam must stay where it was built.
  Core::TCommand<CCapturedParam> begin{this, &CCapturedParam::Begin}, end{this, &CCapturedParam::End};
};

class KaleidriftActionTest : public ::testing::Test {
 protected:
  // The numbers in the dsp.input ids are the indices in the parameter list below, which is how a
  // list entry finds its object.
  void SetUp() override {
    connect.Add<DataModel::ICaptureParam>("dsp.input57",
                                          static_cast<DataModel::ICaptureParam*>(&stepped.param));
    connect.Add<DataModel::ICaptureParam>("dsp.input58",
                                          static_cast<DataModel::ICaptureParam*>(&smooth.param));
    connect.Add<DataModel::ICaptureString>("Macro_Name", static_cast<DataModel::ICaptureString*>(&macro));
    connect.Add<DataModel::ICaptureParam>("mldmScope", static_cast<DataModel::ICaptureParam*>(&scope.param));
  }
  // Each pair is an index and an integer flag: 2.5 arrives as 3 at index 57 and stays 2.5 at 58.
  const KaleidriftParameterList parameters{{57, true}, {58, false}};
  std::shared_ptr<CScriptedSource> source = std::make_shared<CScriptedSource>();
  CCapturedParam stepped, smooth, scope;
  DataModel::Objects::CCaptureString macro{"MACRO"};
  CConnect connect;
  // Declared last, so it is built after the source and list it takes and destroyed before the
  // objects it may still be linked to when a test ends.
  CQorWexelPluginKaleidriftAction action{source, parameters};
};

TEST_F(KaleidriftActionTest, ScopeIsTheNearestIntegerAndWakesTheEngine) {
  // Set before Link, so the first scope is read during linking itself: 1.6 + 0.5 = 2.1, truncated
  // to 2.
  scope.param.SetValue(1.6);
  ASSERT_TRUE(action.Link(connect));
  EXPECT_EQ(action.GetCurrentScope(), 2);
  scope.param.SetValue(-1);
  EXPECT_EQ(action.GetCurrentScope(), 0) << "-1 + 0.5 truncated toward zero";
  // 0.3 + 0.5 = 0.8 truncates to 0, the scope already held.
  scope.param.SetValue(0.3);
  EXPECT_EQ(source->woken, (std::vector<int>{2, 0})) << "no wake for the same scope";
  action.Unlink();
  scope.param.SetValue(3);
  EXPECT_EQ(action.GetCurrentScope(), 0) << "unlinked: the scope is not followed";
}

TEST_F(KaleidriftActionTest, ExecuteAppliesOneSetAsOneEdit) {
  // Three values for two parameters: the values are taken in list order and the 9.0 has no entry
  // to go to.
  source->results.push_back({"first", {2.5f, 2.5f, 9.0f}});
  action.Execute();
  EXPECT_EQ(source->asked, std::vector<int>{-1}) << "before the first link the scope is -1";
  EXPECT_EQ(stepped.param.GetValue(), 0);

  ASSERT_TRUE(action.Link(connect));
  action.Execute();
  EXPECT_EQ(stepped.param.GetValue(), 3) << "an integer entry is rounded";
  EXPECT_EQ(smooth.param.GetValue(), 2.5);
  EXPECT_EQ(stepped.begins, 1);
  EXPECT_EQ(smooth.ends, 1);
  EXPECT_STREQ(macro.GetValue(), "INTENSITY");

  // Unlinked, a set is drawn and discarded.
  source->results.push_back({"second", {7.0f, 7.0f}});
  action.Unlink();
  action.Execute();
  // The scripted source pops only for a scope of 0 or more, so the empty queue also shows that
  // Unlink keeps the last scope instead of going back to -1.
  EXPECT_TRUE(source->results.empty());
  EXPECT_EQ(stepped.param.GetValue(), 3);

  // An empty result sets nothing but still brackets the edit.
  ASSERT_TRUE(action.Link(connect));
  action.Execute();
  EXPECT_EQ(stepped.param.GetValue(), 3);
  // Two brackets for four Execute calls: the two made while unlinked opened none.
  EXPECT_EQ(stepped.begins, 2);
}

TEST_F(KaleidriftActionTest, LinkFailsWithoutEveryObject) {
  connect.objects.erase("mldmScope");
  EXPECT_FALSE(action.Link(connect));
  // The id now resolves, but to an object that offers only the string interface.
  connect.Add<DataModel::ICaptureString>("mldmScope", static_cast<DataModel::ICaptureString*>(&macro));
  EXPECT_FALSE(action.Link(connect)) << "a string is not a number value";
  connect.objects.erase("dsp.input58");
  EXPECT_FALSE(action.Link(connect));
}

TEST(KaleidriftParameters, TheProductList) {
  const KaleidriftParameterList& list = ProductKaleidriftParameters();
  // Indices 56 to 198 span 143 numbers; leaving out the four tested in the loop gives 139.
  ASSERT_EQ(list.size(), 139u);
  EXPECT_EQ(list.front().first, 56);
  EXPECT_EQ(list.back().first, 198);
  int integers = 0;
  for (const auto& [index, integer] : list) {
    EXPECT_NE(index, 94);
    EXPECT_NE(index, 123);
    EXPECT_NE(index, 153);
    EXPECT_NE(index, 172);
    integers += integer;
  }
  EXPECT_EQ(integers, 42);
  EXPECT_TRUE(list[1].second) << "57";
  EXPECT_FALSE(list[0].second) << "56";
}

}  // namespace
