// A user's skin with one plug-in slot, for the editor tests of the deliverables, and the user's
// steps through the slot's menu and the file dialog, played through xdotool. Included after the
// test framework: X's macros clash with its names.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/adapters/X11User.h"

namespace PluginSlotTesting {

// The skin's backdrop as the window's pixels show it.
inline constexpr std::uint32_t kBackdrop = 0x203040;
// The classes of the slot's values holding a hosted VST2 and VST3 plug-in, as states name them.
inline constexpr char kVST2ValueType[] = "{37B3E375-2258-4189-8507-350088B68F4C}";
inline constexpr char kVST3ValueType[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

// The slot: its property loads ".so" files as VST2 plug-ins and ".vst3" bundles as VST3 ones
// (the hosts' loaders), and is kept with the skin's state like the mapping of its parameters onto
// the one control. The whole skin is the button that opens the slot's menu.
inline constexpr char kSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN width="360" height="120">
  <MODEL>
    <PROPERTY id="slot" persistent="true" load_file_types="*.so;*.vst3"
              so_file_loader="{E7787AC0-ACF0-4D05-835B-2B2873E09513}"
              vst3_file_loader="{5B0B1FE2-600B-465C-8475-406D0F298701}"/>
    <PROPERTY id="slot.mapping" persistent="true"/>
    <PARAM id="slot.control" max="1"/>
    <PARAM id="slot.show" max="1"/>
    <PARAM id="slot.loaded" max="1"/>
    <STRING id="slot.name"/>
    <STRING id="slot.message"/>
    <ACTION type="load_plugin_action" id="slot.menu" plugin_property_id="slot" plugin_param_mapping_index="0"
            param_mapping_property_id="slot.mapping" mapping_parameters_ids="slot.control"
            plugin_name_string_id="slot.name" message_string_id="slot.message"
            plugin_loaded_param_id="slot.loaded" plugin_show_editor_param_id="slot.show"/>
  </MODEL>
  <LAYER_STACK>
    <svg width="360" height="120" viewBox="0 0 360 120"><rect x="0" y="0" width="360" height="120" fill="#203040"/></svg>
    <COLUMN width="360" height="120" margin="10" spacing="6">
      <TEXT string_id="slot.name" width="340" height="24" font_size="16" text_color="#F0EDE3"/>
      <TEXT string_id="slot.message" width="340" height="18" font_size="12" text_color="#F0EDE3"/>
    </COLUMN>
    <INVISIBLE_ACTION_BUTTON action_id="slot.menu" width="360" height="120"/>
  </LAYER_STACK>
</SKIN>
)";

inline void WriteUserSkin(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/slot.xml") << kSkin;
}

// The state with the user skin chosen for this preset.
inline std::string WithUserSkin(std::string state) {
  const std::string from = "<GUI version=\"1\" useDefault=\"1\"";
  const std::size_t at = state.find(from);
  if (at != std::string::npos)
    state.replace(at, from.size(),
                  "<GUI version=\"1\" useDefault=\"0\" skinFile=\"%USER_SKINS_PATH%/slot.xml\"");
  return state;
}

inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

inline bool Xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments).c_str()) == 0;
}

inline void Shot(const char* name) {
  if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
    Output("import -window root '" + std::string(dir) + "/" + name + ".png'");
}

// A logging test guest of each format, with what it must be told after a load or a restore at
// 48 kHz in blocks of 256, and after a restart at 44.1 kHz in blocks of 512.
struct CLoggingGuest {
  const char* kind;
  std::string path;
  std::vector<std::string> setUp, restarted;
};
inline std::vector<CLoggingGuest> LoggingGuests(const std::string& vst2Module,
                                                const std::string& vst3Bundle) {
  return {
      {"VST2", vst2Module, {"rate 48000", "block 256", "mains 1"}, {"rate 44100", "block 512", "mains 1"}},
      {"VST3", vst3Bundle, {"setup 48000 256", "active 1"}, {"setup 44100 512", "active 1"}}};
}

// What the test guests were told (tests/plugin-host/FixtureLog.h), read back line by line; the log
// goes with the object.
class CGuestLog {
 public:
  explicit CGuestLog(std::string path) : m_path(std::move(path)) {
    setenv("WEXEL_FIXTURE_LOG", m_path.c_str(), 1);
    Clear();
  }
  ~CGuestLog() {
    unsetenv("WEXEL_FIXTURE_LOG");
    std::filesystem::remove(m_path);
  }
  CGuestLog(const CGuestLog&) = delete;
  CGuestLog& operator=(const CGuestLog&) = delete;
  void Clear() const { std::ofstream(m_path, std::ios::trunc); }
  std::string Text() const {
    std::ifstream in(m_path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Has(const std::string& line) const {
    return ("\n" + Text()).find("\n" + line + "\n") != std::string::npos;
  }
  bool HasAll(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines)
      if (!Has(line)) return false;
    return true;
  }

 private:
  std::string m_path;
};

// What the user saw on the way, step by step.
struct CPlay {
  static constexpr int kFirstRow = 13, kSecondRow = 35;
  // A click on the menu's row whose middle is dy below the menu's top (from its bottom when dy is
  // negative), where the menu's font puts it.
  static void ClickRow(X11Testing::CUser& user, Window menu, int dy) {
    const auto [x, y] = user.Origin(menu);
    const int at = dy >= 0 ? y + dy : y + user.Size(menu).second + dy;
    Xdotool("mousemove " + std::to_string(x + 30) + " " + std::to_string(at) + " click 1");
  }
  // The empty slot's menu, "Load VST..." (its first row), the module's path typed into the file
  // dialog, and the guest's editor that opens.
  void LoadThroughTheMenu(X11Testing::CUser& user, const std::string& module) {
    const Window menu = user.NextMapped(true);
    if (!(menuShown = menu != 0)) return;
    Shot("slot-empty-menu");
    ClickRow(user, menu, kFirstRow);
    const Window dialog = user.NextMapped(false);
    if (!(dialogFocused = dialog && user.Focused(dialog))) return;
    Xdotool("type --delay 5 '" + module + "'");
    Shot("slot-file-dialog");
    Xdotool("key Return");
    user.Unmapped(dialog);
    editor = user.NextMapped(false);
    if (!editor) return;
    editorName = Output("xprop -id " + std::to_string(editor) + " WM_NAME");
    // Out of the way of the skin, as the user drags it (no window manager places it here).
    Xdotool("windowmove " + std::to_string(editor) + " 500 300");
    Shot("slot-guest-editor");
  }
  // The empty slot's menu, "Load VST3..." (its second row), the bundle's path typed into the file
  // dialog, and the guest's editor window that opens.
  void LoadBundleThroughTheMenu(X11Testing::CUser& user, const std::string& bundle) {
    const Window menu = user.NextMapped(true);
    if (!(menuShown = menu != 0)) return;
    ClickRow(user, menu, kSecondRow);
    const Window dialog = user.NextMapped(false);
    if (!(dialogFocused = dialog && user.Focused(dialog))) return;
    Xdotool("type --delay 5 '" + bundle + "'");
    Xdotool("key Return");
    user.Unmapped(dialog);
    editor = user.NextMapped(false);
    if (!editor) return;
    editorName = Output("xprop -id " + std::to_string(editor) + " WM_NAME");
    Xdotool("windowmove " + std::to_string(editor) + " 500 300");
    Shot("slot-vst3-guest-editor");
  }
  // "Hide Editor", the loaded slot's first row.
  void HideEditor(X11Testing::CUser& user) {
    const Window menu = user.NextMapped(true);
    if (!menu) return;
    Shot("slot-loaded-menu");
    ClickRow(user, menu, kFirstRow);
    editorClosed = editor && user.Unmapped(editor);
  }
  // "Params Map", fourth from the bottom, then its first row "Map All Params".
  void MapAll(X11Testing::CUser& user) {
    const Window menu = user.NextMapped(true);
    if (!menu) return;
    // Over "Params Map" its submenu opens.
    const auto [x, y] = user.Origin(menu);
    Xdotool("mousemove " + std::to_string(x + 30) + " " + std::to_string(y + user.Size(menu).second - 85));
    const Window sub = user.NextMapped(true);
    if (!(mapMenuShown = sub != 0)) return;
    Shot("slot-map-menu");
    ClickRow(user, sub, kFirstRow);
  }
  // "Params Map" and its "Map All Params" through the keyboard: up from the bottom past "Track
  // Undo", "Oversampling" and "Audio I/O...", right into the submenu, Enter on its first row; both
  // menus go. Then a click where the pointer rests, as quick as the keys were: within the time of
  // a double click with the one that opened the menu, it opens the menu once, and Escape ends it.
  void MapAllByKeys(X11Testing::CUser& user) {
    const Window menu = user.NextMapped(true);
    if (!menu) return;
    Xdotool("key Up Up Up Up Right");
    const Window sub = user.NextMapped(true);
    if (!(mapMenuShown = sub != 0)) return;
    Xdotool("key Return");
    if (!(menusGone = user.Unmapped(sub) && user.Unmapped(menu))) return;
    Xdotool("click 1");
    const Window again = user.NextMapped(true);
    if (!(menuAgain = again != 0)) return;
    menusStacked = user.NextMapped(true, 1000) != 0;
    // One Escape a menu.
    Xdotool(menusStacked ? "key Escape sleep 0.2 key Escape" : "key Escape");
    user.Unmapped(again);
    menuBack = user.NextMapped(true, 1000) != 0;
    if (menuBack) Xdotool("key Escape");
  }
  // "Bypass", the loaded slot's second row.
  void Bypass(X11Testing::CUser& user) {
    const Window menu = user.NextMapped(true);
    if (!(menuShown = menu != 0)) return;
    ClickRow(user, menu, kSecondRow);
    user.Unmapped(menu);
  }
  // "Show Editor", the first row, and the guest's editor that opens.
  void ShowEditor(X11Testing::CUser& user) {
    const Window menu = user.NextMapped(true);
    if (!menu) return;
    ClickRow(user, menu, kFirstRow);
    editor = user.NextMapped(false);
    if (editor) Xdotool("windowmove " + std::to_string(editor) + " 500 300");
  }

  bool menuShown = false, dialogFocused = false, editorClosed = false, mapMenuShown = false;
  bool menusGone = false, menuAgain = false, menusStacked = false, menuBack = false;
  Window editor = 0;
  std::string editorName;
};

}  // namespace PluginSlotTesting
