// Painting the virtual children: damage gathered per host, painted at most once a frame into
// the host's back buffer (each window bottom to top through PrintClient), then copied to its
// X window.
#include <algorithm>
#include <vector>

#include "gui/graphics/surface/NativeBridge.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/VirtualHostState.h"
#include "gui/windowing/x11/BackBufferBlit.h"

namespace Wexel::GUI {

using namespace VirtualTree;

namespace {

void RunScheduledPaints();
CFunctionCommand g_paintCommand([] { RunScheduledPaints(); });
// No round came with damage in time: the loop's timer makes one, whose end paints.
CFunctionCommand g_frameCommand([] { CGuiLoop::ForCurrentThread().RunAtRoundEnd(&g_paintCommand); });

// The last paint, on the clock of the loop that ran it.
struct LastPaint {
  std::uint64_t loop = 0;
  std::int64_t at = 0;
};
LastPaint g_lastPaint;

// Damage is painted at the end of the loop's round, so that a host that runs our rounds from
// our descriptors alone sees the pixels at once.
void Schedule(NativeHandle root) {
  GetHost(root).scheduled = true;
  CGuiLoop::ForCurrentThread().RunAtRoundEnd(&g_paintCommand);
}

// At most once a frame, though: damage within a frame of the last paint (each motion of a drag,
// a meter's step) waits for the first round with damage after the frame's time, the next
// motion say, and is painted together then. A round of its own would cost more than the paint
// it saves; a loop timer, which wakes such a host too, makes one when none came half a frame
// later (input at 120 events a second or more needs none).
// What the screen lost (an exposed area, a window never painted) shows the server's
// background until painted: that does not wait.
bool ShowsLostPixels() {
  return std::any_of(Hosts().begin(), Hosts().end(), [](const auto& h) {
    return h.second->scheduled && (h.second->buffer == nullptr || !cairo_region_is_empty(h.second->exposed));
  });
}

void RunScheduledPaints() {
  CGuiLoop& loop = CGuiLoop::ForCurrentThread();
  const std::int64_t now = loop.Now(), since = now - g_lastPaint.at;
  if (g_lastPaint.loop == loop.GetSerial() && since >= 0 && since < kFrameNs && !ShowsLostPixels()) {
    if (!loop.HasTimer(&g_frameCommand))
      loop.RunOnceAt(&g_frameCommand, g_lastPaint.at + kFrameNs + kFrameNs / 2);
    return;
  }
  loop.RemoveTimer(&g_frameCommand);
  g_lastPaint = {loop.GetSerial(), now};
  std::vector<NativeHandle> roots;
  for (auto& [root, host] : Hosts()) {
    if (host->scheduled) roots.push_back(root);
  }
  for (NativeHandle root : roots) {
    if (HostState* host = FindHost(root)) host->scheduled = false;
    UpdateVirtualHost(root);
  }
}

}  // namespace

void VirtualTree::DamageRoot(NativeHandle root, const Core::C2DRectangle& rect) {
  if (rect.width <= 0 || rect.height <= 0) return;
  if (root != 0 && !IsVirtualHandle(root) && FindNativeWindow(root) == nullptr) return;
  HostState& host = GetHost(root);
  const cairo_rectangle_int_t r{rect.x, rect.y, rect.width, rect.height};
  // Damage inside what already waits (a value text changed again before its paint) adds nothing.
  if (cairo_region_contains_rectangle(host.damage, &r) != CAIRO_REGION_OVERLAP_IN)
    cairo_region_union_rectangle(host.damage, &r);
  Schedule(root);
}

namespace {

bool IsClipEmpty(cairo_t* cr) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  return x2 <= x1 || y2 <= y1;
}

bool Holds(const Core::C2DRectangle& outer, const cairo_rectangle_int_t& r) {
  return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
         r.y + r.height <= outer.y + outer.height;
}

// Whether the window alone, or one of its painted descendants, covers the context's clip (area:
// its extents, in the window's coordinates) with opaque pixels. Windows painted through a group
// of less than full opacity let what lies under them show.
bool CoversOpaquely(NativeHandle handle, cairo_t* cr, const cairo_rectangle_int_t& area, bool isRoot) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || r->destroying) return false;
  if (!isRoot && (!r->isVirtual || !IsShownEntry(*r) || r->opacity < 1.0f)) return false;
  cairo_save(cr);
  const Core::C2DRectangle clip{area.x, area.y, area.width, area.height};
  SendToNativeWindow(handle, Message::ExcludeOpaqueArea, reinterpret_cast<std::uintptr_t>(cr),
                     reinterpret_cast<std::intptr_t>(&clip));
  const bool covered = IsClipEmpty(cr);
  cairo_restore(cr);
  if (covered) return true;
  std::vector<NativeHandle> children;
  if (NativeWindowRecord* again = FindNativeWindow(handle)) children = again->children;
  for (NativeHandle child : children) {
    NativeWindowRecord* c = FindNativeWindow(child);
    if (c == nullptr || !Holds(c->bounds, area)) continue;
    const Core::C2DRectangle b = c->bounds;
    cairo_save(cr);
    cairo_translate(cr, b.x, b.y);
    const bool byChild =
        CoversOpaquely(child, cr, {area.x - b.x, area.y - b.y, area.width, area.height}, false);
    cairo_restore(cr);
    if (byChild) return true;
  }
  return false;
}

// The system window colour under everything, unless what the root's tree paints there hides
// every pixel of the clip (the region, extents its bounds).
unsigned long g_colourClears = 0;

void ClearWhatThePaintingLeavesInSight(NativeHandle root, cairo_t* cr, const cairo_region_t* region) {
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(region, &extents);
  if (CoversOpaquely(root, cr, extents, true)) return;
  ++g_colourClears;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
}

// Damaged rectangles far apart are painted apart: one clip around all of them would bring in
// every widget between them. Rectangles are joined while their bounds cover little more than
// they do (bands of one shape, neighbours); a region of many is painted whole.
constexpr long kJoinSlack = 64 * 64;
constexpr int kMostPaintedApart = 16;

struct PaintArea {
  cairo_rectangle_int_t bounds;
  long covered;
};

long AreaOf(const cairo_rectangle_int_t& r) { return long(r.width) * r.height; }

cairo_rectangle_int_t BoundsOf(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

std::vector<PaintArea> PaintAreas(const cairo_region_t* region) {
  const int n = cairo_region_num_rectangles(region);
  if (n > kMostPaintedApart) {
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region, &extents);
    return {{extents, AreaOf(extents)}};
  }
  std::vector<PaintArea> areas;
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    areas.push_back({r, AreaOf(r)});
  }
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < areas.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < areas.size() && !joined; ++j) {
        const cairo_rectangle_int_t both = BoundsOf(areas[i].bounds, areas[j].bounds);
        if (AreaOf(both) > areas[i].covered + areas[j].covered + kJoinSlack) continue;
        areas[i] = {both, areas[i].covered + areas[j].covered};
        areas.erase(areas.begin() + long(j));
        joined = true;
      }
  }
  return areas;
}

// The window, then its shown children bottom first, each clipped to its bounds;
// a translucent window is composed as a group with its opacity.
void PaintWindow(NativeHandle handle, cairo_t* cr, bool isRoot) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  // A real window under a virtual parent draws itself, on top of the buffer's copy.
  if (r == nullptr || r->destroying || (!isRoot && !r->isVirtual)) return;
  if (!isRoot && !IsShownEntry(*r)) return;
  cairo_save(cr);
  if (!isRoot) {
    cairo_translate(cr, r->bounds.x, r->bounds.y);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, r->bounds.width, r->bounds.height);
    cairo_clip(cr);
  }
  if (IsClipEmpty(cr)) {
    cairo_restore(cr);
    return;
  }
  const float opacity = isRoot ? 1.0f : r->opacity;
  if (opacity < 1.0f) cairo_push_group(cr);
  SendToNativeWindow(handle, Message::PrintClient, reinterpret_cast<std::uintptr_t>(cr), 0);
  std::vector<NativeHandle> children;
  if (NativeWindowRecord* again = FindNativeWindow(handle)) children = again->children;
  for (NativeHandle child : children) PaintWindow(child, cr, false);
  if (opacity < 1.0f) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

// Renders the damage into the back buffer; the rendered region, or null.
cairo_region_t* Render(NativeHandle root) {
  HostState* host = FindHost(root);
  const Core::C2DSize size = RootSize(root);
  if (host == nullptr || size.width <= 0 || size.height <= 0) return nullptr;
  if (host->buffer == nullptr || cairo_image_surface_get_width(host->buffer) != size.width ||
      cairo_image_surface_get_height(host->buffer) != size.height) {
    if (host->buffer != nullptr) cairo_surface_destroy(host->buffer);
    host->buffer = CreateBackBuffer(size.width, size.height);
    // Widgets that paint natively reach the buffer as their device context.
    Graphics::AttachWindowDC(host->buffer);
    const cairo_rectangle_int_t all{0, 0, size.width, size.height};
    cairo_region_union_rectangle(host->damage, &all);
  }
  const cairo_rectangle_int_t all{0, 0, size.width, size.height};
  cairo_region_intersect_rectangle(host->damage, &all);
  if (cairo_region_is_empty(host->damage)) return nullptr;
  // What is damaged while this paint runs is painted by the next one.
  cairo_region_t* region = host->damage;
  host->damage = cairo_region_create();
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(region, &extents);
  host->lastRendered = {extents.x, extents.y, extents.width, extents.height};
  host->painting = true;
  AwaitBackBufferRead(host->buffer);
  cairo_surface_t* buffer = cairo_surface_reference(host->buffer);
  cairo_t* cr = cairo_create(buffer);
  // Each damaged pixel is painted once: an area takes what earlier ones left of its bounds.
  cairo_region_t* left = cairo_region_copy(region);
  for (const PaintArea& area : PaintAreas(region)) {
    cairo_region_t* part = cairo_region_create_rectangle(&area.bounds);
    cairo_region_intersect(part, left);
    cairo_region_subtract(left, part);
    if (!cairo_region_is_empty(part)) {
      cairo_save(cr);
      ClipToRegion(cr, part);
      ClearWhatThePaintingLeavesInSight(root, cr, part);
      PaintWindow(root, cr, true);
      cairo_restore(cr);
    }
    cairo_region_destroy(part);
  }
  cairo_region_destroy(left);
  cairo_destroy(cr);
  cairo_surface_flush(buffer);
  cairo_surface_destroy(buffer);
  if (HostState* again = FindHost(root)) again->painting = false;
  return region;
}

void Blit(NativeHandle root, const cairo_region_t* region) {
  HostState* host = FindHost(root);
  if (host == nullptr || host->buffer == nullptr || IsVirtualHandle(root)) return;
  if (!IsNativeWindow(root) || cairo_region_is_empty(region)) return;
  BlitToXWindow(root, host->buffer, region);
}

}  // namespace

// ---------------------------------------------------------------- damage

void InvalidateVirtualArea(NativeHandle handle, const Core::C2DRectangle& rect) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || !CheckWindowThread(*r, "an invalidate")) return;
  const Core::C2DPoint offset = GetOffsetInHost(handle);
  DamageRoot(GetVirtualRoot(handle), {rect.x + offset.x, rect.y + offset.y, rect.width, rect.height});
}

void UpdateVirtualHost(NativeHandle handle) {
  const NativeHandle root = GetVirtualRoot(handle);
  HostState* host = FindHost(root);
  if (host == nullptr || host->painting) return;
  if (NativeWindowRecord* r = FindNativeWindow(root); r != nullptr && r->paintsItself) {
    const bool due = !cairo_region_is_empty(host->damage) || !cairo_region_is_empty(host->exposed);
    cairo_region_destroy(host->damage);
    cairo_region_destroy(host->exposed);
    host->damage = cairo_region_create();
    host->exposed = cairo_region_create();
    if (due && !r->destroying) SendToNativeWindow(root, Message::Paint, 0, 0);
    return;
  }
  cairo_region_t* rendered = Render(root);
  host = FindHost(root);
  if (host == nullptr) {
    if (rendered != nullptr) cairo_region_destroy(rendered);
    return;
  }
  cairo_region_t* copy = host->exposed;
  host->exposed = cairo_region_create();
  if (rendered != nullptr) {
    cairo_region_union(copy, rendered);
    cairo_region_destroy(rendered);
  }
  Blit(root, copy);
  cairo_region_destroy(copy);
}

std::int64_t NextVirtualFrameAt() {
  CGuiLoop& loop = CGuiLoop::ForCurrentThread();
  return g_lastPaint.loop == loop.GetSerial() ? g_lastPaint.at + kFrameNs : 0;
}

bool IsVirtualPaintPending() {
  return std::any_of(Hosts().begin(), Hosts().end(), [](const auto& h) { return h.second->scheduled; });
}

bool HasVirtualHost(NativeHandle real) { return FindHost(real) != nullptr; }

void EnsureVirtualHost(NativeHandle real) {
  if (real == 0 || FindHost(real) != nullptr) return;
  GetHost(real);
  DamageRoot(real, {{0, 0}, RootSize(real)});
}

void ExposeVirtualHost(NativeHandle real, const Core::C2DRectangle& rect) {
  HostState* host = FindHost(real);
  if (host == nullptr) return;
  const cairo_rectangle_int_t r{rect.x, rect.y, rect.width, rect.height};
  cairo_region_union_rectangle(host->exposed, &r);
  Schedule(real);
}

cairo_surface_t* GetVirtualBackBuffer(NativeHandle real) {
  HostState* host = FindHost(GetVirtualRoot(real));
  return host != nullptr ? host->buffer : nullptr;
}

Core::C2DRectangle GetLastRenderedArea(NativeHandle real) {
  HostState* host = FindHost(GetVirtualRoot(real));
  return host != nullptr ? host->lastRendered : Core::C2DRectangle{};
}

unsigned long GetWindowColourClearCount() { return g_colourClears; }

void ForgetVirtualHost(NativeHandle real) {
  Hosts().erase(real);
  // No frame's paint is left waiting when the last window with damage went.
  CGuiLoop* loop = CGuiLoop::Current();
  if (IsVirtualPaintPending() || loop == nullptr) return;
  loop->RemoveTimer(&g_frameCommand);
  loop->CancelRoundEnd(&g_paintCommand);
}

}  // namespace Wexel::GUI
