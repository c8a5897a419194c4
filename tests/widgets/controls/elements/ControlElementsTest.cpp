// The parameter control elements over a model of test parameters: what each creator
// reads onto its widget, the bindings the link step makes, the exposed sub-objects and
// the state pictures found beside the skin.
#include "tests/widgets/controls/elements/ControlElementsFixture.h"

namespace SkinUITest {
namespace {

TEST_F(ControlElementsTest, KnobReadsItsStripMouseAndDialogSettings) {
  WriteStrip("knob.png", 0xFFFF0000u);
  struct CCase {
    const char* attributes;
    Core::C2DSize size;
    int resetModifier;
    bool fineEdit;
    bool horizontal;
  };
  // Without images_count the 4 x 8 picture is cut in two, along its height or, for a horizontal
  // strip, its width. Four images make frames 8 / 4 = 2 high. The words are case-sensitive:
  // "Horizontal" and "Ctrl" leave the defaults in place, whereas both "0" and "false" turn the
  // dialog off.
  const std::vector<CCase> cases = {
      {R"(image="knob.png")", {4, 4}, kModifierAlt, true, false},
      {R"(image="knob.png" image_orientation="horizontal" orientation="horizontal")",
       {2, 8},
       kModifierAlt,
       true,
       true},
      {R"(image="knob.png" image_orientation="Horizontal" orientation="Horizontal")",
       {4, 4},
       kModifierAlt,
       true,
       false},
      {R"(image="knob.png" reset_modifier_key="ctrl" fine_edit_dialog_enabled="0")",
       {4, 4},
       kModifierCtrl,
       false,
       false},
      {R"(image="knob.png" reset_modifier_key="Ctrl" fine_edit_dialog_enabled="false")",
       {4, 4},
       kModifierAlt,
       false,
       false},
      {R"(image="knob.png" images_count="4")", {4, 2}, kModifierAlt, true, false},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Loads(std::string("<IMAGE_PARAM_KNOB param_id=\"gain\" ") + c.attributes + "/>"));
    auto* knob = First<CGUIImageParamKnob>();
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetSize(), c.size);
    EXPECT_EQ(knob->GetMouseControl().GetResetModifierKey(), c.resetModifier);
    EXPECT_EQ(knob->GetMouseControl().IsFineEditEnabled(), c.fineEdit);
    // One attribute has to reach two controllers, as the dialog can be opened through the mouse
    // control or the keyboard control.
    EXPECT_EQ(knob->GetKeyboardControl().IsFineEditEnabled(), c.fineEdit);
    EXPECT_EQ(knob->GetMouseControl().IsHorizontal(), c.horizontal);
    EXPECT_EQ(knob->GetBinding().GetParam(), Param("gain"));
    EXPECT_EQ(knob->GetBinding().GetPositionsCount(), knob->GetKnobGraphics().GetImagesCount())
        << "one position per frame";
  }
}

TEST_F(ControlElementsTest, InvisibleControlsTakeTheirSizeFromWidthAndHeight) {
  struct CCase {
    const char* element;
    Core::C2DSize size;
  };
  // A dimension that is not given stays 0, since there is no picture to take it from. Scaling
  // applies to the given numbers: 5 x 6 at 2 becomes 10 x 12.
  const std::vector<CCase> cases = {
      {R"(<INVISIBLE_PARAM_KNOB param_id="gain" width="40"/>)", {40, 0}},
      {R"(<INVISIBLE_PARAM_SLIDER param_id="gain" height="30"/>)", {0, 30}},
      {R"(<INVISIBLE_PARAM_BUTTON param_id="gain" width="12" height="7"/>)", {12, 7}},
      {R"(<INVISIBLE_PARAM_TOGGLE_SWITCH param_id="gain" width="5" height="6" scaling="2"/>)", {10, 12}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.element);
    ASSERT_TRUE(Loads(c.element));
    ASSERT_EQ(widget.skin.lightWidgets.size(), 1u);
    EXPECT_EQ(widget.skin.lightWidgets[0]->GetSize(), c.size);
  }
}

TEST_F(ControlElementsTest, ValueIsARealPositionThatALinkFollowsWithoutSnapping) {
  // The link is needed twice over: its reference to k.value is what gets that sub-object made, and
  // its target shows whether changes travel on.
  ASSERT_TRUE(Loads(R"(<INVISIBLE_PARAM_KNOB id="k" param_id="gain"/>
<PARAM_LINK from="k.value" to="mirror"/>)"));
  auto* knob = First<CGUIInvisibleParamKnob>();
  ASSERT_NE(knob, nullptr);
  ICaptureParam* value = Param("k.value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetInfo().GetType(), Wexel::DataModel::kReal);
  EXPECT_DOUBLE_EQ(value->GetValue(), 0.5);
  // Writing the sub-object drives the control: 0.3 of 0..10 sets gain to 3, and the link carries
  // 0.3 on to mirror.
  value->SetValue(0.3);
  EXPECT_NEAR(Param("gain")->GetValue(), 3.0, 1e-9) << "the knob moved its parameter";
  EXPECT_NEAR(Param("mirror")->GetValue(), 0.3, 1e-9) << "a real, not snapped to 0 or 1";
  // The opposite way round: the control is moved, and the sub-object has to follow.
  knob->GetBinding().SetControlPosition(0.8);
  EXPECT_NEAR(value->GetValue(), 0.8, 1e-9);
}

TEST_F(ControlElementsTest, SubObjectsExistOnlyWithAnIdAndAReference) {
  // The first button has no id and the second has one, with four of its sub-objects named by
  // links. Its value is left out of the links on purpose, so that its absence can be checked.
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_BUTTON param_id="gain"/>
<IMAGE_PARAM_BUTTON id="b" param_id="gain" loop="false"/>
<PARAM_LINK from="b.pushed" to="mirror"/><PARAM_LINK from="b.loop" to="mirror"/>
<PARAM_LINK from="b.default_keys_enabled" to="mirror"/><PARAM_LINK from="b.zoom" to="mirror"/>)"));
  EXPECT_TRUE(Has("b.pushed"));
  EXPECT_TRUE(Has("b.default_keys_enabled"));
  EXPECT_FALSE(Has("b.value")) << "not referred to";
  ASSERT_TRUE(Has("b.loop"));
  EXPECT_EQ(Param("b.loop")->GetValue(), 0);
  Param("b.loop")->SetValue(1);
  // The search for the first button would return the one without an id. This loop keeps the last
  // match, which is the button called b.
  GW::CGUIImageParamButton* named = nullptr;
  for (GUI::ILightWidget* light : widget.skin.lightWidgets)
    if (auto* button = dynamic_cast<GW::CGUIImageParamButton*>(light)) named = button;
  ASSERT_NE(named, nullptr);
  // The sub-object was set to 1 above, after the skin had read loop as false, so a true here
  // proves that the write reached the control.
  EXPECT_TRUE(named->GetUserControl().GetLoop());
  EXPECT_EQ(Param("b.zoom")->GetInfo().GetMax(), 10) << "max_zoom defaults to 10";
}

TEST_F(ControlElementsTest, ValueMappingReadsPositionsZoomAndReverse) {
  struct CCase {
    const char* attributes;
    int positions;
    double zoom;
    bool reverse;
  };
  // Leaving out positions_count is the same as -1, which keeps a real parameter continuous.
  // Reverse accepts "true" as well as "1".
  const std::vector<CCase> cases = {
      {"", -1, 1, false},
      {R"(positions_count="-1")", -1, 1, false},
      {R"(positions_count="3" zoom="2" reverse="true")", 3, 2, true},
      {R"(positions_count="5" reverse="1")", 5, 1, true},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Loads(std::string("<INVISIBLE_PARAM_KNOB param_id=\"gain\" ") + c.attributes + "/>"));
    auto* knob = First<CGUIInvisibleParamKnob>();
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetBinding().GetPositionsCount(), c.positions);
    EXPECT_EQ(knob->GetBinding().GetZoom(), c.zoom);
    EXPECT_EQ(knob->GetBinding().IsReverse(), c.reverse);
  }
}

TEST_F(ControlElementsTest, StatePicturesComeFromTheirAttributeOrBesideTheImage) {
  // The three files have different colours so that the source of each state picture can be told.
  // No file is written for the disabled state, which leaves that slot to the fallback.
  WriteStrip("knob.png", 0xFFFF0000u);
  WriteStrip("knob_hover.png", 0xFF00FF00u);
  WriteStrip("other.png", 0xFF0000FFu);
  ASSERT_TRUE(
      Load(R"(<IMAGE_PARAM_TOGGLE_SWITCH param_id="gain" image="knob.png" image_pushed="other.png"/>)"));
  auto* toggle = First<CGUIImageParamToggleSwitch>();
  ASSERT_NE(toggle, nullptr);
  const Graphics::CDynamicImageCatalog& catalog = toggle->GetImageGraphics().GetDrawer().GetCatalog();
  // Reads the first pixel of the picture in a slot. An empty slot gives 0, which matches none of
  // the colours, so a missing picture fails the comparison instead of being dereferenced.
  auto pixel = [&](int slot) {
    Graphics::ISharedBitmap* image = catalog.GetImage(slot);
    return image ? reinterpret_cast<const std::uint32_t*>(image->GetHandle()->Row(0))[0] : 0u;
  };
  EXPECT_EQ(pixel(GW::PushableWidget::kNormal), 0xFFFF0000u);
  EXPECT_EQ(pixel(GW::PushableWidget::kHover), 0xFF00FF00u) << "knob_hover.png beside knob.png";
  EXPECT_EQ(pixel(GW::PushableWidget::kPushed), 0xFF0000FFu) << "its own attribute";
  EXPECT_EQ(pixel(GW::PushableWidget::kDisabled), 0xFFFF0000u) << "no knob_disabled.png: the image itself";
}

TEST_F(ControlElementsTest, MetersTakeTheMouseOnlyWhenTheSkinSaysSo) {
  // Three 4 x 3 frames.
  WritePng(Write("meter.png", ""), 4, 9, std::vector<std::uint32_t>(36, 0xFFFF0000u));
  // Nine rows in three images give frames 3 high. The meter is driven from the parameter's side
  // here: gain at 5 shows as 0.5, and 10 as 1.
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_METER id="m" param_id="gain" image="meter.png" images_count="3"/>
<PARAM_LINK from="m.value" to="mirror"/>)"));
  auto* meter = First<CGUIImageParamMeter>();
  ASSERT_NE(meter, nullptr);
  EXPECT_FALSE(meter->IsMouseSensitive());
  EXPECT_EQ(meter->GetSize(), (Core::C2DSize{4, 3}));
  EXPECT_NEAR(Param("mirror")->GetValue(), 0.5, 1e-9) << "m.value follows the meter";
  Param("gain")->SetValue(10);
  EXPECT_NEAR(Param("mirror")->GetValue(), 1.0, 1e-9);
  // The same meter is loaded again with the attribute, and looked up anew because the load closed
  // the skin that held the first one.
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_METER param_id="gain" image="meter.png" mouse_sensitive="true"/>)"));
  EXPECT_TRUE(First<CGUIImageParamMeter>()->IsMouseSensitive());
}

TEST_F(ControlElementsTest, WheelAndDragSettingsReachEveryControlThatReadsThem) {
  // The common shape for what the three kinds of control report, so that one table can cover them
  // all. A reader is called after its row has been loaded, since it looks the widget up at that
  // moment.
  struct CSettings {
    bool reverse;
    int delay;
    double pixelRange;
  };
  auto knob = [this] {
    auto& m = First<CGUIInvisibleParamKnob>()->GetMouseControl();
    return CSettings{m.IsReverseMouseWheel(), m.GetEndCaptureDelay(), m.GetPixelRange()};
  };
  auto slider = [this] {
    auto& m = First<CGUIInvisibleParamLinearSlider>()->GetMouseControl();
    return CSettings{m.IsReverseMouseWheel(), m.GetEndCaptureDelay(), m.GetPixelRange()};
  };
  // The menu control is not asked for a pixel range. The -1 given here matches the -1 in the menu
  // rows and makes that comparison pass without testing anything.
  auto menu = [this] {
    auto& m = First<CGUIInvisibleParamDropDownList>()->GetDropDownUserControl();
    return CSettings{m.IsReverseMouseWheel(), m.GetEndCaptureDelay(), -1};
  };
  struct CCase {
    const char* element;
    std::function<CSettings()> read;
    CSettings expected;
  };
  // Once the attribute is written, "true" keeps the wheel reversed, while "1" and "false" both
  // turn it off. Without settings the delay is 200 and the pixel range 60. Scaling stretches the
  // pixel range, 100 * 1.5 = 150, and a delay of 0 is kept as given rather than replaced by the
  // default.
  const std::vector<CCase> cases = {
      // The invisible controls and the menu buttons reverse the wheel unless told otherwise.
      {R"(<INVISIBLE_PARAM_KNOB param_id="gain"/>)", knob, {true, 200, 60}},
      {R"(<INVISIBLE_PARAM_KNOB param_id="gain" reverse_mouse_wheel="1"/>)", knob, {false, 200, 60}},
      {R"(<INVISIBLE_PARAM_KNOB param_id="gain" reverse_mouse_wheel="false"/>)", knob, {false, 200, 60}},
      {R"(<INVISIBLE_PARAM_SLIDER param_id="gain"/>)", slider, {true, 200, 60}},
      {R"(<INVISIBLE_PARAM_MENU_BUTTON param_id="steps"/>)", menu, {true, 200, -1}},
      {R"(<INVISIBLE_PARAM_MENU_BUTTON param_id="steps" reverse_mouse_wheel="false"/>)",
       menu,
       {false, 200, -1}},
      {R"(<INVISIBLE_PARAM_KNOB param_id="gain" reverse_mouse_wheel="true"
           mouse_wheel_end_capture_delay_ms="0" pixel_range="100" scaling="1.5"/>)",
       knob,
       {true, 0, 150}},
      {R"(<INVISIBLE_PARAM_SLIDER param_id="gain" reverse_mouse_wheel="true" pixel_range="80"/>)",
       slider,
       {true, 200, 80}},
      {R"(<INVISIBLE_PARAM_MENU_BUTTON param_id="steps" reverse_mouse_wheel="true"
           mouse_wheel_end_capture_delay_ms="50"/>)",
       menu,
       {true, 50, -1}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.element);
    ASSERT_TRUE(Loads(c.element));
    const CSettings got = c.read();
    EXPECT_EQ(got.reverse, c.expected.reverse);
    EXPECT_EQ(got.delay, c.expected.delay);
    EXPECT_EQ(got.pixelRange, c.expected.pixelRange);
  }
}

// Invisible knobs and sliders drag along x unless the skin gives another orientation; a negative
// track margin is none, so a slider never grows past its track.
TEST_F(ControlElementsTest, InvisibleControlsDragAlongXAndSliderMarginsAreNeverNegative) {
  // Leaving the attribute out means horizontal, but a written value has to be exactly
  // "horizontal": the capitalised word counts as some other orientation and gives a vertical drag.
  const struct {
    const char* element;
    bool horizontal;
  } drags[] = {{R"(<INVISIBLE_PARAM_KNOB param_id="gain"/>)", true},
               {R"(<INVISIBLE_PARAM_KNOB param_id="gain" orientation="horizontal"/>)", true},
               {R"(<INVISIBLE_PARAM_KNOB param_id="gain" orientation="vertical"/>)", false},
               {R"(<INVISIBLE_PARAM_KNOB param_id="gain" orientation="Horizontal"/>)", false},
               {R"(<INVISIBLE_PARAM_SLIDER param_id="gain"/>)", true},
               {R"(<INVISIBLE_PARAM_SLIDER param_id="gain" orientation="vertical"/>)", false}};
  for (const auto& c : drags) {
    SCOPED_TRACE(c.element);
    ASSERT_TRUE(Loads(c.element));
    // Each row loads one element, so when no knob is found the control is the slider.
    if (auto* knob = First<CGUIInvisibleParamKnob>())
      EXPECT_EQ(knob->GetMouseControl().IsHorizontal(), c.horizontal);
    else
      EXPECT_EQ(First<CGUIInvisibleParamLinearSlider>()->GetMouseControl().IsHorizontal(), c.horizontal);
  }
  WritePng(Write("track.png", ""), 40, 6, std::vector<std::uint32_t>(240, 0xFF808080u));
  WritePng(Write("thumb.png", ""), 8, 10, std::vector<std::uint32_t>(80, 0xFFFFFFFFu));
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_SLIDER param_id="gain" orientation="horizontal" image="track.png"
     thumb_image="thumb.png"/>)"));
  // The width is copied as a number, because the next load closes the skin this slider belongs to.
  const int plain = First<CSkinLinearParamSlider>()->GetSize().width;
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_SLIDER param_id="gain" orientation="horizontal" image="track.png"
     thumb_image="thumb.png" margin_before="-5" margin_after="-1000"/>)"));
  // The two margins are far apart in size, -5 and -1000, and both must end at 0. Comparing with
  // the plain slider also covers the total width, which the margins enter.
  auto* slider = First<CSkinLinearParamSlider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetSliderGraphics().GetTrack().GetMarginBefore(), 0);
  EXPECT_EQ(slider->GetSliderGraphics().GetTrack().GetMarginAfter(), 0);
  EXPECT_EQ(slider->GetSize().width, plain) << "no wider than without margins";
}

TEST_F(ControlElementsTest, SlidersAndLinearMetersSizeTheirTrackAndThumb) {
  WritePng(Write("track.png", ""), 40, 6, std::vector<std::uint32_t>(240, 0xFF808080u));
  WritePng(Write("thumb.png", ""), 8, 10, std::vector<std::uint32_t>(80, 0xFFFFFFFFu));
  // Margin and pictures are scaled alike: the margin 3 becomes 6, and the thumb, 10 high, becomes
  // 20. That is more than the 12 of the scaled track, so the thumb decides the height of the
  // slider.
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_SLIDER param_id="gain" orientation="horizontal" image="track.png"
     image_selected="track.png" thumb_image="thumb.png" margin_before="3" scaling="2"/>)"));
  auto* slider = First<CSkinLinearParamSlider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->GetSliderGraphics().GetTrack().IsHorizontal());
  EXPECT_EQ(slider->GetSliderGraphics().GetTrack().GetMarginBefore(), 6) << "scaled";
  EXPECT_EQ(slider->GetSize(), slider->GetSliderGraphics().ComputeExtent());
  EXPECT_EQ(slider->GetSize().height, 20) << "the thumb's height at scale 2";
  // A given width replaces the 40 of the track, while the missing height is still taken from the
  // thumb, 10 against 6.
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_SLIDER param_id="gain" orientation="horizontal" image="track.png"
     thumb_image="thumb.png" width="60"/>)"));
  EXPECT_EQ(First<CSkinLinearParamSlider>()->GetSize(), (Core::C2DSize{60, 10}));

  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_SLIDER param_id="gain" image="track.png" thumb_image="thumb.png"
     positions_count="3"/>)"));
  // The count from the skin goes to the binding and to the drawing. The steps below change it in
  // the binding alone to show that the two are kept apart.
  auto* stepped = First<CSkinLinearParamSlider>();
  EXPECT_EQ(stepped->GetSliderGraphics().GetPositionsCount(), 3);
  // The control made continuous again: the drawing keeps its own three stops.
  stepped->GetBinding().SetPositionsCount(-1);
  // The binding, now continuous, stands at 0.3. The drawing has stops at 0, 0.5 and 1, so 0.3 * 2
  // = 0.6 rounds to the middle stop and half of the track is filled.
  Param("gain")->SetValue(3);
  EXPECT_NEAR(stepped->GetBinding().GetControlPosition(), 0.3, 1e-9);
  EXPECT_FLOAT_EQ(stepped->GetSliderGraphics().GetTrack().GetFillRatio(), 0.5f);
  // Position 0.2 is 0.4 of a step, which rounds down to the first stop and an empty track.
  Param("gain")->SetValue(2);
  EXPECT_FLOAT_EQ(stepped->GetSliderGraphics().GetTrack().GetFillRatio(), 0.0f);

  // With no thumb, the meter is as large as its track picture. Gain at 2.5 of 0..10 must come
  // through the sub-object as 0.25.
  ASSERT_TRUE(
      Load(R"(<IMAGE_PARAM_LINEAR_METER id="m" param_id="gain" image="track.png" image_selected="track.png"
     orientation="horizontal"/><PARAM_LINK from="m.value" to="mirror"/>)"));
  auto* meter = First<CGUIImageParamLinearMeter>();
  ASSERT_NE(meter, nullptr);
  EXPECT_FALSE(meter->IsMouseSensitive());
  EXPECT_EQ(meter->GetSize(), (Core::C2DSize{40, 6}));
  Param("gain")->SetValue(2.5);
  EXPECT_NEAR(Param("mirror")->GetValue(), 0.25, 1e-9);
}

TEST_F(ControlElementsTest, MenuButtonsListTheParameterThroughTheirTextFormat) {
  WriteStrip("menu.png", 0xFF404040u);
  // The picture is not cut into frames here, so the button takes the full 4 x 8. The link is there
  // to have mb.pushed made.
  ASSERT_TRUE(Loads(R"(<IMAGE_PARAM_MENU_BUTTON id="mb" param_id="steps" image="menu.png" content="#{value}"/>
<PARAM_LINK from="mb.pushed" to="mirror"/>)"));
  auto* list = First<CGUIImageParamDropDownList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetBinding().GetParam(), Param("steps"));
  EXPECT_EQ(list->GetSize(), (Core::C2DSize{4, 8}));
  EXPECT_TRUE(Has("mb.pushed"));
}

TEST_F(ControlElementsTest, ActionButtonsRunTheirActionAndFollowItsEnabledState) {
  // The left and right clicks have a binding each, to different actions. The button's own state
  // follows the main one: it is enabled although the right-click action is disabled.
  ASSERT_TRUE(Loads(R"(<IMAGE_ACTION_BUTTON id="b" action_id="go" right_click_action_id="off"/>
<PARAM_LINK from="b.pushed" to="mirror"/>)"));
  auto* button = First<CGUIImageActionButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetSize(), (Core::C2DSize{0, 0})) << "no picture";
  auto* go = widget.skin.Model().GetObjectsDictionary().GetObject("go");
  ASSERT_NE(go, nullptr);
  EXPECT_NE(button->GetActionBinding().GetAction(), nullptr);
  EXPECT_NE(button->GetRightClickActionBinding().GetAction(), nullptr);
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_TRUE(Has("b.pushed"));

  // Here the disabled action is the main one, and the button has to start disabled without any
  // event being sent. Its missing height stays 0.
  ASSERT_TRUE(Loads(R"(<INVISIBLE_ACTION_BUTTON action_id="off" width="20" execute_on_mouse_down="true"/>)"));
  auto* invisible = First<CGUIInvisibleActionButton>();
  ASSERT_NE(invisible, nullptr);
  EXPECT_FALSE(invisible->IsEnabled()) << "its action is disabled";
  EXPECT_EQ(invisible->GetSize(), (Core::C2DSize{20, 0}));
}

TEST_F(ControlElementsTest, ParameterTextsMeasureTheirTextUnlessGivenASize) {
  // The format ".2" writes two decimals, so the default 5 reads "5.00". The widget has no size of
  // its own in the skin and must take the extent of that text.
  ASSERT_TRUE(Loads(R"(<PARAM_TEXT param_id="gain" content="{value}" value_format=".2"/>)"));
  auto* text = First<CGUIParamTextWidget>();
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->IsMouseSensitive());
  EXPECT_EQ(text->GetViewer().GetCaptureObject(), Param("gain"));
  EXPECT_STREQ(text->GetViewer().GetValue(), "5.00");
  const Core::C2DSize measured = text->GetTextDrawer().GetTextBoxSize(0, nullptr);
  EXPECT_GT(measured.width, 0);
  EXPECT_EQ(text->GetSize(), measured) << "one line, its measured size";
  EXPECT_TRUE(text->GetTextDrawer().IsTransparent()) << "no background_color";

  // Both dimensions are given, so the text is not measured. A background colour makes the drawing
  // opaque, and the capitalised "Left" is not recognised, so the alignment stays at its default of
  // 1.
  ASSERT_TRUE(Loads(R"(<PARAM_TEXT param_id="gain" width="80" height="14" background_color="#000000"
     text_h_align="Left"/>)"));
  // The first text widget went away with its skin, so the pointer is set again before it is used.
  text = First<CGUIParamTextWidget>();
  EXPECT_EQ(text->GetSize(), (Core::C2DSize{80, 14}));
  EXPECT_FALSE(text->GetTextDrawer().IsTransparent());
  EXPECT_EQ(text->GetTextDrawer().GetTextFormat().hAlign, 1) << "only exactly left or right";
}

TEST_F(ControlElementsTest, TextControlStateColoursFallBackInTurn) {
  ASSERT_TRUE(
      Load(R"(<PARAM_TEXT_CONTROL id="t" param_id="gain" width="30" height="12" text_color_hover="#00FF00"
     fine_edit_dialog_enabled="false"/><PARAM_LINK from="t.value" to="mirror"/>)"));
  auto* control = First<CGUIParamTextControl>();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->IsMouseSensitive());
  EXPECT_FALSE(control->GetMouseControl().IsFineEditEnabled());
  const Graphics::CRGBColor green{0, 255, 0};
  // The hover colour is the single state colour the skin gives. States 2, 3 and 4 have none of
  // their own and end on it, while state 1 comes before it and takes the colour of state 0.
  for (int state : {2, 3, 4}) EXPECT_EQ(control->GetTextGraphics().GetStateColor(state), green) << state;
  EXPECT_EQ(control->GetTextGraphics().GetStateColor(1), control->GetTextGraphics().GetStateColor(0));
  EXPECT_EQ(control->GetSize(), (Core::C2DSize{30, 12}));
  EXPECT_NEAR(Param("mirror")->GetValue(), 0.5, 1e-9);
}

TEST_F(ControlElementsTest, TextsShowTheirValueOrTheirModelString) {
  // Three sources of text stand side by side: a fixed value, a viewer of a model string and a
  // field that can edit the same string.
  ASSERT_TRUE(Loads(R"(<TEXT string_id="" value="Fixed"/><TEXT string_id="name" width="50"/>
<TEXT_FIELD string_id="name" height="9"/>)"));
  auto* fixed = First<GUI::LightWidgets::CTextLightWidget>();
  ASSERT_NE(fixed, nullptr);
  EXPECT_STREQ(fixed->GetText().GetValue(), "Fixed") << "an empty string_id shows the value";
  EXPECT_FALSE(fixed->IsMouseSensitive());
  EXPECT_EQ(fixed->GetSize(), fixed->GetDrawer().GetTextBoxSize(0, nullptr));
  auto* viewer = First<CGUIStringViewer>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(viewer->GetViewer().GetValue(), "Hello");
  EXPECT_EQ(viewer->GetSize().width, 50);
  auto* field = First<CGUIStringEditableViewer>();
  ASSERT_NE(field, nullptr);
  // The viewer and the field share one model string, so the check for "Hello" has to come before
  // this write. The string is then read back from the model, not from the field.
  field->GetControl().SetValue("Typed");
  auto* name = GetStringObjectById(widget.skin.Model().GetObjectsDictionary(), "name", false);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetValue(), "Typed") << "the field writes its string";
  EXPECT_EQ(field->GetSize().height, 9);
}

TEST_F(ControlElementsTest, LoadFontCountsTheFileWhileTheSkinIsLoaded) {
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // A font comes from the skin's folders, as the host gives them.
  parser.SetIncludeFolders({std::filesystem::path(font).parent_path().string()});
  // The count is compared with its value before the load, as the same font may already be
  // registered in this process. The font file itself has to exist on the machine that runs the
  // test.
  const int before = Graphics::GetPrivateFontCount(font);
  ASSERT_TRUE(Loads(std::string("<LOAD_FONT file=\"") + font + "\"/>"));
  EXPECT_EQ(Graphics::GetPrivateFontCount(font), before + 1);
  // Closing is done by hand here because the count must be read after the close and before any
  // further load.
  widget.CloseSkin();
  EXPECT_EQ(Graphics::GetPrivateFontCount(font), before) << "the skin's close gives it back";

  struct CCase {
    const char* element;
    bool ok;
    const char* error;
  };
  // A missing file fails the load, and only the exact word "true" in ignore_missing lets it pass;
  // "1" is not accepted. A null error means that the log is not searched for that row.
  const std::vector<CCase> cases = {
      {R"(<LOAD_FONT/>)", false, "Cannot load font. \"file\" attribute missing."},
      {R"(<LOAD_FONT file="missing.ttf"/>)", false, "Could not load font "},
      {R"(<LOAD_FONT file="missing.ttf" ignore_missing="1"/>)", false, "Could not load font "},
      {R"(<LOAD_FONT file="missing.ttf" ignore_missing="true"/>)", true, nullptr},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(Load(c.element), c.ok);
    if (c.error) {
      EXPECT_TRUE(log.HasErrorContaining(c.error));
    }
  }
}

TEST_F(ControlElementsTest, EditBoxesAreBoundToTheirStringOrParameter) {
  // The first box has no size and takes 100 x 20. The second gives a width alone: 60 * 1.5 = 90,
  // and the default height 20 * 1.5 = 30. The format ".1" turns 5 into "5.0".
  ASSERT_TRUE(Loads(R"(<TEXT_EDIT_BOX string_id="name"/>
<PARAM_TEXT_EDIT_BOX param_id="gain" width="60" scaling="1.5" value_format=".1"/>)"));
  auto* box = FirstNative<CGUISysStringEditBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetSize(), (Core::C2DSize{100, 20})) << "the default size";
  EXPECT_STREQ(box->GetControl().GetValue(), "Hello");
  auto* number = FirstNative<CGUISysParamTextEditBox>();
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetSize(), (Core::C2DSize{90, 30}));
  EXPECT_EQ(number->GetControl().GetCaptureObject(), Param("gain"));
  EXPECT_STREQ(number->GetControl().GetValue(), "5.0");
}

TEST_F(ControlElementsTest, TipsOfOneWidgetShareItsTooltipUnlessTheySayNot) {
  using GUI::Widgets::CTooltipBase;
  // Tooltips are native widgets of the skin, so the number found here is the number of windows
  // made, not the number of tip elements written.
  auto tooltips = [this] {
    std::vector<CTooltipBase*> found;
    for (auto& native : widget.skin.widgets)
      if (auto* tip = dynamic_cast<CTooltipBase*>(native.get())) found.push_back(tip);
    return found;
  };
  struct CCase {
    const char* tips;
    std::vector<int> styles;
  };
  // The length of the style list is the expected number of tooltips. Two plain tips end in a
  // single one, whereas "0" and "false" in shared both give the second tip a tooltip of its own.
  // The style word is case-sensitive, so "Balloon" leaves the style at 0.
  const std::vector<CCase> cases = {
      {R"(<TOOLTIP text="A"/><PARAM_TOOLTIP param_id="gain" content="{value}"/>)", {0}},
      {R"(<TOOLTIP text="A" tip_style="balloon"/><TOOLTIP text="B" shared="0"/>)",
       {CTooltipBase::kBalloon, 0}},
      {R"(<TOOLTIP text="A" tip_style="Balloon"/><TOOLTIP string_id="name" shared="false"/>)", {0, 0}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.tips);
    ASSERT_TRUE(Loads(std::string(R"(<INVISIBLE_PARAM_KNOB param_id="gain" width="10" height="10">)") +
                      c.tips + "</INVISIBLE_PARAM_KNOB>"));
    const std::vector<CTooltipBase*> found = tooltips();
    ASSERT_EQ(found.size(), c.styles.size());
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i]->GetStyle(), c.styles[i]);
  }
  // Again two tips on one widget, now looking inside the tooltip they share. The number of
  // tooltips is checked first, since the next line takes the first of them.
  ASSERT_TRUE(Loads(R"(<INVISIBLE_PARAM_KNOB param_id="gain" width="10" height="10"><TOOLTIP text="A"/>
<PARAM_TOOLTIP param_id="gain" value_format=".1"/></INVISIBLE_PARAM_KNOB>)"));
  EXPECT_EQ(tooltips().size(), 1u);
  EXPECT_EQ(tooltips()[0]->GetAreaCount(), 1u) << "the second tip's area; the first comes when it opens";
}

TEST_F(ControlElementsTest, ATipsFontTakesTheSkinsScaleWhetherItGivesASizeOrNot) {
  // The expected sizes are built from the default tooltip font, so the test does not depend on its
  // actual number. It must not be 0, or the scaled rows would compare 0 with 0.
  const int base = Handler().GetDefaultTooltipFont().GetDescription().GetSize();
  ASSERT_NE(base, 0);
  struct CCase {
    double scale;
    const char* size;
    int expected;
  };
  // Scale and size multiply: without a size, scale 2 doubles the base; 150% at scale 2 is 1.5 * 2
  // = 3 times the base; 12 at scale 2 is 24.
  const CCase cases[] = {
      {1, "", base}, {2, "", 2 * base}, {2, R"( font_size="150%")", 3 * base}, {2, R"( font_size="12")", 24}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + c.size);
    // The scale is set on the skin before the load, because the font is made while the elements
    // are read.
    widget.skin.SetScaling(c.scale);
    ASSERT_TRUE(Loads(
        std::string(R"(<INVISIBLE_PARAM_KNOB param_id="gain" width="10" height="10"><TOOLTIP text="A")") +
        c.size + "/></INVISIBLE_PARAM_KNOB>"));
    auto* tip = FirstNative<GUI::Widgets::CTooltipBase>();
    ASSERT_NE(tip, nullptr);
    // Signs are dropped on both sides, so the comparison is about the magnitude of the size alone.
    EXPECT_EQ(std::abs(tip->GetFont().GetDescription().GetSize()), std::abs(c.expected));
  }
  widget.skin.SetScaling(1);
}

TEST_F(ControlElementsTest, PadsBindTheirAxesAndSwitchOffWhatTheyLack) {
  ASSERT_TRUE(
      Loads(R"(<XYZ_PARAM_SCRATCH_PAD id="s" x_param_id="gain" y_param_id="mirror" width="40" height="30"
     x_pixel_range="100" z_pixel_range="-1" scaling="1.5"/><PARAM_LINK from="s.x_pixel_range" to="steps"/>)"));
  // The pad has x and y but no z. The x pixel range is scaled to 100 * 1.5 = 150, and its
  // sub-object must show the scaled number, not the one written in the skin.
  auto* scratch = First<CParamScratchPad>();
  ASSERT_NE(scratch, nullptr);
  EXPECT_FALSE(scratch->GetMouseControl().IsFineEditEnabled()) << "no z: no dialog";
  EXPECT_EQ(scratch->GetX().GetParam(), Param("gain"));
  EXPECT_EQ(scratch->GetXPixelRange(), 150);
  EXPECT_EQ(scratch->GetSize(), (Core::C2DSize{60, 45}));
  ASSERT_TRUE(Has("s.x_pixel_range"));
  EXPECT_EQ(Param("s.x_pixel_range")->GetValue(), 150);
  EXPECT_FALSE(log.HasErrorContaining("not connected"));

  // The counterpart with a z parameter and no y shows that it is z which decides about the dialog.
  ASSERT_TRUE(Loads(R"(<XYZ_PARAM_SCRATCH_PAD x_param_id="gain" z_param_id="steps"/>)"));
  EXPECT_TRUE(First<CParamScratchPad>()->GetMouseControl().IsFineEditEnabled()) << "z keeps the dialog";

  ASSERT_TRUE(
      Loads(R"(<XYZ_IMAGE_PARAM_JOYSTICK id="j" x_param_id="gain" x_enabled="false" margin="4" v_margin="0"
     scaling="2"/><PARAM_LINK from="j.x_enabled" to="mirror"/>)"));
  // Two reasons for a disabled axis are kept apart: x has a parameter but is switched off by its
  // attribute, and y has no parameter at all. The general margin gives 4 * 2 = 8 horizontally,
  // while v_margin, although 0, overrides it vertically.
  auto* stick = First<CGUIImageParamJoystick>();
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->GetX().GetParam(), Param("gain")) << "bound though disabled";
  EXPECT_FALSE(stick->GetX().IsEnabled());
  EXPECT_FALSE(stick->GetY().IsEnabled()) << "no y_param_id";
  EXPECT_EQ(Param("mirror")->GetValue(), 0) << "j.x_enabled reads 0";
  EXPECT_EQ(stick->GetJoystickGraphics().GetHorizontalMargin(), 8);
  EXPECT_EQ(stick->GetJoystickGraphics().GetVerticalMargin(), 0);

  log.lines.clear();
  // With no parameter on any axis, the load still succeeds and the pad exists; the skin's author
  // is told by a warning.
  ASSERT_TRUE(Loads(R"(<XYZ_PARAM_CLICK_PAD width="10" height="10"/>)"));
  ASSERT_NE(First<CGUIInvisibleParamPad>(), nullptr) << "created all the same";
  // The line has to begin with "warning " and hold the message, so the same words logged as an
  // error would not count.
  bool warned = false;
  for (const std::string& line : log.lines)
    warned = warned || (line.rfind("warning ", 0) == 0 &&
                        line.find(", not connected to any parameter (x, y or z)") != std::string::npos);
  EXPECT_TRUE(warned);
}

TEST_F(ControlElementsTest, BrokenAttributesAreReportedAndTheOtherElementsStillWork) {
  struct CCase {
    const char* element;
    const char* error;
  };
  // Two kinds of bad reference are mixed: ids that exist but name an object of another type, and
  // ids that exist nowhere. The messages differ, and the elements come from several creators, so
  // the report has to work for each of them.
  const std::vector<CCase> cases = {
      {R"(<INVISIBLE_PARAM_KNOB param_id="name" width="5" height="5"/>)", "name: Unknown "},
      {R"(<CURVE_GRAPH curve_id="gain" width="5" height="5"/>)", "gain: Unknown "},
      {R"(<TEXT string_id="nothing"/>)", "nothing: Unknown identifier (object does not exist)."},
      {R"(<RULER param_info_id="gain" width="5" height="5"/>)", "gain: Unknown "},
      {R"(<SYSTEM_PARAM_CHECKBOX param_id="name"/>)",
       "name: Unknown parameter identifier (wrong object type)."},
      {R"(<SYSTEM_PARAM_DROPDOWN_LIST param_id="missing"/>)",
       "missing: Unknown identifier (object does not exist)."},
      {R"(<SYSTEM_ACTION_BUTTON action_id="gain"/>)", "gain: Unknown "},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.element);
    // The good knob stands after the broken element, so it is reached only if the load goes on
    // past the fault. The load as a whole still reports failure.
    EXPECT_FALSE(
        Load(std::string(c.element) + R"(<INVISIBLE_PARAM_KNOB id="ok" param_id="gain" width="5"/>)"));
    EXPECT_TRUE(log.HasErrorContaining(c.error));
    auto* knob = First<CGUIInvisibleParamKnob>();
    ASSERT_NE(knob, nullptr);
    // In the first row the broken element is a knob too, and the search for the first knob would
    // return it. The loop therefore asks whether any knob is bound.
    bool boundOne = false;
    for (GUI::ILightWidget* light : widget.skin.lightWidgets)
      if (auto* k = dynamic_cast<CGUIInvisibleParamKnob*>(light))
        boundOne = boundOne || k->GetBinding().GetParam();
    EXPECT_TRUE(boundOne) << "the good element is bound all the same";
  }
}

TEST_F(ControlElementsTest, AGroupBoxTakesEachPartBesideItsImageOrTheImageItself) {
  // Different sizes identify the source of a part: 3 x 3 for the file with the suffix, 5 x 5 for
  // the main picture. Of the parts, the top left alone has a file of its own.
  WritePng(Write("box.png", ""), 5, 5, std::vector<std::uint32_t>(25, 0xFF808080u));
  WritePng(Write("box_top_left.png", ""), 3, 3, std::vector<std::uint32_t>(9, 0xFFFF0000u));
  ASSERT_TRUE(Loads(R"(<IMAGE_GROUP_BOX image="box.png" width="40" height="30">
<INVISIBLE_PARAM_KNOB param_id="gain" width="10" height="10"/></IMAGE_GROUP_BOX>)"));
  auto* box = First<CGUIImageGroupBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetSize(), (Core::C2DSize{40, 30}));
  EXPECT_EQ(box->GetBoxGraphics().GetPartRect(0).GetSize(), (Core::C2DSize{3, 3})) << "box_top_left.png";
  EXPECT_EQ(box->GetBoxGraphics().GetPartRect(8).GetSize(), (Core::C2DSize{5, 5})) << "box.png itself";
  auto* knob = First<CGUIInvisibleParamKnob>();
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->GetParent(), box) << "the box holds what is nested in it";
}

TEST_F(ControlElementsTest, AnUnknownParameterLeavesTheControlPlacedAndUnbound) {
  // The load reports failure, but the widget stays in the skin with a null parameter. Code that
  // walks the controls of such a skin has to expect that.
  EXPECT_FALSE(Load(R"(<INVISIBLE_PARAM_KNOB param_id="nothing" width="10" height="10"/>)"));
  auto* knob = First<CGUIInvisibleParamKnob>();
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->GetBinding().GetParam(), nullptr);
  EXPECT_TRUE(log.HasErrorContaining("nothing: Unknown identifier (object does not exist)."));
}

}  // namespace
TEST_F(ControlElementsTest, NativeCheckBoxAndListAreBoundControlsOfTheSkin) {
  // The two small knobs at the end are there for their references: naming box.value and
  // list.reverse as parameters gets these sub-objects made, just as a link would.
  ASSERT_TRUE(Loads(R"(<SYSTEM_PARAM_CHECKBOX id="box" param_id="mirror" button_style="true" width="30"
 scaling="1.5" fine_ratio="4"/>
<SYSTEM_PARAM_DROPDOWN_LIST id="list" param_id="gain" positions_count="3" content="{value} st" reverse="true"/>
<INVISIBLE_PARAM_KNOB param_id="box.value" width="1" height="1"/>
<INVISIBLE_PARAM_KNOB param_id="list.reverse" width="1" height="1"/>)"));
  auto* box = FirstNative<CGUISysParamCheckBox>();
  auto* list = FirstNative<CGUISysParamDropDownList>();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(box->GetControl().GetControlledParam(), Param("mirror"));
  EXPECT_TRUE(box->HasButtonStyle());
  EXPECT_EQ(box->GetControl().GetFineFactor(), 4);
  // The width is 30 * 1.5 = 45. The height is converted to skin units and back: 13 / 1.5 = 8.67
  // rounds to 9, and 9 * 1.5 = 13.5 rounds to 14, one pixel more than the natural height.
  EXPECT_EQ(box->GetSize(), (Core::C2DSize{45, 14})) << "its own 13 pixels high, 9 units at 1.5";
  EXPECT_EQ(list->GetControl().GetControlledParam(), Param("gain"));
  EXPECT_EQ(list->GetTextViewer().GetCaptureObject(), Param("gain")) << "the items' texts";
  EXPECT_TRUE(list->IsFilling());
  EXPECT_EQ(list->GetControl().GetPositionsCount(), 3);
  EXPECT_TRUE(list->GetControl().IsReverse());
  EXPECT_STREQ(list->GetTextViewer().GetConverter().GetTextFormat(), "{value} st");
  EXPECT_EQ(list->GetSize(), (Core::C2DSize{75, 23})) << "its own size";
  // The skin lists the controls through which the user can edit. What is registered is the control
  // inside the widget, not the widget, hence the addresses compared here.
  const auto& sources = widget.skin.captureSources;
  EXPECT_NE(std::find(sources.begin(), sources.end(), &box->GetControl()), sources.end());
  EXPECT_NE(std::find(sources.begin(), sources.end(), &list->GetControl()), sources.end());

  ICaptureParam* value = Param("box.value");
  ASSERT_NE(value, nullptr) << "the box's position as a model object";
  // Writing the sub-object must act on the box as a click would and carry the new state to its
  // parameter.
  value->SetValue(1);
  EXPECT_EQ(Param("mirror")->GetValue(), 1);
  ASSERT_NE(Param("list.reverse"), nullptr);
}

TEST_F(ControlElementsTest, NativeActionButtonsTakeTheirActionsNameStateAndNaturalHeight) {
  // The first button gives a width and the default mark, the second gives neither, so the table of
  // defaults shows beside the given values. Both have the skin itself as their parent, with no
  // window around them.
  ASSERT_TRUE(Loads(R"(<SYSTEM_ACTION_BUTTON action_id="go" width="100" default_button="1"/>
<SYSTEM_ACTION_BUTTON action_id="off" scaling="2"/>)"));
  std::vector<CGUISysActionButton*> buttons;
  for (auto& native : widget.skin.widgets)
    if (auto* found = dynamic_cast<CGUISysActionButton*>(native.get())) buttons.push_back(found);
  ASSERT_EQ(buttons.size(), 2u);
  Wexel::DataModel::Objects::IConstAction* go = buttons[0]->GetActionControl().GetAction();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(buttons[0]->GetText(), go->GetInfo().GetName());
  EXPECT_TRUE(buttons[0]->IsEnabled());
  EXPECT_TRUE(buttons[0]->IsDefault());
  // The natural size is 75 x 23. A given width leaves the height alone, and the second button has
  // both sides doubled by its scaling to 150 x 46.
  EXPECT_EQ(buttons[0]->GetSize(), (Core::C2DSize{100, 23})) << "only the width given";
  EXPECT_NE(buttons[1]->GetActionControl().GetAction(), nullptr);
  EXPECT_FALSE(buttons[1]->IsEnabled()) << "its action is disabled";
  EXPECT_FALSE(buttons[1]->IsDefault());
  EXPECT_EQ(buttons[1]->GetSize(), (Core::C2DSize{150, 46}));
  const auto& sources = widget.skin.captureSources;
  EXPECT_NE(std::find(sources.begin(), sources.end(), &buttons[0]->GetActionControl()), sources.end())
      << "a push is an edit of the skin";
}

TEST_F(ControlElementsTest, InAWindowTheDefaultButtonIsTheManagersAndLeavesItWithTheSkin) {
  // The steps of Load are written out in this test, because the window has to be put into the
  // handler after ResetState and before the parse. The window is a local of the test and outlives
  // the skin, which is closed before the end.
  Wexel::GUI::CFrameWindow window;
  widget.CloseSkin();
  factory->ResetState();
  // The skin's root level stands in that window.
  Wexel::AppEngine::CHandlerState state;
  // The current state is read, changed in one member and put back, so the rest of the handler's
  // state stays as the reset left it.
  Handler().GetState(state);
  state.parents.window = &window;
  Handler().RestoreState(state);
  const std::string path = Write("skin.wexml", Skin(std::string(kModel) + R"(
<SYSTEM_ACTION_BUTTON action_id="go" default_button="true"/><SYSTEM_ACTION_BUTTON action_id="go" default_button="1"/>)"));
  const bool loaded = factory->PreParseModel(path.c_str()) && factory->ParseSkin(path.c_str(), nullptr);
  // The window is taken out again before the assertion. A failed assertion leaves the function at
  // once, and the handler would then keep a pointer to a window that no longer exists.
  state.parents.window = nullptr;
  Handler().RestoreState(state);
  ASSERT_TRUE(loaded);
  std::vector<CGUISysActionButton*> buttons;
  for (auto& native : widget.skin.widgets)
    if (auto* found = dynamic_cast<CGUISysActionButton*>(native.get())) buttons.push_back(found);
  ASSERT_EQ(buttons.size(), 2u);
  Wexel::GUI::CDefaultButtonManager* manager = window.GetDefaultButtonManager();
  // Both buttons ask to be the default, and the one created last wins. The manager holds one
  // button at a time, so the first has to lose its mark.
  EXPECT_EQ(manager->GetDefaultButton(), buttons[1]);
  EXPECT_FALSE(buttons[0]->IsDefault()) << "the manager moved the state on";
  EXPECT_TRUE(buttons[1]->IsDefault());
  // The manager belongs to the window, which is still alive here. If a button did not sign off as
  // it is destroyed, the manager would keep a dangling pointer to it.
  widget.CloseSkin();
  EXPECT_EQ(manager->GetDefaultButton(), nullptr) << "the skin's buttons leave the manager as it closes";
}

TEST_F(ControlElementsTest, ActionButtonsTakeTheInlineActionBeforeTheNamedOne) {
  // The two attributes name opposite actions on the two buttons, so neither result can come from a
  // preference for one particular action.
  ASSERT_TRUE(Loads(R"(<SYSTEM_ACTION_BUTTON action="go" action_id="off"/>
<INVISIBLE_ACTION_BUTTON action="off" action_id="go" width="5" height="5"/>)"));
  auto* system = FirstNative<CGUISysActionButton>();
  auto* invisible = First<CGUIInvisibleActionButton>();
  ASSERT_NE(system, nullptr);
  ASSERT_NE(invisible, nullptr);
  auto* go = Wexel::AppEngine::FindObjectOrReport<Wexel::DataModel::Objects::IConstAction>(
      widget.skin.Model().GetObjectsDictionary(), "go", false);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(system->GetActionControl().GetAction(), go);
  // For the second button the inline action is the other one, so "not go" together with "not null"
  // is enough to show that action_id was passed over.
  EXPECT_NE(invisible->GetActionBinding().GetAction(), go);
  EXPECT_NE(invisible->GetActionBinding().GetAction(), nullptr);
}

}  // namespace SkinUITest
