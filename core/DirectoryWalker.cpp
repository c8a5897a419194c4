#include "core/DirectoryWalker.h"

#include <cstring>

#include "core/Path.h"

namespace Wexel::System {

namespace {

int LastDot(const char* name) noexcept {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr ? static_cast<int>(dot - name) : -1;
}

}  // namespace

CDirectoryWalker::CDirectoryWalker(const char* folder) : m_folder(Core::Path::WithForwardSlashes(folder)) {}

void CDirectoryWalker::First() {
  m_listing.Close();
  m_listing.Open(m_folder.CStr());
}

CSortedDirectoryWalker::CSortedDirectoryWalker(const char* folder, int sortOrder)
    : m_position(m_entries.end()), m_folder(Core::Path::WithForwardSlashes(folder)), m_sortOrder(sortOrder) {}

bool CSortedDirectoryWalker::ComesBefore(const char* a, const char* b, int sortOrder) noexcept {
  if (sortOrder != kBaseNameOrder) return std::strcmp(a, b) < 0;  // strcmp compares unsigned bytes
  const int pa = LastDot(a), pb = LastDot(b);
  const int n = pa < pb ? pa : pb;
  const int compared = n < 0 ? std::strcmp(a, b) : std::strncmp(a, b, static_cast<std::size_t>(n));
  return compared < 0 || (compared == 0 && pa < pb);
}

void CSortedDirectoryWalker::First() {
  m_entries.clear();
  CDirectoryWalker walker(m_folder.CStr());
  for (walker.First(); !walker.IsDone(); walker.Next())
    m_entries.push_back(Entry{walker.Current(), walker.IsFolder()});
  const int order = m_sortOrder;
  m_entries.sort(
      [order](const Entry& x, const Entry& y) { return ComesBefore(x.name.c_str(), y.name.c_str(), order); });
  m_position = m_entries.begin();
}

}  // namespace Wexel::System
