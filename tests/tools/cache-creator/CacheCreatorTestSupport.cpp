/*
 * Gives the test program a temporary data home and one QApplication. The global environment makes
 * the folder and sets the variables before the first test runs, so App() and DataHome() are meant
 * for use inside tests, not in static initialisers.
 */
#include "CacheCreatorTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace CacheCreatorTest {

namespace {

std::string g_dataHome;

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "cachecreator.XXXXXX").string();
    // mkdtemp writes the real name over the X characters, so pattern then holds the path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    g_dataHome = pattern;
    setenv("XDG_DATA_HOME", g_dataHome.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(g_dataHome, ec);
  }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

QApplication& App() {
  // QApplication keeps referring to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "cache_creator_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

const std::string& DataHome() { return g_dataHome; }

}  // namespace CacheCreatorTest
