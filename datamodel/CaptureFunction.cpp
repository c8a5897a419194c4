#include "datamodel/CaptureFunction.h"

#include "math/Functions.h"

namespace Wexel::DataModel::Objects {

CMTCaptureCurve::CMTCaptureCurve(Core::ILock* lock) : TCaptureCurveBase(lock) {
  m_value.SetOwnedValue(Math::GetIdentityFunction().Clone(), 1);
}

void CMTCaptureCurve::SetOwnedValue(const Math::IFunction* function, int ownership) {
  COptionalLockScope scope(m_lock);
  m_value.SetOwnedValue(function, ownership);
}

CCaptureCurve::CCaptureCurve(const Math::IFunction* function, int ownership) : TSTCaptureCurveBase(nullptr) {
  if (function) {
    m_value.SetOwnedValue(function, ownership);
  } else {
    m_value.SetOwnedValue(Math::GetIdentityFunction().Clone(), 1);
  }
}

void CMTCaptureSurface::SetOwnedValue(const Math::IBinaryFunction* function, int ownership) {
  COptionalLockScope scope(m_lock);
  m_value.SetOwnedValue(function, ownership);
}

CCaptureSurface::CCaptureSurface(const Math::IBinaryFunction* function, int ownership)
    : TSTCaptureSurfaceBase(nullptr) {
  if (function) m_value.SetOwnedValue(function, ownership);
}

}  // namespace Wexel::DataModel::Objects
