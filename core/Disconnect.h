// Detaching an object from the objects it listens to or feeds.
#pragma once

namespace Wexel::Core {

// Links, animations, recorders and value wrappers stop following their sources and
// stop writing their targets; they may be destroyed afterwards in any order.
class IDisconnect {
 public:
  virtual void Disconnect() = 0;
  virtual ~IDisconnect() = default;
};

}  // namespace Wexel::Core
