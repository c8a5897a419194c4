// The product's views over a fake skin model: the keyboard's hit test, scrolling, latched
// notes, MIDI mode, re-triggering, the freeze relay and its painting into an image surface;
// the switch's command codes and pressed state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appengine/skinui/elements/CustomWidgetWrapper.h"
#include "core/DynamicObject.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/lightwidgets/InputTargets.h"
#include "product/filter/FreezeBuffer.h"
#include "product/views/BottomKeyboardView.h"
#include "product/views/KeyboardImages.h"
#include "product/views/ToggleSwitchCustomView.h"
#include "serialization/NamedAttributes.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"

using namespace Wexel;
using namespace SOLVARAVOCODER;
namespace fs = std::filesystem;
using DataModel::Objects::CAction;
using DataModel::Objects::CCaptureCustomProperty;
using DataModel::Objects::CCaptureParam;

namespace {

// A mouse event with a fixed place and fixed modifiers. Every button reads as down, so a test says
// which button it means by the handler method it calls.
class CMouse : public GUI::Private::CDummyEvent, public GUI::IMouseEvent {
 public:
  CMouse(int x, int y, bool ctrl = false, bool shift = false, bool alt = false)
      : m_point{x, y}, m_ctrl(ctrl), m_shift(shift), m_alt(alt) {}
  Core::C2DPoint GetPosition() const override { return m_point; }
  bool IsModifierDown(int m) const override {
    return (m == GUI::Modifier::Control && m_ctrl) || (m == GUI::Modifier::Shift && m_shift) ||
           (m == GUI::Modifier::Alt && m_alt);
  }
  bool IsButtonDown(int) const override { return true; }
  bool IsAnyButtonDown() const override { return true; }

 private:
  Core::C2DPoint m_point;
  bool m_ctrl, m_shift, m_alt;
};

// Keeps the text of each message in order and drops the two numbers. A report made of a message
// and an object's name therefore takes two entries in lines.
class CLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t, const char* text, std::int32_t) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++runs; }
  int runs = 0;
};

// A parameter free of any range, recording every value it takes.
struct CParam {
  CParam(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {
    // Without clipping, values such as 9 and -7 for the scroll or -1 for the retrigger reach the
    // view as they are set, so the tests exercise the view's own limits and not the parameter's.
    param.SetValueClipping(false);
    param.GetValueChangedEvents().AddListener(&m_record);
  }
  // The listener is a member of this object, so it must leave the parameter's list while both
  // still exist; the destructor's body runs before any member is destroyed.
  ~CParam() { param.GetValueChangedEvents().RemoveListener(&m_record); }
  void Record() {
    char text[32];
    // %g writes whole numbers without a fraction, so a value of 25 on the parameter named c is
    // logged as "c=25", the form the expected lists use.
    std::snprintf(text, sizeof text, "%g", param.GetValue());
    m_log.push_back(m_name + "=" + text);
  }
  CCaptureParam param;
  std::vector<std::string>& m_log;
  std::string m_name;
  Core::TCommand<CParam> m_record{this, &CParam::Record};
};

// A custom property keeping a copy of every value set on it.
struct CProperty {
  CProperty() { property.GetValueChangedEvents().AddListener(&m_record); }
  ~CProperty() { property.GetValueChangedEvents().RemoveListener(&m_record); }
  // Counts every change, but copies the value only if it offers the notes interface. For a notes
  // property, changes and notes_.size() grow together; for a freeze buffer only changes does.
  void Record() {
    if (auto* notes = static_cast<const CSOLVARAVOCODERPersistentNotes*>(
            property.GetValue().GetConstInterface(CSOLVARAVOCODERPersistentNotes::ClassId))) {
      notes_.push_back(*notes);
    }
    ++changes;
  }
  CCaptureCustomProperty property;
  std::vector<CSOLVARAVOCODERNotes> notes_;
  int changes = 0;
  Core::TCommand<CProperty> m_record{this, &CProperty::Record};
};

// Plays both the model that a view links to and the GUI object that it notifies: GetGuiObject
// returns this same object, so each redraw request made through it ends up in invalidates. Timers
// and thread invocation are not offered, and a displayScale of 0 stands for no known scale.
class CModel : public AppEngine::IAppGuiConnect, public AppEngine::IAppGuiNotifier {
 public:
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  AppEngine::IAppGuiNotifier* GetGuiObject() override { return this; }
  void Invalidate(int, int, int, int) override { ++invalidates; }
  void UpdateSize() override {}
  double GetDisplayScale() override { return displayScale; }

  template <class... I, class T>
  void Add(const std::string& id, T* object) {
    // The fold adds the same object once for each interface named in the call, so one id answers
    // for both the writable and the const interface. The interfaces are spelled out by the caller
    // and T is deduced.
    auto dynamic = std::make_unique<Runtime::CDynamicObject>();
    (dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()), ...);
    // Assigning replaces an entry that is already there, which lets a test put an object of the
    // wrong type under a known id.
    objects[id] = std::move(dynamic);
  }
  void AddParam(const std::string& id, CParam& p) {
    Add<DataModel::ICaptureParam, DataModel::IConstCaptureParam>(
        id, static_cast<DataModel::ICaptureParam*>(&p.param));
  }
  void AddProperty(const std::string& id, CProperty& p) {
    Add<DataModel::ICaptureCustomProperty, DataModel::IConstCaptureCustomProperty>(
        id, static_cast<DataModel::ICaptureCustomProperty*>(&p.property));
  }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
  int invalidates = 0;
  double displayScale = 0;
};

// The colour of a key image: its group in red, its image in green.
std::uint32_t ImageColour(int group, int image) {
  // Group 3, image 7 gives red 180, green 210 and blue 200, or 0xFFB4D2C8. All 32 images differ,
  // no part exceeds 255, and the constant blue lets a test measure opacity: at half strength over
  // black it reads 100.
  return 0xFF000000u | (group * 60u) << 16 | (image * 30u) << 8 | 200u;
}

void WriteKeyImages(const std::string& folder) {
  // The order is the image index that ImageColour and the paint tests use: 0 to 6 for the white
  // keys from C to B, and 7 for the one picture shared by the black keys. The groups likewise run
  // from 0 to 3.
  const char* keys[8] = {"C", "D", "E", "F", "G", "A", "B", "Black"};
  const char* groups[4] = {"_Off", "_On", "_Off_PT", "_On_PT"};
  for (int g = 0; g < 4; ++g) {
    for (int i = 0; i < 8; ++i) {
      const bool black = i == 7;
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, black ? 19 : 28, black ? 44 : 80);
      cairo_t* cr = cairo_create(s);
      const std::uint32_t c = ImageColour(g, i);
      // Cairo takes colour parts from 0 to 1, so each byte is divided by 255; the pixel read back
      // after painting is then the same byte again.
      cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_write_to_png(s, (folder + "SVFR_Kybd_" + keys[i] + groups[g] + ".png").c_str());
      cairo_surface_destroy(s);
    }
  }
}

class KeyboardViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/wexel-keyboard-XXXXXX";
    folder = std::string(mkdtemp(pattern)) + "/";
    // The pictures must be in the folder before Make, because the view loads them when it is
    // created: ImagesLoaded already gives its answer before Link.
    WriteKeyImages(folder);
    // A zoom of 100 means factor 1, so the tests that leave it alone can work in unscaled key
    // coordinates.
    zoom.param.SetValue(100);
    model.AddProperty("dsp.output_property0", notesOut);
    model.AddProperty("dsp.input_property0", notesIn);
    model.AddParam("midiNotesViewRangeBegin_param", rangeBegin);
    model.AddParam("midiNotesViewRangeEnd_param", rangeEnd);
    model.AddParam("activeMidiNotes_param", sounding);
    model.AddProperty("dsp.output_property1", freezeOut);
    model.AddProperty("dsp.input_property1", freezeIn);
    model.AddParam("dsp.input10", mode);
    model.AddParam("gui.zoom", zoom);
    model.Add<DataModel::Objects::IConstAction>("gui.BeginCapture",
                                                static_cast<DataModel::Objects::IConstAction*>(&begin));
    model.Add<DataModel::Objects::IConstAction>("gui.EndCapture",
                                                static_cast<DataModel::Objects::IConstAction*>(&end));
    model.AddParam("oskScrollOffset", scroll);
    model.AddParam("retriggerActiveKeys", retrigger);
  }
  void TearDown() override {
    // The view is unlinked while the model and the parameters it follows are still there. The
    // pointer is null when a test made no view or handed it over to a wrapper.
    if (view) view->Unlink();
    fs::remove_all(folder);
  }
  // Builds a view from the current picture folder but leaves linking to the test. An attribute
  // passed as null is not set at all, which is a different case from an empty text. A second call
  // replaces the earlier view.
  void Make(const char* opacity = nullptr, const char* scaling = nullptr) {
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("images_path", folder.c_str());
    if (opacity) attributes.SetAttribute("midi_mode_opacity", opacity);
    if (scaling) attributes.SetAttribute("image_scaling", scaling);
    CSOLVARAVOCODERBottomKeyboardViewFactory factory;
    view.reset(dynamic_cast<CSOLVARAVOCODERBottomKeyboardView*>(factory.CreateWidget(attributes)));
    // Three playable octaves of 203 from x 7 end at 7 + 609 = 616, so a width of 620 holds all of
    // them at factor 1.
    view->SetWidth(620);
    view->SetHeight(90);
  }
  // Plays the filter's part: sets the property that the view listens to. The first list is what
  // sounds, the second what is held by latching, and the marker is the highlighted note, with -1
  // for none.
  void Publish(std::vector<std::int32_t> soundingNotes, std::vector<std::int32_t> held,
               std::int32_t marker = -1) {
    CSOLVARAVOCODERNotes value;
    value.notes = std::move(soundingNotes);
    value.startedNotes = std::move(held);
    value.engineValue = marker;
    notesOut.property.SetValue(value);
  }
  // A click on the key (GUI mode) at the height of the white keys' lower part.
  void ClickKey(int index, int y = 80) {
    // A point inside each key's span of the octave (the black ones only level with them).
    const int semitoneX[12] = {8, 22, 38, 52, 70, 95, 108, 124, 139, 155, 170, 190};
    // The margin of 7, then 203 for each whole octave, then the place inside the octave: key 20 is
    // semitone 8 of the second octave, so x is 7 + 203 + 139 = 349.
    view->OnLeftButtonDown(CMouse(7 + 203 * (index / 12) + semitoneX[index % 12], y));
  }

  std::string folder;
  // Declared ahead of the parameters because each of them keeps a reference to it and writes to it
  // on every change.
  std::vector<std::string> log;
  CProperty notesOut, notesIn, freezeOut, freezeIn;
  CParam rangeBegin{log, "begin"}, rangeEnd{log, "end"}, sounding{log, "sounding"}, mode{log, "mode"},
      zoom{log, "zoom"}, scroll{log, "scroll"}, retrigger{log, "retrigger"};
  CCounter beginRuns, endRuns;
  CAction begin{&beginRuns}, end{&endRuns};
  CModel model;
  // Declared last and so destroyed first, before the model and the parameters that it may still be
  // linked to.
  std::unique_ptr<CSOLVARAVOCODERBottomKeyboardView> view;
};

// Keys are counted from note 24, and the first three, notes 24 to 26, give -1. The height decides
// between neighbours: 30 into the second octave is key 13 at y 20 but key 14 at y 80. The area
// spans five octaves, so it returns indices up to 59 although only 36 keys can be played.
TEST_F(KeyboardViewTest, HitTestTable) {
  Make();
  ASSERT_TRUE(view->Link(model));
  struct Case {
    double x, y;
    int key;
  };
  const std::vector<Case> cases = {
      {7 + 203, 60, 11},       // the start of an octave belongs to the B on its left
      {616, 60, 35},           // the last B
      {7 + 203 + 30, 20, 13},  // level with the black keys: the C sharp over the D's edge
      {7 + 203 + 30, 80, 14},  // below them: the D
      {7 + 203 + 20, 80, 12},  // below the C sharp: the C
      {7 + 203 + 20, 20, 13},  // on it
      {7 + 203 + 40, 20, 14},  // the D beside it
      {7 + 1008, 87, 59},      // the far corner is inside the area (an index past 35)
      {6.9, 50, -1},          {50, 6, -1},      {50, 87.5, -1},
      {1015.5, 50, -1},       {7 + 20, 80, -1},  // note 24 cannot be played
  };
  for (const Case& c : cases) EXPECT_EQ(view->KeyIndexAt(c.x, c.y), c.key) << c.x << "," << c.y;

  // Clicks past the third octave change nothing.
  view->OnLeftButtonDown(CMouse(700, 60));
  // This x is still inside the hit area, whose far edge gives key 59 in the table above, so it is
  // the click handling, not the hit test, that has to drop an index past 35.
  view->OnLeftButtonDown(CMouse(1015, 60));
  EXPECT_EQ(notesIn.changes, 0);
}

// The expected octaves fit adding a half and cutting the fraction off towards zero: 1.5 becomes 2,
// -0.7 becomes -0.2 and then 0, and -1.5 becomes -1. The result is then held between -2 and 5.
TEST_F(KeyboardViewTest, ScrollOffsetsAndTheirRangeClamped) {
  Make();
  ASSERT_TRUE(view->Link(model));
  struct Case {
    double scroll;
    int octave;
  };
  for (const Case& c : std::vector<Case>{{1.5, 2}, {0.49, 0}, {-0.7, 0}, {-1.5, -1}, {9, 5}, {-7, -2}}) {
    SCOPED_TRACE(c.scroll);
    scroll.param.SetValue(c.scroll);
    EXPECT_EQ(view->GetOctaveOffset(), c.octave);
    // The 36 visible notes move by whole octaves. The limits are what keep them valid MIDI notes:
    // offset -2 shows notes 0 to 35, and offset 5 shows 84 to 119.
    EXPECT_EQ(rangeBegin.param.GetValue(), 24 + 12 * c.octave);
    EXPECT_EQ(rangeEnd.param.GetValue(), 59 + 12 * c.octave);
    EXPECT_GE(rangeBegin.param.GetValue(), 0);
    EXPECT_LE(rangeEnd.param.GetValue(), 127);
  }
}

TEST_F(KeyboardViewTest, LatchAndReleaseNotes) {
  Make();
  ASSERT_TRUE(view->Link(model));
  scroll.param.SetValue(1);  // notes 36 to 71
  ClickKey(4);               // E: note 40
  ASSERT_EQ(notesIn.notes_.size(), 1u);
  EXPECT_EQ(notesIn.notes_[0].notes, std::vector<std::int32_t>{40});
  EXPECT_EQ(notesIn.notes_[0].startedNotes, std::vector<std::int32_t>{40});
  // One click makes one capture, with a begin and an end each run once, so that the change counts
  // as a single gesture.
  EXPECT_EQ(beginRuns.runs, 1);
  EXPECT_EQ(endRuns.runs, 1);

  // Held and sounding: released.
  Publish({38, 40}, {38, 40});
  // The parameter receives the number of sounding notes, not a note number.
  EXPECT_EQ(sounding.param.GetValue(), 2);
  ClickKey(4);
  // A release sends the complete list of notes that stay held and names the removed one separately
  // in stoppedNotes.
  EXPECT_EQ(notesIn.notes_.back().notes, std::vector<std::int32_t>{38});
  EXPECT_EQ(notesIn.notes_.back().stoppedNotes, std::vector<std::int32_t>{40});

  // Held but silent (synth off): still released, so it can always be unlatched.
  Publish({}, {38, 43});
  ClickKey(2);  // D: note 38
  // Nothing sounds here, so the remaining 43 can only come from the held list: latching works on
  // what is held, not on what is heard.
  EXPECT_EQ(notesIn.notes_.back().notes, std::vector<std::int32_t>{43});
  EXPECT_EQ(notesIn.notes_.back().stoppedNotes, std::vector<std::int32_t>{38});

  // Sounding for another reason (MIDI input): left alone.
  Publish({45}, {});
  // The property has changed several times by now, so the check compares with the count just
  // before the click.
  const int before = notesIn.changes;
  ClickKey(9);  // A: note 45
  EXPECT_EQ(notesIn.changes, before);

  // Pressing a new note keeps the list sorted.
  Publish({}, {50, 41});
  ClickKey(7);  // G: note 43
  // The held notes were published as 50, 41, so the ascending order is the view's work and was not
  // there in its input.
  EXPECT_EQ(notesIn.notes_.back().notes, (std::vector<std::int32_t>{41, 43, 50}));
}

// The filter reports its notes again and again while they sound: the keys are drawn again only
// when what they show changes (a note sounding or stopping, the highlighted note), not when only
// the held notes do, which the keys do not show.
TEST_F(KeyboardViewTest, TheKeysAreDrawnAgainOnlyWhenTheNotesTheyShowChange) {
  Make();
  ASSERT_TRUE(view->Link(model));
  struct Step {
    std::vector<std::int32_t> sounding, held;
    std::int32_t marker;
    bool drawn;
  };
  // Each step is judged against the one before it, so their order matters. The third drops only a
  // held note and draws nothing, the fourth only moves the marker to 43, and the sixth stops note
  // 43 while the marker stays.
  const Step steps[] = {
      {{40, 43}, {40}, -1, true}, {{40, 43}, {40}, -1, false}, {{40, 43}, {}, -1, false},
      {{40, 43}, {}, 43, true},   {{40, 43}, {}, 43, false},   {{40}, {}, 43, true},
      {{}, {}, -1, true},         {{}, {}, -1, false},
  };
  for (const Step& step : steps) {
    const int before = model.invalidates;
    Publish(step.sounding, step.held, step.marker);
    // Only growth is checked, because one change of notes may ask for more than one redraw.
    EXPECT_EQ(model.invalidates > before, step.drawn)
        << step.sounding.size() << " sounding, marker " << step.marker;
  }
}

// The clicked key, note 44, and the held note 62 are both missing from what is sent: in this mode
// the list is made of the sounding notes 60 and 64 alone.
TEST_F(KeyboardViewTest, MidiModeSendsTheSoundingNotesWithTwoRequests) {
  Make();
  ASSERT_TRUE(view->Link(model));
  Publish({60, 64}, {62});
  mode.param.SetValue(1);
  ClickKey(20);
  ASSERT_EQ(notesIn.notes_.size(), 2u);
  // The commands arrive as two separate values, 0 and then 1, so a listener sees the command
  // change.
  EXPECT_EQ(notesIn.notes_[0].command, 0);
  EXPECT_EQ(notesIn.notes_[1].command, 1);
  EXPECT_EQ(notesIn.notes_[1].notes, (std::vector<std::int32_t>{60, 64}));
  EXPECT_EQ(beginRuns.runs, 0) << "no capture in MIDI mode";
}

TEST_F(KeyboardViewTest, RetriggerOnlyForAWholeNonZeroValue) {
  Make();
  ASSERT_TRUE(view->Link(model));
  Publish({}, {48, 52});
  // 0.9 has no whole part and counts as zero, so nothing is sent. The sign does not matter: -1
  // sets the re-trigger off.
  retrigger.param.SetValue(0.9);
  EXPECT_EQ(notesIn.changes, 0);
  retrigger.param.SetValue(-1);
  ASSERT_EQ(notesIn.notes_.size(), 2u);
  // The first value empties the list and the second brings all held notes back, marked as both
  // stopped and started. With the second alone, the list of notes would not differ from what is
  // held already.
  EXPECT_TRUE(notesIn.notes_[0].notes.empty());
  const std::vector<std::int32_t> held{48, 52};
  EXPECT_EQ(notesIn.notes_[1].notes, held);
  EXPECT_EQ(notesIn.notes_[1].startedNotes, held);
  EXPECT_EQ(notesIn.notes_[1].stoppedNotes, held);
}

// The same eight bytes are published twice with only the status changed, so the status alone
// decides whether the buffer is passed on. The relayed copy keeps the bytes but carries its own
// status, which tells it apart from the filter's buffer.
TEST_F(KeyboardViewTest, FreezeBufferRelayedOnlyWhenCurrent) {
  Make();
  ASSERT_TRUE(view->Link(model));
  CSOLVARAVOCODERFreezeBuffer buffer;
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  buffer.AddChannel(bytes, sizeof bytes);
  buffer.SetStatus(FreezeCaptureRequested);
  freezeOut.property.SetValue(buffer);
  EXPECT_EQ(freezeIn.changes, 0);
  buffer.SetStatus(FreezeCurrent);
  freezeOut.property.SetValue(buffer);
  ASSERT_EQ(freezeIn.changes, 1);
  auto* copy = static_cast<const CSOLVARAVOCODERFreezeBuffer*>(
      freezeIn.property.GetValue().GetConstInterface(CSOLVARAVOCODERFreezeBuffer::ClassId));
  // The interface lookup gives null for a value of another kind, so this has to hold before the
  // copy is read.
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetStatus(), FreezeEditorCopy);
  EXPECT_EQ(copy->GetChannel(0), std::vector<std::uint8_t>(bytes, bytes + 8));
}

TEST_F(KeyboardViewTest, LinkFailsOnAMissingImageOrObjectAndThenFollowsNothing) {
  // One absent picture out of 32 is enough to make loading, and with it linking, fail.
  fs::remove(folder + "SVFR_Kybd_Black_On_PT.png");
  Make();
  EXPECT_FALSE(view->ImagesLoaded());
  EXPECT_FALSE(view->Link(model));
  // The scroll parameter does exist in the model, so an offset that stays 0 shows that the failed
  // link left no listener behind.
  scroll.param.SetValue(2);
  EXPECT_EQ(view->GetOctaveOffset(), 0);

  // With the pictures complete again, the second attempt gets as far as looking up the objects.
  WriteKeyImages(folder);
  Make();
  model.objects.erase("activeMidiNotes_param");
  // Puts an action where a zoom parameter is expected: the id is found but lacks the interface the
  // view asks for, which is reported differently from a missing id.
  model.Add<DataModel::Objects::IConstAction>("gui.zoom",
                                              static_cast<DataModel::Objects::IConstAction*>(&begin));
  CLog messages;
  view->SetContext(&messages);
  EXPECT_FALSE(view->Link(model));
  // Both faults come out of a single Link call, so the lookup goes on after the first failure and
  // reports everything that is wrong at once.
  EXPECT_EQ(messages.lines, (std::vector<std::string>{"Could not find object:", "activeMidiNotes_param",
                                                      "wrong type for object:", "gui.zoom"}));
  Publish({40}, {});
  // The notes property was found, yet publishing to it has no effect: a link that fails in part
  // follows none of its objects.
  EXPECT_EQ(sounding.param.GetValue(), 0);
}

// The number is read from the start of the text, so leading blanks and trailing letters do no
// harm. Text without a number and a value out of range such as 2 both give the default 0.75; 2 is
// not cut down to 1.
TEST_F(KeyboardViewTest, OpacityAttribute) {
  struct Case {
    const char* text;
    double opacity;
  };
  for (const Case& c :
       std::vector<Case>{{"0.3abc", 0.3}, {"  0.5", 0.5}, {"abc", 0.75}, {"", 0.75}, {"2", 0.75}}) {
    // The attribute is read when the view is created, so each case needs a new view, but no link.
    Make(c.text);
    EXPECT_DOUBLE_EQ(view->GetMidiModeOpacity(), c.opacity) << c.text;
  }
  Make();
  EXPECT_DOUBLE_EQ(view->GetMidiModeOpacity(), 0.75);
}

// Only a finite number above zero is taken; anything else means 1, the pictures' own size. Values
// above 1, such as 2, are allowed, unlike for the opacity.
TEST_F(KeyboardViewTest, ImageScalingAttribute) {
  struct Case {
    const char* text;
    double scaling;
  };
  for (const Case& c : std::vector<Case>{
           {"0.5", 0.5}, {"2", 2.0}, {"0", 1.0}, {"-0.5", 1.0}, {"abc", 1.0}, {"", 1.0}, {"inf", 1.0}}) {
    Make(nullptr, c.text);
    EXPECT_DOUBLE_EQ(view->GetImageScaling(), c.scaling) << c.text;
    EXPECT_TRUE(view->ImagesLoaded());
  }
  Make();
  EXPECT_DOUBLE_EQ(view->GetImageScaling(), 1.0);
}

// Renders the view into an image in memory and reads single pixels back. A test makes and links
// the view, publishes notes, calls Paint, and only then Pixel; a later change shows up only after
// another Paint.
class KeyboardPaintTest : public KeyboardViewTest {
 protected:
  void Paint(int scale = 1) {
    if (surface) cairo_surface_destroy(surface);
    // The scale enlarges only the surface, not the drawing, to make room for a zoomed keyboard.
    // What the view draws depends on its own zoom factor.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640 * scale, 100 * scale);
    cairo_t* cr = cairo_create(surface);
    // The black ground makes opacity measurable: a key at half strength over it shows half of each
    // colour part.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    Graphics::NativeDC* dc = Graphics::CreateWindowDC(surface);
    view->Render(dc);
    Graphics::ReleaseNativeDC(dc);
    // Cairo requires a flush before the surface's memory is read directly, as Pixel does; without
    // it, drawing that is still pending might be missing.
    cairo_surface_flush(surface);
  }
  // Written only when a screenshot folder is given.
  void Shot(const char* name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
      cairo_surface_write_to_png(surface, (std::string(dir) + "/" + name).c_str());
  }
  std::uint32_t Pixel(int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride counts bytes and may be larger than four times the width, so the offset is added
    // to the byte pointer before the cast. The result is a word of the form 0xAARRGGBB, which
    // compares directly with ImageColour.
    return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) +
                                                   x * 4);
  }
  void TearDown() override {
    if (surface) cairo_surface_destroy(surface);
    // The base version has to be called by hand, since this one overrides it; otherwise the view
    // would stay linked and the folder would remain on disk.
    KeyboardViewTest::TearDown();
  }
  cairo_surface_t* surface = nullptr;
};

TEST_F(KeyboardPaintTest, KeysPaintedByStateAndOpacity) {
  Make("0.5");
  ASSERT_TRUE(view->Link(model));
  // With no scrolling, notes 36 and 37 are keys 12 and 13, the first two of the second octave,
  // which starts at x 203 in the picture.
  Publish({36, 37}, {}, 37);  // sounding C and C sharp of the second octave; the sharp marked
  Paint();
  Shot("keyboard.png");
  // Being lit and being marked are independent and together choose the picture group: 0 for
  // silent, 1 for sounding, 2 for silent and marked, 3 for both.
  EXPECT_EQ(Pixel(203 + 5, 70), ImageColour(1, 0)) << "sounding C";
  EXPECT_EQ(Pixel(203 + 20, 10), ImageColour(3, 7)) << "sounding, marked C sharp";
  EXPECT_EQ(Pixel(203 + 40, 70), ImageColour(0, 1)) << "silent D";
  EXPECT_EQ(Pixel(203 + 178, 70), ImageColour(0, 6)) << "silent B";
  // Notes 24 to 26 cannot be played: half opacity over the black background.
  const std::uint32_t half = Pixel(5, 70);
  // Blue is 200 in every test picture, so half opacity over black gives 100. The tolerance of 2
  // covers rounding in the blend.
  EXPECT_NEAR(int((half >> 0) & 255), 100, 2);
  EXPECT_EQ(Pixel(203 * 3 + 5, 70), 0xFF000000u) << "nothing past the third octave";

  mode.param.SetValue(1);
  Paint();
  // The same pixel of the silent D had its full colour before the mode changed, so the fading
  // comes from the mode and not from the note's range.
  EXPECT_NEAR(int(Pixel(203 + 40, 70) & 255), 100, 2) << "silent keys fade in MIDI mode";
  EXPECT_EQ(Pixel(203 + 5, 70), ImageColour(1, 0)) << "sounding keys do not";
}

TEST_F(KeyboardPaintTest, ZoomScalesPaintingAndClicks) {
  zoom.param.SetValue(150);
  Make();
  ASSERT_TRUE(view->Link(model));
  EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 1.5);
  // The view divides the point by the factor before testing it: (349.5, 30) becomes (233, 20).
  // Without the division it would be tested in another octave.
  EXPECT_EQ(view->KeyIndexAt((203 + 30) * 1.5, 20 * 1.5), 13) << "tested at (233, 20): a C sharp";
  EXPECT_EQ(view->KeyIndexAt(30, 30), -1) << "tested at (20, 20): note 25";
  // At factor 1.5 the keys end at 616 * 1.5 = 924, so the view and the surface, doubled by
  // Paint(2), both have to be wider than before.
  view->SetWidth(940);
  view->SetHeight(130);
  Paint(2);
  Shot("keyboard-zoomed.png");
  // Each test picture has a single colour, so enlarging it leaves the colour inside a key
  // unchanged and exact comparison still works.
  EXPECT_EQ(Pixel(int((203 + 5) * 1.5), int(70 * 1.5)), ImageColour(0, 0));
  EXPECT_EQ(Pixel(int((203 + 40) * 1.5), int(70 * 1.5)), ImageColour(0, 1));
}

// Under a host's display scale the key area is laid out larger than the editor zoom says: the
// keys follow the scale the wrapper placed them at.
TEST_F(KeyboardPaintTest, TheScaleTheKeysAreLaidOutAtOutweighsTheEditorZoom) {
  // The two sources disagree on purpose: the editor zoom alone would give factor 1, so a factor of
  // 2 can come only from the display scale.
  zoom.param.SetValue(100);
  model.displayScale = 2;
  Make();
  ASSERT_TRUE(view->Link(model));
  EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 2.0);
  EXPECT_EQ(view->KeyIndexAt((203 + 30) * 2, 20 * 2), 13) << "a C sharp at (233, 20)";
  model.displayScale = 0;
  view->Unlink();
  ASSERT_TRUE(view->Link(model));
  EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 1.0) << "no known scale: the editor zoom";
}

TEST_F(KeyboardPaintTest, DrawnKeyImagesLeaveTheBlackKeysWhole) {
  // Replaces the plain pictures from SetUp with the drawn ones under the same names. It has to
  // happen before Make, which loads them.
  ASSERT_TRUE(WriteKeyboardImages(folder));
  for (int group = 0; group < 4; ++group) {
    for (int image = 0; image < 8; ++image) {
      cairo_surface_t* png =
          cairo_image_surface_create_from_png((folder + KeyImageName(group, image)).c_str());
      ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << KeyImageName(group, image);
      EXPECT_EQ(cairo_image_surface_get_width(png),
                kKeyImageMargin + (image == 7 ? kBlackKeyWidth : kWhiteKeyWidth));
      EXPECT_EQ(cairo_image_surface_get_height(png),
                kKeyImageMargin + (image == 7 ? kBlackKeyHeight : kWhiteKeyHeight));
      cairo_surface_destroy(png);
    }
  }
  Make();
  ASSERT_TRUE(view->Link(model));
  Publish({38}, {});  // the D of the second octave sounds
  Paint();
  Shot("keyboard-drawn.png");
  const int m = kKeyImageMargin;
  // The C sharp starts 17 into the octave and the D at 28, so a point 17 + 15 = 32 in lies within
  // both. It stays dark only if the D's picture leaves its corner empty or is painted underneath.
  const std::uint32_t black =
      Pixel(m + 203 + 17 + 15, m + 20);  // the C sharp's right part, over the D's corner
  const std::uint32_t white = Pixel(m + 203 + 28 + 15, m + 70);  // the D below the black keys
  EXPECT_EQ(black >> 24, 255u);
  EXPECT_LT(black & 255, 80u) << "dark: the D left the corner clear";
  EXPECT_GT((white >> 16) & 255, 200u) << "the sounding D";
  EXPECT_NE(white, Pixel(m + 203 + 58 + 15, m + 70)) << "the silent E looks different";
}

// At 2x the keys come from the 2x pictures, one picture pixel to a screen pixel: along a row below
// the black keys the playable octaves show only the keys' face, their edge and the background,
// where the 1x pictures zoomed blend them into greys. The edges lie where the 1x ones do, doubled.
TEST_F(KeyboardPaintTest, AtTwiceTheZoomTheFinerPicturesPaintSharpEdges) {
  zoom.param.SetValue(200);
  // A row 60 below the margin passes under the black keys, so only white keys, their edges and the
  // gaps can add colours. The factor 2 turns key units into screen pixels.
  const int y = 2 * (kKeyImageMargin + 60);
  const auto colours = [&] {
    std::set<std::uint32_t> seen;
    // The scan covers the second and third octaves only. The first holds notes 24 to 26, which are
    // painted faded and would add blended colours to the set.
    for (int x = 2 * (kKeyImageMargin + 203); x < 2 * (kKeyImageMargin + 3 * 203); ++x)
      seen.insert(Pixel(x, y));
    return seen;
  };
  ASSERT_TRUE(WriteKeyboardImages(folder, 1));
  Make();
  ASSERT_TRUE(view->Link(model));
  // The size has to follow the zoom: 620 by 90 doubled.
  view->SetWidth(1240);
  view->SetHeight(180);
  Paint(2);
  EXPECT_GT(colours().size(), 3u) << "the 1x pictures zoomed are soft";

  ASSERT_TRUE(WriteKeyboardImages(folder, 2));
  // The old view has to let go of the model before Make destroys it.
  view->Unlink();
  // The scaling of 0.5 brings the double-size pictures back to the keys' normal size, and the zoom
  // of 2 doubles that: 0.5 * 2 = 1, so no picture pixel is stretched or blended.
  Make(nullptr, "0.5");
  ASSERT_TRUE(view->Link(model));
  view->SetWidth(1240);
  view->SetHeight(180);
  Paint(2);
  Shot("keyboard-2x.png");
  const std::uint32_t face = Pixel(2 * (kKeyImageMargin + 203 + 14), y);
  const std::uint32_t edge = Pixel(2 * (kKeyImageMargin + 203), y);
  // Comparing the whole set means that one blended pixel anywhere in the two octaves is enough to
  // fail.
  EXPECT_EQ(colours(), (std::set<std::uint32_t>{face, edge, 0xFF000000u}));
  EXPECT_NE(face, edge);
  // The E of the second octave: its left edge two pixels wide at twice its 1x place, past the
  // gap after the D.
  const int e = 2 * (kKeyImageMargin + 203 + 58);
  // From left to right there are two pixels of gap, two of edge and one of face. A shift by a
  // single pixel either way would break at least one of these five checks.
  EXPECT_EQ(Pixel(e - 3, y), 0xFF000000u);
  EXPECT_EQ(Pixel(e - 2, y), 0xFF000000u);
  EXPECT_EQ(Pixel(e - 1, y), edge);
  EXPECT_EQ(Pixel(e, y), edge);
  EXPECT_EQ(Pixel(e + 1, y), face);
}

// A click anywhere across a drawn key finds that key: each key in turn sounds, and the first
// and last of its lit pixels, on a row through its face, hit it.
TEST_F(KeyboardPaintTest, ClicksFindTheKeysWhereTheDrawnImagesShowThem) {
  ASSERT_TRUE(WriteKeyboardImages(folder));
  Make();
  ASSERT_TRUE(view->Link(model));
  // Picks out the highlight of a sounding key, where red is far stronger than blue. White, grey
  // and black have nearly equal parts and do not pass.
  const auto lit = [](std::uint32_t c) { return int((c >> 16) & 255) - int(c & 255) > 100; };
  // Starts at 3 because keys 0 to 2 cannot be played and the hit test gives -1 for them.
  for (int index = 3; index < CSOLVARAVOCODERBottomKeyboardView::kKeyCount; ++index) {
    SCOPED_TRACE(index);
    Publish({index + CSOLVARAVOCODERBottomKeyboardView::kFirstNote}, {});
    Paint();
    const bool white = CSOLVARAVOCODERBottomKeyboardView::IsWhiteKey(index % 12);
    // White keys are scanned at 75, below the black ones, where they have their full width; black
    // keys at 20, inside their shorter length.
    const int y = kKeyImageMargin + (white ? 75 : 20);
    int left = -1, right = -1;
    for (int x = 0; x < 640; ++x) {
      if (!lit(Pixel(x, y))) continue;
      if (left < 0) left = x;
      right = x;
    }
    ASSERT_GE(left, 0) << "the key is drawn lit";
    // Tested one pixel in from each end, so the drawing and the hit test may disagree by a pixel
    // at a border but not by more.
    EXPECT_EQ(view->KeyIndexAt(left + 1, y), index);
    EXPECT_EQ(view->KeyIndexAt(right - 1, y), index);
  }
}

// Shown by the skin's wrapper: painted through the surface's device context at the wrapper's
// place, clipped one pixel past its size.
TEST_F(KeyboardViewTest, PaintedInsideTheCustomWidgetWrapper) {
  ASSERT_TRUE(WriteKeyboardImages(folder));
  Make();
  // From here on the fixture's pointer is null, so TearDown does not touch the view and the test
  // has to unlink it itself at the end.
  auto* keyboard = view.release();
  GUI::Testing::CTestWidget parent{{400, 120}};
  auto* wrapper = new AppEngine::CCustomWidgetWrapper(keyboard);
  parent.AddChild(wrapper, 1, nullptr);
  wrapper->SetPosition({10, 5});
  // Narrower than the three octaves, so keys would be painted past the right edge if the wrapper
  // did not clip them.
  wrapper->SetSize({300, 90});
  ASSERT_TRUE(keyboard->Link(model));
  Publish({36}, {});
  Graphics::CDIBBitmap bitmap({400, 120}, 32);
  std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
  parent.GetGraphics()->Draw(*surface);
  // The drawing has to reach the bitmap before its rows are read directly.
  surface->Flush();
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(bitmap.GetHandle()->Row(y))[x];
  };
  // The place is the sum of the wrapper's position (10, 5), the second octave's start at 203 and a
  // point inside the C.
  EXPECT_GT((pixel(10 + 203 + 10, 5 + 70) >> 16) & 255, 200u) << "the sounding C, moved with the wrapper";
  const std::uint32_t background = pixel(5, 50);  // the parent, left of the wrapper
  // The wrapper covers x 10 to 310 and its clip allows one pixel more, so 312 is the first column
  // tested that must still show the parent.
  EXPECT_EQ(pixel(10 + 302, 5 + 70), background) << "past the clip";
  EXPECT_EQ(pixel(10 + 100, 5 + 92), background) << "below it";
  EXPECT_NE(pixel(10 + 100, 5 + 70), background);
  keyboard->Unlink();
}

class ToggleSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.AddParam("cmd", command);
    model.AddParam("pressed", pressed);
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("param_id", "cmd");
    attributes.SetAttribute("param2_id", "pressed");
    Mirel::ToggleSwitchCustomViewFactory factory;
    view.reset(factory.CreateWidget(attributes));
    ASSERT_TRUE(view->Link(model));
    // The first command a click sends is 0, so the parameter starts at a different value;
    // otherwise that command might not count as a change and would be missing from the log.
    command.param.SetValue(-1);
    view->GetNativeRenderer()->SetWidth(40);
    view->GetNativeRenderer()->SetHeight(20);
    mouse = view->GetMouseEventsHandler();
    // Drops whatever linking and the starting value have written, so each test sees only what its
    // own mouse events cause.
    log.clear();
  }
  std::vector<std::string> log;
  // Both parameters write to the same log, which makes the order between a command and a pressed
  // change visible.
  CParam command{log, "c"}, pressed{log, "p"};
  CModel model;
  std::unique_ptr<AppEngine::ICustomWidget> view;
  GUI::IMouseEventsHandler* mouse = nullptr;
};

TEST_F(ToggleSwitchTest, ClickSequencesWithModifiers) {
  const CMouse plain(5, 5), ctrlShift(5, 5, true, true), alt(5, 5, false, false, true);
  mouse->OnMouseEnter(plain);
  EXPECT_TRUE(mouse->OnLeftButtonDown(ctrlShift));
  EXPECT_TRUE(mouse->OnLeftButtonUp(ctrlShift));
  EXPECT_TRUE(mouse->OnRightButtonDown(ctrlShift));
  EXPECT_TRUE(mouse->OnRightButtonUp(ctrlShift));
  // With Control and Shift the left button gives command 25 and the right one 26. The left
  // button's command is sent before pressed goes back to 0, while the right button's comes ahead
  // of both of its pressed changes.
  EXPECT_EQ(log, (std::vector<std::string>{"c=0", "p=1", "c=25", "p=0", "c=26", "p=1", "p=0"}));
  log.clear();
  EXPECT_TRUE(mouse->OnLeftDoubleClick(alt));
  // A double click needs no separate release: this one call sends 0, sets pressed, sends the Alt
  // command 5 and clears pressed again.
  EXPECT_EQ(log, (std::vector<std::string>{"c=0", "p=1", "c=5", "p=0"}));
  EXPECT_EQ(view->GetKeyboardEventsHandler(), nullptr);
}

TEST_F(ToggleSwitchTest, ReleaseOutsideSendsNoCommand) {
  const CMouse at(5, 5);
  mouse->OnMouseEnter(at);
  mouse->OnLeftButtonDown(at);
  mouse->OnMouseLeave(at);
  // Leaving has already cleared pressed, so the later release finds no click to finish: it returns
  // false and adds nothing to the log.
  EXPECT_FALSE(mouse->OnLeftButtonUp(at));
  EXPECT_FALSE(mouse->OnRightButtonUp(at));
  EXPECT_EQ(log, (std::vector<std::string>{"c=0", "p=1", "p=0"}));
}

TEST_F(ToggleSwitchTest, FarEdgeBelongsToTheArea) {
  AppEngine::ICustomNative2DRenderer* area = view->GetNativeRenderer();
  // Both ends count as inside, so a 40 by 20 area accepts x from 0 to 40 and y from 0 to 20; 41
  // and 21 are the first values outside.
  EXPECT_TRUE(area->HitTest(40, 20));
  EXPECT_TRUE(area->HitTest(0, 0));
  EXPECT_FALSE(area->HitTest(-1, 0));
  EXPECT_FALSE(area->HitTest(41, 5));
  EXPECT_FALSE(area->HitTest(3, 21));
}

TEST_F(ToggleSwitchTest, LinkReportsMissingParameters) {
  Containers::CNamedAttributes attributes;
  attributes.SetAttribute("param2_id", "nowhere");
  Mirel::ToggleSwitchCustomViewFactory factory;
  std::unique_ptr<AppEngine::ICustomWidget> bad(factory.CreateWidget(attributes));
  CLog messages;
  bad->SetContext(&messages);
  // No param_id was set, so neither parameter can be found. Both lookups are made and each is
  // reported as two entries, the message and the id.
  EXPECT_FALSE(bad->Link(model));
  EXPECT_EQ(messages.lines,
            (std::vector<std::string>{"Could not find object:", "", "Could not find object:", "nowhere"}));
  // Unlinked: the mouse writes nothing.
  const CMouse at(1, 1);
  bad->GetMouseEventsHandler()->OnMouseEnter(at);
  bad->GetMouseEventsHandler()->OnLeftButtonDown(at);
  bad->GetMouseEventsHandler()->OnMouseLeave(at);
  // The log belongs to the fixture's parameters, so an empty log shows that the unlinked switch
  // wrote to neither of them.
  EXPECT_TRUE(log.empty());
}

}  // namespace
