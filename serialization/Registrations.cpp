// Registers the serialization library's table at load; the library is linked whole wherever
// it is used, so the rows are kept.
#include "serialization/Registrations.h"

namespace {

[[maybe_unused]] const bool registered =
    Wexel::Serialization::Registry::SerializationRegistrations::Register();

}  // namespace
