// Named attributes as the skin parser reads them: names and values arrive as UTF-16.
#pragma once

#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

// New[] UTF-8 copy of a zero-terminated UTF-16 text (null gives null). An unpaired
// surrogate becomes U+FFFD.
[[nodiscard]] char* TranscodeToUtf8(const char16_t* text);

class CXMLNamedAttributes : public Containers::CNamedAttributes {
 public:
  CXMLNamedAttributes() = default;
  // Inserts the pair converted to UTF-8; the last value of a name wins.
  virtual void AddXMLAttribute(const char16_t* name, const char16_t* value);
};

}  // namespace Wexel::AppEngine
