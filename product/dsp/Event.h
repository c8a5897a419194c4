// Base record of the event messages that processors exchange through HandleEvent.
#pragma once

#include <cstdint>

namespace Qor::Event {

// Header shared by every message kind. Messages live on the sender's stack and are
// passed by reference; a receiver may change them before forwarding.
struct Msg {
  Msg() = default;
  Msg(std::int32_t type_, float time_, std::int64_t blockLength_)
      : type(type_), time(time_), blockLength(blockLength_) {}
  Msg(const Msg&) = default;
  Msg& operator=(const Msg&) = default;
  virtual ~Msg() = default;

  std::int32_t type = 0;
  float time = 0.0f;             // position within the current block, in samples
  std::int64_t blockLength = 0;  // samples in the current block
};

}  // namespace Qor::Event
