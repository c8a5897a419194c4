// TOOLTIP and PARAM_TOOLTIP: a tip on the widget they stand in, showing a fixed text, a
// model string or a parameter's text. The tips of one widget share its tooltip window
// unless one says "shared" false.
#include <cmath>
#include <map>

#include "appengine/skinui/attributes/FontAttributes.h"
#include "core/CaptureText.h"
#include "gui/controls/Tooltip.h"
#include "widgets/controls/bindings/TextBindings.h"
#include "widgets/controls/elements/ControlElementReaders.h"
#include "widgets/controls/elements/ControlElements.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

using namespace ElementReaders;
using GUI::Widgets::CTooltipBase;

// The shared tooltip of each light widget that has one; a skin's entries leave with it.
std::map<GUI::ILightWidget*, CTooltipBase*>& SharedTooltips() {
  static std::map<GUI::ILightWidget*, CTooltipBase*> tooltips;
  return tooltips;
}

class CForgetTooltipCommand : public Core::ICommand {
 public:
  explicit CForgetTooltipCommand(GUI::ILightWidget* widget) : m_widget(widget) {}
  void Execute() override { SharedTooltips().erase(m_widget); }

 private:
  GUI::ILightWidget* m_widget;
};

void ReadTooltipAttributes(H& h, CTooltipBase& tooltip, const A& a) {
  tooltip.SetShowOnClick(AppEngine::IsAffirmed(a.GetAttribute("show_on_click")));
  Graphics::CFontDescription font(h.GetDefaultTooltipFont().GetDescription());
  // The default size at the skin's scale, as every size the skin gives is: a zoomed skin's
  // tips would otherwise keep the size of an unzoomed one.
  if (const double scale = h.GetPixelScale(); scale != 1.0)
    font.SetSize(static_cast<int>(std::lround(font.GetSize() * scale)), font.GetSizeMode());
  AppEngine::SkinUI::ReadFontAttributes(font, a, h.GetPixelScale(), h.GetCurrentFontSizeMode(),
                                        [&h](const std::string& text) { h.Warning(text); });
  tooltip.SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), font));
}

// A new tooltip with the text, or the text as one more tool of the level's tooltip. The
// text goes with the tooltip.
void AddTip(H& h, const A& a, CTooltipBase::Text* text) {
  const int style = Equals(a.GetAttribute("tip_style"), "balloon") ? CTooltipBase::kBalloon : 0;
  GUI::ILightWidget* widget = h.GetCurrentParents().lightWidget;
  auto& shared = SharedTooltips();
  auto found = widget ? shared.find(widget) : shared.end();
  if (found != shared.end() && !AppEngine::IsNegated(a.GetAttribute("shared"))) {
    found->second->AddTool(widget, text, true);
    return;
  }
  auto* tooltip = new CTooltipBase(text, style, true);
  h.GetHost().AddWidget(tooltip);
  ReadTooltipAttributes(h, *tooltip, a);
  h.AddOpenWindowCommand(tooltip);
  if (!widget) return;
  if (found == shared.end()) h.GetHost().AddCloseCommand(new CForgetTooltipCommand(widget));
  shared[widget] = tooltip;
}

bool StartTooltip(H& h, const A& a) {
  if (a.GetAttribute("string_id")) {
    auto* viewer = new Controls::CStringViewer();
    BindStringViewer(h, *viewer, a, "string_id", "");
    AddTip(h, a, viewer);
    return true;
  }
  AddTip(h, a, new CCaptureText(a.GetAttribute("text")));
  return true;
}

bool StartParamTooltip(H& h, const A& a) {
  auto* viewer = new Controls::CParamTextViewer();
  BindParamTextViewer(h, *viewer, a, "param_id", "");
  const bool ok = h.GetModelFactory().ReadTextFormat(viewer->GetConverter(), a, "");
  AddTip(h, a, viewer);
  return ok;
}

// No style scope and nothing placed: the end has nothing to pop.
class CTooltipElement : public AppEngine::ISkinCustomElement {
 public:
  CTooltipElement(CCreatorElement::Creator start, const char* id) : m_start(start), m_id(id) {}
  bool PreParse(H& h, const A& a) override {
    h.GetModelFactory().RequireAttribute(a, m_id);
    return true;
  }
  bool Begin(H& h, const A& a) override { return m_start(h, a); }
  bool End(H&) override { return true; }

 private:
  CCreatorElement::Creator m_start;
  const char* m_id;
};

CTooltipElement g_tooltip(&StartTooltip, "string_id");
CTooltipElement g_paramTooltip(&StartParamTooltip, "param_id");

}  // namespace

void AddTooltipElements(AppEngine::CSkinUIElementsHandler& handler) {
  handler.AddCustomElement("TOOLTIP", &g_tooltip);
  handler.AddCustomElement("PARAM_TOOLTIP", &g_paramTooltip);
}

}  // namespace Wexel::DataModel::GUIWidgets
