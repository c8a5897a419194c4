// The effect's editor over an editor object that records what it is asked: the size before
// the host opens it, opening and closing in the host's window, and size changes sent to the
// host only while open; and the display scale each open comes at.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "adapters/vst2/VSTEntry.h"
#include "adapters/vst2/VSTPlug.h"
#include "adapters/vst2/VSTPlugEditor.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/x11/X11Display.h"
#include "testing/FakePluginGUI.h"
#include "tests/platform/TempTree.h"

namespace {

using namespace Wexel::Vst2;
using WexelExt::VSTPlugin::CVSTPlug;
using WexelExt::VSTPlugin::VSTPlugEditor;

struct SizeRequest {
  VstInt32 width;
  VstIntPtr height;
};

std::mutex g_lock;
std::vector<SizeRequest> g_sizeRequests;

VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterSizeWindow) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_sizeRequests.push_back({index, value});
    return 1;
  }
  return 0;
}

class VST2PlugEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WexelTest::ProcessHome(); }
  void SetUp() override {
    if (!Wexel::GUI::CX11Display::Get().GetDisplay()) GTEST_SKIP() << "no X server (run under xvfb-run)";
    g_sizeRequests.clear();
    m_plug = WexelExt::VSTPlugin::DescribeVSTPlugin(&HostCallback);
    ASSERT_NE(m_plug, nullptr);
    m_plug->setEditor(new VSTPlugEditor(m_plug, &m_gui));
  }
  void TearDown() override {
    if (m_plug) Dispatch(effClose);
  }
  VstIntPtr Dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return m_plug->getAeffect()->dispatcher(m_plug->getAeffect(), opcode, 0, value, ptr, 0.0f);
  }

  PluginTesting::CFakePluginGUI m_gui;
  CVSTPlug* m_plug = nullptr;
};

TEST_F(VST2PlugEditorTest, ReportsTheSizeBeforeOpeningThenOpensInTheHostsWindow) {
  EXPECT_TRUE(m_plug->getAeffect()->flags & effFlagsHasEditor);
  ERect* rect = nullptr;
  ASSERT_EQ(Dispatch(effEditGetRect, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->right, 640);
  EXPECT_EQ(rect->bottom, 400);
  // The editor took its size in a window of the module's own.
  ASSERT_EQ(m_gui.opened.size(), 1u);
  const auto hidden = m_gui.opened[0];
  EXPECT_NE(hidden, 0u);

  const auto host = Wexel::Audio::Plugin::PluginWindowHandle(0x4200001);
  ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(host)), 1);
  ASSERT_EQ(m_gui.opened.size(), 2u);
  EXPECT_EQ(m_gui.opened[1], host);
  EXPECT_EQ(m_gui.shows, 1);
  // Open again from the host's window: no hidden window any more.
  ASSERT_EQ(Dispatch(effEditGetRect, 0, &rect), 1);
  EXPECT_EQ(m_gui.opened.size(), 2u);

  // Closed, the editor waits whole in the hidden window for the next open.
  Dispatch(effEditClose);
  EXPECT_EQ(m_gui.closes, 0);
  EXPECT_EQ(m_gui.handle, hidden);
  EXPECT_FALSE(m_plug->getEditor()->isOpen());
  ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(host)), 1);
  EXPECT_EQ(m_gui.opened,
            (std::vector<Wexel::Audio::Plugin::PluginWindowHandle>{hidden, host, hidden, host}));
  // Only the effect's end closes it.
  m_plug->setEditor(nullptr);
  EXPECT_EQ(m_gui.closes, 1);
  EXPECT_EQ(m_gui.handle, 0u);
}

TEST_F(VST2PlugEditorTest, SizeChangesGoToTheHostOnlyWhileOpenAndTheListenerLeavesWithTheEditor) {
  m_gui.Resize({500, 300});
  EXPECT_TRUE(g_sizeRequests.empty());
  ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(std::uintptr_t(0x4200001))), 1);
  m_gui.Resize({700, 450});
  ASSERT_EQ(g_sizeRequests.size(), 1u);
  EXPECT_EQ(g_sizeRequests[0].width, 700);
  EXPECT_EQ(g_sizeRequests[0].height, 450);
  Dispatch(effEditClose);
  m_gui.Resize({800, 500});
  EXPECT_EQ(g_sizeRequests.size(), 1u);
  EXPECT_EQ(m_gui.sizeEvents.GetListenerCount(), 1);
  m_plug->setEditor(nullptr);
  EXPECT_EQ(m_gui.sizeEvents.GetListenerCount(), 0);
  EXPECT_FALSE(m_plug->getAeffect()->flags & effFlagsHasEditor);
}

// A VST2 host gives no display scale: each open takes the system's as it then stands.
TEST_F(VST2PlugEditorTest, EachOpenComesAtTheSystemsDisplayScale) {
  Wexel::Graphics::SetSystemDisplayScale(2.0);
  ERect* rect = nullptr;
  ASSERT_EQ(Dispatch(effEditGetRect, 0, &rect), 1);
  Wexel::Graphics::SetSystemDisplayScale(0);
  ASSERT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(std::uintptr_t(0x4200001))), 1);
  EXPECT_EQ(m_gui.openScales, (std::vector<double>{2.0, 1.0}))
      << "hidden at 2, then in the host's window at 1";
}

TEST_F(VST2PlugEditorTest, AParentlessOpenIsRefused) {
  EXPECT_EQ(Dispatch(effEditOpen, 0, nullptr), 0);
  EXPECT_TRUE(m_gui.opened.empty());
  EXPECT_FALSE(m_plug->getEditor()->isOpen());
}

}  // namespace
