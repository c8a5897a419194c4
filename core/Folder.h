// Trees of named folders (preset and skin lists).
#pragma once

#include "core/CharString.h"
#include "core/Collections.h"

namespace Wexel::Containers {

// A named node with a sequence of items and a sequence of sub-folders.
template <class T>
class IFolder {
 public:
  // Never null: "" when unnamed.
  virtual const char* GetName() const = 0;
  virtual IVector<T>& GetItems() = 0;
  virtual IVector<IFolder<T>>& GetSubFolders() = 0;
  virtual ~IFolder() = default;
};

// Copying a folder copies the whole tree below it.
template <class T, class T2 = T>
class Folder : public IFolder<T> {
 public:
  using SubFolders = CoreUtilities::TDynamicCollection<
      Folder, IFolder<T>, IVector<IFolder<T>>,
      Core::TDynamicVector<Folder, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>;
  using Items = CoreUtilities::TDynamicCollection<
      T, T, IVector<T>, Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>;

  Folder() = default;
  Folder(const Folder&) = default;
  Folder& operator=(const Folder&) = default;

  const char* GetName() const override { return m_name.CStr(); }
  IVector<T>& GetItems() override { return m_items; }
  IVector<IFolder<T>>& GetSubFolders() override { return m_subFolders; }

  void SetName(const char* name) { m_name = name; }
  Items& GetItemCollection() noexcept { return m_items; }
  SubFolders& GetSubFolderCollection() noexcept { return m_subFolders; }

 private:
  Core::CCharString m_name;
  SubFolders m_subFolders;
  Items m_items;
};

}  // namespace Wexel::Containers
