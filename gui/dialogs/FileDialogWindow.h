// The file and folder dialog: a modal window over its owner built from the
// framework's controls: the folder field, the list of the folder's parent, folders
// and files, the name field, the file-type list (not when choosing a folder), and
// "Ok" and "Cancel". No other program is started.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CaptureText.h"
#include "gui/controls/Button.h"
#include "gui/controls/DropDownList.h"
#include "gui/controls/TextEditBox.h"
#include "gui/dialogs/FileDialog.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/Window.h"

namespace Wexel::GUI::Dialogs {

// The folder's entries, one per row: a click selects, a double click or Enter opens.
class CFileListBox : public Widgets::CControlWidget {
 public:
  void SetEntries(std::vector<CFolderEntry> entries);
  const std::vector<CFolderEntry>& GetEntries() const noexcept { return m_entries; }
  int GetSelection() const noexcept { return m_selection; }
  void SetSelection(int index);
  int GetRowHeight() const;
  // The first row shown.
  int GetFirstRow() const noexcept { return m_first; }
  std::function<void(int)> onSelect, onOpen;

  bool CreateOwnedByWidget(IObject* parent) override;
  void HandleNativeEvent(INativeEvent& event) override;

 protected:
  void Paint(cairo_t* cr, Core::C2DSize size) override;
  bool ControlProc(INativeEvent& event) override;

 private:
  int RowAt(const Core::C2DPoint& point) const;
  int VisibleRows();
  void Reveal(int index);

  std::vector<CFolderEntry> m_entries;
  int m_selection = -1;
  int m_first = 0;
};

struct CFileDialogOptions {
  std::string title;
  std::string folder;
  std::string name;
  // (description, patterns) pairs; the first shown is typeIndex.
  std::vector<std::pair<std::string, std::string>> types;
  int typeIndex = 0;
  CNameRules rules;
  bool chooseFolder = false;
  // Folders named like the file type are files here (plug-in bundles).
  bool bundles = false;
  // Null: the file system.
  IDirectoryLister* lister = nullptr;
};

class CFileDialogWindow : public CWindow {
 public:
  explicit CFileDialogWindow(CFileDialogOptions options);
  ~CFileDialogWindow() override;

  bool Create(NativeHandle owner) override;
  // The modal loop; true with the whole chosen path.
  bool Run(std::string& path);
  // The dialog on screen (null when none): for tests.
  static CFileDialogWindow* GetOpen();

  // Shows the folder's entries; a folder that cannot be read is reported in a message
  // box and the dialog stays where it was.
  bool OpenFolder(const std::string& folder);
  // The starting folder, or where to start when it does not exist yet.
  void OpenStartingFolder();
  const std::string& GetFolder() const noexcept { return m_folder; }
  CFileListBox& GetList() { return *m_list; }
  Widgets::CTextEditBoxBase& GetNameBox() { return m_name; }
  Widgets::CTextEditBoxBase& GetFolderBox() { return m_folderBox; }
  Widgets::CDropDownList& GetTypeList() { return m_types; }
  Widgets::CButton& GetOkButton() { return m_ok; }
  Widgets::CButton& GetCancelButton() { return m_cancel; }

 private:
  class CFace;
  void Build();
  void Accept();
  void Choose(const std::string& path);
  void OpenEntry(int index);
  void SelectEntry(int index);
  std::string Patterns();
  IDirectoryLister& Lister();

  CFileDialogOptions m_options;
  std::string m_folder;
  std::unique_ptr<CFace> m_face;
  std::unique_ptr<CFileListBox> m_list;
  DataModel::CCaptureText m_folderText, m_nameText;
  Widgets::CTextEditBoxBase m_folderBox{&m_folderText}, m_name{&m_nameText};
  Widgets::CDropDownList m_types;
  Widgets::CButton m_ok, m_cancel;
  bool m_accepted = false;
  std::string m_path;
  CFunctionCommand m_okClicked{[this] { Accept(); }};
  CFunctionCommand m_cancelClicked{[this] { EndModalLoop(); }};
  // A folder a save is about to make has nothing to list again.
  CFunctionCommand m_typeChanged{[this] {
    if (NearestExistingFolder(m_folder) == m_folder) OpenFolder(m_folder);
  }};
};

// The settings and the run of the open and save dialogs.
class CFileDialog : public CFileDialogSettings {
 public:
  virtual ~CFileDialog() = default;
  // Shows the dialog over the owner (0: none); true when a file was chosen, the result
  // then holding a new[] copy of its whole path that the caller deletes, else null.
  bool Run(NativeHandle owner, char*& result);
  // Replaces the file system's folder lister (not owned; null: the file system).
  void SetDirectoryLister(IDirectoryLister* lister) noexcept { m_lister = lister; }

 protected:
  virtual bool ShowSystemDialog(CFileDialogOptions& options, NativeHandle owner, std::string& path) = 0;
  bool ShowWindow(CFileDialogOptions& options, NativeHandle owner, std::string& path);

 private:
  IDirectoryLister* m_lister = nullptr;
};

class CFileOpenDialog : public CFileDialog {
 protected:
  bool ShowSystemDialog(CFileDialogOptions& options, NativeHandle owner, std::string& path) override;
};

// Asks before replacing an existing file; the file need not exist.
class CFileSaveDialog : public CFileDialog {
 protected:
  bool ShowSystemDialog(CFileDialogOptions& options, NativeHandle owner, std::string& path) override;
};

// The same window choosing a folder.
class CFolderSelectDialog {
 public:
  // Normalised; null clears it.
  void SetInitialDirectory(const char* path);
  void SetTitle(const char* title);
  void SetDirectoryLister(IDirectoryLister* lister) noexcept { m_lister = lister; }
  // True when a folder was chosen; the result then holds a new[] copy of its path.
  bool Run(NativeHandle owner, char*& result);

 private:
  CFileDialogSettings m_settings;
  IDirectoryLister* m_lister = nullptr;
};

}  // namespace Wexel::GUI::Dialogs
