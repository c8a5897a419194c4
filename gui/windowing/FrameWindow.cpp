/*
 * Each Create delegates to a shared creation call; the generic one passes its options.
 */
#include "gui/windowing/FrameWindow.h"

namespace Wexel::GUI {

bool CFrameWindow::Create(NativeHandle parent) { return CreateFrameWindow(parent, 0, 0); }

bool CGenericWindow::Create(NativeHandle parent) { return CreateGenericWindow(parent, options); }

}  // namespace Wexel::GUI
