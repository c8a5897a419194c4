// The drawing of linear sliders and meters: a track cut at the fill ratio into a part
// drawn from the selected images and a part from the unselected ones (margins at both
// ends wholly one or the other), and a thumb image centred on the split. A value change
// redraws the old and new thumb and the strip of the track that changed sides only.
#pragma once

#include "gui/graphics/images/MultiImageDrawer.h"
#include "gui/windowing/WidgetInterfaces.h"
#include "widgets/controls/bindings/ParamBindings.h"

namespace Wexel::DataModel::GUIWidgets {

class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase {
 public:
  CMultiBitmapLinearDrawer() = default;

  Graphics::CDynamicImageCatalog& GetUnselectedCatalog() noexcept { return m_unselected; }
  Graphics::CDynamicImageCatalog& GetSelectedCatalog() noexcept { return m_selected; }

  // Each redraws the whole track when the value changes.
  void SetHorizontal(bool horizontal);
  void SetImageIndex(int index);
  void SetMarginBefore(int pixels);
  void SetMarginAfter(int pixels);
  void SetFillRatio(float ratio);
  void SetReverse(bool reverse);

  bool IsHorizontal() const noexcept { return m_horizontal; }
  bool IsReverse() const noexcept { return m_reverse; }
  int GetMarginBefore() const noexcept { return m_marginBefore; }
  int GetMarginAfter() const noexcept { return m_marginAfter; }
  float GetFillRatio() const noexcept { return m_ratio; }
  int GetImageIndex() const noexcept { return m_index; }

  Core::C2DSize GetImagesMaxSize() const;
  void FitToImages() { SetSize(GetImagesMaxSize()); }
  // What Draw paints from the selected images, in track coordinates.
  Core::C2DRectangle GetSelectedArea() const;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return m_unselected.HasAlpha(m_index) || m_selected.HasAlpha(m_index); }

  // One zone of the track along the axis: its span and whether it is selected.
  struct Zone {
    int from, to;
    bool selected;
  };
  // Margin before, lower part, upper part, margin after, along the axis from the
  // value-zero end (x from the left, or y from the bottom as distance).
  void GetZones(Zone zones[4]) const;

 private:
  // The usable length between the margins, and its selected share.
  int Length() const;
  int SelectedLength() const;
  void DrawZone(Graphics::IDrawSurface& surface, const Zone& zone, bool lower) const;

  Graphics::CDynamicImageCatalog m_unselected;
  Graphics::CDynamicImageCatalog m_selected;
  float m_ratio = 0.0f;
  int m_index = 0;
  bool m_reverse = false;
  bool m_horizontal = false;
  int m_marginBefore = 0;
  int m_marginAfter = 0;
  double m_opacity = 1.0;
};

// Places the track and the thumb, follows the bound position and the widget's state, and
// reports the size the whole drawing needs. kStates images per catalog; the derived class
// turns the widget's state into an image index.
class CLinearMeterGraphicsBase : public Graphics::C2DGraphicsBase {
 public:
  // Neither is owned; both outlive the graphics.
  CLinearMeterGraphicsBase(Controls::IParamViewer* viewer,
                           Core::TIConstValue<GUI::IWidgetBase::EWidgetState>* state, int states);
  CLinearMeterGraphicsBase(const CLinearMeterGraphicsBase&) = delete;
  CLinearMeterGraphicsBase& operator=(const CLinearMeterGraphicsBase&) = delete;
  ~CLinearMeterGraphicsBase() override;

  virtual int ConvertState(GUI::IWidgetBase::EWidgetState state) const = 0;

  CMultiBitmapLinearDrawer& GetTrack() noexcept { return m_track; }
  Graphics::CMultiImageDrawer& GetThumb() noexcept { return m_thumb; }
  // -1 in a coordinate: the middle of the track's (or the largest thumb image's) size.
  void SetTrackCentre(const Core::C2DPoint& centre) noexcept { m_trackCentre = centre; }
  void SetThumbCentre(const Core::C2DPoint& centre) noexcept { m_thumbCentre = centre; }
  // The thumb stops at this many positions along the track (1: at the start); -1 follows
  // the bound position as it is.
  void SetPositionsCount(int count);
  int GetPositionsCount() const noexcept { return m_positionsCount; }

  Core::C2DPoint GetTrackOffset() const;
  Core::C2DPoint GetThumbPosition() const;
  Core::C2DSize ComputeExtent() const;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double) override { return false; }
  bool IsTransparent() override;
  // Resizes the track along the axis only (not without a thumb image).
  void SetSize(const Core::C2DSize& size) override;

  void OnValueChanged();
  void OnStateChanged();

 protected:
  // The derived class runs both once its ConvertState can answer.
  void Start();

 private:
  Core::C2DPoint TrackCentre() const;
  Core::C2DPoint ThumbCentre() const;
  Core::C2DRectangle ThumbRect() const;
  void InvalidateTrack();

  Core::C2DPoint m_trackCentre{-1, -1};
  Core::C2DPoint m_thumbCentre{-1, -1};
  int m_positionsCount = -1;
  CMultiBitmapLinearDrawer m_track;
  Graphics::CMultiImageDrawer m_thumb;
  Controls::IParamViewer* m_viewer;
  Core::TIConstValue<GUI::IWidgetBase::EWidgetState>* m_state;
  Core::TCommand<CLinearMeterGraphicsBase> m_valueCommand{this, &CLinearMeterGraphicsBase::OnValueChanged};
  Core::TCommand<CLinearMeterGraphicsBase> m_stateCommand{this, &CLinearMeterGraphicsBase::OnStateChanged};
};

// The meter's drawing: two image sets, enabled and disabled.
class CGUIImageParamLinearMeterGraphics : public CLinearMeterGraphicsBase {
 public:
  CGUIImageParamLinearMeterGraphics(Controls::IParamViewer* viewer,
                                    Core::TIConstValue<GUI::IWidgetBase::EWidgetState>* state);
  int ConvertState(GUI::IWidgetBase::EWidgetState state) const override {
    return state != GUI::IWidgetBase::kDisabled ? 1 : 0;
  }
};

// The slider's drawing: one image set per widget state.
class CSkinParamLinearSliderGraphics : public CLinearMeterGraphicsBase {
 public:
  CSkinParamLinearSliderGraphics(Controls::IParamViewer* viewer,
                                 Core::TIConstValue<GUI::IWidgetBase::EWidgetState>* state);
  int ConvertState(GUI::IWidgetBase::EWidgetState state) const override { return state; }
};

}  // namespace Wexel::DataModel::GUIWidgets
