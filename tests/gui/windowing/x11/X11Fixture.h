// Window tests on a real X server: a second client connection plays the window
// manager and the user (properties read back, close requests, key presses).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeTypes.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>

namespace Wexel::GUI::Testing {

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Pumps the loop until the condition holds (at most 5 s); never sleeps.
  bool Pump(const std::function<bool()>& done);
  // Pumps until the server has answered everything both clients sent so far and what it
  // damaged is painted.
  void Settle();
  // A frame window at the screen's corner (no window manager moves it), shown.
  bool Open(CFrameWindow& window, Core::C2DSize size);

  std::vector<long> ReadCardinals(NativeHandle window, const char* property, const char* type = "CARDINAL");
  std::string ReadText(NativeHandle window, const char* property);
  bool HasProperty(NativeHandle window, const char* property);
  // What a window manager sends when the user clicks the close box.
  void SendDeleteWindow(NativeHandle window);
  // Focus to the window, then key presses through the test extension. Keysyms
  // the keyboard map lacks are mapped to a spare key first.
  void Focus(NativeHandle window);
  void PressKey(unsigned long keysym, unsigned long modifier = 0);
  // Grey level at a point of the window (read back from the server).
  unsigned long PixelAt(NativeHandle window, int x, int y);
  // The whole screen as a PNG, for looking at a test's windows.
  void SaveScreenshot(const char* path);
  // Whether another program could take the pointer now (it gives it back at once).
  bool OtherClientCanGrabPointer();
  // Pointer moves and clicks through the test extension (screen coordinates).
  void ClickAt(int x, int y, unsigned button = 1);

  CGuiLoop loop;
  Display* user = nullptr;
};

}  // namespace Wexel::GUI::Testing
