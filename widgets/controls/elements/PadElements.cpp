// XYZ_PARAM_CLICK_PAD, XYZ_IMAGE_PARAM_JOYSTICK and XYZ_PARAM_SCRATCH_PAD: one
// parameter per axis of the pointer's movement over the pad, z on the wheel.
#include <climits>

#include "widgets/controls/elements/ControlElementReaders.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/controls/images/ImageJoystick.h"
#include "widgets/controls/images/ScratchPad.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

using namespace ElementReaders;

// The index is the axis number used throughout: 0 is x, 1 is y, 2 is z. Axis() and the accessor
// tables of ReadScratchRange rely on the same order.
constexpr const char* kAxes[] = {"x_", "y_", "z_"};

template <class TPad>
Controls::CParamControl& Axis(TPad& pad, int axis) {
  // Any index other than 0 or 1 yields z, so callers have to stay within 0 to 2.
  return axis == 0 ? pad.GetX() : axis == 1 ? pad.GetY() : pad.GetZ();
}

bool HasAxis(const A& a, const char* prefix) { return PrefixedAttribute(a, prefix, "param_id") != nullptr; }

// Present axes are bound and may be switched off by "<axis>enabled"; absent ones are
// disabled, and without z the fine-edit dialog (which edits z) goes.
template <class TPad>
bool BindAxes(H& h, TPad& pad, const A& a) {
  // Failures are gathered over the three axes, so one that cannot be exposed does not keep the
  // next from being bound.
  bool ok = true;
  for (int axis = 0; axis < 3; ++axis) {
    Controls::CParamControl& control = Axis(pad, axis);
    if (HasAxis(a, kAxes[axis])) {
      BindParamControl(h, control, a, "param_id", kAxes[axis]);
      ok = h.GetModelFactory().ExposeEnabledParam(control, a, kAxes[axis], a.GetAttribute("id")) && ok;
    } else {
      control.Enable(false);
    }
  }
  // The mouse and the keyboard control each hold their own fine-edit flag, so both have to be
  // cleared.
  if (!HasAxis(a, "z_")) {
    pad.GetMouseControl().SetFineEditEnabled(false);
    pad.GetKeyboardControl().SetFineEditEnabled(false);
  }
  return ok;
}

void WarnUnconnected(H& h, const A& a) {
  // One connected axis is enough to stay silent. With none the skin gets a warning only: the pad
  // is still created and its result is not affected.
  if (HasAxis(a, "x_") || HasAxis(a, "y_") || HasAxis(a, "z_")) return;
  h.Warning("Line " + std::to_string(h.GetParser().GetCurrentLine()) +
            ", not connected to any parameter (x, y or z)");
}

// The mouse settings, default keys, the warning and the three axes' configuration.
template <class TPad>
bool ReadPadControls(H& h, TPad& pad, const A& a, bool reverseByDefault = false) {
  ReadWheelAndReset(a, pad.GetMouseControl(), reverseByDefault);
  bool ok = ExposeDefaultKeys(h, pad, a);
  WarnUnconnected(h, a);
  // Runs for absent axes as well, since the attributes are read by prefix whether or not a
  // parameter is bound.
  for (int axis = 0; axis < 3; ++axis)
    ok = ReadParamControlAttributes(h, Axis(pad, axis), a, kAxes[axis]) && ok;
  return ok;
}

// "width" and "height", -1 counting as 0 and as automatic.
bool PlacePad(H& h, GUI::CLightWidget* pad, const A& a) {
  const double scale = h.GetPixelScale();
  const int width = IntOr(a.GetAttribute("width"), -1);
  const int height = IntOr(a.GetAttribute("height"), -1);
  const Core::C2DSize size{H::ToDevicePixels(std::max(width, 0), scale),
                           H::ToDevicePixels(std::max(height, 0), scale)};
  // The pad is given its size directly as well as through placement, which PlaceInvisibleControl
  // does not do.
  pad->SetSize(size);
  return h.PlaceLightWidget(pad, a, size, width == -1, height == -1);
}

bool CreateClickPad(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* pad = new CGUIInvisibleParamPad(nullptr, nullptr, nullptr,
                                        h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  bool ok = BindAxes(h, *pad, a);
  // The true reverses the wheel by default, as for the invisible controls; the joystick and the
  // scratch pad leave it unreversed.
  ok = ReadPadControls(h, *pad, a, true) && ok;
  ok = ExposePushed(h, pad->GetState(), a) && ok;
  return PlacePad(h, pad, a) && ok;
}

bool CreateJoystick(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* stick = new CGUIImageParamJoystick(nullptr, nullptr, nullptr,
                                           h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  bool ok = BindAxes(h, *stick, a);
  ok = ReadPadControls(h, *stick, a) && ok;
  CImageJoystickGraphics& g = stick->GetJoystickGraphics();
  ReadStateImages(h, a, "thumb_image", SinkInto(g));
  const double scale = h.GetPixelScale();
  // "margin" is the fallback for both directions. With "margin" 6 and "v_margin" 2 the horizontal
  // margin is 6 and the vertical 2, before scaling; with none of them both are 0.
  const int margin = IntOr(a.GetAttribute("margin"), 0);
  g.SetHorizontalMargin(H::ToDevicePixels(IntOr(a.GetAttribute("h_margin"), margin), scale));
  g.SetVerticalMargin(H::ToDevicePixels(IntOr(a.GetAttribute("v_margin"), margin), scale));
  g.SetThumbSize(IntOr(a.GetAttribute("thumb_width"), -1), IntOr(a.GetAttribute("thumb_height"), -1));
  ok = ExposePushed(h, stick->GetState(), a) && ok;
  return PlacePad(h, stick, a) && ok;
}

// <axis>pixel_range onto the axis and, with an id, id.<axis>pixel_range over it.
bool ReadScratchRange(H& h, CParamScratchPad& pad, const A& a, int axis) {
  using Get = int (CParamScratchPad::*)() const;
  using Set = void (CParamScratchPad::*)(int);
  // Member pointers indexed by axis let one function serve the three differently named getters and
  // setters.
  static constexpr Get kGet[] = {&CParamScratchPad::GetXPixelRange, &CParamScratchPad::GetYPixelRange,
                                 &CParamScratchPad::GetZPixelRange};
  static constexpr Set kSet[] = {&CParamScratchPad::SetXPixelRange, &CParamScratchPad::SetYPixelRange,
                                 &CParamScratchPad::SetZPixelRange};
  const std::string name = std::string(kAxes[axis]) + "pixel_range";
  const int range = IntOr(a.GetAttribute(name.c_str()), -1);
  // An absent range is -1 and leaves the pad's own value, which the getter below then returns.
  if (range != -1) (pad.*kSet[axis])(H::ToDevicePixels(range, h.GetPixelScale()));
  const char* id = a.GetAttribute("id");
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  // Without an id there is no name to expose the setting under, which counts as success because
  // the attribute has already been applied.
  if (!id || !*id) return true;
  const std::string subId = std::string(id) + "." + name;
  // The setting is made only when its name is required. For an id of "pad1" and axis 1 that name
  // is "pad1.y_pixel_range".
  if (!f.IsRequired(subId.c_str())) return true;
  // The default is read back from the pad after the attribute was applied, so it matches the value
  // in force.
  Objects::CParamInfo info(kInteger, 0, INT_MAX, (pad.*kGet[axis])(), subId.c_str());
  const bool read = f.ReadSubObjectRangeAttributes(info, a, name);
  auto* setting = new AppEngine::TSetting<CParamScratchPad, int>(
      &pad, [get = kGet[axis]](CParamScratchPad& p) { return (p.*get)(); },
      [set = kSet[axis]](CParamScratchPad& p, int v) { (p.*set)(v); });
  // Copied after ReadSubObjectRangeAttributes, so that the setting takes over whatever range the
  // skin's attributes gave.
  setting->GetInfoObject().CopyFrom(info);
  // AddParam stands first so that the setting is registered even when reading its range failed;
  // the failure is still reported.
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && read;
}

bool CreateScratchPad(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* pad =
      new CParamScratchPad(nullptr, nullptr, nullptr, h.GetModelFactory().GetSkinModel()->GetTimerProvider());
  // Binds the axes itself and not through BindAxes: absent axes are not disabled here, and no
  // enabled setting is exposed for them.
  for (int axis = 0; axis < 3; ++axis)
    if (HasAxis(a, kAxes[axis])) BindParamControl(h, Axis(*pad, axis), a, "param_id", kAxes[axis]);
  if (!HasAxis(a, "z_")) pad->SetFineEditEnabled(false);
  bool ok = ReadPadControls(h, *pad, a);
  for (int axis = 0; axis < 3; ++axis) ok = ReadScratchRange(h, *pad, a, axis) && ok;
  ok = ExposePushed(h, pad->GetState(), a) && ok;
  return PlacePad(h, pad, a) && ok;
}

// One of these per axis. Defined before the table, whose rows are built from it during the same
// run-time initialisation.
const std::vector<const char*> kPadIds{"x_param_id", "y_param_id", "z_param_id"};

CElementRow g_padElements[] = {
    {"XYZ_PARAM_CLICK_PAD", {&CreateClickPad, kPadIds}},
    {"XYZ_IMAGE_PARAM_JOYSTICK", {&CreateJoystick, kPadIds}},
    {"XYZ_PARAM_SCRATCH_PAD", {&CreateScratchPad, kPadIds}},
};

}  // namespace

void AddPadElements(AppEngine::CSkinUIElementsHandler& handler) {
  // By reference, because the handler is given the address of the element in the static row.
  for (CElementRow& row : g_padElements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
