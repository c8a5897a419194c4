#include "gui/controls/TextClipboard.h"

#include <memory>

#include "core/Clipboard.h"
#include "gui/windowing/ClipboardConversions.h"

namespace Wexel::GUI::Widgets {

namespace {
// The text format of the system clipboard: other programs see it once the X11
// clipboard is installed, the process alone before.
class CSystemTextClipboard : public ITextClipboard {
 public:
  bool SetText(const std::string& text) override {
    System::IClipboard& clipboard = System::CClipboard::Instance();
    const std::vector<std::uint8_t> bytes = TextFormatFromUtf8(text);
    return clipboard.Clear() && clipboard.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                                  System::kClipboardUnicodeTextFormat);
  }
  bool GetText(std::string& text) override {
    std::unique_ptr<Core::IConstBuffer> buffer(
        System::CClipboard::Instance().GetData(System::kClipboardUnicodeTextFormat));
    if (!buffer) return false;
    text = Utf8FromTextFormat(buffer->GetData(), static_cast<std::size_t>(buffer->GetSize()));
    return true;
  }
};

CSystemTextClipboard g_system;
ITextClipboard* g_current = nullptr;
}  // namespace

ITextClipboard& GetTextClipboard() { return g_current != nullptr ? *g_current : g_system; }

void SetTextClipboard(ITextClipboard* clipboard) { g_current = clipboard; }

}  // namespace Wexel::GUI::Widgets
