#include "core/Path.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Wexel::Core::Path {

namespace {

bool IsSeparator(char c) noexcept { return c == '/' || c == '\\'; }

int LastSeparator(const char* text) noexcept {
  int last = -1;
  for (int i = 0; text[i]; ++i)
    if (IsSeparator(text[i])) last = i;
  return last;
}

char* NewText(std::string_view text) {
  char* out = new char[text.size() + 1];
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

void CutTrailingSeparators(CPathString& path) {
  int n = path.Length();
  while (n > 1 && IsSeparator(path.CStr()[n - 1])) --n;
  path.Truncate(n, true);
}

}  // namespace

void Normalize(CPathString& path) {
  if (path.IsEmpty()) return;
  char* text = path.GetElements();
  for (int i = 0; i < path.Length(); ++i)
    if (text[i] == '\\') text[i] = '/';
  CutTrailingSeparators(path);

  const std::string source(path.CStr());
  if (source.find('.') == std::string::npos && source.find("//") == std::string::npos) return;

  std::vector<std::string_view> parts;
  parts.reserve(20);
  const std::string_view view(source);
  for (std::size_t start = 0;;) {
    const std::size_t slash = view.find('/', start);
    parts.push_back(
        view.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] != "..") continue;
    for (std::size_t j = i; j-- > 0;) {
      if (parts[j] == "." || parts[j].empty()) continue;
      if (parts[j] != "..") parts[i] = parts[j] = ".";
      break;
    }
  }

  std::string result;
  if (source.size() >= 2 && source[0] == '/' && source[1] == '/')
    result = "//";
  else if (source[0] == '/')
    result = "/";
  const std::size_t prefix = result.size();
  for (const auto& part : parts) {
    if (part.empty() || part == ".") continue;
    if (result.size() > prefix) result += '/';
    result += part;
  }
  // A network prefix with no name left is the root, as a second pass would make it.
  if (result == "//") result = "/";
  path.Assign(result.c_str());
}

bool IsAbsolute(const char* path) noexcept {
  if (!path || !*path) return false;
  if (IsSeparator(path[0])) return true;
  return std::strlen(path) > 3 && path[1] == ':' && IsSeparator(path[2]);
}

bool MakeAbsolute(CPathString& path, const char* base) {
  Normalize(path);
  if (IsAbsolute(path.CStr())) return false;
  CPathString joined(base);
  Normalize(joined);
  Append(joined, path.CStr());
  Normalize(joined);
  path = std::move(joined);
  return true;
}

bool MakeRelative(CPathString& path, const char* base) {
  Normalize(path);
  CPathString prefix(base);
  if (prefix.IsEmpty()) return false;
  Normalize(prefix);
  AddTrailingSeparator(prefix);
  if (std::strncmp(path.CStr(), prefix.CStr(), std::size_t(prefix.Length())) != 0) return false;
  CPathString rest(path.TailAt(prefix.Length()));
  path = std::move(rest);
  return true;
}

void ToParent(CPathString& path) {
  for (;;) {
    Normalize(path);
    const int last = LastSeparator(path.CStr());
    const char* tail = last < 0 ? path.CStr() : path.CStr() + last + 1;
    const bool isDot = std::strcmp(tail, ".") == 0;
    if (path.IsEmpty() || (last < 0 && !isDot) || std::strcmp(tail, "..") == 0) {
      if (!path.IsEmpty()) path.Append("/");
      path.Append("..");
      return;
    }
    if (isDot) {
      path.Truncate(last < 0 ? 0 : last, true);
      continue;
    }
    path.Truncate(last == 0 ? 1 : last, true);  // the root stays
    return;
  }
}

void Append(CPathString& path, const char* component) {
  AddTrailingSeparator(path);
  path.Append(component);
}

void AddTrailingSeparator(CPathString& path) {
  const int n = path.Length();
  if (n > 0 && !IsSeparator(path.CStr()[n - 1])) path.Append("/");
}

void RemoveTrailingSeparators(CPathString& path) { CutTrailingSeparators(path); }

int ToForwardSlashes(CPathString& path) {
  int count = 0;
  char* text = path.GetElements();
  for (int i = 0; i < path.Length(); ++i)
    if (text[i] == '\\') {
      text[i] = '/';
      ++count;
    }
  return count;
}

std::string TakeText(char* text) {
  std::unique_ptr<char[]> owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

std::string NormalizedPath(const std::string& path) {
  CPathString normalized(path.c_str());
  Normalize(normalized);
  return normalized.CStr();
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
  CPathString path(folder.c_str());
  Append(path, name.c_str());
  return path.CStr();
}

CPathString WithForwardSlashes(const char* path) {
  CPathString text(path != nullptr ? path : "");
  ToForwardSlashes(text);
  return text;
}

void InsertBeforeExtension(CPathString& path, const char* text) {
  const int dot = path.ReverseFindChar('.', -1);
  if (dot >= 0) path.Insert(text, dot);
}

char* GetExtension(const char* path) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  return NewText(dot ? std::string_view(dot) : std::string_view());
}

char* GetFileName(const char* path) {
  if (!path) return NewText({});
  std::string_view view(path);
  while (!view.empty() && IsSeparator(view.back())) view.remove_suffix(1);
  const std::size_t last = view.find_last_of("/\\");
  return NewText(last == std::string_view::npos ? view : view.substr(last + 1));
}

char* GetFileNameWithoutExtension(const char* path) {
  char* name = GetFileName(path);
  if (char* dot = std::strrchr(name, '.')) *dot = 0;
  return name;
}

char* GetFolder(const char* path) {
  if (!path) return NewText({});
  const int last = LastSeparator(path);
  return NewText(std::string_view(path, std::size_t(last + 1)));
}

}  // namespace Wexel::Core::Path
