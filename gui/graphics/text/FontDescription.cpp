/*
 * Copies, compares, changes and hashes font descriptions, and tells listeners about changes
 * through m_changeEvents. SetFaceName, SetSize and Assign compare before they write, so storing an
 * equal value raises no event. Reset and both Assign overloads end in the one that takes the
 * interface, which copies the fields and notifies once.
 */
#include <cstring>

#include "gui/graphics/text/Font.h"

namespace Wexel::Graphics {

// The change events are not in the list, so a copy does not take over the listeners of other.
CFontDescription::CFontDescription(const CFontDescription& other)
    : IFontDescription(),
      m_faceName(other.m_faceName),
      m_size(other.m_size),
      m_quality(other.m_quality),
      m_weight(other.m_weight),
      m_italic(other.m_italic),
      m_underline(other.m_underline),
      m_strikeOut(other.m_strikeOut),
      m_sizeMode(other.m_sizeMode) {}

CFontDescription::CFontDescription(const IFontDescription& o)
    : m_faceName(o.GetFaceName()),
      m_size(o.GetSize()),
      m_quality(o.GetQuality()),
      m_weight(o.GetWeight()),
      m_italic(o.IsItalic()),
      m_underline(o.IsUnderline()),
      m_strikeOut(o.IsStrikeOut()),
      m_sizeMode(o.GetSizeMode()) {}

void CFontDescription::SetFaceName(const char* name) {
  // Comparing a std::string with a null pointer is undefined, so null becomes the empty name
  // first.
  if (!name) name = "";
  if (m_faceName == name) return;
  m_faceName = name;
  m_changeEvents.Notify();
}

void CFontDescription::SetSize(int size, int sizeMode) {
  if (m_size == size && m_sizeMode == sizeMode) return;
  m_size = size;
  m_sizeMode = sizeMode;
  m_changeEvents.Notify();
}

void CFontDescription::SetQuality(int v) { Store(m_quality, v); }
void CFontDescription::SetWeight(int v) { Store(m_weight, v); }
void CFontDescription::SetItalic(bool v) { Store(m_italic, v); }
void CFontDescription::SetUnderline(bool v) { Store(m_underline, v); }
void CFontDescription::SetStrikeOut(bool v) { Store(m_strikeOut, v); }

void CFontDescription::Assign(const CFontDescription& other) {
  // The cast selects the interface overload; without it this function would call itself forever.
  Assign(static_cast<const IFontDescription&>(other));
}

void CFontDescription::Assign(const IFontDescription& o) {
  if (Equals(*this, o)) return;
  m_faceName = o.GetFaceName();
  m_size = o.GetSize();
  m_quality = o.GetQuality();
  m_weight = o.GetWeight();
  m_italic = o.IsItalic();
  m_underline = o.IsUnderline();
  m_strikeOut = o.IsStrikeOut();
  m_sizeMode = o.GetSizeMode();
  // Comes after the last field, so a listener sees the complete new description and hears of it
  // once.
  m_changeEvents.Notify();
}

void CFontDescription::Reset() { Assign(CFontDescription()); }

bool CFontDescription::Equals(const IFontDescription& a, const IFontDescription& b) {
  return std::strcmp(a.GetFaceName(), b.GetFaceName()) == 0 && a.GetSize() == b.GetSize() &&
         a.GetSizeMode() == b.GetSizeMode() && a.GetWeight() == b.GetWeight() &&
         a.GetQuality() == b.GetQuality() && a.IsStrikeOut() == b.IsStrikeOut() &&
         a.IsUnderline() == b.IsUnderline() && a.IsItalic() == b.IsItalic();
}

// Only the face name enters: descriptions that differ just in size share a hash, and Equals has to
// tell them apart. An empty name gives the start value.
std::uint64_t CFontDescription::HashFaceName(const IFontDescription& d) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char* p = d.GetFaceName(); *p; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace Wexel::Graphics
