// The vocoder engine's block list makes the settings record and its clamps: walked row by row at
// run time, each setting starts at its listed value, its rule holds it to its range and leaves
// every other setting alone, and the rows the engine does not read have no field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "product/engines/include/DspEngineInterface.h"
#include "product/engines/vocoder/DspEngine.h"
#include "tests/product/engines/RecordRowsTestSupport.h"

using Qor::Engines::DspBlockSettings;
using Qor::Engines::DspBlockValues;
using Qor::Engines::ReadBlockSettings;

namespace {

using namespace RecordRows;

struct Row {
  std::string name;
  std::string rule;
  double initial, lowest, highest;
  Field setting;
  Field value;
};

#define ROW_FIELDS_Unread(name) \
  Field{}, Field {}
#define ROW_FIELDS_Block(name) \
  Field{}, Field {}
#define ROW_FIELDS_Limit(name) \
  RECORD_ROWS_FIELD(DspBlockSettings, name), RECORD_ROWS_FIELD(DspBlockValues, name)
#define ROW_FIELDS_Index ROW_FIELDS_Limit
#define ROW_FIELDS_Switch ROW_FIELDS_Limit
#define ROW_FIELDS_Code ROW_FIELDS_Limit
#define ROW_FIELDS_Plain ROW_FIELDS_Limit
#define LIST_ROW(type, name, rule, initial, lowest, highest) \
  Row{#name, #rule, NumberOf(initial), double(lowest), double(highest), ROW_FIELDS_##rule(name)},
const std::vector<Row> kRows = {QOR_DSP_BLOCK_ARGUMENTS(LIST_ROW)};
// Gone before the next test file of this executable's group.
#undef LIST_ROW
#undef ROW_FIELDS_Plain
#undef ROW_FIELDS_Code
#undef ROW_FIELDS_Switch
#undef ROW_FIELDS_Index
#undef ROW_FIELDS_Limit
#undef ROW_FIELDS_Block
#undef ROW_FIELDS_Unread

// What the row's rule makes of x.
double Expected(const Row& row, double x) {
  if (row.rule == "Limit") return std::clamp(std::isfinite(x) ? x : 0.0, row.lowest, row.highest);
  if (row.rule == "Index") return std::clamp(x, row.lowest, row.highest);
  if (row.rule == "Switch") return x != 0 ? 1 : 0;
  if (row.rule == "Code") return std::isfinite(x) ? x : 0.0;
  return x;
}

}  // namespace

TEST(DspBlockList, RowsMakeTheFlatEntryAndTheRecord) {
  // The flat entry takes one argument per row and then the handle.
  using Entry = decltype(&Qor::Engines::DspEngineProcess);
  auto count = []<class R, class... A>(R (*)(A...) noexcept) { return sizeof...(A); };
  EXPECT_EQ(count(Entry{}), kRows.size() + 1);
  std::size_t fields = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const bool read = row.rule != "Unread" && row.rule != "Block";
    EXPECT_EQ(row.setting.offset >= 0, read);
    fields += read;
    if (!read) continue;
    EXPECT_EQ(row.value.kind, row.rule == "Switch" ? Kind::kBool : row.setting.kind);
    if (row.rule != "Plain" && row.rule != "Code") {
      EXPECT_LT(row.lowest, row.highest);
    }
  }
  EXPECT_EQ(fields, 31u);
}

TEST(DspBlockList, EachRuleHoldsItsSettingAndNoOther) {
  const DspBlockSettings initial;
  const DspBlockValues initialValues = ReadBlockSettings(initial);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Row& row : kRows) {
    if (row.setting.offset < 0) continue;
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(Same(Read(&initial, row.setting), row.initial));
    const bool isFloat = row.setting.kind == Kind::kFloat;
    std::vector<double> inputs = {row.lowest - 1000, row.highest + 1000, (row.lowest + row.highest) / 2, 0,
                                  7};
    if (isFloat) inputs.insert(inputs.end(), {nan, inf, -inf});
    if (row.setting.kind == Kind::kPointer) inputs = {0, 4096};
    for (double x : inputs) {
      DspBlockSettings s = initial;
      Write(&s, row.setting, x);
      const double given = Read(&s, row.setting);
      const DspBlockValues v = ReadBlockSettings(s);
      EXPECT_TRUE(Same(Read(&v, row.value), Expected(row, given))) << "from " << given;
      for (const Row& other : kRows) {
        if (&other == &row || other.value.offset < 0) continue;
        EXPECT_TRUE(Same(Read(&v, other.value), Read(&initialValues, other.value)))
            << "touches " << other.name;
      }
    }
  }
}
