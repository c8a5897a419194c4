/*
 * Sets up a window element from its attributes and publishes the window's state to the skin's
 * model. ReadWindowAttributes creates the controller, applies the attributes through it or
 * directly to the window, queues the opening, and last exposes the properties under the element's
 * id. The property rows and the title wrapper then read and write the same controller while the
 * skin runs. The order matters: the modal step can hide the window, and the published title takes
 * its default from the title already set.
 */
#include "appengine/skinui/elements/WindowAttributes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetPropertyExposure.h"
#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/StringInfo.h"
#include "gui/windowing/Window.h"

namespace Wexel::AppEngine::SkinUI {

using Containers::IConstNamedAttributes;

// Walks the table and ORs in each flag whose attribute asks for it. With no attributes the five
// default-on flags are set; enable_close="false" with floating="true" drops the close box and adds
// floating.
std::uint32_t ReadWindowFlags(const Containers::IConstNamedAttributes& a) {
  using W = GUI::CWindow;
  struct CFlag {
    const char* name;
    std::uint32_t flag;
    // True: only an explicit false clears the flag. False: only an explicit true sets it.
    bool onUnlessFalse;
  };
  static const CFlag kFlags[] = {
      {"enable_close", W::kCloseBox, true},       {"enable_minimize", W::kMinimizeBox, true},
      {"enable_maximize", W::kMaximizeBox, true}, {"enable_sys_menu", W::kSysMenu, true},
      {"enable_titlebar", W::kTitleBar, true},    {"borderless", W::kBorderless, false},
      {"floating", W::kFloating, false},          {"enable_resize", W::kResizable, false},
  };
  std::uint32_t flags = 0;
  for (const CFlag& f : kFlags) {
    const char* text = a.GetAttribute(f.name);
    if (f.onUnlessFalse ? !IsFalse(text) : IsTrue(text)) flags |= f.flag;
  }
  return flags;
}

namespace {

using C = CWindowController;
constexpr double kMaxWindowPosition = 2147483647.0;

bool AsBool(double v) { return DataModel::ConvertNumberTo<bool>(v); }

// A position the controller can store: whole range of the row, never a NaN, and never
// beyond what the window's integer coordinates hold.
double AsPosition(double v) {
  // NaN is tested first because std::clamp would return it unchanged. 3000000000 becomes
  // 2147483647, and the lower bound is -2147483648.
  return std::isnan(v) ? CWindowController::kUnset
                       : std::clamp(v, -kMaxWindowPosition - 1, kMaxWindowPosition);
}

// Defers opening until the open list runs. It keeps a plain reference, so the controller must
// still exist when the command executes.
class COpenCommand : public Core::TIReturnCommand<bool> {
 public:
  explicit COpenCommand(CWindowController& controller) : m_controller(controller) {}
  bool Execute() override { return m_controller.Open(); }

 private:
  CWindowController& m_controller;
};

double ReadPosition(const char* text) {
  double value = 0;
  // Infinite values are refused here because AsPosition would clamp them to the outermost
  // coordinate instead of leaving the position unset.
  if (!text || !ReadNumber(text, value) || !std::isfinite(value)) return CWindowController::kUnset;
  return AsPosition(value);
}

bool ExposeTitle(CSkinModelFactory& f, CWindowController& controller, const IConstNamedAttributes& a,
                 const char* id) {
  const std::string name = std::string(id) + ".title";
  // A title nobody refers to is not a failure. For the id "prefs" the name tested is
  // "prefs.title".
  if (!f.IsRequired(name.c_str())) return true;
  using Wrapper = DataModel::TCaptureValueWrapper<CWindowController, DataModel::IConstStringInfo,
                                                  DataModel::Objects::CStringInfo, const char*, const char*>;
  auto* wrapper = new Wrapper(
      &controller, [](C& c) -> const char* { return c.GetWindow() ? c.GetWindow()->GetTitle() : ""; },
      [](C& c, const char* title) {
        if (c.GetWindow()) c.GetWindow()->SetTitle(title ? title : "");
      });
  DataModel::Objects::CStringInfo info(name.c_str());
  // Uses the title the window has now, so the title attribute must be applied before this call.
  info.SetDefaultValue(controller.GetWindow()->GetTitle());
  const bool described = f.ReadSubObjectInfoAttributes(info, a, "title");
  wrapper->GetInfoObject().Assign(info);
  // The string is added even if reading its description failed; that failure still makes the
  // result false.
  return f.GetSkinModel()->AddString(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && described;
}

}  // namespace

// The table is built on the first call and shared by all controllers. This works because the
// lambdas capture nothing and get the controller as an argument. Without a window, focus and
// visible read as 0 and opacity as 1.
const std::vector<TPropertyRow<CWindowController>>& WindowPropertyRows() {
  using R = TPropertyRow<CWindowController>;
  constexpr EPropertyKind RW = EPropertyKind::kParam;
  static const std::vector<R> rows = {
      {"focus", RW, nullptr, DataModel::kBoolean, 0, 1, EValueText::kNone, nullptr, false,
       [](C& c) { return c.GetWindow() && c.GetWindow()->HasFocus() ? 1.0 : 0.0; },
       [](C& c, double v) {
         if (c.GetWindow()) c.GetWindow()->SetFocus(AsBool(v));
       },
       [](C& c) -> Core::IEventProvider* { return &c.GetWindow()->GetFocusEvents(); }},
      {"opacity", RW, nullptr, DataModel::kReal, 0, 1, EValueText::kNone, nullptr, false,
       [](C& c) { return c.GetWindow() ? double(c.GetWindow()->GetOpacity()) : 1.0; },
       [](C& c, double v) {
         // NaN leaves the opacity as it is, since clamping would let it through; 1.7 is stored as
         // 1.
         if (c.GetWindow() && !std::isnan(v)) c.GetWindow()->SetOpacity(float(std::clamp(v, 0.0, 1.0)));
       },
       [](C& c) -> Core::IEventProvider* { return &c.GetWindow()->GetOpacityEvents(); }},
      {"visible", RW, nullptr, DataModel::kBoolean, 0, 1, EValueText::kNone, nullptr, false,
       [](C& c) { return c.GetWindow() && c.GetWindow()->IsShown() ? 1.0 : 0.0; },
       [](C& c, double v) { c.SetVisible(AsBool(v)); },
       [](C& c) -> Core::IEventProvider* { return &c.GetVisibleEvents(); }},
      {"modal", RW, nullptr, DataModel::kBoolean, 0, 1, EValueText::kNone, nullptr, false,
       [](C& c) { return c.IsModal() ? 1.0 : 0.0; }, [](C& c, double v) { c.SetModal(AsBool(v)); }},
      {"h_position", RW, "H Position", DataModel::kInteger, 0, kMaxWindowPosition, EValueText::kNumber,
       nullptr, true, [](C& c) { return c.GetHPosition(); },
       [](C& c, double v) { c.SetHPosition(AsPosition(v)); },
       [](C& c) -> Core::IEventProvider* { return &c.GetHPositionEvents(); }},
      {"v_position", RW, "V Position", DataModel::kInteger, 0, kMaxWindowPosition, EValueText::kNumber,
       nullptr, true, [](C& c) { return c.GetVPosition(); },
       [](C& c, double v) { c.SetVPosition(AsPosition(v)); },
       [](C& c) -> Core::IEventProvider* { return &c.GetVPositionEvents(); }},
  };
  return rows;
}

CWindowController* ReadWindowAttributes(CSkinUIElementsHandler& handler, GUI::CWindow& window,
                                        const IConstNamedAttributes& a, bool& ok) {
  CSkinModelFactory& f = handler.GetModelFactory();
  auto* controller = new CWindowController(&window);
  // Disconnected with the model, before the skin lets its windows go.
  f.GetSkinModel()->AddDisconnectable(controller, 1);
  // An absent attribute leaves the controller's own initial visibility alone.
  if (const char* visible = a.GetAttribute("visible")) controller->SetVisible(!IsFalse(visible));
  if (const char* modal = a.GetAttribute("modal")) {
    const bool on = IsTrue(modal);
    // Turning modal on first takes a created window out of the modal state and hides it, so the
    // new mode is set on a hidden window. This also overrides visible="true" read just above.
    if (on) {
      if (window.IsCreated()) window.SetModal(false);
      // Hiding forgets the position when the controller resets it on close.
      controller->SetVisible(false);
    }
    controller->SetModal(on);
  }
  const char* id = a.GetAttribute("id");
  // A refusal here does not stop the setup: the remaining attributes still apply and the
  // controller is returned, but the property rows are skipped.
  ok = f.ExposeEnabledParam(window, a, nullptr, id);
  if (const char* opacity = a.GetAttribute("opacity"); opacity && *opacity)
    window.SetOpacity(static_cast<float>(ReadOpacity(opacity, window.GetOpacity())));
  const char* title = a.GetAttribute("title");
  window.SetTitle(title ? title : "");
  // This test must come before the list lookup. The current list is null while a prototype item is
  // built, and the fallback below would otherwise queue the prototype's window in the host's list.
  if (!f.IsPrototypeBuild()) {
    ISkinWidgetOpenList* list = handler.GetCurrentOpenList();
    if (!list) list = &handler.GetHost().GetOpenList();
    list->AddCommand(new COpenCommand(*controller));
  }
  // Positions are set after the modal branch so that its hide cannot discard them.
  controller->SetHPosition(ReadPosition(a.GetAttribute("h_position")));
  controller->SetVPosition(ReadPosition(a.GetAttribute("v_position")));
  controller->SetResetPositionOnClose(IsTrue(a.GetAttribute("reset_position_on_close")));
  // Without an id there is no name to publish under, so ok keeps the result of the enabled state.
  if (!ok || !id || !*id) return controller;
  // The title is attempted only if all the rows were accepted.
  ok = ExposeProperties(f, *controller, a, WindowPropertyRows()) && ExposeTitle(f, *controller, a, id);
  return controller;
}

}  // namespace Wexel::AppEngine::SkinUI
