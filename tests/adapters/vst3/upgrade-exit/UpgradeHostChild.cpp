// A host process for the upgrade check's exit tests and benchmark: loads the bundle and makes
// one instance (its editor object starts the check), then follows the commands on its standard
// input, one a line, answering each on its standard output: "unload" releases the instance and
// unloads the module, "threads" waits until this is the process's one thread besides a
// sanitizer's own (counting rounds, never a clock), "exit" returns from main. It refuses to make
// an instance unless the blocked resolver is in place, so that its check never reaches the
// network.
#include <dirent.h>
#include <dlfcn.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "testing/vst3/VST3TestHost.h"

namespace {

int Threads() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

void Answer(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // ThreadSanitizer starts a thread of its own with the process's first and keeps it: one thread
  // started and ended here puts it in the count the process returns to.
  std::thread([] {}).join();
  const int runtimeThreads = Threads() - 1;
  if (::dlsym(RTLD_DEFAULT, "BlockedResolverActive") == nullptr ||
      std::getenv("BLOCKED_RESOLVER_HOST") == nullptr) {
    Answer("no blocked resolver");
    return 3;
  }
  std::string error;
  auto module = VST3TestHost::CModule::Load(argv[1], error);
  if (!module) {
    Answer("load failed: " + error);
    return 4;
  }
  Steinberg::IPluginFactory* factory = module->GetFactory();
  auto plugin = factory ? VST3TestHost::CPlugin::Create(factory, error) : nullptr;
  if (!plugin) {
    Answer("no instance: " + error);
    return 5;
  }
  Answer("created");
  for (std::string command; std::getline(std::cin, command);) {
    if (command == "unload") {
      plugin.reset();
      factory->release();
      factory = nullptr;
      module.reset();
      Answer("unloaded");
    } else if (command == "threads") {
      int rounds = 0;
      while (Threads() - runtimeThreads > 1 && ++rounds < 100000000) ::sched_yield();
      Answer("threads " + std::to_string(Threads() - runtimeThreads));
    } else if (command == "exit") {
      Answer("exiting");
      return 0;
    }
  }
  return 6;
}
