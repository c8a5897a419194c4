// The text edit boxes bound to the model: a string through a string control, and a
// parameter as text through a parameter text control, each owning its control.
#pragma once

#include "gui/controls/TextEditBox.h"
#include "widgets/controls/bindings/TextBindings.h"

namespace Wexel::DataModel::GUIWidgets {

namespace Private {
// Built before the box and destroyed after it, so the box never sees a dead value.
template <class TControl>
struct TControlHolder {
  template <class TSource>
  explicit TControlHolder(TSource* source) : m_control(source) {}
  TControl m_control;
};
}  // namespace Private

// Writes the string at every change of the text.
class CGUISysStringEditBox : private Private::TControlHolder<Controls::CStringControl>,
                             public GUI::Widgets::CTextEditBoxBase {
 public:
  explicit CGUISysStringEditBox(ICaptureString* string = nullptr);
  Controls::CStringControl& GetControl() noexcept { return m_control; }
};

// Writes the parameter on Enter and when the focus leaves; a text the parameter cannot
// read leaves the value and shows the current one again.
class CGUISysParamTextEditBox : private Private::TControlHolder<Controls::CParamTextControl>,
                                public GUI::Widgets::CTextEditBoxBase {
 public:
  explicit CGUISysParamTextEditBox(ICaptureParam* param = nullptr);
  Controls::CParamTextControl& GetControl() noexcept { return m_control; }
};

}  // namespace Wexel::DataModel::GUIWidgets
