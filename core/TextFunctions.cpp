/*
 * Searches, compares, counts and changes zero-terminated byte strings. The searches return an
 * index into the text or -1, and null is checked before a text is read. Case handling covers ASCII
 * letters only, whatever the locale. Apart from ReplaceOwnedText, nothing here allocates.
 */
#include "core/TextFunctions.h"

#include <cstring>

namespace Wexel::Core {

namespace {

char FoldAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool StringsEqual(const char* a, const char* b) noexcept {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

int SafeStrLen(const char* text) noexcept { return text ? static_cast<int>(std::strlen(text)) : 0; }

bool IsEmptyText(const char* text) noexcept { return !text || !*text; }

int FindChar(const char* text, char c, int start) noexcept {
  if (!text) return -1;
  const int length = SafeStrLen(text);
  if (start < 0) start = 0;
  for (int i = start; i <= length; ++i)
    if (text[i] == c) return i;
  return -1;
}

int FindLastChar(const char* text, char c, int limit) noexcept {
  if (!text) return -1;
  const int length = SafeStrLen(text);
  // With "a.b.c" and limit 2 the scan for '.' starts at index 2 and finds 1; limit 0 starts at the
  // terminator, so seeking 0 gives the length.
  const int from = limit <= 0 ? length : std::min(length, limit);
  for (int i = from; i >= 0; --i)
    if (text[i] == c) return i;
  return -1;
}

int FindSubstring(const char* text, const char* pattern, int start) noexcept {
  if (!text) return -1;
  if (start < 0) start = 0;
  // Also keeps text + start inside the text; as a result even an empty pattern is not found at the
  // very end.
  if (start >= SafeStrLen(text)) return -1;
  const char* found = std::strstr(text + start, pattern ? pattern : "");
  return found ? static_cast<int>(found - text) : -1;
}

int FindFirstOf(const char* text, const char* characters, int start) noexcept {
  if (!text) return -1;
  if (start < 0) start = 0;
  if (start >= SafeStrLen(text)) return -1;
  return start + static_cast<int>(std::strcspn(text + start, characters ? characters : ""));
}

int CommonPrefixLength(const char* a, const char* b) noexcept {
  if (!a || !b) return 0;
  int n = 0;
  while (a[n] && a[n] == b[n]) ++n;
  return n;
}

int CountOccurrences(const char* text, const char* pattern) noexcept {
  const int n = SafeStrLen(pattern);
  if (!text || n == 0) return 0;
  int count = 0;
  // Resuming n bytes on keeps matches from overlapping: "aa" counts twice in "aaaa".
  for (const char* p = std::strstr(text, pattern); p; p = std::strstr(p + n, pattern)) ++count;
  return count;
}

bool ContainsDelimitedWord(const char* word, const char* text, char separator) noexcept {
  const int w = SafeStrLen(word);
  const int t = SafeStrLen(text);
  if (!word || !text || w == 0 || t < w) return false;
  // Resumes one byte on, not w, as a rejected hit may overlap a valid one: "a,a" in "xa,a,a" fails
  // at 1 and holds at 3.
  for (const char* p = std::strstr(text, word); p; p = std::strstr(p + 1, word)) {
    const bool startOk = p == text || p[-1] == separator;
    const bool endOk = p[w] == 0 || p[w] == separator;
    if (startOk && endOk) return true;
  }
  return false;
}

bool HasWildcards(const char* text) noexcept { return text && std::strpbrk(text, "*?") != nullptr; }

bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive, char terminator) noexcept {
  if (!text || !pattern) return false;
  auto atEnd = [terminator](const char* p) { return *p == 0 || *p == terminator; };
  auto same = [caseSensitive](char a, char b) {
    return caseSensitive ? a == b : FoldAscii(a) == FoldAscii(b);
  };
  // Greedy walk with one backtrack point: the last "*" seen and where it resumed.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (!atEnd(text)) {
    if (!atEnd(pattern) && *pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (!atEnd(pattern) && (*pattern == '?' || same(*pattern, *text))) {
      ++pattern;
      ++text;
    } else if (star) {
      // On a mismatch the last "*" takes one more byte and the pattern behind it is tried again.
      // "aab" against "*ab" fails at index 1 on the "b", restarts at 1 and matches.
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (!atEnd(pattern) && *pattern == '*') ++pattern;
  // The text is used up here, so a pattern with more than "*" left would need another byte and
  // does not match.
  return atEnd(pattern);
}

void ReplaceOwnedText(char*& owned, const char* text) {
  if (owned == text) return;
  // Copies before freeing, because text may point into owned, and a throwing allocation then
  // leaves owned as it was.
  char* copy = DuplicateCString(text);
  delete[] owned;
  owned = copy;
}

void UpperCase(char* text) noexcept {
  if (!text) return;
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

void UpperCaseFirstChar(char* text) noexcept {
  if (text && *text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

}  // namespace Wexel::Core
