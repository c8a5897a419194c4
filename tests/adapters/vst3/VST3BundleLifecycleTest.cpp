// The bundle loaded, used and unloaded as a host does it, twice in one process.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/vst3/VST3TestHost.h"
#include "tests/platform/TempTree.h"

using namespace VST3TestHost;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

tresult RunBlock(CPlugin& plugin, int32 samples, IEventList* events) {
  std::vector<float> in(256), left(256), right(256);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = 0.25f * float(std::sin(double(i) * 0.07));
  const float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {left.data(), right.data()};
  return plugin.Process(ins, 2, outs, 2, samples, nullptr, events);
}

// Sends this process's standard output or error into a file while it lives (hosts that
// scan plug-ins read their standard output; a host's terminal shows both).
class OutputCapture {
 public:
  OutputCapture(const std::string& path, int descriptor) : m_descriptor(descriptor) {
    std::fflush(nullptr);
    m_saved = dup(descriptor);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, descriptor);
    close(file);
  }
  OutputCapture(const OutputCapture&) = delete;
  ~OutputCapture() {
    std::fflush(nullptr);
    dup2(m_saved, m_descriptor);
    close(m_saved);
  }

 private:
  int m_descriptor;
  int m_saved;
};

}  // namespace

// Two instances side by side, each round.
TEST(VST3BundleLifecycleTest, LoadProcessAndUnloadThreeTimes) {
  const WexelTest::TempHome temp;
  const std::string& home = temp.Root();
  const std::string library =
      std::string(VST3_TEST_BUNDLE) + "/Contents/x86_64-linux/SOLVARA VOCODER LITO.so";
  // Another test of this process may have left the library mapped; then whether it unloads
  // cannot be seen here.
  void* before = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  const bool unloadVisible = before == nullptr;
  if (before) dlclose(before);
  // The module frees what it keeps for the process at its last exit, so the leak check of
  // sanitized builds sees anything a round loses.
  const std::string printed = home + "/stdout.txt", complained = home + "/stderr.txt";
  for (int round = 0; round < 3; ++round) {
    std::optional<OutputCapture> capture, errors;
    if (round == 0) {
      capture.emplace(printed, 1);
      errors.emplace(complained, 2);
    }
    std::string error;
    auto module = CModule::Load(VST3_TEST_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->GetLibraryPath(), library);
    IPluginFactory* factory = module->GetFactory();
    {
      auto first = CPlugin::Create(factory, error);
      auto second = CPlugin::Create(factory, error);
      ASSERT_NE(first, nullptr) << error;
      ASSERT_NE(second, nullptr) << error;
      ASSERT_TRUE(first->Start(48000.0, 256));
      ASSERT_TRUE(second->Start(44100.0, 128));
      CEventList events;
      events.NoteOn(3, 0, 60, 0.8f);
      for (int b = 0; b < 20; ++b) {
        EXPECT_EQ(RunBlock(*first, 256, b == 0 ? &events : nullptr), kResultOk);
        EXPECT_EQ(RunBlock(*second, 128, b == 0 ? &events : nullptr), kResultOk);
        EXPECT_EQ(RunBlock(*second, 0, nullptr), kResultOk);  // an empty block
      }
      std::vector<char> state;
      EXPECT_EQ(first->GetState(state), kResultOk);
      EXPECT_EQ(second->SetState(state), kResultOk);
    }
    factory->release();
    module.reset();
    capture.reset();
    errors.reset();
    // Nothing of the module runs or stays registered any more, so the library really went.
    void* still = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (unloadVisible) {
      EXPECT_EQ(still, nullptr) << "round " << round;
    }
    if (still) dlclose(still);
  }
  EXPECT_EQ(std::filesystem::file_size(printed), 0u) << "the plug-in printed to standard output";
  EXPECT_EQ(std::filesystem::file_size(complained), 0u) << "the plug-in printed to standard error";
}

// A host's scan loads the module, makes an instance, asks about it and unloads: nothing of it
// may appear among the user's documents. The user's folders come when something is saved there.
TEST(VST3BundleLifecycleTest, AScanLeavesTheDocumentsFolderAlone) {
  const WexelTest::TempHome temp;
  const std::filesystem::path documents = std::filesystem::path(temp.Root()) / "Documents";
  std::filesystem::create_directory(documents);
  {
    std::string error;
    auto module = CModule::Load(VST3_TEST_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    IPluginFactory* factory = module->GetFactory();
    {
      auto plugin = CPlugin::Create(factory, error);
      ASSERT_NE(plugin, nullptr) << error;
      ASSERT_TRUE(plugin->Start(48000.0, 256));
      EXPECT_EQ(RunBlock(*plugin, 256, nullptr), kResultOk);
      std::vector<char> state;
      EXPECT_EQ(plugin->GetState(state), kResultOk);
    }
    factory->release();
  }
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(documents))
    made.push_back(entry.path().string());
  EXPECT_TRUE(made.empty()) << made.front();
}
