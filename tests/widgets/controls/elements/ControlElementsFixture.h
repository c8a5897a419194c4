// The fixture of the control and display element tests: a skin over a model of test
// parameters, strings, a curve, a surface and two actions, loaded with the control and
// display elements, and lookups of what it built.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "appengine/model/ObjectLookup.h"
#include "gui/controls/Tooltip.h"
#include "gui/graphics/text/PrivateFonts.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/windowing/DefaultButtonManager.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/ResourcesManager.h"
#include "tests/appengine/skinui/SkinPictureDoubles.h"
#include "tests/appengine/skinui/SkinUITestHost.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/controls/images/ImageButtons.h"
#include "widgets/controls/images/ImageGroupBox.h"
#include "widgets/controls/images/ImageJoystick.h"
#include "widgets/controls/images/ImageMeters.h"
#include "widgets/controls/images/ImageParamKnob.h"
#include "widgets/controls/images/ImageParamMenuButton.h"
#include "widgets/controls/images/ImageSlider.h"
#include "widgets/controls/images/InvisibleControls.h"
#include "widgets/controls/images/ScratchPad.h"
#include "widgets/controls/native/ModelChoiceControls.h"
#include "widgets/controls/native/ModelEditBoxes.h"
#include "widgets/controls/native/SysActionButton.h"
#include "widgets/controls/text/TextWidgets.h"
#include "widgets/display/ColorMaps.h"
#include "widgets/display/CurveGraph.h"
#include "widgets/display/CurveOverTime.h"
#include "widgets/display/GraphElements.h"
#include "widgets/display/Grid.h"
#include "widgets/display/Ruler.h"
#include "widgets/display/XYCurves.h"
#include "widgets/display/XYPads.h"

namespace SkinUITest {

using namespace Wexel::DataModel::GUIWidgets;
namespace GW = Wexel::DataModel::GUIWidgets;

// The default 5 of gain in 0..10 puts a control bound to it at position 0.5, the number many tests
// start from. The range 0..1 of mirror lets a link copy a position into it unchanged. The two
// actions name each other, and the second one is disabled.
inline constexpr const char* kModel = R"(<MODEL><PARAM id="gain" min="0" max="10" default="5"/>
<PARAM id="mirror" min="0" max="1"/><PARAM id="steps" type="integer" min="0" max="3"/>
<STRING id="name" default="Hello"/><CURVE id="shape" x_min="0" x_max="1" y_default="0.5"/>
<SURFACE id="field" z_default="0.5"/>
<ACTION id="go" type="Sequence" action_ids="off"/>
<ACTION id="off" type="Sequence" action_ids="go" enabled="false"/></MODEL>)";

// Each load goes through the real factory into the skin of the base fixture, and the tests then
// look up the widgets and model objects it made. Both element sets are added in the constructor,
// before anything is parsed.
class ControlElementsTest : public CSkinFixture {
 protected:
  ControlElementsTest() {
    factory = std::make_unique<CSkinUIFactory>(&log, &parser, &widget, &resources, nullptr);
    GW::AddControlElements(Handler());
    GW::AddDisplayElements(Handler());
  }
  // The previous skin is closed first, so a test may load several times, but widget pointers taken
  // before a load must be looked up again after it. Model and body stand in one file, which is
  // read twice: the model pass comes first, and the skin is not parsed if it fails. Clearing the
  // log ties later log checks to this load.
  bool Load(const std::string& body) {
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    const std::string path = Write("skin.wexml", Skin(std::string(kModel) + body));
    return factory->PreParseModel(path.c_str()) && factory->ParseSkin(path.c_str(), nullptr);
  }
  // A load that must succeed; its log tells why not.
  ::testing::AssertionResult Loads(const std::string& body) {
    if (Load(body)) return ::testing::AssertionSuccess();
    std::string lines;
    for (const std::string& line : log.lines) lines += line + "\n";
    return ::testing::AssertionFailure() << lines;
  }
  // The cast also accepts derived classes, and the order is that of the skin's list. The result is
  // null when nothing matches, so callers assert on it before use.
  template <class T>
  T* FirstNative() {
    for (auto& native : widget.skin.widgets)
      if (auto* found = dynamic_cast<T*>(native.get())) return found;
    return nullptr;
  }
  // The same search over the light widgets. Native widgets are kept in a separate list and are not
  // found here.
  template <class T>
  T* First() {
    for (GUI::ILightWidget* light : widget.skin.lightWidgets)
      if (auto* found = dynamic_cast<T*>(light)) return found;
    return nullptr;
  }
  // Dotted ids work too: "k.value" finds the sub-object that the element with the id k exposes.
  ICaptureParam* Param(const char* id) {
    return GetParamObjectById(widget.skin.Model().GetObjectsDictionary(), id, false);
  }
  // A 4 x 8 picture: two 4 x 4 frames stacked, or two 2 x 8 frames side by side.
  void WriteStrip(const char* name, std::uint32_t color) {
    // Write creates the file and gives its path, which the picture then fills. One colour for all
    // 32 pixels means that any single pixel identifies the picture.
    WritePng(Write(name, ""), 4, 8, std::vector<std::uint32_t>(32, color));
  }

  GUI::CResourcesManager resources;
};

}  // namespace SkinUITest
