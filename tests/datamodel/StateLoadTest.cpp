// A state is applied whole or not at all: damaged values, texts that do not parse and
// renamed items change nothing and say why; numbers beyond a range are clipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ObjectsGroup.h"

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;
using Objects::CCaptureParam;

struct CTwoParameters {
  CCaptureParam a, b;
  std::vector<std::unique_ptr<Runtime::CDynamicObject>> objects;
  CObjectsGroup group;  // goes before the objects it holds
  CTwoParameters() {
    for (CCaptureParam* p : {&a, &b}) {
      p->GetInfoObject().SetMin(0);
      p->GetInfoObject().SetMax(10);
    }
    a.GetInfoObject().SetDefaultValue(1);
    b.GetInfoObject().SetDefaultValue(2);
    a.SetValue(5);
    b.SetValue(6);
    const CCaptureSerializerBuilder builder;
    objects.emplace_back(builder.BuildParamSerializer(&a, 0));
    objects.emplace_back(builder.BuildParamSerializer(&b, 0));
    EXPECT_TRUE(group.Add("a", objects[0].get()));
    EXPECT_TRUE(group.Add("b", objects[1].get()));
  }
};

TEST(StateLoad, DamagedStatesChangeNothingAndSayWhy) {
  const struct {
    const char* text;
    bool applied;
    double a, b;
    const char* why;  // a part of the reason
  } cases[] = {
      {"<Preset a=\"3\" b=\"4\"/>", true, 3, 4, ""},
      {"<Preset a=\"3\"/>", true, 3, 2, ""},  // saved before b existed: its default
      {"<Preset a=\"abc\" b=\"4\"/>", false, 5, 6, "\"a\""},
      {"<Preset a=\"3\" b=\"abc\"/>", false, 5, 6, "\"b\""},
      {"<Preset a=\"nan\" b=\"4\"/>", false, 5, 6, "\"a\""},
      {"<Preset a=\"3\" b=\"4\"/>junk", false, 5, 6, "not a valid document"},
      {"<Preset a=\"3\" b=\"4\"/><Preset/>", false, 5, 6, "second root"},
      {"<Preset a=\"3\" b=\"4\"", false, 5, 6, "not a valid document"},
      {"<Preset a=\"3\" c=\"4\"/>", false, 5, 6, "\"c\""},
      // Beyond the number range: infinity, then clipped to the parameter's range.
      {"<Preset a=\"1e5000\" b=\"-1e99999\"/>", true, 10, 0, ""},
  };
  for (const auto& c : cases) {
    CTwoParameters model;
    Core::CCharString why;
    EXPECT_EQ(LoadGroupContent(c.text, SIZE_MAX, model.group, nullptr, nullptr, &why), c.applied) << c.text;
    EXPECT_EQ(model.a.GetValue(), c.a) << c.text;
    EXPECT_EQ(model.b.GetValue(), c.b) << c.text;
    EXPECT_NE(std::string(why.CStr()).find(c.why), std::string::npos) << c.text << ": " << why.CStr();
    EXPECT_EQ(why.IsEmpty(), c.applied) << c.text;
  }
}

}  // namespace
