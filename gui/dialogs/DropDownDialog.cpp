/*
 * Shows a modal choice of one entry from a drop-down list. The caller sets the prompt and entries,
 * then calls Create, which measures the content, opens the window and has Build place the
 * controls, and then Run, which blocks until the modal loop ends. The buttons and the list's
 * Escape key leave their outcome in shared members before ending that loop, and Run hands it out
 * after destroying the window. Create's height sum and Build's positions use the same constants
 * and must change together.
 */
#include "gui/dialogs/DropDownDialog.h"

#include <algorithm>
#include <cmath>

#include "gui/controls/ControlDrawing.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI::Dialogs {

namespace {
// At scale one; the dialog is laid out at the display scale, as its list and buttons draw.
constexpr int kHorizontalMargin = 20, kVerticalMargin = 10, kSpacing = 5, kButtonSpacing = 10;
constexpr int kControlWidth = 75, kControlHeight = 23;

int DialogPixels(int units) { return Widgets::ScaledPixels(units); }

const Graphics::IFont* PromptFont() { return &Widgets::GetScaledDefaultFont(); }

// Rounds up so that the row holds the whole font: ascent 11.2 and descent 3.1 give 15. Create,
// Build and the face all use this value, which keeps the prompt clear of the list.
int PromptHeight() {
  const Widgets::TextMetrics m = Widgets::GetTextMetrics(PromptFont());
  return static_cast<int>(std::ceil(m.ascent + m.descent));
}
}  // namespace

// The list of the dialog: Enter on the closed list presses the default button and
// Escape closes the dialog, as the window's own keys would.
class CDropDownDialog::CList : public Widgets::CDropDownList {
 public:
  explicit CList(CDropDownDialog& dialog) : m_dialog(dialog) {}
  // While the list is open, both keys go to the base class like any other event; on the closed
  // list the event stops here.
  void HandleNativeEvent(INativeEvent& event) override {
    if (event.GetMessage() == Message::KeyDown && !IsListOpen()) {
      const int key = TranslateKeySym(event.GetWParam());
      if (key == Key::Enter) return m_dialog.m_ok.Click();
      if (key == Key::Esc) return m_dialog.Dismiss();
    }
    CDropDownList::HandleNativeEvent(event);
  }

 private:
  CDropDownDialog& m_dialog;
};

// The dialog's face: the window colour and the prompt.
class CDropDownDialog::CFace : public CWidget {
 public:
  explicit CFace(const std::string& prompt) : m_graphics(prompt) {}
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

 private:
  class CGraphics : public Graphics::C2DGraphicsBase {
   public:
    explicit CGraphics(const std::string& prompt) : m_prompt(prompt) {}
    void Draw(Graphics::IDrawSurface& surface) override {
      auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
      const Core::C2DSize size = GetCurrentSize();
      Widgets::FillRect(cr, {0, 0, size.width, size.height}, Widgets::Palette::Track);
      Widgets::SelectControlFont(cr, PromptFont());
      Widgets::ShowText(
          cr, m_prompt, DialogPixels(kHorizontalMargin),
          Widgets::CenteredBaseline(PromptFont(), DialogPixels(kVerticalMargin), PromptHeight()),
          Widgets::Palette::WindowText);
    }
    bool IsOpaque(const Core::C2DPoint&) override { return true; }
    bool IsTransparent() override { return false; }

   private:
    // Refers to the dialog's own m_prompt, so that string must outlive the face.
    const std::string& m_prompt;
  };
  CGraphics m_graphics;
};

CDropDownDialog::CDropDownDialog() : m_list(std::make_unique<CList>(*this)) {
  GetDefaultButtonManager()->AddButton(&m_ok);
  GetDefaultButtonManager()->AddButton(&m_cancel);
  SetEscapeCloses(true);
}

// The button manager and the push events were given pointers to members of this object, so they
// are emptied before those members go.
CDropDownDialog::~CDropDownDialog() {
  GetDefaultButtonManager()->Clear();
  m_ok.GetPushEvents().RemoveListener(&m_okClicked);
  m_cancel.GetPushEvents().RemoveListener(&m_cancelClicked);
  Destroy();
}

Widgets::CDropDownList& CDropDownDialog::GetList() { return *m_list; }

// m_longest counts bytes, not characters or pixels. A null entry still takes up an index.
void CDropDownDialog::AddEntry(const char* text) {
  m_entries.emplace_back(text != nullptr ? text : "");
  if (text != nullptr) m_longest = std::max(m_longest, static_cast<int>(m_entries.back().size()));
}

void CDropDownDialog::SetPrompt(const char* text) { m_prompt = text != nullptr ? text : ""; }

bool CDropDownDialog::Create(NativeHandle owner) {
  // The content decides the size: prompt, full-width list, an empty row, the buttons.
  const int promptWidth = static_cast<int>(std::ceil(Widgets::MeasureText(PromptFont(), m_prompt)));
  // At scale one the buttons need 2 * 75 + 10 = 160, so the client area is at least 200 wide with
  // its margins, however short the prompt.
  const int buttonsWidth = 2 * DialogPixels(kControlWidth) + DialogPixels(kButtonSpacing);
  const int inner = std::max({promptWidth, DialogPixels(kControlWidth), buttonsWidth});
  // At scale one this is the prompt height plus 81: margins 20, list and buttons 46, spacings 15.
  // Build starts the buttons at the prompt height plus 48, which leaves the bottom margin of 10.
  const int height = 2 * DialogPixels(kVerticalMargin) + PromptHeight() + DialogPixels(kSpacing) +
                     DialogPixels(kControlHeight) + DialogPixels(kSpacing) + 0 + DialogPixels(kSpacing) +
                     DialogPixels(kControlHeight);
  const Core::C2DSize size{inner + 2 * DialogPixels(kHorizontalMargin), height};
  SetSize(size);
  // Mapped over its owner already, where no window manager would place it.
  SetPosition(PlaceOverOwner(owner, size));
  if (!CreateGenericWindow(owner, kCloseBox | kTitleBar | kSysMenu)) return false;
  SetNativeModalState(GetHandle(), true);
  Build();
  CenterWindowOnOwner(*this);
  return true;
}

void CDropDownDialog::Build() {
  const Core::C2DSize size = GetClientSize();
  m_face = std::make_unique<CFace>(m_prompt);
  m_face->SetSize(size);
  m_face->CreateInWindow(this);
  const int margin = DialogPixels(kHorizontalMargin), controlWidth = DialogPixels(kControlWidth),
            controlHeight = DialogPixels(kControlHeight);
  const int inner = size.width - 2 * margin;
  int y = DialogPixels(kVerticalMargin) + PromptHeight() + DialogPixels(kSpacing);
  m_list->SetPosition({margin, y});
  m_list->SetSize({inner, controlHeight});
  m_list->CreateOwnedByWidget(m_face.get());
  m_list->InitStorage(static_cast<int>(m_entries.size()), m_longest);
  for (const std::string& entry : m_entries) m_list->AddItem(entry.c_str());
  m_list->SetSelection(0);
  y += controlHeight + 2 * DialogPixels(kSpacing);
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  m_ok.SetSize({controlWidth, controlHeight});
  m_cancel.SetSize({controlWidth, controlHeight});
  m_cancel.SetPosition({size.width - margin - controlWidth, y});
  m_ok.SetPosition({size.width - margin - 2 * controlWidth - DialogPixels(kButtonSpacing), y});
  m_ok.CreateOwnedByWidget(m_face.get());
  m_cancel.CreateOwnedByWidget(m_face.get());
  GetDefaultButtonManager()->SetDefaultButton(&m_ok);
  // Removing first keeps a single registration when Build runs again after another Create.
  m_ok.GetPushEvents().RemoveListener(&m_okClicked);
  m_cancel.GetPushEvents().RemoveListener(&m_cancelClicked);
  m_ok.GetPushEvents().AddListener(&m_okClicked);
  m_cancel.GetPushEvents().AddListener(&m_cancelClicked);
}

// Reads the selection before the loop ends, because Run then destroys the window. Cancel comes
// through here too, so the index may be valid although the answer is false.
void CDropDownDialog::Close(bool accepted) {
  m_accepted = accepted;
  m_selection = m_list->GetSelection();
  EndModalLoop();
}

void CDropDownDialog::Dismiss() {
  m_accepted = false;
  m_selection = -1;
  EndModalLoop();
}

// The resets make -1 and false the answer when the loop ends without a button, and drop the result
// of an earlier run.
bool CDropDownDialog::Run(int& index) {
  m_selection = -1;
  m_accepted = false;
  const NativeHandle handle = GetHandle();
  if (CGuiLoop* loop = CGuiLoop::Current(); loop != nullptr && handle != 0) {
    // The list takes the keyboard once the window is on screen.
    loop->RunUntil([handle] { return !IsNativeWindow(handle) || IsNativeWindowVisible(handle); },
                   1'000'000'000);
    SetNativeFocus(handle);
    // The window must hold the native focus before the list is given it. Both waits also end when
    // the window has gone.
    loop->RunUntil([handle] { return !IsNativeWindow(handle) || HasNativeFocus(handle); }, 1'000'000'000);
    m_list->SetFocus(true);
  }
  RunModalLoop(true);
  Destroy();
  index = m_selection;
  return m_accepted;
}

}  // namespace Wexel::GUI::Dialogs
