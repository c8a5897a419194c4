// The process-wide resources: the graphic resources caches and the cursors loaded from
// files, and the proxy through which each skin uses them.
#pragma once

#include <memory>
#include <string>

#include <boost/unordered_map.hpp>

#include "core/CriticalSection.h"
#include "gui/graphics/cursors/Cursor.h"
#include "gui/graphics/images/GraphicResources.h"

namespace Wexel::GUI {

class IResourcesManager {
 public:
  virtual ~IResourcesManager() = default;
  virtual Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() = 0;
  // A new cursor owned by the caller; null for an empty name or a file that cannot be
  // loaded (nothing is cached then).
  virtual Graphics::ICursor* GetCursor(const char* fileName) = 0;
  virtual void Purge(bool all) = 0;
  virtual void PurgeOverLimit() = 0;
};

class CResourcesManager : public IResourcesManager {
 public:
  CResourcesManager();
  CResourcesManager(const CResourcesManager&) = delete;
  CResourcesManager& operator=(const CResourcesManager&) = delete;
  ~CResourcesManager() override;

  Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return m_graphics; }
  Graphics::ICursor* GetCursor(const char* fileName) override;
  // Both empty the cursor cache after the graphics caches' purge.
  void Purge(bool all) override;
  void PurgeOverLimit() override;
  std::size_t GetCachedCursorCount();

 protected:
  // The native cursor of a cursor file at the display's default size, 0 on failure.
  virtual unsigned long LoadCursorFile(const char* path);

 private:
  void ClearCursors();
  System::CCriticalSection m_lock;
  boost::unordered_map<std::string, std::unique_ptr<Graphics::ICursor>> m_cursors;
  Graphics::CGraphicResourcesManager m_graphics;
};

class CResourcesManagerProxy : public IResourcesManager {
 public:
  explicit CResourcesManagerProxy(IResourcesManager& target);
  CResourcesManagerProxy(const CResourcesManagerProxy&) = delete;
  CResourcesManagerProxy& operator=(const CResourcesManagerProxy&) = delete;
  // The skin's caches emptied, then the target drops what nobody holds.
  ~CResourcesManagerProxy() override;

  Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return m_graphics; }
  Graphics::ICursor* GetCursor(const char* fileName) override { return m_target.GetCursor(fileName); }
  void Purge(bool all) override;
  void PurgeOverLimit() override;
  Graphics::CGraphicResourcesManagerProxy& GetGraphicsProxy() noexcept { return m_graphics; }

 private:
  IResourcesManager& m_target;
  Graphics::CGraphicResourcesManagerProxy m_graphics;
};

// The process-wide manager, made on first use; at exit it is purged and destroyed.
IResourcesManager& GetResourcesManager();

// Cursor files: the X cursor file format, or the icon-directory ".cur" form.
unsigned long LoadNativeCursorFile(const char* path);
// The deleter of cursors loaded from files: frees the cursor while the module's
// connection is open (closing the connection frees them all anyway).
void FreeNativeCursor(void* cursor);

}  // namespace Wexel::GUI
