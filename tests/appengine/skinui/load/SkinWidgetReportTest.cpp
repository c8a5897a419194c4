// The skin widget's load report: shown as the skin asks, never when its owner turned the boxes
// off (a program that runs unattended), whatever the skin's root element says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "appengine/skinui/dialogs/SkinMessageBoxes.h"
#include "appengine/skinui/load/SkinWidget.h"

namespace {

using namespace Wexel;

class CCountingBoxes : public CoreUtilities::IMessageBoxes {
 public:
  void ShowErrorMessageBox(void*, const char*, const char*) override { ++shown; }
  void ShowWarningMessageBox(void*, const char*, const char*) override { ++shown; }
  void ShowInfoMessageBox(void*, const char*, const char*) override { ++shown; }
  int shown = 0;
};

TEST(SkinWidgetReport, TheOwnersRefusalOutweighsTheSkinsRoot) {
  CCountingBoxes boxes;
  AppEngine::SetSkinReportSink(&boxes);
  const std::string path = testing::TempDir() + "report_" + std::to_string(::getpid()) + ".wexml";
  const struct {
    const char* name;
    bool ownerAllows;
    const char* root;
    bool shown;
  } cases[] = {
      {"both allow", true, "<SKIN>", true},
      {"the skin refuses", true, "<SKIN show_messages=\"false\">", false},
      {"the owner refuses", false, "<SKIN>", false},
      {"the owner refuses, the skin asks", false, "<SKIN show_messages=\"true\">", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An error of the second pass, the one that reads the root element.
    std::ofstream(path) << c.root << "<PARAM_LINK from=\"a\" to=\"b\"/></SKIN>\n";
    boxes.shown = 0;
    AppEngine::CGUISkinWidget widget;
    widget.SetShowMessages(c.ownerAllows);
    if (widget.LoadSkin(path.c_str())) widget.OpenSkin(path.c_str(), 1.0, true);
    EXPECT_EQ(boxes.shown > 0, c.shown);
  }
  AppEngine::SetSkinReportSink(nullptr);
  std::remove(path.c_str());
}

}  // namespace
