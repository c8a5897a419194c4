// The synthesizer's parameter list makes the parameter record and its clamps: a record starts
// from the listed values, each value with a range is clamped to that range and no other
// (a float that is not a number takes the lowest), and each value without one passes as given.
// The rows are walked in a loop at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "product/engines/synth/SynthEngine.h"
#include "tests/product/engines/RecordRowsTestSupport.h"

using Qor::Synth::ClampedParameters;
using Qor::Synth::SynthParameters;
using namespace RecordRows;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthParameterListTest {

namespace {

struct Row {
  int number;
  std::string name;
  double initial, lowest, highest;
  Field field;
};

#define LIST_ROW(number, type, name, initial, lowest, highest) \
  Row{number,         #name,           double(initial),        \
      double(lowest), double(highest), RECORD_ROWS_FIELD(SynthParameters, name)},
const std::vector<Row> kRows = {QOR_SYNTH_PARAMETERS(LIST_ROW)};
#undef LIST_ROW

}  // namespace

TEST(SynthParameterList, RowsMakeTheRecordAndItsClamps) {
  static_assert(std::is_trivially_copyable_v<SynthParameters>);
  const SynthParameters initial;
  const SynthParameters clampedInitial = ClampedParameters(initial);
  EXPECT_EQ(std::memcmp(&initial, &clampedInitial, sizeof initial), 0)
      << "the listed values are within their ranges";
  int ranged = 0;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const Row& row = kRows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.number, int(i) + 1);
    EXPECT_EQ(Read(&initial, row.field), row.initial);
    const bool hasRange = row.lowest < row.highest;
    ranged += hasRange;
    std::vector<double> outside = {row.highest + 1000, row.lowest - 1000};
    if (row.field.kind == Kind::kFloat) outside.push_back(std::numeric_limits<double>::quiet_NaN());
    for (double x : outside) {
      SynthParameters v = initial;
      Write(&v, row.field, x);
      const double given = Read(&v, row.field);
      const SynthParameters c = ClampedParameters(v);
      const double want = !hasRange           ? given
                          : std::isnan(given) ? row.lowest
                                              : std::clamp(given, row.lowest, row.highest);
      EXPECT_TRUE(Same(Read(&c, row.field), want)) << "from " << given;
      for (const Row& other : kRows) {
        if (&other == &row) continue;
        EXPECT_TRUE(Same(Read(&c, other.field), other.initial)) << "touches " << other.name;
      }
    }
  }
  EXPECT_EQ(kRows.size(), 101u);
  EXPECT_EQ(ranged, 94);
}
}  // namespace synthParameterListTest
