#include "widgets/controls/bindings/ElementBinders.h"

#include "appengine/skinui/elements/SharedExposures.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {
template <class I, class TControl>
void Bind(CSkinUIElementsHandler& h, TControl& control, const ElementAttributes& a, const char* name,
          const std::string& prefix) {
  AppEngine::SkinUI::ConnectControl<I, TControl, I*>(h.GetModelFactory(), h.GetHost(), name, control,
                                                     &TControl::Connect, a, prefix.c_str());
}
}  // namespace

void BindParamControl(CSkinUIElementsHandler& h, Controls::CParamControl& control, const ElementAttributes& a,
                      const char* name, const std::string& prefix) {
  Bind<ICaptureParam>(h, control, a, name, prefix);
}

void BindParamViewer(CSkinUIElementsHandler& h, Controls::CParamViewer& viewer, const ElementAttributes& a,
                     const char* name, const std::string& prefix) {
  Bind<IConstCaptureParam>(h, viewer, a, name, prefix);
}

void BindParamTextControl(CSkinUIElementsHandler& h, Controls::CParamTextControl& control,
                          const ElementAttributes& a, const char* name, const std::string& prefix) {
  Bind<ICaptureParam>(h, control, a, name, prefix);
}

void BindParamTextViewer(CSkinUIElementsHandler& h, Controls::CParamTextViewer& viewer,
                         const ElementAttributes& a, const char* name, const std::string& prefix) {
  Bind<IConstCaptureParam>(h, viewer, a, name, prefix);
}

void BindStringControl(CSkinUIElementsHandler& h, Controls::CStringControl& control,
                       const ElementAttributes& a, const char* name, const std::string& prefix) {
  Bind<ICaptureString>(h, control, a, name, prefix);
}

void BindStringViewer(CSkinUIElementsHandler& h, Controls::CStringViewer& viewer, const ElementAttributes& a,
                      const char* name, const std::string& prefix) {
  Bind<IConstCaptureString>(h, viewer, a, name, prefix);
}

void BindCurveViewer(CSkinUIElementsHandler& h, Controls::CCurveViewer& viewer, const ElementAttributes& a,
                     const char* name, const std::string& prefix) {
  Bind<IConstCaptureCurve>(h, viewer, a, name, prefix);
}

void BindSurfaceViewer(CSkinUIElementsHandler& h, Controls::CSurfaceViewer& viewer,
                       const ElementAttributes& a, const char* name, const std::string& prefix) {
  Bind<IConstCaptureSurface>(h, viewer, a, name, prefix);
}

void BindActionControl(CSkinUIElementsHandler& h, Controls::CActionControl& control,
                       const ElementAttributes& a, const char* name, const std::string& prefix) {
  Bind<Objects::IConstAction>(h, control, a, name, prefix);
}

void BindParamInfo(CSkinUIElementsHandler& h, Controls::CParamViewerConfig& config,
                   const ElementAttributes& a, const char* prefix) {
  AppEngine::SkinUI::LinkParamInfo(h.GetModelFactory(), config, a, prefix);
  // As the control's own binding: kept while the window comes and goes.
  h.GetHost().AddDisconnectCommand(
      new Core::TCommand<Core::IDisconnect>(&config, &Core::IDisconnect::Disconnect));
}

}  // namespace Wexel::DataModel::GUIWidgets
