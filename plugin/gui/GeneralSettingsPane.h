// The "General" page of the settings dialog: whether the preset uses the global skin,
// the skin file (typed or chosen with "Browse..."), and the output data refresh rate.
// Each control edits its value at once; the dialog's caller applies them after "Ok".
#pragma once

#include <memory>
#include <vector>

#include "core/Value.h"
#include "datamodel/CaptureString.h"
#include "datamodel/MultipleCaptureObjectLink.h"
#include "gui/controls/Button.h"
#include "gui/controls/ScrollablePane.h"
#include "gui/layout/LayoutInterfaces.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/FunctionCommand.h"
#include "plugin/gui/SettingsValueWrappers.h"

namespace Wexel::Audio::Plugin {

class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane {
 public:
  // Nothing is owned; a value given as null has no control.
  CGeneralSettingsPane(DataModel::ICaptureString* skinPath, Core::TIValue<bool>* useGlobalSkin,
                       Core::TIValue<double>* refreshRate);
  ~CGeneralSettingsPane() override;

  // Read when the window is created.
  void SetSkinFileChoiceShown(bool shown) noexcept { m_skinFileShown = shown; }
  // A page with neither a skin file row nor a refresh rate gets no tab.
  bool HasSettings() const noexcept { return m_skinFileShown || m_refreshRate; }
  bool CreateOwnedByWidget(GUI::IObject* parent) override;
  void OnBrowse();

  GUI::IWidget* GetSkinFileBox() noexcept { return m_skinBox.get(); }
  GUI::IWidget* GetBrowseButton() noexcept { return &m_browse; }
  GUI::IWidget* GetRefreshRateBox() noexcept { return m_refreshBox.get(); }

 private:
  void OnCreate();
  void OnDestroy();
  void LinkToGlobalSkin(Core::IEnable* widget);

  DataModel::ICaptureString* m_skinPath;
  Core::TIValue<bool>* m_useGlobalSkin;
  Core::TIValue<double>* m_refreshRate;
  bool m_skinFileShown = true;

  CSettingsValueStore m_values;
  ICaptureParam* m_useGlobalValue = nullptr;
  ICaptureParam* m_refreshValue = nullptr;
  std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> m_globalSkinLink;
  std::unique_ptr<GUI::IWidget> m_useGlobalBox;
  std::unique_ptr<GUI::IWidget> m_skinBox;
  std::unique_ptr<GUI::IWidget> m_refreshBox;
  GUI::Widgets::CButton m_browse;
  GUI::CFunctionCommand m_browseClicked{[this] { OnBrowse(); }};
  // Enable wrappers of the skin file controls, rebuilt with each window.
  CSettingsValueStore m_enableWrappers;
  std::unique_ptr<GUI::CLightWidgetAdapter> m_content;
  std::unique_ptr<Layout::ILayoutCell> m_layout;
};

}  // namespace Wexel::Audio::Plugin
