// The editor's main menu and the About message box text, built from what the
// controller has: only the parts that exist appear.
#pragma once

#include <functional>
#include <string>

#include "gui/dialogs/Menu.h"

namespace Wexel::Audio::Plugin {

// The maker whose products offer "Check for Updates".
inline constexpr char kUpdatesMaker[] = "Pellowin Audio";
// The framework maker's web site, opened with the plug-in query by "Check for Updates".
inline constexpr char kFrameworkWebSite[] = "https://www.qoravel.com";

struct CMainMenuParts {
  // Fill a submenu; null leaves it out ("Presets" without a preset manager, "Preset Skin"
  // without skin selection).
  std::function<void(GUI::IMenu&)> presets;
  std::function<void(GUI::IMenu&)> skins;
  // The controller's actions; null leaves the item out (undo and redo without a history,
  // the manual when its file is missing, legal information without its folder).
  GUI::IMenuAction* undo = nullptr;
  GUI::IMenuAction* redo = nullptr;
  GUI::IMenuAction* presetSettings = nullptr;
  GUI::IMenuAction* globalSettings = nullptr;
  GUI::IMenuAction* manual = nullptr;
  GUI::IMenuAction* checkForUpdates = nullptr;
  GUI::IMenuAction* legal = nullptr;
  GUI::IMenuAction* about = nullptr;
  // Of the product information; "Check for Updates" only for kUpdatesMaker.
  std::string maker;
};

void FillMainMenu(GUI::IMenu& menu, const CMainMenuParts& parts);

struct CAboutInfo {
  // Empty without product information.
  std::string product, version, maker, copyright, website;
  bool skinSelectionShown = false;
  std::string skinName, skinAuthor, skinComment, engineVersion;
};

// "About " and the product name ("This Plug-in" without one).
std::string AboutMessageTitle(const CAboutInfo& info);
std::string AboutMessageText(const CAboutInfo& info);

}  // namespace Wexel::Audio::Plugin
