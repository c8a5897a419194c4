// Whole skins, MODEL and scripts together, through the skin widget an editor opens them in:
// the input is cut at its first zero byte into "skin.xml" and "other.xml" beside it (which
// the first may include, take a model or script from, or load as a worker, as may the
// second). Both passes run with the editor's elements and script engines, each confined to
// the skin's folder as a user skin's are; the skin is then closed. No window is made.
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appengine/skinui/dialogs/SkinMessageBoxes.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/SkinScriptEngine.h"
#include "tests/fuzz/FuzzSupport.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/display/GraphElements.h"

namespace {

using namespace Wexel;

// Nobody answers a box here: every skin's report, nested skins' too, goes nowhere.
class CNoReports : public CoreUtilities::IMessageBoxes {
 public:
  void ShowErrorMessageBox(void*, const char*, const char*) override {}
  void ShowWarningMessageBox(void*, const char*, const char*) override {}
  void ShowInfoMessageBox(void*, const char*, const char*) override {}
};

AngelScriptEngine::CScriptSandbox Sandbox() {
  AngelScriptEngine::CScriptSandbox sandbox;
  sandbox.SetSkinFolder(WexelFuzz::Folder() + "/");
  sandbox.AddUserFolder(WexelFuzz::Folder());
  return sandbox;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    // The skin's report and settings stay out of the user's folders.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
      setenv(name, WexelFuzz::Folder().c_str(), 1);
    static CNoReports noReports;
    AppEngine::SetSkinReportSink(&noReports);
    return true;
  }();
  (void)once;
  // Process-wide, as the editor's: they outlive every skin.
  static AppEngineAngelScript::CASAppScriptEngineFactory runTime;
  static AngelScriptEngine::CSkinScriptEngineFactory buildTime{Sandbox()};
  runTime.SetSandbox(Sandbox());

  const std::uint8_t* cut = std::find(data, data + size, std::uint8_t(0));
  const std::string path = WexelFuzz::WriteFile("skin.xml", data, std::size_t(cut - data));
  const std::size_t rest = cut == data + size ? 0 : std::size_t(data + size - cut - 1);
  WexelFuzz::WriteFile("other.xml", cut == data + size ? data : cut + 1, rest);
  AppEngine::CGUISkinWidget skin;
  skin.SetShowMessages(false);
  AppEngine::CSkinUIElementsHandler& handler = skin.GetFactory().GetHandler();
  handler.GetModelFactory().SetScriptEngineFactory(&runTime);
  handler.GetModelFactory().SetMaxCollectionCount(64);
  DataModel::GUIWidgets::AddControlElements(handler);
  DataModel::GUIWidgets::AddDisplayElements(handler);
  AppEngine::CSkinParser& parser = skin.GetParser();
  parser.SetScriptEngineFactory(&buildTime);
  parser.SetIncludeFolders({WexelFuzz::Folder()});
  // Smaller bounds than a real load's keep each run short; the same code paths run.
  parser.SetMaxElementCount(20000);
  parser.SetExpansionLimits(std::size_t(1) << 16, std::size_t(1) << 22);
  if (skin.LoadSkin(path.c_str())) skin.OpenSkin(path.c_str(), 1.0, true);
  skin.CloseSkin();
  return 0;
}
