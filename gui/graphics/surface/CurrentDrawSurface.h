// The current drawing surface: the surface of the skin canvas whose draw script runs.
// Script drawing contexts borrow it; one plain value per thread, no lock.
#pragma once

#include <cstdint>

namespace Wexel::Graphics {

class IDrawSurface;

IDrawSurface* GetCurrentDrawSurface() noexcept;
// Stores the surface (null allowed) and returns the previous one.
IDrawSurface* ExchangeCurrentDrawSurface(IDrawSurface* surface) noexcept;
// Changes with every exchange, so a borrower can tell that the draw it borrowed
// from has ended even when the same surface is current again.
std::uint64_t GetCurrentDrawSerial() noexcept;

// Makes a surface current for one draw and puts the previous one back.
class CCurrentDrawSurfaceScope {
 public:
  explicit CCurrentDrawSurfaceScope(IDrawSurface* surface) noexcept
      : m_previous(ExchangeCurrentDrawSurface(surface)) {}
  CCurrentDrawSurfaceScope(const CCurrentDrawSurfaceScope&) = delete;
  CCurrentDrawSurfaceScope& operator=(const CCurrentDrawSurfaceScope&) = delete;
  ~CCurrentDrawSurfaceScope() { ExchangeCurrentDrawSurface(m_previous); }

 private:
  IDrawSurface* m_previous;
};

}  // namespace Wexel::Graphics
