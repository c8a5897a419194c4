// A text value with a capture: what a widget shows and edits when no model object
// stands behind it (a literal tooltip text, a dialog's own field).
#pragma once

#include <string>

#include "core/CaptureObject.h"
#include "core/EventProvider.h"
#include "core/StateObjects.h"

namespace Wexel::DataModel {

class CCaptureText : public virtual TICaptureValue<const char*>, public Core::CCapture {
 public:
  explicit CCaptureText(const char* text = "") : m_text(text != nullptr ? text : "") {}
  CCaptureText(const CCaptureText&) = delete;
  CCaptureText& operator=(const CCaptureText&) = delete;

  // Never null: the empty text when none was set.
  const char* GetValue() const override { return m_text.c_str(); }
  // Stores a copy and notifies, also when the text is the same: a listener may rely
  // on every write reaching it.
  void SetValue(const char* text) override {
    m_text = text != nullptr ? text : "";
    m_changed.Notify();
  }
  Core::IEventProvider& GetValueChangedEvents() const override { return m_changed; }

 private:
  std::string m_text;
  mutable Core::CEventProvider m_changed;
};

}  // namespace Wexel::DataModel
