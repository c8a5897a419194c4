/*
 * Holds a native cursor through a counted record, where an empty cursor has no record at all and
 * reports handle 0. Replacing the handle affects this object alone, since clones stay on the old
 * record.
 */
#include "gui/graphics/cursors/SharedCursor.h"

#include <cstdint>

namespace Wexel::Graphics {

namespace {
CSharedHandle* NewRecord(unsigned long cursor, CSharedHandle::Deleter deleter) {
  if (cursor == 0) return nullptr;
  return NewSharedHandle(reinterpret_cast<void*>(static_cast<std::uintptr_t>(cursor)), deleter);
}
}  // namespace

CCursor::CCursor(unsigned long cursor, CSharedHandle::Deleter deleter)
    : m_record(NewRecord(cursor, deleter)) {}

CCursor::~CCursor() { ReleaseSharedHandle(m_record); }

unsigned long CCursor::GetHandle() const {
  return m_record ? static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(m_record->handle)) : 0;
}

ICursor* CCursor::Clone() const {
  if (!m_record) return new CCursor();
  // The joining constructor does not count itself, so the new holder is counted here.
  AcquireSharedHandle(m_record);
  return new CCursor(m_record);
}

void CCursor::SetHandle(unsigned long cursor, CSharedHandle::Deleter deleter) {
  ReleaseSharedHandle(m_record);
  m_record = NewRecord(cursor, deleter);
}

}  // namespace Wexel::Graphics
