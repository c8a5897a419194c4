// Registers the VST2 host's table at load; the library is linked whole wherever it is used, so
// the rows are kept.
#include "plugin-host/vst2/Registrations.h"

namespace {

[[maybe_unused]] const bool registered = Wexel::Audio::VSTHost::Registry::VSTHostRegistrations::Register();

}  // namespace
