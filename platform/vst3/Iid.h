// Interface identifiers. They arrive from hosts and plug-ins at any alignment, so they are
// compared byte by byte, never as 64-bit words; and the one queryInterface answer our objects
// give: themselves for FUnknown and each listed interface.
#pragma once

#include <cstring>

#include "pluginterfaces/base/funknown.h"

namespace Wexel::VST3 {

inline bool IidEqual(const void* a, const void* b) noexcept {
  return std::memcmp(a, b, sizeof(Steinberg::TUID)) == 0;
}

template <class Object, class... Interfaces>
Steinberg::tresult Answer(Object* object, const Steinberg::TUID iid, void** obj) {
  if (!obj) return Steinberg::kInvalidArgument;
  if (IidEqual(iid, Steinberg::FUnknown::iid) || (IidEqual(iid, Interfaces::iid) || ...)) {
    object->addRef();
    *obj = object;
    return Steinberg::kResultOk;
  }
  *obj = nullptr;
  return Steinberg::kNoInterface;
}

}  // namespace Wexel::VST3
