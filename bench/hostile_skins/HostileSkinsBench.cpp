// Hostile skins: the time and the peak memory of reading each one, every case in a process
// of its own (stopped after a time limit, when its line says so): scripts that never end,
// recurse without end or double a string, nested collections, a REPEAT whose count fails
// inside two large ones, three nested REPEATs of 10,000, includes that fan out, pictures that
// claim huge sizes and a gradient of many stops painting many shapes; and what a skin's scripts
// take of the host's process: files held open, bytes written, worker models, arrays grown one
// element at a time and dictionaries that grow by 1 KB keys, run after run.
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
#include "scripting/ASAppScriptEngine.h"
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

// A model file read by the model factory, pre-parsed first; its scripts reach the folder the file
// lies in, as a user skin's reach the user's skins folder.
void BuildModel(const std::string& body, const std::vector<std::pair<std::string, std::string>>& files = {}) {
  SFolder folder;
  for (const auto& [name, text] : files) folder.Write(name, text);
  const std::string path = folder.Write("main.model", "<MODEL>" + body + "</MODEL>");
  CCountingLog log;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
  AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
  AngelScriptEngine::CScriptSandbox sandbox;
  sandbox.SetSkinFolder(folder.path.string());
  sandbox.AddUserFolder(folder.path.string());
  AppEngineAngelScript::CASAppScriptEngineFactory scripts;
  scripts.SetSandbox(sandbox);
  factory.SetScriptEngineFactory(&scripts);
  factory.Parse(path.c_str(), true);
  model.Reset();
}

std::string ModelScript(const char* code) { return std::string("<SCRIPT script=\"") + code + "\"/>"; }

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
    {"open_files_30000",
     [] {
       BuildModel(
           ModelScript("class Holder { array&lt;file@&gt; held; Holder() { for (int i = 0; i &lt; 30000; ++i)"
                       " { file f; if (f.open(&quot;main.model&quot;, &quot;r&quot;) &lt; 0) break;"
                       " held.insertLast(f); } } } Holder holder;"));
     }},
    {"write_300_mib",
     [] {
       BuildModel(ModelScript(
           "int write() { file f; f.open(&quot;big.bin&quot;, &quot;w&quot;); string s;"
           " s.resize(1 &lt;&lt; 20); int n = 0; while (n &lt; 300 &amp;&amp; f.writeString(s) &gt; 0)"
           " ++n; return n; } int n = write();"));
     }},
    {"worker_models_10000",
     [] {
       BuildModel(
           R"(<REPEAT count="100"><REPEAT count="100"><WORKER_MODEL src="w.model"/></REPEAT></REPEAT>)",
           {{"w.model", "<MODEL><PARAM id=\"p\"/></MODEL>"}});
     }},
    {"array_insert_900000",
     [] {
       ParseSkin(
           VariableScript("array&lt;int&gt; g; for (int i = 0; i &lt; 900000; ++i) g.insertLast(i);"
                          " return &quot;&quot;;"));
     }},
    {"kb_strings_insert_400000",
     [] {
       ParseSkin(
           VariableScript("array&lt;string&gt; g; string k; k.resize(1024);"
                          " for (int i = 0; i &lt; 400000; ++i) g.insertLast(k); return &quot;&quot;;"));
     }},
    // Thirty runs of one script world, each adding 100,000 keys of 1 KB to a global dictionary.
    {"dictionary_kb_keys_30_runs",
     [] {
       ParseSkin(
           "<SKIN build_time_script_include=\"hostile.as\"><REPEAT count=\"30\">"
           "<VARIABLE id=\"v\" script=\"return tick();\"/></REPEAT></SKIN>",
           "dictionary d;\nstring tick() { string k; k.resize(1024); int n = d.getSize();\n"
           "  for (int i = 0; i < 100000; ++i) d.set(k + (n + i), 0); return \"\"; }\n");
     }},
};

constexpr double kLimitSeconds = 30.0;
constexpr rlim_t kAddressSpaceLimit = rlim_t{4} << 30;

// Runs the case in a child process; false when it had to be stopped at the limit.
bool RunCase(const SCase& c, double& seconds, double& peakMb, const char*& ended) {
  const auto start = Bench::Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    // The readers' complaints would swamp the report.
    std::freopen("/dev/null", "w", stderr);
    // What no budget bounds ends at 4 GB of address space, as under a host's limit.
    const rlimit space{kAddressSpaceLimit, kAddressSpaceLimit};
    ::setrlimit(RLIMIT_AS, &space);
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
  ended = stopped ? "stopped" : WIFSIGNALED(status) ? "killed by a signal" : "yes";
  return !stopped;
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (const SCase& c : kCases) {
    if (!Bench::Selected(c.name)) continue;
    if (c.prepare) c.prepare();
    double seconds = 0, peakMb = 0;
    const char* ended = "";
    RunCase(c, seconds, peakMb, ended);
    std::printf("BENCH name=hostile_skins.%s time_ms=%.0f peak_mb=%.1f finished=\"%s\"\n", c.name,
                seconds * 1e3, peakMb, ended);
    std::fflush(stdout);
  }
  return 0;
}
