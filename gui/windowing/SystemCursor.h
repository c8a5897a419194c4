// The standard cursors of the cursor table as cursor objects.
#pragma once

#include "gui/graphics/cursors/Cursor.h"

namespace Wexel::GUI {

// One entry of the standard cursor table. The native cursor is made on first use
// and shared: no holder ever frees it.
class CSystemCursor : public Graphics::ICursor {
 public:
  explicit CSystemCursor(int index) noexcept : m_index(index) {}
  unsigned long GetHandle() const override;
  ICursor* Clone() const override { return new CSystemCursor(m_index); }
  int GetIndex() const noexcept { return m_index; }

 private:
  int m_index;
};

// A new cursor owned by the caller for index 0 (arrow) to 13 (open hand); null
// for other indices.
Graphics::ICursor* CreateSystemCursor(int index);

}  // namespace Wexel::GUI
