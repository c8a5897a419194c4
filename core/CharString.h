// The framework string: a zero-terminated UTF-8 text in the exponential-growth vector
// of char, and CCharString, its value form for keys and elements.
#pragma once

#include "core/DynamicVector.h"
#include "core/HashCString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Wexel::Core {

// Operations work on bytes: lengths, positions and comparisons never decode UTF-8.
// count includes the terminator; count below 2 is empty, and every read of an empty
// string yields a static "" (never null). A null text given to any operation counts
// as the empty text. Resize keeps the text; assignments, which overwrite it, do not
// copy the old text first. Arrays handed out (Detach, Duplicate) are new[] arrays the
// caller frees with delete[].
template <>
class TNCDynamicVector<char, CExpGrowthStrategy> {
 public:
  TNCDynamicVector() noexcept = default;
  TNCDynamicVector(const char* text);  // NOLINT: texts convert implicitly
  TNCDynamicVector(const TNCDynamicVector& other);
  TNCDynamicVector(TNCDynamicVector&& other) noexcept;
  // adopt set: takes ownership of a new[] array; else copies it.
  TNCDynamicVector(char* text, bool adopt);
  virtual ~TNCDynamicVector();

  TNCDynamicVector& operator=(const char* text);
  TNCDynamicVector& operator=(const TNCDynamicVector& other);
  TNCDynamicVector& operator=(TNCDynamicVector&& other) noexcept;

  // Raw vector access: count includes the terminator.
  virtual void Resize(int count, bool exact);
  char* GetElements() noexcept { return m_pElements; }
  const char* GetElements() const noexcept { return m_pElements; }
  int GetCount() const noexcept { return m_count; }
  int GetCapacity() const noexcept { return m_capacity; }
  char& operator[](int index) noexcept { return m_pElements[index]; }
  const char& operator[](int index) const noexcept { return m_pElements[index]; }

  // Assignment and storage.
  void Assign(const char* text) { AssignEx(text, true); }
  void AssignEx(const char* text, bool exact);
  void AssignString(const TNCDynamicVector& other, bool exact = true);
  void Attach(char* text) noexcept;
  [[nodiscard]] char* Detach() noexcept;
  [[nodiscard]] char* Duplicate() const;
  void Clear(bool exact = false) { Resize(0, exact); }
  void Reserve(int characters, bool exact = false);
  void Truncate(int length, bool exact = false);
  // printf-style formatting in the C locale; grows the buffer as needed.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Appending and inserting.
  void Append(const char* text, bool exact = false);
  void AppendString(const TNCDynamicVector& other, bool exact = false);
  void AppendChars(const char* bytes, int n, bool exact = false);
  void Insert(const char* text, int position);

  // Queries.
  const char* CStr() const noexcept { return m_count < 2 ? s_empty : m_pElements; }
  int Length() const noexcept { return m_count > 0 ? m_count - 1 : 0; }
  bool IsEmpty() const noexcept { return m_count < 2 || m_pElements[0] == 0; }
  const char* TailAt(int index) const noexcept;
  bool Equals(const char* text) const noexcept;
  bool NotEquals(const char* text) const noexcept { return !Equals(text); }
  bool NotEqualsString(const TNCDynamicVector& other) const noexcept { return !Equals(other.CStr()); }
  int FindChar(char c, int start = 0) const noexcept;
  int ReverseFindChar(char c, int start = -1) const noexcept;
  int Find(const char* pattern, int start = 0) const noexcept;
  int CountOccurrences(const char* pattern) const noexcept;
  bool ToDouble(double& out) const noexcept;
  bool ToInt(int& out, int base = 10) const noexcept;

  // Changing the text.
  void ToLower() noexcept;
  int ReplaceAll(const char* pattern, const char* replacement);
  void AssignLeft(const TNCDynamicVector& source, int n, bool exact = false);
  void AssignSubString(const TNCDynamicVector& source, int first, int last, bool exact = false);
  void SubString(int first, int last, TNCDynamicVector& out) const {
    out.AssignSubString(*this, first, last, false);
  }

  friend bool operator==(const TNCDynamicVector& a, const TNCDynamicVector& b) noexcept {
    return a.Length() == b.Length() && std::memcmp(a.CStr(), b.CStr(), std::size_t(a.Length())) == 0;
  }
  // Unsigned byte order, as strcmp: comparing through the shorter terminator.
  friend bool operator<(const TNCDynamicVector& a, const TNCDynamicVector& b) noexcept {
    return std::memcmp(a.CStr(), b.CStr(), std::size_t(std::min(a.Length(), b.Length()) + 1)) < 0;
  }

 protected:
  template <typename Copier>
  void ResizeBlock(int count, bool exact) {
    ResizeText(count, exact, true);
  }
  // keep false: a changed block starts uninitialised (for assignments).
  void ResizeText(int count, bool exact, bool keep);
  bool Overlaps(const char* text) const noexcept {
    return text && m_pElements && text >= m_pElements && text < m_pElements + m_capacity;
  }

  char* m_pElements = nullptr;
  int m_count = 0;
  int m_capacity = 0;
  [[no_unique_address]] CExpGrowthStrategy m_growth{};

  static constexpr char s_empty[1] = {0};
};

// Value form of the framework string: a key of ordered and hash maps, an element of
// vectors. Adds nothing but value semantics.
class CCharString : public TDynamicVector<char> {
 public:
  using TDynamicVector<char>::TDynamicVector;
  using TDynamicVector<char>::operator=;
  CCharString() noexcept = default;
  CCharString(const char* text) : TDynamicVector<char>(text) {}  // NOLINT
  CCharString(const TNCDynamicVector<char>& other) : TDynamicVector<char>() { AssignString(other, true); }
};

struct CCharStringHash {
  std::size_t operator()(const TNCDynamicVector<char>& s) const noexcept {
    return static_cast<std::size_t>(HashCString(s.CStr()));
  }
};

// Abbreviations tried before characters are dropped (core/AbbreviationTable.h).
class CAbbreviationTable;

// A new[] copy of text; null gives null.
[[nodiscard]] char* DuplicateCString(const char* text);

// A new[] copy of the text an object hands out through its GetText accessor.
template <typename TextObject>
[[nodiscard]] char* DuplicateObjectText(const TextObject& object) {
  return DuplicateCString(object.GetText());
}

// The last four decimal digits of value, packed as four characters, highest byte
// first; missing leading characters are '0'.
std::uint32_t NumberToFourCharCode(int value);

// Fits text into maxLength bytes: drops spaces from the end first; when that is not
// enough, abbreviates, then removes punctuation (when dropPunctuation), non-initial
// lower-case vowels, doubled letters and inner lower-case letters, word by word,
// joins the words and cuts what still exceeds.
void ShortenString(TNCDynamicVector<char>& out, const char* text, int maxLength,
                   const CAbbreviationTable* abbreviations, bool dropPunctuation);

}  // namespace Wexel::Core
