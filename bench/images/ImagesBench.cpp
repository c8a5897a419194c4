// A synthetic 1000 x 700 skin background as PNG and as SVG: PNG decode, SVG parse, SVG
// render and the whole SVG file to bitmap, best of several runs; then cache hits of the
// graphic resources manager per second, direct and through a skin's proxy.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/GraphicResources.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgGraphics.h"
#include "testing/Bench.h"

using namespace Wexel::Graphics;
namespace fs = std::filesystem;

namespace {

// The SVG text in SkinSvg spells out 1000 and 700 itself, so a change here alone would leave the
// render target and the picture at different sizes.
constexpr int kWidth = 1000, kHeight = 700;

// A background such as skins have: a gradient panel, framed sections, rows of knobs with
// shaded caps and value arcs, and slider grooves.
std::string SkinSvg() {
  std::string s =
      "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='700' viewBox='0 0 1000 700'>\n"
      "<defs><linearGradient id='bg' x1='0' y1='0' x2='0' y2='1'>"
      "<stop offset='0' stop-color='#30343c'/><stop offset='1' stop-color='#14161a'/></linearGradient>"
      "<radialGradient id='cap' cx='0.4' cy='0.35' r='0.7'>"
      "<stop offset='0' stop-color='#d0d4dc'/><stop offset='1' stop-color='#40444c'/></radialGradient>"
      "</defs>\n<rect width='1000' height='700' fill='url(#bg)'/>\n";
  // snprintf cuts off what does not fit, and a cut tag would spoil the SVG, so a longer piece
  // needs a larger buffer.
  char buffer[512];
  for (int section = 0; section < 4; ++section) {
    // Sections start at x = 20, 265, 510 and 755; the last ends at 755 + 225 = 980, which leaves
    // the same margin of 20 on the right.
    const int x = 20 + section * 245;
    std::snprintf(buffer, sizeof buffer,
                  "<rect x='%d' y='20' width='225' height='660' rx='10' fill='#22262c' stroke='#505660' "
                  "stroke-width='2'/>\n",
                  x);
    s += buffer;
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        // Knob centres lie 42, 112 and 182 into the section and at y = 70 to 430, clear of the
        // wave and the groove below; 4 x 5 x 3 makes 60 knobs.
        const double cx = x + 42 + col * 70, cy = 70 + row * 90;
        std::snprintf(buffer, sizeof buffer,
                      "<g transform='translate(%g %g)'><circle r='26' fill='url(#cap)' stroke='#101214'/>"
                      "<path d='M-20 20 A28 28 0 1 1 20 20' fill='none' stroke='#f0a030' stroke-width='3'/>"
                      "<line x1='0' y1='0' x2='0' y2='-20' stroke='white' stroke-width='2'/></g>\n",
                      cx, cy);
        s += buffer;
      }
    std::snprintf(buffer, sizeof buffer,
                  "<path d='M%d 560 C%d 520 %d 620 %d 580 S%d 540 %d 560' fill='none' stroke='#7090c0' "
                  "stroke-width='2'/><rect x='%d' y='610' width='185' height='8' rx='4' fill='#0c0e10'/>\n",
                  x + 20, x + 60, x + 100, x + 120, x + 180, x + 205, x + 20);
    s += buffer;
  }
  return s + "</svg>\n";
}

// The same kind of picture drawn once and stored as PNG.
bool WriteSkinPng(const std::string& svgPath, const std::string& pngPath) {
  CBitmap bitmap(LoadSVGFileAsBitmap(svgPath.c_str(), 1, nullptr));
  return bitmap.GetHandle() && WriteBitmapToPNG(bitmap, pngPath.c_str());
}

// Takes the fastest run, since other load on the machine only adds time. With no runs it returns
// the starting 1e300.
template <class F>
double Best(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, Bench::TimeOnce(f));
  return best;
}

// Whatever the first run pays to load the file drops out of the best of five. The caller owns each
// image returned, so its deletion is part of the measured cost.
double HitsPerSecond(IGraphicResourcesManager& manager, const std::string& path) {
  constexpr int kHits = 200000;
  const double seconds = Best(5, [&] {
    bool alpha = false;
    for (int i = 0; i < kHits; ++i) delete manager.GetImage(path.c_str(), 1, alpha);
  });
  return kHits / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // The process id keeps the folders of two benches running at once apart.
  const fs::path dir = fs::temp_directory_path() / ("bench_images_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string svgPath = (dir / "skin.svg").string(), pngPath = (dir / "skin.png").string();
  const std::string svg = SkinSvg();
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // WriteSkinPng reads it.
  std::ofstream(svgPath) << svg;
  if (!WriteSkinPng(svgPath, pngPath)) {
    std::fprintf(stderr, "bench_images: could not make the fixtures\n");
    return 1;
  }

  const double png = Best(9, [&] {
    bool alpha = false;
    DeleteNativeObject(LoadPNGFile(pngPath.c_str(), alpha));
  });
  Bench::Line("png_decode_1000x700").Add("ms", png * 1e3).Add("bytes", double(fs::file_size(pngPath)));

  std::unique_ptr<Svg::Image> image;
  // Parses from memory, so no disk time counts. Each run frees the image of the one before, and
  // the last one stays for the point count and the render below.
  const double parse = Best(9, [&] { image = Svg::Parse(svg.c_str(), "px", 96, 0); });
  std::size_t points = 0;
  for (const auto& shape : image->shapes)
    for (const auto& path : shape.paths) points += path.points.size() / 2;
  Bench::Line("svg_parse_1000x700")
      .Add("ms", parse * 1e3)
      .Add("shapes", double(image->shapes.size()))
      .Add("points", double(points))
      .Add("bytes", double(svg.size()));

  CDIBBitmap target({kWidth, kHeight}, 32);
  const double render = Best(9, [&] {
    // Without this each run would paint over the picture of the last; the clearing and the
    // surface's creation are part of the figure.
    target.Clear();
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    DrawSVGImage(*image, *surface);
  });
  Bench::Line("svg_render_1000x700").Add("ms", render * 1e3);

  // Unlike the render figure, these two include reading and parsing the file as well as making and
  // freeing the bitmap.
  const double load = Best(5, [&] { DeleteNativeObject(LoadSVGFileAsBitmap(svgPath.c_str(), 1, nullptr)); });
  const double load2 = Best(5, [&] { DeleteNativeObject(LoadSVGFileAsBitmap(svgPath.c_str(), 2, nullptr)); });
  Bench::Line("svg_file_to_bitmap_1000x700").Add("ms_1x", load * 1e3).Add("ms_2x", load2 * 1e3);

  {
    CGraphicResourcesManager manager;
    Bench::Line("resources_cache_hit").Add("hits_per_s", HitsPerSecond(manager, pngPath));
    // The proxy refers to the manager measured above, so it is declared after it and destroyed
    // before it.
    CGraphicResourcesManagerProxy skin(manager);
    Bench::Line("resources_cache_hit_skin_proxy").Add("hits_per_s", HitsPerSecond(skin, pngPath));
  }
  // Taking an error code keeps a failed clean-up from throwing after the figures are out.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return 0;
}
