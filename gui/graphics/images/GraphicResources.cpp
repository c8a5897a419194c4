/*
 * Loads pictures on demand, keeps them in two maps (images, and variants derived from them) and
 * hands out counted references. A request takes the manager's lock, looks up its key, and on a
 * miss calls a virtual loader and stores a clone of the result. The file manager's loaders decode,
 * scale or combine pictures; the proxy's loaders ask a target manager and check a byte budget.
 * Drawing objects hold one reference and ask their manager again when the device scale changes.
 * Purging relies on share counts, so a proxy must let go of its references before its target is
 * purged.
 */
#include "gui/graphics/images/GraphicResources.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/CriticalSection.h"
#include "gui/graphics/images/BitmapOperations.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/surface/GraphicsMath.h"
#include "gui/graphics/svg/SvgGraphics.h"

namespace Wexel::Graphics {

namespace {

// Exclusive-or comes before the multiplication, which wraps modulo 2^64 by design of the hash.
// Empty input returns the start value.
std::uint64_t Fnv1a(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::int64_t BytesOf(const ISharedBitmap* bitmap) {
  if (!bitmap) return 0;
  const Core::C2DSize size = bitmap->GetSize();
  // Widened to 64 bits before multiplying, so large sizes do not overflow an int. Dividing last
  // keeps shallow depths right: 100 x 10 at 1 bit is 1000 / 8 = 125 bytes. Row padding is not
  // counted.
  return std::int64_t(size.width) * size.height * bitmap->GetBitsPerPixel() / 8;
}

// Takes a new bitmap made by a bitmap operation: they are all shared bitmaps.
ISharedBitmap* AsShared(IBitmap* bitmap) {
  if (!bitmap) return nullptr;
  if (auto* shared = dynamic_cast<ISharedBitmap*>(bitmap)) return shared;
  delete bitmap;
  return nullptr;
}

bool IsSvgPath(const std::string& path) {
  // Case matters here: "X.SVG" at another scale is scaled as a raster image.
  const std::size_t dot = path.rfind('.');
  // Compares everything from the last dot on, so "a.svg.png" is not an SVG path.
  return dot != std::string::npos && path.compare(dot, std::string::npos, ".svg") == 0;
}

}  // namespace

std::size_t GraphicResourceKeyHash::operator()(const GraphicResourceKey& key) const noexcept {
  const std::uint64_t h = Fnv1a(key.path.data(), key.path.size());
  // Key equality treats -0.0 and +0.0 as the same scale although their bytes differ. Equal keys
  // must hash equally, so zero is brought to one form before its bytes are hashed.
  const double scale = (key.scale == 0 || std::isnan(key.scale)) ? 0.0 : key.scale;
  const std::uint64_t s = Fnv1a(&scale, sizeof scale);
  return std::size_t(h ^ (s + 0x9e3779b9 + (h << 6) + (h >> 2)));
}

// ---------------------------------------------------------------- the caches

CGraphicResourcesManagerBase::CGraphicResourcesManagerBase() : m_derived(16), m_images(16) {
  m_derived.max_load_factor(1.0f);
  m_images.max_load_factor(1.0f);
}

// Calls the non-virtual PurgeOwn, because the derived parts of the object are already destroyed
// here and an overridden Purge could no longer be reached.
CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase() { PurgeOwn(true); }

// Distinguishes a picture that cannot be had, whose null is cached, from one refused for now,
// which must be tried again. WithinBudget clears m_keepNoResult because its allowance is already
// gone when the proxy asks here; a target manager asks while that allowance still exists and
// relies on DecodeRefused.
bool CGraphicResourcesManagerBase::IsNoResultToKeep(const ISharedBitmap* bitmap) {
  if (bitmap) return false;
  // The exchange reads the flag and sets it back to true in one step, so a refusal affects just
  // the one result it belongs to. It stands before the test of DecodeRefused so that the reset
  // cannot be skipped.
  const bool refused = !std::exchange(m_keepNoResult, true);
  return refused || DecodeRefused();
}

// Stores a clone and passes the original reference on to the caller. A null bitmap makes an empty
// entry, which answers later requests without another load and stays until a full purge. The key
// must not be in the map yet, or the bytes of the replaced bitmap would remain counted.
ISharedBitmap* CGraphicResourcesManagerBase::Enter(const GraphicResourceKey& key, ISharedBitmap* bitmap,
                                                   bool hasAlpha) {
  // Looked up anew instead of reusing an iterator from before the load: loading a scaled or masked
  // picture enters other images into this map and may rehash it.
  ImageEntry& entry = m_images[key];
  entry.bitmap.reset(bitmap ? bitmap->Clone() : nullptr);
  entry.hasAlpha = hasAlpha;
  m_imageBytes += BytesOf(bitmap);
  return bitmap;
}

// The key names the cache entry, loadKey the picture to load; they differ only for alpha pictures.
// The file loaders call GetImage while this lock is held, so the lock must let the same thread
// enter again.
ISharedBitmap* CGraphicResourcesManagerBase::GetDerived(const GraphicResourceKey& key,
                                                        const GraphicResourceKey& loadKey, bool alpha) {
  System::CLockScope lock(*this);
  auto found = m_derived.find(key);
  // An entry without a bitmap records an earlier load that gave nothing; null is returned without
  // trying again.
  if (found != m_derived.end()) return found->second ? found->second->Clone() : nullptr;
  ISharedBitmap* bitmap = alpha ? LoadAlphaBitmap(loadKey) : LoadMonochromeBitmap(loadKey);
  if (IsNoResultToKeep(bitmap)) return nullptr;
  m_derived[key].reset(bitmap ? bitmap->Clone() : nullptr);
  m_derivedBytes += BytesOf(bitmap);
  return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetMonochromeBitmap(const char* path, double scale) {
  const GraphicResourceKey key{path ? path : "", scale};
  return GetDerived(key, key, false);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetAlphaBitmap(const char* path, double scale) {
  const GraphicResourceKey plain{path ? path : "", scale};
  // Monochrome and alpha variants share one map, so the suffix keeps "a.png" and "a.png:alpha"
  // apart. The loader still gets the plain path.
  return GetDerived({plain.path + ":alpha", scale}, plain, true);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetImage(const char* path, double scale, bool& hasAlpha) {
  hasAlpha = false;
  System::CLockScope lock(*this);
  const GraphicResourceKey key{path ? path : "", scale};
  auto found = m_images.find(key);
  if (found != m_images.end()) {
    // The flag is stored with the bitmap because on a hit no loader runs that could set it.
    hasAlpha = found->second.hasAlpha;
    return found->second.bitmap ? found->second.bitmap->Clone() : nullptr;
  }
  ISharedBitmap* bitmap = LoadImage(key, hasAlpha);
  if (IsNoResultToKeep(bitmap)) return nullptr;
  return Enter(key, bitmap, hasAlpha);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetImageWithMask(const char* path, const char* maskPath,
                                                              double scale, bool& hasAlpha) {
  if (!maskPath || !*maskPath) return GetImage(path, scale, hasAlpha);
  hasAlpha = false;
  System::CLockScope lock(*this);
  // Masked pictures live in the same map as plain ones; "a.png" with "m.png" is kept as
  // "a.png<+>m.png".
  const GraphicResourceKey key{std::string(path ? path : "") + "<+>" + maskPath, scale};
  auto found = m_images.find(key);
  if (found != m_images.end()) {
    hasAlpha = found->second.hasAlpha;
    return found->second.bitmap ? found->second.bitmap->Clone() : nullptr;
  }
  bool skipCache = false;
  ISharedBitmap* bitmap = LoadImageWithMask(path, maskPath, skipCache, scale, hasAlpha);
  if (IsNoResultToKeep(bitmap)) return nullptr;
  // With skipCache the caller gets the sole reference from the loader, and neither an entry nor a
  // byte count is made.
  return skipCache ? bitmap : Enter(key, bitmap, hasAlpha);
}

I2DGraphics* CGraphicResourcesManagerBase::CreateMonochromeBitmapGraphics(const char* path, double scale,
                                                                          double deviceScale) {
  // The cache is asked for the product of both scales, while the object keeps them apart so that
  // it can reload when only the device scale changes. Scale 1.5 on a device scale of 2 loads the
  // picture at 3. The object refers to this manager, which therefore has to outlive its use.
  ISharedBitmap* bitmap = GetMonochromeBitmap(path, scale * deviceScale);
  if (!bitmap) return nullptr;
  return new CSharedResourceGraphics(CSharedResourceGraphics::kMonochromeBitmap, path, "", scale, deviceScale,
                                     bitmap, false, *this);
}

I2DGraphics* CGraphicResourcesManagerBase::CreateAlphaBitmapGraphics(const char* path, double scale,
                                                                     double deviceScale) {
  ISharedBitmap* bitmap = GetAlphaBitmap(path, scale * deviceScale);
  if (!bitmap) return nullptr;
  return new CSharedResourceGraphics(CSharedResourceGraphics::kAlphaBitmap, path, "", scale, deviceScale,
                                     bitmap, false, *this);
}

I2DGraphics* CGraphicResourcesManagerBase::CreateImageGraphics(const char* path, double scale,
                                                               double deviceScale) {
  bool hasAlpha = false;
  ISharedBitmap* bitmap = GetImage(path, scale * deviceScale, hasAlpha);
  if (!bitmap) return nullptr;
  return new CSharedResourceGraphics(CSharedResourceGraphics::kImage, path, "", scale, deviceScale, bitmap,
                                     hasAlpha, *this);
}

I2DGraphics* CGraphicResourcesManagerBase::CreateMaskedImageGraphics(const char* path, const char* maskPath,
                                                                     double scale, double deviceScale) {
  bool hasAlpha = false;
  ISharedBitmap* bitmap = GetImageWithMask(path, maskPath, scale * deviceScale, hasAlpha);
  if (!bitmap) return nullptr;
  return new CSharedResourceGraphics(CSharedResourceGraphics::kImage, path, maskPath, scale, deviceScale,
                                     bitmap, hasAlpha, *this);
}

// A partial purge drops entries whose share count is 1, meaning that the cache's own reference is
// the last. Empty entries have no bitmap to count and stay. A full purge drops the cache's
// references only; bitmaps still held elsewhere live on.
void CGraphicResourcesManagerBase::PurgeOwn(bool all) {
  System::CLockScope lock(*this);
  if (all) {
    // Swapped out first: releasing a bitmap must not find the maps half emptied.
    DerivedMap derived(16);
    ImageMap images(16);
    derived.swap(m_derived);
    images.swap(m_images);
    m_imageBytes = m_derivedBytes = 0;
    return;
  }
  // Keys are collected first because erasing inside the loop would invalidate its iterator. The
  // bytes are subtracted here, while the bitmap still exists to be measured.
  std::vector<GraphicResourceKey> unused;
  for (const auto& [key, bitmap] : m_derived)
    if (bitmap && bitmap->GetShareCount() == 1)
      unused.push_back(key), m_derivedBytes -= BytesOf(bitmap.get());
  for (const GraphicResourceKey& key : unused) m_derived.erase(key);
  unused.clear();
  for (const auto& [key, entry] : m_images)
    if (entry.bitmap && entry.bitmap->GetShareCount() == 1)
      unused.push_back(key), m_imageBytes -= BytesOf(entry.bitmap.get());
  for (const GraphicResourceKey& key : unused) m_images.erase(key);
}

void CGraphicResourcesManagerBase::Purge(bool all) { PurgeOwn(all); }

void CGraphicResourcesManagerBase::PurgeOverLimit() {
  System::CLockScope lock(*this);
  // The limit starts at 0, so until one is set, every cached byte counts as over it. PurgeOwn is
  // called rather than Purge, which the proxy overrides to purge its target and reset its refusal
  // notice as well. Bitmaps still in use may keep the total above the limit.
  if (m_memoryLimit < m_imageBytes + m_derivedBytes) PurgeOwn(false);
}

void CGraphicResourcesManagerBase::SetMemoryLimit(std::int64_t bytes) {
  System::CLockScope lock(*this);
  m_memoryLimit = bytes;
}

std::int64_t CGraphicResourcesManagerBase::GetImageBytes() {
  System::CLockScope lock(*this);
  return m_imageBytes;
}

std::int64_t CGraphicResourcesManagerBase::GetDerivedBytes() {
  System::CLockScope lock(*this);
  return m_derivedBytes;
}

std::size_t CGraphicResourcesManagerBase::GetEntryCount() {
  System::CLockScope lock(*this);
  return m_images.size() + m_derived.size();
}

// ---------------------------------------------------------------- file loaders

CGraphicResourcesManager::~CGraphicResourcesManager() = default;

ISharedBitmap* CGraphicResourcesManager::LoadMonochromeBitmap(const GraphicResourceKey& key) {
  bool hasAlpha = false;
  // Fetched through the image cache, so the full picture is also cached under its own key; the
  // reference held here is released on return.
  std::unique_ptr<ISharedBitmap> image(GetImage(key.path.c_str(), key.scale, hasAlpha));
  if (!image) return nullptr;
  auto* mono = new CDIBBitmap(image->GetSize(), 1);
  DrawBitmapOnto(*image, *mono, {0, 0});
  return mono;
}

ISharedBitmap* CGraphicResourcesManager::LoadAlphaBitmap(const GraphicResourceKey& key) {
  bool hasAlpha = false;
  std::unique_ptr<ISharedBitmap> image(GetImage(key.path.c_str(), key.scale, hasAlpha));
  // A picture without alpha gives null, which GetDerived normally keeps as an empty entry, so the
  // question is not asked again.
  return image && hasAlpha ? AsShared(ExtractAlphaAsGrey(*image)) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadImage(const GraphicResourceKey& key, bool& hasAlpha) {
  if (key.scale != 1.0 && !IsSvgPath(key.path)) {
    // Recurses once at most: the inner request has scale 1 and takes the file path below. It also
    // sets hasAlpha for the scaled copy.
    std::unique_ptr<ISharedBitmap> base(GetImage(key.path.c_str(), 1.0, hasAlpha));
    if (!base) return nullptr;
    const Core::C2DSize size = base->GetSize();
    const double w = std::ceil(size.width * key.scale), h = std::ceil(size.height * key.scale);
    // The scaled size is charged before any memory is allocated, rounded up so that the charge is
    // not below the real size: 1000 x 800 at 1.5 charges 1,800,000 pixels. The negated comparison
    // also rejects NaN, and the bound keeps the conversion to long long in range.
    if (!(w * h < 1e15) || !ChargeDecodedPixels(static_cast<long long>(w * h))) return nullptr;
    return AsShared(CreateScaledCopy(*base, key.scale));
  }
  // Here a scale other than 1 means an SVG path. At scale 1 SVG files go through LoadImageFromFile
  // like the others.
  NativeBitmap* native = key.scale != 1.0 ? LoadSVGFileAsBitmap(key.path.c_str(), key.scale, &hasAlpha)
                                          : LoadImageFromFile(key.path.c_str(), hasAlpha);
  return native ? new CSharedBitmap(native) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadImageWithMask(const char* path, const char* maskPath,
                                                           bool& skipCache, double scale, bool& hasAlpha) {
  skipCache = false;
  ISharedBitmap* image = GetImage(path, scale, hasAlpha);
  if (!image) return nullptr;
  bool maskAlpha = false;
  std::unique_ptr<ISharedBitmap> mask(GetImage(maskPath, scale, maskAlpha));
  if (!mask) {
    // The unmasked image is returned in place of the combination, with the hasAlpha value of its
    // own load.
    skipCache = true;
    return image;
  }
  // From here on the colour image is only a source: its reference is released on return, and the
  // combined bitmap always carries alpha.
  std::unique_ptr<ISharedBitmap> colour(image);
  hasAlpha = true;
  return AsShared(CombineColorAndMask(*colour, *mask));
}

// ---------------------------------------------------------------- the proxy

CGraphicResourcesManagerProxy::~CGraphicResourcesManagerProxy() { Purge(true); }

void CGraphicResourcesManagerProxy::Purge(bool all) {
  System::CLockScope lock(*this);
  // Own references go first. A target bitmap held by its cache and by this proxy has two holders;
  // only once the proxy lets go does the target see it as unused. The locks are taken in the order
  // proxy, then target, and code that took them the other way round could deadlock.
  PurgeOwn(all);
  m_refusalTold = false;
  m_target.Purge(false);
}

void CGraphicResourcesManagerProxy::SetPictureBudget(std::int64_t bytes) {
  System::CLockScope lock(*this);
  // Takes effect at the next load. Pictures already cached are neither dropped nor refused, since
  // a hit does not reach WithinBudget.
  m_budget = bytes;
}

void CGraphicResourcesManagerProxy::SetRefusalListener(std::function<void(const std::string&)> listener) {
  System::CLockScope lock(*this);
  m_refusalListener = std::move(listener);
}

int CGraphicResourcesManagerProxy::GetRefusedCount() {
  System::CLockScope lock(*this);
  return m_refused;
}

template <class FLoad>
ISharedBitmap* CGraphicResourcesManagerProxy::WithinBudget(const std::string& path, FLoad&& load) {
  const std::int64_t left = m_budget - HeldBytes();
  CDecodeAllowance allowance(left > 0 ? left : 0);
  ISharedBitmap* bitmap = left > 0 ? load() : nullptr;
  // One decoded for another skin costs this one what it holds all the same.
  // A picture whose mask was refused is refused whole.
  const bool refused = left <= 0 || allowance.Refused() || (bitmap && BytesOf(bitmap) > left);
  if (!refused) return bitmap;
  // Gives back this reference only; what the target has cached stays there until its own purge.
  delete bitmap;
  ++m_refused;
  // Asked again later, when the skin may hold less.
  m_keepNoResult = false;
  // Runs under this manager's lock, so a slow listener holds up other threads that ask this proxy
  // for pictures.
  if (!m_refusalTold && m_refusalListener) m_refusalListener(path);
  m_refusalTold = true;
  return nullptr;
}

void CGraphicResourcesManagerProxy::PurgeOverLimit() {
  System::CLockScope lock(*this);
  CGraphicResourcesManagerBase::PurgeOverLimit();
  m_target.Purge(false);
}

namespace {
ISharedBitmap* Wrap(ISharedBitmap* bitmap) { return bitmap ? new CSharedBitmapProxy(bitmap) : nullptr; }
}  // namespace

ISharedBitmap* CGraphicResourcesManagerProxy::LoadMonochromeBitmap(const GraphicResourceKey& key) {
  return WithinBudget(key.path,
                      [&] { return Wrap(m_target.GetMonochromeBitmap(key.path.c_str(), key.scale)); });
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadAlphaBitmap(const GraphicResourceKey& key) {
  return WithinBudget(key.path, [&] { return m_target.GetAlphaBitmap(key.path.c_str(), key.scale); });
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadImage(const GraphicResourceKey& key, bool& hasAlpha) {
  return WithinBudget(key.path,
                      [&] { return Wrap(m_target.GetImage(key.path.c_str(), key.scale, hasAlpha)); });
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadImageWithMask(const char* path, const char* maskPath,
                                                                bool& skipCache, double scale,
                                                                bool& hasAlpha) {
  skipCache = false;
  return WithinBudget(path ? path : "",
                      [&] { return Wrap(m_target.GetImageWithMask(path, maskPath, scale, hasAlpha)); });
}

// ---------------------------------------------------------------- bitmap proxies

CSharedBitmapProxy::CSharedBitmapProxy(ISharedBitmap* target) : m_record(new Record) {
  m_record->target.reset(target);
}

CSharedBitmapProxy::~CSharedBitmapProxy() {
  // The last proxy of the group deletes the record, and with it the one target reference.
  if (--m_record->count == 0) delete m_record;
}

ISharedBitmap* CSharedBitmapProxy::Clone() const {
  ++m_record->count;
  return new CSharedBitmapProxy(m_record);
}

// ---------------------------------------------------------------- resource graphics

double AbsoluteDeviceScale(IDrawSurface& surface) {
  const XYCoordinates d = surface.GetDeviceScale();
  // Scales (2, 2) and (-2, 2) both give sqrt(8 / 2) = 2, since squaring drops the signs.
  return std::sqrt((d.x * d.x + d.y * d.y) / 2);
}

namespace {}  // namespace

CSharedResourceGraphics::CSharedResourceGraphics(Kind kind, const char* path, const char* maskPath,
                                                 double scale, double deviceScale, ISharedBitmap* bitmap,
                                                 bool hasAlpha, IGraphicResourcesManager& manager)
    : m_kind(kind),
      m_path(path ? path : ""),
      m_maskPath(maskPath ? maskPath : ""),
      m_scale(scale),
      m_deviceScale(deviceScale),
      m_bitmap(bitmap),
      m_hasAlpha(hasAlpha),
      m_manager(manager) {
  if (m_bitmap && deviceScale > 0) {
    const Core::C2DSize size = m_bitmap->GetSize();
    // Set only here, so the object's area stays the same when a later reload brings a bitmap of
    // another resolution. A bitmap 301 wide at device scale 2 gives 150.5, rounded to 151.
    SetSize({RoundHalfAway(size.width / deviceScale), RoundHalfAway(size.height / deviceScale)});
  }
}

CSharedResourceGraphics::~CSharedResourceGraphics() = default;

void CSharedResourceGraphics::Reload() {
  // Reads m_deviceScale, which Draw must have updated before. An empty mask path makes
  // GetImageWithMask return the plain image, so one case serves both kinds of image.
  const double scale = m_scale * m_deviceScale;
  ISharedBitmap* bitmap = nullptr;
  switch (m_kind) {
    case kImage:
      bitmap = m_manager.GetImageWithMask(m_path.c_str(), m_maskPath.c_str(), scale, m_hasAlpha);
      break;
    case kMonochromeBitmap:
      bitmap = m_manager.GetMonochromeBitmap(m_path.c_str(), scale);
      m_hasAlpha = true;
      break;
    case kAlphaBitmap:
      bitmap = m_manager.GetAlphaBitmap(m_path.c_str(), scale);
      m_hasAlpha = true;
      break;
  }
  // The old reference is released only after the new one was obtained; a failed reload leaves no
  // bitmap.
  m_bitmap.reset(bitmap);
}

void CSharedResourceGraphics::Draw(IDrawSurface& surface) {
  if (!m_bitmap) return;
  // Rotation turns the axes but does not change how many device pixels a pixel covers.
  const double deviceScale = AbsoluteDeviceScale(surface);
  if (deviceScale != m_deviceScale && deviceScale > 0) {
    m_deviceScale = deviceScale;
    Reload();
    if (!m_bitmap) return;
  }
  const Core::C2DSize bitmapSize = m_bitmap->GetSize();
  const Core::C2DSize size = GetSize();
  DrawBitmapScaled(surface, *m_bitmap, {0, 0, bitmapSize.width, bitmapSize.height},
                   {0, 0, size.width, size.height}, kFilterBilinear, m_opacity);
}

bool CSharedResourceGraphics::IsOpaque(const Core::C2DPoint& point) {
  if (!m_bitmap) return false;
  const Core::C2DSize size = GetSize();
  const Core::C2DSize bitmapSize = m_bitmap->GetSize();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return false;
  // The bitmap is drawn stretched over the area: the same stretch maps the point.
  const Core::C2DPoint mapped{int(std::floor((point.x + 0.5) * bitmapSize.width / size.width)),
                              int(std::floor((point.y + 0.5) * bitmapSize.height / size.height))};
  return IsCoveredAt(*m_bitmap, mapped);
}

bool CSharedResourceGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

// Without a bitmap nothing is drawn, so what lies behind shows through.
bool CSharedResourceGraphics::IsTransparent() { return !m_bitmap || m_hasAlpha; }

}  // namespace Wexel::Graphics
