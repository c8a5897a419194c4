/*
 * Turns the platform layer's folder paths into caller-owned C strings with an errno-style result,
 * and turns a requested target into an xdg-open command line. The folder getters end in Answer,
 * which checks the path and creates it when asked to. An open request goes from ShellOpen through
 * BuildShellOpenCommand to AcceptedTarget, which refuses or normalises the target before a process
 * is started. No state is kept between calls.
 */
#include "core/SpecialFolders.h"

#include <cerrno>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"

namespace Wexel::System {

namespace {

char* NewText(const std::string& text) {
  char* out = new char[text.size() + 1];
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// A null out is the one case that stores nothing; on the other returns the caller gets an array it
// must free, "" on failure.
int Answer(char** out, const std::string& folder, bool create) {
  if (out == nullptr) return EINVAL;
  if (folder.empty() || folder[0] != '/') {
    *out = NewText("");
    return ENOENT;
  }
  // Folders we make for the user are private to the user (the XDG rule).
  if (create && !Platform::CreateFolderChain(folder, 0700)) {
    // errno is read before NewText, whose allocation may change it, and EACCES replaces a 0, which
    // callers would take for success.
    const int error = errno != 0 ? errno : EACCES;
    *out = NewText("");
    return error;
  }
  *out = NewText(folder);
  return 0;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    if (*text == 0) return false;
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

bool HasControlCharacters(const char* text) {
  // Read as unsigned, or UTF-8 bytes from 0x80 up could be negative and count as control
  // characters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || *p == 0x7F) return true;
  return false;
}

// A local path as a file URI: everything but unreserved characters and "/" is
// percent-encoded.
std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri.push_back(static_cast<char>(c));
    } else {
      // A space, 0x20, becomes "%20": the high four bits first, then the low four.
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

// The target as a URI xdg-open may be given; "" when refused.
std::string AcceptedTarget(const char* file) {
  if (file == nullptr || *file == 0 || HasControlCharacters(file)) return {};
  // URIs pass unchanged, since encoding them again would turn their "%" into "%25".
  if (StartsWithNoCase(file, "http://") || StartsWithNoCase(file, "https://") ||
      StartsWithNoCase(file, "file://"))
    return file;
  std::string path(file);
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || path[0] != '/') return {};  // relative paths and other schemes are not opened
  return FileUri(path);
}

}  // namespace

int GetProgramDataFolder(char** out) { return Answer(out, Platform::GetDataHomeFolder(), true); }
int GetAppDataFolder(char** out) { return Answer(out, Platform::GetConfigHomeFolder(), true); }
int GetDocumentsFolder(char** out) { return Answer(out, Platform::GetDocumentsFolder(), true); }
int GetDocumentsFolderName(char** out) { return Answer(out, Platform::GetDocumentsFolder(), false); }
int GetTempFolder(char** out) { return Answer(out, Platform::GetTempFolder(), false); }
int GetProgramFilesFolder(char** out) { return Answer(out, "/usr/lib", false); }
int GetProgramFilesX86Folder(char** out) { return GetProgramFilesFolder(out); }
void GetProgramFilesX64Folder(char** out) { GetProgramFilesFolder(out); }

std::vector<std::pair<std::string, std::string>> GetSkinPathVariables() {
  auto folder = [](int (*get)(char**)) {
    char* out = nullptr;
    get(&out);
    std::string text = out != nullptr ? out : "";
    delete[] out;
    return text;
  };
  // Fetched once and used for the x64 entry too: the x64 getter returns void and does not fit the
  // lambda's parameter.
  const std::string programFiles = folder(&GetProgramFilesFolder);
  return {{"_PROGRAM_FILES_PATH_", programFiles},
          {"_PROGRAM_FILES_PATH_X86_", folder(&GetProgramFilesX86Folder)},
          {"_PROGRAM_FILES_PATH_X64_", programFiles},
          {"_USER_DOCUMENTS_PATH_", folder(&GetDocumentsFolderName)}};
}

bool BuildShellOpenCommand(const char* file, const char* program, std::vector<std::string>& argv) {
  argv.clear();
  std::string target;
  if (program != nullptr && *program != 0) {
    if (std::strcmp(program, "explorer.exe") != 0) return false;
    // Reveal: show the file's folder.
    std::string path = AcceptedTarget(file);
    // Only a local target has a folder to show, so web addresses are refused here.
    if (path.rfind("file://", 0) != 0) return false;
    const std::size_t slash = path.find_last_of('/');
    target = slash <= 7 ? std::string("file:///") : path.substr(0, slash);
  } else {
    target = AcceptedTarget(file);
  }
  if (target.empty()) return false;
  argv = {"xdg-open", target};
  return true;
}

bool ShellOpen(const char* file, const char* program) {
  std::vector<std::string> argv;
  return BuildShellOpenCommand(file, program, argv) && Platform::SpawnDetached(argv);
}

}  // namespace Wexel::System
