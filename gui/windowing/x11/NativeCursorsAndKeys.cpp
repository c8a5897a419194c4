// Cursors (standard, from files, per window), the keyboard modifiers and mouse buttons held
// now, and the system colours.
#include "gui/windowing/NativeWindowFunctions.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "core/ModuleFileName.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/PopupGrab.h"
#include "gui/windowing/ResourcesManager.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/X11WindowAccess.h"
#include "gui/windowing/x11/XdndTarget.h"

namespace Wexel::GUI {

using namespace X11Window;

// ---------------------------------------------------------------- cursors

namespace {

struct CursorEntry {
  const char* name;
  const char* themeName;
  unsigned fontShape;
};

constexpr CursorEntry kCursors[] = {
    {"normal", "default", XC_left_ptr},
    {"hand", "pointer", XC_hand2},
    {"cross", "crosshair", XC_crosshair},
    {"wait", "wait", XC_watch},
    {"up", "up-arrow", XC_sb_up_arrow},
    {"size", "move", XC_fleur},
    {"size_h", "ew-resize", XC_sb_h_double_arrow},
    {"size_v", "ns-resize", XC_sb_v_double_arrow},
    {"size_up_left", "nwse-resize", XC_bottom_right_corner},
    {"size_up_right", "nesw-resize", XC_bottom_left_corner},
    {"no", "not-allowed", XC_X_cursor},
    {"working", "progress", XC_watch},
    {"Ibeam", "text", XC_xterm},
    {"open_hand", "openhand", XC_hand1},
};
constexpr int kCursorCount = static_cast<int>(sizeof kCursors / sizeof kCursors[0]);

// A 32 x 32 open hand, hot spot (15, 15): palm and four raised fingers, black
// outline filled white.
Cursor MakeOpenHandCursor(Display* d) {
  XcursorImage* image = XcursorImageCreate(32, 32);
  if (image == nullptr) return 0;
  image->xhot = 15;
  image->yhot = 15;
  auto inside = [](int x, int y) {
    const bool palm = x >= 8 && x <= 23 && y >= 14 && y <= 27;
    const bool thumb = x >= 4 && x <= 8 && y >= 16 && y <= 22;
    bool finger = false;
    for (int f = 0; f < 4; ++f) {
      const int left = 8 + f * 4;
      finger = finger || (x >= left && x <= left + 3 && y >= 4 + (f == 0 || f == 3 ? 3 : 0) && y < 15);
    }
    return palm || thumb || finger;
  };
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      XcursorPixel pixel = 0;
      if (inside(x, y)) {
        const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
        pixel = edge ? 0xFF000000u : 0xFFFFFFFFu;
      }
      image->pixels[y * 32 + x] = pixel;
    }
  }
  const Cursor cursor = XcursorImageLoadCursor(d, image);
  XcursorImageDestroy(image);
  return cursor;
}

// One transparent pixel: X has no empty cursor, and a window without a cursor of its own
// shows its parent's.
Cursor MakeHiddenCursor(Display* d) {
  XcursorImage* image = XcursorImageCreate(1, 1);
  if (image == nullptr) return 0;
  image->xhot = 0;
  image->yhot = 0;
  image->pixels[0] = 0;
  const Cursor cursor = XcursorImageLoadCursor(d, image);
  XcursorImageDestroy(image);
  return cursor;
}

constexpr int kHiddenSlot = kCursorCount;

// The cursors made once per connection (the standard ones, then the hidden one); the
// connection's end releases them.
unsigned long CachedCursor(int slot) {
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr) return 0;
  static std::mutex mutex;
  static Display* madeFor = nullptr;
  static Cursor cursors[kCursorCount + 1] = {};
  std::lock_guard<std::mutex> lock(mutex);
  if (madeFor != d) {
    std::fill(std::begin(cursors), std::end(cursors), 0);
    madeFor = d;
  }
  if (cursors[slot] == 0) {
    if (slot == kHiddenSlot) {
      cursors[slot] = MakeHiddenCursor(d);
    } else if (slot == 13) {
      cursors[slot] = MakeOpenHandCursor(d);
    } else {
      cursors[slot] = XcursorLibraryLoadCursor(d, kCursors[slot].themeName);
      if (cursors[slot] == 0) cursors[slot] = XCreateFontCursor(d, kCursors[slot].fontShape);
    }
  }
  return cursors[slot];
}

}  // namespace

unsigned long GetHiddenCursor() { return CachedCursor(kHiddenSlot); }

const char* GetStandardCursorName(int index) {
  return index >= 0 && index < kCursorCount ? kCursors[index].name : nullptr;
}

unsigned long GetStandardCursor(int index) {
  return index >= 0 && index < kCursorCount ? CachedCursor(index) : 0;
}

namespace {
NativeHandle g_pointerWindow = 0;
}

void NotePointerWindow(NativeHandle real) { g_pointerWindow = real; }

unsigned long GetCurrentCursor() {
  NativeWindowRecord* r = FindNativeWindow(g_pointerWindow);
  return r != nullptr ? r->cursor : 0;
}

void SetCurrentCursor(unsigned long cursor) {
  if (FindNativeWindow(g_pointerWindow) == nullptr || GetCurrentCursor() == cursor) return;
  SetNativeWindowCursor(g_pointerWindow, cursor);
}

unsigned long LoadCursorFromFile(const char* path) {
  return path != nullptr ? LoadNativeCursorFile(path) : 0;
}

void SetNativeWindowCursor(NativeHandle handle, unsigned long cursor) {
  if (NativeWindowRecord* r = FindNativeWindow(handle); r != nullptr && r->ours) r->cursor = cursor;
  if (Display* d = DpyFor(handle)) {
    CForeignQuietTrap trap(d, handle);
    if (cursor != 0)
      XDefineCursor(d, handle, cursor);
    else
      XUndefineCursor(d, handle);
    XFlush(d);
  }
}

void* SetThreadDpiAwareness(void*) { return nullptr; }

// ---------------------------------------------------------------- keys, buttons, colours

namespace {
std::atomic<bool> g_asyncAlt{false};
}

void SetAsyncAltKeyState(bool on) { g_asyncAlt = on; }

bool IsModifierKeyDown(int modifier) {
  int x = 0, y = 0;
  unsigned mask = 0;
  if (!QueryPointer(x, y, mask)) return false;
  switch (modifier) {
    case Modifier::Alt:
      return (mask & Mod1Mask) != 0;
    case Modifier::Shift:
      return (mask & ShiftMask) != 0;
    case Modifier::Control:
      return (mask & ControlMask) != 0;
    default:
      return false;
  }
}

bool IsMouseButtonDown(int button) {
  int x = 0, y = 0;
  unsigned mask = 0;
  if (!QueryPointer(x, y, mask)) return false;
  switch (button) {
    case 0:
      return (mask & Button1Mask) != 0;
    case 1:
      return (mask & Button3Mask) != 0;
    case 2:
      return (mask & Button2Mask) != 0;
    default:
      return false;
  }
}

SystemColor GetSystemColor(int kind) {
  if (kind >= 1 && kind <= 3) return {255, 255, 255};
  return {0, 0, 0};
}

}  // namespace Wexel::GUI
