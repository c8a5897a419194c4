// Numbers and flags read from model element attributes.
#pragma once

#include <cstring>

#include "core/NumberText.h"

namespace Wexel::AppEngine {

// The attribute text tests: exactly "true" or "1", exactly "false" or "0".
inline bool IsAffirmed(const char* text) {
  return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}
inline bool IsNegated(const char* text) {
  return text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0);
}
inline bool IsEmptyText(const char* text) { return !text || !*text; }
inline bool TextEquals(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

// A base-10 integer when the whole text parses; "true" 1, "false" 0, else the default.
inline int IntOr(const char* text, int fallback) {
  if (!text) return fallback;
  int value = 0;
  if (*text && Core::ParseInt(text, value) == static_cast<int>(std::strlen(text))) return value;
  if (std::strcmp(text, "true") == 0) return 1;
  if (std::strcmp(text, "false") == 0) return 0;
  return fallback;
}

// A real number when the whole text parses; "true" 1, "false" 0, else the default.
inline double RealOr(const char* text, double fallback) {
  if (!text) return fallback;
  double value = 0;
  if (*text && Core::ParseDouble(text, value) == static_cast<int>(std::strlen(text))) return value;
  if (std::strcmp(text, "true") == 0) return 1;
  if (std::strcmp(text, "false") == 0) return 0;
  return fallback;
}

}  // namespace Wexel::AppEngine
