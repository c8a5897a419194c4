// A rectangle-based region for update areas.
#pragma once

#include <cairo.h>

#include "core/Geometry2D.h"

namespace Wexel::Graphics {

class ISimple2DRegion {
 public:
  // (left, top, right - left, bottom - top); (0, 0, 0, 0) for an empty region.
  virtual Core::C2DRectangle& GetBounds(Core::C2DRectangle& out) const = 0;
  virtual bool IsEmpty() const = 0;
  virtual ISimple2DRegion* Clone() const = 0;
  virtual void Intersect(const Core::C2DRectangle& rect) = 0;
  virtual void Offset(const Core::C2DVector& offset) = 0;
  // The bounds of the intersection; the region is unchanged.
  virtual Core::C2DRectangle& GetIntersectionBounds(Core::C2DRectangle& out,
                                                    const Core::C2DRectangle& rect) const = 0;
  virtual ~ISimple2DRegion() = default;
};

class CSimple2DRegion : public ISimple2DRegion {
 public:
  explicit CSimple2DRegion(const Core::C2DRectangle& rect);
  // Takes over the region.
  explicit CSimple2DRegion(cairo_region_t* region) noexcept : m_region(region) {}
  CSimple2DRegion(const CSimple2DRegion&) = delete;
  CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;
  ~CSimple2DRegion() override;

  Core::C2DRectangle& GetBounds(Core::C2DRectangle& out) const override;
  bool IsEmpty() const override;
  ISimple2DRegion* Clone() const override;
  void Intersect(const Core::C2DRectangle& rect) override;
  void Offset(const Core::C2DVector& offset) override;
  Core::C2DRectangle& GetIntersectionBounds(Core::C2DRectangle& out,
                                            const Core::C2DRectangle& rect) const override;
  cairo_region_t* GetHandle() const noexcept { return m_region; }

 private:
  cairo_region_t* m_region;
};

}  // namespace Wexel::Graphics
