/*
 * Builds a settings page as a table whose controls work on value wrappers around the controller
 * settings, so an edit calls the setting's own setter. Creating the window removes any earlier
 * build, then makes the links, fonts, content, top rows, header, "All" row and parameter rows in
 * that order, because later steps use what earlier ones stored. Links between the wrapped values
 * do the rest: disabling under the global switch, copying a column to the rows, and learning from
 * the last message. Teardown disconnects these links before the values they join are destroyed.
 */
#include "plugin/gui/MIDICCSettingsPane.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plugin/gui/SettingsPageLayout.h"

#include "gui/controls/ControlDrawing.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/graphics/text/Font.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/windowing/SystemCursor.h"
#include "widgets/controls/native/ModelChoiceControls.h"
#include "widgets/controls/native/ModelEditBoxes.h"
#include "widgets/controls/text/TextWidgets.h"

namespace Wexel::Audio::Plugin {

namespace {

// Switches one learn link for the row's Learn value. Before any controller message has come
// (its channel is 0; received ones have 1..16) switching on waits for the first message
// instead of copying the empty one over the row's assignment.
class CLearnSwitch : public Core::IEnable {
 public:
  CLearnSwitch(Core::IEnable& link, IConstMIDICCMessage& message) : m_link(link), m_message(message) {
    m_message.GetChangedEvents().AddListener(&m_arrived);
  }
  // A copy would hold a command that points to the original object and is not registered as a
  // listener.
  CLearnSwitch(const CLearnSwitch&) = delete;
  CLearnSwitch& operator=(const CLearnSwitch&) = delete;
  // The message must outlive the switch. The link is left alone here, because the page destroys
  // its learn links before the value store that holds the switches.
  ~CLearnSwitch() override { m_message.GetChangedEvents().RemoveListener(&m_arrived); }
  void Enable(bool on) override {
    if (on == m_on) return;
    m_on = on;
    // m_on records the request, the link only what is possible now: with channel 0, IsEnabled()
    // returns true while the link stays off until OnArrived() switches it on.
    m_link.Enable(on && m_message.GetChannel() != 0);
    m_events.Notify();
  }
  bool IsEnabled() override { return m_on; }
  Core::IEventProvider& GetEnableEvents() override { return m_events; }

 private:
  // Runs on message changes but acts only when a request is still waiting; once the link is on, it
  // follows later messages by itself.
  void OnArrived() {
    if (m_on && !m_link.IsEnabled() && m_message.GetChannel() != 0) m_link.Enable(true);
  }
  Core::IEnable& m_link;
  IConstMIDICCMessage& m_message;
  bool m_on = false;
  Core::CEventProvider m_events;
  Core::TCommand<CLearnSwitch> m_arrived{this, &CLearnSwitch::OnArrived};
};

using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::Objects::CCaptureParamLink;
using DataModel::Objects::CMultipleCaptureParamLink;
using Layout::CLayoutOptions;
using namespace SettingsLayout;

double AlwaysZero(DataModel::Objects::IDoubleValueIterator&) { return 0.0; }

// The standard table's vertical resize arrow: the Min and Max texts are dragged up and down.
constexpr int kVerticalResizeCursor = 7;

}  // namespace

namespace {

// A control's own texts, with its unit after those that start as a number; texts typed with
// or without the unit read back.
class CUnitAfterNumbers : public DataModel::Objects::IParamValueToText {
 public:
  // Clones the given converter, so this one does not depend on its lifetime. With null,
  // FormatParamValue() and strtod() do the conversions instead.
  CUnitAfterNumbers(const DataModel::Objects::IParamValueToText* own, int type, std::string unit)
      : m_own(own ? own->Clone() : nullptr), m_type(type), m_unit(std::move(unit)) {}
  void ValueToText(double value, char** text) const override {
    char* own = nullptr;
    if (m_own)
      m_own->ValueToText(value, &own);
    else
      DataModel::Objects::FormatParamValue(value, &own, m_type);
    std::string result = own ? own : "";
    // The inner text is an array this method has to free; the caller gets a separate duplicate.
    delete[] own;
    // With the unit "Hz", "440" becomes "440 Hz" and "OFF" stays as it is. The empty test is
    // needed because strchr() also finds the terminating zero, which would give an empty text a
    // unit.
    if (!m_unit.empty() && !result.empty() && std::strchr("0123456789+-.", result[0])) result += " " + m_unit;
    *text = Core::DuplicateString(result.c_str());
  }
  bool TextToValue(const char* text, double* value) const override {
    std::string typed = text ? text : "";
    const std::string suffix = " " + m_unit;
    // Only the exact ending, a space and the unit, is cut: "440 Hz" is read as "440", while
    // "440Hz" is passed on whole.
    if (!m_unit.empty() && typed.size() > suffix.size() && typed.ends_with(suffix))
      typed.resize(typed.size() - suffix.size());
    if (m_own) return m_own->TextToValue(typed.c_str(), value);
    char* end = nullptr;
    *value = std::strtod(typed.c_str(), &end);
    // strtod() leaves end at the start when it finds no number, so "abc" is refused. It stops at
    // the first character that does not fit, so "12x" is accepted as 12.
    return end != typed.c_str();
  }
  IParamValueToText* Clone() const override { return new CUnitAfterNumbers(m_own.get(), m_type, m_unit); }

 private:
  std::unique_ptr<IParamValueToText> m_own;
  int m_type;
  std::string m_unit;
};

}  // namespace

// Both ends keep the control's whole range and differ only in the default: for a control from 20
// to 20000 it is 20 for Min and 20000 for Max.
DataModel::Objects::CParamInfo RangeEndInfo(const DataModel::IConstParamInfo& control, bool isMin) {
  DataModel::Objects::CParamInfo info(control);
  info.SetDefaultValue(isMin ? info.GetMin() : info.GetMax());
  info.SetValueToText(new CUnitAfterNumbers(control.GetValueToText(), control.GetType(),
                                            control.GetUnit() ? control.GetUnit() : ""),
                      1);
  // The converter set above already writes the unit into the text, so the description must not
  // carry it a second time.
  info.SetUnit("");
  return info;
}

CGUIParamTextControl* NewRangeText(ICaptureParam* value, const Graphics::IFont& font) {
  auto* text = new CGUIParamTextControl(value, nullptr, true, false);
  text->GetViewer().GetConverter().SetTextFormat("{text_value}");
  text->GetViewer().Update();
  text->GetTextGraphics().GetTextDrawer().SetFont(font);
  text->SetPixelRange(100);
  GUI::CSystemCursor resize(kVerticalResizeCursor);
  text->SetCursor(&resize);
  // Its cell places it as it is: sized at the display scale, as its font is.
  const double scale = Graphics::GetDisplayScale();
  // At a display scale of 1.5 this gives 144 by 30 pixels.
  text->GetContentGraphics()->SetSize({int(std::lround(96 * scale)), int(std::lround(20 * scale))});
  return text;
}

// The same code means opposite curves on the two pages: code 0 is "Fast 5" for input and "Slow 5"
// for output. Code 6 is the middle of the 13 names, so it is "Linear" on both. The lists are
// static, so the returned reference stays valid.
const std::vector<std::string>& ResponseCurveNames(bool output) {
  static const std::vector<std::string> input{"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                              "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                              "Slow 3", "Slow 4", "Slow 5"};
  static const std::vector<std::string> reversed(input.rbegin(), input.rend());
  return output ? reversed : input;
}

// The table under construction: the cells go to its current row, the widgets to the
// content, the labels to the content's light root.
struct CMIDICCSettingsPane::CCells {
  CMIDICCSettingsPane& pane;
  // Null in the instance that builds the top rows, where only LabelCell() may be used.
  Layout::CTableLayoutCell* table;
  GUI::ILightWidget* root;
  const Graphics::IFont* regular;
  const Graphics::IFont* bold;
  const Graphics::IFont* boldItalic;

  void Row() { table->AddRow({}); }
  void Add(Layout::ILayoutCell* cell, int h = kCentre, int v = kCentre) {
    table->AddCell(cell, Aligned(h, v), 1);
  }
  // Holds a column's place; without it the later cells of the row would move left under the wrong
  // header.
  void Empty() { Add(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutHorizontal)); }

  Layout::ILayoutCell* LabelCell(const char* text, const Graphics::IFont* font) {
    return SettingsLayout::LabelCell(root, text, *font);
  }
  // Two lines, the first bold, the second bold or regular.
  void Header(const char* first, const char* second, bool secondBold) {
    auto* column = new Layout::CGroupLayoutCell(-1, -1, 0, 0, 0, Layout::kLayoutVertical);
    column->SetFitToContent(true);
    column->AddCell(LabelCell(first, bold), Aligned(kCentre, kCentre), 1);
    column->AddCell(LabelCell(second, secondBold ? bold : regular), Aligned(kCentre, kCentre), 1);
    Add(column, kCentre, kTop);
  }
  // Moves the control into m_widgets, so the raw pointers held by the layout cell and the global
  // link stay valid until OnDestroy(). The control is created hidden inside the content widget,
  // which must therefore exist already, and is shown at the end of OnCreate().
  template <class T>
  T* Widget(std::unique_ptr<T> widget, Core::C2DSize size) {
    T* raw = widget.get();
    raw->Show(false);
    raw->CreateOwnedByWidget(pane.m_content.get());
    pane.m_widgets.push_back(std::move(widget));
    Add(SizedCell(raw, size));
    pane.LinkToUseGlobal(raw);
    return raw;
  }
  void CheckBox(ICaptureParam* value, const char* text = nullptr, bool button = false,
                Core::C2DSize size = {16, 16}) {
    auto box = std::make_unique<CGUISysParamCheckBox>(value);
    if (text) box->SetText(text);
    box->SetButtonStyle(button);
    Widget(std::move(box), size);
  }
  void NumberBox(ICaptureParam* value) {
    auto box = std::make_unique<CGUISysParamTextEditBox>(value);
    // Channel and CC are whole numbers held as doubles: 7.0 is shown as "7".
    box->GetControl().GetConverter().m_valueToText.SetFormat("%.0f");
    box->GetControl().GetConverter().SetTextFormat("{value}");
    box->GetControl().Update();
    Widget(std::move(box), {30, 20});
  }
  void CurveList(ICaptureParam* value) {
    auto list = std::make_unique<CGUISysParamDropDownList>(value, false);
    list->SetFont(*regular);
    // The position in the list is the curve code, so the names must come in the order of this
    // page's direction.
    list->SetItems(ResponseCurveNames(pane.m_output));
    Widget(std::move(list), {72, 22});
  }
  void RangeText(ICaptureParam* value) {
    auto* text = NewRangeText(value, *regular);
    // A light widget is a child of the light root instead of an entry in m_widgets, so the final
    // loop that shows the native controls does not touch it.
    root->AddChild(text, 1, nullptr);
    Add(new GUI::CLightWidgetLayoutCell(text, 0, 0, 0, Layout::kLayoutHorizontal));
    pane.LinkToUseGlobal(text);
  }
};

CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage* lastMessage,
                                         std::vector<const IConstCaptureParam*> parameters,
                                         std::vector<IMIDICCSetting*> settings,
                                         Core::TIValue<bool>* useGlobal)
    : m_lastMessage(lastMessage),
      m_parameters(std::move(parameters)),
      m_settings(std::move(settings)),
      m_useGlobal(useGlobal) {
  SetHorizontalStep(5);
  SetVerticalStep(20);
}

CMIDICCSettingsPane::~CMIDICCSettingsPane() { OnDestroy(); }

// May be called again for a new window: the earlier build is removed first. If the window cannot
// be created, the page stays empty.
bool CMIDICCSettingsPane::CreateOwnedByWidget(GUI::IObject* parent) {
  OnDestroy();
  if (!CScrollablePane::CreateOwnedByWidget(parent)) return false;
  OnCreate();
  return true;
}

// Without a global switch the link is null and the control is left as it is. AddTopRows() must run
// before the rows are built, or their controls would be passed over here in the same way.
void CMIDICCSettingsPane::LinkToUseGlobal(Core::IEnable* control) {
  if (m_useGlobalLink) m_useGlobalLink->AddTarget(m_values.WrapEnable(control));
}

// m_multipleLinks owns the link; pointers kept elsewhere are borrowed until OnDestroy(). True is
// for links whose targets must take the source's state when joined, as with enabling. False is for
// links that must not overwrite values while the page is being built, as with the "All" row.
CMultipleCaptureParamLink* CMIDICCSettingsPane::NewLink(bool updateOnAdd) {
  m_multipleLinks.push_back(std::make_unique<CMultipleCaptureParamLink>());
  CMultipleCaptureParamLink* link = m_multipleLinks.back().get();
  link->m_triggerOnModify = !updateOnAdd;
  link->Enable(true);
  return link;
}

// Reads m_output and m_sendMIDI, so both have to be set before the window is created.
void CMIDICCSettingsPane::OnCreate() {
  const double channelMin = m_output ? 1 : 0;
  // The empty setters make the two message values read-only: the page follows the last message and
  // cannot change it.
  m_messageChannel = m_values.Keep(MakeValueWrapper<IConstMIDICCMessage, int>(
      m_lastMessage, &IConstMIDICCMessage::GetChannel, [](IConstMIDICCMessage&, int) {},
      &m_lastMessage->GetChangedEvents(), IntegerInfo(channelMin, 16, channelMin)));
  m_messageNumber = m_values.Keep(MakeValueWrapper<IConstMIDICCMessage, int>(
      m_lastMessage, &IConstMIDICCMessage::GetNumber, [](IConstMIDICCMessage&, int) {},
      &m_lastMessage->GetChangedEvents(), IntegerInfo(0, 127, 0)));
  m_learnGroup = NewLink(false);
  // The group's result is 0 whatever the learn values hold, so switching Learn on in one row
  // switches it off in the others.
  m_learnGroup->SetMuxFunction(&AlwaysZero);

  auto* root = new GUI::LightWidgets::CGraphicsLightWidget(
      new Graphics::CColorDrawer(GUI::Widgets::Palette::Face, true), true);
  m_content = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  m_content->CreateOwnedByWidget(this);
  auto* column = new GUI::CLightWidgetLayoutCell(root, 15, 5, 15, Layout::kLayoutVertical);
  m_layout.reset(column);
  column->SetFitToContent(true);
  // Sizes are given at scale one; the native controls draw at the display scale.
  column->SetScaling(Graphics::GetDisplayScale());

  m_fonts.emplace_back(GUI::Widgets::GetScaledDefaultFont().Clone());
  m_fonts.emplace_back(GUI::Widgets::GetScaledDefaultFont().Clone());
  // The weight is set before the next clone is taken, so font 2 starts out bold and only needs the
  // italic.
  m_fonts[1]->GetDescription().SetWeight(700);
  m_fonts.emplace_back(m_fonts[1]->Clone());
  m_fonts[2]->GetDescription().SetItalic(true);
  auto* table = new Layout::CTableLayoutCell(-1, -1, 0, 0, 10, 5);
  table->SetFitToContent(true);
  CCells cells{*this, table, root, m_fonts[0].get(), m_fonts[1].get(), m_fonts[2].get()};
  // Comes before the header and the rows because it creates m_useGlobalLink, which their controls
  // join as they are made.
  AddTopRows(*column);
  column->AddCell(table, CLayoutOptions(), 1);
  BuildHeader(cells);
  BuildAllRow(cells);
  // Setting i belongs to parameter i; with 10 parameters and 8 settings, 8 rows are built.
  for (std::size_t i = 0; i < m_settings.size() && i < m_parameters.size(); ++i) BuildRow(cells, i);

  // The rows must all be in place by now, since the content takes its size from the root once the
  // layout is done.
  column->SetLayoutDone(true, true);
  m_content->SetSize(root->GetContentGraphics()->GetSize());
  SetContent(m_content.get(), 0);
  ShowHorizontalScrollBar(true);
  ShowVerticalScrollBar(true);
  // Shown only now, so no control appears before it has its place.
  for (auto& widget : m_widgets) widget->Show(true);
}

// "Use global setting" and, on the input page, the send-MIDI row.
void CMIDICCSettingsPane::AddTopRows(Layout::IGroupLayoutCell& column) {
  CCells top{*this,           nullptr, m_content->GetRootLightWidget(), m_fonts[0].get(), m_fonts[1].get(),
             m_fonts[2].get()};
  // Returns a borrowed pointer, as the box itself moves to m_widgets. The box is not joined to the
  // global link here: the global switch would otherwise disable itself and could not be turned off
  // again.
  auto addRow = [&](ICaptureParam* value, const char* text) {
    auto* row = new Layout::CGroupLayoutCell(-1, -1, 0, 0, 5, Layout::kLayoutHorizontal);
    row->SetFitToContent(true);
    auto box = std::make_unique<CGUISysParamCheckBox>(value);
    box->Show(false);
    box->CreateOwnedByWidget(m_content.get());
    row->AddCell(SizedCell(box.get(), {16, 16}), CLayoutOptions(), 1);
    row->AddCell(top.LabelCell(text, m_fonts[0].get()), CLayoutOptions(), 1);
    column.AddCell(row, Aligned(kLeft, kCentre), 1);
    GUI::IWidget* raw = box.get();
    m_widgets.push_back(std::move(box));
    return raw;
  };
  if (m_useGlobal) {
    ICaptureParam* useGlobal = m_values.WrapBool(m_useGlobal);
    addRow(useGlobal, "Use global setting");
    m_useGlobalLink = NewLink(true);
    // Reversed, so a switch value of 1 disables the targets and 0 enables them.
    m_useGlobalLink->SetReverse(true);
    m_useGlobalLink->AddSource(useGlobal);
  }
  if (!m_output && m_sendMIDI) {
    LinkToUseGlobal(addRow(m_values.WrapBool(m_sendMIDI), "Send MIDI events when parameters values change"));
  }
}

// The cells must match those of BuildAllRow() and BuildRow() one for one: 11 columns on the input
// page, 12 on the output page, where "Autom." is added.
void CMIDICCSettingsPane::BuildHeader(CCells& cells) {
  cells.Row();
  cells.Add(cells.LabelCell("Parameter Name", cells.bold), kCentre, kTop);
  cells.Empty();
  if (m_output) cells.Header("Enable", "Autom.", true);
  cells.Header("Enable", "MIDI", true);
  cells.Header("Channel", m_output ? "(1-16)" : "(0-16)", false);
  cells.Header("CC", "(0-127)", false);
  // These stand over the Learn button and the two spacer cells that follow it.
  for (int i = 0; i < 3; ++i) cells.Empty();
  cells.Header("Control", "Response", true);
  cells.Header("Control", "Min", true);
  cells.Header("Control", "Max", true);
}

// Every "All" control writes its column into every row only when it is changed.
void CMIDICCSettingsPane::BuildAllRow(CCells& cells) {
  cells.Row();
  // The row started just before gets no cells and stays as a gap under the header.
  cells.Row();
  cells.Add(cells.LabelCell("All Parameters ", cells.boldItalic), kLeft);
  cells.Empty();
  auto allValue = [&](const CParamInfo& info, ICaptureParam** kept) {
    *kept = m_values.NewParam(info);
    // The position in m_allLinks is what BuildRow() uses to find a column's link, so this row has
    // to be built first and in the same column order.
    m_allLinks.push_back(NewLink(false));
    m_allLinks.back()->AddSource(*kept);
    return *kept;
  };
  if (m_output) cells.CheckBox(allValue(BooleanInfo(), &m_all.automation));
  cells.CheckBox(allValue(BooleanInfo(), &m_all.midi));
  const double channelMin = m_output ? 1 : 0;
  cells.NumberBox(allValue(IntegerInfo(channelMin, 16, channelMin), &m_all.channel));
  // Skips CC, Learn and the two spacers, which have no "All" control. Min and Max have none
  // either, and the row simply ends before them.
  for (int i = 0; i < 4; ++i) cells.Empty();
  cells.CurveList(allValue(IntegerInfo(0, 12, 6), &m_all.curve));
  // This row stays without cells too, because BuildRow() begins by adding its own.
  cells.table->AddRow({-1.0, 5, 0.0});
}

void CMIDICCSettingsPane::BuildRow(CCells& cells, std::size_t index) {
  IMIDICCSetting* setting = m_settings[index];
  const IConstCaptureParam& parameter = *m_parameters[index];
  // The row's wrappers share this one event source, so a change announced by the setting reaches
  // the controls of all its fields.
  Core::IEventProvider* changed = &setting->GetChangedEvents();
  auto wrapBool = [&](bool (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(bool)) {
    return m_values.Keep(MakeValueWrapper<IMIDICCSetting, bool>(setting, get, set, changed, BooleanInfo()));
  };
  auto wrapInt = [&](int (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(int),
                     const CParamInfo& info) {
    return m_values.Keep(MakeValueWrapper<IMIDICCSetting, int>(setting, get, set, changed, info));
  };
  auto joinAll = [&](std::size_t link, ICaptureParam* target) { m_allLinks[link]->AddTarget(target); };
  // Counts only the columns that have an "All" link. MIDI, channel and curve are 0, 1 and 2 on the
  // input page, but 1, 2 and 3 on the output page, where automation takes 0. A new joined column
  // must be added at the same place in both methods.
  std::size_t allLink = 0;

  cells.Row();
  cells.Add(cells.LabelCell(parameter.GetInfo().GetName(), cells.regular), kLeft);
  cells.Empty();
  if (m_output) {
    ICaptureParam* automation =
        wrapBool(&IMIDICCSetting::IsAutomationEnabled, &IMIDICCSetting::SetAutomationEnabled);
    joinAll(allLink++, automation);
    cells.CheckBox(automation);
  }
  ICaptureParam* midi = wrapBool(&IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled);
  joinAll(allLink++, midi);
  cells.CheckBox(midi);
  const double channelMin = m_output ? 1 : 0;
  ICaptureParam* channel = wrapInt(&IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
                                   IntegerInfo(channelMin, 16, channelMin));
  joinAll(allLink++, channel);
  cells.NumberBox(channel);
  ICaptureParam* number =
      wrapInt(&IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, IntegerInfo(0, 127, 65));
  cells.NumberBox(number);
  BuildLearn(cells, setting, channel, number);
  cells.Empty();
  cells.Empty();
  ICaptureParam* curve = wrapInt(&IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, IntegerInfo(0, 12, 6));
  joinAll(allLink++, curve);
  cells.CurveList(curve);

  auto range = [&](double (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(double),
                   const char* prefix, bool isMin) {
    CParamInfo info = RangeEndInfo(parameter.GetInfo(), isMin);
    // For a parameter named "Cutoff" the two values are called "Min Cutoff" and "Max Cutoff".
    info.SetName((std::string(prefix) + parameter.GetInfo().GetName()).c_str());
    cells.RangeText(
        m_values.Keep(MakeValueWrapper<IMIDICCSetting, double>(setting, get, set, changed, info)));
  };
  range(&IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, "Min ", true);
  range(&IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, "Max ", false);
}

// Learn on enables the row's two links from the last message, which copy it at once (once
// there is one) and then follow it; the learn group keeps one row learning at a time.
void CMIDICCSettingsPane::BuildLearn(CCells& cells, IMIDICCSetting*, ICaptureParam* channel,
                                     ICaptureParam* number) {
  ICaptureParam* learn = m_values.NewParam(BooleanInfo());
  m_learnValues.push_back(learn);
  cells.CheckBox(learn, "Learn", true, {60, 25});
  CMultipleCaptureParamLink* enabler = NewLink(true);
  for (auto [source, target] : {std::pair{m_messageChannel, channel}, std::pair{m_messageNumber, number}}) {
    m_learnLinks.push_back(std::make_unique<CCaptureParamLink>(source, target));
    // Switched off before the enabler is connected, so that building the page does not tie the row
    // to the last message.
    m_learnLinks.back()->Enable(false);
    // The switch keeps a reference to the link object, which stays in place when m_learnLinks
    // grows, because the vector holds only pointers.
    auto* learnSwitch = m_values.Keep(std::make_unique<CLearnSwitch>(*m_learnLinks.back(), *m_lastMessage));
    enabler->AddTarget(m_values.WrapEnable(learnSwitch));
  }
  // From here on Learn drives both switches. If the last message has channel 3 and number 74,
  // turning Learn on writes 3 and 74 into this row's setting.
  enabler->AddSource(learn);
  // Learn is a source so that the group notices it being switched on, and a target so that another
  // row can switch it off.
  m_learnGroup->AddSource(learn);
  m_learnGroup->AddTarget(learn);
}

// Also runs from the destructor and before each build, so it must work when nothing has been
// built. Links are disconnected first, so that none passes on a change while its ends are being
// destroyed.
void CMIDICCSettingsPane::OnDestroy() {
  for (auto& link : m_learnLinks) link->Disconnect();
  for (auto& link : m_multipleLinks) link->Disconnect();
  m_learnLinks.clear();
  m_multipleLinks.clear();
  // These pointers and m_allLinks refer to links just destroyed with m_multipleLinks.
  // LinkToUseGlobal() tests this one for null, so a stale value would be used in the next build.
  m_useGlobalLink = nullptr;
  m_learnGroup = nullptr;
  m_allLinks.clear();
  m_layout.reset();
  m_widgets.clear();
  // The scroll pane has to let go of the content before it is deleted.
  if (m_content) SetContent(nullptr, 0);
  m_content.reset();
  // The values go after the links and widgets that were given pointers to them.
  m_values.Clear();
  // Must be emptied, since OnCreate() appends its fonts and then picks them by the indexes 0 to 2.
  m_fonts.clear();
  m_learnValues.clear();
  m_all = {};
}

}  // namespace Wexel::Audio::Plugin
