// Offscreen buffers that widgets draw into. An offscreen is a 32-bit image: there are no
// device-dependent bitmaps here.
#pragma once

#include "core/DynamicObject.h"
#include "core/Geometry2D.h"
#include "gui/graphics/surface/NativeObjects.h"
#include "gui/graphics/surface/SharedHandle.h"

namespace Wexel::Graphics {

class IDrawSurface;

class IOffscreen {
 public:
  virtual NativeBitmap* GetHandle() const = 0;
  virtual NativeBitmap* GetHandle() = 0;
  virtual Core::C2DSize GetSize() const = 0;
  // A new drawing surface over the buffer, owned by the caller; the context object plays
  // no part.
  virtual IDrawSurface* CreateDrawSurface(Runtime::IDynamicObject* context) const = 0;
  virtual ~IOffscreen() = default;
};

class COffscreen : public virtual IOffscreen {
 public:
  explicit COffscreen(NativeBitmap* handle = nullptr);
  COffscreen(const COffscreen&) = delete;
  COffscreen& operator=(const COffscreen&) = delete;
  ~COffscreen() override;

  NativeBitmap* GetHandle() const override;
  NativeBitmap* GetHandle() override;
  Core::C2DSize GetSize() const override;
  IDrawSurface* CreateDrawSurface(Runtime::IDynamicObject* context) const override;

 protected:
  CSharedHandle* m_record;
};

class CDDBOffscreen : public COffscreen {
 public:
  // No buffer when width or height is 0.
  CDDBOffscreen(const Core::C2DSize& size, Runtime::IDynamicObject* context);
};

}  // namespace Wexel::Graphics
