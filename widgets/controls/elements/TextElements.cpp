// TEXT and TEXT_FIELD (a fixed text or a model string, read-only or edited in place),
// PARAM_TEXT and PARAM_TEXT_CONTROL (a parameter's text, read-only or dragged, wheeled
// and keyed like a knob), each sized to its text unless the skin gives a size.
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/TextAttributes.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "widgets/controls/elements/ControlElementReaders.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/controls/native/ModelEditBoxes.h"
#include "widgets/controls/text/TextWidgets.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

using namespace ElementReaders;

// A missing attribute and one written as "" count the same.
bool IsAbsentOrEmpty(const char* text) { return !text || !*text; }

// The width and height are the skin's own figures in skin units, with -1 for one that was not
// given. The device size is complete in pixels, with measured values in place of each -1.
struct CTextSize {
  int width, height;
  Core::C2DSize device;
};

// Steps of the text size rule up to the drawer's automatic directions: one line unless
// a width is given, measured at that width, the measured size where none is given.
CTextSize MeasureText(H& h, Graphics::CTextDrawer& drawer, const A& a) {
  const double scale = h.GetPixelScale();
  CTextSize size{IntOr(a.GetAttribute("width"), -1), IntOr(a.GetAttribute("height"), -1), {}};
  // Clearing the word break flag keeps the text on one line when there is no width to wrap at. The
  // changed format stays in the drawer, so drawing follows the same rule as measuring.
  if (size.width == -1) {
    Graphics::CTextFormat format = drawer.GetTextFormat();
    // The complement is computed as an int, and the cast brings it back to the width of the flags.
    format.flags &= static_cast<std::uint8_t>(~Graphics::CTextFormat::kWordBreak);
    drawer.SetTextFormat(format);
  }
  const Core::C2DSize extent =
      drawer.GetTextBoxSize(size.width == -1 ? 0 : H::ToDevicePixels(size.width, scale), nullptr);
  // A measured extent goes through skin units and back to pixels, so given and measured dimensions
  // end in the same conversion. With no width and a height of 20, size.width stays -1, the device
  // width comes from the measured line and the device height from the 20.
  const int width = size.width != -1 ? size.width : H::ToSkinPixels(extent.width, scale);
  const int height = size.height != -1 ? size.height : H::ToSkinPixels(extent.height, scale);
  size.device = {H::ToDevicePixels(width, scale), H::ToDevicePixels(height, scale)};
  return size;
}

// A dimension the skin does not give stays the one the drawer gives itself.
bool PlaceText(H& h, GUI::ILightWidget* widget, const A& a, const CTextSize& size) {
  return h.PlaceLightWidget(widget, a, size.device, size.width == -1, size.height == -1);
}

// The drawing attributes and the size rule that every text shares; a -1 dimension is
// the drawer's own.
bool PlaceSizedText(H& h, GUI::ILightWidget* widget, Graphics::CTextDrawer& drawer, const A& a) {
  // The drawing attributes must be read before measuring, since the extent comes from this same
  // drawer. The result is kept so that a failed attribute still leaves the text measured and
  // placed.
  const bool read = AppEngine::SkinUI::ReadTextAttributes(h, drawer, a);
  const CTextSize size = MeasureText(h, drawer, a);
  drawer.SetAutoSize(size.width == -1, size.height == -1);
  return PlaceText(h, widget, a, size) && read;
}

// A non-empty "string_id" makes a viewer of a model string; otherwise "value" gives a fixed text.
// When both are given, the string wins and "value" is not read.
bool CreateText(H& h, const A& a) {
  h.OpenElementScope(a, false);
  const char* stringId = a.GetAttribute("string_id");
  if (stringId && *stringId) {
    auto* text = new CGUIStringViewer();
    text->SetMouseSensitive(false);
    BindStringViewer(h, text->GetViewer(), a, "string_id", "");
    return PlaceSizedText(h, text, text->GetTextDrawer(), a);
  }
  auto* text = new GUI::LightWidgets::CTextLightWidget(true, false);
  text->SetMouseSensitive(false);
  const char* value = a.GetAttribute("value");
  // The text is set before PlaceSizedText because that measures it. A missing "value" becomes an
  // empty text rather than a null pointer.
  text->GetText().SetValue(value ? value : "");
  return PlaceSizedText(h, text, text->GetDrawer(), a);
}

bool CreateTextField(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* field = new CGUIStringEditableViewer();
  BindStringControl(h, field->GetControl(), a, "string_id", "");
  // Its typing is an edit of the skin.
  h.GetHost().AddCaptureSource(&field->GetControl());
  return PlaceSizedText(h, field, field->GetTextDrawer(), a);
}

// Unlike the other string elements, an edit box is not measured here: ReadEditBoxAttributes gets
// the widget itself and its answer is the element's result.
bool CreateTextEditBox(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* box = new CGUISysStringEditBox();
  BindStringControl(h, box->GetControl(), a, "string_id", "");
  h.GetHost().AddCaptureSource(&box->GetControl());
  return AppEngine::SkinUI::ReadEditBoxAttributes(h, *box, a);
}

bool CreateParamTextEditBox(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* box = new CGUISysParamTextEditBox();
  BindParamTextControl(h, box->GetControl(), a, "param_id", "");
  // Read into a variable first, so that the converter has its format before the box attributes are
  // read and a failure here does not skip them.
  const bool format = h.GetModelFactory().ReadTextFormat(box->GetControl().GetConverter(), a, "");
  return AppEngine::SkinUI::ReadEditBoxAttributes(h, *box, a) && format;
}

bool CreateParamText(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* text = new CGUIParamTextWidget(nullptr, false);
  text->SetMouseSensitive(false);
  BindParamTextViewer(h, text->GetViewer(), a, "param_id", "");
  Graphics::CTextDrawer& drawer = text->GetTextDrawer();
  AppEngine::SkinUI::ReadTextAttributes(h, drawer, a);
  const bool ok = h.GetModelFactory().ReadTextFormat(text->GetViewer().GetConverter(), a, "");
  const CTextSize size = MeasureText(h, drawer, a);
  // Goes by the attribute's text, not by size.width == -1 as PlaceSizedText does, so only a
  // missing or empty attribute turns the automatic size on.
  drawer.SetAutoSize(IsAbsentOrEmpty(a.GetAttribute("width")), IsAbsentOrEmpty(a.GetAttribute("height")));
  return PlaceText(h, text, a, size) && ok;
}

// Normal, then disabled and hover from the current colour, focus from hover, pushed from
// focus.
void ReadStateColors(H& h, CGUIParamTextControl& control, const A& a) {
  const std::uint32_t current = h.GetCurrentTextColor();
  // Captures by reference, which is fine because the lambda is used only inside this function.
  auto read = [&](const char* name, std::uint32_t fallback) {
    return AppEngine::SkinUI::ReadColor(a.GetAttribute(name), fallback);
  };
  // The order of these four reads matters, as each fallback must already be known. If only
  // "text_color_hover" is given, hover, focus and pushed all take it, while normal and disabled
  // keep the current colour.
  const std::uint32_t disabled = read("text_color_disabled", current);
  const std::uint32_t hover = read("text_color_hover", current);
  const std::uint32_t focus = read("text_color_focus", hover);
  const std::uint32_t pushed = read("text_color_pushed", focus);
  // The slots are the control's state numbers: 0 disabled, 1 normal, 2 focus, 3 hover, 4 pushed.
  // Every slot is written, so no state keeps a colour from the constructor.
  const std::pair<int, std::uint32_t> colors[] = {
      {1, current}, {0, disabled}, {3, hover}, {2, focus}, {4, pushed}};
  for (const auto& [slot, color] : colors) control.SetStateColor(slot, AppEngine::SkinUI::ToRGB(color));
}

// The parameter is bound twice from the same "param_id": once to the binding that the control
// attributes are read into, once to the viewer that supplies the text. The element succeeds only
// if the text format, the control attributes and the placement all do.
bool CreateParamTextControl(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* control = new CGUIParamTextControl(nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  ReadFineEditDialog(a, control->GetMouseControl(), control->GetKeyboardControl());
  BindParamControl(h, control->GetBinding(), a, "param_id", "");
  BindParamTextViewer(h, control->GetViewer(), a, "param_id", "");
  Graphics::CTextDrawer& drawer = control->GetTextGraphics().GetTextDrawer();
  AppEngine::SkinUI::ReadTextAttributes(h, drawer, a);
  bool ok = h.GetModelFactory().ReadTextFormat(control->GetViewer().GetConverter(), a, "");
  ReadWheelAndReset(a, control->GetMouseControl());
  // Measured only after the text attributes and the format are read, since the drawer's settings
  // decide the extent.
  const CTextSize size = MeasureText(h, drawer, a);
  drawer.SetAutoSize(size.width == -1, size.height == -1);
  ReadStateColors(h, *control, a);
  ReadPixelRange(h, a, *control);
  control->SetDragOrientation(Horizontal(a, "orientation"));
  // The reader stands left of && so that a failed text format does not keep the control's
  // attributes from being read.
  ok = ReadParamControlAttributes(h, control->GetBinding(), a, "") && ok;
  return PlaceText(h, control, a, size) && ok;
}

// Defined above the table because the rows for the string elements are built from it, and
// initialisation follows the order of definition.
const std::vector<const char*> kStringId{"string_id"};

CElementRow g_textElements[] = {
    {"TEXT", {&CreateText, kStringId}},
    {"TEXT_FIELD", {&CreateTextField, kStringId}},
    {"TEXT_EDIT_BOX", {&CreateTextEditBox, kStringId}},
    {"PARAM_TEXT_EDIT_BOX", {&CreateParamTextEditBox, kParamIdAttribute}},
    {"PARAM_TEXT", {&CreateParamText, kParamIdAttribute}},
    {"PARAM_TEXT_CONTROL", {&CreateParamTextControl, kParamIdAttribute}},
};

}  // namespace

void AddTextElements(AppEngine::CSkinUIElementsHandler& handler) {
  // By reference, since the handler receives the address of the table's own element.
  for (CElementRow& row : g_textElements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
