// The "Control Input" or "Control Output" page of the settings dialog: one row per
// parameter, each control bound straight to a field of the parameter's controller
// setting (copies the dialog's caller applies after "Ok"), an "All Parameters " row
// that writes a column into every row when it is changed, and a Learn button per row
// that copies the last received controller message into the row while it is on.
#pragma once

#include <memory>
#include <vector>

#include "core/Value.h"
#include "datamodel/CaptureParamLink.h"
#include "datamodel/MultipleCaptureObjectLink.h"
#include "gui/controls/ScrollablePane.h"
#include "gui/layout/LayoutInterfaces.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "plugin/gui/SettingsValueWrappers.h"

namespace Wexel::Layout {
class CTableLayoutCell;
}

namespace Wexel::Graphics {
class IFont;
}

namespace Wexel::DataModel::GUIWidgets {
class CGUIParamTextControl;
}

namespace Wexel::Audio::Plugin {

// The 13 response names, index = curve code, in the page's order.
const std::vector<std::string>& ResponseCurveNames(bool output);

// The description of a control's range end on the setup pages: the control's own, its default
// the end's, and its texts carrying the unit after a number only ("OFF", not "OFF Hz").
DataModel::Objects::CParamInfo RangeEndInfo(const DataModel::IConstParamInfo& control, bool isMin);

// A range field of the setup pages: the value's text, dragged up and down to change it, in the
// given font, wide enough for the longest item names.
DataModel::GUIWidgets::CGUIParamTextControl* NewRangeText(ICaptureParam* value, const Graphics::IFont& font);

class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane {
 public:
  // Nothing is owned; everything outlives the page. The extra entries of the longer of
  // parameters and settings get no row.
  CMIDICCSettingsPane(IConstMIDICCMessage* lastMessage, std::vector<const IConstCaptureParam*> parameters,
                      std::vector<IMIDICCSetting*> settings, Core::TIValue<bool>* useGlobal);
  ~CMIDICCSettingsPane() override;

  void SetOutput(bool output) noexcept { m_output = output; }
  bool IsOutput() const noexcept { return m_output; }
  void SetSendMIDIEvents(Core::TIValue<bool>* value) noexcept { m_sendMIDI = value; }
  bool HasSettings() const noexcept { return !m_settings.empty(); }

  // Builds the page once its window exists.
  bool CreateOwnedByWidget(GUI::IObject* parent) override;

  // What the page built, for its owner's tests: the rows' learn values and the "All"
  // row's values (null on the input page for automation).
  struct CAllRow {
    ICaptureParam* automation = nullptr;
    ICaptureParam* midi = nullptr;
    ICaptureParam* channel = nullptr;
    ICaptureParam* curve = nullptr;
  };
  const std::vector<ICaptureParam*>& GetLearnValues() const noexcept { return m_learnValues; }
  const CAllRow& GetAllRow() const noexcept { return m_all; }
  std::size_t GetRowCount() const noexcept { return m_learnValues.size(); }
  GUI::IWidget* GetContentWidget() noexcept { return m_content.get(); }

 private:
  struct CCells;

  void OnCreate();
  void OnDestroy();
  // Keeps the control, enabled only while "Use global setting" is off.
  void LinkToUseGlobal(Core::IEnable* control);
  DataModel::Objects::CMultipleCaptureParamLink* NewLink(bool updateOnAdd);
  void BuildHeader(CCells& cells);
  void BuildAllRow(CCells& cells);
  void BuildRow(CCells& cells, std::size_t index);
  void BuildLearn(CCells& cells, IMIDICCSetting* setting, ICaptureParam* channel, ICaptureParam* number);
  void AddTopRows(Layout::IGroupLayoutCell& column);

  IConstMIDICCMessage* m_lastMessage;
  std::vector<const IConstCaptureParam*> m_parameters;
  std::vector<IMIDICCSetting*> m_settings;
  Core::TIValue<bool>* m_useGlobal;
  Core::TIValue<bool>* m_sendMIDI = nullptr;
  bool m_output = false;

  std::unique_ptr<GUI::CLightWidgetAdapter> m_content;
  std::vector<std::unique_ptr<GUI::IWidget>> m_widgets;
  CSettingsValueStore m_values;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamLink>> m_learnLinks;
  std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> m_multipleLinks;
  DataModel::Objects::CMultipleCaptureParamLink* m_useGlobalLink = nullptr;
  DataModel::Objects::CMultipleCaptureParamLink* m_learnGroup = nullptr;
  // In the "All" row's order: automation (output page), MIDI, channel, curve.
  std::vector<DataModel::Objects::CMultipleCaptureParamLink*> m_allLinks;
  std::unique_ptr<Layout::ILayoutCell> m_layout;
  std::vector<std::unique_ptr<Graphics::IFont>> m_fonts;
  std::vector<ICaptureParam*> m_learnValues;
  ICaptureParam* m_messageChannel = nullptr;
  ICaptureParam* m_messageNumber = nullptr;
  CAllRow m_all;
};

}  // namespace Wexel::Audio::Plugin
