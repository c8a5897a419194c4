// The editor's preset and skin commands are menu commands of the GUI core.
#pragma once

#include "gui/dialogs/MenuCommand.h"

namespace Wexel::Audio::Plugin {

using GUI::CMenuCommand;

}  // namespace Wexel::Audio::Plugin
