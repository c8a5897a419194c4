// Interface identifiers, compared byte by byte (see platform/vst3/Iid.h).
#pragma once

#include "platform/vst3/Iid.h"

namespace WexelExt::VST3Plugin {

using Wexel::VST3::IidEqual;

}  // namespace WexelExt::VST3Plugin
