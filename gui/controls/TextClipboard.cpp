#include "gui/controls/TextClipboard.h"

namespace Wexel::GUI::Widgets {

namespace {
class CInProcessTextClipboard : public ITextClipboard {
 public:
  bool SetText(const std::string& text) override {
    m_text = text;
    m_has = true;
    return true;
  }
  bool GetText(std::string& text) override {
    if (!m_has) return false;
    text = m_text;
    return true;
  }

 private:
  std::string m_text;
  bool m_has = false;
};

CInProcessTextClipboard g_inProcess;
ITextClipboard* g_current = nullptr;
}  // namespace

ITextClipboard& GetTextClipboard() { return g_current != nullptr ? *g_current : g_inProcess; }

void SetTextClipboard(ITextClipboard* clipboard) { g_current = clipboard; }

}  // namespace Wexel::GUI::Widgets
