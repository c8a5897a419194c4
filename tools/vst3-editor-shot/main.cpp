// Opens the bundle's editor in a host-style X window, as a Linux host embeds it, and writes a
// picture of that window (a demo harness).
//
//   vst3-editor-shot <bundle.vst3> <picture.png>
#include <cstdio>
#include <string>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestHost.h"
#include "testing/vst3/VST3TestWindow.h"

namespace {

// Enough rounds for the first paint; a round waits at most 10 ms for the editor's X events.
constexpr int kMaxRounds = 300;

int Shot(Steinberg::IPluginFactory* factory, const char* path) {
  std::string error;
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(48000.0, 256)) {
    std::fprintf(stderr, "vst3-editor-shot: %s\n", plugin ? "the plug-in does not start" : error.c_str());
    return 1;
  }
  Steinberg::IPlugView* view = plugin->Controller()->createView(Steinberg::Vst::ViewType::kEditor);
  if (!view) {
    std::fprintf(stderr, "vst3-editor-shot: the plug-in has no editor\n");
    return 1;
  }
  auto* frame = new VST3TestHost::CPlugFrame();
  view->setFrame(frame);
  Steinberg::ViewRect size;
  view->getSize(&size);
  const int width = size.getWidth(), height = size.getHeight();
  int result = 1;
  {
    VST3TestHost::CHostWindow host(width, height);
    if (host.IsOpen() && width > 0 && height > 0 &&
        view->attached(reinterpret_cast<void*>(host.Id()), Steinberg::kPlatformTypeX11EmbedWindowID) ==
            Steinberg::kResultOk) {
      // The host window starts grey; the editor's first paint covers its last pixel.
      std::vector<std::uint32_t> pixels;
      for (int round = 0; round < kMaxRounds; ++round) {
        frame->Poll(10);
        pixels = host.Pixels(width, height);
        if (!pixels.empty() && pixels.back() != 0x404040) break;
      }
      if (!pixels.empty()) {
        VST3TestHost::WritePng(pixels, width, height, path);
        std::printf("vst3-editor-shot: %dx%d editor written to %s\n", width, height, path);
        result = 0;
      }
      view->removed();
    } else {
      std::fprintf(stderr, "vst3-editor-shot: the editor does not open in an X window\n");
    }
  }
  view->setFrame(nullptr);
  view->release();
  frame->release();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vst3-editor-shot <bundle.vst3> <picture.png>\n");
    return 2;
  }
  std::string error;
  auto module = VST3TestHost::CModule::Load(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "vst3-editor-shot: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  Steinberg::IPluginFactory* factory = module->GetFactory();
  const int result = Shot(factory, argv[2]);
  if (factory) factory->release();
  return result;
}
