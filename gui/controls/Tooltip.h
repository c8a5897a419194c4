// Tooltips: one tooltip serves tool areas (native or light widgets) that show a
// text while the pointer rests on them. The areas of one native window share the
// tooltip's one tool: the text switches to the area under the pointer, the tip
// hides when the pointer leaves an area, and follows the area's text value. The tip
// appears after the hover time in an unmanaged pop-up window by the pointer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/CaptureText.h"
#include "core/Command.h"
#include "core/Ownership.h"
#include "core/Value.h"
#include "gui/graphics/text/Font.h"
#include "gui/windowing/PopupWindow.h"
#include "gui/windowing/Widget.h"

namespace Wexel::GUI {
class CGuiLoop;
}

namespace Wexel::GUI::Widgets {

class CTooltipBase : public CWidget, public CWidgetEventsTarget {
 public:
  using Text = Core::TIConstValue<const char*>;
  static constexpr int kBalloon = 1;

  // ownText: the tooltip's own text (null: none), deleted with it when owned.
  CTooltipBase(Text* ownText, int style, bool ownsText);
  ~CTooltipBase() override;

  // An area for another widget with its own text; always true.
  bool AddTool(IWidgetBase* host, Text* text, bool ownsText);
  void SetShowOnClick(bool on) noexcept { m_showOnClick = on; }
  void SetFont(const Graphics::IFont& font);
  Graphics::IFont& GetFont() { return *m_font; }
  int GetStyle() const noexcept { return m_style; }

  bool CreateOwnedByParentWidget(IWidgetBase* host) override;
  bool CreateOwnedByWidget(IObject* parent) override;
  IWidgetEventsTarget* GetEventsTarget() override { return this; }
  void OnDestroy(const IEvent& event) override;

  // The tip as it stands: its text, whether it shows, and its window.
  const std::string& GetTipText() const noexcept { return m_tipText; }
  bool IsTipShown() const;
  NativeHandle GetTipWindow() const;
  std::size_t GetAreaCount() const noexcept { return m_areas.size(); }

 private:
  struct Area;
  class CTipView;

  bool CreateNativeTooltip(IWidget* parent);
  Area* AreaOf(IWidgetBase* widget);
  void Attach(Area& area);
  void Detach(Area& area, bool final);
  void DetachAll(bool final);
  void OnHostEvent(const IEvent& event);
  void OnMouseOver(Area& area);
  void OnTextChanged(Area& area);
  void UpdateTipText(const char* text);
  // The tip control: relayed moves arm the hover timer; deactivating hides the tip.
  void Relay();
  void Activate(bool on);
  void ShowTip();
  void HideTip();
  void OnHoverElapsed();
  void DisarmTimer();

  NativeHandle m_hostWindow = 0;
  int m_style;
  bool m_showOnClick = false;
  std::unique_ptr<Graphics::IFont> m_font;
  bool m_fontSet = false;
  Core::TOwnership<Text> m_ownText;
  std::vector<std::unique_ptr<Area>> m_areas;

  // The control's own state.
  std::string m_tipText;
  bool m_activated = true;
  CGuiLoop* m_timerLoop = nullptr;
  Core::TCommand<CTooltipBase> m_hover{this, &CTooltipBase::OnHoverElapsed};
  std::unique_ptr<CTipView> m_view;
  std::unique_ptr<CPopupWindow> m_tip;
};

// Holds the captured text of a CTooltip: a base before the tooltip part, so that
// the text is made before it and goes after it.
struct CCaptureTextHolder {
  DataModel::CCaptureText heldText{""};
};

// A tooltip with its own captured text, empty at first.
class CTooltip : private CCaptureTextHolder, public CTooltipBase {
 public:
  explicit CTooltip(int style);
  ~CTooltip() override;
  DataModel::CCaptureText& GetText() noexcept { return heldText; }
};

}  // namespace Wexel::GUI::Widgets
