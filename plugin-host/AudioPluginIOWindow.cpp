/*
 * Shows the lists of a CAudioPluginIOEditor as controls and passes the user's choices back to it.
 * The constructor makes the controls and their listeners, Create makes the native window, and
 * Build attaches the controls to a face widget that also draws the texts. Refill copies entries
 * and selections from the editor, and Layout then places what is displayed and fits the window
 * around it. A chosen count runs both again, while a chosen channel or the mute box only edits the
 * map. DoModal wraps this in a modal loop and reports how it ended.
 */
#include "plugin-host/AudioPluginIOWindow.h"

#include <algorithm>

#include "gui/controls/ControlDrawing.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::Audio::PluginHost {

namespace {

// A channel row is kRowWidth wide: 26 for its number, a gap of 1 and a list of 113.
constexpr int kHMargin = 15, kVMargin = 10, kSpacing = 4, kRowsMargin = 4;
constexpr int kLabelWidth = 120, kListWidth = 140, kRowWidth = 140, kNumberWidth = 26;
constexpr int kControlHeight = 23, kButtonWidth = 75, kButtonSpacing = 10, kMuteWidth = 190;
constexpr CAudioPluginIOEditor::Side kSides[] = {CAudioPluginIOEditor::kInputs,
                                                 CAudioPluginIOEditor::kOutputs};

}  // namespace

// The window's colour and its texts.
class CAudioPluginIOWindow::CFace : public GUI::CWidget {
 public:
  explicit CFace(const std::vector<CLabel>& labels) : m_graphics(labels) {}
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

 private:
  class CGraphics : public Graphics::C2DGraphicsBase {
   public:
    explicit CGraphics(const std::vector<CLabel>& labels) : m_labels(labels) {}
    void Draw(Graphics::IDrawSurface& surface) override {
      auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
      const Core::C2DSize size = GetCurrentSize();
      GUI::Widgets::FillRect(cr, {0, 0, size.width, size.height}, GUI::Widgets::Palette::Track);
      const Graphics::IFont* font = &Graphics::GetDefaultGUIFont();
      GUI::Widgets::SelectControlFont(cr, font);
      for (const CLabel& label : m_labels)
        GUI::Widgets::ShowText(cr, label.text, label.x,
                               GUI::Widgets::CenteredBaseline(font, label.y, kControlHeight),
                               GUI::Widgets::Palette::WindowText);
    }
    bool IsOpaque(const Core::C2DPoint&) override { return true; }
    bool IsTransparent() override { return false; }

   private:
    // Refers to the window's own label vector, which Layout clears and refills in place; the face
    // shows the new texts only once it is redrawn.
    const std::vector<CLabel>& m_labels;
  };
  CGraphics m_graphics;
};

// Acts as its own click handler and writes the choice straight to the editor. No refill is needed,
// since the lists do not depend on the mute choice.
class CAudioPluginIOWindow::CMuteBox : public GUI::Widgets::CCheckBoxBase, private GUI::IButtonEventsHandler {
 public:
  explicit CMuteBox(CAudioPluginIOEditor& editor) : m_editor(editor) {}
  GUI::IButtonEventsHandler* GetButtonEventsHandler() override { return this; }

 private:
  void OnClicked() override { m_editor.SetMute(IsChecked()); }
  CAudioPluginIOEditor& m_editor;
};

CAudioPluginIOWindow::CAudioPluginIOWindow(CAudioPluginIOEditor& editor)
    : m_editor(editor), m_mute(std::make_unique<CMuteBox>(editor)) {
  for (Side side : kSides) {
    m_count[side] = std::make_unique<GUI::Widgets::CDropDownList>();
    // The event source gets a plain pointer, so m_commands keeps the command alive. Side and row
    // are captured by value because the loop variables are gone when the event arrives.
    auto command = std::make_unique<GUI::CFunctionCommand>([this, side] { OnCountChosen(side); });
    m_count[side]->GetSelectionChangedEvents().AddListener(command.get());
    m_commands.push_back(std::move(command));
    // Lists are made for all possible rows at once; a change of count later only shows or hides
    // them.
    for (std::int32_t row = 0; row < editor.GetRowCount(side); ++row) {
      auto list = std::make_unique<GUI::Widgets::CDropDownList>();
      auto chosen = std::make_unique<GUI::CFunctionCommand>([this, side, row] { OnRowChosen(side, row); });
      list->GetSelectionChangedEvents().AddListener(chosen.get());
      m_commands.push_back(std::move(chosen));
      m_rows[side].push_back(std::move(list));
    }
  }
  GetDefaultButtonManager()->AddButton(&m_ok);
  GetDefaultButtonManager()->AddButton(&m_cancel);
  m_ok.GetPushEvents().AddListener(&m_okClicked);
  m_cancel.GetPushEvents().AddListener(&m_cancelClicked);
}

// The listeners are detached here because m_okClicked and m_cancelClicked are declared after the
// buttons and so are destroyed before them; the buttons would otherwise hold dangling pointers.
CAudioPluginIOWindow::~CAudioPluginIOWindow() {
  GetDefaultButtonManager()->Clear();
  m_ok.GetPushEvents().RemoveListener(&m_okClicked);
  m_cancel.GetPushEvents().RemoveListener(&m_cancelClicked);
  Destroy();
}

GUI::Widgets::CCheckBoxBase& CAudioPluginIOWindow::GetMuteBox() { return *m_mute; }

bool CAudioPluginIOWindow::Create(GUI::NativeHandle owner) {
  // The width is that of the count rows, 30 + 120 + 4 + 140 = 294. The height is provisional, as
  // Layout sets the final size through Build.
  SetSize({kHMargin * 2 + kLabelWidth + kSpacing + kListWidth, 200});
  if (!CreateDialogWindow(owner, kResizable | kCloseBox | kSysMenu)) return false;
  Build();
  return true;
}

// The face comes first because it is the parent of the other controls. Refill and Layout come
// last, once every control they touch has been created.
void CAudioPluginIOWindow::Build() {
  m_face = std::make_unique<CFace>(m_labels);
  m_face->SetSize(GetClientSize());
  m_face->CreateInWindow(this);
  for (Side side : kSides) {
    m_count[side]->SetSize({kListWidth, kControlHeight});
    m_count[side]->CreateOwnedByWidget(m_face.get());
    for (auto& list : m_rows[side]) {
      list->SetSize({kRowWidth - kNumberWidth - 1, kControlHeight});
      list->CreateOwnedByWidget(m_face.get());
    }
  }
  m_mute->SetText("Mute unused channels");
  m_mute->SetSize({kMuteWidth, kControlHeight});
  m_mute->CreateOwnedByWidget(m_face.get());
  m_mute->SetChecked(m_editor.GetMute());
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  for (GUI::Widgets::CButton* button : {&m_ok, &m_cancel}) {
    button->SetSize({kButtonWidth, kControlHeight});
    button->CreateOwnedByWidget(m_face.get());
  }
  GetDefaultButtonManager()->SetDefaultButton(&m_ok);
  Refill();
  Layout();
}

// While m_refreshing is set, OnCountChosen and OnRowChosen return at once. Without it a selection
// set here could be taken for a user's choice and start another refill. The items go in before the
// selection, which is an index into them.
void CAudioPluginIOWindow::Refill() {
  m_refreshing = true;
  for (Side side : kSides) {
    GUI::Widgets::CDropDownList& count = *m_count[side];
    count.ResetContent();
    for (const std::string& entry : m_editor.GetCountEntries(side)) count.AddItem(entry.c_str());
    count.SetSelection(m_editor.GetCountSelection(side));
    for (std::int32_t row = 0; row < std::int32_t(m_rows[side].size()); ++row) {
      GUI::Widgets::CDropDownList& list = *m_rows[side][std::size_t(row)];
      list.ResetContent();
      for (const std::string& entry : m_editor.GetRowEntries(side, row)) list.AddItem(entry.c_str());
      list.SetSelection(m_editor.GetRowSelection(side, row));
    }
  }
  m_refreshing = false;
}

// With a row pitch of 27, row k of a column starts at y + 4 + 27k and must end by y + 416, so 15
// rows fit and the 16th opens a column 144 pixels to the right. Two columns return 2 * 140 + 4 + 8
// = 292.
int CAudioPluginIOWindow::PlaceRows(Side side, int x, int y, int& bottom) {
  const int top = y + kRowsMargin;
  const int limit = y + kRowsHeight - kRowsMargin;
  int columnX = x + kRowsMargin, rowY = top, columns = 0;
  for (std::int32_t row = 0; row < std::int32_t(m_rows[side].size()); ++row) {
    GUI::Widgets::CDropDownList& list = *m_rows[side][std::size_t(row)];
    const bool shown = m_editor.IsRowDisplayed(side, row);
    // Set for hidden rows too, since a lower count must take away lists that were visible before.
    list.Show(shown);
    if (!shown) continue;
    // The first displayed row opens the first column without the height test.
    if (columns == 0) {
      columns = 1;
    } else if (rowY + kControlHeight > limit) {
      // A row that does not fit starts a further column to the right.
      columnX += kRowWidth + kSpacing;
      rowY = top;
      ++columns;
    }
    m_labels.push_back({CAudioPluginIOEditor::RowLabel(row), columnX, rowY});
    list.SetPosition({columnX + kNumberWidth + 1, rowY});
    // bottom is shared by both sides and only grows, so it ends at the tallest column of either.
    bottom = std::max(bottom, rowY + kControlHeight + kRowsMargin);
    rowY += kControlHeight + kSpacing;
  }
  return columns == 0 ? 0 : columns * kRowWidth + (columns - 1) * kSpacing + 2 * kRowsMargin;
}

// Rebuilds the labels from nothing on each run, as they are appended together with the controls
// they belong to. Positions run from top to bottom: counts, channel columns, mute box, buttons.
// The total width is known only after the columns, so the buttons are placed last.
void CAudioPluginIOWindow::Layout() {
  m_labels.clear();
  int y = kVMargin, width = kLabelWidth + kSpacing + kListWidth;
  const char* countLabels[] = {"Audio Inputs:", "Audio Outputs:"};
  for (Side side : kSides) {
    m_labels.push_back({countLabels[side], kHMargin, y});
    m_count[side]->SetPosition({kHMargin + kLabelWidth + kSpacing, y});
    y += kControlHeight + kSpacing;
  }
  y += 8 + kSpacing;
  // The two columns side by side, each with its heading over its rows.
  const char* headings[] = {"Input Channels", "Output Channels"};
  int x = kHMargin, bottom = y, channelsWidth = 0;
  for (Side side : kSides) {
    // PlaceRows is skipped for this side, so its lists are hidden here; otherwise they would stay
    // visible after a change from 4 channels to automatic.
    if (!m_editor.IsHeadingDisplayed(side)) {
      for (auto& list : m_rows[side]) list->Show(false);
      continue;
    }
    // The gap is added only after a side that took space, so outputs shown alone start at the left
    // margin.
    if (channelsWidth > 0) {
      x += kSpacing;
      channelsWidth += kSpacing;
    }
    m_labels.push_back({headings[side], x + kRowsMargin, y});
    // PlaceRows returns 0 when the map asks for channels but the side has no row lists; the
    // minimum still leaves room for the heading.
    const int used = std::max(PlaceRows(side, x, y + kControlHeight, bottom), kRowWidth);
    x += used;
    channelsWidth += used;
  }
  width = std::max(width, channelsWidth);
  y = (bottom > y ? bottom : y) + kSpacing;
  m_mute->SetPosition({kHMargin, y});
  y += kControlHeight + kSpacing + 4 + kSpacing;
  width = std::max(width, 2 * kButtonWidth + kButtonSpacing);
  // The buttons are aligned to the right edge of the content: at the smallest width, 264, Cancel
  // starts at 204 and Ok at 119.
  m_cancel.SetPosition({kHMargin + width - kButtonWidth, y});
  m_ok.SetPosition({kHMargin + width - 2 * kButtonWidth - kButtonSpacing, y});
  const Core::C2DSize size{width + 2 * kHMargin, y + kControlHeight + kVMargin};
  m_face->SetSize(size);
  if (IsCreated()) GUI::SetNativeClientSize(GetHandle(), size);
  m_face->Redraw({0, 0, size.width, size.height}, true);
}

// The editor rebuilds its texts in ChooseCount, so the controls are refilled after it, and the
// layout follows because the number of displayed rows may differ.
void CAudioPluginIOWindow::OnCountChosen(Side side) {
  if (m_refreshing) return;
  m_editor.ChooseCount(side, m_count[side]->GetSelection());
  Refill();
  Layout();
}

void CAudioPluginIOWindow::OnRowChosen(Side side, std::int32_t row) {
  if (m_refreshing) return;
  m_editor.ChooseChannel(side, row, m_rows[side][std::size_t(row)]->GetSelection());
}

// The result is stored before the loop ends, because DoModal reads it once RunModalLoop returns.
void CAudioPluginIOWindow::Close(bool accepted) {
  m_accepted = accepted;
  EndModalLoop();
}

bool CAudioPluginIOWindow::DoModal(GUI::NativeHandle owner) {
  // Reset first, so a failed creation or an end of the loop without the Ok button answers false.
  // The map edits are not undone then; a caller that wants to discard them must pass an editor
  // working on a copy.
  m_accepted = false;
  if (!Create(owner)) return false;
  GUI::CenterWindowOnOwner(*this);
  Show(true);
  BringToFront();
  RunModalLoop(true);
  Destroy();
  return m_accepted;
}

}  // namespace Wexel::Audio::PluginHost
