// Walks a text between separator characters, forward or backward.
#pragma once

#include "core/CharString.h"

namespace Wexel::Core {

// A non-empty source with n separators yields n + 1 tokens (empty ones included) in
// either direction; an empty source yields none. The source is not copied: it must
// outlive the tokenizer and stay unchanged while it is walked.
//   for (t.First(); !t.IsAtEnd(); t.Next()) use(t.GetToken());
// Turning round (Next after Previous, or the reverse) steps past the current token,
// so the walk goes on with its neighbour in the new direction.
class CStringTokenizer {
 public:
  CStringTokenizer(const char* source, char separator) noexcept;
  CStringTokenizer(const TNCDynamicVector<char>& source, char separator) noexcept;
  CStringTokenizer(TNCDynamicVector<char>&& source, char separator) = delete;  // would dangle

  void First();
  void Last();
  void Next();
  void Previous();
  bool IsAtEnd() const noexcept { return m_atEnd; }
  void SetAtEnd();

  const TDynamicVector<char>& GetToken() const noexcept { return m_token; }
  const char* GetTokenText() const noexcept { return m_token.CStr(); }

 private:
  int SourceLength() const noexcept;
  // The separator index after (before) position, or the source's end (-1).
  int NextSeparator(int position) const noexcept;
  int PreviousSeparator(int position) const noexcept;
  void TakeToken(int from, int to);  // bytes from..to-1

  TDynamicVector<char> m_token;
  const char* m_source;
  char m_separator;
  int m_position = 0;
  int m_direction = 0;
  bool m_atEnd = false;
};

}  // namespace Wexel::Core
