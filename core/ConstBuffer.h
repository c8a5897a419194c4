// A read-only block of bytes handed to a caller, who deletes it.
#pragma once

#include <cstdint>

namespace Wexel::Core {

class IConstBuffer {
 public:
  // Valid until the buffer is destroyed; null for an empty buffer.
  virtual const void* GetData() = 0;
  virtual std::uint64_t GetSize() = 0;
  virtual ~IConstBuffer() = default;
};

}  // namespace Wexel::Core
