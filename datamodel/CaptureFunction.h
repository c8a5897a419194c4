// Live curves and surfaces: the value is a function object held as an owned clone (or
// adopted as given). Setting the object already held changes nothing; any other
// object, even one computing the same function, is a change.
#pragma once

#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::DataModel::Objects {

using TCaptureCurveBase = TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider>;
using TSTCaptureCurveBase = TCaptureObject<IConstCurveInfo, CCurveInfo, Core::CEventProvider>;
using TCaptureSurfaceBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider>;
using TSTCaptureSurfaceBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Core::CEventProvider>;

// Starts with an owned copy of the identity function.
class CMTCaptureCurve : public virtual TCaptureCurveBase {
 public:
  explicit CMTCaptureCurve(Core::ILock* lock = nullptr);

  // Adopts function (ownership 1 = owned) without cloning it.
  void SetOwnedValue(const Math::IFunction* function, int ownership);
};

// Adopts the given function with its ownership flag; without one, an owned copy of
// the identity function.
class CCaptureCurve : public virtual TSTCaptureCurveBase {
 public:
  explicit CCaptureCurve(const Math::IFunction* function = nullptr, int ownership = 1);

  void SetOwnedValue(const Math::IFunction* function, int ownership) {
    m_value.SetOwnedValue(function, ownership);
  }
};

// Starts with a copy of the description's default.
class CMTCaptureSurface : public virtual TCaptureSurfaceBase {
 public:
  explicit CMTCaptureSurface(Core::ILock* lock = nullptr) : TCaptureSurfaceBase(lock) {}

  void SetOwnedValue(const Math::IBinaryFunction* function, int ownership);
};

// Adopts the given function with its ownership flag; without one, a copy of the
// description's default.
class CCaptureSurface : public virtual TSTCaptureSurfaceBase {
 public:
  explicit CCaptureSurface(const Math::IBinaryFunction* function = nullptr, int ownership = 1);

  void SetOwnedValue(const Math::IBinaryFunction* function, int ownership) {
    m_value.SetOwnedValue(function, ownership);
  }
};

}  // namespace Wexel::DataModel::Objects
