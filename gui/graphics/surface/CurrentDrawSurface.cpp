#include "gui/graphics/surface/CurrentDrawSurface.h"

namespace Wexel::Graphics {
namespace {

// Per thread: two skins drawn on two threads never see each other's canvas.
thread_local IDrawSurface* g_current = nullptr;
thread_local std::uint64_t g_serial = 0;

}  // namespace

IDrawSurface* GetCurrentDrawSurface() noexcept { return g_current; }

IDrawSurface* ExchangeCurrentDrawSurface(IDrawSurface* surface) noexcept {
  IDrawSurface* previous = g_current;
  g_current = surface;
  ++g_serial;
  return previous;
}

std::uint64_t GetCurrentDrawSerial() noexcept { return g_serial; }

}  // namespace Wexel::Graphics
