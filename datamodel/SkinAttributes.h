// Readers of skin element attributes: colours, numbers, true/false words, parameter
// type and response-curve words, and names between delimiters that a resolver expands.
// An absent attribute (or an absent attribute set) reads as null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CharString.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

struct RGBColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// "#" followed by hexadecimal digits (read up to the first other character): bits 16-23
// red, 8-15 green, 0-7 blue. Anything else, or an absent attribute, leaves the default.
void GetColorAttribute(RGBColor& result, const Containers::IConstNamedAttributes* attributes,
                       const char* name, const RGBColor& defaultColor);

// A base-10 integer from the start of the text (trailing text ignored); else "true" 1,
// "false" 0; else the default.
int GetIntAttribute(const Containers::IConstNamedAttributes* attributes, const char* name, int defaultValue);
// A real number from the start of the text; else "true" 1.0, "false" 0.0; else the default.
double GetDoubleAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                          double defaultValue);
float GetFloatAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                        float defaultValue);
// The default unless the whole non-empty text is a base-10 integer.
int GetStrictIntAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                          int defaultValue);

// New[] text (the caller frees it) of the attribute read as a path: normalised, kept
// when absolute, else joined to baseFolder. Null when the attribute is absent.
[[nodiscard]] char* GetPathAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                                     const char* baseFolder);

// "true" or "1" / "false" or "0"; absent is neither.
bool IsAttributeTrue(const Containers::IConstNamedAttributes* attributes, const char* name);
bool IsAttributeFalse(const Containers::IConstNamedAttributes* attributes, const char* name);
// Byte-for-byte equality; an absent attribute equals only a null text.
bool AttributeEquals(const Containers::IConstNamedAttributes* attributes, const char* name, const char* text);

// Parameter type words: "boolean" 0, "integer" and "enumeration" 1; absent or any other
// word gives the default.
int GetParamTypeAttribute(const Containers::IConstNamedAttributes* attributes, const char* name,
                          int defaultType);
// Response-curve words (exact, case-sensitive): "log3" 0, "log2" 1, "log1" 2,
// "square_root" 4, "log" 5, "exp" 7, "square" 8, "exp1" 10, "exp2" 11, "exp3" 12;
// absent or any other text 6 (linear).
int GetResponseCurveAttribute(const Containers::IConstNamedAttributes* attributes, const char* name);

// Gives the text that replaces a name found between delimiters, or null to keep it.
class IDelimitedNameResolver {
 public:
  // The returned text must stay valid until the expansion that asked for it returns.
  virtual const char* GetReplacement(const char* name) = 0;
  virtual ~IDelimitedNameResolver() = default;
};

// What expansions that share it may make: no one expanded text longer than
// maxTextBytes, and no more than workLimit units of work summed over all of them (each
// byte scanned or made is one unit, each name looked up kLookupUnits). Names that refer
// to names multiply at every level, so a small text could otherwise grow without end.
// An expansion that would go over either leaves its text as written and sets refused;
// once the work is spent every later expansion is refused.
struct CExpansionBudget {
  static constexpr std::size_t kLookupUnits = 16;
  static constexpr std::size_t kDefaultMaxTextBytes = std::size_t(1) << 20;
  static constexpr std::size_t kDefaultWorkLimit = std::size_t(64) << 20;

  std::size_t maxTextBytes = kDefaultMaxTextBytes;
  std::size_t workLimit = kDefaultWorkLimit;
  std::size_t work = 0;
  bool refused = false;

  bool IsSpent() const noexcept { return work > workLimit; }
  // Adds units; false once the work is spent.
  bool Charge(std::size_t units) noexcept {
    work = units > workLimit ? workLimit + 1 : work + units;
    return !IsSpent();
  }
  void Reset() noexcept {
    work = 0;
    refused = false;
  }
};

// Offers the text between each pair of delimiters to the resolver; a found name
// replaces the pair and the name. The closing delimiter of a pair whose name was not
// found opens the next pair. The string changes only when something was replaced, and
// the result tells whether it did. With a budget, an expansion over it changes nothing.
bool ExpandDelimitedNames(IDelimitedNameResolver& resolver, Core::TNCDynamicVector<char>& text,
                          char delimiter, CExpansionBudget* budget = nullptr);
// The same for every attribute value; changed values are written back.
bool ExpandAttributes(IDelimitedNameResolver& resolver, Containers::INamedAttributes& attributes,
                      char delimiter, CExpansionBudget* budget = nullptr);

}  // namespace Wexel::AppEngine
