/*
 * Fills a menu in a fixed order from optional submenus and actions, and composes the About title
 * and text from product and skin information.
 */
#include "plugin/gui/MainMenu.h"

namespace Wexel::Audio::Plugin {

namespace {

void AddSubMenu(GUI::IMenu& menu, const char* title, const std::function<void(GUI::IMenu&)>& fill) {
  // The separator belongs to the submenu, so a submenu left out leaves no stray line.
  if (!fill) return;
  auto* sub = new GUI::CMenu(title);
  fill(*sub);
  menu.AddSubMenu(sub, 1);
  menu.AddSeparator();
}

void AddAction(GUI::IMenu& menu, GUI::IMenuAction* action) {
  if (action) menu.AddActionItem(action, 0, nullptr);
}

// The pointer may lead into info, so it holds only while info lives unchanged.
const char* ProductName(const CAboutInfo& info) {
  return info.product.empty() ? "This Plug-in" : info.product.c_str();
}

}  // namespace

void FillMainMenu(GUI::IMenu& menu, const CMainMenuParts& parts) {
  AddSubMenu(menu, "Presets", parts.presets);
  AddSubMenu(menu, "Preset Skin", parts.skins);
  AddAction(menu, parts.undo);
  AddAction(menu, parts.redo);
  menu.AddSeparator();
  AddAction(menu, parts.presetSettings);
  AddAction(menu, parts.globalSettings);
  menu.AddSeparator();
  AddAction(menu, parts.manual);
  // The separator is added inside the test, so without this item the legal item follows the manual
  // directly.
  if (parts.maker == kUpdatesMaker && parts.checkForUpdates) {
    AddAction(menu, parts.checkForUpdates);
    menu.AddSeparator();
  }
  AddAction(menu, parts.legal);
  AddAction(menu, parts.about);
}

std::string AboutMessageTitle(const CAboutInfo& info) { return std::string("About ") + ProductName(info); }

// Product "Foo", version "1.2" and maker "Bar" give "Foo (v1.2), by Bar"; an empty version or
// maker drops its piece together with its punctuation.
std::string AboutMessageText(const CAboutInfo& info) {
  std::string text = ProductName(info);
  if (!info.version.empty()) text += " (v" + info.version + ")";
  if (!info.maker.empty()) text += ", by " + info.maker;
  if (info.skinSelectionShown) {
    if (!info.skinName.empty()) text += "\nSkin: " + info.skinName;
    if (!info.skinAuthor.empty()) text += "\nSkin design: " + info.skinAuthor;
    if (!info.skinComment.empty()) text += "\nSkin comment: " + info.skinComment;
    text += "\nWEXML engine version: " + info.engineVersion;
  }
  text += "\n" + info.copyright;
  text += "\n" + info.website;
  return text;
}

}  // namespace Wexel::Audio::Plugin
