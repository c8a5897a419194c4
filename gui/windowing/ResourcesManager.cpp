#include "gui/windowing/ResourcesManager.h"

#include <X11/Xcursor/Xcursor.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/CriticalSection.h"
#include "gui/graphics/CursorFile.h"
#include "gui/graphics/SharedCursor.h"
#include "gui/windowing/X11Display.h"

namespace Wexel::GUI {

namespace {

// Cursor files are small; anything larger is not one.
constexpr std::size_t kMaxCursorFileBytes = 4u << 20;

XcursorImage* DecodeIconDirectoryCursor(const char* path, int size) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  std::vector<unsigned char> data(kMaxCursorFileBytes + 1);
  const std::size_t read = std::fread(data.data(), 1, data.size(), file);
  std::fclose(file);
  if (read == 0 || read > kMaxCursorFileBytes) return nullptr;
  Graphics::CursorImage decoded;
  if (!Graphics::DecodeCursorFile(data.data(), read, size, decoded)) return nullptr;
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

// ---------------------------------------------------------------- process-wide manager

CResourcesManager::CResourcesManager() : m_cursors(16) {}

CResourcesManager::~CResourcesManager() { Purge(true); }

unsigned long CResourcesManager::LoadCursorFile(const char* path) { return LoadNativeCursorFile(path); }

Graphics::ICursor* CResourcesManager::GetCursor(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  System::CLockScope lock(m_lock);
  auto found = m_cursors.find(fileName);
  if (found != m_cursors.end()) return found->second->Clone();
  const unsigned long native = LoadCursorFile(fileName);
  if (native == 0) return nullptr;
  auto* cursor = new Graphics::CCursor(native, &FreeNativeCursor);
  m_cursors[fileName].reset(cursor->Clone());
  return cursor;
}

void CResourcesManager::ClearCursors() {
  // Moved out first: a cursor's release must not meet a half-emptied cache.
  boost::unordered_map<std::string, std::unique_ptr<Graphics::ICursor>> released(16);
  released.swap(m_cursors);
}

void CResourcesManager::Purge(bool all) {
  System::CLockScope lock(m_lock);
  m_graphics.Purge(all);
  ClearCursors();
}

void CResourcesManager::PurgeOverLimit() {
  System::CLockScope lock(m_lock);
  m_graphics.PurgeOverLimit();
  ClearCursors();
}

std::size_t CResourcesManager::GetCachedCursorCount() {
  System::CLockScope lock(m_lock);
  return m_cursors.size();
}

IResourcesManager& GetResourcesManager() {
  // The connection object is made first so that it outlives the manager, whose purge at
  // exit frees cursors on it.
  static CResourcesManager& manager = []() -> CResourcesManager& {
    CX11Display::Get();
    static CResourcesManager instance;
    return instance;
  }();
  return manager;
}

// ---------------------------------------------------------------- skin proxy

CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager& target)
    : m_target(target), m_graphics(target.GetGraphicResourcesManager()) {}

CResourcesManagerProxy::~CResourcesManagerProxy() {
  m_graphics.Purge(true);
  m_target.Purge(false);
}

void CResourcesManagerProxy::Purge(bool all) {
  m_graphics.Purge(all);
  m_target.Purge(false);
}

void CResourcesManagerProxy::PurgeOverLimit() {
  m_graphics.PurgeOverLimit();
  m_target.Purge(false);
}

}  // namespace Wexel::GUI
