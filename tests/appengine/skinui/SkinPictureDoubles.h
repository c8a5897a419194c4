// What the picture and canvas tests share: PNG files written from pixels, and a script
// engine whose compiled commands fill (0, 0, 10, 5) of the current drawing surface.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "appengine/document/AppScriptEngine.h"
#include "gui/graphics/surface/CurrentDrawSurface.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/FunctionCommand.h"

namespace SkinUITest {

// Pixels written as rows of 0xAARRGGBB.
inline void WritePng(const std::string& path, int width, int height,
                     const std::vector<std::uint32_t>& pixels) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(image);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
  const int stride = cairo_image_surface_get_stride(image) / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) data[y * stride + x] = pixels[y * width + x];
  cairo_surface_mark_dirty(image);
  cairo_surface_write_to_png(image, path.c_str());
  cairo_surface_destroy(image);
}

// Records what it is asked to compile; each command fills (0, 0, 10, 5) of the current
// drawing surface with the source the canvas selected.
class CFakeEngine : public Wexel::AppEngine::IAppScriptEngine {
 public:
  struct CCompiled {
    std::string code, name, path;
    int line;
  };
  void Disconnect() override {}
  bool AddScriptFile(const char*, Wexel::Core::IMessageLog*) override { return true; }
  bool Build(Wexel::Core::IMessageLog*) override { return true; }
  bool EvaluateToString(const char*, char**, Wexel::Core::IMessageLog*) override { return false; }
  bool RequireNamespace(const char* name, Wexel::Core::IMessageLog*) override {
    namespaces.emplace_back(name);
    return true;
  }
  Wexel::Core::ICommand* CompileCommand(const char* code, const char* name, const char* path, int line,
                                        Wexel::Core::IMessageLog*) override {
    compiled.push_back({code, name, path, line});
    return new Wexel::GUI::CFunctionCommand([this] {
      ++runs;
      if (Wexel::Graphics::IDrawSurface* surface = Wexel::Graphics::GetCurrentDrawSurface()) {
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(0, 0, 10, 5);
        surface->FillPath();
      }
    });
  }
  std::vector<CCompiled> compiled;
  std::vector<std::string> namespaces;
  int runs = 0;
};

class CFakeEngineFactory : public Wexel::AppEngine::IAppScriptEngineFactory {
 public:
  Wexel::AppEngine::IAppScriptEngine* CreateScriptEngine() override {
    last = new CFakeEngine();
    return last;
  }
  CFakeEngine* last = nullptr;
};

}  // namespace SkinUITest
