// The skin loading report's boxes: the message log's box interface over the windowing layer's
// modal message boxes (this layer is the lowest that sees both).
#pragma once

#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

class CSkinMessageBoxes : public CoreUtilities::IMessageBoxes {
 public:
  // parent: a native window handle, or null for the active window.
  void ShowErrorMessageBox(void* parent, const char* text, const char* title) override;
  void ShowWarningMessageBox(void* parent, const char* text, const char* title) override;
  void ShowInfoMessageBox(void* parent, const char* text, const char* title) override;
};

// Where every skin's report goes instead of its boxes, for programs that run unattended
// (no one would answer a box); null (the default) gives the boxes again. Not owned.
void SetSkinReportSink(CoreUtilities::IMessageBoxes* sink) noexcept;

}  // namespace Wexel::AppEngine
