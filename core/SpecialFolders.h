// The user's and the machine's special folders, and opening documents and web
// addresses with the desktop's default programs.
//
// Each folder function hands a new array (the caller frees it with delete[])
// through its out argument: the folder without a trailing separator, created when
// missing, or "" on failure. The result is 0 on success, else an errno value.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Wexel::System {

// Machine-wide program data: $XDG_DATA_HOME (default ~/.local/share).
int GetProgramDataFolder(char** out);
// The user's roaming application data: $XDG_CONFIG_HOME (default ~/.config).
int GetAppDataFolder(char** out);
// The user's documents: XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents.
int GetDocumentsFolder(char** out);
// The same folder, named but not made: for texts that only name it (the skins' variables), so
// that an editor opened in a fresh home leaves no empty documents folder.
int GetDocumentsFolderName(char** out);
// $TMPDIR or /tmp (never created).
int GetTempFolder(char** out);
// Where installed programs and plug-ins live: /usr/lib (never created). The x86
// and x64 variants give the same folder: there is one architecture.
int GetProgramFilesFolder(char** out);
int GetProgramFilesX86Folder(char** out);
void GetProgramFilesX64Folder(char** out);

// The built-in path variables a skin may reference, as (name, folder) pairs:
// "_PROGRAM_FILES_PATH_", "_PROGRAM_FILES_PATH_X86_" and "_PROGRAM_FILES_PATH_X64_"
// (the program-files folder above; one architecture, so all three agree) and
// "_USER_DOCUMENTS_PATH_" (the documents folder, created when missing). Paths use
// "/"; a folder that cannot be had gives "".
std::vector<std::pair<std::string, std::string>> GetSkinPathVariables();

// Opens a web address or a file with the desktop's default program (xdg-open,
// started with an argument vector, never through a shell). Only http, https and
// file targets are opened; a local path must be absolute. With the program
// "explorer.exe" the file's folder is shown in the file browser instead; any other
// program is refused: skins do not start programs of their choosing. True when the
// request was handed on.
bool ShellOpen(const char* file, const char* program);
// The argument vector ShellOpen runs; false when the request is refused.
bool BuildShellOpenCommand(const char* file, const char* program, std::vector<std::string>& argv);

}  // namespace Wexel::System
