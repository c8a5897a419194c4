// A shipped module asks for the upgrade notice (at its first editor object); programs that link
// the product's hooks alone, the tests among them, leave the check off. The environment can turn
// it off too: the test runs set SOLVARAVOCODER_UPGRADE_CHECK=off, so that no test of a module
// reaches the network.
#include <cstdlib>
#include <cstring>

#include "product/upgrade/UpgradeNotice.h"

namespace SOLVARAVOCODER {
namespace {

bool TurnedOffByEnvironment() {
  const char* value = std::getenv("SOLVARAVOCODER_UPGRADE_CHECK");
  return value != nullptr && std::strcmp(value, "off") == 0;
}

[[maybe_unused]] const bool turnedOn = (ConfigureUpgradeCheck(!TurnedOffByEnvironment()), true);

}  // namespace
}  // namespace SOLVARAVOCODER
