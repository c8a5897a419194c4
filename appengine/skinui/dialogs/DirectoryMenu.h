// Menus of the files in folders: one sub-menu per folder, one item per file that
// selects it, and the selection published to model objects (path relative to its
// root, name, index, root index) and taken back from them. The fixed items a skin
// declares inside the menu are kept in an in-memory menu and replayed on every scan.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appengine/model/RootPathsList.h"
#include "core/Command.h"
#include "core/Disconnect.h"
#include "datamodel/CaptureParam.h"
#include "gui/dialogs/Menu.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

// A menu that records what is added and replays it into a real menu.
class CFakeMenu : public virtual GUI::IMenu {
 public:
  explicit CFakeMenu(const char* title = "") : m_title(title ? title : "") {}
  ~CFakeMenu() override { Clear(true); }
  CFakeMenu(const CFakeMenu&) = delete;
  CFakeMenu& operator=(const CFakeMenu&) = delete;

  const char* GetTitle() override { return m_title.c_str(); }
  int AddItem(const char* text, const char* shortcut) override;
  int AddActionItem(GUI::IMenuAction* action, int ownership, const char* shortcut) override;
  int AddSeparator() override;
  int AddSubMenu(GUI::IMenu* menu, int ownership) override;
  void Clear(bool recursive) override;
  void DisconnectItems(bool recursive) override;
  int GetItemCount() override { return static_cast<int>(m_records.size()); }
  bool CheckItem(int position, bool checked) override;
  bool EnableItem(int position, bool enabled) override;
  Core::IEventProvider& GetEvents() override { return m_events; }
  std::uintptr_t GetHandle() override { return 0; }

  // Appends every record to the real menu (which owns none of them).
  void Attach(GUI::IMenu& menu);
  // Forgets the real menu the records were appended to.
  void Detach();

 private:
  struct CRecord {
    enum Kind { kSubMenu, kSeparator, kItem } kind = kItem;
    bool checked = false;
    bool enabled = true;
    GUI::IMenu* subMenu = nullptr;
    GUI::IMenuAction* action = nullptr;
    bool owned = false;
    std::string text, shortcut;
    GUI::IMenu* attachedTo = nullptr;
    int attachedIndex = -1;
  };
  int Add(CRecord record);

  std::string m_title;
  std::vector<CRecord> m_records;
  Core::CEventProvider m_events;
};

class CDirectoryMenuBuilder : public virtual Core::IDisconnect {
 public:
  // Folders deeper than this are not listed.
  static constexpr int kMaxDepth = 32;

  struct CEntry {
    // Relative to its root when one holds it, else the full path.
    std::string path;
    std::string name;
    int rootIndex = -1;
    GUI::IMenu* menu = nullptr;
    int item = -1;
  };

  // menu: the menu to fill, not owned.
  explicit CDirectoryMenuBuilder(GUI::IMenu* menu);
  ~CDirectoryMenuBuilder() override;
  CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
  CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;

  // "directories", "file_types" and "root_path".
  void ReadAttributes(const Containers::IConstNamedAttributes& attributes);
  // The same key for two attribute sets that scan the same files.
  static std::string GetCacheKey(const Containers::IConstNamedAttributes& attributes);
  void SetShowSubitemsBefore(bool before) noexcept { m_fixedFirst = before; }
  CFakeMenu& GetFixedItems() noexcept { return m_fixed; }

  void Refresh();
  void Select(int index);
  int GetSelection() const noexcept { return m_selected; }
  // Notified once a file became the selection.
  Core::IEventProvider& GetSelectionEvents() noexcept { return m_selectionEvents; }
  const std::vector<CEntry>& GetEntries() const noexcept { return m_entries; }

  // Each may be null; none is owned.
  void SetFilePathString(DataModel::ICaptureString* string);
  void SetFileNameString(DataModel::ICaptureString* string) noexcept { m_fileName = string; }
  void SetRootPathIndexParam(DataModel::ICaptureParam* param) noexcept { m_rootIndex = param; }
  // Its range follows the number of files.
  void SetSelectionParam(DataModel::Objects::CCaptureParam* param);
  void Disconnect() override;

 private:
  class CSelectItem;
  using CSeenFolders = std::set<std::pair<unsigned long, unsigned long>>;
  void Scan(const std::string& folder, GUI::IMenu& menu, int depth, CSeenFolders& seen);
  void AddFile(const std::string& folder, const std::string& file, GUI::IMenu& menu);
  int FindEntry(const std::string& path) const;
  void OnSelectionChanged();
  void OnPathChanged();

  GUI::IMenu* m_menu;
  CFakeMenu m_fixed;
  bool m_fixedFirst = false;
  std::vector<std::string> m_directories;
  std::set<std::string> m_fileTypes;
  CRootPathsList m_roots;
  std::vector<CEntry> m_entries;
  int m_selected = -1;
  bool m_selecting = false;
  DataModel::ICaptureString* m_filePath = nullptr;
  DataModel::ICaptureString* m_fileName = nullptr;
  DataModel::ICaptureParam* m_rootIndex = nullptr;
  DataModel::Objects::CCaptureParam* m_selection = nullptr;
  Core::CEventProvider m_selectionEvents;
  Core::TCommand<CDirectoryMenuBuilder> m_selectionListener{this, &CDirectoryMenuBuilder::OnSelectionChanged};
  Core::TCommand<CDirectoryMenuBuilder> m_pathListener{this, &CDirectoryMenuBuilder::OnPathChanged};
};

}  // namespace Wexel::AppEngine
