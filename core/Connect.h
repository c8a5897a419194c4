// Connecting an object to the object it works on.
#pragma once

namespace Wexel::Core {

template <class T>
class TIConnect {
 public:
  // Null disconnects.
  virtual void Connect(T* object) = 0;
  virtual ~TIConnect() = default;
};

}  // namespace Wexel::Core
