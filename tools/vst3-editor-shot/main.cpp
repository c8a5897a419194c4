// Opens the bundle's editor in a host-style X window, as a Linux host embeds it, plays a chord
// through the plug-in as MIDI so that the on-screen keyboard shows it, and writes a picture of
// that window; with a second picture, the host then sets a display scale of 2, the host's window
// follows the view's resize request, and the rescaled editor is pictured too (a demo harness).
//
//   vst3-editor-shot <bundle.vst3> <picture.png> [<picture-2x.png>] [--block N] [--notes 48,55,60]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "testing/RenderOptions.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestHost.h"
#include "testing/vst3/VST3TestWindow.h"

namespace {

constexpr double kRate = 48000.0;
// Enough rounds for a paint; a round waits at most 10 ms for the editor's X events.
constexpr int kMaxRounds = 300;
// Served after the first paint, for the skin's 50 ms timers to draw the notes the plug-in reports.
constexpr std::chrono::milliseconds kSettle(500);
// The host window's colour before the editor paints over it.
constexpr std::uint32_t kHostGrey = 0x404040;

struct Session {
  VST3TestHost::CPlugin& plugin;
  VST3TestHost::CPlugFrame& frame;
  VST3TestHost::CHostWindow& host;
  int width = 0, height = 0;
  int block = 0;
  std::vector<float> in = std::vector<float>(std::size_t(block)), outL = in, outR = in;
};

// One silent block through the plug-in, with the note-ons when given.
void ProcessBlock(Session& s, const std::vector<int>& notes = {},
                  VST3TestHost::CParameterChanges* changes = nullptr) {
  VST3TestHost::CEventList events;
  for (int note : notes) events.NoteOn(0, 0, note, 100.0f / 127.0f);
  const float* ins[2] = {s.in.data(), s.in.data()};
  float* outs[2] = {s.outL.data(), s.outR.data()};
  s.plugin.Process(ins, 2, outs, 2, s.block, changes, &events);
}

// Serves the editor, a block of audio each round, until the host window is painted to its last
// pixel and a while after; the window's pixels, empty when it never paints.
std::vector<std::uint32_t> Serve(Session& s) {
  std::vector<std::uint32_t> pixels;
  for (int round = 0; round < kMaxRounds && (pixels.empty() || pixels.back() == kHostGrey); ++round) {
    ProcessBlock(s);
    s.frame.Poll(10);
    pixels = s.host.Pixels(s.width, s.height);
  }
  if (pixels.empty() || pixels.back() == kHostGrey) return {};
  const auto end = std::chrono::steady_clock::now() + kSettle;
  while (std::chrono::steady_clock::now() < end) {
    ProcessBlock(s);
    s.frame.Poll(10);
  }
  return s.host.Pixels(s.width, s.height);
}

bool Write(Session& s, const char* path) {
  const std::vector<std::uint32_t> pixels = Serve(s);
  if (pixels.empty()) {
    std::fprintf(stderr, "vst3-editor-shot: the editor does not paint its %dx%d window\n", s.width, s.height);
    return false;
  }
  VST3TestHost::WritePng(pixels, s.width, s.height, path);
  std::printf("vst3-editor-shot: %dx%d editor written to %s\n", s.width, s.height, path);
  return true;
}

// The host's display scale goes to 2, as on a high-density screen; the host's window follows
// the size the view asks for.
bool Rescale(Session& s, Steinberg::IPlugView* view) {
  Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
  if (view->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid,
                           reinterpret_cast<void**>(&scaling)) != Steinberg::kResultOk ||
      !scaling) {
    std::fprintf(stderr, "vst3-editor-shot: the view takes no content scale\n");
    return false;
  }
  const std::size_t before = s.frame.Resizes().size();
  const bool taken = scaling->setContentScaleFactor(2.0f) == Steinberg::kResultTrue;
  scaling->release();
  for (int round = 0; taken && round < kMaxRounds && s.frame.Resizes().size() == before; ++round) {
    ProcessBlock(s);
    s.frame.Poll(10);
  }
  if (s.frame.Resizes().size() == before) {
    std::fprintf(stderr, "vst3-editor-shot: the rescaled editor asks its frame for no new size\n");
    return false;
  }
  const Steinberg::ViewRect asked = s.frame.Resizes().back();
  s.width = asked.getWidth(), s.height = asked.getHeight();
  s.host.Resize(s.width, s.height);
  return true;
}

int Shot(Steinberg::IPluginFactory* factory, const std::vector<const char*>& paths,
         const TestKit::RenderOptions& options) {
  std::string error;
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(kRate, options.block)) {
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
  int result = 1;
  {
    VST3TestHost::CHostWindow host(size.getWidth(), size.getHeight());
    Session session{*plugin, *frame, host, size.getWidth(), size.getHeight(), options.block};
    if (host.IsOpen() && session.width > 0 && session.height > 0 &&
        view->attached(reinterpret_cast<void*>(host.Id()), Steinberg::kPlatformTypeX11EmbedWindowID) ==
            Steinberg::kResultOk) {
      // The chord comes as MIDI, as the render plays it: the keyboard mode that plays MIDI notes.
      VST3TestHost::CParameterChanges keyboard;
      const long long keyboardMode = plugin->FindParameter("KEYBOARD MODE");
      if (keyboardMode >= 0) keyboard.Add(Steinberg::Vst::ParamID(keyboardMode), 0, 1.0);
      ProcessBlock(session, options.notes, &keyboard);
      bool written = Write(session, paths[0]);
      if (written && paths.size() > 1) written = Rescale(session, view) && Write(session, paths[1]);
      result = written ? 0 : 1;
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

int Usage() {
  std::fprintf(stderr,
               "usage: vst3-editor-shot <bundle.vst3> <picture.png> [<picture-2x.png>] [--block N] [--notes "
               "48,55,60]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::vector<const char*> paths = {argv[2]};
  int first = 3;
  if (argc > 3 && std::strncmp(argv[3], "--", 2) != 0) paths.push_back(argv[first++]);
  TestKit::RenderOptions options;
  if (!TestKit::ParseRenderOptions(argc, argv, first, false, options)) return Usage();
  std::string error;
  auto module = VST3TestHost::CModule::Load(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "vst3-editor-shot: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  Steinberg::IPluginFactory* factory = module->GetFactory();
  const int result = Shot(factory, paths, options);
  if (factory) factory->release();
  return result;
}
