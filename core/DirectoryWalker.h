// Iterators over the entries of one folder: in the order the system lists them, or
// listed first and sorted.
#pragma once

#include <list>
#include <string>

#include "core/CharString.h"
#include "core/ValueIterator.h"
#include "platform/FileSystem.h"

namespace Wexel::System {

// First, then while not IsDone: Current (and IsFolder), Next. "." and ".." are
// reported like any other entry. A folder that cannot be read is done at once.
class CDirectoryWalker : public virtual Containers::IConstValueIterator<const char*> {
 public:
  explicit CDirectoryWalker(const char* folder);

  bool IsDone() const override { return !m_listing.IsOpen(); }
  void End() override { m_listing.Close(); }
  // Starts the listing again (closing one that is open).
  void First() override;
  void Next() override { m_listing.Next(); }
  // The entry's name without the folder; "" when done. Valid until the next call.
  const char* Current() const override { return m_listing.GetName(); }
  bool IsFolder() const noexcept { return m_listing.IsFolder(); }
  bool IsLink() const noexcept { return m_listing.IsLink(); }

 private:
  Core::CCharString m_folder;
  Platform::CDirectoryListing m_listing;
};

// Lists the whole folder at First and hands the entries out sorted (stable). Sort
// order 1 compares the names up to the earlier of their last dots (the whole names
// when one has none) and, when equal there, puts the one whose last dot comes first
// before the other; any other order compares whole names as unsigned bytes.
class CSortedDirectoryWalker : public virtual Containers::IConstValueIterator<const char*> {
 public:
  static constexpr int kBaseNameOrder = 1;
  static constexpr int kByteOrder = 0;

  CSortedDirectoryWalker(const char* folder, int sortOrder);

  bool IsDone() const override { return m_position == m_entries.end(); }
  void End() override { m_position = m_entries.end(); }
  void First() override;
  void Next() override {
    if (m_position != m_entries.end()) ++m_position;
  }
  const char* Current() const override { return IsDone() ? "" : m_position->name.c_str(); }
  bool IsFolder() const noexcept { return !IsDone() && m_position->isFolder; }

  // The sort order's comparison: true when a comes before b.
  static bool ComesBefore(const char* a, const char* b, int sortOrder) noexcept;

 private:
  struct Entry {
    std::string name;
    bool isFolder;
  };
  std::list<Entry> m_entries;
  std::list<Entry>::const_iterator m_position;
  Core::CCharString m_folder;
  int m_sortOrder;
};

}  // namespace Wexel::System
