// Read-only parameters that read a curve at one parameter's value, or a surface at
// two parameters' values. Nothing is cached: every read evaluates again.
#pragma once

#include <array>
#include <cstddef>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/ParamInfo.h"

namespace Wexel::DataModel::Objects {

// The shared part: N inputs, each with its value and capture listeners. A change of
// any input notifies the value changed events; overlapping captures of several
// inputs appear as one capture. The description is a copy of the function's output
// axis (continuous, range 0..0, default 0 until the function is connected).
template <std::size_t N>
class TFunctionValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo> {
 public:
  TFunctionValueParam() = default;
  TFunctionValueParam(const TFunctionValueParam&) = delete;
  TFunctionValueParam& operator=(const TFunctionValueParam&) = delete;
  ~TFunctionValueParam() override { DisconnectAll(); }

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override {
    for (const auto& input : m_inputs) {
      if (input.capturing) return true;
    }
    return false;
  }
  const IConstParamInfo& GetInfo() const override { return m_info; }
  const IConstParamInfo& GetConstInfo() const override { return m_info; }
  // The converter's text, then a space and the unit when there is one.
  char* GetValueAsText() const override {
    return TCaptureKind<IConstParamInfo>::ValueAsText(m_info, GetValue());
  }

  void Disconnect() override { DisconnectAll(); }

 protected:
  // One input; the function input (slot 0) also has a description to follow.
  struct CInput {
    const Core::IConstCapture* capture = nullptr;
    const Core::IValueChangedEventProvider* value = nullptr;
    const IConstObjectInfo* description = nullptr;
    bool capturing = false;
  };

  // Detaches slot's old input and attaches the new one (any may be null).
  void ConnectInput(std::size_t slot, const Core::IConstCapture* capture,
                    const Core::IValueChangedEventProvider* value, const IConstObjectInfo* description) {
    Detach(slot);
    CInput& input = m_inputs[slot];
    input.capture = capture;
    input.value = value;
    input.description = description;
    if (value) value->GetValueChangedEvents().AddListener(&m_inputChanged);
    if (capture) {
      capture->GetBeginCaptureEvents().AddListener(&m_beginListeners[slot]);
      capture->GetEndCaptureEvents().AddListener(&m_endListeners[slot]);
    }
    if (description) description->GetChangedEventProvider().AddListener(&m_descriptionChanged);
  }

  // Copies the function's output-axis description into the own one.
  virtual void OnDescriptionChanged() = 0;

  CParamInfo m_info;

 private:
  class CCaptureListener : public virtual Core::ICommand {
   public:
    CCaptureListener() = default;
    void Bind(TFunctionValueParam* owner, std::size_t slot, bool begin) {
      m_owner = owner;
      m_slot = slot;
      m_begin = begin;
    }
    void Execute() override { m_begin ? m_owner->InputBegan(m_slot) : m_owner->InputEnded(m_slot); }

   private:
    TFunctionValueParam* m_owner = nullptr;
    std::size_t m_slot = 0;
    bool m_begin = true;
  };

  struct CBinder {
    explicit CBinder(TFunctionValueParam* owner) {
      for (std::size_t i = 0; i < N; ++i) {
        owner->m_beginListeners[i].Bind(owner, i, true);
        owner->m_endListeners[i].Bind(owner, i, false);
      }
    }
  };

  void InputBegan(std::size_t slot) {
    const bool before = IsCapturing();
    m_inputs[slot].capturing = true;
    if (!before) m_beginCapture.Notify();
  }

  void InputEnded(std::size_t slot) {
    const bool before = IsCapturing();
    m_inputs[slot].capturing = false;
    if (before && !IsCapturing()) m_endCapture.Notify();
  }

  void Detach(std::size_t slot) {
    CInput& input = m_inputs[slot];
    if (input.value) input.value->GetValueChangedEvents().RemoveListener(&m_inputChanged);
    if (input.capture) {
      input.capture->GetBeginCaptureEvents().RemoveListener(&m_beginListeners[slot]);
      input.capture->GetEndCaptureEvents().RemoveListener(&m_endListeners[slot]);
    }
    if (input.description) input.description->GetChangedEventProvider().RemoveListener(&m_descriptionChanged);
    input.capture = nullptr;
    input.value = nullptr;
    input.description = nullptr;
  }

  void DisconnectAll() {
    for (std::size_t i = 0; i < N; ++i) Detach(i);
  }

  void InputChanged() { m_valueChanged.Notify(); }
  void DescriptionChanged() { OnDescriptionChanged(); }

  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  std::array<CInput, N> m_inputs{};
  Core::TCommand<TFunctionValueParam> m_inputChanged{this, &TFunctionValueParam::InputChanged};
  Core::TCommand<TFunctionValueParam> m_descriptionChanged{this, &TFunctionValueParam::DescriptionChanged};
  std::array<CCaptureListener, N> m_beginListeners{};
  std::array<CCaptureListener, N> m_endListeners{};
  CBinder m_binder{this};
};

// The value of a curve at the parameter's value; the description's default without
// both inputs.
class CCaptureCurveValueParam : public TFunctionValueParam<2> {
 public:
  CCaptureCurveValueParam(const IConstCaptureCurve* curve = nullptr,
                          const IConstCaptureParam* param = nullptr);
  ~CCaptureCurveValueParam() override;

  void ConnectCurve(const IConstCaptureCurve* curve);
  void ConnectParam(const IConstCaptureParam* param);

  double GetValue() const override;
  void Disconnect() override;

 protected:
  void OnDescriptionChanged() override;

 private:
  const IConstCaptureCurve* m_curve = nullptr;
  const IConstCaptureParam* m_param = nullptr;
};

// The value of a surface at the two parameters' values.
class CCaptureSurfaceValueParam : public TFunctionValueParam<3> {
 public:
  CCaptureSurfaceValueParam(const IConstCaptureSurface* surface = nullptr,
                            const IConstCaptureParam* x = nullptr, const IConstCaptureParam* y = nullptr);
  ~CCaptureSurfaceValueParam() override;

  void ConnectSurface(const IConstCaptureSurface* surface);
  void ConnectXParam(const IConstCaptureParam* param);
  void ConnectYParam(const IConstCaptureParam* param);

  double GetValue() const override;
  void Disconnect() override;

 protected:
  void OnDescriptionChanged() override;

 private:
  const IConstCaptureSurface* m_surface = nullptr;
  const IConstCaptureParam* m_x = nullptr;
  const IConstCaptureParam* m_y = nullptr;
};

}  // namespace Wexel::DataModel::Objects
