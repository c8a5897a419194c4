// The speaker arrangement a plug-in or a host gives a bus of a channel count.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

namespace Wexel::Vst3 {

// 1 mono, 2 stereo, 3 to 14 and 24 the usual surround layouts, 15 to 31 the first speakers, else
// none.
Steinberg::Vst::SpeakerArrangement ArrangementOfChannelCount(int channels) noexcept;

}  // namespace Wexel::Vst3
