// The AAX module loaded with dlopen as a host loads it: its entry points lead to the product's
// description, and shutting it down and unloading it leaves no thread of its own behind.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/aax/module/AAXModule.h"
#include "testing/aax/AAXDescriptionCollector.h"
#include "testing/aax/AAXTestHost.h"
#include "tests/platform/TempTree.h"

namespace {

using Wexel::Testing::CAAXAssertRecorder;
using Wexel::Testing::CAAXDescriptionCollector;

// Drives the built module through its exported C functions alone: load, start, get the factory,
// collect the description, run one instance, shut down, unload. The thread count, taken from the
// entries of /proc/self/task, is compared before loading and after unloading, so a worker that
// outlives the module shows up as a difference. The order matters, because the instance and the
// factory run code that is gone after dlclose.
std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

template <class F>
F Symbol(void* module, const char* name) {
  // dlsym gives null for a missing symbol; the caller checks all five pointers before the first
  // call.
  return reinterpret_cast<F>(dlsym(module, name));
}

// An instance made by the registered procedure, initialised and run for a few blocks through
// the first component's process procedure, as a host would.
void RunAnInstance(const CAAXDescriptionCollector& host) {
  const auto& effect = host.descriptors.front();
  // Checked first because procs.at(0) below would throw if no procedure were registered under 0.
  ASSERT_EQ(effect.procs.count(0), 1u);
  ASSERT_FALSE(effect.components.empty());
  const AAX_CProcessProc process = effect.components.front()->process;
  ASSERT_NE(process, nullptr);
  auto* instance = static_cast<AAX_CEffectParameters*>(effect.procs.at(0)());
  ASSERT_NE(instance, nullptr);
  Wexel::Testing::CAAXTestController controller;
  Wexel::Testing::CAAXTestAutomation automation;
  ASSERT_EQ(instance->Initialize(&controller, nullptr, &automation), AAX_SUCCESS);
  // The packet has to be there before the block is built over this controller and handed to the
  // process procedure.
  ASSERT_NE(controller.algorithmPacket, nullptr);
  Wexel::Testing::CAAXTestBlock block(controller, 2, 2, 256);
  for (int i = 0; i < 256; ++i) block.inputs[0][std::size_t(i)] = block.inputs[1][std::size_t(i)] = 0.1f;
  for (int i = 0; i < 8; ++i) block.Process(256, process);
  std::int32_t chunks = 0;
  EXPECT_EQ(instance->GetNumberOfChunks(&chunks), AAX_SUCCESS);
  EXPECT_EQ(chunks, 2);
  EXPECT_EQ(instance->Uninitialize(), AAX_SUCCESS);
  // Deleted while the controller and automation it was initialised with still exist, and before
  // the caller shuts the module down.
  delete instance;
}

TEST(AAXModule, EntryPointsLeadToTheDescriptionAndUnloadCleanly) {
  // The instance's settings and caches stay out of the user's folders.
  const WexelTest::TempHome home;
  const std::size_t threadsBefore = ThreadCount();
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols from serving other libraries.
  void* module = dlopen(AAX_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto startup = Symbol<AAX_Result (*)(AAX_IHostServices*)>(module, "ACFStartup");
  auto shutdown = Symbol<AAX_Result (*)(AAX_IHostServices*)>(module, "ACFShutdown");
  auto canUnload = Symbol<AAX_Result (*)(AAX_IHostServices*)>(module, "ACFCanUnloadNow");
  auto getFactory = Symbol<AAX_Result (*)(AAX_IHostServices*, const void*, const void*, void**)>(
      module, "ACFGetClassFactory");
  auto getVersion = Symbol<AAX_Result (*)(std::uint64_t*)>(module, "ACFGetSDKVersion");
  ASSERT_TRUE(startup && shutdown && canUnload && getFactory && getVersion);

  CAAXAssertRecorder services;
  ASSERT_EQ(startup(&services), AAX_SUCCESS);
  // Between startup and shutdown the module must refuse to be unloaded; the same question is
  // answered with success after shutdown.
  EXPECT_NE(canUnload(&services), AAX_SUCCESS);
  std::uint64_t version = 0;
  EXPECT_EQ(getVersion(&version), AAX_SUCCESS);
  EXPECT_NE(version, 0u);
  EXPECT_EQ(getFactory(&services, nullptr, nullptr, nullptr), AAX_ERROR_NULL_OBJECT);
  void* factory = nullptr;
  ASSERT_EQ(getFactory(&services, nullptr, nullptr, &factory), AAX_SUCCESS);
  ASSERT_NE(factory, nullptr);

  CAAXDescriptionCollector host;
  ASSERT_EQ(static_cast<AAX_IModuleFactory*>(factory)->DescribeEffects(&host), AAX_SUCCESS);
  EXPECT_TRUE(services.conditions.empty());
  ASSERT_EQ(host.effects.size(), 1u);
  const std::string& id = host.effects[0].first;
  const std::string file = std::filesystem::path(AAX_MODULE).filename().string();
  // Keeps the subtraction below from wrapping round. For a file "a.so" and an id "x.a.so" the
  // start is 6 - 4 - 1 = 1, which leaves ".a.so".
  ASSERT_GT(id.size(), file.size());
  EXPECT_EQ(id.substr(id.size() - file.size() - 1), "." + file);
  EXPECT_EQ(host.descriptors.front().components.size(), 2u);
  EXPECT_EQ(host.packageNames.size(), 5u);
  RunAnInstance(host);

  EXPECT_EQ(shutdown(&services), AAX_SUCCESS);
  EXPECT_EQ(canUnload(&services), AAX_SUCCESS);
  EXPECT_EQ(dlclose(module), 0);
  EXPECT_EQ(ThreadCount(), threadsBefore);
}

}  // namespace
