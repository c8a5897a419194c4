/*
 * Wraps one owned cairo region and converts between its integer rectangles and the framework's.
 * Intersect and Offset change the region in place, while the queries leave it as it was.
 */
#include "gui/graphics/surface/Region.h"

#include <algorithm>

namespace Wexel::Graphics {

namespace {

// A negative width or height becomes 0, so such a rectangle is empty and intersecting with it
// empties the region.
cairo_rectangle_int_t ToCairo(const Core::C2DRectangle& r) {
  return {r.x, r.y, std::max(r.width, 0), std::max(r.height, 0)};
}

Core::C2DRectangle& Bounds(const cairo_region_t* region, Core::C2DRectangle& out) {
  cairo_rectangle_int_t e{0, 0, 0, 0};
  // The zeros set above stand for a null or empty region.
  if (region && !cairo_region_is_empty(region)) cairo_region_get_extents(region, &e);
  out.Set(e.x, e.y, e.width, e.height);
  return out;
}

}  // namespace

CSimple2DRegion::CSimple2DRegion(const Core::C2DRectangle& rect) {
  const cairo_rectangle_int_t r = ToCairo(rect);
  m_region = cairo_region_create_rectangle(&r);
}

CSimple2DRegion::~CSimple2DRegion() { cairo_region_destroy(m_region); }

Core::C2DRectangle& CSimple2DRegion::GetBounds(Core::C2DRectangle& out) const {
  return Bounds(m_region, out);
}

bool CSimple2DRegion::IsEmpty() const {
  Core::C2DRectangle b;
  GetBounds(b);
  return b.width == 0 || b.height == 0;
}

// The copy goes to the constructor that takes ownership, so the two objects share nothing.
ISimple2DRegion* CSimple2DRegion::Clone() const { return new CSimple2DRegion(cairo_region_copy(m_region)); }

void CSimple2DRegion::Intersect(const Core::C2DRectangle& rect) {
  const cairo_rectangle_int_t r = ToCairo(rect);
  cairo_region_intersect_rectangle(m_region, &r);
}

void CSimple2DRegion::Offset(const Core::C2DVector& v) { cairo_region_translate(m_region, v.x, v.y); }

Core::C2DRectangle& CSimple2DRegion::GetIntersectionBounds(Core::C2DRectangle& out,
                                                           const Core::C2DRectangle& rect) const {
  // Cairo intersects in place, so the work is done on a copy to keep this region unchanged.
  cairo_region_t* copy = cairo_region_copy(m_region);
  const cairo_rectangle_int_t r = ToCairo(rect);
  cairo_region_intersect_rectangle(copy, &r);
  Bounds(copy, out);
  cairo_region_destroy(copy);
  return out;
}

}  // namespace Wexel::Graphics
