/*
 * Turns the attributes of a skin element into settings of its widget and, when the element has an
 * id, publishes the widget's state and input as objects of the skin model. The light and native
 * entry points first apply what is special to their kind of widget and then both end in
 * ReadWidgetAttributes. That one applies the plain settings, and only if the enabled state and
 * drag and drop were read without failure does it go on to CInputExposure and the WidgetStateRows
 * table. Mouse and key trackers are made only for names the model factory reports as required, and
 * the skin model owns them.
 */
#include "appengine/skinui/handler/WidgetAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetInputWrappers.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/handler/DrawingAdapters.h"
#include "appengine/skinui/handler/SkinDragDrop.h"
#include "core/NumberText.h"
#include "core/Ownership.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/StringInfo.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

namespace SkinUI {

// Text without a usable number counts as fully opaque, since value starts at 100 with a percent
// sign and at 1 without. With 50 read from "50%" the result is 50 * 0.01 = 0.5; 150 read from
// "150%" gives 1.5 and is clamped to 1. Null or empty text returns current as it is, without
// clamping.
double ReadOpacity(const char* text, double current) {
  if (!text || !*text) return current;
  const bool percent = std::strchr(text, '%') != nullptr;
  double value = percent ? 100.0 : 1.0;
  double number = 0.0;
  // NaN must be dropped here, because std::clamp compares false on both sides and would hand it on
  // to the widget.
  if (Core::ParseDouble(text, number) > 0 && std::isfinite(number)) value = number;
  if (std::strcmp(text, "true") == 0) value = 1.0;
  if (std::strcmp(text, "false") == 0) value = 0.0;
  if (percent) value *= 0.01;
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace SkinUI

namespace {

// The finite limits of a double serve as the range of the mouse positions, which amounts to no
// limit.
constexpr double kLowest = -1.7976931348623157e308;
constexpr double kHighest = 1.7976931348623157e308;
// The place in this list is the value of the key: character is 0, Enter 1, F1 18 and unknown 38.
// Keys passes the range 0 to 38 to match, so a name added here needs a new upper bound there, and
// the order must agree with what GetKey returns.
constexpr const char* kKeyNames =
    "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;ArrowRight;PgUp;PgDn;"
    "Insert;"
    "Delete;Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;F13;F14;F15;F16;F17;F18;F19;F20;unknown";

const std::vector<SkinUI::TPropertyRow<GUI::IWidgetBase>>& WidgetStateRows() {
  using SkinUI::EPropertyKind;
  using SkinUI::EValueText;
  using W = GUI::IWidgetBase;
  // Built once and shared by all widgets: the accessors capture nothing and get the widget as an
  // argument, so no row may hold anything that belongs to one widget.
  static const std::vector<SkinUI::TPropertyRow<W>> rows = {
      {"focus", EPropertyKind::kParam, nullptr, DataModel::kBoolean, 0, 1, EValueText::kNone, nullptr, false,
       [](W& w) { return w.HasFocus() ? 1.0 : 0.0; },
       [](W& w, double v) { w.SetFocus(DataModel::ConvertNumberTo<bool>(v)); },
       [](W& w) -> Core::IEventProvider* { return &w.GetFocusEvents(); }},
      {"opacity", EPropertyKind::kParam, nullptr, DataModel::kReal, 0, 1, EValueText::kNone, nullptr, false,
       [](W& w) { return double(w.GetOpacity()); },
       [](W& w, double v) {
         // Out of range or NaN would reach the compositor.
         if (!std::isnan(v)) w.SetOpacity(static_cast<float>(std::clamp(v, 0.0, 1.0)));
       },
       [](W& w) -> Core::IEventProvider* { return &w.GetOpacityEvents(); }},
  };
  return rows;
}

// The trackers of one widget, made on first use and handed to the model to own.
class CInputExposure {
 public:
  // Only the id is copied. The factory, widget and attributes are held by reference, so an
  // instance must not outlive the call that made it; ReadWidgetAttributes uses a temporary.
  CInputExposure(CSkinModelFactory& f, GUI::IWidgetBase& w, const IConstNamedAttributes& a, std::string id,
                 double scale)
      : m_f(f), m_widget(w), m_a(a), m_id(std::move(id)), m_scale(scale) {}

  bool Run();

 private:
  // Ownership passes to the model right away, so callers keep a plain pointer and have nothing to
  // delete when a later step fails.
  template <class T>
  T* Own(T* object) {
    m_f.GetSkinModel()->AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
    return object;
  }
  // Suffixes carry their leading dot: the id "pad" and ".mouse_over" ask for "pad.mouse_over".
  bool Wanted(const std::string& suffix) const { return m_f.IsRequired((m_id + suffix).c_str()); }
  template <class T>
  bool Number(const std::string& suffix, T& target, double (*get)(T&), Core::IEventProvider& events,
              double min, double max, const char* items);
  template <class T>
  bool Characters(const std::string& suffix, T& target, Core::IEventProvider& events);
  bool Event(const std::string& suffix, Core::IEventProvider& events) {
    return m_f.GetSkinModel()->AddEventProvider((m_id + suffix).c_str(), &events, nullptr, 0);
  }
  // The four position names share one tracker, made when the first of them is wanted.
  CWidgetMousePositionWrapper& Position() {
    if (!m_position) m_position = Own(new CWidgetMousePositionWrapper(&m_widget, m_scale));
    return *m_position;
  }
  // Shared by the wheel up and wheel down events in the same way.
  CWidgetMouseWheelEventsWrapper& Wheel() {
    if (!m_wheel) m_wheel = Own(new CWidgetMouseWheelEventsWrapper(&m_widget));
    return *m_wheel;
  }
  template <class TKeys>
  bool Keys(const std::string& suffix);

  CSkinModelFactory& m_f;
  GUI::IWidgetBase& m_widget;
  const IConstNamedAttributes& m_a;
  std::string m_id;
  double m_scale;
  // Both pointers stay null until first use and are not owned here.
  CWidgetMousePositionWrapper* m_position = nullptr;
  CWidgetMouseWheelEventsWrapper* m_wheel = nullptr;
};

// Publishes a read-only number by pairing a getter on target with the events that announce its
// changes. With items it is an integer whose values have names, without them a real number. The
// wrapper keeps a pointer to target, so target has to live as long as the model's parameter.
template <class T>
bool CInputExposure::Number(const std::string& suffix, T& target, double (*get)(T&),
                            Core::IEventProvider& events, double min, double max, const char* items) {
  const std::string name = m_id + suffix;
  CParamInfo info =
      SkinUI::MakeRowInfo(name, nullptr, items ? DataModel::kInteger : DataModel::kReal, min, max,
                          items ? SkinUI::EValueText::kList : SkinUI::EValueText::kNone, items, 0);
  // The description attributes are looked up without the leading dot, so ".key_pressed.key"
  // becomes "key_pressed.key". The suffix must not be empty, or substr(1) throws.
  const bool described = m_f.ReadSubObjectInfoAttributes(info, m_a, suffix.substr(1));
  using Wrapper = DataModel::TConstCaptureValueWrapper<T, DataModel::IConstParamInfo, CParamInfo, double>;
  auto* wrapper = new Wrapper(&target, get, &events);
  wrapper->GetInfoObject().CopyFrom(info);
  // Registration stands first in the condition, so the parameter is added even if its description
  // could not be read; that failure still reaches the caller.
  return m_f.GetSkinModel()->AddConstParam(name.c_str(), wrapper, &m_f.GetRequiredObjects(), 1) && described;
}

template <class T>
bool CInputExposure::Characters(const std::string& suffix, T& target, Core::IEventProvider& events) {
  const std::string name = m_id + suffix;
  using Wrapper = DataModel::TConstCaptureValueWrapper<T, DataModel::IConstStringInfo,
                                                       DataModel::Objects::CStringInfo, const char*>;
  // The value is a pointer to characters held by target, not a string of its own.
  auto* wrapper = new Wrapper(
      &target, [](T& t) { return t.GetCharacters(); }, &events);
  wrapper->GetInfoObject().Assign(DataModel::Objects::CStringInfo(name.c_str()));
  return m_f.GetSkinModel()->AddConstString(name.c_str(), wrapper, &m_f.GetRequiredObjects(), 1);
}

// One tracker serves the event and its two details. If a skin needs only "box.key_pressed.key",
// the event "box.key_pressed" is registered as well, because the tracker is made as soon as one of
// the three names is wanted.
template <class TKeys>
bool CInputExposure::Keys(const std::string& suffix) {
  const bool characters = Wanted(suffix + ".characters");
  const bool key = Wanted(suffix + ".key");
  if (!Wanted(suffix) && !characters && !key) return true;
  auto* keys = Own(new TKeys(&m_widget, m_a.GetAttribute("handled_keys")));
  if (!Event(suffix, keys->pressedEvents)) return false;
  if (characters && !Characters(suffix + ".characters", *keys, keys->charactersChangedEvents)) return false;
  // A key value that is not wanted counts as success.
  return !key || Number<TKeys>(
                     suffix + ".key", *keys, [](TKeys& k) { return double(k.GetKey()); },
                     keys->keyChangedEvents, 0, 38, kKeyNames);
}

// Names that are not required are skipped and count as success. The first failure ends the run,
// and what was registered before it stays in the model.
bool CInputExposure::Run() {
  using P = CWidgetMousePositionWrapper;
  struct CPositionRow {
    const char* suffix;
    double (*get)(P&);
    // Picks the change event by axis, so the widget and screen positions of one axis share it.
    bool x;
  };
  const CPositionRow positions[] = {
      {".mouse_position.x", [](P& p) { return p.GetX(); }, true},
      {".mouse_position.y", [](P& p) { return p.GetY(); }, false},
      {".mouse_screen_position.x", [](P& p) { return p.GetScreenX(); }, true},
      {".mouse_screen_position.y", [](P& p) { return p.GetScreenY(); }, false},
  };
  if (Wanted(".mouse_over")) {
    // The widget itself holds this state and its events, so no tracker is made. The value is a
    // bool, while Number is fixed to double, hence the separate wrapper.
    const std::string name = m_id + ".mouse_over";
    CParamInfo info =
        SkinUI::MakeRowInfo(name, nullptr, DataModel::kBoolean, 0, 1, SkinUI::EValueText::kNone, nullptr, 0);
    using Wrapper =
        DataModel::TConstCaptureValueWrapper<GUI::IWidgetBase, DataModel::IConstParamInfo, CParamInfo, bool>;
    auto* wrapper = new Wrapper(
        &m_widget, [](GUI::IWidgetBase& w) { return w.IsMouseOver(); }, &m_widget.GetMouseOverEvents());
    wrapper->GetInfoObject().CopyFrom(info);
    if (!m_f.GetSkinModel()->AddConstParam(name.c_str(), wrapper, &m_f.GetRequiredObjects(), 1)) return false;
  }
  for (const CPositionRow& row : positions) {
    if (!Wanted(row.suffix)) continue;
    P& p = Position();
    if (!Number<P>(row.suffix, p, row.get, row.x ? p.xChangedEvents : p.yChangedEvents, kLowest, kHighest,
                   nullptr))
      return false;
  }
  if (Wanted(".mouse_down")) {
    auto* buttons = Own(new CWidgetMouseButtonsState(&m_widget));
    if (!Number<CWidgetMouseButtonsState>(
            ".mouse_down", *buttons, [](CWidgetMouseButtonsState& b) { return b.GetButtons(); },
            buttons->stateChangedEvents, 0, 4, nullptr))
      return false;
  }
  if (Wanted(".mouse_wheel_up") && !Event(".mouse_wheel_up", Wheel().wheelUpEvents)) return false;
  if (Wanted(".mouse_wheel_down") && !Event(".mouse_wheel_down", Wheel().wheelDownEvents)) return false;
  if (Wanted(".mouse_double_clicked")) {
    auto* clicks = Own(new CWidgetMouseDoubleClickEventWrapper(&m_widget));
    if (!Event(".mouse_double_clicked", clicks->doubleClickEvents)) return false;
  }
  return Keys<CWidgetKeyDownEventsWrapper>(".key_pressed") &&
         Keys<CWidgetKeyUpEventsWrapper>(".key_released");
}

}  // namespace

bool SkinUI::ReadLightWidgetAttributes(CSkinUIElementsHandler& h, GUI::ILightWidget& widget,
                                       const IConstNamedAttributes& a, bool mouseSensitiveDefault) {
  // When both are present "buffered" decides alone: a false "buffered" beside a true
  // "anti_flicker" does not switch buffering on. Nothing here switches it off.
  const char* buffered = a.GetAttribute("buffered");
  if (SkinUI::IsTrue(buffered ? buffered : a.GetAttribute("anti_flicker")))
    widget.SetOffscreenBuffering(true);
  if (const char* mode = a.GetAttribute("blend_mode")) widget.SetDrawMode(SkinUI::ReadBlendMode(mode));
  // A light widget's own graphics serve as its drag image, so none has to be made as for a native
  // widget.
  return ReadWidgetAttributes(h, widget, a, mouseSensitiveDefault, widget.GetGraphics());
}

namespace {

// 0 none, 1 card, 2 the widget's default back buffer.
int ReadOffscreenType(const IConstNamedAttributes& a) {
  const char* type = a.GetAttribute("offscreen_type");
  int mode = 2;
  if (type && std::strcmp(type, "card") == 0) mode = 1;
  if (type && std::strcmp(type, "none") == 0) mode = 0;
  // Runs after the type is read so that a switch that is not true overrides it: "card" with
  // "buffered" set to false gives 0. A true switch leaves the type alone.
  for (const char* name : {"anti_flicker", "buffered"}) {
    const char* text = a.GetAttribute(name);
    if (text && !SkinUI::IsTrue(text)) mode = 0;
  }
  return mode;
}

}  // namespace

void SkinUI::ReadNativeWidgetOptions(CSkinUIElementsHandler& h, GUI::IWidget& widget,
                                     const IConstNamedAttributes& a) {
  widget.SetDoubleBuffering(ReadOffscreenType(a));
  // The element's own attribute wins over the host: any text but "high" turns auto update off,
  // even with a host priority above 1. If neither applies, the widget's setting is left untouched.
  if (const char* priority = a.GetAttribute("redraw_priority")) {
    widget.SetAutoUpdate(std::strcmp(priority, "high") == 0);
  } else if (h.GetHost().GetRefreshPriority() > 1) {
    // The skin's root asked for a high refresh priority.
    widget.SetAutoUpdate(true);
  }
}

bool SkinUI::ReadNativeWidgetAttributes(CSkinUIElementsHandler& h, GUI::IWidget& widget,
                                        const IConstNamedAttributes& a, bool mouseSensitiveDefault) {
  ReadNativeWidgetOptions(h, widget, a);
  Graphics::I2DGraphics* dragImage = nullptr;
  // The image is made only for a drag source. The model has to own it because ReadWidgetAttributes
  // takes the pointer without ownership and a drag can happen long after this call.
  if (a.GetAttribute("drag_source_ids")) {
    auto* image = new CRecursiveWidgetGraphics(&widget);
    h.GetModelFactory().GetSkinModel()->AddOwnedObject(
        new CoreUtilities::TDestroyAdapter<CRecursiveWidgetGraphics>(image));
    dragImage = image;
  }
  return ReadWidgetAttributes(h, widget, a, mouseSensitiveDefault, dragImage);
}

bool SkinUI::ReadWidgetAttributes(CSkinUIElementsHandler& h, GUI::IWidgetBase& widget,
                                  const IConstNamedAttributes& a, bool mouseSensitiveDefault,
                                  Graphics::I2DGraphics* dragImage) {
  CSkinModelFactory& f = h.GetModelFactory();
  if (std::unique_ptr<Graphics::ICursor> cursor(
          SkinUI::ReadCursor(h.GetParser(), h.GetResources(), a, h.GetMessageLog()));
      cursor)
    widget.SetCursor(cursor.get());
  widget.Show(!SkinUI::IsFalse(a.GetAttribute("visible")));
  if (const char* text = a.GetAttribute("auto_focus")) widget.SetAutoFocus(!SkinUI::IsFalse(text));
  if (const char* text = a.GetAttribute("accept_focus")) widget.SetAcceptFocus(!SkinUI::IsFalse(text));
  const char* sensitive = a.GetAttribute("mouse_sensitive");
  // A drag source has to receive the mouse, so like a widget that is sensitive by default it needs
  // an explicit false to opt out. Other widgets need an explicit true to opt in.
  if (mouseSensitiveDefault || a.GetAttribute("drag_source_ids")) {
    widget.SetMouseSensitive(!SkinUI::IsFalse(sensitive));
  } else {
    widget.SetMouseSensitive(SkinUI::IsTrue(sensitive));
  }
  const char* id = a.GetAttribute("id");
  bool ok = f.ExposeEnabledParam(widget, a, nullptr, id);
  // The call stands left of "&& ok" so that drag and drop is read even when the enabled state
  // failed.
  ok = ReadDragDropAttributes(h, widget, a, dragImage) && ok;
  if (const char* opacity = a.GetAttribute("opacity"); opacity && *opacity)
    widget.SetOpacity(static_cast<float>(SkinUI::ReadOpacity(opacity, widget.GetOpacity())));
  // Without an id there is no name to publish under, so reading ends here with the result so far.
  if (!ok || !id || !*id) return ok;
  if (!CInputExposure(f, widget, a, id, h.GetPixelScale()).Run()) return false;
  return SkinUI::ExposeProperties(f, widget, a, WidgetStateRows());
}

}  // namespace Wexel::AppEngine
