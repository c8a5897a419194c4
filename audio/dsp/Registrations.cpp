// Registers the audio library's table at load; the library is linked whole wherever it is
// used, so the rows are kept.
#include "audio/dsp/Registrations.h"

namespace {

[[maybe_unused]] const bool registered = Wexel::Audio::Registry::AudioRegistrations::Register();

}  // namespace
