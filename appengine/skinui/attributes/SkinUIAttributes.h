// Readers of the attribute texts that every UI element shares: true and false tests,
// numbers, colours and the layout options of an element inside its parent cell.
#pragma once

#include <cstdint>
#include <string>

#include "gui/layout/LayoutOptions.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine::SkinUI {

// The largest size in device pixels a skin can give.
inline constexpr int kMaxDevicePixels = 1 << 16;

// Exactly "true" or "1" / exactly "false" or "0".
bool IsTrue(const char* text) noexcept;
bool IsFalse(const char* text) noexcept;
// A whole decimal number (leading and trailing text refused); "true" 1, "false" 0.
bool ReadNumber(const char* text, double& value) noexcept;
// The number ReadNumber reads, or fallback.
double NumberOr(const char* text, double fallback) noexcept;
// The attribute's text; "" when absent.
std::string AttributeText(const Containers::IConstNamedAttributes& attributes, const char* name);
// '#' and hexadecimal digits: bits 16-23 red, 8-15 green, 0-7 blue. Without a '#' the
// colour stays as given.
std::uint32_t ReadColor(const char* text, std::uint32_t color) noexcept;
// A relative size: the text ends with its only '%' and the rest is a number; the value
// is that number times 0.01.
bool ReadRelativeSize(const char* text, double& fraction) noexcept;
// "h_align", "v_align", "h_position", "v_position", relative "width" and "height", "flex".
void ReadLayoutOptions(const Containers::IConstNamedAttributes& attributes, Layout::ILayoutOptions& options);

}  // namespace Wexel::AppEngine::SkinUI
