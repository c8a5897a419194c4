// Links from several sources to several targets. A source may also be a target:
// the link then keeps a group of values together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/Iterator.h"
#include "core/Ownership.h"
#include "core/Value.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureObjectLink.h"
#include "math/FunctionsAggregate.h"

namespace Wexel::DataModel {

// The base: keeps the sources with their listeners and the targets, passes
// captures on and calls Update with the source that changed (or none for a
// refresh). Changes of sources caused by the link's own writes are ignored.
template <class TSource, class TTarget>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause {
 public:
  TMultipleCaptureObjectLink() = default;
  TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
  TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;
  ~TMultipleCaptureObjectLink() override {
    // Only the base's part: derived members are gone, so no Update may run.
    if (m_enabled) {
      m_enabled = false;
      m_enableEvents.Notify();
    }
    DetachSources();
    m_targets.clear();
  }

  void AddSource(TSource* source) {
    if (!source) return;
    auto item = std::make_unique<CItem>(this, source);
    source->GetBeginCaptureEvents().AddListener(&item->begin);
    source->GetEndCaptureEvents().AddListener(&item->end);
    source->GetValueChangedEvents().AddListener(&item->value);
    m_sources.push_back(std::move(item));
    OnSourceAdded(*m_sources.back());
    if (m_enabled && !m_paused && !m_triggerOnModify && !m_updating) RunUpdate(source);
  }

  void AddTarget(TTarget* target) {
    if (!target) return;
    m_targets.push_back(target);
    if (m_enabled && !m_paused && !m_triggerOnModify && !m_updating) RunUpdate(nullptr);
  }

  void RemoveAllSources() {
    DetachSources();
    OnSourcesRemoved();
  }

  std::size_t GetSourceCount() const noexcept { return m_sources.size(); }
  std::size_t GetTargetCount() const noexcept { return m_targets.size(); }

  void Disconnect() override {
    m_targets.clear();
    RemoveAllSources();
  }

  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }

  void Enable(bool enable) override {
    const bool changed = enable != m_enabled;
    if (!enable) {
      if (m_captureActive) {
        ForwardEnd(nullptr);
        m_captureActive = false;
      }
      m_enabled = false;
    } else if (!m_enabled) {
      m_enabled = true;
      for (const auto& item : m_sources) {
        if (item->source->IsCapturing()) {
          OnSourceBeginCapture(nullptr);
          break;
        }
      }
      if (!m_triggerOnModify && !m_paused && !m_updating) RunUpdate(nullptr);
    }
    if (changed) m_enableEvents.Notify();
  }

  void SetPaused(bool paused) override {
    if (paused == m_paused) return;
    m_paused = paused;
    if (!paused && m_enabled) {
      Core::IEnable& self = *this;
      self.Enable(false);
      self.Enable(true);
    }
  }
  bool IsPaused() const noexcept { return m_paused; }

  // Set by the creator before enabling.
  bool m_triggerOnModify = false;
  bool m_captureEnabled = true;

 protected:
  // One source with its listeners.
  struct CItem {
    CItem(TMultipleCaptureObjectLink* link, TSource* s)
        : source(s),
          begin(link, s, &TMultipleCaptureObjectLink::OnSourceBeginCapture),
          end(link, s, &TMultipleCaptureObjectLink::OnSourceEndCapture),
          value(link, s, &TMultipleCaptureObjectLink::OnSourceValueChanged) {}

    class CListener : public virtual Core::ICommand {
     public:
      using Member = void (TMultipleCaptureObjectLink::*)(TSource*);
      CListener(TMultipleCaptureObjectLink* link, TSource* source, Member member)
          : m_link(link), m_source(source), m_member(member) {}
      void Execute() override { (m_link->*m_member)(m_source); }

     private:
      TMultipleCaptureObjectLink* m_link;
      TSource* m_source;
      Member m_member;
    };

    TSource* source;
    CListener begin;
    CListener end;
    CListener value;
  };

  // Writes the targets; changed is the source that changed, or none for a refresh.
  virtual void Update(TSource* changed) = 0;
  virtual void OnSourceAdded(CItem&) {}
  virtual void OnSourcesRemoved() {}

  // Whether target is the object changed (a target that is also that source).
  static bool IsSame(const TTarget* target, const TSource* source) noexcept {
    return source && static_cast<const TSource*>(target) == source;
  }

  // A refresh started by a setter: not guarded by the updating flag.
  void Refresh() { Update(nullptr); }
  bool IsTriggerOnModify() const noexcept { return m_triggerOnModify; }

  std::vector<std::unique_ptr<CItem>> m_sources;
  std::vector<TTarget*> m_targets;
  bool m_enabled = false;
  bool m_paused = false;

 private:
  void RunUpdate(TSource* changed) {
    m_updating = true;
    Update(changed);
    m_updating = false;
  }

  void OnSourceValueChanged(TSource* source) {
    if (m_paused || !m_enabled || m_updating) return;
    RunUpdate(source);
  }

  void OnSourceBeginCapture(TSource* initiator) {
    if (m_paused || !m_enabled) return;
    m_captureActive = true;
    if (!m_captureEnabled || m_beginGuard) return;
    m_beginGuard = true;
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
      TTarget* target = m_targets[i];
      if (!IsSame(target, initiator) && !target->IsCapturing()) target->BeginCapture();
    }
    m_beginGuard = false;
  }

  void OnSourceEndCapture(TSource* initiator) {
    if (m_paused || !m_enabled) return;
    m_captureActive = false;
    ForwardEnd(initiator);
  }

  void ForwardEnd(TSource* initiator) {
    if (!m_captureEnabled || m_endGuard) return;
    m_endGuard = true;
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
      TTarget* target = m_targets[i];
      if (!IsSame(target, initiator) && target->IsCapturing()) target->EndCapture();
    }
    m_endGuard = false;
  }

  void DetachSources() {
    for (const auto& item : m_sources) {
      item->source->GetBeginCaptureEvents().RemoveListener(&item->begin);
      item->source->GetEndCaptureEvents().RemoveListener(&item->end);
      item->source->GetValueChangedEvents().RemoveListener(&item->value);
    }
    m_sources.clear();
  }

  bool m_updating = false;
  bool m_beginGuard = false;
  bool m_endGuard = false;
  Core::CEventProvider m_enableEvents;
  bool m_captureActive = false;
};

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

using IConstDoubleValue = Core::TIConstValue<double>;
using IDoubleValueIterator = Containers::IConstIterator<IConstDoubleValue>;

// Combines the values that an iterator yields (at least one) into one value.
using MultiplexFunction = double (*)(IDoubleValueIterator& values);

// The multiplexing functions, by word: "max", "min", "mean", "-max", "-min",
// "-mean", "<", "<=", ">", ">=", "=". The comparisons give 1 when every value
// stands in that relation to the one before it (always for a single value).
double MuxMax(IDoubleValueIterator& values);
double MuxMin(IDoubleValueIterator& values);
double MuxMean(IDoubleValueIterator& values);
double MuxNegMax(IDoubleValueIterator& values);
double MuxNegMin(IDoubleValueIterator& values);
double MuxNegMean(IDoubleValueIterator& values);
double MuxLess(IDoubleValueIterator& values);
double MuxLessOrEqual(IDoubleValueIterator& values);
double MuxGreater(IDoubleValueIterator& values);
double MuxGreaterOrEqual(IDoubleValueIterator& values);
double MuxEqual(IDoubleValueIterator& values);
// The function of a word matched exactly; "mean" for null or any other word.
MultiplexFunction GetMuxFunction(const char* word);

using TMultipleParamLinkBase = TMultipleCaptureObjectLink<IConstCaptureParam, ICaptureParam>;

// Parameters combined by a multiplexing function, then mapped. In normalized mode
// the sources' positions are combined and the result, clamped to 0..1, becomes each
// target's value through that target's position mapper. Reverse gives 1 - y on
// positions and max - y + min of each target on values, as the single link does.
// Trigger bounds: a changed source outside them writes nothing; a refresh then
// writes only the targets outside them.
class CMultipleCaptureParamLink : public TMultipleParamLinkBase, public virtual IReverse {
 public:
  CMultipleCaptureParamLink();
  ~CMultipleCaptureParamLink() override;

  // None makes the link write nothing.
  void SetMuxFunction(MultiplexFunction function);
  MultiplexFunction GetMuxFunction() const noexcept { return m_mux; }
  void SetMappingFunction(const Math::IFunction* function, int ownership);
  void SetResponseCurve(std::int32_t code);
  void SetNormalized(bool normalized);
  bool IsNormalized() const noexcept { return m_normalized; }
  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return m_reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }
  void SetMinTriggerEnabled(bool on) noexcept { m_minOn = on; }
  void SetMaxTriggerEnabled(bool on) noexcept { m_maxOn = on; }
  void SetMinTrigger(double bound) noexcept { m_minTrigger = bound; }
  void SetMaxTrigger(double bound) noexcept { m_maxTrigger = bound; }

  bool PassesTrigger(const IConstCaptureParam* param) const;
  // The combined, mapped value before it reaches the targets (a position in
  // normalized mode; not reversed in value mode, where reversing needs the target).
  double ComputeValue() const;

 protected:
  void Update(IConstCaptureParam* changed) override;

 private:
  Core::TOwnership<const Math::IFunction> m_mapping;
  bool m_reverse = false;
  MultiplexFunction m_mux = &MuxMax;
  Core::CEventProvider m_reverseChanged;
  bool m_normalized = false;
  double m_minTrigger = 0.0;
  double m_maxTrigger = 0.0;
  bool m_minOn = false;
  bool m_maxOn = false;
};

// Curves combined by an operation (sum after construction): the targets get the
// first source curve folded left to right with the next ones.
class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<IConstCaptureCurve, ICaptureCurve> {
 public:
  CMultipleCaptureCurveLink();
  ~CMultipleCaptureCurveLink() override;
  // Keeps a clone without functions; the caller keeps its own.
  void SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>& operation);

 protected:
  void Update(IConstCaptureCurve* changed) override;

 private:
  std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> m_operation;
};

// Strings joined with a separator, written into every target.
class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<IConstCaptureString, ICaptureString> {
 public:
  CMultipleCaptureStringLink() = default;
  ~CMultipleCaptureStringLink() override;
  void SetSeparator(const char* separator);

 protected:
  void Update(IConstCaptureString* changed) override;

 private:
  std::string m_separator;
};

}  // namespace Wexel::DataModel::Objects
