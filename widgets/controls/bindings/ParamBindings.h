// The bindings of a widget to one parameter of the model: the read-only viewer and the
// writable control. A binding follows the parameter's value and capture events, keeps
// the clamped control position of its value and carries the widget's edits (a begin,
// changes, an end) to the parameter. It never owns the parameter.
#pragma once

#include "core/Connect.h"
#include "core/StateObjects.h"
#include "datamodel/CaptureObject.h"
#include "widgets/controls/bindings/ParamViewerConfig.h"

namespace Wexel::DataModel::Controls {

class IParamViewer : public virtual Core::IConstCapture,
                     public virtual IParamViewerConfig,
                     public virtual IReverse {
 public:
  virtual IConstCaptureParam* GetParam() const = 0;
  // 0..1, the position of the parameter's current value.
  virtual double GetControlPosition() const = 0;
  // Whether anyone (this widget, another widget, the host) is editing the parameter.
  virtual const Core::IConstCapture& GetParamCapture() const = 0;
  // Below the minimum, above the maximum or not a number.
  virtual bool IsOutOfRange() const = 0;
  virtual Core::IEventProvider& GetControlPositionChangedEvents() = 0;
};

class IParamControl : public virtual IParamViewer,
                      public virtual Core::ICapture,
                      public virtual Core::IEnable {
 public:
  // Clamped to 0..1 (NaN counts as 1) and stored as the value of that position.
  virtual void SetControlPosition(double position) = 0;
  virtual void ResetToDefault() = 0;
  virtual Core::ICapture& GetParamCaptureControl() = 0;
  // Divides each step of a stepped parameter into fine-factor sub-steps.
  virtual void SetFineMode(bool on) = 0;
  virtual bool IsFineMode() const = 0;
  // At least 1.
  virtual void SetFineFactor(int factor) = 0;
  virtual int GetFineFactor() const = 0;
  virtual ICaptureParam* GetControlledParam() const = 0;
  // Ordinary keyboard steps per page step.
  virtual double GetPageStepFactor() const = 0;
};

// The position distance of one step of a stepped axis (its effective positions count):
// 1 / (count - 1), and 0 for one position or fewer, so that no wheel notch or key divides
// by zero.
double PositionStepOf(double effectivePositions) noexcept;

class CBaseParamViewer : public CParamViewerConfig,
                         public virtual IParamViewer,
                         public virtual Core::IUpdate,
                         public virtual Core::IDisconnect {
 public:
  explicit CBaseParamViewer(IConstCaptureParam* param = nullptr);
  CBaseParamViewer(const CBaseParamViewer&) = delete;
  CBaseParamViewer& operator=(const CBaseParamViewer&) = delete;
  ~CBaseParamViewer() override;

  // Re-reads the value; notifies when the clamped position changed.
  virtual void Refresh();
  void Update() override { Refresh(); }
  // Follows the parameter (null: none) and takes its description.
  void ConnectParam(IConstCaptureParam* param);
  void Disconnect() override { ConnectParam(nullptr); }

  IConstCaptureParam* GetParam() const override { return m_param; }
  double GetControlPosition() const override { return m_controlPosition; }
  const Core::IConstCapture& GetParamCapture() const override { return m_paramCapture; }
  bool IsOutOfRange() const override;
  Core::IEventProvider& GetControlPositionChangedEvents() override { return m_positionChanged; }

  // The widget's own edits (only the writable control has any).
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }

 protected:
  Core::CCapture& ParamCaptureMirror() noexcept { return m_paramCapture; }
  void NotifyBeginCapture() { m_beginCapture.Notify(); }
  void NotifyEndCapture() { m_endCapture.Notify(); }

  bool m_capturing = false;

 private:
  void OnParamBeginCapture() { m_paramCapture.BeginCapture(); }
  void OnParamEndCapture() { m_paramCapture.EndCapture(); }

  double m_controlPosition = 0.0;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  Core::CCapture m_paramCapture;
  IConstCaptureParam* m_param = nullptr;
  Core::CEventProvider m_positionChanged;
  Core::TCommand<CBaseParamViewer> m_valueListener{this, &CBaseParamViewer::Refresh};
  Core::TCommand<CBaseParamViewer> m_beginListener{this, &CBaseParamViewer::OnParamBeginCapture};
  Core::TCommand<CBaseParamViewer> m_endListener{this, &CBaseParamViewer::OnParamEndCapture};
  Core::TCommand<CBaseParamViewer> m_configListener{this, &CBaseParamViewer::Refresh};
};

// The read-only binding of displays.
class CParamViewer : public CBaseParamViewer, public virtual Core::TIConnect<IConstCaptureParam> {
 public:
  explicit CParamViewer(IConstCaptureParam* param = nullptr) : CBaseParamViewer(param) {}
  void Connect(IConstCaptureParam* param) override { ConnectParam(param); }
};

// The writable binding of every control that changes a parameter.
class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<ICaptureParam> {
 public:
  explicit CParamControl(ICaptureParam* param = nullptr);
  ~CParamControl() override;

  void Connect(ICaptureParam* param) override;
  void Disconnect() override { Connect(nullptr); }

  // A disabled control ignores positions and resets, but still carries captures.
  void SetControlPosition(double position) override;
  void ResetToDefault() override;
  Core::ICapture& GetParamCaptureControl() override { return ParamCaptureMirror(); }
  void SetFineMode(bool on) override;
  bool IsFineMode() const override { return m_fineMode; }
  void SetFineFactor(int factor) override;
  int GetFineFactor() const override { return m_fineFactor; }
  ICaptureParam* GetControlledParam() const override { return m_controlled; }
  double GetPageStepFactor() const override { return m_pageStepFactor; }

  // Act only when the capturing state changes; passed on to the parameter.
  void BeginCapture() override;
  void EndCapture() override;

  bool IsEnabled() override { return m_enable.IsEnabled(); }
  Core::IEventProvider& GetEnableEvents() override { return m_enable.GetEnableEvents(); }
  void Enable(bool enable) override { m_enable.Enable(enable); }

 private:
  Core::CEnable m_enable;
  ICaptureParam* m_controlled = nullptr;
  double m_pageStepFactor = 5.0;
  int m_fineFactor = 10;
  bool m_fineMode = false;
};

}  // namespace Wexel::DataModel::Controls
