// Integer pixel geometry shared by windows, widgets, layout and drawing code.
#pragma once

#include <algorithm>

namespace Wexel::Core {

struct C2DPoint {
  constexpr C2DPoint() noexcept = default;
  constexpr C2DPoint(int px, int py) noexcept : x(px), y(py) {}
  int x = 0;
  int y = 0;
};

struct C2DVector {
  constexpr C2DVector() noexcept = default;
  constexpr C2DVector(int px, int py) noexcept : x(px), y(py) {}
  int x = 0;
  int y = 0;
};

struct C2DSize {
  constexpr C2DSize() noexcept = default;
  constexpr C2DSize(int w, int h) noexcept : width(w), height(h) {}
  int width = 0;
  int height = 0;
};

constexpr C2DPoint& operator+=(C2DPoint& p, const C2DPoint& q) noexcept {
  p.x += q.x;
  p.y += q.y;
  return p;
}
constexpr C2DPoint& operator+=(C2DPoint& p, const C2DVector& v) noexcept {
  p.x += v.x;
  p.y += v.y;
  return p;
}
constexpr C2DPoint operator-(const C2DPoint& p) noexcept { return {-p.x, -p.y}; }
constexpr C2DVector operator-(const C2DVector& v) noexcept { return {-v.x, -v.y}; }
constexpr bool operator==(const C2DPoint& a, const C2DPoint& b) noexcept { return a.x == b.x && a.y == b.y; }
constexpr bool operator==(const C2DVector& a, const C2DVector& b) noexcept {
  return a.x == b.x && a.y == b.y;
}
constexpr bool operator==(const C2DSize& a, const C2DSize& b) noexcept {
  return a.width == b.width && a.height == b.height;
}

// The pixels x .. x + width - 1 by y .. y + height - 1; right and bottom edges are
// exclusive, and a width or height of 0 or less is empty.
struct C2DRectangle {
  constexpr C2DRectangle() noexcept = default;
  constexpr C2DRectangle(int px, int py, int w, int h) noexcept : x(px), y(py), width(w), height(h) {}
  constexpr C2DRectangle(const C2DPoint& position, const C2DSize& size) noexcept
      : x(position.x), y(position.y), width(size.width), height(size.height) {}

  // Both corners lie inside the rectangle.
  static constexpr C2DRectangle FromCorners(const C2DPoint& topLeft, const C2DPoint& bottomRight) noexcept {
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x + 1, bottomRight.y - topLeft.y + 1};
  }

  constexpr void Set(int px, int py, int w, int h) noexcept {
    x = px;
    y = py;
    width = w;
    height = h;
  }

  constexpr C2DPoint GetPosition() const noexcept { return {x, y}; }
  constexpr C2DSize GetSize() const noexcept { return {width, height}; }
  constexpr bool IsEmpty() const noexcept { return width <= 0 || height <= 0; }

  // Makes width and height non-negative, covering the same pixels.
  constexpr void Normalize() noexcept {
    if (width < 0) {
      x += width;
      width = -width;
    }
    if (height < 0) {
      y += height;
      height = -height;
    }
  }

  // Removes the part that covering covers, when what remains is still one rectangle;
  // otherwise the rectangle stays as it is.
  constexpr void Subtract(const C2DRectangle& covering) noexcept;

  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

constexpr bool operator==(const C2DRectangle& a, const C2DRectangle& b) noexcept {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Rectangles that do not overlap give an empty rectangle at the larger position.
constexpr void Intersect(C2DRectangle& out, const C2DRectangle& a, const C2DRectangle& b) noexcept {
  const int x = std::max(a.x, b.x);
  const int y = std::max(a.y, b.y);
  const int w = std::min(a.x + a.width, b.x + b.width) - x;
  const int h = std::min(a.y + a.height, b.y + b.height) - y;
  out.Set(x, y, std::max(w, 0), std::max(h, 0));
}

constexpr void C2DRectangle::Subtract(const C2DRectangle& o) noexcept {
  // Cuts one axis: position/extent of this rectangle against the covering one.
  auto cut = [](int& rPos, int& rLen, int oPos, int oLen) {
    if (rPos < oPos) {
      if (oPos + oLen >= rPos + rLen && rPos + rLen - oPos > 0) rLen = oPos - rPos;
    } else {
      const int d = oPos + oLen - rPos;
      if (d > 0) {
        rLen -= d;
        rPos = oPos + oLen;
      }
    }
  };
  if (o.x <= x && o.x + o.width >= x + width)
    cut(y, height, o.y, o.height);
  else if (o.y <= y && o.y + o.height >= y + height)
    cut(x, width, o.x, o.width);
  width = std::max(width, 0);
  height = std::max(height, 0);
}

// Fractional factors of the layout code.
struct C2DDoublePair {
  constexpr C2DDoublePair() noexcept = default;
  constexpr C2DDoublePair(double px, double py) noexcept : x(px), y(py) {}
  double x = 0;
  double y = 0;
};

}  // namespace Wexel::Core
