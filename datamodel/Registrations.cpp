// Registers the data model's table at load; the library is linked whole wherever it is
// used, so the rows are kept.
#include "datamodel/Registrations.h"

namespace {

[[maybe_unused]] const bool registered = Wexel::DataModel::Registry::DataModelRegistrations::Register();

}  // namespace
