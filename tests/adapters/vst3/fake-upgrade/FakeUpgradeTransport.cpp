// A stand-in for the upgrade check's transport: it tells the test, through the pipe whose
// writing end FAKE_UPGRADE_REPORT_FD names, which server and path the check asked for, and
// answers at once with a link, so that a module's check runs without the network.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "product/upgrade/UpgradeTransport.h"

namespace {

constexpr char kLink[] = "https://www.qoravel.com/upgrade\n";
int g_request = 0;  // the one request's handle

}  // namespace

extern "C" __attribute__((visibility("default"))) void* SolvaraVocoderUpgradeStart(const char* server,
                                                                                   const char*,
                                                                                   const char* path, int) {
  static_assert(std::is_same_v<decltype(&SolvaraVocoderUpgradeStart), SOLVARAVOCODER::UpgradeStartFunction>);
  if (const char* fd = std::getenv("FAKE_UPGRADE_REPORT_FD")) {
    const std::string line = std::string(server) + " " + path + "\n";
    [[maybe_unused]] const ssize_t written = ::write(std::atoi(fd), line.data(), line.size());
  }
  return &g_request;
}

extern "C" __attribute__((visibility("default"))) int SolvaraVocoderUpgradePoll(void*, int, char* body,
                                                                                std::size_t capacity,
                                                                                std::size_t* size) {
  static_assert(std::is_same_v<decltype(&SolvaraVocoderUpgradePoll), SOLVARAVOCODER::UpgradePollFunction>);
  *size = sizeof(kLink) - 1;
  std::memcpy(body, kLink, std::min(capacity, *size));
  return 200;
}

extern "C" __attribute__((visibility("default"))) int SolvaraVocoderUpgradeRelease(void*) {
  static_assert(
      std::is_same_v<decltype(&SolvaraVocoderUpgradeRelease), SOLVARAVOCODER::UpgradeReleaseFunction>);
  return 1;
}
