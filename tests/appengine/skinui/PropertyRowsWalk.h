// Walks a table of published property rows: each row referred to alone builds exactly its
// object, described as the row says, reading what is written to its target.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "appengine/skinui/attributes/WidgetProperties.h"
#include "datamodel/CaptureParam.h"

namespace SkinUITest {

// A value inside the row's range that differs from most defaults.
inline double Probe(double min, double max) { return max <= 100 ? max : min + 7; }

template <class T>
void WalkRows(const std::vector<Wexel::AppEngine::SkinUI::TPropertyRow<T>>& rows, const std::string& element,
              const std::function<bool(const std::string&)>& load,
              const std::function<Wexel::DataModel::IConstCaptureParam*(const std::string&)>& read,
              const std::function<Wexel::DataModel::ICaptureParam*(const std::string&)>& write,
              const std::function<bool(const std::string&)>& has) {
  for (const auto& row : rows) {
    const std::string name = std::string("panel.") + row.name;
    SCOPED_TRACE(name);
    ASSERT_TRUE(load("<COLOR_WIDGET refers=\"" + name + "\"/>" + element));
    for (const auto& other : rows) {
      if (&other != &row) {
        EXPECT_FALSE(has(std::string("panel.") + other.name)) << other.name;
      }
    }
    if (row.kind == Wexel::AppEngine::SkinUI::EPropertyKind::kAction) {
      EXPECT_TRUE(has(name));
      continue;
    }
    Wexel::DataModel::IConstCaptureParam* param = read(name);
    ASSERT_NE(param, nullptr);
    const Wexel::DataModel::IConstParamInfo& info = param->GetInfo();
    EXPECT_STREQ(info.GetName(), row.displayName ? row.displayName : name.c_str());
    EXPECT_EQ(info.GetType(), row.type);
    // Rows that follow the layout have moved on since the load built them.
    if (!row.events) {
      EXPECT_EQ(info.GetDefaultValue(), param->GetValue()) << "the current value is the default";
    }
    if (row.kind == Wexel::AppEngine::SkinUI::EPropertyKind::kReadOnlyParam) {
      EXPECT_EQ(write(name), nullptr);
      continue;
    }
    Wexel::DataModel::ICaptureParam* writable = write(name);
    ASSERT_NE(writable, nullptr);
    const double probe = Probe(info.GetMin(), info.GetMax());
    writable->SetValue(probe);
    EXPECT_EQ(writable->GetValue(), probe) << "reading follows what was written to the target";
  }
}

}  // namespace SkinUITest
