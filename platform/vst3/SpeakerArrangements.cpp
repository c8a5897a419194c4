/*
 * Maps a channel count to a default speaker mask with one bit per speaker, so a nonzero result has
 * exactly as many bits set as there are channels; unsupported counts give 0.
 */
#include "platform/vst3/SpeakerArrangements.h"

namespace Wexel::Vst3 {

using Steinberg::Vst::SpeakerArrangement;

SpeakerArrangement ArrangementOfChannelCount(int channels) noexcept {
  switch (channels) {
    case 0:
      return 0;
    case 1:
      return 0x80000;  // the mono speaker
    case 2:
      return 0x3;
    case 3:
      return 0x7;
    case 4:
      return 0x107;
    case 5:
      return 0x37;
    case 6:
      return 0x3F;
    case 7:
      return 0x13F;
    case 8:
      return 0xFF;
    case 9:
      return 0x2D037;
    case 10:
      return 0x2D03F;
    case 11:
      return 0x2D83F;
    case 12:
      return 0x2F83F;
    case 13:
      return 0x2FE37;
    case 14:
      return 0x2FE3F;
    case 24:
      return 0x7307FFFF;
    default:
      // Fills the lowest bits: 15 channels give 0x7FFF. 24 never arrives here, having its own
      // case.
      if (channels >= 15 && channels <= 31) return (SpeakerArrangement(1) << channels) - 1;
      return 0;
  }
}

}  // namespace Wexel::Vst3
