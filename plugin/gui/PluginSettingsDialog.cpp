/*
 * Builds and runs the modal settings window. The constructor hands the caller's values to three
 * panes; Create makes the window and lets OnCreate lay out tabs, pages and buttons, after which
 * DoModal runs the loop. A push of either button goes through Close, which stores the answer and
 * destroys the window, and DoModal returns that answer. The selected tab can be written to and
 * read from a stream. Tab changes belong after Create, because OnCreate selects the first page.
 */
#include "plugin/gui/PluginSettingsDialog.h"

#include <algorithm>
#include <vector>

#include "gui/controls/ControlDrawing.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/SystemCursor.h"

namespace Wexel::Audio::Plugin {

namespace {
// Layout sizes before scaling; each passes through ScaledPixels before it reaches a widget.
constexpr Core::C2DSize kTabsSize{710, 540};
constexpr Core::C2DSize kPageSize{695, 510};
constexpr Core::C2DPoint kPagePosition{5, 24};
constexpr Core::C2DSize kButtonSize{75, 23};
constexpr int kMargin = 4;
constexpr int kButtonMargin = 2;
constexpr int kButtonSpacing = 5;
// The standard table's arrow with the busy mark.
constexpr int kWorkingCursor = 11;

Core::C2DSize Scaled(Core::C2DSize size) {
  return {GUI::Widgets::ScaledPixels(size.width), GUI::Widgets::ScaledPixels(size.height)};
}
}  // namespace

CPluginSettingsDialog::CPluginSettingsDialog(const CPluginSettingsValues& values)
    : m_general(values.skinPath, values.useGlobalSkin, values.refreshRate),
      m_input(values.lastMessage, values.inputParameters, values.inputSettings, values.useGlobalInput),
      m_output(values.lastMessage, values.outputParameters, values.outputSettings, values.useGlobalOutput) {
  m_input.SetSendMIDIEvents(values.sendMIDIEvents);
  m_output.SetOutput(true);
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  // Opened from a menu, the dialog is the keyboard's until it closes: Escape closes it.
  SetTakesKeyboardWhenShown(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog() {
  // Members are destroyed in reverse order, so the two commands go before the buttons that hold
  // them as listeners. They are taken off here, while both sides still exist.
  m_ok.GetPushEvents().RemoveListener(&m_okClicked);
  m_cancel.GetPushEvents().RemoveListener(&m_cancelClicked);
  Destroy();
}

bool CPluginSettingsDialog::Create(GUI::NativeHandle parent) {
  // Before scaling the window is 4 + 710 + 4 = 718 wide and 4 + 540 + 4 + 2 + 23 + 2 + 4 = 579
  // high.
  const int width = kMargin + kTabsSize.width + kMargin;
  const int height =
      kMargin + kTabsSize.height + kMargin + kButtonMargin + kButtonSize.height + kButtonMargin + kMargin;
  SetSize(Scaled({width, height}));
  // Its loop holds the host's thread: the keyboard has a way out, which counts as Cancel.
  SetEscapeCloses(true);
  if (!CreateGenericWindow(parent, kCloseBox | kTitleBar | kSysMenu)) return false;
  GUI::SetNativeModalState(GetHandle(), true);
  OnCreate();
  return true;
}

void CPluginSettingsDialog::OnCreate() {
  // Building the pages takes a moment: the busy cursor meanwhile.
  std::unique_ptr<Graphics::ICursor> busy(GUI::CreateSystemCursor(kWorkingCursor));
  auto* root = new GUI::LightWidgets::CGraphicsLightWidget(
      new Graphics::CColorDrawer(GUI::Widgets::Palette::Face, true), true);
  auto face = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  face->SetSize(GetClientSize());
  face->SetCursor(busy.get());
  face->CreateInWindow(this);
  m_tabs.SetPosition({GUI::Widgets::ScaledPixels(kMargin), GUI::Widgets::ScaledPixels(kMargin)});
  m_tabs.SetSize(Scaled(kTabsSize));
  // Emptied first so that creating the window again does not add the pages twice; the buttons'
  // listeners are removed and then added for the same reason.
  m_tabs.RemoveAllPages();
  const Core::C2DPoint pagePosition{GUI::Widgets::ScaledPixels(kPagePosition.x),
                                    GUI::Widgets::ScaledPixels(kPagePosition.y)};
  auto addPage = [&](GUI::Widgets::CScrollablePane& page, const char* title) {
    page.SetSize(Scaled(kPageSize));
    page.SetPosition(pagePosition);
    m_tabs.AddPage(&page, title, 0, nullptr);
  };
  // The order of these calls fixes the tab indices: without General, Control Input moves up to tab
  // 0.
  if (m_general.HasSettings()) addPage(m_general, "General");
  if (m_input.HasSettings()) addPage(m_input, "Control Input");
  if (m_output.HasSettings()) addPage(m_output, "Control Output");
  m_tabs.CreateOwnedByWidget(face.get());
  if (m_tabs.GetPageCount() > 0) m_tabs.SetCurrentPage(0);
  // Has to come before the buttons are placed, as it may change the client width they are aligned
  // to.
  WidenToThePages(*face);

  const Core::C2DSize client = GetClientSize();
  const Core::C2DSize button = Scaled(kButtonSize);
  const int y = GUI::Widgets::ScaledPixels(kMargin + kTabsSize.height + kMargin + kButtonMargin);
  // At scale 1 with a client width of 718, right is 712, so Cancel starts at 637 and Ok at 557.
  const int right = client.width - GUI::Widgets::ScaledPixels(kMargin + kButtonMargin);
  m_cancel.SetSize(button);
  m_cancel.SetPosition({right - button.width, y});
  m_ok.SetSize(button);
  m_ok.SetPosition({right - 2 * button.width - GUI::Widgets::ScaledPixels(kButtonSpacing), y});
  m_ok.CreateOwnedByWidget(face.get());
  m_cancel.CreateOwnedByWidget(face.get());
  m_ok.GetPushEvents().RemoveListener(&m_okClicked);
  m_cancel.GetPushEvents().RemoveListener(&m_cancelClicked);
  m_ok.GetPushEvents().AddListener(&m_okClicked);
  m_cancel.GetPushEvents().AddListener(&m_cancelClicked);
  // The busy cursor is destroyed when this function ends while the face lives on, so the face must
  // let go of it.
  face->SetCursor(nullptr);
  m_face = std::move(face);
}

// The pages' size was drawn up for a narrower font than this system's: the dialog widens by what
// the widest page's table lacks, so that no page opens cut, with a horizontal scroll bar. The
// pages the tabs have not shown yet are built hidden now, to be measured.
void CPluginSettingsDialog::WidenToThePages(GUI::IWidget& face) {
  std::vector<GUI::Widgets::CScrollablePane*> pages;
  if (m_general.HasSettings()) pages.push_back(&m_general);
  if (m_input.HasSettings()) pages.push_back(&m_input);
  if (m_output.HasSettings()) pages.push_back(&m_output);
  // Starting at 0 keeps pages that fit from shrinking the dialog: content 730 wide in a client
  // width of 695 gives 35, while narrower content gives a negative number that loses.
  int extra = 0;
  for (GUI::Widgets::CScrollablePane* page : pages) {
    if (!page->IsCreated()) {
      page->Show(false);
      page->CreateOwnedByWidget(&m_tabs);
    }
    if (GUI::IWidget* content = page->GetContent(); content != nullptr && page->IsCreated())
      extra = std::max(extra, content->GetSize().width - page->GetClientSize().width);
  }
  if (extra > 0) {
    const Core::C2DSize size = GetSize(), tabs = m_tabs.GetSize();
    SetSize({size.width + extra, size.height});
    face.SetSize(GetClientSize());
    m_tabs.SetSize({tabs.width + extra, tabs.height});
    for (GUI::Widgets::CScrollablePane* page : pages)
      page->SetSize({page->GetSize().width + extra, page->GetSize().height});
  }
  // Nothing scrolls sideways any more: no bar offers to.
  for (GUI::Widgets::CScrollablePane* page : pages) page->ShowHorizontalScrollBar(false);
}

void CPluginSettingsDialog::SelectTab(int index) {
  if (index < 0) return;
  // Without General, 1 becomes 0 and 2 becomes 1; 0 stays and selects the first tab.
  if (!m_general.HasSettings() && index > 0) --index;
  m_tabs.SetCurrentPage(index);
}

bool CPluginSettingsDialog::DoModal() {
  // Reset for each run, so a loop that ends without a button push answers false.
  m_result = false;
  if (!IsCreated()) return false;
  RunModalLoop(true);
  return m_result;
}

void CPluginSettingsDialog::Close(bool accepted) {
  m_result = accepted;
  Destroy();
}

bool CPluginSettingsDialog::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const std::int32_t version = 0;
  const std::int32_t tab = const_cast<GUI::Widgets::CTabWidget&>(m_tabs).GetCurrentPage();
  return stream.WriteInt("v", version) && stream.WriteInt("tab", tab);
}

bool CPluginSettingsDialog::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  std::int32_t version = 0;
  std::int32_t tab = 0;
  // The tab is changed only once both values were read, so an empty state leaves the current page
  // alone.
  if (!stream.ReadInt("v", version) || !stream.ReadInt("tab", tab)) return false;
  m_tabs.SetCurrentPage(tab);
  return true;
}

}  // namespace Wexel::Audio::Plugin
