// The About box: a window whose content is a skin widget that loads an About skin each
// time the window is made, with the product's identity as skin variables and a
// "CloseWindow" action the skin runs to close it.
#pragma once

#include <string>

#include "appengine/skinui/load/SkinWidget.h"
#include "datamodel/ProductInfo.h"
#include "gui/windowing/FrameWindow.h"

namespace Wexel::AppEngine {

class CGUISkinAboutDialog : public GUI::CGenericWindow {
 public:
  CGUISkinAboutDialog(const char* skinPath, double scale);
  CGUISkinAboutDialog(const CGUISkinAboutDialog&) = delete;
  CGUISkinAboutDialog& operator=(const CGUISkinAboutDialog&) = delete;
  ~CGUISkinAboutDialog() override;

  void SetProductInfo(const DataModel::Objects::IConstProductInfo& info) { m_info.Assign(info); }
  // A variable of the About skin besides the product's four.
  void AddVariable(const char* name, const char* value);
  // Makes the window over its owner and loads the skin into it: false when the window
  // or the skin fails (the window then stays, empty).
  bool Create(GUI::NativeHandle owner) override;
  // Returns when the window is gone; the owner is disabled meanwhile.
  void RunModal() { RunModalLoop(true); }

  CGUISkinWidget& GetSkinWidget() noexcept { return m_skin; }

 private:
  bool LoadSkin();

  std::string m_path;
  double m_scale;
  DataModel::Objects::CProductInfo m_info;
  CGUISkinWidget m_skin;
};

}  // namespace Wexel::AppEngine
