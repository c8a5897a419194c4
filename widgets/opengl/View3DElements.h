// The skin elements of 3D scenes: VIEW_3D places a 3D viewer whose scene the elements
// inside it fill (GRID_3D, COLOR_SURFACE_3D, XY_CURVES_3D and the scripted GL_OBJECT_3D).
#pragma once

#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "widgets/opengl/ColorSurface3D.h"
#include "widgets/opengl/Curves3D.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::DataModel::GUIWidgets {

// Adds them to the handler's vocabulary of both passes (as AddDisplayElements does).
void AddOpenGLElements(AppEngine::CSkinUIElementsHandler& handler);

// "opacity", "visible" ("false" or "0" hides) and the three positions; with an id,
// id.opacity and id.visible when the skin refers to them.
bool Read3DObjectAttributes(AppEngine::CSkinModelFactory& f, GUI::OpenGL::I3DObject& object,
                            const Containers::IConstNamedAttributes& a);

// What the elements publish under their id, each object only when the skin refers to it.
using AppEngine::SkinUI::TPropertyRow;
// "opacity" and "visible" of every 3D object.
const std::vector<TPropertyRow<GUI::OpenGL::I3DObject>>& Object3DRows();
// VIEW_3D: the three ratios; the angles and translations, edited under the viewpoint capture.
const std::vector<TPropertyRow<GUI::OpenGL::COpenGLWidget>>& ViewRatioRows();
const std::vector<TPropertyRow<GUI::OpenGL::COpenGLWidget>>& ViewpointRows();
const std::vector<TPropertyRow<C3DColorSurface>>& ColorSurfaceRows();
const std::vector<TPropertyRow<C3DXYZCurves>>& XYZCurvesRows();

// The scene object a handler's 3D stack entry stands for; null for none.
GUI::OpenGL::I3DObject* Get3DObject(AppEngine::ISkin3DObject* entry);

}  // namespace Wexel::DataModel::GUIWidgets
