// The editor's skins run scripts confined to the skin's folder and the folders the editor
// gives: the real skin host over a temporary tree, asked through its skin's script engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GUITestSupport.h"
#include "appengine/document/AppScriptEngine.h"
#include "plugin/gui/SkinHostWindow.h"

using namespace PluginGUITest;

namespace {

// 1 when the script could open the file in that mode.
std::string Opens(const std::string& path, const char* mode) {
  // The script's open gives a number below 0 on failure, which becomes "0". The path goes into the
  // script's string literal unescaped, so it must hold no quotes or backslashes.
  return "file f; return f.open(\"" + path + "\", \"" + mode + "\") >= 0 ? \"1\" : \"0\";";
}

// Each row evaluates one small script in the engine of a loaded skin. The rows show that a
// relative name is looked up in the skin's folder, the factory folder can be read but not written,
// and the folders in the list can be written.
TEST(SkinScriptFoldersTest, ScriptsReachTheSkinsFolderAndTheGivenFoldersOnly) {
  CTempTree tree;
  const std::string root = tree.root;
  WriteFile(root + "/user/Skins/Mine/skin.xml");
  WriteFile(root + "/user/Skins/Mine/data.txt", "x");
  WriteFile(root + "/factory/About/about.txt", "x");
  WriteFile(root + "/outside/secret.txt", "x");
  fs::create_directories(root + "/user/Presets");
  const std::string skin = root + "/user/Skins/Mine/skin.xml";

  struct Case {
    const char* what;
    // When false, SetScriptFolders is not called and the script is left with the skin's own
    // folder.
    bool folders;
    std::string code;
    const char* expected;
  };
  const Case cases[] = {
      {"the skin's own file", true, Opens("data.txt", "r"), "1"},
      {"a file outside", true, Opens(root + "/outside/secret.txt", "r"), "0"},
      {"the factory data, read", true, Opens(root + "/factory/About/about.txt", "r"), "1"},
      {"the factory data, written", true, Opens(root + "/factory/About/new.txt", "w"), "0"},
      {"a user preset, written", true, Opens(root + "/user/Presets/p.txt", "w"), "1"},
      {"without folders: the skin's own file", false, Opens("data.txt", "r"), "1"},
      {"without folders: a user preset", false, Opens(root + "/user/Presets/q.txt", "w"), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each row, so that folders given in one do not carry over into the next.
    std::unique_ptr<ISkinHostWindow> host = CreateSkinWidgetHost();
    if (c.folders)
      host->SetScriptFolders({root + "/factory/", {root + "/user/Skins/", root + "/user/Presets/"}});
    ASSERT_NE(host->PreParse(skin.c_str()), nullptr);
    AppEngine::IAppScriptEngine* engine = host->GetSkinModel()->GetOrCreateScriptEngine();
    ASSERT_NE(engine, nullptr);
    char* result = nullptr;
    ASSERT_TRUE(engine->EvaluateToString(c.code.c_str(), &result, nullptr));
    // The caller owns the returned array, which has to be freed with delete[].
    const std::unique_ptr<char[]> owned(result);
    EXPECT_STREQ(result, c.expected);
    host->CloseSkin();
  }
}

}  // namespace
