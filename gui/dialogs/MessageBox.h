// Message boxes: a modal window over its owner with a word-wrapped text, an icon
// for the information, error and warning styles, one to four buttons, Enter for the
// first button and Escape or the close box for none, and an optional timeout.
#pragma once

#include <string>

#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

struct MessageBoxRequest {
  // Null: the active window.
  NativeHandle owner = 0;
  const char* text = nullptr;
  const char* title = nullptr;
  const char* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  // At most 4 are used.
  int buttonCount = 0;
  // Seconds; used when positive.
  int timeout = 0;
  // 0 none, 1 information, 2 error, 3 warning.
  int style = 0;
};

namespace MessageBoxStyle {
constexpr int NoIcon = 0, Information = 1, Error = 2, Warning = 3;
}

// The index (0 to 3) of the button pressed, or -1 (closed, Escape, timed out).
int ShowMessageBox(const MessageBoxRequest& request);
// One OK button with the style's icon; 1 (OK) when the box is gone.
int ShowErrorMessageBox(NativeHandle owner, const char* text, const char* title);
int ShowInfoMessageBox(NativeHandle owner, const char* text, const char* title);
int ShowWarningMessageBox(NativeHandle owner, const char* text, const char* title);

// The buttons' texts as the box takes them: the first min(count, 4), line feeds as
// spaces, joined with line feeds and cut to 259 bytes on a character boundary.
std::string JoinMessageBoxButtons(const MessageBoxRequest& request);

// The box on screen while one is open (0 when none): for tests and for owners.
NativeHandle GetOpenMessageBox();

}  // namespace Wexel::GUI
