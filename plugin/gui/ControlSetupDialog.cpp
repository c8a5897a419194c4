/*
 * Builds the small tool windows in which a MIDI controller assignment is edited: one for a control
 * with channel, number, response curve and range, one for a triggered action. A derived
 * constructor wraps the setting's getters and setters as values and registers them by identifier.
 * Open creates the window on first use, its create event runs BuildControls, and that calls the
 * derived BuildColumns, whose controls look their values up by the same identifiers. Controls can
 * be torn down and built again while the values stay, so ReleaseControls has to undo each listener
 * that building added. The learner belongs to the derived class, which fixes the order of
 * destruction.
 */
#include "plugin/gui/ControlSetupDialog.h"

#include "gui/controls/Button.h"
#include "gui/controls/ControlDrawing.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/graphics/text/Font.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/SystemCursor.h"
#include "plugin/gui/MIDICCSettingsPane.h"
#include "plugin/gui/SettingsPageLayout.h"
#include "widgets/controls/native/ModelChoiceControls.h"
#include "widgets/controls/native/ModelEditBoxes.h"
#include "widgets/controls/text/TextWidgets.h"

namespace Wexel::Audio::Plugin {

namespace {

using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using namespace SettingsLayout;

}  // namespace

// One row of the dialog's table under construction; the header and the control row are
// built side by side, one column at a time.
struct CMIDISetupDialogBase::CRow {
  CMIDISetupDialogBase& dialog;
  Layout::CTableLayoutCell* table;
  GUI::ILightWidget* root;
  const Graphics::IFont* regular;
  const Graphics::IFont* bold;
  std::vector<Layout::ILayoutCell*> cells;

  // Cells only collect here; BuildControls moves them into the table row by row. Header and
  // control row must therefore receive their cells in the same order and number for a heading to
  // stand over its control.
  void Add(Layout::ILayoutCell* cell) { cells.push_back(cell); }
  // A zero-sized cell that holds a column's place, so that later cells in the row keep their
  // position.
  void Empty() { Add(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutHorizontal)); }
  // Stacks two centred lines in one cell. The first is bold; the second is bold when it continues
  // the heading ("Enable" over "MIDI") and regular when it gives a range ("Channel" over
  // "(0-127)").
  void Header(const char* first, const char* second, bool secondBold) {
    auto* column = new Layout::CGroupLayoutCell(-1, -1, 0, 0, 0, Layout::kLayoutVertical);
    column->SetFitToContent(true);
    column->AddCell(LabelCell(root, first, *bold), Aligned(kCentre, kCentre), 1);
    column->AddCell(LabelCell(root, second, secondBold ? *bold : *regular), Aligned(kCentre, kCentre), 1);
    Add(column);
  }
  // A missing value leaves its control out of the row.
  ICaptureParam* Find(const char* identifier) { return dialog.FindValue(identifier); }
  // Shared last step of the native controls. The widget is created hidden and stays so until
  // BuildControls has laid out the table and sized the window. The cell refers to the widget by
  // raw pointer, taken before ownership moves to m_widgets. The value must not be null here; the
  // callers have checked it.
  template <class T>
  void Widget(std::unique_ptr<T> widget, ICaptureParam* value, Core::C2DSize size) {
    widget->Show(false);
    widget->CreateOwnedByWidget(dialog.m_host.get());
    Add(SizedCell(widget.get(), size));
    dialog.m_widgets.push_back(std::move(widget));
    dialog.WatchControlCapture(*value);
  }
  // With a text the box is drawn as a push button carrying it, as for "Learn"; without one it is a
  // plain 16 by 16 check box under its heading.
  void CheckBox(const char* identifier, const char* text = nullptr, Core::C2DSize size = {16, 16}) {
    ICaptureParam* value = Find(identifier);
    if (!value) return;
    auto box = std::make_unique<CGUISysParamCheckBox>(value);
    if (text) box->SetText(text);
    box->SetButtonStyle(text != nullptr);
    Widget(std::move(box), value, size);
  }
  void NumberBox(const char* identifier) {
    ICaptureParam* value = Find(identifier);
    if (!value) return;
    auto box = std::make_unique<CGUISysParamTextEditBox>(value);
    // Shows whole numbers without decimals, so 64.0 reads "64". Update comes last so that the text
    // is made again with the new formats.
    box->GetControl().GetConverter().m_valueToText.SetFormat("%.0f");
    box->GetControl().GetConverter().SetTextFormat("{value}");
    box->GetControl().Update();
    Widget(std::move(box), value, {30, 20});
  }
  void CurveList(const char* identifier, bool output) {
    ICaptureParam* value = Find(identifier);
    if (!value) return;
    auto list = std::make_unique<CGUISysParamDropDownList>(value, false);
    list->SetFont(*regular);
    list->SetItems(ResponseCurveNames(output));
    Widget(std::move(list), value, {72, 22});
  }
  // Without a window manager there is no close box: the dialog offers its own.
  void CloseButton() {
    auto button = std::make_unique<GUI::Widgets::CButton>();
    button->SetText("Close");
    button->SetFont(*regular);
    button->GetPushEvents().AddListener(&dialog.m_close);
    button->Show(false);
    button->CreateOwnedByWidget(dialog.m_host.get());
    Add(SizedCell(button.get(), {60, 25}));
    dialog.m_widgets.push_back(std::move(button));
  }
  // This text is a light widget added to root, not a native control: it is not kept in m_widgets
  // and needs no separate Show. Its captures are watched like those of the other controls.
  void RangeText(const char* identifier) {
    ICaptureParam* value = Find(identifier);
    if (!value) return;
    auto* text = NewRangeText(value, *regular);
    root->AddChild(text, 1, nullptr);
    Add(new GUI::CLightWidgetLayoutCell(text, 0, 0, 0, Layout::kLayoutHorizontal));
    dialog.WatchControlCapture(*value);
  }
};

CMIDISetupDialogBase::CMIDISetupDialogBase(IConstMIDICCMessage* lastMessage, Core::ICapture* capture)
    : m_lastMessage(lastMessage), m_capture(capture) {
  SetTakesKeyboardWhenShown(true);
}

// For a derived object this is the second call: the derived destructor has already released the
// controls and set m_learner to null, so the learner is not touched again.
CMIDISetupDialogBase::~CMIDISetupDialogBase() { DestroyWithControls(); }

// The window goes first, then the controls. The retired ones are dropped last because
// ReleaseControls, when told to retire, puts the current controls among them.
void CMIDISetupDialogBase::DestroyWithControls() {
  Destroy();
  ReleaseControls();
  m_retiredWidgets.clear();
  m_retiredHost.reset();
}

// A second value under the same identifier replaces the first.
void CMIDISetupDialogBase::AddValue(const std::string& identifier, ICaptureParam* value) {
  m_byIdentifier[identifier] = value;
}

ICaptureParam* CMIDISetupDialogBase::FindValue(const std::string& identifier) const {
  const auto found = m_byIdentifier.find(identifier);
  return found == m_byIdentifier.end() ? nullptr : found->second;
}

bool CMIDISetupDialogBase::Create(GUI::NativeHandle parent) { return CreateToolFrameWindow(parent); }

void CMIDISetupDialogBase::Open(GUI::NativeHandle parent, Core::C2DPoint position) {
  // Read before anything below changes the visibility, since Show(true) would make the two cases
  // look alike.
  const bool shown = IsCreated() && IsVisible();
  if (!IsCreated()) {
    // The window is created hidden. The create event builds the controls and sets the final size,
    // so GetSize below already gives the size the placement needs. If creation fails, nothing is
    // shown and the next Open tries again.
    Show(false);
    if (!Create(parent)) return;
  }
  SetTopMost();
  SetPosition(GUI::PlaceNearPointOverOwner(parent, position, GetSize()));
  Show(true);
  // Chosen again while it is on screen: no mapping brings the keyboard.
  if (shown) TakeKeyboard();
}

bool CMIDISetupDialogBase::CEventsTarget::OnCreate(const GUI::IWindowCreateEvent&) {
  m_dialog.SetEscapeCloses(true);
  m_dialog.SetTitle(m_dialog.Title().c_str());
  m_dialog.BuildControls();
  return true;
}

// Starts from nothing each time the window is created, dropping both the current and the retired
// controls. If the host cannot be created in the window, it returns with no columns and no
// controls.
void CMIDISetupDialogBase::BuildControls() {
  ReleaseControls();
  m_retiredWidgets.clear();
  m_retiredHost.reset();
  auto* root = new GUI::LightWidgets::CGraphicsLightWidget(
      new Graphics::CColorDrawer(GUI::Widgets::Palette::Face, true), true);
  m_host = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  if (!m_host->CreateInWindow(this)) return;
  auto* outer = new GUI::CLightWidgetLayoutCell(root, 10, 10, 0, Layout::kLayoutVertical);
  // Owns the layout only for this call: the cells position the controls once and are not kept for
  // later resizing.
  std::unique_ptr<Layout::ILayoutCell> layout(outer);
  outer->SetFitToContent(true);
  // Sizes are given at scale one; the native controls draw at the display scale.
  outer->SetScaling(Graphics::GetDisplayScale());
  // Both fonts are clones, so setting the bold weight does not alter the shared default font.
  std::unique_ptr<Graphics::IFont> regular(GUI::Widgets::GetScaledDefaultFont().Clone());
  std::unique_ptr<Graphics::IFont> bold(GUI::Widgets::GetScaledDefaultFont().Clone());
  bold->GetDescription().SetWeight(700);
  auto* table = new Layout::CTableLayoutCell(-1, -1, 0, 0, 10, 5);
  table->SetFitToContent(true);
  outer->AddCell(table, Aligned(kCentre, kCentre), 1);
  CRow header{*this, table, root, regular.get(), bold.get(), {}};
  CRow controls{*this, table, root, regular.get(), bold.get(), {}};
  // The derived class fills both rows together; the table takes them afterwards, the complete
  // header row first.
  BuildColumns(header, controls);
  table->AddRow({});
  for (Layout::ILayoutCell* cell : header.cells) table->AddCell(cell, Aligned(kCentre, kTop), 1);
  table->AddRow({});
  for (Layout::ILayoutCell* cell : controls.cells) table->AddCell(cell, Aligned(kCentre, kCentre), 1);
  m_columnCount = controls.cells.size();
  // The close button under the last column.
  CRow closing{*this, table, root, regular.get(), bold.get(), {}};
  // One empty cell less than there are columns: with the action dialog's four columns, three empty
  // cells put Close into the fourth.
  for (std::size_t i = 1; i < m_columnCount; ++i) closing.Empty();
  closing.CloseButton();
  table->AddRow({});
  for (Layout::ILayoutCell* cell : closing.cells) table->AddCell(cell, Aligned(kCentre, kCentre), 1);
  outer->SetLayoutDone(true, true);
  // The content has its fitted size only once the layout is done; the host and then the window
  // take it over.
  const Core::C2DSize size = root->GetContentGraphics()->GetSize();
  m_host->SetSize(size);
  SetSize(size);
  for (auto& widget : m_widgets) widget->Show(true);
}

// Remembers the capture, so that ReleaseControls can remove exactly these three listeners. The
// begin event has two of them: one for the capture itself and one that reports the start of an
// edit.
void CMIDISetupDialogBase::WatchControlCapture(Core::IConstCapture& capture) {
  m_watched.push_back(&capture);
  capture.GetBeginCaptureEvents().AddListener(&m_beginCapture);
  capture.GetEndCaptureEvents().AddListener(&m_endCapture);
  capture.GetBeginCaptureEvents().AddListener(&m_notifyEditStarted);
}

// Learning stops first, then the listeners are removed. The values outlive the controls, so
// listeners left behind would be added again at the next build. With retire set, the widgets and
// their host stay alive until the next BuildControls or DestroyWithControls.
void CMIDISetupDialogBase::ReleaseControls(bool retire) {
  if (m_learner) m_learner->Enable(false);
  for (Core::IConstCapture* capture : m_watched) {
    capture->GetBeginCaptureEvents().RemoveListener(&m_beginCapture);
    capture->GetEndCaptureEvents().RemoveListener(&m_endCapture);
    capture->GetBeginCaptureEvents().RemoveListener(&m_notifyEditStarted);
  }
  m_watched.clear();
  m_columnCount = 0;
  if (retire) {
    for (auto& widget : m_widgets) m_retiredWidgets.push_back(std::move(widget));
    // The check keeps a host retired earlier from being replaced by null when there is no current
    // one.
    if (m_host) m_retiredHost = std::move(m_host);
  }
  // The widgets go before the host, in whose window they were created.
  m_widgets.clear();
  m_host.reset();
}

CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting* setting, IConstMIDICCMessage* lastMessage,
                                               const DataModel::IConstParamInfo& control,
                                               Core::ICapture* capture, bool output)
    : CMIDISetupDialogBase(lastMessage, capture),
      m_setting(setting),
      m_name(control.GetName() ? control.GetName() : ""),
      m_output(output),
      m_learn(lastMessage, setting, false) {
  // The base class stops learning through this pointer; m_learn itself is a member of this class.
  m_learner = &m_learn;
  Core::IEventProvider* changed = &setting->GetChangedEvents();
  // Store() keeps the wrapper while AddValue makes it findable. The wrappers share the setting's
  // one change event.
  auto boolValue = [&](const char* id, bool (IMIDICCSetting::*get)() const,
                       void (IMIDICCSetting::*set)(bool)) {
    AddValue(id,
             Store().Keep(MakeValueWrapper<IMIDICCSetting, bool>(setting, get, set, changed, BooleanInfo())));
  };
  auto intValue = [&](const char* id, int (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(int),
                      const CParamInfo& info) {
    AddValue(id, Store().Keep(MakeValueWrapper<IMIDICCSetting, int>(setting, get, set, changed, info)));
  };
  if (output)
    boolValue("automationEnabled", &IMIDICCSetting::IsAutomationEnabled,
              &IMIDICCSetting::SetAutomationEnabled);
  boolValue("midiEnabled", &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled);
  // The lowest channel is 1 for output and 0 for input, matching the ranges "(1-16)" and "(0-16)"
  // in the column headings.
  const double channelMin = output ? 1 : 0;
  intValue("channel", &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
           IntegerInfo(channelMin, 16, channelMin));
  intValue("number", &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, IntegerInfo(0, 127, 65));
  intValue("curve", &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, IntegerInfo(0, 12, 6));
  // Each end gets its own value description derived from the control, and the values are doubles,
  // unlike the integer channel and number.
  for (bool isMin : {true, false}) {
    const CParamInfo info = RangeEndInfo(control, isMin);
    AddValue(isMin ? "min" : "max",
             Store().Keep(MakeValueWrapper<IMIDICCSetting, double>(
                 setting, isMin ? &IMIDICCSetting::GetMin : &IMIDICCSetting::GetMax,
                 isMin ? &IMIDICCSetting::SetMin : &IMIDICCSetting::SetMax, changed, info)));
  }
  AddValue("learn", Store().WrapEnable(&m_learn));
}

// The controls must go while m_learn still exists, because releasing them disables it. Clearing
// m_learner then keeps the base destructor, which runs after m_learn is destroyed, from using it.
CGUIControlSetupDialog::~CGUIControlSetupDialog() {
  DestroyWithControls();
  m_learner = nullptr;
}

// For a control named Cutoff the output dialog reads "Cutoff" - MIDI & Automation Output Settings,
// with the quotes around the name.
std::string CGUIControlSetupDialog::Title() const {
  return "\"" + m_name +
         (m_output ? "\" - MIDI & Automation Output Settings" : "\" - MIDI & Automation Input Settings");
}

// Gives ten columns for output and nine for input, which lacks the automation switch. The
// identifiers must match those registered in the constructor, where "automationEnabled" likewise
// exists only for output.
void CGUIControlSetupDialog::BuildColumns(CRow& header, CRow& controls) {
  if (m_output) {
    header.Header("Enable", "Autom.", true);
    controls.CheckBox("automationEnabled");
  }
  header.Header("Enable", "MIDI", true);
  controls.CheckBox("midiEnabled");
  header.Header("Channel", m_output ? "(1-16)" : "(0-16)", false);
  controls.NumberBox("channel");
  header.Header("CC", "(0-127)", false);
  controls.NumberBox("number");
  // The learn button carries its own text, so its heading stays empty.
  header.Empty();
  controls.CheckBox("learn", "Learn", {60, 25});
  // Two empty columns keep the learn switch apart from the response list.
  for (int i = 0; i < 2; ++i) {
    header.Empty();
    controls.Empty();
  }
  header.Header("Control", "Response", true);
  controls.CurveList("curve", m_output);
  header.Header("Control", "Min", true);
  controls.RangeText("min");
  header.Header("Control", "Max", true);
  controls.RangeText("max");
}

// Registers the same kind of values as the control dialog, but without automation, curve or range,
// and with channel 0 allowed in every case.
CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting* setting,
                                                           IConstMIDICCMessage* lastMessage, std::string name,
                                                           Core::ICapture* capture)
    : CMIDISetupDialogBase(lastMessage, capture),
      m_setting(setting),
      m_name(std::move(name)),
      m_learn(lastMessage, setting, false) {
  m_learner = &m_learn;
  Core::IEventProvider* changed = &setting->GetChangedEvents();
  using T = IMIDIActionTriggerSetting;
  AddValue("midiEnabled", Store().Keep(MakeValueWrapper<T, bool>(
                              setting, &T::IsMIDIEnabled, &T::SetMIDIEnabled, changed, BooleanInfo())));
  AddValue("channel", Store().Keep(MakeValueWrapper<T, int>(setting, &T::GetChannel, &T::SetChannel, changed,
                                                            IntegerInfo(0, 16, 0))));
  AddValue("number", Store().Keep(MakeValueWrapper<T, int>(setting, &T::GetNumber, &T::SetNumber, changed,
                                                           IntegerInfo(0, 127, 65))));
  AddValue("learn", Store().WrapEnable(&m_learn));
}

// Same order as in the control dialog: release while m_learn exists, then clear the pointer for
// the base destructor.
CGUIActionTriggerSetupDialog::~CGUIActionTriggerSetupDialog() {
  DestroyWithControls();
  m_learner = nullptr;
}

std::string CGUIActionTriggerSetupDialog::Title() const {
  return "\"" + m_name + "\" - MIDI Control Settings";
}

void CGUIActionTriggerSetupDialog::BuildColumns(CRow& header, CRow& controls) {
  header.Header("Enable", "MIDI", true);
  controls.CheckBox("midiEnabled");
  header.Header("Channel", "(0-16)", false);
  controls.NumberBox("channel");
  header.Header("CC", "(0-127)", false);
  controls.NumberBox("number");
  header.Empty();
  controls.CheckBox("learn", "Learn", {60, 25});
}

}  // namespace Wexel::Audio::Plugin
