// An object that hands out its parts by interface identifier.
#pragma once

namespace Wexel::Runtime {

// Each operation returns the part of the object named by an interface or class
// identifier (compared byte for byte), or null when the object has no such part.
// The part stays owned by the object.
class IDynamicObject {
 public:
  virtual const void* GetConstInterface(const char* interfaceId) const = 0;
  virtual void* GetInterface(const char* interfaceId) = 0;
  virtual ~IDynamicObject() = default;
};

}  // namespace Wexel::Runtime
