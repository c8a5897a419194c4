// UTF-8 and UTF-16 text conversions at the boundary with interfaces that speak UTF-16.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Wexel::Platform {

// UTF-8 to UTF-16. Text that is not valid UTF-8 (a lone byte E9h, an overlong
// form, a surrogate) is read as Latin-1 instead, byte for byte, so that any byte
// string converts to something readable.
std::u16string Utf8ToUtf16(std::string_view text);
// True when the bytes are valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text) noexcept;
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace Wexel::Platform
