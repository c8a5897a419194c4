// The main menu for each set of parts the controller has, and the About box text.
#include <gtest/gtest.h>

#include "plugin/gui/MainMenu.h"
#include "plugin/gui/MenuCommand.h"
#include "tests/appengine/skinui/MenuText.h"

using namespace Wexel;
using namespace Wexel::Audio::Plugin;

namespace {

// The command is enabled but its action is empty, since the menus are compared as text and nothing
// is run.
CMenuCommand Named(const char* name) {
  return CMenuCommand(name, true, [] {});
}

TEST(MainMenu, OnlyThePartsThatExistAppear) {
  CMenuCommand undo = Named("Undo"), redo = Named("Redo"), preset = Named("Preset Settings..."),
               global = Named("Global Settings..."), manual = Named("User Manual"),
               updates = Named("Check for Updates"), legal = Named("Legal Information"),
               about = Named("About");
  // The parts hold addresses of the commands above, so those have to outlive each menu filled from
  // them.
  CMainMenuParts all;
  all.presets = [](GUI::IMenu& m) { m.AddItem("Init", nullptr); };
  all.skins = [](GUI::IMenu& m) { m.AddItem("Dark", nullptr); };
  all.undo = &undo;
  all.redo = &redo;
  all.presetSettings = &preset;
  all.globalSettings = &global;
  all.manual = &manual;
  all.checkForUpdates = &updates;
  all.legal = &legal;
  all.about = &about;
  all.maker = "Solvara";

  // What isn't set here stays at its default and is left out of the menu along with its submenu.
  // The settings and About entries are what remains.
  CMainMenuParts bare;
  bare.presetSettings = &preset;
  bare.globalSettings = &global;
  bare.about = &about;
  // Differs from all in the maker alone. Both sets carry the updates command, yet its entry
  // appears only for kUpdatesMaker, so having the command is not enough.
  CMainMenuParts updating = all;
  updating.maker = kUpdatesMaker;

  struct Case {
    const CMainMenuParts& parts;
    const char* text;
  } cases[] = {
      {all,
       "Presets{Init} - Preset Skin{Dark} - Undo Redo - Preset Settings... Global Settings... - User Manual "
       "Legal Information About"},
      {bare, "- Preset Settings... Global Settings... - About"},
      {updating,
       "Presets{Init} - Preset Skin{Dark} - Undo Redo - Preset Settings... Global Settings... - User Manual "
       "Check for Updates - Legal Information About"},
  };
  for (const Case& c : cases) {
    // A fresh menu for each case, so entries from the previous one can't leak into the text.
    GUI::CMenu menu("Main");
    FillMainMenu(menu, c.parts);
    EXPECT_EQ(SkinUITest::MenuText(menu), c.text);
  }
}

TEST(MainMenu, AboutTextNamesTheProductTheSkinWhenItIsChosenAndEndsWithCopyrightAndAddress) {
  CAboutInfo info;
  EXPECT_EQ(AboutMessageTitle(info), "About This Plug-in");
  EXPECT_EQ(AboutMessageText(info), "This Plug-in\n\n");

  info.product = "Lito";
  info.version = "4.0";
  info.maker = "Solvara";
  info.copyright = "(c) Solvara";
  info.website = "https://solvara.example";
  // The skin name and engine version are set before the first check on purpose: they must stay out
  // of the text until skinSelectionShown is true.
  info.skinName = "Dark";
  info.engineVersion = "1.2";
  EXPECT_EQ(AboutMessageTitle(info), "About Lito");
  EXPECT_EQ(AboutMessageText(info), "Lito (v4.0), by Solvara\n(c) Solvara\nhttps://solvara.example")
      << "no skin lines without skin selection";
  info.skinSelectionShown = true;
  EXPECT_EQ(
      AboutMessageText(info),
      "Lito (v4.0), by Solvara\nSkin: Dark\nWEXML engine version: 1.2\n(c) Solvara\nhttps://solvara.example");
}

}  // namespace
