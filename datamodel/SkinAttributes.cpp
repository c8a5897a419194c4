/*
 * Turns the text of skin attributes into colours, numbers, flags, codes and paths, and expands
 * delimited names inside the values. The readers fetch their text through Read, so a null set, a
 * null name and an absent attribute all reach them as the same null text. ExpandAttributes runs
 * ExpandDelimitedNames over a copy of each value and writes the changed ones back at the end. One
 * budget can be passed through many expansions; its work count and refused flag carry over from
 * one to the next.
 */
#include "datamodel/SkinAttributes.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/NumberText.h"
#include "core/Path.h"
#include "core/TextFunctions.h"

namespace Wexel::AppEngine {

namespace {

const char* Read(const Containers::IConstNamedAttributes* attributes, const char* name) {
  return attributes && name ? attributes->GetAttribute(name) : nullptr;
}

// The value 0 to 15, or -1 for any other character. The terminating null gives -1 too, which is
// what ends the digit loop in GetColorAttribute.
int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void GetColorAttribute(RGBColor& result, const Containers::IConstNamedAttributes* attributes,
                       const char* name, const RGBColor& defaultColor) {
  // Set first, so that the early return below leaves the default in place.
  result = defaultColor;
  const char* text = Read(attributes, name);
  if (!text || text[0] != '#') return;
  // Saturates like the C library's unsigned reader on overflow.
  std::uint64_t value = 0;
  for (const char* p = text + 1; HexDigit(*p) >= 0; ++p) {
    // Above this bound the top four bits are in use and the next shift would lose them. Seventeen
    // digits starting with a non-zero one get here; the value becomes all ones, so the colour is
    // white. Leading zeros do not count towards it.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
      value = std::numeric_limits<std::uint64_t>::max();
      break;
    }
    value = (value << 4) | std::uint64_t(HexDigit(*p));
  }
  // Only the low 24 bits matter: "#1A2B3C" gives 26, 43, 60, and "#80FF0000" gives plain red
  // because its first two digits lie above bit 23. Short forms are not widened: "#FFF" is 0, 15,
  // 255.
  result.red = std::uint8_t((value >> 16) & 0xFF);
  result.green = std::uint8_t((value >> 8) & 0xFF);
  result.blue = std::uint8_t(value & 0xFF);
}

int GetIntAttribute(const Containers::IConstNamedAttributes* attributes, const char* name, int defaultValue) {
  const char* text = Read(attributes, name);
  if (!text) return defaultValue;
  int value = 0;
  // The number is tried before the words, and a positive count of characters read is enough:
  // "12px" gives 12.
  if (Core::ParseInt(text, value, 10) > 0) return value;
  if (std::strcmp(text, "true") == 0) return 1;
  if (std::strcmp(text, "false") == 0) return 0;
  return defaultValue;
}

double GetDoubleAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                          double defaultValue) {
  const char* text = Read(attributes, name);
  if (!text) return defaultValue;
  double value = 0;
  if (Core::ParseDouble(text, value) > 0) return value;
  if (std::strcmp(text, "true") == 0) return 1.0;
  if (std::strcmp(text, "false") == 0) return 0.0;
  return defaultValue;
}

float GetFloatAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                        float defaultValue) {
  // Widening the default to double and narrowing it again gives the same float, so an absent
  // attribute returns it unchanged.
  return static_cast<float>(GetDoubleAttribute(attributes, name, static_cast<double>(defaultValue)));
}

int GetStrictIntAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                          int defaultValue) {
  const char* text = Read(attributes, name);
  if (Core::IsEmptyText(text)) return defaultValue;
  int value = 0;
  const int used = Core::ParseInt(text, value, 10);
  // The count read must cover the whole text: "12px" uses 2 of 4 characters and gives the default.
  // The words "true" and "false" are not accepted here, unlike in GetIntAttribute.
  return used > 0 && used == Core::SafeStrLen(text) ? value : defaultValue;
}

bool IsAttributeTrue(const Containers::IConstNamedAttributes* attributes, const char* name) {
  const char* text = Read(attributes, name);
  // Exact match only, so "TRUE" or "yes" is neither true nor false, and both tests can fail for
  // the same text.
  return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

bool IsAttributeFalse(const Containers::IConstNamedAttributes* attributes, const char* name) {
  const char* text = Read(attributes, name);
  return text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0);
}

bool AttributeEquals(const Containers::IConstNamedAttributes* attributes, const char* name,
                     const char* text) {
  return Core::StringsEqual(Read(attributes, name), text);
}

int GetParamTypeAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                          int defaultType) {
  const char* text = Read(attributes, name);
  if (!text) return defaultType;
  if (std::strcmp(text, "boolean") == 0) return 0;
  if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0) return 1;
  return defaultType;
}

int GetResponseCurveAttribute(const Containers::IConstNamedAttributes* attributes, const char* name) {
  // The codes 3, 6 and 9 have no word here; 6 is also the answer for an unknown word, so a caller
  // cannot tell that from an absent attribute.
  static constexpr std::pair<const char*, int> kWords[] = {
      {"log3", 0}, {"log2", 1},   {"log1", 2},  {"square_root", 4}, {"log", 5},
      {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12},
  };
  const char* text = Read(attributes, name);
  if (!text) return 6;
  for (const auto& [word, code] : kWords)
    if (std::strcmp(text, word) == 0) return code;
  return 6;
}

char* GetPathAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                       const char* baseFolder) {
  const char* text = Read(attributes, name);
  if (!text) return nullptr;
  Core::Path::CPathString path(text);
  Core::Path::MakeAbsolute(path, baseFolder);
  return path.Duplicate();
}

// Scans a copy of the text from left to right and builds the result beside it. With delimiter %
// and only "c" known, as "C", the text "a%b%c%d" first offers "b", then reuses the second % to
// offer "c", and ends as "a%bCd". Replacements are not scanned again, so names inside them stay as
// they are.
bool ExpandDelimitedNames(IDelimitedNameResolver& resolver, Core::TNCDynamicVector<char>& text,
                          char delimiter, CExpansionBudget* budget) {
  const char* start = text.CStr();
  if (!start || !std::strchr(start, delimiter)) return false;
  const std::string source = start;
  // Uses budget without a test, so it may be called only where budget is known to be set.
  const auto refuse = [budget] {
    budget->refused = true;
    return false;
  };
  if (budget && !budget->Charge(source.size())) return refuse();
  std::string result;
  std::size_t copied = 0;
  bool replaced = false;
  std::size_t open = source.find(delimiter);
  while (open != std::string::npos) {
    const std::size_t close = source.find(delimiter, open + 1);
    if (close == std::string::npos) break;
    const std::string name = source.substr(open + 1, close - open - 1);
    // A lookup is paid for whether or not the name is found: a name of 5 characters costs 21
    // units.
    if (budget && !budget->Charge(CExpansionBudget::kLookupUnits + name.size())) return refuse();
    const char* replacement = resolver.GetReplacement(name.c_str());
    if (replacement) {
      const std::size_t length = std::strlen(replacement);
      // Counts the result so far, the plain text still waiting before the opening delimiter, and
      // the replacement, before any of it is appended. The size is tested first, so a text that is
      // too long is not charged for the replacement.
      if (budget &&
          (result.size() + (open - copied) + length > budget->maxTextBytes || !budget->Charge(length)))
        return refuse();
      result.append(source, copied, open - copied);
      result.append(replacement, length);
      copied = close + 1;
      replaced = true;
      open = source.find(delimiter, close + 1);
    } else {
      open = close;
    }
  }
  if (!replaced) return false;
  // The rest after the last replacement can still pass the limit although each earlier step
  // fitted.
  if (budget && result.size() + (source.size() - copied) > budget->maxTextBytes) return refuse();
  result.append(source, copied, std::string::npos);
  text.Assign(result.c_str());
  return true;
}

bool ExpandAttributes(IDelimitedNameResolver& resolver, Containers::INamedAttributes& attributes,
                      char delimiter, CExpansionBudget* budget) {
  // Collect first: writing back changes the set the iterators walk.
  std::vector<std::pair<Core::CCharString, Core::CCharString>> changed;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
  if (!names || !values) return false;
  // The two iterators are stepped together, so a name and its value must stand at the same
  // position in both.
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone();
       names->Next(), values->Next()) {
    Core::CCharString value(values->Current());
    // A refusal does not end the loop. Values that did expand are still written back, so a caller
    // with a budget must look at its refused flag and not only at the result.
    if (ExpandDelimitedNames(resolver, value, delimiter, budget))
      changed.emplace_back(names->Current(), value);
  }
  // Both iterators are released before the first write to the set.
  names.reset();
  values.reset();
  for (const auto& [name, value] : changed) attributes.SetAttribute(name.CStr(), value.CStr());
  return !changed.empty();
}

}  // namespace Wexel::AppEngine
