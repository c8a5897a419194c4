#include "appengine/skinui/load/SkinAboutDialog.h"

#include "datamodel/Action.h"
#include "gui/windowing/FunctionCommand.h"

namespace Wexel::AppEngine {

namespace {

// Destroys the window on its own thread after the running handler returns: a button
// that closes the box must not pull the window from under its own click.
class CPostedClose : public Core::ICommand {
 public:
  explicit CPostedClose(GUI::CWindow& window) : m_window(window) {}
  void Execute() override {
    GUI::CWindow& window = m_window;
    window.GetThreadInvoker()->InvokeAsync(new GUI::CFunctionCommand([&window] { window.Destroy(); }), true);
  }

 private:
  GUI::CWindow& m_window;
};

}  // namespace

CGUISkinAboutDialog::CGUISkinAboutDialog(const char* skinPath, double scale)
    : m_path(skinPath ? skinPath : ""), m_scale(scale) {
  options = kCloseBox | kTitleBar | kSysMenu;
}

CGUISkinAboutDialog::~CGUISkinAboutDialog() {
  // The window lets go of its content before the skin widget goes.
  SetContent(nullptr, false);
  m_skin.CloseSkin();
  Destroy();
}

void CGUISkinAboutDialog::AddVariable(const char* name, const char* value) {
  if (name && *name) m_skin.GetFactory().GetHandler().GetModelFactory().SetVariable(name, value ? value : "");
}

bool CGUISkinAboutDialog::Create(GUI::NativeHandle owner) {
  if (!CGenericWindow::Create(owner)) return false;
  SetTitle(("About " + std::string(m_info.GetDisplayName())).c_str());
  return LoadSkin();
}

bool CGUISkinAboutDialog::LoadSkin() {
  if (!IsCreated()) return false;
  m_skin.CloseSkin();
  CSkinModelFactory& factory = m_skin.GetFactory().GetHandler().GetModelFactory();
  const char* version = m_info.GetVersion();
  const char* copyright = m_info.GetCopyright();
  factory.SetVariable("SOFTWARE_NAME", m_info.GetDisplayName());
  factory.SetVariable("SOFTWARE_VERSION", version ? version : "");
  factory.SetVariable("SOFTWARE_COPYRIGHT", copyright ? copyright : "");
  factory.SetVariable("SOFTWARE_COMMENT", m_info.GetComment());
  auto* close = new DataModel::Objects::CAction(new CPostedClose(*this), 1);
  m_skin.GetSkinData().GetModel().AddAction("CloseWindow", close, nullptr, 1);
  if (!m_skin.OpenSkin(m_path.c_str(), m_scale, true)) return false;
  // The window takes the skin's size and follows it.
  return m_skin.CreateInWindow(this);
}

}  // namespace Wexel::AppEngine
