// A cursor object over a shared native cursor record: clones join the record, and the
// last holder frees an owned cursor through the record's deleter.
#pragma once

#include "gui/graphics/cursors/Cursor.h"
#include "gui/graphics/surface/SharedHandle.h"

namespace Wexel::Graphics {

class CCursor : public ICursor {
 public:
  // A new record owning the native cursor (0: an empty cursor); a null deleter leaves
  // the cursor alive after the last holder (shared system cursors).
  explicit CCursor(unsigned long cursor = 0, CSharedHandle::Deleter deleter = nullptr);
  CCursor(const CCursor&) = delete;
  CCursor& operator=(const CCursor&) = delete;
  ~CCursor() override;

  unsigned long GetHandle() const override;
  ICursor* Clone() const override;
  // Leaves the current record and takes a new one.
  virtual void SetHandle(unsigned long cursor, CSharedHandle::Deleter deleter);
  int GetShareCount() const noexcept { return m_record ? int(m_record->count.load()) : 0; }

 private:
  explicit CCursor(CSharedHandle* joined) : m_record(joined) {}
  CSharedHandle* m_record = nullptr;
};

}  // namespace Wexel::Graphics
