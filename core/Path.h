// Path texts, handled as text without touching the file system. Both "\" and "/"
// separate on input; "/" is written. A leading "/" is absolute (the root is kept by
// normalisation), two leading separators mark a network path, and a drive path such
// as "C:\x" stays absolute for stored data. Comparisons are case-sensitive.
#pragma once

#include <string>

#include "core/CharString.h"

namespace Wexel::Core::Path {

using CPathString = TNCDynamicVector<char>;

// Turns "\" into "/", removes trailing separators (a lone root stays "/"), drops "."
// and empty components and resolves each ".." against the component before it. A
// leading "/" or "//" is kept ("//" with nothing after it is the root "/"); a ".."
// with nothing to resolve stays. Normalising twice gives the same path.
void Normalize(CPathString& path);
bool IsAbsolute(const char* path) noexcept;
// Normalises path; an absolute path stays (false); a relative one becomes base + "/" +
// path, normalised again (true).
bool MakeAbsolute(CPathString& path, const char* base);
// Normalises path; when it lies inside base (normalised, with "/" appended), it becomes
// the remainder (true); otherwise it stays normalised (false).
bool MakeRelative(CPathString& path, const char* base);
// Normalises and removes the last component; going above the start appends "..".
void ToParent(CPathString& path);
// Adds a separator when the path is not empty and does not end with one, then component.
void Append(CPathString& path, const char* component);
void AddTrailingSeparator(CPathString& path);
// Removes every separator at the end; a path that is only the root stays "/".
void RemoveTrailingSeparators(CPathString& path);
// Returns the number of "\" replaced.
int ToForwardSlashes(CPathString& path);
// A copy of the path with every "\" turned into "/", as the platform layer takes it; null gives "".
CPathString WithForwardSlashes(const char* path);
// Inserts text before the path's last "."; a path without one stays unchanged.
void InsertBeforeExtension(CPathString& path, const char* text);

// The text of a new[] array such as those below, which it frees; "" for null.
std::string TakeText(char* text);
// The path normalised, as a string.
std::string NormalizedPath(const std::string& path);
// folder and name joined as Append joins them, as a string.
std::string JoinedPath(const std::string& folder, const std::string& name);

// New[] arrays the caller frees:
// the text from the path's last "." on (dot included); "" without a dot.
[[nodiscard]] char* GetExtension(const char* path);
// The last non-empty component; the whole path when it has no separator.
[[nodiscard]] char* GetFileName(const char* path);
// The file name up to its last "."; the whole name without a dot.
[[nodiscard]] char* GetFileNameWithoutExtension(const char* path);
// The path up to and including its last separator; "" without one.
[[nodiscard]] char* GetFolder(const char* path);

}  // namespace Wexel::Core::Path
