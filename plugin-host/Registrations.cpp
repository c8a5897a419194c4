// Registers the hosting library's table at load; the library is linked whole wherever it is
// used, so the rows are kept.
#include "plugin-host/Registrations.h"

namespace {

[[maybe_unused]] const bool registered =
    Wexel::Audio::PluginHost::Registry::PluginHostRegistrations::Register();

}  // namespace
