/*
 * Caches cursors by file name beside the graphics caches for the whole process, and gives a skin a
 * proxy with graphics caches of its own. Cursor requests made to a proxy go straight to its
 * target. Purging a proxy works on its own caches first and then purges the target, which for the
 * process-wide manager also empties the shared cursor cache.
 */
#include "gui/windowing/ResourcesManager.h"

#include <mutex>

#include "core/CriticalSection.h"
#include "gui/graphics/cursors/SharedCursor.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI {

// ---------------------------------------------------------------- process-wide manager

CResourcesManager::CResourcesManager() : m_cursors(16) {}

CResourcesManager::~CResourcesManager() { Purge(true); }

unsigned long CResourcesManager::LoadCursorFile(const char* path) { return LoadNativeCursorFile(path); }

Graphics::ICursor* CResourcesManager::GetCursor(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  System::CLockScope lock(m_lock);
  // The key is the name as given, so two spellings of one path take two entries.
  auto found = m_cursors.find(fileName);
  if (found != m_cursors.end()) return found->second->Clone();
  const unsigned long native = LoadCursorFile(fileName);
  if (native == 0) return nullptr;
  auto* cursor = new Graphics::CCursor(native, &FreeNativeCursor);
  // The cache holds a clone and the caller owns the first object, so a purge does not delete what
  // a caller still has.
  m_cursors[fileName].reset(cursor->Clone());
  return cursor;
}

void CResourcesManager::ClearCursors() {
  // Moved out first: a cursor's release must not meet a half-emptied cache.
  boost::unordered_map<std::string, std::unique_ptr<Graphics::ICursor>> released(16);
  // Both purge methods hold m_lock here, so no other thread can refill the map through GetCursor
  // during the swap.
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
