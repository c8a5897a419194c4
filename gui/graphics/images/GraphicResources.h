// The graphic resources caches: each picture loaded once per (path, scale) and shared
// between every widget that shows it, with its derived variants (1-bit mask, grey
// picture of the alpha, masked copy, scaled copies). One process-wide manager; each
// skin talks to it through a proxy with a cache of its own, so that the skin's
// references can be counted and dropped together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/unordered_map.hpp>

#include "core/CriticalSection.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/Drawer.h"

namespace Wexel::Graphics {

struct GraphicResourceKey {
  std::string path;
  double scale = 1;
  bool operator==(const GraphicResourceKey& other) const noexcept {
    return path == other.path && scale == other.scale;
  }
};

// FNV-1a of the path combined with FNV-1a of the scale's bytes (+0.0 for zero and NaN).
struct GraphicResourceKeyHash {
  std::size_t operator()(const GraphicResourceKey& key) const noexcept;
};

// Every operation runs under the manager's lock; a returned bitmap is a new reference
// that the caller releases (deletes).
class IGraphicResourcesManager : public virtual Core::ILock {
 public:
  virtual ISharedBitmap* GetMonochromeBitmap(const char* path, double scale) = 0;
  virtual ISharedBitmap* GetAlphaBitmap(const char* path, double scale) = 0;
  virtual ISharedBitmap* GetImage(const char* path, double scale, bool& hasAlpha) = 0;
  // An empty mask path is GetImage.
  virtual ISharedBitmap* GetImageWithMask(const char* path, const char* maskPath, double scale,
                                          bool& hasAlpha) = 0;
  // New drawing objects owned by the caller; null when the picture cannot be had.
  virtual I2DGraphics* CreateMonochromeBitmapGraphics(const char* path, double scale, double deviceScale) = 0;
  virtual I2DGraphics* CreateAlphaBitmapGraphics(const char* path, double scale, double deviceScale) = 0;
  virtual I2DGraphics* CreateImageGraphics(const char* path, double scale, double deviceScale) = 0;
  virtual I2DGraphics* CreateMaskedImageGraphics(const char* path, const char* maskPath, double scale,
                                                 double deviceScale) = 0;
  // all: empties the caches. Otherwise drops the entries that nobody else holds.
  virtual void Purge(bool all) = 0;
  // Purge(false) when the cached bytes exceed the memory limit.
  virtual void PurgeOverLimit() = 0;
  virtual void SetMemoryLimit(std::int64_t bytes) = 0;
};

class CGraphicResourcesManagerBase : public IGraphicResourcesManager {
 public:
  CGraphicResourcesManagerBase();
  CGraphicResourcesManagerBase(const CGraphicResourcesManagerBase&) = delete;
  CGraphicResourcesManagerBase& operator=(const CGraphicResourcesManagerBase&) = delete;
  ~CGraphicResourcesManagerBase() override;

  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

  ISharedBitmap* GetMonochromeBitmap(const char* path, double scale) override;
  ISharedBitmap* GetAlphaBitmap(const char* path, double scale) override;
  ISharedBitmap* GetImage(const char* path, double scale, bool& hasAlpha) override;
  ISharedBitmap* GetImageWithMask(const char* path, const char* maskPath, double scale,
                                  bool& hasAlpha) override;
  I2DGraphics* CreateMonochromeBitmapGraphics(const char* path, double scale, double deviceScale) override;
  I2DGraphics* CreateAlphaBitmapGraphics(const char* path, double scale, double deviceScale) override;
  I2DGraphics* CreateImageGraphics(const char* path, double scale, double deviceScale) override;
  I2DGraphics* CreateMaskedImageGraphics(const char* path, const char* maskPath, double scale,
                                         double deviceScale) override;
  void Purge(bool all) override;
  void PurgeOverLimit() override;
  void SetMemoryLimit(std::int64_t bytes) override;

  // Bytes held by each cache (width × height × bits per pixel / 8 of every bitmap).
  std::int64_t GetImageBytes();
  std::int64_t GetDerivedBytes();
  // Entries in both caches, empty ones included.
  std::size_t GetEntryCount();

 protected:
  // Called under the lock; each returns a new reference or null.
  virtual ISharedBitmap* LoadMonochromeBitmap(const GraphicResourceKey& key) = 0;
  // key.path is the plain path.
  virtual ISharedBitmap* LoadAlphaBitmap(const GraphicResourceKey& key) = 0;
  virtual ISharedBitmap* LoadImage(const GraphicResourceKey& key, bool& hasAlpha) = 0;
  // skipCache asks not to keep the result (a missing mask is tried again next time).
  virtual ISharedBitmap* LoadImageWithMask(const char* path, const char* maskPath, bool& skipCache,
                                           double scale, bool& hasAlpha) = 0;
  // Purge of this manager's own caches, under the lock.
  void PurgeOwn(bool all);
  // What both caches hold, under the lock.
  std::int64_t HeldBytes() const noexcept { return m_imageBytes + m_derivedBytes; }
  // Cleared by a loader whose null result must not be kept (asked again next time).
  bool m_keepNoResult = true;
  // Whether a load's null result is one to forget: refused for a budget.
  bool IsNoResultToKeep(const ISharedBitmap* bitmap);

 private:
  struct ImageEntry {
    std::unique_ptr<ISharedBitmap> bitmap;
    bool hasAlpha = false;
  };
  using DerivedMap =
      boost::unordered_map<GraphicResourceKey, std::unique_ptr<ISharedBitmap>, GraphicResourceKeyHash>;
  using ImageMap = boost::unordered_map<GraphicResourceKey, ImageEntry, GraphicResourceKeyHash>;

  ISharedBitmap* GetDerived(const GraphicResourceKey& key, const GraphicResourceKey& loadKey, bool alpha);
  ISharedBitmap* Enter(const GraphicResourceKey& key, ISharedBitmap* bitmap, bool hasAlpha);

  System::CCriticalSection m_lock;
  DerivedMap m_derived;
  ImageMap m_images;
  std::int64_t m_imageBytes = 0;
  std::int64_t m_derivedBytes = 0;
  std::int64_t m_memoryLimit = 0;
};

// Reads the files: raster images through LoadImageFromFile, scaled from their cached
// scale-1 image; SVG files rasterised anew at each scale.
class CGraphicResourcesManager : public CGraphicResourcesManagerBase {
 public:
  ~CGraphicResourcesManager() override;

 protected:
  ISharedBitmap* LoadMonochromeBitmap(const GraphicResourceKey& key) override;
  ISharedBitmap* LoadAlphaBitmap(const GraphicResourceKey& key) override;
  ISharedBitmap* LoadImage(const GraphicResourceKey& key, bool& hasAlpha) override;
  ISharedBitmap* LoadImageWithMask(const char* path, const char* maskPath, bool& skipCache, double scale,
                                   bool& hasAlpha) override;
};

// The decoded bytes the pictures of one skin may hold, with the sub-skins that share its
// cache: two pictures of the largest size one picture may have. A few small files can
// claim sizes that decode to gigabytes.
inline constexpr std::int64_t kSkinPictureBytesBudget = 2 * kMaxImagePixels * 4;

// A skin's cache in front of the process-wide one. Its bitmaps are proxies whose share
// count is the skin's own, so a purge drops what no widget of this skin holds. What it
// holds stays within its picture budget: a picture past what is left is refused, and
// one that would be decoded for it is refused before it is.
class CGraphicResourcesManagerProxy : public CGraphicResourcesManagerBase {
 public:
  explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager& target) : m_target(target) {}
  // Purge(true): then the target drops whatever nobody holds any more.
  ~CGraphicResourcesManagerProxy() override;

  // After its own purge, Purge(false) of the target, under this proxy's lock.
  void Purge(bool all) override;
  void PurgeOverLimit() override;

  void SetPictureBudget(std::int64_t bytes);
  // Told the path of the first picture refused for the budget since the last purge.
  void SetRefusalListener(std::function<void(const std::string& path)> listener);
  // Pictures refused for the budget since the proxy was made.
  int GetRefusedCount();

 protected:
  ISharedBitmap* LoadMonochromeBitmap(const GraphicResourceKey& key) override;
  ISharedBitmap* LoadAlphaBitmap(const GraphicResourceKey& key) override;
  ISharedBitmap* LoadImage(const GraphicResourceKey& key, bool& hasAlpha) override;
  ISharedBitmap* LoadImageWithMask(const char* path, const char* maskPath, bool& skipCache, double scale,
                                   bool& hasAlpha) override;

 private:
  // A load from the target within what is left of the budget, under the lock.
  template <class FLoad>
  ISharedBitmap* WithinBudget(const std::string& path, FLoad&& load);

  IGraphicResourcesManager& m_target;
  std::int64_t m_budget = kSkinPictureBytesBudget;
  std::function<void(const std::string&)> m_refusalListener;
  bool m_refusalTold = false;
  int m_refused = 0;
};

// Holds one reference of a target bitmap for a group of holders that count among
// themselves. The count is not atomic: a proxy and its clones stay on one skin's thread,
// under its manager's lock.
class CSharedBitmapProxy : public virtual ISharedBitmap {
 public:
  // Takes the reference.
  explicit CSharedBitmapProxy(ISharedBitmap* target);
  CSharedBitmapProxy(const CSharedBitmapProxy&) = delete;
  CSharedBitmapProxy& operator=(const CSharedBitmapProxy&) = delete;
  ~CSharedBitmapProxy() override;

  NativeBitmap* GetHandle() const override { return m_record->target->GetHandle(); }
  Core::C2DSize GetSize() const override { return m_record->target->GetSize(); }
  int GetBitsPerPixel() const override { return m_record->target->GetBitsPerPixel(); }
  const void* GetBits() const override { return std::as_const(*m_record->target).GetBits(); }
  void* GetBits() override { return m_record->target->GetBits(); }
  IDrawSurface* CreateDrawSurface() const override { return m_record->target->CreateDrawSurface(); }
  void Clear() override { m_record->target->Clear(); }
  ISharedImage* CreateImage() const override { return m_record->target->CreateImage(); }
  IRGBPixelAccess* CreatePixelAccess() const override { return m_record->target->CreatePixelAccess(); }
  ISharedBitmap* Clone() const override;
  int GetShareCount() const override { return m_record->count; }

 private:
  struct Record {
    int count = 1;
    std::unique_ptr<ISharedBitmap> target;
  };
  explicit CSharedBitmapProxy(Record* record) : m_record(record) {}
  Record* m_record;
};

// One cached resource stretched over the object's area; it follows the device scale of
// the surface it is drawn on by reloading through its manager.
class CSharedResourceGraphics : public C2DGraphicsBase {
 public:
  enum Kind { kImage = 0, kMonochromeBitmap = 1, kAlphaBitmap = 2 };
  // Takes the bitmap reference. The size starts as the bitmap's at the device scale.
  CSharedResourceGraphics(Kind kind, const char* path, const char* maskPath, double scale, double deviceScale,
                          ISharedBitmap* bitmap, bool hasAlpha, IGraphicResourcesManager& manager);
  ~CSharedResourceGraphics() override;

  void Draw(IDrawSurface& surface) override;
  // The point in the object's area is mapped onto the bitmap; alpha above 0.2 is solid.
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;
  const ISharedBitmap* GetBitmap() const noexcept { return m_bitmap.get(); }
  double GetDeviceScale() const noexcept { return m_deviceScale; }

 private:
  void Reload();
  Kind m_kind;
  std::string m_path;
  std::string m_maskPath;
  double m_scale;
  double m_deviceScale;
  double m_opacity = 1;
  std::unique_ptr<ISharedBitmap> m_bitmap;
  bool m_hasAlpha;
  IGraphicResourcesManager& m_manager;
};

// A surface's device scale as one number, whatever its rotation: the length of the
// transformed unit diagonal over the square root of two.
double AbsoluteDeviceScale(IDrawSurface& surface);

}  // namespace Wexel::Graphics
