/*
 * Steps through a text by moving m_position from separator to separator and copying the piece in
 * between into m_token. First or Last must place the walk before Next or Previous continue it;
 * once SetAtEnd has run, both do nothing until the walk is placed again. m_position holds the
 * separator that bounds the current token on the side the walk is heading for, with -1 and the
 * text's length as outer bounds.
 */
#include "core/StringTokenizer.h"

#include <cstring>

namespace Wexel::Core {

CStringTokenizer::CStringTokenizer(const char* source, char separator) noexcept
    : m_source(source ? source : ""), m_separator(separator) {}

CStringTokenizer::CStringTokenizer(const TNCDynamicVector<char>& source, char separator) noexcept
    : CStringTokenizer(source.CStr(), separator) {}

int CStringTokenizer::SourceLength() const noexcept { return static_cast<int>(std::strlen(m_source)); }

int CStringTokenizer::NextSeparator(int position) const noexcept {
  const int length = SourceLength();
  for (int i = position + 1; i < length; ++i)
    if (m_source[i] == m_separator) return i;
  return length;
}

int CStringTokenizer::PreviousSeparator(int position) const noexcept {
  for (int i = position - 1; i >= 0; --i)
    if (m_source[i] == m_separator) return i;
  return -1;
}

void CStringTokenizer::TakeToken(int from, int to) {
  m_token.Clear(false);
  if (to > from) m_token.AppendChars(m_source + from, to - from, false);
}

void CStringTokenizer::SetAtEnd() {
  m_direction = 0;
  m_token.Clear(false);
  m_atEnd = true;
  m_position = SourceLength() + 1;
}

void CStringTokenizer::First() {
  if (!*m_source) {
    SetAtEnd();
    return;
  }
  m_direction = 1;
  m_position = 0;
  m_atEnd = false;
  m_token.Clear(false);
  if (m_source[0] == m_separator) return;  // the empty token before it
  m_position = -1;
  Next();
}

void CStringTokenizer::Last() {
  if (!*m_source) {
    SetAtEnd();
    return;
  }
  m_direction = -1;
  m_position = SourceLength();
  m_atEnd = false;
  m_token.Clear(false);
  Previous();
}

void CStringTokenizer::Next() {
  if (m_atEnd) return;
  // After a backward step m_position lies before the current token; moving it behind that token
  // makes the step below yield the following one. In "a,b,c" on "b" it goes from 1 to 3, and "c"
  // is taken.
  if (m_direction == -1) {
    m_direction = 1;
    m_position = NextSeparator(m_position);
  }
  if (m_position >= SourceLength()) {
    SetAtEnd();
    return;
  }
  const int next = NextSeparator(m_position);
  TakeToken(m_position + 1, next);
  m_position = next;
}

void CStringTokenizer::Previous() {
  if (m_atEnd) return;
  if (m_direction == 1) {
    m_direction = -1;
    m_position = m_position > 0 ? PreviousSeparator(m_position) : -1;
  }
  if (m_position < 0) {
    SetAtEnd();
    return;
  }
  // The text starts with a separator, so one empty token remains before it; -1 makes the following
  // call end the walk.
  if (m_position == 0) {
    m_position = -1;
    m_token.Clear(false);
    return;
  }
  const int previous = PreviousSeparator(m_position);
  TakeToken(previous + 1, m_position);
  m_position = previous;
}

}  // namespace Wexel::Core
