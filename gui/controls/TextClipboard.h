// The clipboard the edit boxes cut, copy and paste through: by default the text
// format of the system clipboard (the X server's once our connection is open).
#pragma once

#include <string>

namespace Wexel::GUI::Widgets {

class ITextClipboard {
 public:
  virtual bool SetText(const std::string& text) = 0;
  // False when the clipboard holds no text.
  virtual bool GetText(std::string& text) = 0;
  virtual ~ITextClipboard() = default;
};

// The current clipboard of the user-interface thread's controls.
ITextClipboard& GetTextClipboard();
// Not owned; null goes back to the system clipboard.
void SetTextClipboard(ITextClipboard* clipboard);

}  // namespace Wexel::GUI::Widgets
