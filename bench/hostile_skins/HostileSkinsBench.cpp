// Hostile skins: the time and the peak memory of reading each one, every case in a process
// of its own (stopped after a time limit, when its line says so): scripts that never end,
// recurse without end or double a string, nested collections, a REPEAT whose count fails
// inside two large ones, three nested REPEATs of 10,000, includes that fan out, pictures that
// claim huge sizes and a gradient of many stops painting many shapes.
#include "testing/Bench.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <png.h>

#include "appengine/document/SkinParser.h"
#include "appengine/model/SkinModelFactory.h"
#include "gui/graphics/images/GraphicResources.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgGraphics.h"
#include "scripting/SkinScriptEngine.h"

namespace {

using namespace Wexel;
namespace fs = std::filesystem;

// Counts what a load logs; keeps nothing.
class CCountingLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t, const char*, std::int32_t) override { ++lines; }
  long lines = 0;
};

struct SFolder {
  SFolder() {
    char pattern[] = "/tmp/hostile-skins-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~SFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path file = path / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  fs::path path;
};

// A skin read by the skin parser with the build-time script engine of a user skin.
void ParseSkin(const std::string& skin, const std::string& script = {}) {
  SFolder folder;
  if (!script.empty()) folder.Write("hostile.as", script);
  const std::string path = folder.Write("skin.xml", skin);
  AngelScriptEngine::CScriptSandbox sandbox;
  sandbox.SetSkinFolder(folder.path.string());
  AngelScriptEngine::CSkinScriptEngineFactory factory(sandbox);
  CCountingLog log;
  AppEngine::CSkinParser parser(&log);
  parser.SetRootElementName("SKIN");
  parser.SetScriptEngineFactory(&factory);
  parser.ParseFile(path.c_str());
}

// A model file read by the model factory, pre-parsed first.
void BuildModel(const std::string& body) {
  SFolder folder;
  const std::string path = folder.Write("main.model", "<MODEL>" + body + "</MODEL>");
  CCountingLog log;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
  AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
  factory.Parse(path.c_str(), true);
}

std::string VariableScript(const char* code) {
  return std::string("<SKIN><VARIABLE id=\"v\" script=\"") + code + "\"/></SKIN>";
}

std::string NestedRepeats(const char* innermost) {
  return std::string("<SKIN><REPEAT count=\"10000\"><REPEAT count=\"10000\">") + innermost +
         "</REPEAT></REPEAT></SKIN>";
}

// 31 files of about 80 bytes, each including the next twice.
void FannedOutIncludes() {
  SFolder folder;
  constexpr int kFiles = 31;
  for (int i = 0; i < kFiles; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".xml";
    folder.Write("f" + std::to_string(i) + ".xml",
                 i + 1 < kFiles
                     ? "<SKIN><INCLUDE file=\"" + next + "\"/><INCLUDE file=\"" + next + "\"/></SKIN>"
                     : std::string("<SKIN><LEAF/></SKIN>"));
  }
  CCountingLog log;
  AppEngine::CSkinParser parser(&log);
  parser.SetRootElementName("SKIN");
  parser.ParseFile((folder.path / "f0.xml").c_str());
}

// A picture of zeros that claims 16384 x 4096 grey pixels: about 65 kB that decode to 256 MB.
void WriteClaimingPicture(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!file || !png || !info || setjmp(png_jmpbuf(png))) std::abort();
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, 16384, 4096, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(16384);
  for (int y = 0; y < 4096; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

const SFolder& Pictures() {
  static const SFolder folder;
  return folder;
}

// Ten of them asked of one skin's picture cache, as its picture elements ask for them.
void ClaimingPictures() {
  Graphics::CGraphicResourcesManager process;
  Graphics::CGraphicResourcesManagerProxy skin(process);
  std::vector<std::unique_ptr<Graphics::ISharedBitmap>> held;
  for (int i = 0; i < 10; ++i) {
    bool alpha = false;
    const std::string path = (Pictures().path / ("p" + std::to_string(i) + ".png")).string();
    held.emplace_back(skin.GetImage(path.c_str(), 1, alpha));
  }
}

// One gradient of 10,000 stops painting 10,000 shapes, about 890 kB, drawn as a skin's picture.
void ManyStopsOverManyShapes() {
  std::string text =
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><defs><linearGradient id='g'>";
  for (int i = 0; i < 10000; ++i)
    text += "<stop offset='" + std::to_string(i / 10000.0).substr(0, 6) + "' stop-color='#" +
            (i % 2 ? "ff0000" : "0000ff") + "'/>";
  text += "</linearGradient></defs>";
  for (int i = 0; i < 10000; ++i)
    text += "<rect x='" + std::to_string(i % 100 * 2) + "' y='" + std::to_string(i / 100 * 2) +
            "' width='2' height='2' fill='url(#g)'/>";
  text += "</svg>";
  SFolder folder;
  const std::string path = folder.Write("gradient.svg", text);
  bool alpha = false;
  if (Graphics::NativeBitmap* bitmap = Graphics::LoadSVGFileAsBitmap(path.c_str(), 1.0, &alpha))
    Graphics::DeleteNativeObject(bitmap);
}

struct SCase {
  const char* name;
  std::function<void()> load;
  std::function<void()> prepare = {};
};

const SCase kCases[] = {
    {"endless_script", [] { ParseSkin(VariableScript("while (true) {} return &quot;&quot;;")); }},
    {"recursive_script",
     [] {
       ParseSkin(
           "<SKIN build_time_script_include=\"hostile.as\"><VARIABLE id=\"v\" script=\"dive(0); return "
           "&quot;&quot;;\"/></SKIN>",
           "int dive(int n) { return dive(n + 1) + 1; }\n");
     }},
    {"doubling_script",
     [] { ParseSkin(VariableScript("string s = &quot;x&quot;; while (true) s += s; return s;")); }},
    {"nested_collections_300x300",
     [] {
       BuildModel(R"(<COLLECTION id="o" item_name="outer" count="300" max_count="300" preprocess_all="false">
                       <COLLECTION id="$outer_id$.in" item_name="inner" count="300" max_count="300"
                                   preprocess_all="false"><PARAM id="$inner_id$.p"/></COLLECTION>
                     </COLLECTION><REQUIRED_OBJECTS object_ids="o[*].in[*].p"/>)");
     }},
    {"failed_repeat_count", [] { ParseSkin(NestedRepeats("<REPEAT count=\"900n0\"><A/></REPEAT>")); }},
    {"three_repeats_10000", [] { ParseSkin(NestedRepeats("<REPEAT count=\"10000\"><A/></REPEAT>")); }},
    {"fanned_out_includes", FannedOutIncludes},
    {"claiming_pictures", ClaimingPictures,
     [] {
       for (int i = 0; i < 10; ++i)
         WriteClaimingPicture((Pictures().path / ("p" + std::to_string(i) + ".png")).string());
     }},
    {"many_stops_over_many_shapes", ManyStopsOverManyShapes},
};

constexpr double kLimitSeconds = 30.0;

// Runs the case in a child process; false when it had to be stopped at the limit.
bool RunCase(const SCase& c, double& seconds, double& peakMb) {
  const auto start = Bench::Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    // The readers' complaints would swamp the report.
    std::freopen("/dev/null", "w", stderr);
    c.load();
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  bool stopped = false;
  while (::wait4(child, &status, WNOHANG, &usage) == 0) {
    seconds = std::chrono::duration<double>(Bench::Clock::now() - start).count();
    if (seconds > kLimitSeconds) {
      ::kill(child, SIGKILL);
      ::wait4(child, &status, 0, &usage);
      stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  seconds = std::chrono::duration<double>(Bench::Clock::now() - start).count();
  peakMb = double(usage.ru_maxrss) / 1024.0;
  return !stopped;
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (const SCase& c : kCases) {
    if (!Bench::Selected(c.name)) continue;
    if (c.prepare) c.prepare();
    double seconds = 0, peakMb = 0;
    const bool finished = RunCase(c, seconds, peakMb);
    std::printf("BENCH name=hostile_skins.%s time_ms=%.0f peak_mb=%.1f finished=%s\n", c.name, seconds * 1e3,
                peakMb, finished ? "yes" : "no");
    std::fflush(stdout);
  }
  return 0;
}
