// The texts of a control's range ends on the setup pages: the control's own texts, with its
// unit after a number only, and typed texts read back with or without the unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "datamodel/ParamInfo.h"
#include "plugin/gui/MIDICCSettingsPane.h"

namespace Wexel::Audio::Plugin {
namespace {

using DataModel::Objects::CParamInfo;

// A cutoff's texts: "OFF" from 22000 up, a number below.
class COffAbove : public DataModel::Objects::IParamValueToText {
 public:
  void ValueToText(double value, char** text) const override {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, value >= 22000 ? "OFF" : "%.2f", value);
    *text = new char[std::strlen(buffer) + 1];
    std::strcpy(*text, buffer);
  }
  bool TextToValue(const char* text, double* value) const override {
    if (std::strcmp(text, "OFF") == 0) return *value = 22050, true;
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == 0;
  }
  IParamValueToText* Clone() const override { return new COffAbove(); }
};

std::string Text(const CParamInfo& info, double value) {
  char* text = nullptr;
  info.GetValueToText()->ValueToText(value, &text);
  const std::string result = text ? text : "";
  delete[] text;
  return result;
}

TEST(RangeEndText, TheUnitFollowsNumbersOnlyAndTypedTextsReadBack) {
  CParamInfo cutoff(DataModel::kReal, 20, 22050, 22050, "FILTER CUTOFF FREQ", "Hz", "", new COffAbove());
  const CParamInfo min = RangeEndInfo(cutoff, true), max = RangeEndInfo(cutoff, false);
  EXPECT_DOUBLE_EQ(min.GetDefaultValue(), 20);
  EXPECT_DOUBLE_EQ(max.GetDefaultValue(), 22050);
  EXPECT_STREQ(max.GetUnit() ? max.GetUnit() : "", "") << "the unit is in the texts";
  EXPECT_EQ(Text(max, 22050), "OFF");
  EXPECT_EQ(Text(min, 1000), "1000.00 Hz");
  EXPECT_EQ(Text(min, -3), "-3.00 Hz");
  double value = 0;
  for (const char* typed : {"440.00 Hz", "440"}) {
    EXPECT_TRUE(max.GetValueToText()->TextToValue(typed, &value)) << typed;
    EXPECT_DOUBLE_EQ(value, 440) << typed;
  }
  EXPECT_TRUE(max.GetValueToText()->TextToValue("OFF", &value));
  EXPECT_DOUBLE_EQ(value, 22050);

  // Without texts of its own or a unit, the plain number.
  CParamInfo plain(DataModel::kInteger, 0, 3, 3, "ALGORITHM", "", "", nullptr);
  EXPECT_EQ(Text(RangeEndInfo(plain, true), 2), "2");
  const std::unique_ptr<DataModel::Objects::IParamValueToText> copy(max.GetValueToText()->Clone());
  char* text = nullptr;
  copy->ValueToText(100, &text);
  EXPECT_STREQ(text, "100.00 Hz");
  delete[] text;
}

}  // namespace
}  // namespace Wexel::Audio::Plugin
