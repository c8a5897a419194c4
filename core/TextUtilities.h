// Text services shared by the streams, the skin code and the serializers: XML escaping,
// Base64 in two alphabets and the mapping of wildcard names.
#pragma once

#include "core/CharString.h"

#include <cstdint>

namespace Wexel::Core {

// New[] array: the text with &, <, >, " and ' escaped. A well-formed hexadecimal
// character reference ("&#x" hex digits ";") naming a character XML allows is copied
// through; tab, line feed and carriage return become "&#x09;", "&#x0A;", "&#x0D;"; the
// other control bytes, which XML 1.0 cannot carry at all, are left out. Null or empty
// gives "".
[[nodiscard]] char* EscapeXmlText(const char* text);

// New[] arrays: standard Base64 with "=" padding, and the file-safe alphabet ("." and
// "_" for 62 and 63) without padding. Null bytes or a count of 0 give "".
[[nodiscard]] char* Base64Encode(const void* bytes, std::int64_t count);
[[nodiscard]] char* Base64EncodeFileSafe(const void* bytes, std::int64_t count);

// Decoding reads the standard alphabet only. A text is refused when it is null, its
// length is not a multiple of 4, it holds a character outside the alphabet, or "="
// stands anywhere but at the end of the last group ("x=" + "=" or a final "="). An empty
// text decodes to 0 bytes.
// New[] array of the bytes, or null on refusal (count untouched).
[[nodiscard]] unsigned char* Base64Decode(const char* text, std::int64_t& count);
// The same with a 32-bit count, set to 0 on refusal.
[[nodiscard]] unsigned char* Base64DecodeInt(const char* text, int& count);
// Decodes into a buffer of at least Base64DecodedSize bytes; returns the bytes written,
// 0 on refusal (the buffer is then untouched).
std::int64_t Base64DecodeInto(unsigned char* buffer, const char* text);
// Bytes that the first length characters of text decode to; 0 on refusal.
std::int64_t Base64DecodedSize(const char* text, std::int64_t length);

// Maps a name that matches sourcePattern onto targetPattern: the text each wildcard of
// the source matched goes into the matching wildcard of the target ("a.foo.b" with
// "a.*.b" and "x.*.y" gives "x.foo.y"). With single set, a wildcard matches one byte.
void MapWildcardName(TNCDynamicVector<char>& out, const char* name, const char* sourcePattern,
                     const char* targetPattern, char wildcard, bool single);

}  // namespace Wexel::Core
