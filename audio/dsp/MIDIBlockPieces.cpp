/*
 * Copies one piece's MIDI events out of a block, rebasing their times to the piece's start, then
 * sorts them.
 */
#include "audio/dsp/MIDIBlockPieces.h"

#include <algorithm>

namespace Wexel::Audio::MIDI {

void SelectMIDIEventsOfPiece(const std::vector<CMIDIEvent>& block, std::int32_t offset, std::int32_t frames,
                             bool last, std::vector<CMIDIEvent>& piece) noexcept {
  piece.clear();
  for (const CMIDIEvent& event : block) {
    const double at = event.Time();
    // The first piece also takes earlier events, the last also later ones; clamping moves them
    // inside.
    if ((at < offset && offset > 0) || (at >= offset + frames && !last)) continue;
    // Stops at capacity so push_back never reallocates; the caller must reserve beforehand.
    if (piece.size() == piece.capacity()) break;
    piece.push_back(event);
    piece.back().SetTime(std::clamp(at - offset, 0.0, double(std::max(frames - 1, 0))));
  }
  SortMIDIEvents(piece.data(), std::int32_t(piece.size()));
}

}  // namespace Wexel::Audio::MIDI
