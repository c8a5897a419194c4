// Helpers of the link, connection and animation tests.
#pragma once

#include <memory>

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamInfo.h"

namespace DataModelTest {

// A single-threaded parameter with a real range, set to value.
inline std::unique_ptr<Wexel::DataModel::Objects::CCaptureParam> MakeParam(double min, double max, double value,
                                                                          const char* name = "P") {
  using namespace Wexel::DataModel;
  auto param = std::make_unique<Objects::CCaptureParam>();
  param->GetInfoObject().CopyFrom(
      static_cast<const IConstParamInfo&>(Objects::CParamInfo(kReal, min, max, min, name, nullptr)));
  param->SetValue(value);
  return param;
}

// Sets a new range on a parameter's description (notifies its change events).
inline void SetRange(Wexel::DataModel::Objects::CCaptureParam& param, double min, double max) {
  using namespace Wexel::DataModel;
  param.GetInfoObject().CopyFrom(
      static_cast<const IConstParamInfo&>(Objects::CParamInfo(kReal, min, max, min, "P", nullptr)));
}

}  // namespace DataModelTest
