// A full repaint of the bundle's default skin at 1x and 2x: every pixel of the open skin drawn
// again into a back buffer of its size, as the editor does when all of its window is damaged.
// The skin is opened headless over a model of the plug-in's identifiers, with the product's
// widgets and its pictures where the bundle keeps them.
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "testing/Bench.h"
#include "testing/DefaultSkinModel.h"

namespace {

using namespace Wexel;
namespace fs = std::filesystem;

void Repaint(const std::string& text, const fs::path& folder, const fs::path& path, double scale) {
  const std::string name = "editor_repaint_" + std::to_string(int(scale)) + "x";
  if (!Bench::Selected(name)) return;
  std::ofstream(path) << DefaultSkinTesting::WithModel(text, folder.string() + "/", scale);
  AppEngine::CGUISkinWidget skin;
  DefaultSkinTesting::Prepare(skin);
  DefaultSkinTesting::AllowSkinsFolder(skin, folder.string() + "/");
  if (!skin.LoadSkin(path.c_str()) || !skin.OpenSkin(path.c_str(), scale, true)) {
    std::printf("BENCH name=%s skipped=1 reason=skin_does_not_open\n", name.c_str());
    return;
  }
  const Core::C2DSize size = skin.GetSize();
  cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* context = cairo_create(buffer);
  constexpr int kFrames = 40;
  double best = 1e30, total = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    const auto start = Bench::Clock::now();
    {
      Graphics::CairoDrawSurface surface(context);
      skin.GetLightRoot()->GetGraphics()->Draw(surface);
    }
    cairo_surface_flush(buffer);
    const double ms = std::chrono::duration<double, std::milli>(Bench::Clock::now() - start).count();
    best = std::min(best, ms);
    total += ms;
  }
  Bench::Line(name)
      .Add("width", double(size.width))
      .Add("height", double(size.height))
      .Add("repaint_ms", best)
      .Add("mean_ms", total / kFrames);
  cairo_destroy(context);
  cairo_surface_destroy(buffer);
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  const fs::path folder = SKINS_FOLDER;
  const std::string skin = DefaultSkinTesting::Read((folder / "default.xml").string());
  if (skin.empty()) {
    std::fprintf(stderr, "bench_editor_repaint: no skin in %s\n", folder.c_str());
    return 1;
  }
  const fs::path path =
      fs::temp_directory_path() / ("wexel-editor-repaint-" + std::to_string(::getpid()) + ".xml");
  for (double scale : {1.0, 2.0}) Repaint(skin, folder, path, scale);
  fs::remove(path);
  return 0;
}
