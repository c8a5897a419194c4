// The native check box, drop-down list and action button elements: each binds its
// widget at the link step, counts its edits as the skin's and sizes it from "width" and
// "height", which default to the widget's own size.
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "gui/graphics/text/Font.h"
#include "gui/windowing/DefaultButtonManager.h"
#include "widgets/controls/bindings/ValueDisplayAttributes.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/controls/native/ModelChoiceControls.h"
#include "widgets/controls/native/SysActionButton.h"

namespace Wexel::DataModel::GUIWidgets {

using AppEngine::CSkinUIElementsHandler;
using AppEngine::IntOr;
using H = CSkinUIElementsHandler;
using A = ElementAttributes;

namespace {

// The skin keeps the widget; it opens with the skin's widgets at width x height skin
// units.
bool PlaceSystemControl(H& h, GUI::Widgets::CControlWidget* widget, const A& a, Core::C2DSize natural) {
  // The widget goes to the host before it is placed, so it is already handed over when placement
  // reports a failure.
  h.GetHost().AddWidget(widget);
  const double scale = h.GetPixelScale();
  // The natural size only fills in for a missing dimension, and each dimension falls back alone:
  // with a natural size of 80 x 20 and only a width of 120 given, the result is 120 x 20 skin
  // units, turned into device pixels below.
  const int width = IntOr(a.GetAttribute("width"), natural.width);
  const int height = IntOr(a.GetAttribute("height"), natural.height);
  return h.PlaceNativeWidget(widget, widget, nullptr, a,
                             {H::ToDevicePixels(width, scale), H::ToDevicePixels(height, scale)}, false,
                             false, true);
}

bool CreateSystemCheckBox(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* box = new CGUISysParamCheckBox();
  BindParamControl(h, box->GetControl(), a, "param_id", "");
  const bool ok = ReadParamControlAttributes(h, box->GetControl(), a, "");
  // The button style is set before the control's own size is read, so a size that depends on the
  // style is the one used.
  box->SetButtonStyle(AppEngine::IsAffirmed(a.GetAttribute("button_style")));
  const double scale = h.GetPixelScale();
  const Core::C2DSize own = box->GetSize();
  // GetSize answers in pixels while PlaceSystemControl expects skin units and applies the scale
  // itself. Without this conversion the scale would be applied twice.
  const Core::C2DSize natural{H::ToSkinPixels(own.width, scale), H::ToSkinPixels(own.height, scale)};
  // Placement stands left of && so that it runs even when an attribute failed to read. Swapped, a
  // false ok would skip it and the box would never reach the host.
  return PlaceSystemControl(h, box, a, natural) && ok;
}

bool CreateSystemDropDownList(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* list = new CGUISysParamDropDownList();
  // The texts first: the control's connection makes the items.
  BindParamTextViewer(h, list->GetTextViewer(), a, "param_id", "");
  BindParamControl(h, list->GetControl(), a, "param_id", "");
  bool ok = ReadParamControlAttributes(h, list->GetControl(), a, "");
  // The call comes first in the && so that the text format is read even when ok is already false.
  ok = h.GetModelFactory().ReadTextFormat(list->GetTextViewer().GetConverter(), a, "") && ok;
  list->SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  // Its own size in pixels stands for skin units here.
  return PlaceSystemControl(h, list, a, list->GetSize()) && ok;
}

// Leaves the window's manager before the button goes.
class CForgetButtonCommand : public Core::ICommand {
 public:
  CForgetButtonCommand(GUI::CDefaultButtonManager& manager, GUI::IButton* button)
      : m_manager(manager), m_button(button) {}
  void Execute() override { m_manager.RemoveButton(m_button); }

 private:
  // Neither is owned. Both must still be alive when Execute runs.
  GUI::CDefaultButtonManager& m_manager;
  GUI::IButton* m_button;
};

// Every action button joins its window's manager, default or not; the attribute only decides which
// one is made the default. Without a window or a manager the button just gets its own default
// flag.
void RegisterDefaultButton(H& h, CGUISysActionButton& button, const A& a) {
  const char* isDefault = a.GetAttribute("default_button");
  // The comparison is exact and case-sensitive: "true" and "1" count, "TRUE", "yes" and an empty
  // value do not.
  const bool makeDefault =
      isDefault && (std::strcmp(isDefault, "true") == 0 || std::strcmp(isDefault, "1") == 0);
  GUI::IWindow* window = h.GetCurrentParents().window;
  GUI::CDefaultButtonManager* manager = window ? window->GetDefaultButtonManager() : nullptr;
  if (!manager) {
    if (makeDefault) button.SetDefault(true);
    return;
  }
  manager->AddButton(&button);
  // Pairs the AddButton above with a removal when the skin closes, so that the manager does not
  // keep a pointer to a button that is gone.
  h.GetHost().AddCloseCommand(new CForgetButtonCommand(*manager, &button));
  if (makeDefault) manager->SetDefaultButton(&button);
}

bool CreateSystemActionButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* button = new CGUISysActionButton();
  // Only the presence of an attribute counts, so an empty "action" still leads to the binding
  // call. With neither attribute the action control is left as it was constructed.
  if (a.GetAttribute("action") || a.GetAttribute("action_id"))
    BindActionControl(h, button->GetActionControl(), a, "action_id", "");
  RegisterDefaultButton(h, *button, a);
  button->SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  // The result is kept rather than returned at once, because the enable update and the capture
  // source must follow even when placement fails.
  const bool ok = PlaceSystemControl(h, button, a, button->GetSize());
  button->UpdateEnable();
  h.GetHost().AddCaptureSource(&button->GetActionControl());
  return ok;
}

// Must stay above the table: variables at namespace scope in one file are initialised in order of
// definition, and the button's row is built from this one.
const std::vector<const char*> kSystemActionIds{"action_id", "action"};

// Not const, and of static lifetime, because the handler is given the address of each row's
// element.
CElementRow g_systemControlElements[] = {
    {"SYSTEM_PARAM_CHECKBOX", {&CreateSystemCheckBox, kParamIdAttribute}},
    {"SYSTEM_PARAM_DROPDOWN_LIST", {&CreateSystemDropDownList, kParamIdAttribute}},
    {"SYSTEM_ACTION_BUTTON", {&CreateSystemActionButton, kSystemActionIds}},
};

}  // namespace

void AddSystemControlElements(CSkinUIElementsHandler& handler) {
  // The row must be taken by reference. A copy would give the handler the address of a loop
  // variable that dies with the iteration.
  for (CElementRow& row : g_systemControlElements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
