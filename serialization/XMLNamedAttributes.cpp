/*
 * Converts UTF-16 names and values to UTF-8 and stores them in the attribute set.
 */
#include "serialization/XMLNamedAttributes.h"

#include <memory>

namespace Wexel::AppEngine {

// The text must end with a zero unit. The caller frees the result with delete[]; null gives null.
char* TranscodeToUtf8(const char16_t* text) {
  if (!text) return nullptr;
  std::size_t units = 0;
  while (text[units]) ++units;
  // Each UTF-16 unit gives at most 3 bytes (a surrogate pair, two units, gives 4).
  char* out = new char[units * 3 + 1];
  char* p = out;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins the pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the second unit is
      // then skipped.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner becomes the replacement character, whose 3 bytes still fit
      // the buffer.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *p = 0;
  return out;
}

void CXMLNamedAttributes::AddXMLAttribute(const char16_t* name, const char16_t* value) {
  std::unique_ptr<char[]> utf8Name(TranscodeToUtf8(name));
  std::unique_ptr<char[]> utf8Value(TranscodeToUtf8(value));
  // SetAttribute stores copies, so the converted texts may be freed on return. A null value is
  // stored as null.
  SetAttribute(utf8Name.get(), utf8Value.get());
}

}  // namespace Wexel::AppEngine
