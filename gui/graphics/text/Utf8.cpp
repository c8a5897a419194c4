/*
 * Decodes UTF-8 sequences one at a time and builds two operations on that check: replacing bad
 * bytes and removing the final character. Both treat a zero length from the check as "no valid
 * sequence starts here" and then step over a single byte.
 */
#include "gui/graphics/text/Utf8.h"

#include <cstring>

namespace Wexel::Graphics {

std::size_t Utf8SequenceLength(const char* text, std::size_t length) noexcept {
  if (length == 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned c = s[0];
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned cp, min;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (length < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (s[i] & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

const char* ValidUtf8(const char* text, std::string& buffer) {
  if (!text) return "";
  const std::size_t length = std::strlen(text);
  std::size_t i = 0;
  while (i < length) {
    const std::size_t n = Utf8SequenceLength(text + i, length - i);
    if (n == 0) break;
    i += n;
  }
  // Valid text leaves buffer untouched, so the result lives as long as text here, and only until
  // buffer changes otherwise.
  if (i == length) return text;
  buffer.assign(text, i);
  while (i < length) {
    const std::size_t n = Utf8SequenceLength(text + i, length - i);
    if (n == 0) {
      buffer += "\xEF\xBF\xBD";
      ++i;
    } else {
      buffer.append(text + i, n);
      i += n;
    }
  }
  return buffer.c_str();
}

std::size_t DropLastCharacter(const char* text, std::size_t length) noexcept {
  if (length == 0) return 0;
  // A sequence is at most 4 bytes: try the starts from the nearest back.
  for (std::size_t back = 1; back <= 4 && back <= length; ++back) {
    // The length must equal back: for "a" followed by a lone 0x80, back 2 yields 1, so just the
    // last byte goes.
    if (Utf8SequenceLength(text + length - back, back) == back) return length - back;
  }
  return length - 1;
}

}  // namespace Wexel::Graphics
