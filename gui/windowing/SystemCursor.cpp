/*
 * Wraps an index of the standard cursor table and looks the native cursor up at each GetHandle
 * call.
 */
#include "gui/windowing/SystemCursor.h"

#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI {

unsigned long CSystemCursor::GetHandle() const { return GetStandardCursor(m_index); }

Graphics::ICursor* CreateSystemCursor(int index) {
  if (GetStandardCursorName(index) == nullptr) return nullptr;
  return new CSystemCursor(index);
}

}  // namespace Wexel::GUI
