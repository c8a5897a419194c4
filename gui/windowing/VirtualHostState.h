// What the virtual children of one real window share inside the window layer: the host's
// back buffer, damage and input state, and the lookups that the tree, the painting and the
// input routing all use. Not for use outside gui/windowing.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/Geometry2D.h"
#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::GUI::VirtualTree {

struct HostState {
  cairo_surface_t* buffer = nullptr;
  cairo_region_t* damage = cairo_region_create();
  cairo_region_t* exposed = cairo_region_create();
  Core::C2DRectangle lastRendered;
  NativeHandle focus = 0, capture = 0, hover = 0;
  // The real window lost the X focus; the virtual focus stays and returns with it.
  bool focusAway = false;
  NativeHandle pressWindow = 0;
  std::uint32_t pressMessage = 0;
  std::int64_t pressTime = 0;
  Core::C2DPoint pressAt;
  bool painting = false;
  bool scheduled = false;

  HostState() = default;
  HostState(const HostState&) = delete;
  HostState& operator=(const HostState&) = delete;
  ~HostState() {
    if (buffer != nullptr) cairo_surface_destroy(buffer);
    cairo_region_destroy(damage);
    cairo_region_destroy(exposed);
  }
};

// The hosts, by real window (or virtual root).
std::unordered_map<NativeHandle, std::unique_ptr<HostState>>& Hosts();
HostState* FindHost(NativeHandle root);
HostState& GetHost(NativeHandle root);
// A virtual window's entry; null for real windows and unknown handles.
NativeWindowRecord* FindVirtual(NativeHandle handle);
bool IsAlive(NativeHandle handle);
inline bool IsShownEntry(const NativeWindowRecord& r) { return (r.style & Style::Visible) != 0; }
// The size of the root's picture: a virtual root's bounds, a real window's client size.
Core::C2DSize RootSize(NativeHandle root);

// Adds the rectangle (root coordinates) to the root's damage and schedules its paint
// (VirtualPainting.cpp).
void DamageRoot(NativeHandle root, const Core::C2DRectangle& rect);

}  // namespace Wexel::GUI::VirtualTree
