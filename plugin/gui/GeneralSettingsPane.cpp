/*
 * Builds the general settings page from values the caller lends: a global skin check box, a skin
 * path with a browse button, and a refresh rate field. The constructor creates the controls once,
 * OnCreate gives them windows and a layout, and OnDestroy takes those away again, so the pane can
 * be created repeatedly with the same controls. A link between the check box value and the skin
 * controls disables the latter while the global skin is in use. A null useGlobalSkin or
 * refreshRate leaves out its row.
 */
#include "plugin/gui/GeneralSettingsPane.h"

#include "core/FileUtilities.h"
#include "gui/controls/ControlDrawing.h"
#include "gui/dialogs/FileDialogWindow.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "plugin/gui/SettingsPageLayout.h"
#include "widgets/controls/native/ModelChoiceControls.h"
#include "widgets/controls/native/ModelEditBoxes.h"

namespace Wexel::Audio::Plugin {

using namespace SettingsLayout;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::GUIWidgets::CGUISysStringEditBox;
using Layout::CGroupLayoutCell;

CGeneralSettingsPane::CGeneralSettingsPane(DataModel::ICaptureString* skinPath,
                                           Core::TIValue<bool>* useGlobalSkin,
                                           Core::TIValue<double>* refreshRate)
    : m_skinPath(skinPath), m_useGlobalSkin(useGlobalSkin), m_refreshRate(refreshRate) {
  m_skinBox = std::make_unique<CGUISysStringEditBox>(m_skinPath);
  m_browse.SetText("Browse...");
  m_browse.GetPushEvents().AddListener(&m_browseClicked);
  if (m_useGlobalSkin) {
    m_useGlobalValue = m_values.WrapBool(m_useGlobalSkin);
    m_useGlobalBox = std::make_unique<CGUISysParamCheckBox>(m_useGlobalValue);
    m_globalSkinLink = std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>();
    // Reversed, so that a ticked box disables the linked controls and a cleared one enables them.
    m_globalSkinLink->SetReverse(true);
    m_globalSkinLink->Enable(true);
    m_globalSkinLink->AddSource(m_useGlobalValue);
  }
  if (m_refreshRate) {
    CParamInfo info(DataModel::kReal, 1, 500, 20);
    m_refreshValue = m_values.WrapDouble(m_refreshRate, info);
    auto box = std::make_unique<CGUISysParamTextEditBox>(m_refreshValue);
    // Shows whole numbers only: 59.7 reads as 60. The bare "{value}" adds no unit, as the layout
    // has a separate "Hz" label.
    box->GetControl().GetConverter().m_valueToText.SetFormat("%.0f");
    box->GetControl().GetConverter().SetTextFormat("{value}");
    m_refreshBox = std::move(box);
  }
}

CGeneralSettingsPane::~CGeneralSettingsPane() {
  m_browse.GetPushEvents().RemoveListener(&m_browseClicked);
  OnDestroy();
  // OnDestroy gives the link its source again, so the link is released here, before member
  // destruction can reach the value it refers to.
  m_globalSkinLink.reset();
}

bool CGeneralSettingsPane::CreateOwnedByWidget(GUI::IObject* parent) {
  // Clears what an earlier creation left, so that a second call does not build on old content.
  OnDestroy();
  if (!CScrollablePane::CreateOwnedByWidget(parent)) return false;
  OnCreate();
  return true;
}

void CGeneralSettingsPane::LinkToGlobalSkin(Core::IEnable* widget) {
  // Without the global skin option there is no link, and the widget simply stays enabled.
  if (m_globalSkinLink) m_globalSkinLink->AddTarget(m_enableWrappers.WrapEnable(widget));
}

void CGeneralSettingsPane::OnCreate() {
  auto* root = new GUI::LightWidgets::CGraphicsLightWidget(
      new Graphics::CColorDrawer(GUI::Widgets::Palette::Face, true), true);
  m_content = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  m_content->CreateOwnedByWidget(this);
  auto* column = new GUI::CLightWidgetLayoutCell(root, 15, 5, 5, Layout::kLayoutVertical);
  m_layout.reset(column);
  column->SetFitToContent(true);
  column->SetScaling(Graphics::GetDisplayScale());
  const Graphics::IFont& font = GUI::Widgets::GetScaledDefaultFont();
  auto place = [&](GUI::IWidget* widget, Core::C2DSize size) {
    // Widgets that need a window get it as a child of m_content, which must therefore be created
    // before any call of this.
    if (auto* create = dynamic_cast<GUI::IChildCreate*>(widget)) create->CreateOwnedByWidget(m_content.get());
    return SizedCell(widget, size);
  };
  auto row = [](int spacing) {
    auto* cell = new CGroupLayoutCell(-1, -1, 0, 0, spacing, Layout::kLayoutHorizontal);
    cell->SetFitToContent(true);
    return cell;
  };
  if (m_useGlobalBox) {
    CGroupLayoutCell* line = row(5);
    line->AddCell(place(m_useGlobalBox.get(), {16, 16}), Aligned(kCentre, kCentre), 1);
    line->AddCell(LabelCell(root, "Use global skin", font), Aligned(kCentre, kCentre), 1);
    column->AddCell(line, Aligned(kLeft, kCentre), 1);
  }
  // When the skin file is hidden, its box and button still exist but get no window, and are not
  // linked.
  if (m_skinFileShown) {
    auto* block = new CGroupLayoutCell(-1, -1, 0, 0, 0, Layout::kLayoutVertical);
    block->SetFitToContent(true);
    block->AddCell(LabelCell(root, "Skin file path:", font), Aligned(kLeft, kCentre), 1);
    CGroupLayoutCell* line = row(10);
    line->AddCell(place(m_skinBox.get(), {500, 20}), Aligned(kCentre, kCentre), 1);
    line->AddCell(place(&m_browse, {75, 23}), Aligned(kCentre, kCentre), 1);
    block->AddCell(line, Aligned(kLeft, kCentre), 1);
    column->AddCell(block, Layout::CLayoutOptions(), 1);
    LinkToGlobalSkin(m_skinBox.get());
    LinkToGlobalSkin(&m_browse);
  }
  if (m_refreshBox) {
    CGroupLayoutCell* line = row(5);
    line->AddCell(LabelCell(root, "Output data refresh rate:", font), Aligned(kCentre, kCentre), 1);
    line->AddCell(place(m_refreshBox.get(), {35, 20}), Aligned(kCentre, kCentre), 1);
    line->AddCell(LabelCell(root, "Hz", font), Aligned(kCentre, kCentre), 1);
    column->AddCell(line, Aligned(kLeft, kCentre), 1);
  }
  column->SetLayoutDone(true, true);
  // The size is read after the layout is finished, because the column fits itself to its content.
  m_content->SetSize(root->GetContentGraphics()->GetSize());
  SetContent(m_content.get(), 0);
}

void CGeneralSettingsPane::OnDestroy() {
  if (m_globalSkinLink) {
    // Disconnecting also drops the source, so it is added back for the next OnCreate, which adds
    // only targets.
    m_globalSkinLink->Disconnect();
    if (m_useGlobalValue) m_globalSkinLink->AddSource(m_useGlobalValue);
  }
  // The wrappers are freed only after the link has let go of them as targets.
  m_enableWrappers.Clear();
  // The layout's cells refer to the widgets, so it goes before their windows do.
  m_layout.reset();
  for (GUI::IWidget* widget :
       {m_useGlobalBox.get(), m_skinBox.get(), m_refreshBox.get(), static_cast<GUI::IWidget*>(&m_browse)}) {
    // Ends the windows only; the control objects stay for the next creation. Controls that were
    // never made are null here.
    if (widget) widget->Destroy();
  }
  // The scrolling pane must give up the content before it is deleted.
  if (m_content) SetContent(nullptr, 0);
  m_content.reset();
}

void CGeneralSettingsPane::OnBrowse() {
  if (!m_skinPath) return;
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.AddFileType("Skin Files (*.xml)", "*.xml");
  const char* current = m_skinPath->GetValue();
  // The dialog starts from the current path only if that file exists.
  if (current && *current && System::FileExists(current)) dialog.SetInitialFile(current);
  char* chosen = nullptr;
  if (dialog.Run(GetHandle(), chosen) && chosen) m_skinPath->SetValue(chosen);
  // The dialog hands over an array that is released here; after a cancel the pointer may still be
  // null, which delete[] accepts.
  delete[] chosen;
}

}  // namespace Wexel::Audio::Plugin
