// The shipped module runs the upgrade check: its first instance asks the maker's server through
// the transport beside the module. A copy of the bundle holds a stand-in transport that reports
// the request through a pipe and answers without the network. A host whose resolver does not
// answer the maker's name unloads the module and ends all the same: a process of its own, its
// name query held by the test's resolver until the test has seen it unload and end.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/vst3/VST3TestHost.h"
#include "tests/adapters/vst3/upgrade-exit/BlockedHost.h"
#include "tests/platform/TempTree.h"

using namespace VST3TestHost;

namespace {

constexpr char kName[] = "SOLVARA VOCODER LITO";

// The bundle's module and data folder copied, the stand-in under the transport's name beside them.
std::string CopyBundleWithFakeTransport(const WexelTest::TempTree& tree) {
  namespace fs = std::filesystem;
  const fs::path from = fs::path(VST3_TEST_BUNDLE) / "Contents" / "x86_64-linux";
  const fs::path bundle = fs::path(tree.Root()) / (std::string(kName) + ".vst3");
  const fs::path to = bundle / "Contents" / "x86_64-linux";
  fs::create_directories(to);
  fs::copy_file(from / (std::string(kName) + ".so"), to / (std::string(kName) + ".so"));
  fs::copy(from / (std::string(kName) + " data"), to / (std::string(kName) + " data"),
           fs::copy_options::recursive);
  fs::copy_file(FAKE_UPGRADE_TRANSPORT, to / "libsolvaravocoder-upgrade.so.4");
  return bundle.string();
}

// Loads the copy with the check's switch as given, makes two instances, unloads the module and
// returns every request the stand-in reported.
std::string RequestsOfTwoInstances(const char* checkSwitch) {
  const WexelTest::TempHome home;
  const WexelTest::TempTree tree;
  const std::string bundle = CopyBundleWithFakeTransport(tree);
  int pipe[2];
  EXPECT_EQ(::pipe(pipe), 0);
  WexelTest::ScopedEnv env;
  env.Set("SOLVARAVOCODER_UPGRADE_CHECK", checkSwitch);
  env.Set("FAKE_UPGRADE_REPORT_FD", std::to_string(pipe[1]).c_str());
  std::string requests;
  {
    std::string error;
    auto module = CModule::Load(bundle.c_str(), error);
    EXPECT_NE(module, nullptr) << error;
    if (!module) return {};
    Steinberg::IPluginFactory* factory = module->GetFactory();
    {
      auto first = CPlugin::Create(factory, error);
      EXPECT_NE(first, nullptr) << error;
      if (checkSwitch == nullptr) {
        // The check runs on a thread of its own: wait for its report, not for a time.
        pollfd ready{pipe[0], POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 30000), 1);
      }
      auto second = CPlugin::Create(factory, error);
      EXPECT_NE(second, nullptr) << error;
    }
    factory->release();
  }
  ::close(pipe[1]);
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) requests.append(buffer, std::size_t(n));
  ::close(pipe[0]);
  return requests;
}

}  // namespace

TEST(VST3UpgradeCheckTest, TheFirstInstanceAsksOnceThroughTheTransportBesideTheModule) {
  EXPECT_EQ(RequestsOfTwoInstances(nullptr),
            "https://download.qoravel.com:443 /upgrade/solvaravocoder-lito.txt\n");
}

TEST(VST3UpgradeCheckTest, TheEnvironmentCanTurnTheCheckOff) { EXPECT_EQ(RequestsOfTwoInstances("off"), ""); }

namespace {

using UpgradeExitTesting::CBlockedHost;
using UpgradeExitTesting::Resolver;

struct CHeldHost {
  const WexelTest::TempTree home;
  CBlockedHost host{UPGRADE_HOST_CHILD, UPGRADE_BLOCKED_RESOLVER, VST3_TEST_BUNDLE, home.Root(),
                    Resolver::kHeld};
};

}  // namespace

// The name query waits for ever: the host still unloads the module and ends, and only then does
// the test let the query go.
TEST(VST3UpgradeCheckTest, UnloadAndExitReturnWhileTheNameQueryIsHeld) {
  CHeldHost held;
  CBlockedHost& host = held.host;
  ASSERT_EQ(host.Answer(), "created");
  ASSERT_TRUE(host.QueryHeld()) << "the check asked for the maker's name";
  EXPECT_EQ(host.Ask("unload"), "unloaded");
  EXPECT_EQ(host.Ask("exit"), "exiting");
  EXPECT_EQ(host.Ended(), 0) << "the process ended well, its name query still held";
}

// The query answers after the module went: its thread ends without the module's code, and talks
// to no one.
TEST(VST3UpgradeCheckTest, AQueryThatAnswersAfterTheUnloadEndsItsThreadWell) {
  CHeldHost held;
  CBlockedHost& host = held.host;
  ASSERT_EQ(host.Answer(), "created");
  ASSERT_TRUE(host.QueryHeld());
  EXPECT_EQ(host.Ask("unload"), "unloaded");
  host.Release();
  EXPECT_EQ(host.Ask("threads"), "threads 1") << "the check's thread ended";
  EXPECT_EQ(host.Ask("exit"), "exiting");
  EXPECT_EQ(host.Ended(), 0);
}
