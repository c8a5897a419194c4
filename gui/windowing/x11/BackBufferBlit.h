// A window's back buffer and copying it to its X window.
#pragma once

#include <cairo.h>

#include "gui/windowing/NativeTypes.h"

// Xlib's own types, without its macros.
struct _XDisplay;
union _XEvent;

namespace Wexel::GUI {

// An ARGB32 image surface for a window's back buffer. On a local server with the shared-memory
// extension its pixels live in a segment the server reads them from, so a copy of a large area
// sends no pixels through the socket; else (or when the segment cannot be had) plain memory.
cairo_surface_t* CreateBackBuffer(int width, int height);
// The server reads a shared buffer after the copy's request: drawing into it waits until the
// last copy has been read (it nearly always has).
void AwaitBackBufferRead(cairo_surface_t* buffer);
// Copies the region of the image surface to the real window (window coordinates).
void BlitToXWindow(NativeHandle window, cairo_surface_t* buffer, const cairo_region_t* region);
// Clips the context to the region's rectangles, starting from a new path.
void ClipToRegion(cairo_t* cr, const cairo_region_t* region);

// Whether the buffer's pixels are shared with the server.
bool IsSharedBackBuffer(cairo_surface_t* buffer);
// Buffers made from now on use shared memory where they can (the default), or never (tests of
// the plain copies).
void SetSharedBackBuffersAllowed(bool allowed);
// Times a paint had to wait for the server to read a shared buffer, and copies the server took
// from one (a few small rectangles go the plain way).
unsigned long GetBackBufferWaitCount();
unsigned long GetSharedBackBufferCopyCount();
// The event that says the server read a shared buffer: nothing for the windows.
bool IsBackBufferReadEvent(const _XEvent& event);
// The connection closes: the server lets go of every segment; buffers still alive keep their
// memory and are copied the plain way.
void DetachSharedBackBuffers(_XDisplay* display);

}  // namespace Wexel::GUI
