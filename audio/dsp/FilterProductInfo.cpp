/*
 * Keeps a product description whose setters announce a change only when the stored value really
 * differs, and translates category codes to and from VST3 category texts. The text setters and
 * Assign share one compare-and-store step, whose result decides whether a notification follows.
 * Construction from another description also runs through Assign, which reads the other object
 * through its interface.
 */
#include "audio/dsp/FilterProductInfo.h"

#include <cstring>

namespace Wexel::Audio::DSP {

CFilterProductInfo::CFilterProductInfo(const char* maker, const char* name, const char* version,
                                       const char* copyright, const char* comment, std::int32_t category,
                                       const char* displayName)
    : CObjectInfo(name, comment),
      m_maker(maker),
      m_displayName(displayName),
      m_version(version),
      m_copyright(copyright),
      m_category(category) {}

// Assign compares the category codes before copying, so m_category needs a defined value first.
CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& other)
    : m_category(kCategoryUnspecified) {
  Assign(other);
}

const char* CFilterProductInfo::GetDisplayName() const {
  return m_displayName.IsEmpty() ? GetName() : m_displayName.CStr();
}

// Null counts as the empty text, so setting null on an empty field returns false and causes no
// notification.
bool CFilterProductInfo::Store(Core::CCharString& field, const char* text) {
  if (std::strcmp(field.CStr(), text ? text : "") == 0) return false;
  field = text;
  return true;
}

void CFilterProductInfo::SetManufacturer(const char* maker) {
  if (Store(m_maker, maker)) NotifyChange();
}

void CFilterProductInfo::SetVersion(const char* version) {
  if (Store(m_version, version)) NotifyChange();
}

void CFilterProductInfo::SetCopyright(const char* copyright) {
  if (Store(m_copyright, copyright)) NotifyChange();
}

void CFilterProductInfo::SetCategory(std::int32_t category) {
  if (category == m_category) return;
  m_category = category;
  NotifyChange();
}

void CFilterProductInfo::Assign(const IConstFilterProductInfo& other) {
  if (&other == static_cast<const IConstFilterProductInfo*>(this)) {
    NotifyChange();
    return;
  }
  // Read the display name first: it may fall back to the other's name.
  const Core::CCharString display(other.GetDisplayName());
  CopyMembersFrom(other);
  if (Store(m_copyright, other.GetCopyright())) NotifyChange();
  if (Store(m_maker, other.GetManufacturer())) NotifyChange();
  // A fallback name such as "Echo" is stored here as a display name of its own, so renaming this
  // object later no longer changes what GetDisplayName returns.
  if (Store(m_displayName, display.CStr())) NotifyChange();
  if (Store(m_version, other.GetVersion())) NotifyChange();
  if (other.GetCategory() != m_category) {
    m_category = other.GetCategory();
    NotifyChange();
  }
  NotifyChange();
}

namespace {

struct CategoryText {
  const char* text;
  std::int32_t category;
};

// In the order they are tested: longer texts before "Fx".
constexpr CategoryText kVST3Categories[] = {
    {"Fx|Analyzer", kCategoryAnalyzer},     {"Fx|Dynamics", kCategoryDynamics},
    {"Fx|Filter", kCategoryFilter},         {"Fx|Distortion", kCategoryDistortion},
    {"Fx|Delay", kCategoryDelay},           {"Fx|Reverb", kCategoryReverb},
    {"Fx|Modulation", kCategoryModulation}, {"Instrument", kCategoryInstrument},
    {"Fx|Generator", kCategoryGenerator2},  {"Fx", kCategoryEffect},
};

}  // namespace

const char* FilterCategoryToVST3Text(std::int32_t category) noexcept {
  switch (category) {
    case kCategoryInstrument:
      return "Instrument";
    // Both codes share one text, which reads back as kCategoryGenerator2.
    case kCategoryGenerator:
    case kCategoryGenerator2:
      return "Fx|Generator";
    case kCategoryAnalyzer:
      return "Fx|Analyzer";
    case kCategoryDynamics:
      return "Fx|Dynamics";
    case kCategoryEqualizer:
      return "Fx|EQ";
    case kCategoryFilter:
      return "Fx|Filter";
    case kCategoryDistortion:
      return "Fx|Distortion";
    case kCategoryDelay:
      return "Fx|Delay";
    case kCategoryReverb:
      return "Fx|Reverb";
    case kCategoryModulation:
      return "Fx|Modulation";
    default:
      return "Fx";
  }
}

std::int32_t FilterCategoryFromVST3Text(const char* text) noexcept {
  if (!text) return kCategoryUnclassified;
  // Only the start has to match, case-sensitively: "Fx|Delay|Stereo" gives kCategoryDelay, while
  // "fx" matches no entry and ends as unclassified.
  for (const CategoryText& c : kVST3Categories)
    if (std::strncmp(text, c.text, std::strlen(c.text)) == 0) return c.category;
  return kCategoryUnclassified;
}

}  // namespace Wexel::Audio::DSP
