// Which skin file the editor loads: the preset's own or the default (global) skin, the
// fallbacks when a skin fails, the skin settings kept in the plug-in state and presets,
// and the skin menu with its commands.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/dialogs/Menu.h"
#include "gui/windowing/NativeTypes.h"
#include "plugin/GUIConnections.h"
#include "plugin/gui/ControllerDialogs.h"
#include "plugin/gui/ModifiedFlag.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::Plugin {

// What one load attempt needs of the skin host.
class ISkinLoadTarget {
 public:
  // Whether the host holds this file loaded at this zoom.
  virtual bool HoldsSkin(const char* path, double zoom) = 0;
  // Unloads the skin and drops what was made for its controls.
  virtual void UnloadSkin() = 0;
  // The plug-in defines, then the skin variables in their order.
  virtual void SetDefines() = 0;
  // The model pass; on success the objects for the identifiers the skin refers to are exposed.
  virtual bool PreParse(const char* path) = 0;
  virtual bool Load(const char* path, double zoom) = 0;
  virtual bool HasWindow() = 0;
  virtual bool CreateWindow(GUI::NativeHandle parent) = 0;
  // 0 while there is no window.
  virtual GUI::NativeHandle GetWindow() = 0;
  virtual void ReportPendingResize() = 0;
  // The host's own state, the record's "skin" object.
  virtual Serialization::ISerializable& GetSkinState() = 0;
  virtual ~ISkinLoadTarget() = default;
};

struct CSkinFile {
  std::string displayName;
  std::string path;
};

struct CSkinFolder {
  std::string name;
  std::vector<CSkinFolder> subFolders;
  std::vector<CSkinFile> files;
};

// The file name without extension, its first character upper-cased.
std::string SkinDisplayName(const char* path);
// Fills folder with the skins of path (sorted by base name). With subfolders, a sub-folder
// with one skin adds that skin under the sub-folder's name, one with more becomes a node;
// only one level is walked. The number of skins found.
int ScanSkinFolder(const std::string& path, CSkinFolder& folder, bool withSubfolders);

class CSkinChoice {
 public:
  CSkinChoice(ISkinLoadTarget& target, IControllerDialogs& dialogs, CModifiedFlag& modified,
              std::string moduleDataFolder);
  CSkinChoice(const CSkinChoice&) = delete;
  CSkinChoice& operator=(const CSkinChoice&) = delete;

  // Borrowed while connected; null disconnects. Either way the path becomes the default skin.
  void SetConnections(const IPluginGUIConnections* connections);
  void SetParent(GUI::NativeHandle parent) noexcept { m_parent = parent; }
  GUI::NativeHandle GetParent() const noexcept { return m_parent; }

  void GetDefaultSkinPath(std::string& path) const;
  void GetFactoryDefaultSkinPath(std::string& path) const;
  // The chosen skin with its fallbacks and messages; false when even the factory skin failed.
  bool LoadSkin();
  bool LoadSkinIntoHost(GUI::NativeHandle parent);
  // The file dialog until a chosen skin loads (true) or the user cancels (false).
  bool ChooseSkinFile();
  void StoreGlobalSkin(const std::string& path);

  // The skin settings record.
  void SaveGUIState(Serialization::IWriteDataStream& stream) const;
  // True when the window exists and the choice or the zoom changed.
  bool ReadSkinSettings(const Serialization::IReadDataStream& stream);
  void LoadGUIState(const Serialization::IReadDataStream& stream);
  // The stored form of a skin path, and back.
  std::string ToStoredPath(const std::string& path) const;
  std::string FromStoredPath(const std::string& stored) const;

  // The "Preset Skin" submenu's items.
  void AddSkinMenuItems(GUI::IMenu& menu);
  void SelectSkinFile(const std::string& path);
  void LoadSkinFile();
  void UseGlobalSkin();
  void SaveAsGlobalSkin();
  // A containing editor's own choice: not the default skin, marked modified.
  void SetSkinFilePath(const std::string& path);
  // The settings dialog's choice: the flag is taken; the path only when it differs and the
  // window exists, and is then loaded.
  void ApplySettingsChoice(bool useDefault, const std::string& path);

  bool UsesDefaultSkin() const noexcept { return m_useDefault; }
  const std::string& GetSkinFilePath() const noexcept { return m_skinFile; }
  double GetSkinZoom() const noexcept { return m_skinZoom; }
  // Within the zoom list's range (0.7..2); a value that is not finite is the default 1.
  void SetSkinZoom(double zoom) noexcept {
    m_skinZoom =
        !std::isfinite(zoom) ? 1.0 : (zoom < kMinSkinZoom ? kMinSkinZoom : std::min(zoom, kMaxSkinZoom));
  }
  static constexpr double kMinSkinZoom = 0.7;
  static constexpr double kMaxSkinZoom = 2.0;
  double GetHostScale() const noexcept { return m_hostScale; }
  void SetHostScale(double scale) noexcept { m_hostScale = scale; }
  bool IsSkinLoadFinished() const noexcept { return m_loadFinished; }

 private:
  GUI::NativeHandle Owner() { return m_target.GetWindow(); }
  void RecordHistoryStep();
  // A path read from outside (state, preset, clipboard) that may be used: inside a skins folder.
  bool IsAllowedStoredSkin(const std::string& path) const;
  // The chosen file, or its copy in the user's skins folder; false (told) when it cannot be kept.
  bool KeepChosenSkin(const std::string& chosen, std::string& kept);
  // The message for a stored skin that was refused, once, owned by the editor window.
  void TellRefusedSkin();
  bool LoadSkinWithFallbacks();
  std::vector<std::string> SkinFolders() const;
  int AddSkinFolderToMenu(GUI::IMenu& menu, const CSkinFolder& folder);

  ISkinLoadTarget& m_target;
  IControllerDialogs& m_dialogs;
  CModifiedFlag& m_modified;
  const IPluginGUIConnections* m_connections = nullptr;
  std::string m_moduleDataFolder;
  std::string m_skinFile;
  double m_skinZoom = 1.0;
  double m_hostScale = 1.0;
  GUI::NativeHandle m_parent = 0;
  bool m_useDefault = true;
  bool m_loadFinished = true;
  std::string m_refusedSkin;  // a stored skin refused since the last load, not yet told
};

}  // namespace Wexel::Audio::Plugin
