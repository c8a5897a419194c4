// The musician at the product's editor in a host's window, through real X input, for the life
// cycles each format's host gives it: a knob dragged and a switch clicked reach the host (a
// plain click on the knob does not), the
// presets field shows the current preset and its menu loads one from the factory presets'
// submenu, host automation moves the knob, the main menu opens. Each format's test gives the
// host's side: its pumping, its window, its parameters and the edits it heard. Included after
// the test framework and the formats' headers: X's macros clash with their names.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/adapters/X11User.h"

#include <X11/Xatom.h>

namespace EditorUse {

struct Place {
  int x = -1, y = -1, w = 0, h = 0;
  // Of the picture's opaque pixels looked at, those the window shows otherwise (text over it).
  int differing = 0;
  bool Found() const { return x >= 0; }
  int CenterX() const { return x + w / 2; }
  int CenterY() const { return y + h / 2; }
};

// Where the picture's opaque pixels (the PNG at path) best match the window's within the rows
// [top, bottom): the place where most of them are the same (text drawn over a field leaves the
// rest). A picture of several frames stacked (a switch's states) is looked for by one of them.
inline Place FindPicture(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                         int height, int top = 0, int bottom = -1, double needed = 0.6, int frames = 1,
                         int frame = 0) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  Place best;
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || pixels.empty()) {
    cairo_surface_destroy(image);
    return best;
  }
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image) / frames;
  const int stride = cairo_image_surface_get_stride(image) / 4;
  const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image)) +
                     std::ptrdiff_t(frame) * h * stride;
  std::vector<std::pair<int, std::uint32_t>> opaque;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2)
      if ((data[y * stride + x] >> 24) == 0xFF)
        opaque.emplace_back(y * width + x, data[y * stride + x] & 0xFFFFFF);
  cairo_surface_destroy(image);
  if (bottom < 0) bottom = height;
  std::size_t bestCount = std::size_t(double(opaque.size()) * needed);
  for (int oy = top; oy + h <= bottom; ++oy)
    for (int ox = 0; ox + w <= width; ++ox) {
      std::size_t same = 0, missed = 0;
      // A place that cannot beat the best so far is left at once.
      const std::size_t allowed = opaque.size() - bestCount;
      for (const auto& [at, colour] : opaque) {
        if (pixels[std::size_t(oy * width + ox + at)] == colour) {
          ++same;
        } else if (++missed >= allowed) {
          break;
        }
      }
      if (same > bestCount) bestCount = same, best = {ox, oy, w, h, int(opaque.size() - same)};
    }
  return best;
}

inline std::vector<std::uint32_t> Crop(const std::vector<std::uint32_t>& pixels, int width,
                                       const Place& place) {
  std::vector<std::uint32_t> out;
  if (pixels.empty() || !place.Found()) return out;
  for (int y = place.y; y < place.y + place.h; ++y)
    out.insert(out.end(), pixels.begin() + y * width + place.x,
               pixels.begin() + y * width + place.x + place.w);
  return out;
}

// The whole screen, when the run asks for pictures.
inline void Shot(const std::string& name) {
  if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
    (void)std::system(("import -window root '" + std::string(dir) + "/" + name + ".png'").c_str());
}

inline bool Xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null").c_str()) == 0;
}

// What a desktop's settings daemon writes for the display scale (Xft.dpi: 96 a scale of 1);
// null removes it. A module reads it when it opens its connection to the display.
inline void SetXftDpi(const char* dpi) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  const Window root = DefaultRootWindow(display);
  if (dpi == nullptr) {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
  } else {
    const std::string text = std::string("Xft.dpi:\t") + dpi + "\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.c_str()), int(text.size()));
  }
  XCloseDisplay(display);
}

// Blocks on a thread of their own, each released at its real time, until stopped.
class CPacedAudio {
 public:
  ~CPacedAudio() { Stop(); }
  void Start(std::function<void()> block, std::chrono::microseconds period) {
    m_on = true;
    m_thread = std::thread([this, block = std::move(block), period] {
      auto next = std::chrono::steady_clock::now();
      while (m_on) {
        block();
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
  }
  void Stop() {
    m_on = false;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::thread m_thread;
  std::atomic<bool> m_on{false};
};

// The two controls the musician uses: the output gain's knob and the keyboard mode's switch.
enum class Control { kGain, kKeyboardMode };

// The edits the host heard for one control since they were cleared, and their order, a letter
// a call: "b" a begin, "p" a perform, "e" an end.
struct Edits {
  int begins = 0, performs = 0, ends = 0;
  std::string order;
  void Begin() { ++begins, order += 'b'; }
  void Perform() { ++performs, order += 'p'; }
  void End() { ++ends, order += 'e'; }
};

class CEditorUser {
 public:
  virtual ~CEditorUser() = default;

 protected:
  // The host's side, which each format's test gives.
  // Serves the editor as the host does (its run loop, idle calls or timer) for at most the
  // rounds, each a short wait, until the condition holds.
  virtual bool PumpUntil(const std::function<bool()>& done, int rounds = 300) = 0;
  // The host's window the editor is in, and its pixels as 0xRRGGBB, row by row.
  virtual unsigned long HostWindow() = 0;
  virtual std::vector<std::uint32_t> Pixels() = 0;
  // The skin's folder, ending with "/".
  virtual std::string SkinFolder() const = 0;
  virtual void Automate(Control control, double normalized) = 0;
  virtual double Value(Control control) = 0;
  virtual Edits EditsOf(Control control) = 0;
  virtual void ClearEdits() = 0;
  // A new editor in a new host window of its size, drawn; what the host does when the user
  // closes that window; the host's audio thread, its blocks paced at their real time.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void StartAudio() = 0;

  // The musician's side.
  void Serve(int rounds = 5) {
    PumpUntil([] { return false; }, rounds);
  }
  int Scale() const { return width > 1000 ? 2 : 1; }
  std::string Picture(const char* name) const {
    return "images/" + std::string(name) + "_" + std::to_string(Scale()) + "x.png";
  }
  Place Find(const std::string& picture, double needed = 0.6, int top = 0, int bottom = -1, int frames = 1,
             int frame = 0) {
    return FindPicture(SkinFolder() + picture, Pixels(), width, height, top, bottom, needed, frames, frame);
  }
  // The menu button drawn: the skin's pictures are in place.
  bool WaitDrawn() {
    return PumpUntil([&] { return Find(Picture("button_menu"), 0.95, 0, height / 8).Found(); }, 1000);
  }
  void Pointer(const std::string& action) {
    ASSERT_TRUE(Xdotool(action)) << action;
    Serve();
  }
  // Away from the controls: nothing shows a hover.
  void PointerAway() {
    Pointer("mousemove --window " + std::to_string(HostWindow()) + " " + std::to_string(width - 2) + " " +
            std::to_string(height - 2));
  }
  // A click into the editor while the script plays the user on a thread of its own; this thread
  // serves the editor and the loops of its menus and dialogs meanwhile.
  void ClickAndPlay(int x, int y, const std::function<void()>& script) {
    X11Testing::ClickAndPlay(HostWindow(), x, y, script,
                             [&](const std::function<bool()>& done) { return PumpUntil(done, 3000); });
  }
  // Before the host closes its window: what the presets field shows, for the next editor.
  void RememberPresetsField() {
    const std::vector<std::uint32_t> pixels = Pixels();
    const Place field =
        FindPicture(SkinFolder() + Picture("menu_field"), pixels, width, height, 0, height / 8);
    if (field.Found()) fieldBefore[Scale()] = Crop(pixels, width, field);
  }

  // Where the output gain's knob is drawn: what changes between the ends of its parameter, found
  // once for each scale before any audio runs (the meters move with it).
  Place LocateKnob() {
    if (knobs.count(Scale())) return knobs[Scale()];
    const auto automate = [&](double value, const std::vector<std::uint32_t>& before) {
      Automate(Control::kGain, value);
      std::vector<std::uint32_t> after;
      PumpUntil([&] {
        after = Pixels();
        return after != before;
      });
      return after;
    };
    // Twice over: what changes once on its own meanwhile (the latency text) is left out.
    const std::vector<std::uint32_t> top = automate(1.0, Pixels());
    const std::vector<std::uint32_t> bottom = automate(0.0, top);
    const std::vector<std::uint32_t> top2 = automate(1.0, bottom);
    const std::vector<std::uint32_t> bottom2 = automate(0.0, top2);
    int left = width, right = -1, upper = height, lower = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (const std::size_t at = std::size_t(y * width + x); at < top2.size() && at < bottom2.size() &&
                                                               top[at] != bottom[at] && top[at] == top2[at] &&
                                                               bottom[at] == bottom2[at])
          left = std::min(left, x), right = std::max(right, x), upper = std::min(upper, y),
          lower = std::max(lower, y);
    Place knob;
    if (right >= left) knob = {left, upper, right - left + 1, lower - upper + 1};
    return knobs[Scale()] = knob;
  }

  // Host automation moves the knob, and a drag on it is one edit of the parameter for the host.
  void ExpectKnobFollowsAndDrags() {
    const Place knob = LocateKnob();
    ASSERT_TRUE(knob.Found()) << "the knob shows its parameter";
    const auto automate = [&](double value) {
      const std::vector<std::uint32_t> before = Crop(Pixels(), width, knob);
      Automate(Control::kGain, value);
      return PumpUntil([&] { return Crop(Pixels(), width, knob) != before; });
    };
    EXPECT_TRUE(automate(Value(Control::kGain) > 0.5 ? 0.0 : 1.0)) << "host automation moves the knob";
    ASSERT_TRUE(automate(0.0) || Value(Control::kGain) == 0.0);
    // The value text lies under the knob: the upper third of what changed is the knob.
    const int x = knob.CenterX(), y = knob.y + knob.h / 3;
    ClearEdits();
    Pointer("mousemove --window " + std::to_string(HostWindow()) + " " + std::to_string(x) + " " +
            std::to_string(y));
    Pointer("mousedown 1");
    for (int step = 1; step <= 2; ++step)
      Pointer("mousemove --window " + std::to_string(HostWindow()) + " " + std::to_string(x) + " " +
              std::to_string(y - 20 * step));
    Pointer("mouseup 1");
    PumpUntil([&] { return EditsOf(Control::kGain).ends > 0; }, 1000);
    const Edits edits = EditsOf(Control::kGain);
    EXPECT_EQ(edits.begins, 1) << "the knob's drag reaches the host";
    EXPECT_GT(edits.performs, 0);
    EXPECT_EQ(edits.ends, 1);
    EXPECT_TRUE(std::regex_match(edits.order, std::regex("bp+e")))
        << "every value the drag sets comes between its begin and its end: " << edits.order;
    EXPECT_GT(Value(Control::kGain), 0.0) << "dragged up from its bottom";

    // A plain click on the knob (away from where the drag ended: no double click) changes
    // nothing, and the host, whose touch and latch modes would record a begin and an end,
    // hears nothing of it.
    ClearEdits();
    Pointer("mousemove --window " + std::to_string(HostWindow()) + " " + std::to_string(x) + " " +
            std::to_string(y));
    Pointer("click 1");
    PumpUntil([&] { return !EditsOf(Control::kGain).order.empty(); }, 50);
    EXPECT_EQ(EditsOf(Control::kGain).order, "") << "a plain click reaches the host not at all";
  }

  // The keyboard's mode switch, clicked, changes its parameter for the host.
  void ExpectSwitchClicks() {
    // Off or on, whichever the preset has.
    Place button = Find(Picture("switch"), 0.95, 0, height / 2, 2, 0);
    if (!button.Found()) button = Find(Picture("switch"), 0.95, 0, height / 2, 2, 1);
    ASSERT_TRUE(button.Found()) << "the switch is drawn";
    const double before = Value(Control::kKeyboardMode);
    ClearEdits();
    Pointer("mousemove --window " + std::to_string(HostWindow()) + " " + std::to_string(button.CenterX()) +
            " " + std::to_string(button.CenterY()));
    Pointer("click 1");
    PumpUntil([&] { return EditsOf(Control::kKeyboardMode).performs > 0; });
    EXPECT_GT(EditsOf(Control::kKeyboardMode).performs, 0) << "the switch's click reaches the host";
    EXPECT_NE(Value(Control::kKeyboardMode), before);
    // Back as it was: the keyboard plays the carrier again.
    Pointer("click 1");
    PumpUntil([&] { return Value(Control::kKeyboardMode) == before; });
  }

  void ExpectMainMenuOpens() {
    const Place button = Find(Picture("button_menu"), 0.95, 0, height / 8);
    ASSERT_TRUE(button.Found());
    X11Testing::CUser user;
    bool shown = false, closed = false;
    ClickAndPlay(button.CenterX(), button.CenterY(), [&] {
      const Window menu = user.NextMapped(true);
      shown = menu != 0;
      if (!shown) return;
      Xdotool("key Escape");
      closed = user.Unmapped(menu);
    });
    EXPECT_TRUE(shown) << "the button opens the main menu";
    EXPECT_TRUE(closed);
  }

  struct Shown {
    bool menu = false, submenu = false;
  };
  // The presets field clicked, its first row (the factory presets' own submenu) opened by keys
  // and the first or the second of its presets chosen; what showed of the menus.
  Shown ChooseFactoryPreset(const Place& field, bool second, const char* shot = nullptr) {
    X11Testing::CUser user;
    Shown shown;
    ClickAndPlay(field.CenterX(), field.CenterY(), [&] {
      const Window menu = user.NextMapped(true);
      shown.menu = menu != 0;
      if (!shown.menu) return;
      Xdotool("key Down Right");
      // Keys go to the newest pop-up once it is there.
      shown.submenu = user.NextMapped(true) != 0;
      if (shown.submenu && shot) Shot(shot);
      Xdotool(!shown.submenu ? "key Escape" : second ? "key Down Return" : "key Return");
      user.Unmapped(menu);
    });
    return shown;
  }

  // The accent's pixels where the presets field marks a modified preset: left of its arrow.
  int MarkPixels(const Place& field) {
    const std::vector<std::uint32_t> pixels = Pixels();
    const int scale = Scale();
    int count = 0;
    for (int y = field.y; y < field.y + field.h; ++y)
      for (int x = field.x + 118 * scale; x < field.x + 143 * scale; ++x) {
        const std::uint32_t c = pixels[std::size_t(y * width + x)];
        const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
        count += r > 120 && r > b + 60 && g > b + 20;
      }
    return count;
  }

  // The presets field shows what the last editor showed, and its menu loads another preset,
  // whose name the field then shows.
  void ExpectPresetsFieldAndMenu() {
    const Place field = Find(Picture("menu_field"), 0.6, 0, height / 8);
    ASSERT_TRUE(field.Found()) << "the presets field is drawn";
    const std::vector<std::uint32_t> shown = Crop(Pixels(), width, field);
    if (fieldBefore.count(Scale())) {
      EXPECT_EQ(shown, fieldBefore[Scale()])
          << "the presets field shows what it showed before the window closed";
    }
    EXPECT_GT(field.differing, 20) << "a name shows in the presets field";
    const Shown menus = ChooseFactoryPreset(field, ++presetLoads % 2 == 1);
    ASSERT_TRUE(menus.menu) << "the presets field opens its menu";
    ASSERT_TRUE(menus.submenu) << "the factory presets keep to a submenu";
    EXPECT_TRUE(PumpUntil([&] { return Crop(Pixels(), width, field) != shown; }))
        << "the chosen preset's name shows in the field";
  }

  // Twenty editors made and released by the host while the audio runs, each in a new window;
  // the last stays open, the pointer away from it, for the caller to picture and use.
  void OpenTwentyWhileTheAudioRuns() {
    ASSERT_NO_FATAL_FAILURE(Open());
    LocateKnob();
    Close();
    StartAudio();
    for (int cycle = 0; cycle < 20; ++cycle) {
      SCOPED_TRACE(cycle);
      ASSERT_NO_FATAL_FAILURE(Open());
      if (cycle < 19) Close();
    }
    PointerAway();
  }

  void ExpectLiveEditor(const std::string& cycle) {
    SCOPED_TRACE(cycle);
    PointerAway();
    ASSERT_NO_FATAL_FAILURE(ExpectPresetsFieldAndMenu());
    ASSERT_NO_FATAL_FAILURE(ExpectKnobFollowsAndDrags());
    ASSERT_NO_FATAL_FAILURE(ExpectSwitchClicks());
    ASSERT_NO_FATAL_FAILURE(ExpectMainMenuOpens());
  }

  // The dialog a header button opens (its picture's name, as "button_about"): the script runs
  // while the dialog is up, given its window, then the dialog must have gone. Whether it opened
  // and went.
  std::pair<bool, bool> WithDialogOpen(const char* button, const std::function<void(Window)>& whileOpen) {
    const Place place = Find(Picture(button), 0.95, 0, height / 8);
    if (!place.Found()) return {false, false};
    X11Testing::CUser user;
    bool opened = false, closed = false;
    ClickAndPlay(place.CenterX(), place.CenterY(), [&] {
      const Window dialog = user.NextMapped(false);
      opened = dialog != 0;
      if (!opened) return;
      whileOpen(dialog);
      closed = user.Unmapped(dialog);
    });
    return {opened, closed};
  }

  int width = 0, height = 0;
  // What the presets field showed when the last window closed, for each scale.
  std::map<int, std::vector<std::uint32_t>> fieldBefore;
  int presetLoads = 0;
  std::map<int, Place> knobs;
};

}  // namespace EditorUse
