/*
 * Copies the UTF-16 units, then converts them in one call.
 */
#include "plugin-host/vst3/VST3HostText.h"

#include "platform/TextEncoding.h"

namespace Wexel::Audio::VST3Host {

std::string ToUtf8(const Steinberg::Vst::TChar* text, std::size_t capacity) {
  std::u16string wide;
  // The limit is tested before the read, so an unterminated array is not overrun.
  for (std::size_t i = 0; text && i < capacity && text[i]; ++i) wide += char16_t(text[i]);
  return Platform::Utf16ToUtf8(wide);
}

}  // namespace Wexel::Audio::VST3Host
