// A skin that scripts drive, in the skin widget inside a plain X window that plays the
// host's, with the plug-in's script engine factory: a build-time include defines a
// function that a script VARIABLE calls, a parameter's object script changes another
// parameter, and a CANVAS draws with both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "datamodel/CaptureParam.h"
#include "scripting/SkinScriptEngine.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

constexpr char kHelpers[] = "string CanvasWidth() { return \"30\"; }\n";

// The build-time function gives the width the canvas script fills, in mix parts red and
// the rest blue.
constexpr char kSkin[] = R"skin(<SKIN width="60" height="20" build_time_script_include="helpers.as">
  <VARIABLE id="CANVAS_WIDTH" script="return CanvasWidth();"/>
  <MODEL>
    <PARAM id="dsp.gain" max="1" exposed="true" on_value_changed_script="dsp.mix = this;"/>
    <PARAM id="dsp.mix" max="1" exposed="true"/>
  </MODEL>
  <ROW h_align="left">
    <CANVAS id="meter" width="$CANVAS_WIDTH$" height="20" requires="dsp.mix"
            render_script="Wz::Graphics::Context@ c = Wz::Graphics::GetCurrentContext();
                           c.source.SetRGB(dsp.mix, 0, 1 - dsp.mix);
                           c.path.Rectangle(0, 0, $CANVAS_WIDTH$ - 10, 20);
                           c.FillPath();"/>
  </ROW>
</SKIN>
)skin";

class ScriptedSkinX11 : public SkinUITest::CSkinInHostTest {
 protected:
  void SetUp() override {
    CSkinInHostTest::SetUp();
    if (user == nullptr) return;
    std::ofstream(folder / "helpers.as") << kHelpers;
    std::ofstream(folder / "scripted.wexml") << kSkin;
    AngelScriptEngine::CScriptSandbox sandbox;
    sandbox.SetSkinFolder(folder.string());
    buildTime = std::make_unique<AngelScriptEngine::CSkinScriptEngineFactory>(sandbox);
    widget->GetParser().SetScriptEngineFactory(buildTime.get());
    MakeHost(200, 80);
  }
  DataModel::ICaptureParam* Param(const char* id) {
    return FindObjectOrReport<DataModel::ICaptureParam>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }

  std::unique_ptr<AngelScriptEngine::CSkinScriptEngineFactory> buildTime;
};

TEST_F(ScriptedSkinX11, TheIncludeTheVariableTheObjectScriptAndTheCanvasAllRun) {
  const std::string path = (folder / "scripted.wexml").string();
  ASSERT_NE(widget->LoadSkin(path.c_str()), nullptr);
  ASSERT_TRUE(widget->OpenSkin(path.c_str(), 1.0, true));
  ASSERT_TRUE(widget->CreateInParent(host));
  ASSERT_NE(widget->GetSkinData().GetModel().GetScriptEngine(), nullptr)
      << "the plug-in's factory by default";
  const bool blue = Pump([&] { return PixelAt(host, 5, 10) == 0x0000ff; });
  Shot("scripted_skin_mix_0");
  ASSERT_TRUE(blue) << std::hex << PixelAt(host, 5, 10);
  EXPECT_EQ(PixelAt(host, 19, 10), 0x0000ffu) << "20 wide, from the variable";
  EXPECT_NE(PixelAt(host, 20, 10), 0x0000ffu) << "only what the script drew";

  Param("dsp.gain")->SetValue(1.0);
  EXPECT_DOUBLE_EQ(Param("dsp.mix")->GetValue(), 1.0) << "the gain's object script set the mix";
  widget->InvalidateAll();
  const bool red = Pump([&] { return PixelAt(host, 5, 10) == 0xff0000; });
  Shot("scripted_skin_mix_1");
  EXPECT_TRUE(red) << std::hex << PixelAt(host, 5, 10);
  widget->CloseSkin();
}

}  // namespace
