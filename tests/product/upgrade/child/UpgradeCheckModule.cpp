// A module holding an upgrade check, as a plug-in module does: the check ends when a host
// unloads the module.
#include "product/upgrade/UpgradeNotice.h"

extern "C" __attribute__((visibility("default"))) void RunUpgradeCheck(const char* server, const char* caFile,
                                                                       const char* transport) {
  SOLVARAVOCODER::UpgradeCheckSettings settings;
  settings.server = server;
  settings.caFile = caFile;
  settings.transport = transport;
  static SOLVARAVOCODER::CUpgradeCheck check(settings);
  check.WaitUntilDone();
}
