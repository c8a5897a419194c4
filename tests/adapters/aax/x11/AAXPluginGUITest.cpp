// The AAX GUI over effect parameters that hand out an editor object recording what it is
// asked, in the test host's view container: the size before a container, one size listener
// however often a container comes, containers that are no native window, and the editor's
// size changes reaching the container.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "adapters/aax/AAXPluginGUI.h"
#include "adapters/aax/AAXPluginParameters.h"
#include "adapters/aax/AAXProcedures.h"
#include "gui/windowing/x11/X11Display.h"
#include "platform/aax/AAXEffectParameters.h"
#include "testing/FakePluginGUI.h"
#include "testing/aax/AAXTestViewContainer.h"

namespace {

using Wexel::Testing::CAAXTestViewContainer;
using WexelExt::AAXPlugin::CAAXPluginGUI;

// Answers the editor block as the instance does; null gui refuses it.
class CGUIParameters final : public AAX_CEffectParameters {
 public:
  explicit CGUIParameters(Wexel::Audio::Plugin::IPluginGUI* gui) : m_gui(gui) {}
  AAX_Result EffectInit() override { return AAX_SUCCESS; }
  // Success with `*written` left at 0 is the refusal: an unknown block, a null editor or a size
  // other than one pointer all end that way, so a caller has to look at the written size and not
  // only at the result.
  AAX_Result GetCustomData(AAX_CTypeID block, std::uint32_t size, void* data,
                           std::uint32_t* written) const override {
    *written = 0;
    if (block != WexelExt::AAXPlugin::kGUICustomDataBlock || !m_gui || size != sizeof(void*))
      return AAX_SUCCESS;
    // The block carries the pointer itself, not the object it points to, so both sides share one
    // editor.
    std::memcpy(data, &m_gui, sizeof(void*));
    *written = sizeof(void*);
    return AAX_SUCCESS;
  }

 private:
  // Not owned; it has to outlive every view initialised with these parameters.
  Wexel::Audio::Plugin::IPluginGUI* m_gui;
};

// No window is created under this number; the tests only compare it with the handles the fake
// editor records.
constexpr unsigned long kHostWindow = 0x4200001;

class AAXPluginGUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Wexel::GUI::CX11Display::Get().GetDisplay()) GTEST_SKIP() << "no X server (run under xvfb-run)";
    m_view.reset(
        static_cast<CAAXPluginGUI*>(static_cast<AAX_CEffectGUI*>(WexelExt::AAXPlugin::CreateAAXPluginGUI())));
    ASSERT_TRUE(m_view);
  }

  PluginTesting::CFakePluginGUI m_gui;
  CGUIParameters m_parameters{&m_gui};
  // Declared last so that it is destroyed first, while the editor and the parameters it was
  // initialised with still exist.
  std::unique_ptr<CAAXPluginGUI> m_view;
};

TEST_F(AAXPluginGUITest, TheSizeBeforeAContainerComesFromTheHiddenWindowThenTheEditorMovesIntoIt) {
  ASSERT_EQ(m_view->Initialize(&m_parameters), AAX_SUCCESS);
  EXPECT_EQ(m_view->GetViewSize(nullptr), AAX_ERROR_NULL_OBJECT);
  AAX_Point size;
  ASSERT_EQ(m_view->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.vert, 400.0f);
  EXPECT_EQ(size.horz, 640.0f);
  // Asking for the size already opened the editor once, in a window that is not the container's.
  ASSERT_EQ(m_gui.opened.size(), 1u);
  EXPECT_NE(m_gui.opened[0], 0u);

  CAAXTestViewContainer container(kHostWindow);
  m_view->SetViewContainer(&container);
  ASSERT_EQ(m_gui.opened.size(), 2u);
  EXPECT_EQ(m_gui.opened[1], kHostWindow);
  EXPECT_EQ(m_gui.shows, 1);
  // The fake takes width then height, while AAX_Point names them horz and vert: {720, 480} has to
  // arrive as horz 720 and vert 480.
  m_gui.Resize({720, 480});
  ASSERT_EQ(container.sizes.size(), 1u);
  EXPECT_EQ(container.sizes[0].vert, 480.0f);
  EXPECT_EQ(container.sizes[0].horz, 720.0f);

  m_view->SetViewContainer(nullptr);
  EXPECT_EQ(m_gui.handle, m_gui.opened[0]) << "back in the hidden window";
  EXPECT_EQ(container.releases, 1);
  EXPECT_EQ(m_gui.sizeEvents.GetListenerCount(), 0);
  // With no listener left, this resize must not reach the released container, whose list stays at
  // one entry.
  m_gui.Resize({800, 500});
  EXPECT_EQ(container.sizes.size(), 1u);
  m_view.reset();
  // Two windows and the way back count as moves; only destroying the view closes the editor, once.
  EXPECT_EQ(m_gui.closes, 1);
  EXPECT_EQ(m_gui.handle, 0u);
}

TEST_F(AAXPluginGUITest, RepeatedContainersLeaveOneSizeListener) {
  ASSERT_EQ(m_view->Initialize(&m_parameters), AAX_SUCCESS);
  CAAXTestViewContainer first(kHostWindow), second(kHostWindow + 1);
  m_view->SetViewContainer(&first);
  // A second pass over the same container; another listener here would report each resize twice.
  m_view->CreateViewContainer();
  EXPECT_EQ(m_gui.sizeEvents.GetListenerCount(), 1);
  // No null container comes in between, so the switch itself has to release the first one.
  m_view->SetViewContainer(&second);
  EXPECT_EQ(m_gui.sizeEvents.GetListenerCount(), 1);
  EXPECT_EQ(first.releases, 1);
  EXPECT_EQ(m_gui.opened.back(), kHostWindow + 1);
  m_gui.Resize({300, 200});
  EXPECT_TRUE(first.sizes.empty());
  EXPECT_EQ(second.sizes.size(), 1u);
  // Destroyed with a container: the editor leaves it and the container goes back.
  m_view.reset();
  EXPECT_EQ(second.releases, 1);
  EXPECT_EQ(m_gui.sizeEvents.GetListenerCount(), 0);
  EXPECT_EQ(m_gui.handle, 0u);
}

TEST_F(AAXPluginGUITest, NoEditorOrNoNativeWindowLeavesTheViewEmpty) {
  CGUIParameters refusing(nullptr);
  ASSERT_EQ(m_view->Initialize(&refusing), AAX_SUCCESS);
  // Starts at 1 so that the zeros below prove the call wrote them.
  AAX_Point size{1.0f, 1.0f};
  ASSERT_EQ(m_view->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.vert, 0.0f);
  EXPECT_EQ(size.horz, 0.0f);
  CAAXTestViewContainer container(kHostWindow);
  m_view->SetViewContainer(&container);
  m_view->SetViewContainer(nullptr);

  auto view = std::make_unique<CAAXPluginGUI>();
  ASSERT_EQ(view->Initialize(&m_parameters), AAX_SUCCESS);
  // The handle is the same number as before, so only the container's type can make the view turn
  // it down.
  CAAXTestViewContainer other(kHostWindow, AAX_eViewContainer_Type_NSView);
  view->SetViewContainer(&other);
  EXPECT_TRUE(m_gui.opened.empty());
  EXPECT_EQ(m_gui.sizeEvents.GetListenerCount(), 0);
  view->SetViewContainer(nullptr);
  // A container that never got an editor is still released.
  EXPECT_EQ(other.releases, 1);
}

}  // namespace
