// A host's MIDI node: an input buffer of packets to hand out and a record of posted packets;
// it can refuse posts after a number of them.
#pragma once

#include <vector>

#include "platform/aax/AAXMIDI.h"

namespace Wexel::Testing {

class CAAXTestMIDINode final : public AAX_IMIDINode {
 public:
  AAX_CMidiStream* GetNodeBuffer() override {
    stream.mBufferSize = std::uint32_t(input.size());
    stream.mBuffer = input.empty() ? nullptr : input.data();
    return giveNoBuffer ? nullptr : &stream;
  }
  AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override {
    if (int(posted.size()) >= acceptedPosts) return AAX_ERROR_UNIMPLEMENTED;
    posted.push_back(*packet);
    return AAX_SUCCESS;
  }

  std::vector<AAX_CMidiPacket> input, posted;
  int acceptedPosts = 1 << 30;
  bool giveNoBuffer = false;

 private:
  AAX_CMidiStream stream{};
};

}  // namespace Wexel::Testing
