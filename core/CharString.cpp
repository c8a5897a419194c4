/*
 * Implements a character string as a growable char array whose count includes the terminating
 * zero: "abc" has a count of 4, and an empty string has a count of 1, or of 0 with no text stored.
 * Most changes go through ResizeText, which sets the count and lets the growth policy decide about
 * a new block; the caller then writes the bytes and the terminator. Attach, the moves and
 * ReplaceAll install a finished block instead. Source text may lie inside the string's own block
 * in several methods, which therefore order their copying and freeing with care. ShortenString
 * uses the class to fit a text into a byte limit.
 */
#include "core/CharString.h"

#include "core/AbbreviationTable.h"
#include "core/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Wexel::Core {

using CString = TNCDynamicVector<char, CExpGrowthStrategy>;

namespace {

int TextLength(const char* text) noexcept { return text ? static_cast<int>(std::strlen(text)) : 0; }

const char* NonNull(const char* text) noexcept { return text ? text : ""; }

}  // namespace

CString::TNCDynamicVector(const char* text) {
  if (!text) return;
  const int n = TextLength(text) + 1;
  ResizeText(n, true, false);
  std::memcpy(m_pElements, text, std::size_t(n));
}

CString::TNCDynamicVector(const TNCDynamicVector& other) { AssignString(other, true); }

CString::TNCDynamicVector(TNCDynamicVector&& other) noexcept
    : m_pElements(other.m_pElements), m_count(other.m_count), m_capacity(other.m_capacity) {
  other.m_pElements = nullptr;
  other.m_count = other.m_capacity = 0;
}

// With adopt set the string takes over text, which must then be a new[] block; otherwise it copies
// it.
CString::TNCDynamicVector(char* text, bool adopt) {
  if (adopt)
    Attach(text);
  else
    AssignEx(text, true);
}

CString::~TNCDynamicVector() {
  delete[] m_pElements;
  m_pElements = nullptr;
  m_count = m_capacity = 0;
}

CString& CString::operator=(const char* text) {
  Assign(text);
  return *this;
}

CString& CString::operator=(const TNCDynamicVector& other) {
  if (this != &other) AssignString(other, true);
  return *this;
}

CString& CString::operator=(TNCDynamicVector&& other) noexcept {
  if (this != &other) {
    delete[] m_pElements;
    m_pElements = other.m_pElements;
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    other.m_pElements = nullptr;
    other.m_count = other.m_capacity = 0;
  }
  return *this;
}

void CString::Resize(int count, bool exact) { ResizeText(count, exact, true); }

// Sets the count, terminator included, but writes no terminator: added bytes are uninitialised
// until the caller fills them. When the growth policy declines, the present block stays. Passing
// keep as false saves the copy for callers that overwrite everything; otherwise growing from 4 to
// 10 carries 4 bytes over.
void CString::ResizeText(int count, bool exact, bool keep) {
  if (count < 0) count = 0;
  const int oldCount = m_count;
  m_count = count;
  int newCapacity = 0;
  if (!m_growth.NewCapacity(m_capacity, count, exact, newCapacity)) return;
  char* block = newCapacity > 0 ? new char[std::size_t(newCapacity)] : nullptr;
  if (keep && block && m_pElements) {
    const int kept = std::min(newCapacity, oldCount);
    if (kept > 0) std::memcpy(block, m_pElements, std::size_t(kept));
  }
  delete[] m_pElements;
  m_pElements = block;
  m_capacity = newCapacity;
}

void CString::AssignEx(const char* text, bool exact) {
  if (!text) {
    ResizeText(0, true, false);
    return;
  }
  if (Overlaps(text)) {
    // Assigning a part of our own text: shift it down in place.
    const int n = TextLength(text) + 1;
    // Has to come before the resize, which may free the block that text points into. With "abcdef"
    // and text at index 2, five bytes move down and the count becomes 5.
    std::memmove(m_pElements, text, std::size_t(n));
    Resize(n, exact);
    return;
  }
  const int n = TextLength(text) + 1;
  ResizeText(n, exact, false);
  std::memcpy(m_pElements, text, std::size_t(n));
}

void CString::AssignString(const TNCDynamicVector& other, bool exact) {
  if (this == &other) return;
  AssignEx(other.CStr(), exact);
}

// Takes ownership of a zero-terminated new[] block, since the destructor releases it with
// delete[]. The old block is freed first, so text must not point into it. Capacity is taken from
// the text's length, even if the block is larger.
void CString::Attach(char* text) noexcept {
  delete[] m_pElements;
  m_pElements = text;
  m_count = m_capacity = text ? TextLength(text) + 1 : 0;
}

// Hands the block to the caller, who frees it with delete[]. The result is null if the string held
// no block, whereas Duplicate returns an allocated text even when empty.
char* CString::Detach() noexcept {
  char* text = m_pElements;
  m_pElements = nullptr;
  m_count = m_capacity = 0;
  return text;
}

char* CString::Duplicate() const {
  const int n = Length() + 1;
  char* copy = new char[std::size_t(n)];
  std::memcpy(copy, CStr(), std::size_t(n));
  return copy;
}

// Makes room without changing the text. Resize also sets the count, so the count is put back
// afterwards: "abc" with Reserve(10) is resized to 11 and returns to 4. The maximum keeps a longer
// text from being cut.
void CString::Reserve(int characters, bool exact) {
  if (characters < 0) characters = 0;
  if (m_count < 2) {
    Resize(characters + 1, exact);
    m_count = 1;
    m_pElements[0] = 0;
    return;
  }
  const int count = m_count;
  Resize(std::max(characters + 1, count), exact);
  m_count = count;
}

void CString::Truncate(int length, bool exact) {
  if (length < 0) length = 0;
  if (Length() > length) {
    m_pElements[length] = 0;
    Resize(length + 1, exact);
  }
}

void CString::Format(const char* format, ...) {
  // The caller's arguments may point into our own text: format aside, then copy.
  CClassicLocaleScope classic;
  char local[256];
  va_list args;
  va_start(args, format);
  // A va_list is used up by one pass, so the second vsnprintf needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(local, sizeof local, NonNull(format), args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    Assign("");
    return;
  }
  // n leaves out the terminator: 255 characters still fit the local buffer, while 256 take the
  // heap path.
  if (n < int(sizeof local)) {
    va_end(again);
    ResizeText(n + 1, false, false);
    std::memcpy(m_pElements, local, std::size_t(n) + 1);
    return;
  }
  std::unique_ptr<char[]> big(new char[std::size_t(n) + 1]);
  std::vsnprintf(big.get(), std::size_t(n) + 1, NonNull(format), again);
  va_end(again);
  ResizeText(n + 1, false, false);
  std::memcpy(m_pElements, big.get(), std::size_t(n) + 1);
}

void CString::Append(const char* text, bool exact) {
  if (!text || !*text) return;
  AppendChars(text, TextLength(text), exact);
}

void CString::AppendString(const TNCDynamicVector& other, bool exact) {
  const int n = other.Length();
  // Unlike Append, which returns at once for an empty text, this leaves the string with an
  // allocated, terminated block.
  if (n == 0) {
    const int length = Length();
    Resize(length + 1, exact);
    m_pElements[length] = 0;
    return;
  }
  AppendChars(other.CStr(), n, exact);
}

void CString::AppendChars(const char* bytes, int n, bool exact) {
  if (n < 0) return;
  if (n > 0 && !bytes) return;
  const int length = Length();
  if (!exact && length + n + 1 <= m_capacity) {
    // Fits: the growth policy would keep the block, so skip the resize.
    if (n > 0) std::memmove(m_pElements + length, bytes, std::size_t(n));
    m_pElements[length + n] = 0;
    m_count = length + n + 1;
    return;
  }
  // Resize may free the block that bytes points into, as when a string is appended to itself. The
  // offset survives the move and gives the address in the new block.
  const bool inside = Overlaps(bytes);
  const std::ptrdiff_t offset = inside ? bytes - m_pElements : 0;
  Resize(length + n + 1, exact);
  if (inside) bytes = m_pElements + offset;
  if (n > 0) std::memmove(m_pElements + length, bytes, std::size_t(n));
  m_pElements[length + n] = 0;
}

void CString::Insert(const char* text, int position) {
  const int length = Length();
  if (!text || position < 0 || position > length) return;
  const int n = TextLength(text);
  if (n == 0) return;
  // An offset would not be enough here, because opening the gap shifts the tail and could split
  // the source text. Inserting "XY" into "abc" at 1 moves "bc" to index 3 and gives "aXYbc".
  std::vector<char> copy;
  if (Overlaps(text)) {
    copy.assign(text, text + n);
    text = copy.data();
  }
  Resize(length + n + 1, false);
  std::memmove(m_pElements + position + n, m_pElements + position, std::size_t(length - position));
  std::memcpy(m_pElements + position, text, std::size_t(n));
  m_pElements[length + n] = 0;
}

const char* CString::TailAt(int index) const noexcept {
  if (index < 0 || index > Length() || m_count < 2) return s_empty;
  return m_pElements + index;
}

bool CString::Equals(const char* text) const noexcept { return std::strcmp(CStr(), NonNull(text)) == 0; }

int CString::FindChar(char c, int start) const noexcept {
  const int length = Length();
  if (start < 0) start = 0;  // negative starts are the caller's error: search from the beginning
  const char* text = CStr();
  // The range includes the terminator, so searching for the zero character returns the length.
  for (int i = start; i <= length; ++i)
    if (text[i] == c) return i;
  return -1;
}

int CString::ReverseFindChar(char c, int start) const noexcept {
  const int length = Length();
  if (start < 0 || start > length) start = length;
  const char* text = CStr();
  for (int i = start; i >= 0; --i)
    if (text[i] == c) return i;
  return -1;
}

int CString::Find(const char* pattern, int start) const noexcept {
  const int length = Length();
  if (start < 0) start = 0;
  // Also catches every empty string, so strstr below gets a real block. A null or empty pattern
  // matches at start.
  if (start >= length) return -1;
  const char* found = std::strstr(m_pElements + start, NonNull(pattern));
  return found ? static_cast<int>(found - m_pElements) : -1;
}

int CString::CountOccurrences(const char* pattern) const noexcept {
  const int n = TextLength(pattern);
  // An empty pattern would never advance the loop below. Hits do not overlap: "aa" occurs once in
  // "aaa".
  if (n == 0) return 0;
  int count = 0;
  for (const char* p = std::strstr(CStr(), pattern); p; p = std::strstr(p + n, pattern)) ++count;
  return count;
}

bool CString::ToDouble(double& out) const noexcept { return ParseDouble(CStr(), out) > 0; }

bool CString::ToInt(int& out, int base) const noexcept { return ParseInt(CStr(), out, base) > 0; }

void CString::ToLower() noexcept {
  for (int i = 0; i < Length(); ++i)
    if (m_pElements[i] >= 'A' && m_pElements[i] <= 'Z') m_pElements[i] = char(m_pElements[i] - 'A' + 'a');
}

// Counts the hits first so that one block of the exact size can be filled in a single pass.
// Replacing "-" by "--" in "a-b-c" gives 5 + 2 * 1 = 7 characters. The old block is freed last, so
// pattern and replacement may point into it, and inserted text is not searched again.
int CString::ReplaceAll(const char* pattern, const char* replacement) {
  const int n = CountOccurrences(pattern);
  if (n == 0) return 0;
  replacement = NonNull(replacement);
  const int patternLength = TextLength(pattern);
  const int replacementLength = TextLength(replacement);
  const std::int64_t newLength =
      std::int64_t(Length()) + std::int64_t(n) * (replacementLength - patternLength);
  if (newLength == 0) {
    ResizeText(0, true, false);
    return n;
  }
  char* block = new char[std::size_t(newLength) + 1];
  char* out = block;
  const char* in = m_pElements;
  for (const char* hit = std::strstr(in, pattern); hit; hit = std::strstr(in, pattern)) {
    std::memcpy(out, in, std::size_t(hit - in));
    out += hit - in;
    std::memcpy(out, replacement, std::size_t(replacementLength));
    out += replacementLength;
    in = hit + patternLength;
  }
  std::strcpy(out, in);
  delete[] m_pElements;
  m_pElements = block;
  m_count = m_capacity = static_cast<int>(newLength) + 1;
  return n;
}

void CString::AssignLeft(const TNCDynamicVector& source, int n, bool exact) {
  if (n <= 0) {
    ResizeText(0, true, false);
    return;
  }
  AssignSubString(source, 0, std::min(n, source.Length()) - 1, exact);
}

// Both ends are inclusive, so 1 to 3 of "hello" is "ell". A last of -1 means up to the end; any
// other last below first gives an empty string.
void CString::AssignSubString(const TNCDynamicVector& source, int first, int last, bool exact) {
  const int length = source.Length();
  if (first < 0) first = 0;
  if (first >= length) {
    ResizeText(0, true, false);
    return;
  }
  if (last == -1 || last >= length) last = length - 1;
  if (last < first) {
    ResizeText(0, exact, false);
    return;
  }
  const int n = last - first + 1;
  if (this == &source) {
    std::memmove(m_pElements, m_pElements + first, std::size_t(n));
    m_pElements[n] = 0;
    Resize(n + 1, exact);
    return;
  }
  ResizeText(n + 1, exact, false);
  std::memcpy(m_pElements, source.CStr() + first, std::size_t(n));
  m_pElements[n] = 0;
}

char* DuplicateCString(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

// Packs the last four characters of the decimal text, first one in the highest byte, padded on the
// left with '0'. 42 becomes "0042", or 0x30303432, and 12345 keeps only "2345".
std::uint32_t NumberToFourCharCode(int value) {
  char digits[16];
  const int n = FormatInt(value, digits, sizeof digits);
  std::uint32_t code = 0;
  for (int k = 3; k >= 0; --k) {
    const int i = n - 1 - k;  // k = 3 is the highest byte
    const unsigned char c = i >= 0 ? static_cast<unsigned char>(digits[i]) : '0';
    code = (code << 8) | c;
  }
  return code;
}

// ShortenString -------------------------------------------------------------------

namespace {

bool IsDroppablePunct(char c, bool dropPunctuation) {
  // Parentheses are kept. The cast is needed because ispunct is undefined for negative char
  // values.
  return dropPunctuation && c != '(' && c != ')' && std::ispunct(static_cast<unsigned char>(c));
}

bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

bool IsLowerVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

// Removes the bytes a pass selects, scanning each word from its last byte back,
// until d reaches 0. select(word, index) decides with the word as it is now.
template <typename Select>
void RunPass(std::vector<std::string>& words, int& d, Select select) {
  for (auto& word : words) {
    if (d <= 0) return;
    // Going backwards, an erased byte shifts only positions already visited.
    for (int i = int(word.size()) - 1; i >= 0 && d > 0; --i) {
      if (select(word, i)) {
        word.erase(std::size_t(i), 1);
        --d;
      }
    }
  }
}

}  // namespace

// Shortens in stages and stops as soon as the text fits: abbreviations, spaces, then punctuation
// if allowed, lower-case vowels, doubled letters, other lower-case letters, and finally a plain
// cut. Lengths are in bytes. The text is copied first, so it may point into out.
void ShortenString(TNCDynamicVector<char>& out, const char* text, int maxLength,
                   const CAbbreviationTable* abbreviations, bool dropPunctuation) {
  if (maxLength < 0) maxLength = 0;
  CCharString work(text);
  if (work.Length() <= maxLength) {
    out.AssignString(work, true);
    return;
  }
  if (abbreviations) {
    // Applied only while the text is too long; each pair at most once, in a stable
    // (sorted) order so the result does not depend on the table's hashing.
    std::vector<const CAbbreviationTable::value_type*> pairs;
    for (const auto& pair : *abbreviations) pairs.push_back(&pair);
    std::sort(pairs.begin(), pairs.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (auto* pair : pairs) {
      if (work.Length() <= maxLength) break;
      work.ReplaceAll(pair->first.CStr(), pair->second.CStr());
    }
    if (work.Length() <= maxLength) {
      out.AssignString(work, true);
      return;
    }
  }

  const std::string source(work.CStr());
  const int excess = int(source.size()) - maxLength;
  int spaces = 0;
  for (char c : source) spaces += c == ' ';
  // What must still go once all spaces are gone. "Low Pass Filter Gain" has 20 bytes; for a limit
  // of 12 the excess is 8, three spaces leave d at 5, and the vowel pass removes five to give
  // "LwPssFltrGan".
  int d = excess - spaces;

  if (d <= 0) {
    // Spaces alone suffice: drop the ones nearest the end.
    std::string result;
    // Drops only as many spaces as needed: "Mix Out Lo" with a limit of 9 becomes "Mix OutLo". The
    // scan collects the text backwards, hence the reversal.
    int toDrop = excess;
    for (int i = int(source.size()) - 1; i >= 0; --i) {
      if (source[std::size_t(i)] == ' ' && toDrop > 0) {
        --toDrop;
        continue;
      }
      result.push_back(source[std::size_t(i)]);
    }
    std::reverse(result.begin(), result.end());
    out.Assign(result.c_str());
    return;
  }

  std::vector<std::string> words;
  for (std::size_t i = 0; i < source.size();) {
    const std::size_t j = source.find(' ', i);
    const std::size_t end = j == std::string::npos ? source.size() : j;
    // Runs of spaces yield no empty words, yet all of them were counted in d, and none returns
    // when the words are joined.
    if (end > i) words.emplace_back(source.substr(i, end - i));
    i = end + 1;
  }

  if (dropPunctuation)
    RunPass(words, d, [&](const std::string& w, int i) { return IsDroppablePunct(w[std::size_t(i)], true); });
  RunPass(words, d, [](const std::string& w, int i) { return i > 0 && IsLowerVowel(w[std::size_t(i)]); });
  // Runs after the vowels went, so letters that have become neighbours count as doubled: "Noises"
  // is "Nss" by now and shrinks to "Ns".
  RunPass(words, d, [&](const std::string& w, int i) {
    const char c = w[std::size_t(i)];
    return i > 0 && c == w[std::size_t(i) - 1] && (IsLowerAscii(c) || IsDroppablePunct(c, dropPunctuation));
  });
  // Inner positions from the second-to-last back to the second, then the last byte.
  for (auto& word : words) {
    if (d <= 0) break;
    auto removable = [&](char c) { return IsLowerAscii(c) || IsDroppablePunct(c, dropPunctuation); };
    for (int i = int(word.size()) - 2; i >= 1 && d > 0; --i) {
      if (removable(word[std::size_t(i)])) {
        word.erase(std::size_t(i), 1);
        --d;
      }
    }
    // The size check keeps at least the first byte of each word.
    if (d > 0 && word.size() > 1 && removable(word.back())) {
      word.pop_back();
      --d;
    }
  }

  std::string joined;
  for (const auto& w : words) joined += w;
  // Capitals and digits survive the passes above, so the rest is cut from the end, which brings
  // the result to exactly maxLength.
  if (d > 0) joined.erase(joined.size() - std::min(joined.size(), std::size_t(d)));
  out.Assign(joined.c_str());
}

}  // namespace Wexel::Core
