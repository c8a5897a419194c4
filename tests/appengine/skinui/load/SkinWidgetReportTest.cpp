// The skin widget's load report: shown as the skin asks, never when its owner turned the boxes
// off (a program that runs unattended), whatever the skin's root element says; a nested skin's
// the same under the skin it lies in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

// One rule for every report: the pass that reads the model (before any widget), the pass that
// builds the widgets, and a nested skin's own, whose owner is the skin it lies in.
TEST(SkinWidgetReport, TheOwnersRefusalOutweighsTheSkinsRoot) {
  CCountingBoxes boxes;
  AppEngine::SetSkinReportSink(&boxes);
  const std::string folder = testing::TempDir() + "report_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "skin.wexml";
  const std::string nested = folder + "nested.wexml";
  // An error of the first pass, one of the second, and a nested skin with an error of its own.
  const std::string first = "<INCLUDE file=\"missing.wexml\"/>";
  const std::string second = "<PARAM_LINK from=\"a\" to=\"b\"/>";
  const std::string inner = "<WEXML_WIDGET src=\"nested.wexml\"/>";
  const struct {
    const char* name;
    bool ownerAllows;
    const char* root;
    std::string body;
    const char* nestedRoot;
    bool shown;
  } cases[] = {
      {"both allow", true, "<SKIN>", second, "", true},
      {"the skin refuses", true, "<SKIN show_messages=\"false\">", second, "", false},
      {"the owner refuses", false, "<SKIN>", second, "", false},
      {"the owner refuses, the skin asks", false, "<SKIN show_messages=\"true\">", second, "", false},
      {"both allow the first pass's", true, "<SKIN>", first, "", true},
      {"the skin refuses the first pass's", true, "<SKIN show_messages=\"false\">", first, "", false},
      {"the owner refuses the first pass's", false, "<SKIN show_messages=\"true\">", first, "", false},
      {"all allow the nested skin's", true, "<SKIN>", inner, "<SKIN>", true},
      {"the nested skin refuses", true, "<SKIN>", inner, "<SKIN show_messages=\"false\">", false},
      {"the owner refuses, the nested skin asks", false, "<SKIN>", inner, "<SKIN show_messages=\"true\">",
       false},
      {"the skin refuses, the nested skin asks", true, "<SKIN show_messages=\"false\">", inner,
       "<SKIN show_messages=\"true\">", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path) << c.root << c.body << "</SKIN>\n";
    std::ofstream(nested) << c.nestedRoot << second << "</SKIN>\n";
    boxes.shown = 0;
    AppEngine::CGUISkinWidget widget;
    widget.SetShowMessages(c.ownerAllows);
    const bool loaded = widget.LoadSkin(path.c_str()) != nullptr;
    EXPECT_EQ(loaded, c.body != first);
    if (loaded) widget.OpenSkin(path.c_str(), 1.0, true);
    EXPECT_EQ(boxes.shown > 0, c.shown);
  }
  AppEngine::SetSkinReportSink(nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace
