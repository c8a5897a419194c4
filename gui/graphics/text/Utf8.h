// UTF-8 checks for text that reaches cairo, which puts a context in its error state for
// an invalid string.
#pragma once

#include <cstddef>
#include <string>

namespace Wexel::Graphics {

// The length of the valid sequence at text[0..length), or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
std::size_t Utf8SequenceLength(const char* text, std::size_t length) noexcept;

// text itself when it is valid UTF-8 (null reads as empty); otherwise a copy in buffer
// in which every invalid sequence became U+FFFD.
const char* ValidUtf8(const char* text, std::string& buffer);

// The length of text[0..length) without its last character; a byte that begins no
// valid sequence counts as one character.
std::size_t DropLastCharacter(const char* text, std::size_t length) noexcept;

}  // namespace Wexel::Graphics
