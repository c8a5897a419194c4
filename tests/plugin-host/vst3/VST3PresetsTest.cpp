/*
 * Checks how CVST3Presets turns the program list of a controller's root unit into presets and how
 * loading one reaches both the plug-in and the host. One fake object plays edit controller, unit
 * info and component handler, so Build gets it twice and the calls in both directions land in one
 * ordered log. Its constructor arguments set the number of programs, whether a program change
 * parameter exists and which list the root unit names. The tests build from such objects and
 * compare the presets' values, names and count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin-host/vst3/VST3Presets.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Wexel::Audio::VST3Host;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// An array parameter decays to a pointer, so the size has to come from the type; sizeof(a) would
// compare only a pointer's worth of bytes.
bool Same(const TUID a, const TUID b) { return std::memcmp(a, b, sizeof(TUID)) == 0; }

// A controller whose first parameter changes the root unit's programs ("Program 0", ...).
class CProgramsController final : public IEditController, public IUnitInfo, public IComponentHandler {
 public:
  // The default list ID 7 matches the second list in getProgramListInfo, the one that holds the
  // given number of programs.
  CProgramsController(int32 programs, bool programChange = true, ProgramListID listId = 7)
      : m_programs(programs), m_programChange(programChange), m_listId(listId) {}
  // Only the unit info can be queried. The cast matters because each base has its own address
  // inside the object. The handler role is not offered here, so it has to reach the presets as an
  // argument of Build.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    *obj = Same(iid, IUnitInfo::iid) ? static_cast<IUnitInfo*>(this) : nullptr;
    return *obj ? kResultOk : kNoInterface;
  }
  // The tests keep these objects on the stack, so the counts are constant and release never
  // deletes.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }
  tresult PLUGIN_API setComponentState(IBStream*) override { return kResultOk; }
  tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
  tresult PLUGIN_API getState(IBStream*) override { return kResultOk; }
  int32 PLUGIN_API getParameterCount() override { return 2; }
  // The IDs are 40 and 41, unlike the indexes 0 and 1, so passing an index where an ID belongs
  // would show in the log. Without a program change both parameters are merely automatable.
  tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override {
    info = ParameterInfo{};
    info.id = ParamID(40 + index);
    info.flags =
        index == 0 && m_programChange ? ParameterInfo::kIsProgramChange : ParameterInfo::kCanAutomate;
    return kResultOk;
  }
  tresult PLUGIN_API getParamStringByValue(ParamID, ParamValue, String128) override { return kResultFalse; }
  tresult PLUGIN_API getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
  ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue v) override { return v; }
  ParamValue PLUGIN_API getParamNormalized(ParamID) override { return 0; }
  // std::to_string prints six decimals, so 0.75 is logged as "0.750000".
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override {
    calls.push_back("set " + std::to_string(id) + " " + std::to_string(value));
    return kResultOk;
  }
  tresult PLUGIN_API setComponentHandler(IComponentHandler*) override { return kResultOk; }
  IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

  int32 PLUGIN_API getUnitCount() override { return 2; }
  // Unit 5 comes first and names list 9, so code that simply took the first unit would end up with
  // the wrong programs.
  tresult PLUGIN_API getUnitInfo(int32 index, UnitInfo& info) override {
    info = UnitInfo{};
    info.id = index == 0 ? 5 : kRootUnitId;  // the root unit is not the first
    info.programListId = index == 0 ? 9 : m_listId;
    return kResultOk;
  }
  int32 PLUGIN_API getProgramListCount() override { return 2; }
  // List 9 has three programs and list 7 the number under test, so five presets can only have come
  // from list 7.
  tresult PLUGIN_API getProgramListInfo(int32 index, ProgramListInfo& info) override {
    info = ProgramListInfo{};
    info.id = index == 0 ? 9 : 7;
    info.programCount = index == 0 ? 3 : m_programs;
    return kResultOk;
  }
  tresult PLUGIN_API getProgramName(ProgramListID, int32 index, String128 name) override {
    const std::string text = "Program " + std::to_string(index);
    // The loop runs up to and including size() so that the terminating zero is copied as well.
    for (std::size_t i = 0; i <= text.size(); ++i) name[i] = TChar(text.c_str()[i]);
    return kResultOk;
  }
  tresult PLUGIN_API getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString, String128) override {
    return kResultFalse;
  }
  tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
  tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override {
    return kResultFalse;
  }
  UnitID PLUGIN_API getSelectedUnit() override { return kRootUnitId; }
  tresult PLUGIN_API selectUnit(UnitID) override { return kResultOk; }
  tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) override {
    return kResultFalse;
  }
  tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

  // The component handler the presets report through.
  tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
  // Logged in the same vector as setParamNormalized, which makes the order of the two calls
  // testable.
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    calls.push_back("perform " + std::to_string(id) + " " + std::to_string(value));
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

  std::vector<std::string> calls;

 private:
  int32 m_programs;
  bool m_programChange;
  ProgramListID m_listId;
};

std::vector<double> Values(const CVST3Presets& presets) {
  std::vector<double> values;
  for (int i = 0; i < presets.GetCount(); ++i) values.push_back(presets.Item(i).GetValue());
  return values;
}

}  // namespace

TEST(VST3PresetsTest, TheRootProgramListBecomesThePresets) {
  CProgramsController five(5);
  CVST3Presets presets;
  presets.Build(&five, &five);
  // A preset's value is its index divided by the count less one: with five programs, index 3 gives
  // 3 / 4 = 0.75.
  EXPECT_EQ(Values(presets), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_STREQ(presets.GetAt(4).GetName(), "Program 4");
  ASSERT_TRUE(presets.GetAt(3).Load());
  // Loading sets the controller's parameter first and then reports the edit to the handler, with
  // the same ID and value.
  EXPECT_EQ(five.calls, (std::vector<std::string>{"set 40 0.750000", "perform 40 0.750000"}));
  // With one program the divisor would be zero, so its value has to be plain 0. Building again on
  // the same object also has to replace the five earlier presets.
  CProgramsController one(1);
  presets.Build(&one, &one);
  EXPECT_EQ(Values(presets), std::vector<double>{0});
}

TEST(VST3PresetsTest, WithoutAProgramChangeOrARootListThereAreNoPresets) {
  CVST3Presets presets;
  // noList has the program change parameter, but its root unit names no list. The three programs
  // of unit 5 must not be taken instead.
  CProgramsController noProgramChange(5, false), noList(5, true, kNoProgramListId);
  for (CProgramsController* controller : {&noProgramChange, &noList}) {
    presets.Build(controller, controller);
    EXPECT_EQ(presets.GetCount(), 0);
  }
  // Null pointers are accepted and give an empty list.
  presets.Build(nullptr, nullptr);
  EXPECT_EQ(presets.GetCount(), 0);
}
