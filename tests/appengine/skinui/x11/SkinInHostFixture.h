// A skin widget inside a plain X window of another client, as the editor sits in a host's
// window: the widget, that window, a temporary folder for the test's skin files, and
// screenshots where the tests are asked for them.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "appengine/skinui/load/SkinWidget.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

namespace SkinUITest {

class CSkinInHostTest : public Wexel::GUI::Testing::X11Test {
 protected:
  // Without a display the test is skipped and nothing is made.
  void SetUp() override {
    X11Test::SetUp();
    if (user == nullptr) return;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(testing::TempDir()) /
             (std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + test->name());
    std::filesystem::create_directories(folder);
    widget = std::make_unique<Wexel::AppEngine::CGUISkinWidget>();
    widget->SetShowMessages(false);
  }
  void TearDown() override {
    widget.reset();
    if (host) {
      XDestroyWindow(user, host);
      // What watched the host's window (a pop-up it owned) forgets it once the server
      // reports it gone.
      Settle();
    }
    if (!folder.empty()) std::filesystem::remove_all(folder);
    X11Test::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << text;
    return path;
  }
  // At the screen's corner, so that window and screen points agree.
  void MakeHost(int width, int height) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x404040;
    host = XCreateWindow(user, DefaultRootWindow(user), 0, 0, width, height, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(user, host);
    XSync(user, False);
  }
  void Shot(const char* name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
      SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
  }
  static bool HasXdotool() { return std::system("command -v xdotool >/dev/null") == 0; }
  // The arguments are the test's own, never outside text.
  static void Xdo(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
  }

  std::filesystem::path folder;
  std::unique_ptr<Wexel::AppEngine::CGUISkinWidget> widget;
  Window host = 0;
};

}  // namespace SkinUITest
