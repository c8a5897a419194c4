// Hands the core the maker of its plug-in models at load: every program linking this
// library (it is linked whole) builds models for its cores.
#include "plugin/model/AudioPluginModel.h"

namespace {

[[maybe_unused]] const bool registered = (Wexel::Audio::Plugin::CAudioPluginModel::Register(), true);

}  // namespace
