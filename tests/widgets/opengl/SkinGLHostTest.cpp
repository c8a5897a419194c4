// Skins get their OpenGL light-widget hosts from this library once it is installed.
#include <gtest/gtest.h>

#include "appengine/skinui/handler/GLLightWidgetHost.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "widgets/opengl/GLLightWidgetAdapter.h"

namespace Wexel::GUI::OpenGL {
namespace {

// Reports its own destruction through a flag of the caller, which must outlive the widget.
class CTrackedLight : public LightWidgets::CGraphicsLightWidget {
 public:
  explicit CTrackedLight(bool& deleted)
      : CGraphicsLightWidget(new Graphics::CColorDrawer({255, 0, 0}, true), true), m_deleted(deleted) {}
  ~CTrackedLight() override { m_deleted = true; }

 private:
  bool& m_deleted;
};

TEST(SkinGLHost, OnceInstalledAnOpenGLLightWidgetGetsAnOpenGLHostThatOwnsIt) {
  // The installed maker is global to the process; the null maker set at the end takes it out again
  // for tests that run later.
  InstallSkinGLLightWidgetHost();
  for (const bool openGL : {true, false}) {
    SCOPED_TRACE(openGL);
    bool deleted = false;
    auto* light = new CTrackedLight(deleted);
    std::unique_ptr<CLightWidgetAdapter> host(AppEngine::MakeLightWidgetHost(light, openGL));
    // Even with the maker installed, a widget that does not ask for OpenGL must get a host of
    // another type.
    EXPECT_EQ(dynamic_cast<CGLLightWidgetAdapter*>(host.get()) != nullptr, openGL);
    EXPECT_EQ(host->GetRootLightWidget(), light);
    host.reset();
    EXPECT_TRUE(deleted) << "the host deletes its root";
  }
  AppEngine::SetGLLightWidgetAdapterMaker(nullptr);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL
