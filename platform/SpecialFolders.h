// The user's folders as the XDG base-directory and user-dirs conventions name them.
// Each answer is read anew on every call (tests point HOME and XDG_* elsewhere).
#pragma once

#include <string>

namespace Wexel::Platform {

// $HOME when absolute, else the password database's home; when neither is known,
// the private temporary folder. No trailing "/".
std::string GetHomeFolder();
// $XDG_DATA_HOME when absolute, else <home>/.local/share.
std::string GetDataHomeFolder();
// $XDG_CONFIG_HOME when absolute, else <home>/.config.
std::string GetConfigHomeFolder();
// XDG_DOCUMENTS_DIR of <config home>/user-dirs.dirs ("$HOME/..." or an absolute
// path), else <home>/Documents.
std::string GetDocumentsFolder();

}  // namespace Wexel::Platform
