// Read-only bindings of plots to a curve (a function of one variable, X and Y axes) or
// a surface (a function of two variables, X, Y and Z axes). Each axis has its own viewer
// configuration; a change of any of them is relayed as settings-changed, then
// value-changed, and a zoom change as scale-changed.
#pragma once

#include "core/Connect.h"
#include "core/StateObjects.h"
#include "datamodel/CaptureObject.h"
#include "widgets/controls/bindings/ParamViewerConfig.h"

namespace Wexel::DataModel::Controls {

class ICurveViewer : public virtual Core::IConstCapture {
 public:
  // Widgets draw the X axis vertically when set.
  virtual void SetVertical(bool vertical) = 0;
  virtual bool IsVertical() const = 0;
  virtual const IParamViewerConfig& GetXConfig() const = 0;
  virtual IParamViewerConfig& GetXConfig() = 0;
  virtual const IParamViewerConfig& GetYConfig() const = 0;
  virtual IParamViewerConfig& GetYConfig() = 0;
  virtual IConstCaptureCurve* GetCurve() const = 0;
  // The Y position of the curve at an X position; the Y default's position without a curve.
  // A value that is not finite gives 2 (plus infinity) or -1, clamped when asked.
  virtual double GetYPositionAt(double xPosition, bool clamp) const = 0;
  virtual void ResetSteps() = 0;
  virtual Core::IEventProvider& GetValueChangedEvents() = 0;
  virtual Core::IEventProvider& GetSettingsChangedEvents() = 0;
  virtual Core::IEventProvider& GetScaleChangedEvents() = 0;
};

class ISurfaceViewer : public virtual Core::IConstCapture {
 public:
  virtual const IParamViewerConfig& GetXConfig() const = 0;
  virtual IParamViewerConfig& GetXConfig() = 0;
  virtual const IParamViewerConfig& GetYConfig() const = 0;
  virtual IParamViewerConfig& GetYConfig() = 0;
  virtual const IParamViewerConfig& GetZConfig() const = 0;
  virtual IParamViewerConfig& GetZConfig() = 0;
  // The Z position of the surface at two positions; 0 without a surface.
  virtual double GetZPositionAt(double xPosition, double yPosition, bool clamp) const = 0;
  virtual void ResetSteps() = 0;
  virtual Core::IEventProvider& GetValueChangedEvents() = 0;
  virtual Core::IEventProvider& GetSettingsChangedEvents() = 0;
  virtual Core::IEventProvider& GetScaleChangedEvents() = 0;
  virtual IConstCaptureSurface* GetSurface() const = 0;
};

// What the two viewers share: the event providers, the relays of their axes and the
// listeners on the function's value and capture events.
class CFunctionViewerEvents {
 public:
  CFunctionViewerEvents() = default;
  CFunctionViewerEvents(const CFunctionViewerEvents&) = delete;
  CFunctionViewerEvents& operator=(const CFunctionViewerEvents&) = delete;

 protected:
  void FollowAxis(CParamViewerConfig& axis);
  void LeaveAxis(CParamViewerConfig& axis);
  void FollowSource(Core::IConstCapture& source, Core::IValueChangedEventProvider& values);
  void LeaveSource(Core::IConstCapture& source, Core::IValueChangedEventProvider& values);
  void OnValueChanged() { m_valueChanged.Notify(); }
  void OnAxisChanged() {
    m_settingsChanged.Notify();
    m_valueChanged.Notify();
  }
  void OnAxisZoom(double) { m_scaleChanged.Notify(); }
  void OnBeginCapture() { m_beginCapture.Notify(); }
  void OnEndCapture() { m_endCapture.Notify(); }

  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  Core::CEventProvider m_settingsChanged;
  Core::CEventProvider m_scaleChanged;

 private:
  Core::TCommand<CFunctionViewerEvents> m_valueListener{this, &CFunctionViewerEvents::OnValueChanged};
  Core::TCommand<CFunctionViewerEvents> m_beginListener{this, &CFunctionViewerEvents::OnBeginCapture};
  Core::TCommand<CFunctionViewerEvents> m_endListener{this, &CFunctionViewerEvents::OnEndCapture};
  Core::TCommand<CFunctionViewerEvents> m_axisListener{this, &CFunctionViewerEvents::OnAxisChanged};
  Core::TArgCommand<CFunctionViewerEvents, double> m_zoomListener{this, &CFunctionViewerEvents::OnAxisZoom};
};

class CCurveViewer : public CFunctionViewerEvents,
                     public virtual ICurveViewer,
                     public virtual Core::IUpdate,
                     public virtual Core::TIConnect<IConstCaptureCurve>,
                     public virtual Core::IDisconnect {
 public:
  explicit CCurveViewer(IConstCaptureCurve* curve = nullptr);
  ~CCurveViewer() override;

  void Connect(IConstCaptureCurve* curve) override;
  void Disconnect() override { Connect(nullptr); }
  void Update() override { m_valueChanged.Notify(); }

  void SetVertical(bool vertical) override;
  bool IsVertical() const override { return m_vertical; }
  const CParamViewerConfig& GetXConfig() const override { return m_x; }
  CParamViewerConfig& GetXConfig() override { return m_x; }
  const CParamViewerConfig& GetYConfig() const override { return m_y; }
  CParamViewerConfig& GetYConfig() override { return m_y; }
  IConstCaptureCurve* GetCurve() const override { return m_curve; }
  double GetYPositionAt(double xPosition, bool clamp) const override;
  void ResetSteps() override;
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueChanged; }
  Core::IEventProvider& GetSettingsChangedEvents() override { return m_settingsChanged; }
  Core::IEventProvider& GetScaleChangedEvents() override { return m_scaleChanged; }

  // The relayed captures of the curve; not capturing without one.
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_curve != nullptr && m_curve->IsCapturing(); }

 private:
  IConstCaptureCurve* m_curve = nullptr;
  CParamViewerConfig m_x;
  CParamViewerConfig m_y;
  bool m_vertical = false;
};

class CSurfaceViewer : public CFunctionViewerEvents,
                       public virtual ISurfaceViewer,
                       public virtual Core::IUpdate,
                       public virtual Core::TIConnect<IConstCaptureSurface>,
                       public virtual Core::IDisconnect {
 public:
  explicit CSurfaceViewer(IConstCaptureSurface* surface = nullptr);
  ~CSurfaceViewer() override;

  void Connect(IConstCaptureSurface* surface) override;
  void Disconnect() override { Connect(nullptr); }
  void Update() override { m_valueChanged.Notify(); }

  const CParamViewerConfig& GetXConfig() const override { return m_x; }
  CParamViewerConfig& GetXConfig() override { return m_x; }
  const CParamViewerConfig& GetYConfig() const override { return m_y; }
  CParamViewerConfig& GetYConfig() override { return m_y; }
  const CParamViewerConfig& GetZConfig() const override { return m_z; }
  CParamViewerConfig& GetZConfig() override { return m_z; }
  double GetZPositionAt(double xPosition, double yPosition, bool clamp) const override;
  void ResetSteps() override;
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueChanged; }
  Core::IEventProvider& GetSettingsChangedEvents() override { return m_settingsChanged; }
  Core::IEventProvider& GetScaleChangedEvents() override { return m_scaleChanged; }
  IConstCaptureSurface* GetSurface() const override { return m_surface; }

  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_surface != nullptr && m_surface->IsCapturing(); }

 private:
  IConstCaptureSurface* m_surface = nullptr;
  CParamViewerConfig m_x;
  CParamViewerConfig m_y;
  CParamViewerConfig m_z;
};

}  // namespace Wexel::DataModel::Controls
