// MIDI as an AAX host passes it: packets of up to four bytes, an input node's buffer of the
// block's packets and an output node that takes posted packets.
#pragma once

#include <cstdint>

#include "platform/aax/AAXInterfaces.h"

struct AAX_CMidiPacket {
  std::uint32_t mTimestamp;  // samples from the start of the block
  std::uint32_t mLength;
  std::uint8_t mData[4];
  bool mIsImmediate;
};

struct AAX_CMidiStream {
  std::uint32_t mBufferSize;  // packets in mBuffer
  AAX_CMidiPacket* mBuffer;
};

class AAX_IMIDINode {
 public:
  // The block's packets of an input node; may be null.
  virtual AAX_CMidiStream* GetNodeBuffer() = 0;
  virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;

 protected:
  virtual ~AAX_IMIDINode() = default;
};
