/*
 * Derives a parameter's full name and its three shorter forms, taking null strings as empty.
 */
#include "adapters/aax/AAXParameterNames.h"

#include "core/CharString.h"

namespace WexelExt::AAXPlugin {

namespace {}  // namespace

std::string ShortenedName(const std::string& text, int maxLength) {
  Wexel::Core::TDynamicVector<char> out;
  Wexel::Core::ShortenString(out, text.c_str(), maxLength, nullptr, true);
  return out.CStr();
}

CAAXParameterNames BuildAAXParameterNames(const char* name, const char* prefix) {
  const std::string own(name ? name : "");
  CAAXParameterNames names;
  names.full = std::string(prefix ? prefix : "") + own;
  names.short16 = ShortenedName(names.full, 16);
  // The two shortest forms start from the parameter's own name, since a prefix would use up the
  // few characters that tell parameters apart.
  names.short8 = ShortenedName(own, 8);
  names.short4 = ShortenedName(own, 4);
  return names;
}

}  // namespace WexelExt::AAXPlugin
