#include "core/FileUtilities.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/DirectoryWalker.h"
#include "core/ModuleFileName.h"
#include "core/Path.h"
#include "core/SpecialFolders.h"
#include "platform/FileSystem.h"

namespace Wexel::System {

bool FileExists(const char* path) {
  return path != nullptr && Platform::PathExists(Core::Path::WithForwardSlashes(path).CStr());
}

bool IsFolder(const char* path) {
  return path != nullptr && Platform::IsDirectory(Core::Path::WithForwardSlashes(path).CStr());
}

}  // namespace Wexel::System

namespace Wexel::Core::Path {

namespace {

char* NewText(const char* text) {
  const std::size_t n = std::strlen(text);
  char* out = new char[n + 1];
  std::memcpy(out, text, n + 1);
  return out;
}

// The plug-in file's name without its extension.
CCharString PluginBaseName() {
  System::CModuleFileName module(nullptr);
  std::unique_ptr<char[]> base(GetFileNameWithoutExtension(module.GetFileNamePart()));
  return CCharString(base.get());
}

void UserFolder(int (*special)(char**), const char* middle, const char* last, char** out) {
  char* base = nullptr;
  special(&base);
  std::unique_ptr<char[]> owned(base);
  MakeUserFolder(base, middle, last, out);
}

bool FindIn(const CCharString& folder, const char* name, char** out, IFilePredicate* predicate) {
  System::CDirectoryWalker walker(folder.CStr());
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const char* entry = walker.Current();
    if (walker.IsFolder()) {
      if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0 || walker.IsLink()) continue;
      CCharString sub(folder);
      Append(sub, entry);
      if (FindIn(sub, name, out, predicate)) return true;
      continue;
    }
    const bool match = predicate != nullptr ? predicate->IsMatch(folder.CStr(), entry)
                                            : (name != nullptr && std::strcmp(entry, name) == 0);
    if (match) {
      CCharString found(folder);
      Append(found, entry);
      *out = NewText(found.CStr());
      return true;
    }
  }
  return false;
}

}  // namespace

bool CreateFolder(const char* path) {
  if (path == nullptr) return false;
  const CCharString system = Path::WithForwardSlashes(path);
  return Platform::CreateFolder(system.CStr()) != Platform::CreateFolderResult::kFailed;
}

bool CreateFolderRecursive(const char* path) {
  if (path == nullptr || *path == 0) return false;
  if (System::FileExists(path)) return System::IsFolder(path);
  CCharString normalised(path);
  Normalize(normalised);
  if (normalised.IsEmpty() || normalised.Equals(".") || normalised.Equals("/")) return false;
  if (CreateFolder(normalised.CStr())) return true;
  CCharString parent(normalised);
  ToParent(parent);
  if (parent.IsEmpty() || parent.Equals(normalised.CStr())) return false;
  // Going above the start ("..") or reaching the root: nothing left to create.
  const char* tail = std::strrchr(parent.CStr(), '/');
  if (std::strcmp(tail != nullptr ? tail + 1 : parent.CStr(), "..") == 0 && !System::IsFolder(parent.CStr()))
    return false;
  if (!System::IsFolder(parent.CStr()) && !CreateFolderRecursive(parent.CStr())) return false;
  return CreateFolder(normalised.CStr());
}

void GetModuleDataFolder(char** out) {
  if (out == nullptr) return;
  System::CModuleFileName module(nullptr);
  std::unique_ptr<char[]> folder(GetFolder(module.GetFileName()));
  CCharString result(folder.get());
  CCharString name = PluginBaseName();
  name.Append(" data");
  Append(result, name.CStr());
  *out = NewText(result.CStr());
}

void MakeUserFolder(const char* base, const char* middle, const char* last, char** out) {
  CCharString path(base != nullptr ? base : "");
  CreateFolder(path.CStr());
  if (middle != nullptr && *middle != 0) {
    Append(path, middle);
    CreateFolder(path.CStr());
  }
  Append(path, last != nullptr ? last : "");
  CreateFolder(path.CStr());
  if (out != nullptr) *out = NewText(path.CStr());
}

void GetUserAppDataFolder(const char* middle, char** out) {
  UserFolder(&System::GetAppDataFolder, middle, PluginBaseName().CStr(), out);
}

void GetUserDocumentsFolder(const char* middle, char** out) {
  UserFolder(&System::GetDocumentsFolder, middle, PluginBaseName().CStr(), out);
}

void GetDocumentsSubFolder(const char* middle, const char* last, char** out) {
  UserFolder(&System::GetDocumentsFolder, middle, last, out);
}

bool FindFileRecursive(const char* folder, const char* name, char** out, IFilePredicate* predicate) {
  if (out == nullptr) return false;
  *out = nullptr;
  if (folder == nullptr) return false;
  return FindIn(CCharString(folder), name, out, predicate);
}

}  // namespace Wexel::Core::Path
