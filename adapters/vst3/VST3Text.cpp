/*
 * Fills fixed-size text fields, cutting what does not fit and ending with a zero unit; a zero
 * capacity leaves the field untouched.
 */
#include "adapters/vst3/VST3Text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/TextEncoding.h"

namespace WexelExt::VST3Plugin {

void CopyUtf8ToUtf16(const char* text, Steinberg::Vst::TChar* field, std::size_t capacity) {
  if (capacity == 0) return;
  const std::u16string wide = Wexel::Platform::Utf8ToUtf16(text ? text : "");
  // With capacity 4 and two letters plus a surrogate pair, count starts at 3, ends on the high
  // half and drops to 2.
  std::size_t count = std::min(wide.size(), capacity - 1);
  // A high surrogate whose partner does not fit is dropped with it.
  if (count > 0 && count < wide.size() && wide[count - 1] >= 0xD800 && wide[count - 1] <= 0xDBFF) --count;
  std::memcpy(field, wide.data(), count * sizeof(char16_t));
  field[count] = 0;
}

void CopyText(const char* text, char* field, std::size_t capacity) {
  if (capacity == 0) return;
  std::size_t count = text ? std::strlen(text) : 0;
  if (count > capacity - 1) count = capacity - 1;
  // A null text has count 0, so memcpy never gets the null pointer.
  if (count) std::memcpy(field, text, count);
  field[count] = 0;
}

}  // namespace WexelExt::VST3Plugin
