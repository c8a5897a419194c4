// A musician's session in the bundle's editor through real X input, as a new user whose home
// folder is empty: the first "Load..." and "Save As..." of a preset open without a message and a
// preset saved, then loaded back, shows unmodified; an undo after a drag and the host's
// automation takes back the drag and leaves the automated value, with no edit of it for the
// host; a skin loaded from another folder is still the skin of a new instance given the state,
// and a state naming a skin outside the skin folders is told in a message.
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"
#include "tests/adapters/vst3/x11/SkinPictures.h"

// After the test framework: X's macros clash with its names.
#include "tests/adapters/EditorUser.h"
#include "tests/adapters/vst3/x11/VST3EditorUser.h"

using namespace VST3BundleTesting;

// Apart from the other files' helpers, which the unity build puts beside these.
namespace EditorSession {

namespace fs = std::filesystem;
using EditorUse::Control;
using EditorUse::Edits;
using EditorUse::Place;
using EditorUse::Xdotool;

constexpr std::uint32_t kOtherBackground = 0x2060A0;

class VST3EditorSessionX11Test : public VST3BundleTest, public CVST3EditorUser {
 protected:
  void SetUp() override {
    plugin = NewPlugin();
    ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  }
  void TearDown() override {
    ReleaseView();
    plugin.reset();
  }
  void Open() override {
    view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    frame = new VST3TestHost::CPlugFrame();
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
              kResultOk);
    scaling->setContentScaleFactor(scale);
    scaling->release();
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    width = size.getWidth(), height = size.getHeight();
    host = std::make_unique<CHostWindow>(width, height);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
  }
  void Close() override { ReleaseView(); }
  void StartAudio() override {}
  Edits EditsOfId(ParamID id) { return EditsOfParam(plugin->Handler(), id); }

  // The gain's knob dragged up by the pointer: one edit of the musician's.
  void DragGain(int up) {
    const Place knob = LocateKnob();
    ASSERT_TRUE(knob.Found());
    const std::string window = "mousemove --window " + std::to_string(HostWindow()) + " ";
    const int x = knob.CenterX(), y = knob.y + knob.h / 3;
    Pointer(window + std::to_string(x) + " " + std::to_string(y));
    Pointer("mousedown 1");
    Pointer(window + std::to_string(x) + " " + std::to_string(y - up / 2));
    Pointer(window + std::to_string(x) + " " + std::to_string(y - up));
    Pointer("mouseup 1");
    PumpUntil([&] { return EditsOf(Control::kGain).ends > 0; }, 1000);
  }
  void ClickPicture(const char* name) {
    const Place place = Find(Picture(name), 0.95, 0, height / 8);
    ASSERT_TRUE(place.Found()) << name;
    Pointer("mousemove --window " + std::to_string(HostWindow()) + " " + std::to_string(place.CenterX()) +
            " " + std::to_string(place.CenterY()));
    Pointer("click 1");
  }

  // What a file dialog opened from a menu showed, and whether a message came with it.
  struct DialogSeen {
    std::string title;
    int width = 0;
    bool focused = false, message = false, closed = false;
  };
  // Clicks at (x, y), plays the keys that choose a menu item, then in the file dialog that opens
  // types the name (Escape when empty) and Enter. Each part of the keys after a " | " waits for
  // the next pop-up (a submenu the keys before it open): sent earlier, it would go to the menu
  // below.
  DialogSeen ChooseInFileDialog(int x, int y, const std::string& keys, const std::string& name,
                                const std::string& shot) {
    X11Testing::CUser user;
    DialogSeen seen;
    ClickAndPlay(x, y, [&] {
      for (std::size_t from = 0; from != std::string::npos;) {
        const std::size_t bar = keys.find(" | ", from);
        if (user.NextMapped(true) == 0) return;
        Xdotool("key " + keys.substr(from, bar == std::string::npos ? bar : bar - from));
        from = bar == std::string::npos ? bar : bar + 3;
      }
      const Window dialog = user.NextMapped(false);
      if (dialog == 0) return;
      seen.title = user.Title(dialog);
      seen.width = user.Size(dialog).first;
      seen.focused = user.Focused(dialog);
      user.Drawn(dialog);
      // An error box over the dialog would be the next window mapped.
      seen.message = user.NextMapped(false, 1500) != 0;
      EditorUse::Shot(shot);
      if (!name.empty()) Xdotool("key ctrl+a");
      Xdotool(name.empty() ? "key Escape" : "type --delay 20 '" + name + "'");
      if (!name.empty()) Xdotool("key Return");
      seen.closed = user.Unmapped(dialog);
    });
    return seen;
  }
  // The editor's window, when the run asks for pictures.
  void SaveWindow(const std::string& name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
      VST3TestHost::WritePng(Pixels(), width, height, std::string(dir) + "/" + name + ".png");
  }
  Place PresetsField() { return Find(Picture("menu_field"), 0.6, 0, height / 8); }
  // The presets field's menu, an item counted from its end ("Clear User Default" is 1).
  DialogSeen PresetCommand(int fromEnd, const std::string& name, const std::string& shot) {
    std::string keys;
    for (int i = 0; i < fromEnd; ++i) keys += "Up ";
    const Place field = PresetsField();
    return ChooseInFileDialog(field.CenterX(), field.CenterY(), keys + "Return", name, shot);
  }

  float scale = 1.0f;  // the display scale each new view is given
};

constexpr int kLoadFromEnd = 8, kSaveAsFromEnd = 5;

TEST_F(VST3EditorSessionX11Test, ANewUserSavesAPresetAndLoadsItBackUnmodified) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitDrawn());
  const Place field = PresetsField();
  ASSERT_TRUE(field.Found());
  for (const auto& entry : fs::recursive_directory_iterator(s_home))
    ASSERT_NE(entry.path().filename(), "Presets") << "a new user: no presets folder yet";

  const DialogSeen load = PresetCommand(kLoadFromEnd, "", "session-first-load");
  EXPECT_EQ(load.title, "Load Preset");
  EXPECT_EQ(load.width, 520) << "the file dialog, not a message box";
  EXPECT_TRUE(load.focused);
  EXPECT_FALSE(load.message) << "no message: the presets folder is made by the first save";
  EXPECT_TRUE(load.closed);

  DragGain(40);
  ASSERT_TRUE(PumpUntil([&] { return MarkPixels(field) > 4; })) << "the drag marks the preset";
  const DialogSeen save = PresetCommand(kSaveAsFromEnd, "Mine", "session-first-save-as");
  EXPECT_EQ(save.title, "Save Preset As");
  EXPECT_FALSE(save.message);
  EXPECT_TRUE(save.closed);
  std::vector<fs::path> files;
  ASSERT_TRUE(PumpUntil([&] {
    files.clear();
    for (const auto& entry : fs::recursive_directory_iterator(s_home))
      if (entry.path().filename() == "Mine.preset") files.push_back(entry.path());
    return !files.empty();
  }));
  EXPECT_TRUE(PumpUntil([&] { return MarkPixels(field) == 0; })) << "a saved preset is unmodified";
  std::ifstream file(files.front());
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("changedSincePresetLoaded=\"0\""), std::string::npos) << text;
  SaveWindow("session-saved");

  DragGain(30);
  ASSERT_TRUE(PumpUntil([&] { return MarkPixels(field) > 4; }));
  const DialogSeen back = PresetCommand(kLoadFromEnd, "Mine.preset", "session-load-back");
  EXPECT_FALSE(back.message);
  EXPECT_TRUE(back.closed);
  EXPECT_TRUE(PumpUntil([&] { return MarkPixels(field) == 0; })) << "a loaded preset is unmodified";
  Serve(20);
  EXPECT_EQ(MarkPixels(field), 0);
  SaveWindow("session-loaded-back");
}

// Undo takes back the musician's drag, not the host's automation that came after it, and the
// host hears no edit of the automated parameter; Redo brings the drag back the same way.
TEST_F(VST3EditorSessionX11Test, UndoTakesBackTheDragAndLeavesTheHostsAutomation) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitDrawn());
  LocateKnob();
  const double before = Value(Control::kGain);
  ClearEdits();
  DragGain(40);
  const double dragged = Value(Control::kGain);
  ASSERT_NE(dragged, before);
  plugin->Controller()->setParamNormalized(kMixVoiceLevel, 0.8);
  Serve(10);
  for (const auto& [button, expected] :
       {std::pair{"button_undo", before}, std::pair{"button_redo", dragged}}) {
    SCOPED_TRACE(button);
    ClearEdits();
    ClickPicture(button);
    EXPECT_TRUE(PumpUntil([&] { return Value(Control::kGain) == expected; })) << "the drag";
    Serve(20);
    EXPECT_EQ(plugin->Controller()->getParamNormalized(kMixVoiceLevel), 0.8) << "the automated value stays";
    const Edits voice = EditsOfId(kMixVoiceLevel);
    EXPECT_EQ(voice.order, "") << "no edit of the automated parameter, not even an empty bracket";
    EXPECT_EQ(EditsOf(Control::kGain).order.substr(0, 1), "b") << EditsOf(Control::kGain).order;
  }
}

// The factory skin copied into a folder of the user's own, outside the skin folders, its
// background pictures one flat colour so that the window shows which skin it has.
std::string MakeOtherSkin(const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy(SkinPicture(""), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::rename(folder / "default.xml", folder / "other.xml");
  for (const char* name : {"images/background_1x.png", "images/background_2x.png"}) {
    cairo_surface_t* old = cairo_image_surface_create_from_png((folder / name).c_str());
    const int w = cairo_image_surface_get_width(old), h = cairo_image_surface_get_height(old);
    cairo_surface_destroy(old);
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(flat);
    cairo_set_source_rgb(cr, ((kOtherBackground >> 16) & 0xFF) / 255.0,
                         ((kOtherBackground >> 8) & 0xFF) / 255.0, (kOtherBackground & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(flat, (folder / name).c_str());
    cairo_surface_destroy(flat);
  }
  return (folder / "other.xml").string();
}

// A skin chosen with "Load..." from another folder is kept under the user's skins folder: a new
// instance given the state shows it. A state naming a skin outside the skin folders is told.
TEST_F(VST3EditorSessionX11Test, ASkinLoadedFromElsewhereStaysWithTheProject) {
  const std::string other = MakeOtherSkin(fs::path(s_home) / "Downloads" / "Other");
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitDrawn());
  const auto corner = [&] { return Pixels()[std::size_t(width * (height - 2) + 2)]; };
  const Place menu = Find(Picture("button_menu"), 0.95, 0, height / 8);
  ASSERT_TRUE(menu.Found());
  // "Preset Skin" is the main menu's second row, "Load..." the second from its end.
  const DialogSeen choose = ChooseInFileDialog(menu.CenterX(), menu.CenterY(),
                                               "Down Down Right | Up Up Return", other, "session-skin-load");
  EXPECT_EQ(choose.title, "Choose skin for current preset");
  EXPECT_TRUE(choose.closed);
  ASSERT_TRUE(PumpUntil([&] { return corner() == kOtherBackground; }, 1000)) << "the chosen skin shows";
  std::vector<char> state;
  ASSERT_EQ(plugin->GetState(state), kResultOk);
  const std::string text(state.begin() + 4, state.end());
  EXPECT_NE(text.find("%USER_SKINS_PATH%/other/other.xml"), std::string::npos) << text;
  ReleaseView();

  // A new instance, as when the project is reopened.
  plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  ASSERT_EQ(plugin->SetState(state), kResultOk);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(PumpUntil([&] { return corner() == kOtherBackground; }, 1000)) << "the kept skin shows again";
  SaveWindow("session-skin-kept");
  ReleaseView();

  // A state naming the skin where it was chosen, outside the skin folders: refused and told.
  std::string refused = text;
  const std::string stored = "%USER_SKINS_PATH%/other/other.xml";
  refused.replace(refused.find(stored), stored.size(), other);
  std::vector<char> bytes(4);
  const std::uint32_t length = std::uint32_t(refused.size());
  for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = char((length >> (8 * i)) & 0xFF);
  bytes.insert(bytes.end(), refused.begin(), refused.end());
  for (const float at : {1.0f, 2.0f}) {
    SCOPED_TRACE(at);
    ReleaseView();
    plugin = NewPlugin();
    ASSERT_TRUE(plugin->Start(kRate, kBlock));
    ASSERT_EQ(plugin->SetState(bytes), kResultOk);
    X11Testing::CUser user;
    std::string title;
    int boxWidth = 0;
    bool answered = false;
    std::thread player([&] {
      const Window box = user.NextMapped(false);
      if (box == 0) return;
      title = user.Title(box);
      boxWidth = user.Size(box).first;
      user.Drawn(box);
      EditorUse::Shot(at == 1.0f ? "session-skin-refused-1x" : "session-skin-refused-2x");
      answered = user.Focused(box) && Xdotool("key Return") && user.Unmapped(box);
    });
    scale = at;
    Open();
    player.join();
    EXPECT_EQ(title, "Skin Error");
    EXPECT_TRUE(answered) << "the message closes on Enter";
    EXPECT_TRUE(WaitDrawn());
    EXPECT_EQ(corner(), BackgroundAt(Scale(), 2, height - 2)) << "the default skin";
    EXPECT_GT(boxWidth, 300 * int(at)) << "the message at the editor's scale";
  }
}

}  // namespace EditorSession
