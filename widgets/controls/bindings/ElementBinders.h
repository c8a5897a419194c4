// The binders of the element creators: each connects one kind of control binding, at
// the model's link step, to the object that the attribute prefix + name names, and lets
// it go when the skin closes. An unknown identifier or one of another kind is reported
// by the lookup and fails the link. Bound to "action_id", an action control takes the
// prefix + "action" in its place when the element has it.
#pragma once

#include <string>

#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "widgets/controls/bindings/ActionControl.h"
#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/bindings/TextBindings.h"

namespace Wexel::DataModel::GUIWidgets {

using ElementAttributes = Containers::IConstNamedAttributes;
using AppEngine::CSkinUIElementsHandler;

void BindParamControl(CSkinUIElementsHandler& h, Controls::CParamControl& control, const ElementAttributes& a,
                      const char* name, const std::string& prefix);
void BindParamViewer(CSkinUIElementsHandler& h, Controls::CParamViewer& viewer, const ElementAttributes& a,
                     const char* name, const std::string& prefix);
void BindParamTextControl(CSkinUIElementsHandler& h, Controls::CParamTextControl& control,
                          const ElementAttributes& a, const char* name, const std::string& prefix);
void BindParamTextViewer(CSkinUIElementsHandler& h, Controls::CParamTextViewer& viewer,
                         const ElementAttributes& a, const char* name, const std::string& prefix);
void BindStringControl(CSkinUIElementsHandler& h, Controls::CStringControl& control,
                       const ElementAttributes& a, const char* name, const std::string& prefix);
void BindStringViewer(CSkinUIElementsHandler& h, Controls::CStringViewer& viewer, const ElementAttributes& a,
                      const char* name, const std::string& prefix);
void BindCurveViewer(CSkinUIElementsHandler& h, Controls::CCurveViewer& viewer, const ElementAttributes& a,
                     const char* name, const std::string& prefix);
void BindSurfaceViewer(CSkinUIElementsHandler& h, Controls::CSurfaceViewer& viewer,
                       const ElementAttributes& a, const char* name, const std::string& prefix);
void BindActionControl(CSkinUIElementsHandler& h, Controls::CActionControl& control,
                       const ElementAttributes& a, const char* name, const std::string& prefix);
// The mapping follows the description prefix + "param_info_id" names, when there is one.
void BindParamInfo(CSkinUIElementsHandler& h, Controls::CParamViewerConfig& config,
                   const ElementAttributes& a, const char* prefix);

}  // namespace Wexel::DataModel::GUIWidgets
