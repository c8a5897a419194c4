#include <X11/Xcursor/Xcursor.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "gui/graphics/cursors/CursorFile.h"
#include "gui/windowing/ResourcesManager.h"
#include "gui/windowing/x11/X11Display.h"
#include "platform/FileSystem.h"

namespace Wexel::GUI {

namespace {

// Cursor files are small; anything larger is not one.
constexpr std::size_t kMaxCursorFileBytes = 4u << 20;

XcursorImage* DecodeIconDirectoryCursor(const char* path, int size) {
  std::string data;
  if (Platform::ReadRegularFile(path, kMaxCursorFileBytes, data) != Platform::FileReadResult::kRead ||
      data.empty())
    return nullptr;
  Graphics::CursorImage decoded;
  if (!Graphics::DecodeCursorFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(), size,
                                  decoded))
    return nullptr;
  XcursorImage* image = XcursorImageCreate(decoded.width, decoded.height);
  if (!image) return nullptr;
  image->xhot = XcursorDim(decoded.hotX);
  image->yhot = XcursorDim(decoded.hotY);
  for (std::size_t i = 0; i < decoded.pixels.size(); ++i) image->pixels[i] = decoded.pixels[i];
  return image;
}

}  // namespace

unsigned long LoadNativeCursorFile(const char* path) {
  if (!path || !*path) return 0;
  Display* d = CX11Display::Get().GetDisplay();
  if (!d) return 0;
  const int size = XcursorGetDefaultSize(d);
  XcursorImage* image = XcursorFilenameLoadImage(path, size);
  if (!image) image = DecodeIconDirectoryCursor(path, size);
  if (!image) return 0;
  const Cursor cursor = XcursorImageLoadCursor(d, image);
  XcursorImageDestroy(image);
  return cursor;
}

void FreeNativeCursor(void* cursor) {
  CX11Display& display = CX11Display::Get();
  if (!display.IsOpen()) return;
  Display* d = display.GetDisplay();
  // The id may be stale after the connection was reopened: an error must not end the process.
  CX11ErrorTrap trap(d);
  XFreeCursor(d, static_cast<Cursor>(reinterpret_cast<std::uintptr_t>(cursor)));
  trap.HadError();
}

}  // namespace Wexel::GUI
