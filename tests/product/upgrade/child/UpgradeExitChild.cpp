// A program that starts the process-wide upgrade check and returns from main a given number of
// milliseconds later, as a host's plug-in scanner does after creating an instance's editor
// object: it must end.
#include <chrono>
#include <string>
#include <thread>

#include "product/upgrade/UpgradeNotice.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  SOLVARAVOCODER::UpgradeCheckSettings settings;
  settings.server = argv[1];
  settings.caFile = argv[2];
  settings.transport = argv[3];
  SOLVARAVOCODER::ConfigureUpgradeCheck(true, settings);
  const bool none = SOLVARAVOCODER::GetUpgradeURL().empty();
  // The scanner's own work before it ends, while the request is on its way.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[4])));
  return none ? 0 : 1;
}
