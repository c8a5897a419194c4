#include "appengine/skinui/dialogs/DirectoryMenu.h"

#include <sys/stat.h>

#include <cmath>

#include "appengine/skinui/actions/GuiActions.h"
#include "core/DirectoryWalker.h"
#include "core/Path.h"

namespace Wexel::AppEngine {

using GUIActions::NormalizedPath;

namespace {

std::vector<std::string> SplitAt(const char* text, char separator) {
  std::vector<std::string> parts;
  if (!text) return parts;
  std::string part;
  for (const char* p = text;; ++p) {
    if (*p == separator || *p == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(*p);
    }
  }
  return parts;
}

// The file types as extensions with their dot; empty when every file is wanted.
std::vector<std::string> FileTypes(const char* text) {
  std::vector<std::string> types;
  for (std::string part : SplitAt(text, ';')) {
    for (std::size_t at; (at = part.find("*.")) != std::string::npos;) part.replace(at, 2, ".");
    if (part == ".*") return {};
    types.push_back(part);
  }
  return types;
}

template <class TObject, class TValue>
void SetCaptured(TObject* object, TValue value) {
  if (!object) return;
  object->BeginCapture();
  object->SetValue(value);
  object->EndCapture();
}

}  // namespace

int CFakeMenu::Add(CRecord record) {
  m_records.push_back(std::move(record));
  return static_cast<int>(m_records.size()) - 1;
}

int CFakeMenu::AddItem(const char* text, const char* shortcut) {
  CRecord record;
  record.text = text ? text : "";
  record.shortcut = shortcut ? shortcut : "";
  return Add(std::move(record));
}

int CFakeMenu::AddActionItem(GUI::IMenuAction* action, int ownership, const char* shortcut) {
  CRecord record;
  record.action = action;
  record.owned = ownership == 1;
  record.shortcut = shortcut ? shortcut : "";
  return Add(std::move(record));
}

int CFakeMenu::AddSeparator() {
  CRecord record;
  record.kind = CRecord::kSeparator;
  return Add(std::move(record));
}

int CFakeMenu::AddSubMenu(GUI::IMenu* menu, int ownership) {
  CRecord record;
  record.kind = CRecord::kSubMenu;
  record.subMenu = menu;
  record.owned = ownership == 1;
  return Add(std::move(record));
}

void CFakeMenu::Clear(bool recursive) {
  for (CRecord& record : m_records) {
    if (recursive && record.subMenu) record.subMenu->Clear(true);
    if (!record.owned) continue;
    delete record.subMenu;
    delete record.action;
  }
  m_records.clear();
}

void CFakeMenu::DisconnectItems(bool recursive) {
  for (CRecord& record : m_records)
    if (recursive && record.subMenu) record.subMenu->DisconnectItems(true);
}

bool CFakeMenu::CheckItem(int position, bool checked) {
  if (position < 0 || position >= GetItemCount()) return false;
  CRecord& record = m_records[static_cast<std::size_t>(position)];
  record.checked = checked;
  return !record.attachedTo || record.attachedTo->CheckItem(record.attachedIndex, checked);
}

bool CFakeMenu::EnableItem(int position, bool enabled) {
  if (position < 0 || position >= GetItemCount()) return false;
  CRecord& record = m_records[static_cast<std::size_t>(position)];
  record.enabled = enabled;
  return !record.attachedTo || record.attachedTo->EnableItem(record.attachedIndex, enabled);
}

void CFakeMenu::Attach(GUI::IMenu& menu) {
  for (CRecord& record : m_records) {
    int index = -1;
    switch (record.kind) {
      case CRecord::kSubMenu:
        index = menu.AddSubMenu(record.subMenu, 0);
        break;
      case CRecord::kSeparator:
        index = menu.AddSeparator();
        break;
      case CRecord::kItem:
        index = record.action ? menu.AddActionItem(record.action, 0, record.shortcut.c_str())
                              : menu.AddItem(record.text.c_str(), record.shortcut.c_str());
        break;
    }
    if (index < 0) continue;
    if (record.checked) menu.CheckItem(index, true);
    if (!record.enabled) menu.EnableItem(index, false);
    record.attachedTo = &menu;
    record.attachedIndex = index;
  }
}

void CFakeMenu::Detach() {
  for (CRecord& record : m_records) {
    record.attachedTo = nullptr;
    record.attachedIndex = -1;
  }
}

// A file's item: choosing it selects the file.
class CDirectoryMenuBuilder::CSelectItem : public virtual GUI::IMenuAction {
 public:
  CSelectItem(CDirectoryMenuBuilder& builder, int index, std::string name)
      : m_builder(builder), m_index(index), m_name(std::move(name)) {}
  const char* GetMenuName() override { return m_name.c_str(); }
  bool IsEnabled() override { return true; }
  Core::IEventProvider& GetEnableEvents() override { return m_events; }
  void Execute() override { m_builder.Select(m_index); }

 private:
  CDirectoryMenuBuilder& m_builder;
  int m_index;
  std::string m_name;
  Core::CEventProvider m_events;
};

CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::IMenu* menu) : m_menu(menu) {}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder() { Disconnect(); }

void CDirectoryMenuBuilder::ReadAttributes(const Containers::IConstNamedAttributes& attributes) {
  for (const std::string& folder : SplitAt(attributes.GetAttribute("directories"), ';'))
    m_directories.push_back(NormalizedPath(folder));
  const std::vector<std::string> types = FileTypes(attributes.GetAttribute("file_types"));
  m_fileTypes = std::set<std::string>(types.begin(), types.end());
  m_roots.Split(attributes.GetAttribute("root_path"));
}

std::string CDirectoryMenuBuilder::GetCacheKey(const Containers::IConstNamedAttributes& attributes) {
  // Joined with ';' so that "/a" and "/b" never share a key with "/a/b".
  const auto join = [](const std::vector<std::string>& parts, bool paths) {
    std::string text;
    for (const std::string& part : parts)
      text += (text.empty() ? "" : ";") + (paths ? NormalizedPath(part) : part);
    return text;
  };
  return "directories=[" + join(SplitAt(attributes.GetAttribute("directories"), ';'), true) +
         "]-filetypes=[" + join(FileTypes(attributes.GetAttribute("file_types")), false) + "]-root_path=[" +
         join(SplitAt(attributes.GetAttribute("root_path"), ';'), true) + "]";
}

void CDirectoryMenuBuilder::Scan(const std::string& folder, GUI::IMenu& menu, int depth, CSeenFolders& seen) {
  struct stat info {};
  // A folder met twice (a link back up the tree) is listed once.
  if (depth > kMaxDepth || ::stat(folder.c_str(), &info) != 0 ||
      !seen.emplace(static_cast<unsigned long>(info.st_dev), static_cast<unsigned long>(info.st_ino)).second)
    return;
  System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kBaseNameOrder);
  std::vector<std::string> files;
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const std::string name = walker.Current();
    if (name == "." || name == "..") continue;
    if (!walker.IsFolder()) {
      files.push_back(name);
      continue;
    }
    auto* sub = new GUI::CMenu(name.c_str());
    menu.AddSubMenu(sub, 1);
    Scan(folder + "/" + name, *sub, depth + 1, seen);
  }
  for (const std::string& file : files) AddFile(folder, file, menu);
}

void CDirectoryMenuBuilder::AddFile(const std::string& folder, const std::string& file, GUI::IMenu& menu) {
  const std::size_t dot = file.find_last_of('.');
  if (!m_fileTypes.empty() && (dot == std::string::npos || !m_fileTypes.count(file.substr(dot)))) return;
  const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
  if (name.empty()) return;
  CEntry entry;
  entry.path = folder + "/" + file;
  entry.rootIndex = m_roots.FindContaining(entry.path);
  entry.name = name;
  entry.menu = &menu;
  const int index = static_cast<int>(m_entries.size());
  entry.item = menu.AddActionItem(new CSelectItem(*this, index, name), 1, nullptr);
  m_entries.push_back(std::move(entry));
}

void CDirectoryMenuBuilder::Refresh() {
  if (m_selected >= static_cast<int>(m_entries.size())) m_selected = -1;
  std::string keep = m_selected >= 0 ? m_entries[static_cast<std::size_t>(m_selected)].path : "";
  if (m_filePath) keep = NormalizedPath(m_filePath->GetValue() ? m_filePath->GetValue() : "");
  if (m_menu) m_menu->Clear(true);
  m_fixed.Detach();
  m_entries.clear();
  if (m_menu && m_fixedFirst) m_fixed.Attach(*m_menu);
  CSeenFolders seen;
  if (m_menu)
    for (const std::string& folder : m_directories) Scan(folder, *m_menu, 0, seen);
  if (m_selection) m_selection->GetInfoObject().SetMax(static_cast<double>(m_entries.size()) - 1);
  const int found = FindEntry(keep);
  const int old = m_selected;
  m_selected = -1;
  if (found != old) {
    Select(found);
  } else if (found >= 0) {
    const CEntry& entry = m_entries[static_cast<std::size_t>(found)];
    entry.menu->CheckItem(entry.item, true);
    m_selected = found;
  }
  if (m_menu && !m_fixedFirst) m_fixed.Attach(*m_menu);
}

int CDirectoryMenuBuilder::FindEntry(const std::string& path) const {
  if (path.empty()) return -1;
  const int wanted = m_rootIndex ? static_cast<int>(std::lround(m_rootIndex->GetValue())) : -1;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].path == path && (!m_rootIndex || m_entries[i].rootIndex == wanted))
      return static_cast<int>(i);
  if (!m_rootIndex) return -1;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].path == path) return static_cast<int>(i);
  return -1;
}

void CDirectoryMenuBuilder::Select(int index) {
  const int count = static_cast<int>(m_entries.size());
  if (m_selected >= 0 && m_selected < count) {
    const CEntry& old = m_entries[static_cast<std::size_t>(m_selected)];
    old.menu->CheckItem(old.item, false);
  }
  if (index < 0 || index >= count) {
    m_selected = -1;
    return;
  }
  const CEntry& entry = m_entries[static_cast<std::size_t>(index)];
  m_selecting = true;
  SetCaptured(m_rootIndex, static_cast<double>(entry.rootIndex));
  SetCaptured(m_filePath, entry.path.c_str());
  SetCaptured(m_fileName, entry.name.c_str());
  if (m_selection) {
    m_selection->GetValueChangedEvents().RemoveListener(&m_selectionListener);
    m_selection->SetValue(index);
    m_selection->GetValueChangedEvents().AddListener(&m_selectionListener);
  }
  m_selecting = false;
  entry.menu->CheckItem(entry.item, true);
  m_selected = index;
  m_selectionEvents.Notify();
}

void CDirectoryMenuBuilder::SetFilePathString(DataModel::ICaptureString* string) {
  if (m_filePath) m_filePath->GetValueChangedEvents().RemoveListener(&m_pathListener);
  m_filePath = string;
  if (!m_filePath) return;
  m_filePath->GetValueChangedEvents().AddListener(&m_pathListener);
  OnPathChanged();
}

void CDirectoryMenuBuilder::SetSelectionParam(DataModel::Objects::CCaptureParam* param) {
  if (m_selection) m_selection->GetValueChangedEvents().RemoveListener(&m_selectionListener);
  m_selection = param;
  if (m_selection) m_selection->GetValueChangedEvents().AddListener(&m_selectionListener);
}

void CDirectoryMenuBuilder::Disconnect() {
  SetFilePathString(nullptr);
  SetSelectionParam(nullptr);
  m_fileName = nullptr;
  m_rootIndex = nullptr;
}

void CDirectoryMenuBuilder::OnSelectionChanged() {
  const double value = m_selection->GetValue();
  const long index = std::lround(value);
  if (index >= 0 && index < static_cast<long>(m_entries.size())) Select(static_cast<int>(index));
}

void CDirectoryMenuBuilder::OnPathChanged() {
  if (m_selecting || !m_filePath) return;
  const std::string path = NormalizedPath(m_filePath->GetValue() ? m_filePath->GetValue() : "");
  if (m_selected >= 0 && m_selected < static_cast<int>(m_entries.size()) &&
      m_entries[static_cast<std::size_t>(m_selected)].path == path)
    return;
  Select(FindEntry(path));
}

}  // namespace Wexel::AppEngine
