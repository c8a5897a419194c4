#include "gui/windowing/x11/BackBufferBlit.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI {

// Drawing may leave its path on the context (the *_preserve operations do): each clip starts from
// a new path, or it would take that path in too.
void ClipToRegion(cairo_t* cr, const cairo_region_t* region) {
  cairo_new_path(cr);
  const int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

namespace {

// A back buffer's segment, attached to the server while display is set.
struct SharedSegment {
  XShmSegmentInfo info{};
  Display* display = nullptr;
  // The last copy from it and whether the server may not have read it yet.
  unsigned long lastPut = 0;
  bool putUnread = false;
  // The list of live segments.
  SharedSegment* previous = nullptr;
  SharedSegment* next = nullptr;
};

// What the connection offers, chosen once per connection; the segments it holds.
struct SharedMemoryChoice {
  Display* display = nullptr;
  bool usable = false;
  int completionEvent = -1;
  SharedSegment* segments = nullptr;
};

// Nothing to destroy: buffers may be released while statics go.
SharedMemoryChoice g_shared;
static_assert(std::is_trivially_destructible_v<SharedMemoryChoice>);
bool g_sharedAllowed = true;
unsigned long g_waits = 0, g_sharedCopies = 0;
const cairo_user_data_key_t kSegmentKey{};

// A server elsewhere cannot see our segments, and one reached by TCP may be elsewhere.
bool IsLocalConnection(Display* d) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(ConnectionNumber(d), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

bool SharedMemoryUsable(Display* d) {
  if (g_shared.display != d) {
    g_shared.display = d;
    const bool offered = XShmQueryExtension(d) != 0;
    g_shared.usable = g_sharedAllowed && offered && IsLocalConnection(d);
    // Buffers made before a choice against them may still have their copies' events coming.
    g_shared.completionEvent = offered ? XShmGetEventBase(d) + ShmCompletion : -1;
  }
  return g_shared.usable;
}

SharedSegment* FindSegment(cairo_surface_t* buffer) {
  return static_cast<SharedSegment*>(cairo_surface_get_user_data(buffer, &kSegmentKey));
}

void DetachFromServer(SharedSegment& segment) {
  if (segment.display == nullptr) return;
  const CX11ErrorScope errors;
  XShmDetach(segment.display, &segment.info);
  XFlush(segment.display);
  segment.display = nullptr;
  segment.putUnread = false;
}

void ReleaseSegment(void* data) {
  auto* segment = static_cast<SharedSegment*>(data);
  DetachFromServer(*segment);
  shmdt(segment->info.shmaddr);
  if (segment->previous != nullptr) segment->previous->next = segment->next;
  if (segment->next != nullptr) segment->next->previous = segment->previous;
  if (g_shared.segments == segment) g_shared.segments = segment->next;
  delete segment;
}

// A segment the server attached, already marked for removal so that nothing is left behind
// when the last of us lets go (a crash too); null when any step fails.
std::unique_ptr<SharedSegment> AttachSegment(Display* d, std::size_t bytes) {
  auto segment = std::make_unique<SharedSegment>();
  segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->info.shmid < 0) return nullptr;
  void* memory = shmat(segment->info.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  segment->info.shmaddr = static_cast<char*>(memory);
  segment->info.readOnly = True;
  bool attached = false;
  {
    CX11ErrorTrap trap(d);
    attached = XShmAttach(d, &segment->info) != 0 && !trap.HadError();
  }
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(memory);
    // The server refuses our segments (another machine or namespace): plain copies from now on.
    g_shared.usable = false;
    return nullptr;
  }
  segment->display = d;
  return segment;
}

cairo_surface_t* CreateSharedBackBuffer(int width, int height) {
  CX11Display& x = CX11Display::Get();
  if (!x.IsOpen() || width <= 0 || height <= 0 || !SharedMemoryUsable(x.GetDisplay())) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  std::unique_ptr<SharedSegment> segment =
      AttachSegment(x.GetDisplay(), static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
  if (segment == nullptr) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(segment->info.shmaddr), CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_set_user_data(surface, &kSegmentKey, segment.get(), ReleaseSegment) ==
          CAIRO_STATUS_SUCCESS) {
    segment->next = g_shared.segments;
    if (segment->next != nullptr) segment->next->previous = segment.get();
    g_shared.segments = segment.release();
    return surface;
  }
  cairo_surface_destroy(surface);
  ReleaseSegment(segment.release());
  return nullptr;
}

// The screen's own visual with 8-bit red, green and blue in 32-bit words takes the buffer's
// words as they are.
bool TakesBufferWords(Display* d, const Visual* visual, int depth) {
  const int screen = DefaultScreen(d);
  return visual == DefaultVisual(d, screen) && depth == DefaultDepth(d, screen) &&
         (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
         visual->blue_mask == 0xFF;
}

// The region's rectangles inside the buffer (exposed areas may reach past it).
std::vector<XRectangle> RectanglesInside(const cairo_region_t* region, int width, int height) {
  std::vector<XRectangle> inside;
  const int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    const int x = std::max(r.x, 0), y = std::max(r.y, 0);
    const int w = std::min(r.x + r.width, width) - x, h = std::min(r.y + r.height, height) - y;
    if (w > 0 && h > 0)
      inside.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                        static_cast<unsigned short>(h)});
  }
  return inside;
}

// The segment, when the copy is worth taking from it. The server's event that says it read a
// segment wakes the loop for a round of its own, which costs more than sending a few small
// rectangles' pixels (a knob and its value, the meters); a whole window's are worth it.
SharedSegment* SegmentWorthCopyingFrom(Display* d, cairo_surface_t* buffer,
                                       const std::vector<XRectangle>& parts) {
  constexpr long kSmallestSharedCopy = 16384;  // pixels
  SharedSegment* segment = FindSegment(buffer);
  if (segment == nullptr || segment->display != d) return nullptr;
  long pixels = 0;
  for (const XRectangle& r : parts) pixels += long{r.width} * r.height;
  return pixels >= kSmallestSharedCopy ? segment : nullptr;
}

// Straight from the buffer with the screen's default GC: nothing made for the copy names the
// window, so a window its host destroyed meets only the copies, whose errors name it. From a
// segment the server attached, each copy is a small request; the last asks for the event that
// says the server read it, so that the next paint knows without asking.
void PutBufferWords(Display* d, NativeHandle window, const Visual* visual, int depth, cairo_surface_t* buffer,
                    const cairo_region_t* region) {
  cairo_surface_flush(buffer);
  XImage image{};
  image.width = cairo_image_surface_get_width(buffer);
  image.height = cairo_image_surface_get_height(buffer);
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(buffer));
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = depth;
  image.bytes_per_line = cairo_image_surface_get_stride(buffer);
  image.bits_per_pixel = 32;
  image.red_mask = visual->red_mask;
  image.green_mask = visual->green_mask;
  image.blue_mask = visual->blue_mask;
  if (image.data == nullptr || XInitImage(&image) == 0) return;
  const std::vector<XRectangle> rectangles = RectanglesInside(region, image.width, image.height);
  SharedSegment* segment = SegmentWorthCopyingFrom(d, buffer, rectangles);
  if (segment != nullptr) {
    image.obdata = reinterpret_cast<char*>(&segment->info);
    ++g_sharedCopies;
  }
  GC gc = DefaultGC(d, DefaultScreen(d));
  for (const XRectangle& r : rectangles) {
    if (segment == nullptr) {
      XPutImage(d, window, gc, &image, r.x, r.y, r.x, r.y, r.width, r.height);
      continue;
    }
    XShmPutImage(d, window, gc, &image, r.x, r.y, r.x, r.y, r.width, r.height, &r == &rectangles.back());
    segment->lastPut = NextRequest(d) - 1;
    segment->putUnread = true;
  }
}

// Any other visual: cairo converts. Inside a window of another program the copy may meet a
// window the host just destroyed, and cairo's own requests on it follow later: the trap waits.
void PaintBufferThroughCairo(Display* d, NativeHandle window, Visual* visual, cairo_surface_t* buffer,
                             const cairo_region_t* region) {
  std::optional<CX11ErrorTrap> trap;
  if (IsInForeignWindow(window)) trap.emplace(d);
  const int w = cairo_image_surface_get_width(buffer), h = cairo_image_surface_get_height(buffer);
  cairo_surface_t* target = cairo_xlib_surface_create(d, window, visual, w, h);
  cairo_t* cr = cairo_create(target);
  ClipToRegion(cr, region);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, buffer, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
}

}  // namespace

cairo_surface_t* CreateBackBuffer(int width, int height) {
  if (cairo_surface_t* shared = CreateSharedBackBuffer(width, height)) return shared;
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

void AwaitBackBufferRead(cairo_surface_t* buffer) {
  SharedSegment* segment = buffer != nullptr ? FindSegment(buffer) : nullptr;
  if (segment == nullptr || !segment->putUnread) return;
  Display* d = segment->display;
  const CX11ErrorScope errors;
  // Any event or reply since the copy (its own read event, as a rule) says the server is past it.
  if (LastKnownRequestProcessed(d) < segment->lastPut) XEventsQueued(d, QueuedAfterReading);
  if (LastKnownRequestProcessed(d) < segment->lastPut) {
    // A copy that failed (its window gone) sends no event: the answer to a sync comes either way.
    XSync(d, False);
    ++g_waits;
  }
  segment->putUnread = false;
}

void BlitToXWindow(NativeHandle window, cairo_surface_t* buffer, const cairo_region_t* region) {
  CX11Display& x = CX11Display::Get();
  if (!x.IsOpen() || buffer == nullptr) return;
  const CX11ErrorScope errors;
  Display* d = x.GetDisplay();
  const NativeWindowRecord* record = FindNativeWindow(window);
  auto* visual = record != nullptr && record->visual != nullptr ? static_cast<Visual*>(record->visual)
                                                                : DefaultVisual(d, DefaultScreen(d));
  const int depth =
      record != nullptr && record->depth != 0 ? record->depth : DefaultDepth(d, DefaultScreen(d));
  if (cairo_image_surface_get_format(buffer) == CAIRO_FORMAT_ARGB32 && TakesBufferWords(d, visual, depth))
    PutBufferWords(d, window, visual, depth, buffer, region);
  else
    PaintBufferThroughCairo(d, window, visual, buffer, region);
  XFlush(d);
}

bool IsSharedBackBuffer(cairo_surface_t* buffer) {
  SharedSegment* segment = buffer != nullptr ? FindSegment(buffer) : nullptr;
  return segment != nullptr && segment->display != nullptr;
}

void SetSharedBackBuffersAllowed(bool allowed) {
  g_sharedAllowed = allowed;
  g_shared.display = nullptr;
}

unsigned long GetBackBufferWaitCount() { return g_waits; }

unsigned long GetSharedBackBufferCopyCount() { return g_sharedCopies; }

bool IsBackBufferReadEvent(const XEvent& event) {
  return g_shared.completionEvent >= 0 && event.type == g_shared.completionEvent;
}

void DetachSharedBackBuffers(Display* display) {
  for (SharedSegment* segment = g_shared.segments; segment != nullptr; segment = segment->next)
    if (segment->display == display) DetachFromServer(*segment);
  if (g_shared.display != display) return;
  g_shared.display = nullptr;
  g_shared.usable = false;
  g_shared.completionEvent = -1;
}

}  // namespace Wexel::GUI
