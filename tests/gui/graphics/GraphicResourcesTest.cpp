// The graphic resources caches: sharing, variants, purges, skin proxies, threads, and
// the drawing object that shows a cached resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/BitmapOperations.h"
#include "gui/graphics/images/GraphicResources.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/gui/graphics/RecordingSurface.h"

namespace Wexel::Graphics::Test {
namespace {

namespace fs = std::filesystem;

// Counts what the file loaders are asked for.
class CountingManager : public CGraphicResourcesManager {
 public:
  std::atomic<int> imageLoads{0};
  std::vector<double> scales;  // scales of the image loads, in order (under the lock)
  std::vector<std::string> paths;

 protected:
  ISharedBitmap* LoadImage(const GraphicResourceKey& key, bool& hasAlpha) override {
    ++imageLoads;
    scales.push_back(key.scale);
    paths.push_back(key.path);
    return CGraphicResourcesManager::LoadImage(key, hasAlpha);
  }
};

class GraphicResources : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("graphic_resources_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    // 4 x 2: left half opaque black, right half alpha 100 white.
    m_half = WritePng("half.png", 4, 2, [](int x, int) { return x < 2 ? 0xFF000000u : 0x64646464u; });
    m_opaque = WritePng("opaque.png", 3, 3, [](int, int) { return 0xFF2040C0u; });
    // Grey levels 0 (left column) and 255.
    m_mask = WritePng("mask.png", 4, 2, [](int x, int) { return x == 0 ? 0xFF000000u : 0xFFFFFFFFu; });
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }
  template <class F>
  std::string WritePng(const char* name, int w, int h, F pixel) {
    CDIBBitmap bitmap({w, h}, 32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<std::uint32_t*>(bitmap.GetHandle()->Row(y))[x] = pixel(x, y);
    const std::string path = (m_dir / name).string();
    EXPECT_TRUE(WriteBitmapToPNG(bitmap, path.c_str()));
    return path;
  }
  std::string Path(const char* name) const { return (m_dir / name).string(); }

  fs::path m_dir;
  std::string m_half, m_opaque, m_mask;
};

using Ref = std::unique_ptr<ISharedBitmap>;

TEST_F(GraphicResources, OneNativeBitmapPerPathAndScale) {
  CountingManager manager;
  bool alpha = false;
  Ref a(manager.GetImage(m_half.c_str(), 1, alpha));
  EXPECT_TRUE(alpha);
  Ref b(manager.GetImage(m_half.c_str(), 1, alpha));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetHandle(), b->GetHandle());
  EXPECT_EQ(a->GetShareCount(), 3);  // two holders and the cache
  // Another scale is another bitmap, made from the cached scale-1 image.
  Ref twice(manager.GetImage(m_half.c_str(), 2, alpha));
  ASSERT_TRUE(twice);
  EXPECT_NE(twice->GetHandle(), a->GetHandle());
  EXPECT_EQ(twice->GetSize(), (Core::C2DSize{8, 4}));
  EXPECT_EQ(manager.imageLoads, 2);
  EXPECT_EQ(manager.GetImageBytes(), 4 * 2 * 4 + 8 * 4 * 4);
  // Keys compare the path byte for byte.
  Ref other(manager.GetImage((m_dir / "HALF.png").c_str(), 1, alpha));
  EXPECT_FALSE(other);
}

TEST_F(GraphicResources, PurgeDropsOnlyWhatNobodyHolds) {
  CountingManager manager;
  bool alpha = false;
  Ref held(manager.GetImage(m_half.c_str(), 1, alpha));
  Ref(manager.GetImage(m_opaque.c_str(), 1, alpha));
  Ref(manager.GetImage(Path("missing.png").c_str(), 1, alpha));
  manager.Purge(false);
  // The held one and the failed one stay; the released one is gone.
  EXPECT_EQ(manager.GetEntryCount(), 2u);
  EXPECT_EQ(manager.GetImageBytes(), 4 * 2 * 4);
  held.reset();
  manager.SetMemoryLimit(1000);
  manager.PurgeOverLimit();  // within the limit: nothing happens
  EXPECT_EQ(manager.GetEntryCount(), 2u);
  manager.SetMemoryLimit(0);
  manager.PurgeOverLimit();
  EXPECT_EQ(manager.GetEntryCount(), 1u);
  EXPECT_EQ(manager.GetImageBytes(), 0);
  // A file that failed stays failed until a full purge, even once it exists.
  fs::copy_file(m_opaque, Path("missing.png"));
  EXPECT_FALSE(Ref(manager.GetImage(Path("missing.png").c_str(), 1, alpha)));
  manager.Purge(true);
  EXPECT_EQ(manager.GetEntryCount(), 0u);
  EXPECT_TRUE(Ref(manager.GetImage(Path("missing.png").c_str(), 1, alpha)));
}

TEST_F(GraphicResources, DerivedBitmapsAndMasks) {
  CountingManager manager;
  Ref grey(manager.GetAlphaBitmap(m_half.c_str(), 1));
  Ref mono(manager.GetMonochromeBitmap(m_half.c_str(), 1));
  ASSERT_TRUE(grey && mono);
  EXPECT_EQ(grey->GetBitsPerPixel(), 8);
  EXPECT_EQ(mono->GetBitsPerPixel(), 1);
  EXPECT_EQ(GetPixelColor(*grey, {3, 0}).red, 100);
  EXPECT_EQ(manager.imageLoads, 1);  // both from one cached image
  EXPECT_EQ(manager.GetDerivedBytes(), 4 * 2 * 8 / 8 + 4 * 2 * 1 / 8);
  // An image without alpha has no alpha picture, and keeps having none from the cache.
  EXPECT_FALSE(Ref(manager.GetAlphaBitmap(m_opaque.c_str(), 1)));
  EXPECT_FALSE(Ref(manager.GetAlphaBitmap(m_opaque.c_str(), 1)));

  bool alpha = false;
  // A missing mask gives the plain image, and the pair is not cached (only the two
  // single files are), so that it is tried again next time.
  Ref plain(manager.GetImageWithMask(m_opaque.c_str(), Path("no_mask.png").c_str(), 1, alpha));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(alpha);
  const std::size_t entries = manager.GetEntryCount();
  Ref plainAgain(manager.GetImageWithMask(m_opaque.c_str(), Path("no_mask.png").c_str(), 1, alpha));
  EXPECT_EQ(manager.GetEntryCount(), entries);
  EXPECT_EQ(plainAgain->GetHandle(), plain->GetHandle());
  // With the mask, its grey level is the alpha.
  Ref masked(manager.GetImageWithMask(m_half.c_str(), m_mask.c_str(), 1, alpha));
  ASSERT_TRUE(masked);
  EXPECT_TRUE(alpha);
  EXPECT_EQ(static_cast<const std::uint32_t*>(masked->GetBits())[0] >> 24, 0u);    // mask black
  EXPECT_EQ(static_cast<const std::uint32_t*>(masked->GetBits())[3] >> 24, 255u);  // mask white
  Ref again(manager.GetImageWithMask(m_half.c_str(), m_mask.c_str(), 1, alpha));
  EXPECT_EQ(again->GetHandle(), masked->GetHandle());
  // An empty mask path is the plain image.
  Ref unmasked(manager.GetImageWithMask(m_half.c_str(), "", 1, alpha));
  Ref image(manager.GetImage(m_half.c_str(), 1, alpha));
  EXPECT_EQ(unmasked->GetHandle(), image->GetHandle());
}

TEST_F(GraphicResources, SvgFilesAreRasterisedAtEachScaleButOnlyByTheirExactExtension) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'><rect width='10' "
      "height='6' fill='red'/></svg>";
  std::ofstream(Path("pic.svg")) << svg;
  std::ofstream(Path("PIC.SVG")) << svg;
  CountingManager manager;
  bool alpha = false;
  Ref sharp(manager.GetImage(Path("pic.svg").c_str(), 2, alpha));
  ASSERT_TRUE(sharp);
  EXPECT_TRUE(alpha);
  EXPECT_EQ(sharp->GetSize(), (Core::C2DSize{20, 12}));
  EXPECT_EQ(manager.scales, (std::vector<double>{2}));
  Ref scaled(manager.GetImage(Path("PIC.SVG").c_str(), 2, alpha));
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->GetSize(), (Core::C2DSize{20, 12}));
  EXPECT_EQ(manager.scales, (std::vector<double>{2, 2, 1}));
}

TEST_F(GraphicResources, SkinProxiesCountTheirOwnHoldersAndReleaseThroughThePurge) {
  CountingManager process;
  bool alpha = false;
  {
    CGraphicResourcesManagerProxy skinA(process), skinB(process);
    Ref widgetA(skinA.GetImage(m_half.c_str(), 1, alpha));
    Ref widgetA2(skinA.GetImage(m_half.c_str(), 1, alpha));
    Ref widgetB(skinB.GetImage(m_half.c_str(), 1, alpha));
    ASSERT_TRUE(widgetA && widgetB);
    EXPECT_EQ(widgetA->GetHandle(), widgetB->GetHandle());
    EXPECT_EQ(process.imageLoads, 1);
    EXPECT_EQ(widgetA->GetShareCount(), 3);  // skin A's own count
    skinA.SetMemoryLimit(0);
    widgetA.reset();
    widgetA2.reset();
    skinA.PurgeOverLimit();
    // Skin A let go; skin B still holds it, so the process cache keeps it.
    EXPECT_EQ(skinA.GetEntryCount(), 0u);
    EXPECT_EQ(process.GetEntryCount(), 1u);
    widgetB.reset();
  }
  // Skin B's proxy went away: its full purge dropped the rest from the process cache.
  EXPECT_EQ(process.GetEntryCount(), 0u);
  EXPECT_EQ(process.GetImageBytes(), 0);
}

// Small files may claim sizes that decode to gigabytes: what one skin holds stays within its
// budget, a picture past it is refused without being decoded and told once, one another skin
// already decoded is refused all the same, and once the skin holds less the picture loads.
TEST_F(GraphicResources, ASkinsPicturesStayWithinItsBudget) {
  EXPECT_EQ(kSkinPictureBytesBudget, std::int64_t{512} << 20);
  CountingManager process;
  CGraphicResourcesManagerProxy skin(process), other(process);
  constexpr std::int64_t kPicture = 64 * 64 * 4;
  skin.SetPictureBudget(100 << 10);
  std::vector<std::string> told;
  skin.SetRefusalListener([&](const std::string& path) { told.push_back(path); });
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i)
    paths.push_back(
        WritePng(("p" + std::to_string(i) + ".png").c_str(), 64, 64, [](int, int) { return 0xFF102030u; }));
  bool alpha = false;
  Ref elsewhere(other.GetImage(paths[9].c_str(), 1, alpha));
  ASSERT_NE(elsewhere, nullptr);
  std::vector<Ref> held;
  int loaded = 0;
  for (const std::string& path : paths) {
    held.emplace_back(skin.GetImage(path.c_str(), 1, alpha));
    loaded += held.back() != nullptr;
  }
  EXPECT_EQ(loaded, 6);
  EXPECT_EQ(skin.GetRefusedCount(), 4);
  EXPECT_EQ(told, std::vector<std::string>{paths[6]});
  EXPECT_LE(skin.GetImageBytes(), 100 << 10);
  // Only the six and the other skin's picture were ever decoded.
  EXPECT_EQ(process.GetImageBytes(), 7 * kPicture);
  // At scale 2 the scaled copy is what counts.
  held.resize(5);
  skin.Purge(false);
  Ref twice(skin.GetImage(paths[0].c_str(), 2, alpha));
  EXPECT_EQ(twice, nullptr) << "20 kB left, 64 kB asked";
  held.clear();
  skin.Purge(false);
  EXPECT_EQ(skin.GetImageBytes(), 0);
  twice.reset(skin.GetImage(paths[0].c_str(), 2, alpha));
  EXPECT_NE(twice, nullptr);
  Ref last(skin.GetImage(paths[8].c_str(), 1, alpha));
  EXPECT_NE(last, nullptr) << "a refusal is not kept";
  EXPECT_EQ(told.size(), 2u) << "told again after the purge";

  // A picture that fits with a mask that does not is refused whole.
  CGraphicResourcesManagerProxy masked(process);
  masked.SetPictureBudget(kPicture * 3 / 2);
  Ref both(masked.GetImageWithMask(paths[1].c_str(), paths[2].c_str(), 1, alpha));
  EXPECT_EQ(both, nullptr);
  EXPECT_EQ(masked.GetRefusedCount(), 1);
  EXPECT_EQ(masked.GetImageBytes(), 0);
}

// The reader refuses a picture by the size its header claims, before any pixel is decoded.
TEST_F(GraphicResources, APictureIsRefusedByTheSizeItClaims) {
  const std::string path = WritePng("claims.png", 1, 1, [](int, int) { return 0xFF000000u; });
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The header's width and height (bytes 16..23) claim 8192 x 8192; the pixels are 1 x 1's.
  const unsigned char claim[8] = {0, 0, 0x20, 0, 0, 0, 0x20, 0};
  bytes.replace(16, 8, reinterpret_cast<const char*>(claim), 8);
  std::uint32_t crc = 0xFFFFFFFFu;  // the chunk's CRC-32 over its type and data
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) bytes[std::size_t(29 + i)] = char(crc >> (24 - 8 * i));
  std::ofstream(path, std::ios::binary) << bytes;
  bool alpha = false;
  {
    CDecodeAllowance allowance(100 << 20);
    EXPECT_EQ(LoadImageFromFile(path.c_str(), alpha), nullptr);
    EXPECT_TRUE(allowance.Refused()) << "8192 x 8192 takes 256 MB";
    EXPECT_EQ(allowance.Left(), 100 << 20);
  }
  CDecodeAllowance allowance(300 << 20);
  EXPECT_EQ(LoadImageFromFile(path.c_str(), alpha), nullptr) << "its data is too short";
  EXPECT_FALSE(allowance.Refused());
}

TEST_F(GraphicResources, ConcurrentRequestsShareOneLoadAndPurgesStayConsistent) {
  CountingManager manager;
  constexpr int kThreads = 8, kRounds = 200;
  std::latch start(kThreads);
  std::vector<NativeBitmap*> seen(kThreads, nullptr);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      bool alpha = false;
      Ref kept(manager.GetImage(m_half.c_str(), 1, alpha));
      seen[std::size_t(t)] = kept ? kept->GetHandle() : nullptr;
      for (int i = 0; i < kRounds; ++i) {
        Ref r(manager.GetImage(m_half.c_str(), 1, alpha));
        if (!r || r->GetHandle() != kept->GetHandle()) ++mismatches;
        Ref other(manager.GetImage(m_opaque.c_str(), i % 2 ? 1 : 2, alpha));
        // Purges race with the requests; an entry held here must survive them.
        if (i % 16 == t) manager.Purge(false);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, 0);
  for (NativeBitmap* handle : seen) EXPECT_EQ(handle, seen[0]);
  // Held by every thread throughout, so loaded exactly once.
  EXPECT_EQ(std::count(manager.paths.begin(), manager.paths.end(), m_half), 1);
  manager.Purge(false);
  EXPECT_EQ(manager.GetEntryCount(), 0u);
  EXPECT_EQ(manager.GetImageBytes(), 0);
}

TEST_F(GraphicResources, ResourceGraphicsFollowTheDeviceScaleAndHitTestByAlpha) {
  CountingManager manager;
  std::unique_ptr<I2DGraphics> graphics(manager.CreateImageGraphics(m_half.c_str(), 1, 1));
  ASSERT_TRUE(graphics);
  auto* resource = dynamic_cast<CSharedResourceGraphics*>(graphics.get());
  ASSERT_TRUE(resource);
  EXPECT_EQ(graphics->GetSize(), (Core::C2DSize{4, 2}));
  EXPECT_TRUE(graphics->IsTransparent());
  graphics->SetSize({8, 4});
  // Opaque black counts; alpha 100 (above 0.2) counts; the point is mapped onto the bitmap.
  EXPECT_TRUE(graphics->IsOpaque({1, 1}));
  EXPECT_TRUE(graphics->IsOpaque({7, 3}));
  EXPECT_FALSE(graphics->IsOpaque({8, 0}));

  Canvas canvas(8, 4);
  graphics->Draw(*canvas.surface);
  EXPECT_EQ(manager.imageLoads, 1);
  EXPECT_EQ(canvas.Pixel(1, 1), 0xFF000000u);
  // Turned a quarter: the same scale, no reload.
  canvas.surface->GetTransform().Rotate(90);
  canvas.surface->GetTransform().Translate(0, -8);
  graphics->Draw(*canvas.surface);
  EXPECT_EQ(manager.imageLoads, 1);
  // Twice the scale: one reload at scale 2, still drawn over 8 x 4 logical pixels.
  Canvas big(16, 8);
  big.surface->GetTransform().Scale(2, 2);
  graphics->Draw(*big.surface);
  graphics->Draw(*big.surface);
  EXPECT_EQ(manager.scales, (std::vector<double>{1, 2}));
  EXPECT_EQ(resource->GetBitmap()->GetSize(), (Core::C2DSize{8, 4}));
  Canvas fresh(16, 8);
  fresh.surface->GetTransform().Scale(2, 2);
  graphics->Draw(*fresh.surface);
  EXPECT_EQ(fresh.Pixel(3, 3), 0xFF000000u);  // bitmap pixels 1:1 on device pixels
  EXPECT_EQ(fresh.Pixel(13, 3), 0x64646464u);
  // A missing picture makes no graphics.
  EXPECT_FALSE(manager.CreateImageGraphics(Path("none.png").c_str(), 1, 1));
  EXPECT_FALSE(manager.CreateAlphaBitmapGraphics(m_opaque.c_str(), 1, 1));
  std::unique_ptr<I2DGraphics> mono(manager.CreateMonochromeBitmapGraphics(m_half.c_str(), 1, 1));
  ASSERT_TRUE(mono);
  EXPECT_FALSE(mono->IsTransparent());
}

TEST(GraphicResourceKeys, EqualKeysHashAlikeWhateverTheZero) {
  GraphicResourceKeyHash hash;
  EXPECT_EQ(hash({"a.png", 0.0}), hash({"a.png", -0.0}));
  EXPECT_EQ(hash({"a.png", std::nan("")}), hash({"a.png", 0.0}));
  EXPECT_NE(hash({"a.png", 1.0}), hash({"a.png", 2.0}));
  EXPECT_NE(hash({"a.png", 1.0}), hash({"A.png", 1.0}));
  EXPECT_TRUE((GraphicResourceKey{"a", 0.0} == GraphicResourceKey{"a", -0.0}));
}

}  // namespace
}  // namespace Wexel::Graphics::Test
