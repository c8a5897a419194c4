/*
 * Builds and runs the modal window behind the open, save and folder dialogs. A dialog object turns
 * its settings into options, and the window lays out its controls from them, loads the starting
 * folder and runs a modal loop. Clicks and keys in the list come back through two callbacks that
 * fill the name field, change folder or accept. Accepting resolves the typed name and then chooses
 * a path, opens a folder, asks about overwriting or reports an error. The current folder is a
 * shared member, against which names are resolved.
 */
#include "gui/dialogs/FileDialogWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "core/Path.h"
#include "gui/controls/ControlDrawing.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Dialogs {

namespace {

constexpr int kMargin = 10, kLabelWidth = 90, kRowHeight = 23, kRowSpacing = 8, kListHeight = 220;
constexpr Core::C2DSize kButtonSize{75, 23};
constexpr int kClientWidth = 520;
constexpr Graphics::CRGBColor kFolderColour{232, 192, 80};

// Set while Run is in its modal loop and null otherwise, so GetOpen answers null for a window that
// was merely created.
CFileDialogWindow* g_open = nullptr;

// Layout units in pixels at the display scale.
int S(int units) { return Widgets::ScaledPixels(units); }

std::string Normalized(const std::string& path) {
  Core::Path::CPathString text(path.c_str());
  Core::Path::Normalize(text);
  return text.CStr();
}

// The copy comes from new[] and nothing here keeps the pointer, so the receiver has to release it
// with delete[].
char* CopyOut(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

// The list box.

int CFileListBox::GetRowHeight() const {
  const Widgets::TextMetrics m = Widgets::GetTextMetrics(GetControlFont());
  return static_cast<int>(std::ceil(m.ascent + m.descent)) + S(4);
}

// The 2 is the frame's pixel at the top and bottom: a height of 220 with rows of 20 shows 218 / 20
// = 10. At least one row is reported, so paging still moves in a very low box.
int CFileListBox::VisibleRows() { return std::max(1, (GetClientSize().height - 2) / GetRowHeight()); }

// The old selection and scroll position mean nothing for new entries. onSelect is not called, so
// the name field keeps its text.
void CFileListBox::SetEntries(std::vector<CFolderEntry> entries) {
  m_entries = std::move(entries);
  m_selection = -1;
  m_first = 0;
  Repaint();
}

// Scrolls just far enough: with 10 rows shown from 0, index 12 moves the first row to 12 - 10 + 1
// = 3. The final clamp avoids blank space after the last entry and gives 0 when the list fits.
void CFileListBox::Reveal(int index) {
  const int rows = VisibleRows();
  if (index < m_first) m_first = index;
  if (index >= m_first + rows) m_first = index - rows + 1;
  m_first = std::clamp(m_first, 0, std::max(0, static_cast<int>(m_entries.size()) - rows));
}

// Out-of-range values are clamped, which lets the key handling pass sums without checking them.
// The callback runs last, when the list's state is complete, and also when the same row is
// selected again.
void CFileListBox::SetSelection(int index) {
  if (m_entries.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(m_entries.size()) - 1);
  m_selection = index;
  Reveal(index);
  Repaint();
  if (onSelect) onSelect(index);
}

int CFileListBox::RowAt(const Core::C2DPoint& point) const {
  // Without this test y = 0 would count as the first row, since -1 / 20 rounds to 0. A point below
  // the last entry gives -1 as well.
  if (point.y < 1) return -1;
  const int row = m_first + (point.y - 1) / GetRowHeight();
  return row < static_cast<int>(m_entries.size()) ? row : -1;
}

bool CFileListBox::CreateOwnedByWidget(IObject* parent) { return CreateControlWindow(parent); }

void CFileListBox::HandleNativeEvent(INativeEvent& event) {
  // Enter opens the selected entry before the window's default button sees it.
  if (event.GetMessage() == Message::KeyDown && TranslateKeySym(event.GetWParam()) == Key::Enter &&
      m_selection >= 0) {
    // With nothing selected, Enter goes on to the base class instead.
    if (onOpen) onOpen(m_selection);
    return;
  }
  CControlWidget::HandleNativeEvent(event);
}

bool CFileListBox::ControlProc(INativeEvent& event) {
  switch (event.GetMessage()) {
    // Claims the arrow keys for the list, as the KeyDown case below needs them to move the
    // selection.
    case Message::GetDlgCode:
      event.SetResult(Widgets::DialogCode::WantArrows);
      return true;
    case Message::LButtonDown:
      // Focus is taken even when the click misses every row; the selection then stays as it was.
      SetFocus(true);
      if (const int row = RowAt(PointOf(event)); row >= 0) SetSelection(row);
      return true;
    case kLButtonDoubleClick:
      if (const int row = RowAt(PointOf(event)); row >= 0 && onOpen) onOpen(row);
      return true;
    case Message::MouseWheel: {
      CMouseWheelEvent wheel(event);
      const int rows = VisibleRows();
      // A positive delta scrolls up by three rows a step: from first row 5, a delta of 1 gives 2.
      // The selection stays where it is, even out of view.
      m_first = std::clamp(m_first - wheel.GetWheelDelta() * 3, 0,
                           std::max(0, static_cast<int>(m_entries.size()) - rows));
      Repaint();
      return true;
    }
    case Message::KeyDown:
      switch (TranslateKeySym(event.GetWParam())) {
        case Key::ArrowUp:
          // With no selection (-1), Up and Down both land on entry 0, and Page Down lands on the
          // last visible row when the list is long enough.
          SetSelection(m_selection <= 0 ? 0 : m_selection - 1);
          return true;
        case Key::ArrowDown:
          SetSelection(m_selection + 1);
          return true;
        case Key::PgUp:
          SetSelection(std::max(0, m_selection - VisibleRows()));
          return true;
        case Key::PgDn:
          SetSelection(m_selection + VisibleRows());
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

void CFileListBox::Paint(cairo_t* cr, Core::C2DSize size) {
  using namespace Widgets;
  FillRect(cr, {0, 0, size.width, size.height}, Palette::Window);
  const Graphics::IFont* font = GetControlFont();
  SelectControlFont(cr, font);
  const int h = GetRowHeight();
  // Starts at the scrolled position, one pixel down for the frame, and goes on while a row begins
  // inside the box, so the last one may be cut off.
  for (int i = m_first, y = 1; i < static_cast<int>(m_entries.size()) && y < size.height; ++i, y += h) {
    const CFolderEntry& entry = m_entries[static_cast<std::size_t>(i)];
    const bool selected = i == m_selection;
    if (selected) FillRect(cr, {1, y, size.width - 2, h}, Palette::Selection);
    // A folder is marked by a filled tab, a file by an outlined page.
    const Core::C2DRectangle mark{S(6), y + h / 2 - S(5), S(12), S(10)};
    if (entry.folder)
      FillRect(cr, mark, kFolderColour);
    else
      FrameRect(cr, {mark.x + S(2), mark.y - S(1), S(8), S(12)},
                selected ? Palette::SelectionText : Palette::WindowText);
    ShowText(cr, entry.name, S(24), CenteredBaseline(font, y, h),
             selected ? Palette::SelectionText : Palette::WindowText);
  }
  // Drawn last, so that it covers the edge of a row running past the bottom.
  FrameRect(cr, {0, 0, size.width, size.height}, HasFocus() ? Palette::BorderActive : Palette::Border);
}

// The dialog's face: the window colour and the labels.
class CFileDialogWindow::CFace : public CWidget {
 public:
  // Each label comes with the top of its row, in pixels already scaled by Build.
  explicit CFace(std::vector<std::pair<std::string, int>> labels) : m_graphics(std::move(labels)) {}
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

 private:
  class CGraphics : public Graphics::C2DGraphicsBase {
   public:
    explicit CGraphics(std::vector<std::pair<std::string, int>> labels) : m_labels(std::move(labels)) {}
    void Draw(Graphics::IDrawSurface& surface) override {
      auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
      const Core::C2DSize size = GetCurrentSize();
      Widgets::FillRect(cr, {0, 0, size.width, size.height}, Widgets::Palette::Track);
      const Graphics::IFont* font = &Widgets::GetScaledDefaultFont();
      Widgets::SelectControlFont(cr, font);
      for (const auto& [text, y] : m_labels)
        Widgets::ShowText(cr, text, S(kMargin), Widgets::CenteredBaseline(font, y, S(kRowHeight)),
                          Widgets::Palette::WindowText);
    }
    bool IsOpaque(const Core::C2DPoint&) override { return true; }
    bool IsTransparent() override { return false; }

   private:
    std::vector<std::pair<std::string, int>> m_labels;
  };
  CGraphics m_graphics;
};

// The callbacks capture this, which holds as long as the list belongs to this window alone.
// Controls get their native windows later, in Build.
CFileDialogWindow::CFileDialogWindow(CFileDialogOptions options)
    : m_options(std::move(options)), m_list(std::make_unique<CFileListBox>()) {
  GetDefaultButtonManager()->AddButton(&m_ok);
  GetDefaultButtonManager()->AddButton(&m_cancel);
  SetEscapeCloses(true);
  m_list->onSelect = [this](int index) { SelectEntry(index); };
  m_list->onOpen = [this](int index) { OpenEntry(index); };
}

// The events and the button manager hold pointers to members, so they are released before the
// members are destroyed. Clearing g_open keeps GetOpen from returning a dead window.
CFileDialogWindow::~CFileDialogWindow() {
  if (g_open == this) g_open = nullptr;
  GetDefaultButtonManager()->Clear();
  m_ok.GetPushEvents().RemoveListener(&m_okClicked);
  m_cancel.GetPushEvents().RemoveListener(&m_cancelClicked);
  m_types.GetSelectionChangedEvents().RemoveListener(&m_typeChanged);
  Destroy();
}

CFileDialogWindow* CFileDialogWindow::GetOpen() { return g_open; }

// A null lister in the options selects the file system's own.
IDirectoryLister& CFileDialogWindow::Lister() {
  return m_options.lister != nullptr ? *m_options.lister : GetSystemDirectoryLister();
}

bool CFileDialogWindow::Create(NativeHandle owner) {
  const bool types = !m_options.chooseFolder;
  // Must add up to the same rows as Build. At scale one this gives 372 with the type row and 341
  // without; in the first case Build starts the buttons at 339, and 23 for them plus the margin of
  // 10 ends at 372.
  const int height = S(kMargin) + S(kRowHeight) + S(kRowSpacing) + S(kListHeight) + S(kRowSpacing) +
                     S(kRowHeight) + S(kRowSpacing) + (types ? S(kRowHeight) + S(kRowSpacing) : 0) +
                     S(kRowSpacing) + S(kButtonSize.height) + S(kMargin);
  SetSize({S(kClientWidth), height});
  // Over its owner from the start, also where no window manager places it.
  SetPosition(PlaceOverOwner(owner, {S(kClientWidth), height}));
  SetTitle(m_options.title.c_str());
  if (!CreateGenericWindow(owner, kCloseBox | kTitleBar | kSysMenu)) return false;
  SetNativeModalState(GetHandle(), true);
  Build();
  // Has to follow Build, because opening a folder reads the type list's selection for its patterns
  // and fills the list box.
  OpenStartingFolder();
  m_nameText.SetValue(m_options.name.c_str());
  return true;
}

void CFileDialogWindow::Build() {
  const bool types = !m_options.chooseFolder;
  const int margin = S(kMargin), spacing = S(kRowSpacing), row = S(kRowHeight), width = S(kClientWidth);
  const int fieldX = margin + S(kLabelWidth), fieldWidth = width - fieldX - margin;
  const int listY = margin + row + spacing;
  const int nameY = listY + S(kListHeight) + spacing;
  const int typeY = nameY + row + spacing;
  const int buttonsY = (types ? typeY + row + spacing : typeY) + spacing;
  std::vector<std::pair<std::string, int>> labels{
      {"Folder:", margin}, {m_options.chooseFolder ? "Folder name:" : "File name:", nameY}};
  if (types) labels.emplace_back("Files of type:", typeY);
  m_face = std::make_unique<CFace>(std::move(labels));
  m_face->SetSize(GetClientSize());
  // The face needs its window before the controls below are created as its children.
  m_face->CreateInWindow(this);

  m_folderBox.SetPosition({fieldX, margin});
  m_folderBox.SetSize({fieldWidth, row});
  m_folderBox.CreateOwnedByWidget(m_face.get());
  m_list->SetPosition({margin, listY});
  m_list->SetSize({width - 2 * margin, S(kListHeight)});
  m_list->CreateOwnedByWidget(m_face.get());
  m_name.SetPosition({fieldX, nameY});
  m_name.SetSize({fieldWidth, row});
  m_name.CreateOwnedByWidget(m_face.get());
  if (types) {
    m_types.SetPosition({fieldX, typeY});
    m_types.SetSize({fieldWidth, row});
    m_types.CreateOwnedByWidget(m_face.get());
    for (const auto& [description, patterns] : m_options.types) m_types.AddItem(description.c_str());
    // Matches what Patterns returns for an empty type list: no patterns, so every file is shown.
    if (m_options.types.empty()) m_types.AddItem("All Files (*)");
    // Counting at least one type keeps the clamp's upper bound from falling to -1 when there are
    // none.
    const int count = std::max(1, static_cast<int>(m_options.types.size()));
    m_types.SetSelection(std::clamp(m_options.typeIndex, 0, count - 1));
    // Added after the initial selection, so setting that cannot run the command before a folder is
    // open.
    m_types.GetSelectionChangedEvents().AddListener(&m_typeChanged);
  }
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  const Core::C2DSize button{S(kButtonSize.width), S(kButtonSize.height)};
  m_ok.SetSize(button);
  m_cancel.SetSize(button);
  m_cancel.SetPosition({width - margin - button.width, buttonsY});
  m_ok.SetPosition({width - margin - 2 * button.width - spacing, buttonsY});
  m_ok.CreateOwnedByWidget(m_face.get());
  m_cancel.CreateOwnedByWidget(m_face.get());
  GetDefaultButtonManager()->SetDefaultButton(&m_ok);
  m_ok.GetPushEvents().AddListener(&m_okClicked);
  m_cancel.GetPushEvents().AddListener(&m_cancelClicked);
}

// An empty result means no filter. It covers the folder dialog, a dialog without types and a
// selection outside the list of types.
std::string CFileDialogWindow::Patterns() {
  if (m_options.chooseFolder || m_options.types.empty()) return "";
  const int index = m_types.GetSelection();
  if (index < 0 || index >= static_cast<int>(m_options.types.size())) return "";
  return m_options.types[static_cast<std::size_t>(index)].second;
}

bool CFileDialogWindow::OpenFolder(const std::string& folder) {
  const std::string path = Normalized(folder);
  // The view is built aside, so a folder that cannot be read leaves the current folder and the
  // list untouched; only the folder field is put back.
  std::vector<CFolderEntry> view;
  if (!BuildFolderView(Lister(), path, Patterns(), m_options.chooseFolder, view, m_options.bundles)) {
    const std::string text = "The folder cannot be read:\n" + path;
    ShowErrorMessageBox(GetHandle(), text.c_str(),
                        m_options.title.empty() ? "Folder" : m_options.title.c_str());
    m_folderText.SetValue(m_folder.c_str());
    return false;
  }
  m_folder = path;
  m_folderText.SetValue(m_folder.c_str());
  m_list->SetEntries(std::move(view));
  return true;
}

// A new user has none of the product's folders yet: a starting folder that does not exist is
// no error. A save stays in it, since saving makes it; an open starts at the nearest folder
// that exists, where there is something to open.
void CFileDialogWindow::OpenStartingFolder() {
  const std::string start = Normalized(m_options.folder);
  const std::string existing = NearestExistingFolder(start);
  if (existing == start || !m_options.rules.saving || m_options.chooseFolder) {
    // Even when reading fails, the current folder is set, so typed names have a base to be
    // resolved against.
    if (!OpenFolder(existing)) m_folder = existing;
    m_folderText.SetValue(m_folder.c_str());
    return;
  }
  // Nothing is read here: for a save into a missing "/home/u/Presets" the path stays in the folder
  // field and the list offers just the way up.
  m_folder = start;
  m_folderText.SetValue(m_folder.c_str());
  m_list->SetEntries({{"..", true}});
}

void CFileDialogWindow::SelectEntry(int index) {
  const CFolderEntry& entry = m_list->GetEntries()[static_cast<std::size_t>(index)];
  if (entry.name == "..") return;
  // Files name the file; in the folder dialog, folders name the folder.
  if (entry.folder == m_options.chooseFolder) m_nameText.SetValue(entry.name.c_str());
}

void CFileDialogWindow::OpenEntry(int index) {
  // A copy is needed, because OpenFolder replaces the list's entries and a reference into them
  // would dangle.
  const CFolderEntry entry = m_list->GetEntries()[static_cast<std::size_t>(index)];
  if (entry.folder) {
    // Up from a folder a save is about to make goes to the nearest one there is.
    const std::string folder = m_folder + "/" + entry.name;
    // Only ".." may fall back to a parent. Any other folder is passed as it stands, so one that
    // has vanished is reported and not silently replaced.
    const std::string target = entry.name == ".." ? NearestExistingFolder(folder) : folder;
    // In the folder dialog an empty name stands for the current folder, so pressing "Ok" after
    // stepping in chooses that folder.
    if (OpenFolder(target) && m_options.chooseFolder) m_nameText.SetValue("");
    return;
  }
  // Goes through the name field and Accept, so a double-clicked file meets the same checks as a
  // typed one, including the overwrite question.
  m_nameText.SetValue(entry.name.c_str());
  Accept();
}

// Run hands out m_path only when m_accepted is set, so both are stored before the loop ends.
void CFileDialogWindow::Choose(const std::string& path) {
  m_path = path;
  m_accepted = true;
  EndModalLoop();
}

// Enter anywhere reaches the default button: in the folder field it opens that folder.
void CFileDialogWindow::Accept() {
  if (m_folderBox.HasFocus()) {
    OpenFolder(m_folderBox.GetText());
    return;
  }
  const std::string typed = m_name.GetText();
  const char* title =
      m_options.title.empty() ? (m_options.rules.saving ? "Save" : "Open") : m_options.title.c_str();
  if (m_options.chooseFolder) {
    if (typed.empty()) return Choose(m_folder);
    // With these rules an existing directory is the one case that gives kOpenFolder. A missing
    // name or a plain file gives another verdict and ends at the message below.
    const CNameResolution r = ResolveTypedName(m_folder, typed, {false, false, "", ""});
    if (r.verdict == NameVerdict::kOpenFolder) return Choose(r.path);
    ShowErrorMessageBox(GetHandle(), ("The folder does not exist:\n" + r.path).c_str(), title);
    return;
  }
  CNameRules rules = m_options.rules;
  // Takes the patterns of the type selected now, so a name counts as a bundle exactly when the
  // list shows it as a file.
  if (m_options.bundles) rules.bundlePatterns = Patterns();
  const CNameResolution r = ResolveTypedName(m_folder, typed, rules);
  switch (r.verdict) {
    case NameVerdict::kChosen:
      return Choose(r.path);
    case NameVerdict::kOpenFolder:
      // The name was used up by the move. Left in the field, "sub" would next be looked for inside
      // "sub".
      if (OpenFolder(r.path)) m_nameText.SetValue("");
      return;
    case NameVerdict::kAskOverwrite: {
      const std::string text = r.path + " already exists.\nDo you want to replace it?";
      MessageBoxRequest request;
      request.owner = GetHandle();
      request.text = text.c_str();
      request.title = title;
      request.buttons[0] = "Yes";
      request.buttons[1] = "No";
      request.buttonCount = 2;
      request.style = MessageBoxStyle::Warning;
      // The answer is the button's index, so 0 is "Yes". Any other answer leaves the dialog open
      // with the name still typed.
      if (ShowMessageBox(request) == 0) Choose(r.path);
      return;
    }
    case NameVerdict::kRefused:
      // An empty name is ignored without a message.
      if (!typed.empty()) ShowErrorMessageBox(GetHandle(), ("File not found:\n" + r.path).c_str(), title);
      return;
  }
}

// Blocks until the dialog closes and writes path only when a choice was made. The native window is
// destroyed before returning, so another run needs a new Create.
bool CFileDialogWindow::Run(std::string& path) {
  m_accepted = false;
  g_open = this;
  const NativeHandle handle = GetHandle();
  if (CGuiLoop* loop = CGuiLoop::Current(); loop != nullptr && handle != 0) {
    loop->RunUntil([handle] { return !IsNativeWindow(handle) || IsNativeWindowVisible(handle); },
                   1'000'000'000);
    // The window has to be visible before it is given the focus, and hold it before the name field
    // takes it. Both waits also stop if the window has gone.
    SetNativeFocus(handle);
    loop->RunUntil([handle] { return !IsNativeWindow(handle) || HasNativeFocus(handle); }, 1'000'000'000);
    m_name.SetFocus(true);
  }
  RunModalLoop(true);
  g_open = nullptr;
  Destroy();
  if (m_accepted) path = m_path;
  return m_accepted;
}

// The dialogs over the window.

bool CFileDialog::ShowWindow(CFileDialogOptions& options, NativeHandle owner, std::string& path) {
  CFileDialogWindow window(options);
  // A window that could not be created gives the same false as a cancelled dialog.
  return window.Create(owner) && window.Run(path);
}

// The result is null unless a path was chosen. The saving rule is left to ShowSystemDialog, which
// the open and save dialogs each override to set it before showing the window.
bool CFileDialog::Run(NativeHandle owner, char*& result) {
  result = nullptr;
  CFileDialogOptions options;
  options.title = GetTitle();
  std::tie(options.folder, options.name) = StartingPoint();
  options.types = GetFileTypes();
  options.typeIndex = GetFileTypeIndex();
  options.rules.fileMustExist = GetFileMustExist();
  options.rules.defaultExtension = GetDefaultExtension();
  options.bundles = GetChoosesBundles();
  options.lister = m_lister;
  std::string path;
  if (!ShowSystemDialog(options, owner, path)) return false;
  result = CopyOut(path);
  return true;
}

bool CFileOpenDialog::ShowSystemDialog(CFileDialogOptions& options, NativeHandle owner, std::string& path) {
  options.rules.saving = false;
  return ShowWindow(options, owner, path);
}

bool CFileSaveDialog::ShowSystemDialog(CFileDialogOptions& options, NativeHandle owner, std::string& path) {
  options.rules.saving = true;
  // Applies to a title that was never set and to one set to an empty string.
  if (options.title.empty()) options.title = "Save As";
  return ShowWindow(options, owner, path);
}

void CFolderSelectDialog::SetInitialDirectory(const char* path) { m_settings.SetInitialDirectory(path); }

void CFolderSelectDialog::SetTitle(const char* title) { m_settings.SetTitle(title); }

bool CFolderSelectDialog::Run(NativeHandle owner, char*& result) {
  result = nullptr;
  CFileDialogOptions options;
  // Tests whether a title was set, not whether it has text, so an explicitly empty title stays
  // empty.
  options.title = m_settings.HasTitle() ? m_settings.GetTitle() : "Select Folder";
  // The name half of the starting point is dropped, so the name field starts empty and "Ok" at
  // once chooses the starting folder.
  options.folder = m_settings.StartingPoint().first;
  options.chooseFolder = true;
  options.lister = m_lister;
  CFileDialogWindow window(options);
  std::string path;
  if (!window.Create(owner) || !window.Run(path)) return false;
  result = CopyOut(path);
  return true;
}

}  // namespace Wexel::GUI::Dialogs
