// Fakes for the editor controller's parts: a skin host that loads what it is told to,
// dialogs answering from a script, and data paths over a temporary folder tree.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/GUIConnections.h"
#include "plugin/gui/ControllerDialogs.h"
#include "plugin/gui/SkinChoice.h"
#include "serialization/MemDataObject.h"

namespace PluginGUITest {

using namespace Wexel;
using namespace Wexel::Audio::Plugin;
namespace fs = std::filesystem;

// Missing parent folders are made first, because an ofstream doesn't create them and would open
// nothing. An existing file is overwritten, and the default text is a lone root element for tests
// that need a file to exist but not its content.
inline void WriteFile(const fs::path& path, const std::string& text = "<SKIN/>") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class CTempTree {
 public:
  CTempTree() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal. It returns a pointer into this local array, which is why the
    // result is copied into root before the constructor ends.
    char pattern[] = "/tmp/wexel-plugin-gui-XXXXXX";
    root = mkdtemp(pattern);
  }
  ~CTempTree() { fs::remove_all(root); }
  std::string root;
};

class CPaths : public CAudioPluginFilePathsBase {
 public:
  // The factory and settings folders depend on root alone, while the user folders also take the
  // user name. Two objects over one root with different users therefore share factory skins and
  // settings but have separate user skins and presets. Folder paths end in a slash, so a file name
  // can be appended directly. Nothing is created on disk here.
  CPaths(const std::string& root, const std::string& user) {
    m_factoryDataFolder = (root + "/factory/").c_str();
    m_factorySkinsFolder = (root + "/factory/Skins/").c_str();
    m_factoryDefaultSkinFile = (root + "/factory/Skins/default.xml").c_str();
    m_factoryPresetsFolder = (root + "/factory/Presets/").c_str();
    m_userSkinsFolder = (root + "/" + user + "/Skins/").c_str();
    m_userPresetsFolder = (root + "/" + user + "/Presets/").c_str();
    m_globalSettingsFile = (root + "/settings/global.pref").c_str();
    m_settingsFolder = (root + "/settings/").c_str();
    m_manualFile = (root + "/factory/manual.pdf").c_str();
    m_packageKey = "Maker_Product_Vocoder";
  }
};

// Loads every file it is asked for except those in bad; counts the model passes.
class CFakeSkinHost : public ISkinLoadTarget {
 public:
  bool HoldsSkin(const char* path, double zoom) override {
    // An empty heldPath means no skin is held. The zoom is compared exactly, so the same file at
    // another zoom counts as not held.
    return !heldPath.empty() && heldPath == path && heldZoom == zoom;
  }
  void UnloadSkin() override { heldPath.clear(); }
  void SetDefines() override { ++defines; }
  // Refused files are counted as well, so parses is the number of attempts. This is the only place
  // where bad is consulted: Load succeeds for whatever path it gets.
  bool PreParse(const char* path) override {
    ++parses;
    return bad.count(path) == 0;
  }
  bool Load(const char* path, double zoom) override {
    heldPath = path;
    heldZoom = zoom;
    loads.push_back(path);
    return true;
  }
  bool HasWindow() override { return window != 0; }
  bool CreateWindow(GUI::NativeHandle parent) override {
    // A null parent yields no window and a false result, and it also drops a window made earlier.
    // 77 is merely a nonzero handle that tests can recognize.
    window = parent ? 77 : 0;
    return window != 0;
  }
  GUI::NativeHandle GetWindow() override { return window; }
  void ReportPendingResize() override { ++resizeReports; }
  Serialization::ISerializable& GetSkinState() override { return state; }

  std::set<std::string> bad;
  std::string heldPath;
  double heldZoom = 0;
  std::vector<std::string> loads;
  int parses = 0, defines = 0, resizeReports = 0;
  GUI::NativeHandle window = 0;
  Serialization::CMemDataObject state;
};

// Answers each file dialog with the next scripted path ("" cancels; none left cancels).
class CScriptedDialogs : public IControllerDialogs {
 public:
  void ShowError(GUI::NativeHandle owner, const char* text, const char* title) override {
    messages.push_back(std::string(title) + ": " + text);
    owners.push_back(owner);
  }
  void ShowInfo(GUI::NativeHandle owner, const char* text, const char* title) override {
    infos.push_back(std::string(title) + ": " + text);
    owners.push_back(owner);
  }
  bool ChooseFile(GUI::NativeHandle, const CFileChoice& choice, std::string& path) override {
    // The request is recorded before an answer is looked up, so cancelled dialogs show up in
    // choices too.
    choices.push_back(choice);
    if (answers.empty()) return false;
    // A scripted "" is used up and also empties the caller's path, whereas a script that has run
    // out leaves path as it was.
    path = answers.front();
    answers.pop_front();
    return !path.empty();
  }
  void CloseOpen(GUI::NativeHandle owner) override { closed.push_back(owner); }
  std::deque<std::string> answers;
  std::vector<std::string> messages, infos;
  std::vector<GUI::NativeHandle> owners;
  std::vector<CFileChoice> choices;
  std::vector<GUI::NativeHandle> closed;
};

// The controller's connections with data paths and global settings over a temporary tree.
struct CSkinFixture {
  // The settings are built from paths, so paths has to stay declared before them. The connections
  // keep the addresses of both members, so a fixture must stay where it was built and not be
  // copied or moved.
  explicit CSkinFixture(const std::string& root, const std::string& user = "user")
      : paths(root, user), settings(paths) {
    // Of the folders named in paths, this is the one the fixture makes itself; WriteFile makes
    // others as tests need them.
    fs::create_directories(root + "/settings");
    connections.Entries().dataPaths = &paths;
    connections.Entries().globalSettings = &settings;
  }
  CPaths paths;
  CAudioPluginDefaultSettings settings;
  CGUIConnections connections;
  CFakeSkinHost host;
  CScriptedDialogs dialogs;
  CModifiedFlag modified;
};

}  // namespace PluginGUITest
