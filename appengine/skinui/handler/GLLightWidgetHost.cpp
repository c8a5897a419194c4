/*
 * Chooses the native host for a light widget, using a replaceable process-wide maker for OpenGL;
 * the maker is atomic, so threads can read it while it is set.
 */
#include "appengine/skinui/handler/GLLightWidgetHost.h"

#include <atomic>

namespace Wexel::AppEngine {

namespace {
std::atomic<GLLightWidgetAdapterMaker> g_maker{nullptr};
}  // namespace

void SetGLLightWidgetAdapterMaker(GLLightWidgetAdapterMaker maker) noexcept { g_maker.store(maker); }

GLLightWidgetAdapterMaker GetGLLightWidgetAdapterMaker() noexcept { return g_maker.load(); }

GUI::CLightWidgetAdapter* MakeLightWidgetHost(GUI::ILightWidget* root, bool openGL) {
  if (GLLightWidgetAdapterMaker maker = openGL ? g_maker.load() : nullptr) {
    // A maker may return null; root then goes to the ordinary host.
    if (GUI::CLightWidgetAdapter* host = maker(root)) return host;
  }
  return new GUI::CLightWidgetAdapter(root, 1);
}

}  // namespace Wexel::AppEngine
