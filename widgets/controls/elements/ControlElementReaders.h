// The readers of the control attributes that the creators of knobs, sliders, buttons,
// menu buttons, parameter texts and pads share.
#pragma once

#include <algorithm>
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/skinui/elements/SharedExposures.h"
#include "gui/lightwidgets/LightWidget.h"
#include "widgets/controls/bindings/ValueDisplayAttributes.h"
#include "widgets/controls/input/PushableWidgetState.h"

namespace Wexel::DataModel::GUIWidgets::ElementReaders {

using AppEngine::IntOr;
using H = AppEngine::CSkinUIElementsHandler;
using A = ElementAttributes;

inline bool Equals(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

inline int ResetModifier(const A& a) {
  return Equals(a.GetAttribute("reset_modifier_key"), "ctrl") ? kModifierCtrl : kModifierAlt;
}

inline bool Horizontal(const A& a, const char* name) { return Equals(a.GetAttribute(name), "horizontal"); }

// A flag that only its exact word sets, or that holds when the attribute is absent.
inline bool WordOr(const A& a, const char* name, const char* word, bool absent) {
  const char* text = a.GetAttribute(name);
  return text ? Equals(text, word) : absent;
}

// Reset modifier, wheel direction and the wheel's end-of-edit delay. The invisible controls and
// the menu buttons reverse the wheel unless the skin says otherwise.
template <class TMouse>
void ReadWheelAndReset(const A& a, TMouse& mouse, bool reverseByDefault = false) {
  mouse.SetResetModifierKey(ResetModifier(a));
  mouse.SetReverseMouseWheel(WordOr(a, "reverse_mouse_wheel", "true", reverseByDefault));
  mouse.SetEndCaptureDelay(IntOr(a.GetAttribute("mouse_wheel_end_capture_delay_ms"), 200));
}

template <class TMouse, class TKeys>
void ReadFineEditDialog(const A& a, TMouse& mouse, TKeys& keys) {
  const bool on = !AppEngine::IsNegated(a.GetAttribute("fine_edit_dialog_enabled"));
  mouse.SetFineEditEnabled(on);
  keys.SetFineEditEnabled(on);
}

template <class TWidget>
void ReadPixelRange(H& h, const A& a, TWidget& widget) {
  const int range = IntOr(a.GetAttribute("pixel_range"), -1);
  if (range != -1) widget.SetPixelRange(H::ToDevicePixels(range, h.GetPixelScale()));
}

// The widget's keyboard handler is its default-keys object.
inline bool ExposeDefaultKeys(H& h, GUI::CLightWidget& widget, const A& a) {
  auto* keys = dynamic_cast<Core::IEnable*>(widget.GetKeyboardHandler());
  if (!keys) return true;
  return h.GetModelFactory().ExposeEnabledParam(*keys, a, "default_keys_", a.GetAttribute("id"));
}

inline bool ExposePushed(H& h, CPushableWidgetState& state, const A& a) {
  return AppEngine::SkinUI::ExposePushedState<CPushableWidgetState>(
      h.GetModelFactory(), state, a, [](CPushableWidgetState& s) { return s.IsPressed(); },
      &state.GetPressedChangedEvents());
}

// "loop" onto the button and, with an id, id.loop over it.
template <class TButton>
bool ReadLoop(H& h, TButton& button, const A& a) {
  button.SetLoop(!AppEngine::IsNegated(a.GetAttribute("loop")));
  return AppEngine::ExposeBooleanSetting<TButton>(
      h.GetModelFactory(), button, a, a.GetAttribute("id"), "loop", "false;true",
      [](TButton& b) { return b.GetUserControl().GetLoop(); }, [](TButton& b, bool v) { b.SetLoop(v); },
      nullptr, "Loop");
}

// The size of the drawing in skin units, back in device pixels, fixed.
inline bool PlaceImageControl(H& h, GUI::ILightWidget* widget, const A& a) {
  const double scale = h.GetPixelScale();
  const Core::C2DSize size = widget->GetSize();
  return h.PlaceLightWidget(widget, a,
                            {H::ToDevicePixels(H::ToSkinPixels(size.width, scale), scale),
                             H::ToDevicePixels(H::ToSkinPixels(size.height, scale), scale)},
                            false, false);
}

// "width" and "height" give the default size; an absent one is automatic.
inline bool PlaceInvisibleControl(H& h, GUI::ILightWidget* widget, const A& a) {
  const double scale = h.GetPixelScale();
  const int width = IntOr(a.GetAttribute("width"), -1);
  const int height = IntOr(a.GetAttribute("height"), -1);
  return h.PlaceLightWidget(
      widget, a,
      {H::ToDevicePixels(std::max(width, 0), scale), H::ToDevicePixels(std::max(height, 0), scale)},
      width == -1, height == -1);
}

template <class TGraphics>
StateImageSink SinkInto(TGraphics& graphics) {
  return [&graphics](int slot, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                     bool alpha) {
    if (alpha) {
      graphics.SetAlphaImage(slot, image, mask, 255);
    } else {
      graphics.SetImage(slot, image, mask);
    }
  };
}

}  // namespace Wexel::DataModel::GUIWidgets::ElementReaders
