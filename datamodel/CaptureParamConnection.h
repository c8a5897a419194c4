// Two parameters tied together in both directions.
#pragma once

#include <cstdint>

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureObjectLink.h"
#include "math/Function.h"

namespace Wexel::DataModel::Objects {

// A change of either parameter is carried to the other, a capture of either is
// mirrored on the other. The response curve's mapping function applies from the
// first to the second and its inverse from the second to the first (reverse and
// normalized positions are undone the same way), so a value sent there and back
// comes home unchanged.
//
// Transfers nest through the parameters' notifications; a depth counter drops
// the nested one unless the constraint is on outside difference mode, and never
// goes deeper than one echo. With the constraint on, a value the receiver does
// not accept unchanged (its range limits it) is pushed back to the sender.
//
// Enabling (and resuming) carries the first parameter's value to the second.
class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause {
 public:
  // Note the order: the parameter that becomes the second comes first.
  explicit CCaptureParamConnection(ICaptureParam* second = nullptr, ICaptureParam* first = nullptr);
  CCaptureParamConnection(const CCaptureParamConnection&) = delete;
  CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;
  ~CCaptureParamConnection() override;

  void SetFirst(ICaptureParam* param);
  void SetSecond(ICaptureParam* param);
  ICaptureParam* GetFirst() const noexcept { return m_first; }
  ICaptureParam* GetSecond() const noexcept { return m_second; }

  void SetResponseCurve(std::int32_t code);
  void SetDiffMode(bool diff);
  bool IsDiffMode() const noexcept { return m_diffMode; }
  void SetConstraint(bool constraint) noexcept { m_constraint = constraint; }
  bool IsConstraint() const noexcept { return m_constraint; }
  void SetNormalized(bool normalized);
  bool IsNormalized() const noexcept { return m_normalized; }

  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return m_reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }

  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enable) override;
  void SetPaused(bool paused) override;
  bool IsPaused() const noexcept { return m_paused; }
  void Disconnect() override;

  // The value that a value x of the sending parameter becomes in the receiving one.
  double MapValue(const ICaptureParam& sending, const ICaptureParam& receiving, double x) const;

 protected:
  virtual void OnFirstBeginCapture();
  virtual void OnFirstValueChanged();
  virtual void OnFirstEndCapture();
  virtual void OnSecondBeginCapture();
  virtual void OnSecondValueChanged();
  virtual void OnSecondEndCapture();

 private:
  void Transfer(ICaptureParam* sending, ICaptureParam* receiving, double lastSendingValue);
  void AddListeners(ICaptureParam& param, Core::ICommand& value, Core::ICommand& begin, Core::ICommand& end);
  void RemoveListeners(ICaptureParam& param, Core::ICommand& value, Core::ICommand& begin,
                       Core::ICommand& end);

  ICaptureParam* m_first = nullptr;
  ICaptureParam* m_second = nullptr;
  Core::TCommand<CCaptureParamConnection> m_firstValue{this, &CCaptureParamConnection::OnFirstValueChanged};
  Core::TCommand<CCaptureParamConnection> m_firstBegin{this, &CCaptureParamConnection::OnFirstBeginCapture};
  Core::TCommand<CCaptureParamConnection> m_firstEnd{this, &CCaptureParamConnection::OnFirstEndCapture};
  Core::TCommand<CCaptureParamConnection> m_secondValue{this, &CCaptureParamConnection::OnSecondValueChanged};
  Core::TCommand<CCaptureParamConnection> m_secondBegin{this, &CCaptureParamConnection::OnSecondBeginCapture};
  Core::TCommand<CCaptureParamConnection> m_secondEnd{this, &CCaptureParamConnection::OnSecondEndCapture};
  bool m_listening = false;
  bool m_enabled = false;
  const Math::IFunction* m_mapping;
  const Math::IFunction* m_inverse;
  bool m_reverse = false;
  Core::CEventProvider m_reverseChanged;
  bool m_normalized = false;
  bool m_constraint = false;
  std::int32_t m_depth = 0;
  bool m_diffMode = false;
  double m_lastFirst = 0.0;
  double m_lastSecond = 0.0;
  Core::CEventProvider m_enableEvents;
  bool m_paused = false;
  bool m_secondCaptureOpen = false;
  bool m_firstCaptureOpen = false;
};

}  // namespace Wexel::DataModel::Objects
