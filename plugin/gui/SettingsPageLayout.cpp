/*
 * Builds the small pieces that settings pages are laid out from: alignment options, and newly
 * allocated cells around either a widget of fixed size or a light text label.
 */
#include "plugin/gui/SettingsPageLayout.h"

#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/lightwidgets/ContentLightWidgets.h"

namespace Wexel::Audio::Plugin::SettingsLayout {

Layout::CLayoutOptions Aligned(int h, int v) {
  Layout::CLayoutOptions options;
  options.SetHAlign(h);
  options.SetVAlign(v);
  return options;
}

Layout::ILayoutCell* SizedCell(GUI::IWidget* widget, Core::C2DSize size) {
  auto* cell = new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::kLayoutHorizontal);
  // Fitting is switched off because the size passed in, not the widget's content, has to decide
  // how large the cell is.
  cell->SetFitToContent(false);
  cell->SetExplicitSize(size);
  return cell;
}

Layout::ILayoutCell* LabelCell(GUI::ILightWidget* root, const char* text, const Graphics::IFont& font) {
  auto* label = new GUI::LightWidgets::CTextLightWidget(true, true);
  label->GetDrawer().SetFont(font);
  label->GetText().SetValue(text);
  root->AddChild(label, 1, nullptr);
  return new GUI::CLightWidgetLayoutCell(label, 0, 0, 0, Layout::kLayoutHorizontal);
}

}  // namespace Wexel::Audio::Plugin::SettingsLayout
