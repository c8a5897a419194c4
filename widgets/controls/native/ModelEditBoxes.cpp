#include "widgets/controls/native/ModelEditBoxes.h"

namespace Wexel::DataModel::GUIWidgets {

CGUISysStringEditBox::CGUISysStringEditBox(ICaptureString* string)
    : TControlHolder(string), CTextEditBoxBase(&m_control) {
  SetChangeOnType(true);
}

CGUISysParamTextEditBox::CGUISysParamTextEditBox(ICaptureParam* param)
    : TControlHolder(param), CTextEditBoxBase(&m_control) {
  SetChangeOnType(false);
}

}  // namespace Wexel::DataModel::GUIWidgets
