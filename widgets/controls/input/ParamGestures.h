// What the knob-like handlers (knob, slider, pads) share: the keys they edit with, the
// rate of fine mode, and the one fine-edit dialog each of them keeps.
#pragma once

#include <memory>

#include "gui/windowing/Events.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/native/FineEditDialogs.h"

namespace Wexel::DataModel::GUIWidgets {

// "+", "-", "D", "E" (either case), the arrows and the page keys.
bool IsParamEditKey(const GUI::IKeyEvent& e);

// 1, or 1 / fine factor while the binding is in fine mode.
double FineScale(const Controls::IParamControl& binding);

// Closes the dialog the handler opened before, then opens one for the binding at a point
// of the widget.
void ReopenFineEdit(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl* binding,
                    GUI::ILightWidget* widget, Core::C2DPoint point);

}  // namespace Wexel::DataModel::GUIWidgets
