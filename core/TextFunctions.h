// Small functions on zero-terminated texts. All of them accept null texts.
#pragma once

#include "core/CharString.h"
#include "core/NumberText.h"

namespace Wexel::Core {

// True when both are null, or both non-null with the same bytes.
bool StringsEqual(const char* a, const char* b) noexcept;
int SafeStrLen(const char* text) noexcept;
bool IsEmptyText(const char* text) noexcept;

// First index at or after start holding c, searching up to and including the
// terminator (seeking 0 gives the length); -1 when absent or for null.
int FindChar(const char* text, char c, int start = 0) noexcept;
// Last index at or before min(length, limit) holding c; limit 0 or less searches the
// whole text with its terminator; -1 when absent or for null.
int FindLastChar(const char* text, char c, int limit = 0) noexcept;
// First occurrence of pattern at or after start; -1 when start is not below the
// length, when absent, or for null.
int FindSubstring(const char* text, const char* pattern, int start = 0) noexcept;
// start plus the length of the run of bytes not in characters (the text's length when
// none is found); -1 when start is not below the length or for null.
int FindFirstOf(const char* text, const char* characters, int start = 0) noexcept;
// Leading bytes the texts share; 0 when either is null or a is empty.
int CommonPrefixLength(const char* a, const char* b) noexcept;
// Non-overlapping occurrences; 0 for null or an empty pattern.
int CountOccurrences(const char* text, const char* pattern) noexcept;
// True when word occurs as a whole item of text, bounded by separator or the text's
// ends; case-sensitive; false for null, an empty word or a text shorter than it.
bool ContainsDelimitedWord(const char* word, const char* text, char separator) noexcept;

bool HasWildcards(const char* text) noexcept;
// "?" matches any one byte, "*" any run (also empty). Without caseSensitive, A-Z fold to
// a-z on both sides. The terminator ends either text like its end.
bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive = true,
                   char terminator = 0) noexcept;

// A new[] copy; null gives null and allocates nothing.
[[nodiscard]] inline char* DuplicateString(const char* text) { return DuplicateCString(text); }
// Frees the owned copy and stores a copy of text (nothing for the same pointer).
void ReplaceOwnedText(char*& owned, const char* text);

// ASCII letters only, in place, as the classic locale does.
void UpperCase(char* text) noexcept;
void UpperCaseFirstChar(char* text) noexcept;

}  // namespace Wexel::Core
