// The product's editor hook: a new editor controller per plug-in instance with the product's
// views and skin variables. Linking this library gives every instance of the program an editor.
#pragma once

#include "plugin/PluginGUI.h"

namespace SOLVARAVOCODER {

// Never waits for the network: the upgrade link is the one at hand ("" until the check answered).
Wexel::Audio::Plugin::IPluginGUI* CreatePluginGUI();

}  // namespace SOLVARAVOCODER
