#include "appengine/skinui/attributes/SkinUIAttributes.h"

#include <cstring>
#include <string>

#include "core/NumberText.h"

namespace Wexel::AppEngine::SkinUI {

bool IsTrue(const char* text) noexcept {
  return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

bool IsFalse(const char* text) noexcept {
  return text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0);
}

bool ReadNumber(const char* text, double& value) noexcept {
  if (!text || !*text) return false;
  if (std::strcmp(text, "true") == 0) {
    value = 1.0;
    return true;
  }
  if (std::strcmp(text, "false") == 0) {
    value = 0.0;
    return true;
  }
  double number = 0.0;
  if (Core::ParseDouble(text, number) != static_cast<int>(std::strlen(text))) return false;
  value = number;
  return true;
}

double NumberOr(const char* text, double fallback) noexcept {
  double value = fallback;
  ReadNumber(text, value);
  return value;
}

std::string AttributeText(const Containers::IConstNamedAttributes& attributes, const char* name) {
  const char* text = attributes.GetAttribute(name);
  return text ? text : "";
}

std::uint32_t ReadColor(const char* text, std::uint32_t color) noexcept {
  if (!text || !std::strchr(text, '#')) return color;
  int value = 0;
  std::int64_t wide = 0;
  if (*text && Core::ParseInt64(text + 1, wide, 16) > 0) value = static_cast<int>(wide & 0xffffff);
  return static_cast<std::uint32_t>(value);
}

bool ReadRelativeSize(const char* text, double& fraction) noexcept {
  if (!text) return false;
  const char* percent = std::strchr(text, '%');
  const std::size_t length = std::strlen(text);
  if (!percent || percent != text + length - 1 || length < 2) return false;
  const std::string number(text, length - 1);
  double value = 0.0;
  if (Core::ParseDouble(number.c_str(), value) != static_cast<int>(number.size())) return false;
  fraction = value * 0.01;
  return true;
}

namespace {

int ReadAlign(const char* text, const char* first, const char* last) noexcept {
  if (text && std::strcmp(text, first) == 0) return 0;
  if (text && std::strcmp(text, last) == 0) return 2;
  return 1;
}

}  // namespace

void ReadLayoutOptions(const Containers::IConstNamedAttributes& attributes, Layout::ILayoutOptions& options) {
  options.SetHAlign(ReadAlign(attributes.GetAttribute("h_align"), "left", "right"));
  options.SetVAlign(ReadAlign(attributes.GetAttribute("v_align"), "top", "bottom"));
  int position = 0;
  if (const char* h = attributes.GetAttribute("h_position"); h && Core::ParseInt(h, position, 10) > 0)
    options.SetHPosition(position);
  if (const char* v = attributes.GetAttribute("v_position"); v && Core::ParseInt(v, position, 10) > 0)
    options.SetVPosition(position);
  double fraction = 0.0;
  if (ReadRelativeSize(attributes.GetAttribute("width"), fraction))
    options.SetRelativeWidth(static_cast<float>(fraction));
  if (ReadRelativeSize(attributes.GetAttribute("height"), fraction))
    options.SetRelativeHeight(static_cast<float>(fraction));
  double flex = 0.0;
  // A NaN, negative or endless flex would poison the shares of the spare space.
  if (ReadNumber(attributes.GetAttribute("flex"), flex) && flex >= 0.0 && flex <= 1e6)
    options.SetFlex(static_cast<float>(flex));
}

}  // namespace Wexel::AppEngine::SkinUI
