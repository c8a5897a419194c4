// Registers the VST3 host's table at load; the library is linked whole wherever it is used, so
// the rows are kept.
#include "plugin-host/vst3/Registrations.h"

namespace {

[[maybe_unused]] const bool registered = Wexel::Audio::VST3Host::Registry::VST3HostRegistrations::Register();

}  // namespace
