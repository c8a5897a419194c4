// Time to build every oscillator table of each rate family, and the throughput of writing and
// reading the waveform cache files (mb in MiB).
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/shared/SynthMessages.h"
#include "testing/Bench.h"

using namespace Qor::Synth;

namespace {
void Quiet(std::string_view, void*) {}
constexpr double kMiB = 1024.0 * 1024.0;
}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  SetMessageSink(&Quiet, nullptr);
  std::string folder = (std::filesystem::temp_directory_path() / "bench_synth_tables.XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;

  struct Family {
    const char* name;
    float rate;
  };
  for (const Family& f : {Family{"44k", 44100.0f}, Family{"88k", 88200.0f}, Family{"176k", 176400.0f}}) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directory(folder, ec);
    // Generating: no folder can be written, so only the tables are built.
    const std::string missing = folder + "/missing";
    double build = Bench::TimeBest(3, [&] {
      SynthContent c(f.rate, 1);
      c.ReadOrCreateWavCache(missing.c_str(), CacheMode::kReading);
      Bench::Keep(c.Table(0, 60)[1]);
    });
    Bench::Line(std::string("tables_") + f.name).Add("seconds", build).Add("tables", 128.0);

    // Writing, as the cache tool does it: generation plus the file. The file alone takes less
    // than the generation's run-to-run spread, so it is not split off (a difference of two
    // noisy times can be zero or negative); the rate is that of the whole step.
    double mb = 0;
    double write = 1e300;
    for (int run = 0; run < 3; ++run) {
      std::filesystem::remove_all(folder, ec);
      std::filesystem::create_directory(folder, ec);
      SynthContent c(f.rate, 1);
      mb = double(c.CacheFileSize()) / kMiB;
      const double t = Bench::TimeOnce([&] { c.ReadOrCreateWavCache(folder.c_str(), CacheMode::kWriting); });
      write = std::min(write, t);
    }
    Bench::Line(std::string("cache_write_") + f.name)
        .Add("seconds", write)
        .Add("generate_s", build)
        .Add("mb", mb)
        .Add("mb_per_s", mb / write);

    double read = Bench::TimeBest(5, [&] {
      SynthContent c(f.rate, 1);
      c.ReadOrCreateWavCache(folder.c_str(), CacheMode::kReading);
      Bench::Keep(c.Table(0, 60)[1]);
    });
    Bench::Line(std::string("cache_read_") + f.name)
        .Add("seconds", read)
        .Add("mb", mb)
        .Add("mb_per_s", mb / read);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
