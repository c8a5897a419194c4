// The skin fixture: a headless skin widget, its parser and factory with the test
// elements registered; skins are written to a folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/SkinUIHostDoubles.h"
#include "tests/appengine/model/ModelFixture.h"

namespace SkinUITest {

inline std::string Skin(const std::string& body) { return "<SKIN id=\"skin\">\n" + body + "\n</SKIN>\n"; }

// A skin widget, its parser and factory with the test elements registered; skins are
// written to a folder of the test's own.
class CSkinFixture : public testing::Test {
 protected:
  CSkinFixture() {
    Handler().AddCustomElement("COLOR_WIDGET", &color);
    Handler().AddCustomElement("TEST_CELL", &cell);
    Handler().AddCustomElement("POST_OPEN", &postOpen);
    Handler().AddCustomElement("LINK", &link);
    Handler().AddCustomElement("UNBALANCED", &unbalanced);
  }
  void SetUp() override {
    folder = std::filesystem::path(testing::TempDir()) /
             ("skinui_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << text;
    return path;
  }
  CSkinUIElementsHandler& Handler() { return factory->GetHandler(); }
  Layout::ILayoutCell* RootCell() { return Handler().GetBaseState().layoutCell; }
  bool Has(const char* id) { return widget.skin.Model().GetObjectsDictionary().GetObject(id) != nullptr; }
  bool Required(const char* id) { return widget.skin.Model().GetReferencedIdentifiers().IsExposed(id); }

  std::filesystem::path folder;
  CAllLog log;
  DataModelTest::CManualTimers timers;
  ModelTest::CManualInvoker invoker;
  CTestSkinWidget widget{&timers, &invoker, &log};
  CSkinParser parser{&log};
  std::unique_ptr<CSkinUIFactory> factory =
      std::make_unique<CSkinUIFactory>(&log, &parser, &widget, nullptr, nullptr);
  CColorElement color;
  CCellElement cell;
  CCommandElement postOpen{false};
  CCommandElement link{true};
  CUnbalancedElement unbalanced;
};

}  // namespace SkinUITest
