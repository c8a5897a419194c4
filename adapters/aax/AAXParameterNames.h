// The names a host shows for one AAX parameter: the full name carries the prefix ("OUT:" for
// outputs), the 8- and 4-character names do not, so that short displays keep the parameter's
// own letters.
#pragma once

#include <string>

namespace WexelExt::AAXPlugin {

struct CAAXParameterNames {
  std::string full, short16, short8, short4;
};

CAAXParameterNames BuildAAXParameterNames(const char* name, const char* prefix);
// The text as a host's display of maxLength characters shows it: abbreviated, then cut.
std::string ShortenedName(const std::string& text, int maxLength);

}  // namespace WexelExt::AAXPlugin
