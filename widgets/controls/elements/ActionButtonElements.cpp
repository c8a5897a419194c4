// IMAGE_ACTION_BUTTON and INVISIBLE_ACTION_BUTTON: buttons that run the model action
// their attributes name, enabled while it is.
#include "datamodel/Action.h"
#include "widgets/controls/elements/ControlElementReaders.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/controls/images/ImageButtons.h"
#include "widgets/controls/images/InvisibleControls.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

using namespace ElementReaders;

// "action" (or "action_id" without it) and "right_click_action_id".
template <class TButton>
void BindActions(H& h, TButton& button, const A& a) {
  // Only presence is tested here, and the values are left to BindActionControl. With neither
  // attribute the main binding is not touched.
  if (a.GetAttribute("action") || a.GetAttribute("action_id"))
    BindActionControl(h, button.GetActionBinding(), a, "action_id", "");
  if (a.GetAttribute("right_click_action_id"))
    BindActionControl(h, button.GetRightClickActionBinding(), a, "right_click_action_id", "");
}

template <class TButton>
bool ReadActionButton(H& h, TButton& button, const A& a) {
  BindActions(h, button, a);
  // A push is an edit of the skin.
  h.GetHost().AddCaptureSource(&button.GetActionBinding());
  // The result is kept instead of returned at once, so a failure here still lets the mouse flag
  // and the default keys be set up.
  bool ok = ExposePushed(h, button.GetState(), a);
  button.GetUserControl().SetExecuteOnMouseDown(
      AppEngine::IsAffirmed(a.GetAttribute("execute_on_mouse_down")));
  // The call stands left of "&& ok" because short-circuiting would otherwise skip it after a
  // failed ExposePushed.
  return ExposeDefaultKeys(h, button, a) && ok;
}

bool CreateImageActionButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* button = new CGUIImageActionButton();
  ReadStateImages(h, a, "image", SinkInto(button->GetImageGraphics()));
  // Has to follow the pictures and precede placement, since PlaceImageControl takes the size that
  // the widget reports.
  button->GetImageGraphics().UpdateSize();
  const bool ok = ReadActionButton(h, *button, a);
  return PlaceImageControl(h, button, a) && ok;
}

bool CreateInvisibleActionButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* button = new CGUIInvisibleActionButton();
  const bool ok = ReadActionButton(h, *button, a);
  return PlaceInvisibleControl(h, button, a) && ok;
}

// Stands above the table because both are initialised at run time in the order written, and the
// rows are built from this list.
const std::vector<const char*> kActionButtonIds{"action_id", "action", "right_click_action_id"};

CElementRow g_actionButtonElements[] = {
    {"IMAGE_ACTION_BUTTON", {&CreateImageActionButton, kActionButtonIds}},
    {"INVISIBLE_ACTION_BUTTON", {&CreateInvisibleActionButton, kActionButtonIds}},
};

}  // namespace

void AddActionButtonElements(AppEngine::CSkinUIElementsHandler& handler) {
  // The handler gets the address of the element inside the static row, hence the loop by
  // reference: a copy would die with each pass.
  for (CElementRow& row : g_actionButtonElements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
