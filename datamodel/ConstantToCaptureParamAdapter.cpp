#include "datamodel/ConstantToCaptureParamAdapter.h"

#include "math/Constant.h"

namespace Wexel::DataModel::Objects {

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(Math::IConstant* constant, int ownership) {
  if (constant) {
    m_constant.SetObject(constant, ownership);
  } else {
    m_constant.SetObject(new Math::CConstant(0), 1);
  }
}

char* CConstantToCaptureParamAdapter::GetValueAsText() const {
  return TCaptureKind<IConstParamInfo>::ValueAsText(m_info, GetValue());
}

}  // namespace Wexel::DataModel::Objects
