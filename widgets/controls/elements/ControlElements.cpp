/*
 * Builds the parameter controls and the group box of a skin from their element attributes, and
 * registers the creators under their element names. A creator opens the element's scope, allocates
 * the widget, configures and, for a parameter control, binds it, then hands it to the handler for
 * placement. Failures do not stop a creator: results are gathered in a flag while the later steps
 * still run, so the widget is placed even when an earlier step failed. Image controls need their
 * pictures loaded and measured before placement, because their size comes from them, while the
 * invisible ones take it from "width" and "height". The creators keep no state between calls and
 * share only the attribute readers and the static table.
 */
#include "widgets/controls/elements/ControlElements.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/skinui/elements/SharedExposures.h"
#include "gui/graphics/images/ImageGraphics.h"
#include "gui/layout/BaseGroupLayoutCell.h"
#include "widgets/controls/elements/ControlElementReaders.h"
#include "widgets/controls/images/ImageButtons.h"
#include "widgets/controls/images/ImageGroupBox.h"
#include "widgets/controls/images/ImageMeters.h"
#include "widgets/controls/images/ImageParamKnob.h"
#include "widgets/controls/images/ImageParamMenuButton.h"
#include "widgets/controls/images/ImageSlider.h"
#include "widgets/controls/images/InvisibleControls.h"

namespace Wexel::DataModel::GUIWidgets {

using AppEngine::CSkinModelFactory;
using AppEngine::CSkinUIElementsHandler;
using AppEngine::IntOr;
using H = CSkinUIElementsHandler;
using A = ElementAttributes;

namespace {

using namespace ElementReaders;

// Shows the pattern that the other parameter controls vary: bind, read the settings, load the
// pictures, measure them, expose the pushed state, place.
bool CreateImageKnob(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* knob = new CGUIImageParamKnob(nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  ReadFineEditDialog(a, knob->GetMouseControl(), knob->GetKeyboardControl());
  BindParamControl(h, knob->GetBinding(), a, "param_id", "");
  // Without "images_count" the strip is taken to hold 2 pictures.
  knob->GetKnobGraphics().SetImagesCount(IntOr(a.GetAttribute("images_count"), 2), h.GetMessageLog());
  bool ok = ReadParamControlAttributes(h, knob->GetBinding(), a, "");
  // The call comes before "&& ok" on purpose: with the operands swapped, a failure of the line
  // above would skip the default keys altogether. The later steps that gather into ok follow the
  // same order.
  ok = ExposeDefaultKeys(h, *knob, a) && ok;
  // An absent "pixel_range" reads as -1 and leaves the widget's own range in place; a given one is
  // converted to device pixels first.
  ReadPixelRange(h, a, *knob);
  ReadWheelAndReset(a, knob->GetMouseControl());
  knob->SetDragOrientation(Horizontal(a, "orientation"));
  // Only the exact word "horizontal" gives 0. An absent attribute or another word gives 1.
  knob->GetKnobGraphics().SetStripOrientation(Horizontal(a, "image_orientation") ? 0 : 1);
  ReadStateImages(h, a, "image", SinkInto(knob->GetKnobGraphics()));
  // Measures the strip from the pictures just loaded. PlaceImageControl asks the widget for its
  // size, so this cannot move below it.
  knob->GetKnobGraphics().UpdateSize();
  ok = ExposePushed(h, knob->GetState(), a) && ok;
  return PlaceImageControl(h, knob, a) && ok;
}

// Follows CreateImageKnob without the strip. With nothing drawn there is nothing to measure, so
// the size comes from the attributes.
bool CreateInvisibleKnob(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* knob = new CGUIInvisibleParamKnob(nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  ReadFineEditDialog(a, knob->GetMouseControl(), knob->GetKeyboardControl());
  BindParamControl(h, knob->GetBinding(), a, "param_id", "");
  bool ok = ReadParamControlAttributes(h, knob->GetBinding(), a, "");
  ok = ExposeDefaultKeys(h, *knob, a) && ok;
  ReadPixelRange(h, a, *knob);
  // The last argument reverses the wheel when "reverse_mouse_wheel" is absent. Once the attribute
  // is given, only "true" reverses it: "false" does not, and neither does "yes".
  ReadWheelAndReset(a, knob->GetMouseControl(), true);
  // Invisible controls drag along x unless the skin gives another orientation.
  knob->SetOrientation(WordOr(a, "orientation", "horizontal", true));
  ok = ExposePushed(h, knob->GetState(), a) && ok;
  // With "width" 120 and no "height", the width is 120 in skin units and fixed, while the height
  // goes in as 0 and is marked automatic.
  return PlaceInvisibleControl(h, knob, a) && ok;
}

bool CreateInvisibleSlider(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* slider =
      new CGUIInvisibleParamLinearSlider(nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  ReadFineEditDialog(a, slider->GetMouseControl(), slider->GetKeyboardControl());
  BindParamControl(h, slider->GetBinding(), a, "param_id", "");
  // An absent "orientation" counts as horizontal here, whereas the image slider is horizontal only
  // when the word is written out.
  slider->SetOrientation(WordOr(a, "orientation", "horizontal", true));
  ReadWheelAndReset(a, slider->GetMouseControl(), true);
  bool ok = ReadParamControlAttributes(h, slider->GetBinding(), a, "");
  ok = ExposeDefaultKeys(h, *slider, a) && ok;
  ReadPixelRange(h, a, *slider);
  ok = ExposePushed(h, slider->GetState(), a) && ok;
  return PlaceInvisibleControl(h, slider, a) && ok;
}

bool CreateImageButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* button = new CGUIImageParamButton();
  BindParamControl(h, button->GetBinding(), a, "param_id", "");
  // One graphics object receives the picture count, the orientation and the pictures, and is then
  // measured, so all of these have to be done by the time of PlaceImageControl.
  CParamKnobGraphics& strip = button->GetKnobGraphics();
  strip.SetImagesCount(IntOr(a.GetAttribute("images_count"), 2), h.GetMessageLog());
  strip.SetStripOrientation(Horizontal(a, "image_orientation") ? 0 : 1);
  bool ok = ReadLoop(h, *button, a);
  // Of the mouse settings only the reset modifier is read for this button: "ctrl" selects Ctrl,
  // and an absent or different value selects Alt.
  button->GetUserControl().SetResetModifierKey(ResetModifier(a));
  ok = ReadParamControlAttributes(h, button->GetBinding(), a, "") && ok;
  ok = ExposeDefaultKeys(h, *button, a) && ok;
  ReadStateImages(h, a, "image", SinkInto(strip));
  strip.UpdateSize();
  ok = ExposePushed(h, button->GetState(), a) && ok;
  return PlaceImageControl(h, button, a) && ok;
}

// Binding, loop setting, attributes, keys and pushed state go as in CreateImageButton, but no
// strip is filled and the size comes from "width" and "height".
bool CreateInvisibleButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* button = new CGUIInvisibleParamButton();
  BindParamControl(h, button->GetBinding(), a, "param_id", "");
  bool ok = ReadLoop(h, *button, a);
  ok = ReadParamControlAttributes(h, button->GetBinding(), a, "") && ok;
  ok = ExposeDefaultKeys(h, *button, a) && ok;
  ok = ExposePushed(h, button->GetState(), a) && ok;
  return PlaceInvisibleControl(h, button, a) && ok;
}

bool CreateImageToggleSwitch(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* toggle = new CGUIImageParamToggleSwitch();
  // The control's attributes are read ahead of BindParamControl here, the reverse of the knobs,
  // sliders and buttons. The invisible toggle and the menu buttons use this order too.
  bool ok = ReadParamControlAttributes(h, toggle->GetBinding(), a, "");
  ok = ExposeDefaultKeys(h, *toggle, a) && ok;
  BindParamControl(h, toggle->GetBinding(), a, "param_id", "");
  ReadStateImages(h, a, "image", SinkInto(toggle->GetImageGraphics()));
  toggle->GetImageGraphics().UpdateSize();
  ok = ExposePushed(h, toggle->GetState(), a) && ok;
  return PlaceImageControl(h, toggle, a) && ok;
}

bool CreateInvisibleToggleSwitch(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* toggle = new CGUIInvisibleParamToggleSwitch();
  bool ok = ReadParamControlAttributes(h, toggle->GetBinding(), a, "");
  ok = ExposeDefaultKeys(h, *toggle, a) && ok;
  BindParamControl(h, toggle->GetBinding(), a, "param_id", "");
  ok = ExposePushed(h, toggle->GetState(), a) && ok;
  return PlaceInvisibleControl(h, toggle, a) && ok;
}

// A meter is bound as a viewer, not as a control, so it has no default keys, wheel settings or
// pushed state to read.
bool CreateImageMeter(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* meter = new CGUIImageParamMeter();
  // A meter takes the mouse only when the skin says so (or drags from it).
  meter->SetMouseSensitive(false);
  BindParamViewer(h, meter->GetViewer(), a, "param_id", "");
  CGUIImageParamMeterGraphics& strip = meter->GetMeterGraphics();
  strip.SetImagesCount(IntOr(a.GetAttribute("images_count"), 2), h.GetMessageLog());
  // Vertical is the default: an absent "image_orientation" fails the comparison and the negation
  // makes it true.
  strip.SetVertical(!Horizontal(a, "image_orientation"));
  const bool ok = ReadMeterAttributes(h.GetModelFactory(), meter->GetViewer(), a);
  // The sink refers to the meter's catalogue and does not copy it, so the pictures land directly
  // in the strip that is measured below.
  const StateImageSink sink = SinkInto(strip.GetCatalog());
  // Two states only: the picture without a suffix goes to slot 1 and the "_disabled" one to slot
  // 0.
  ReadStateImage(h, a, "image", "", 1, sink);
  ReadStateImage(h, a, "image", "_disabled", 0, sink);
  strip.UpdateSize();
  return PlaceImageControl(h, meter, a) && ok;
}

// A scaled pixel count, -1 kept as "the middle of the image".
int ScaledOrUnset(H& h, const A& a, const char* name) {
  // The -1 is recognised before scaling, so it reaches the graphics unchanged at whatever pixel
  // scale. A skin that writes -1 itself gets the same result as one that omits the attribute.
  const int value = IntOr(a.GetAttribute(name), -1);
  return value == -1 ? -1 : H::ToDevicePixels(value, h.GetPixelScale());
}

// Margins, the pictures of the track, its selected part and the thumb per state, then
// the extent of the whole drawing.
void ReadTrackAndThumb(H& h, const A& a, CLinearMeterGraphicsBase& g,
                       const std::vector<std::pair<int, const char*>>& states) {
  const double scale = h.GetPixelScale();
  // A negative margin would widen the slider past its track: none is kept.
  g.GetTrack().SetMarginBefore(
      H::ToDevicePixels(std::max(0, IntOr(a.GetAttribute("margin_before"), 0)), scale));
  // Clamped before scaling like the margin before: -5 becomes 0, and an absent attribute is 0 as
  // well.
  g.GetTrack().SetMarginAfter(
      H::ToDevicePixels(std::max(0, IntOr(a.GetAttribute("margin_after"), 0)), scale));
  // One slot number serves the unselected track, the selected track and the thumb, so a state has
  // the same index in all three catalogues. The caller picks the states: four for the slider, two
  // for the linear meter.
  for (const auto& [slot, suffix] : states) {
    ReadStateImage(h, a, "image", suffix, slot, SinkInto(g.GetTrack().GetUnselectedCatalog()));
    ReadStateImage(h, a, "image_selected", suffix, slot, SinkInto(g.GetTrack().GetSelectedCatalog()));
    ReadStateImage(h, a, "thumb_image", suffix, slot, SinkInto(g.GetThumb().GetCatalog()));
  }
  // Track and thumb are each fitted to their pictures first, as the extent is computed from the
  // fitted drawing. The size stored last is what PlaceLinearControl reads back through GetSize().
  g.GetTrack().FitToImages();
  g.GetThumb().FitToImages();
  g.SetSize(g.ComputeExtent());
}

// The drawing's extent, or a given "width" or "height" in its place, fixed.
bool PlaceLinearControl(H& h, GUI::ILightWidget* widget, Graphics::I2DGraphics& drawing, const A& a) {
  const double scale = h.GetPixelScale();
  const Core::C2DSize extent = drawing.GetSize();
  const int width = IntOr(a.GetAttribute("width"), -1);
  const int height = IntOr(a.GetAttribute("height"), -1);
  // Each dimension falls back on its own. At scale 2, with an extent of 300 by 40 device pixels
  // and "width" 100, the skin size is 100 by 20 and the control is placed at 200 by 40.
  const int skinWidth = width != -1 ? width : H::ToSkinPixels(extent.width, scale);
  const int skinHeight = height != -1 ? height : H::ToSkinPixels(extent.height, scale);
  return h.PlaceLightWidget(
      widget, a, {H::ToDevicePixels(skinWidth, scale), H::ToDevicePixels(skinHeight, scale)}, false, false);
}

bool CreateImageSlider(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* slider = new CSkinLinearParamSlider(nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  ReadWheelAndReset(a, slider->GetMouseControl());
  ReadFineEditDialog(a, slider->GetMouseControl(), slider->GetKeyboardControl());
  BindParamControl(h, slider->GetBinding(), a, "param_id", "");
  // The drawing's own stops; the control's mapping reads the same attribute.
  slider->GetSliderGraphics().SetPositionsCount(IntOr(a.GetAttribute("positions_count"), -1));
  // Set before the pictures are read, so the direction is already known when ReadTrackAndThumb
  // computes the extent.
  slider->SetHorizontal(Horizontal(a, "orientation"));
  bool ok = ExposeDefaultKeys(h, *slider, a);
  ok = ReadParamControlAttributes(h, slider->GetBinding(), a, "") && ok;
  CSkinParamLinearSliderGraphics& g = slider->GetSliderGraphics();
  // Each centre is a pair of horizontal and vertical position, and either may stay -1 by itself.
  // They too are in place before the extent is computed.
  g.SetTrackCentre({ScaledOrUnset(h, a, "h_center"), ScaledOrUnset(h, a, "v_center")});
  g.SetThumbCentre({ScaledOrUnset(h, a, "thumb_h_center"), ScaledOrUnset(h, a, "thumb_v_center")});
  // The normal picture belongs to slot 1, not 0, which is the disabled one. Focus is 2 and hover
  // 3; the order in this list does not matter, the numbers do.
  ReadTrackAndThumb(h, a, g, {{1, ""}, {0, "_disabled"}, {3, "_hover"}, {2, "_focus"}});
  ReadPixelRange(h, a, *slider);
  ok = ExposePushed(h, slider->GetState(), a) && ok;
  return PlaceLinearControl(h, slider, g, a) && ok;
}

bool CreateImageLinearMeter(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* meter = new CGUIImageParamLinearMeter();
  // Switched off before the skin's attributes are read, so this default cannot overwrite what they
  // ask for.
  meter->SetMouseSensitive(false);
  BindParamViewer(h, meter->GetViewer(), a, "param_id", "");
  CGUIImageParamLinearMeterGraphics& g = meter->GetMeterGraphics();
  g.GetTrack().SetHorizontal(Horizontal(a, "orientation"));
  const bool ok = ReadMeterAttributes(h.GetModelFactory(), meter->GetViewer(), a);
  // No hover or focus pictures are read, only the normal and disabled states.
  ReadTrackAndThumb(h, a, g, {{1, ""}, {0, "_disabled"}});
  return PlaceLinearControl(h, meter, g, a) && ok;
}

// What both menu buttons read before their pictures and placement.
template <class TList>
bool ReadMenuButton(H& h, TList& list, const A& a) {
  // Leaves pictures, pushed state and placement to the two creators, which combine the returned
  // flag with their own results.
  bool ok = ReadParamControlAttributes(h, list.GetBinding(), a, "");
  ok = ExposeDefaultKeys(h, list, a) && ok;
  // Sets up, in place, the converter that belongs to the text viewer of the list's drop-down
  // action.
  ok = h.GetModelFactory().ReadTextFormat(list.GetDropDownAction().GetTextViewer().GetConverter(), a, "") &&
       ok;
  // The wheel attributes are read here one by one and not through ReadWheelAndReset, which would
  // also set a reset modifier. The defaults are a reversed wheel and a delay of 200 ms.
  CSkinParamDropDownUserControl& user = list.GetDropDownUserControl();
  user.SetReverseMouseWheel(WordOr(a, "reverse_mouse_wheel", "true", true));
  user.SetEndCaptureDelay(IntOr(a.GetAttribute("mouse_wheel_end_capture_delay_ms"), 200));
  BindParamControl(h, list.GetBinding(), a, "param_id", "");
  return ok;
}

bool CreateImageMenuButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* list =
      new CGUIImageParamDropDownList(nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  bool ok = ReadMenuButton(h, *list, a);
  ReadStateImages(h, a, "image", SinkInto(list->GetImageGraphics()));
  // ReadMenuButton touches no pictures, so the size is known only from here on.
  list->GetImageGraphics().UpdateSize();
  ok = ExposePushed(h, list->GetState(), a) && ok;
  return PlaceImageControl(h, list, a) && ok;
}

bool CreateInvisibleMenuButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* list =
      new CGUIInvisibleParamDropDownList(nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  bool ok = ReadMenuButton(h, *list, a);
  ok = ExposePushed(h, list->GetState(), a) && ok;
  // The area is sized by the skin's "width" and "height"; the drop-down list itself has no part in
  // it.
  return PlaceInvisibleControl(h, list, a) && ok;
}

// A container framed by nine pictures, placed and sized as WIDGET is.
bool CreateImageGroupBox(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* box = new CGUIImageGroupBox();
  CImageGroupBoxGraphics& g = box->GetBoxGraphics();
  // The position in this array is also the part number handed to the graphics: row by row, so
  // "_bottom" is row 2, column 1, hence 2 * 3 + 1 = 7. Reordering the suffixes would put pictures
  // in the wrong places.
  static constexpr const char* kParts[] = {"_top_left",    "_top",    "_top_right",
                                           "_left",        "_center", "_right",
                                           "_bottom_left", "_bottom", "_bottom_right"};
  // SinkInto does not fit here, since the group box stores its pictures through SetPartImage and
  // SetPartAlphaImage. The graphics are captured by reference and belong to the box.
  const StateImageSink sink = [&g](int part, const Graphics::ISharedBitmap& image,
                                   const Graphics::ISharedBitmap* mask, bool alpha) {
    if (alpha) {
      g.SetPartAlphaImage(part, image, mask, 255);
    } else {
      g.SetPartImage(part, image, mask);
    }
  };
  // The bound is the constant of the graphics class, while the suffixes come from the local array
  // of nine. The two must agree, or the loop would miss parts or read past the array.
  for (int part = 0; part < CImageGroupBoxGraphics::kParts; ++part)
    ReadStateImage(h, a, "image", kParts[part], part, sink);
  // Without an affirmed "stretch" the graphics keep the fill mode they were built with.
  if (AppEngine::IsAffirmed(a.GetAttribute("stretch"))) g.SetEdgeFillMode(Graphics::CImageGraphics::kStretch);
  const double scale = h.GetPixelScale();
  const int width = IntOr(a.GetAttribute("width"), -1);
  const int height = IntOr(a.GetAttribute("height"), -1);
  // An absent dimension is -1, which is raised to 0 for the size and passed on as automatic by the
  // flags.
  const bool ok = h.PlaceLightWidget(
      box, a, {H::ToDevicePixels(std::max(width, 0), scale), H::ToDevicePixels(std::max(height, 0), scale)},
      width == -1, height == -1);
  // An automatic dimension is that of what the box holds.
  if (auto* cell = dynamic_cast<Layout::CBaseGroupLayoutCell*>(h.GetCurrentCell())) {
    // With "width" 300 and no "height" the width stays fixed and the height follows the content. A
    // current cell that is not a group cell is left alone.
    cell->SetFitContentWidth(width == -1);
    cell->SetFitContentHeight(height == -1);
  }
  // Placement is the only step here that reports a result, as the box is bound to no parameter.
  return ok;
}

// Stateless, so one set serves every handler of the process.
CElementRow g_controlElements[] = {
    {"IMAGE_PARAM_KNOB", {&CreateImageKnob, kParamIdAttribute}},
    {"INVISIBLE_PARAM_KNOB", {&CreateInvisibleKnob, kParamIdAttribute}},
    {"IMAGE_PARAM_SLIDER", {&CreateImageSlider, kParamIdAttribute}},
    {"INVISIBLE_PARAM_SLIDER", {&CreateInvisibleSlider, kParamIdAttribute}},
    {"IMAGE_PARAM_BUTTON", {&CreateImageButton, kParamIdAttribute}},
    {"INVISIBLE_PARAM_BUTTON", {&CreateInvisibleButton, kParamIdAttribute}},
    {"IMAGE_PARAM_TOGGLE_SWITCH", {&CreateImageToggleSwitch, kParamIdAttribute}},
    {"INVISIBLE_PARAM_TOGGLE_SWITCH", {&CreateInvisibleToggleSwitch, kParamIdAttribute}},
    {"IMAGE_PARAM_MENU_BUTTON", {&CreateImageMenuButton, kParamIdAttribute}},
    {"INVISIBLE_PARAM_MENU_BUTTON", {&CreateInvisibleMenuButton, kParamIdAttribute}},
    {"IMAGE_PARAM_METER", {&CreateImageMeter, kParamIdAttribute}},
    {"IMAGE_PARAM_LINEAR_METER", {&CreateImageLinearMeter, kParamIdAttribute}},
    {"IMAGE_GROUP_BOX", {&CreateImageGroupBox, {}}},
};

}  // namespace

void AddControlElements(CSkinUIElementsHandler& handler) {
  // Passes the address of the element in the static table, so the loop must go by reference and
  // not over copies.
  for (CElementRow& row : g_controlElements) handler.AddCustomElement(row.name, &row.element);
  AddTextElements(handler);
  AddTooltipElements(handler);
  AddPadElements(handler);
  AddActionButtonElements(handler);
  AddSystemControlElements(handler);
}

}  // namespace Wexel::DataModel::GUIWidgets
