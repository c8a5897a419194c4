// Hostile skins: the time and the peak memory of reading each one, every case in a process
// of its own (stopped after a time limit, when its line says so): scripts that never end,
// recurse without end or double a string, nested collections, a REPEAT whose count fails
// inside two large ones, and three nested REPEATs of 10,000.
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
#include <string>
#include <thread>

#include "appengine/document/SkinParser.h"
#include "appengine/model/SkinModelFactory.h"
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

struct SCase {
  const char* name;
  std::function<void()> load;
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
    double seconds = 0, peakMb = 0;
    const bool finished = RunCase(c, seconds, peakMb);
    std::printf("BENCH name=hostile_skins.%s time_ms=%.0f peak_mb=%.1f finished=%s\n", c.name, seconds * 1e3,
                peakMb, finished ? "yes" : "no");
    std::fflush(stdout);
  }
  return 0;
}
