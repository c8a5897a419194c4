/*
 * Combines the values of several sources into one result and writes it to the targets, for
 * parameters, curves and strings. The base class calls Update with the source that changed, or
 * with null for a refresh; most setters store their value first and then refresh an enabled link.
 * For parameters the path runs from the source values or positions through the multiplexing
 * function, then the mapping function, then clamping and reversal, to the range of each target.
 */
#include "datamodel/MultipleCaptureObjectLink.h"

#include <algorithm>
#include <cstring>

#include "datamodel/MappingFunctionPair.h"
#include "datamodel/PositionMapper.h"
#include "math/Functions.h"
#include "math/FunctionsOperation.h"

namespace Wexel::DataModel::Objects {

namespace {

// Iterates a list of value interfaces.
class CValueArrayIterator final : public IDoubleValueIterator {
 public:
  // Borrows the array, which must outlive the iterator.
  CValueArrayIterator(const IConstDoubleValue* const* values, std::size_t count)
      : m_values(values), m_count(count) {}
  bool IsDone() const override { return m_index >= m_count; }
  void End() override { m_index = m_count; }
  void First() override { m_index = 0; }
  void Next() override {
    if (m_index < m_count) ++m_index;
  }
  const IConstDoubleValue* Current() const override {
    return m_index < m_count ? m_values[m_index] : nullptr;
  }

 private:
  const IConstDoubleValue* const* m_values;
  std::size_t m_count;
  std::size_t m_index = 0;
};

// Folds left to right, starting from the first value rather than from 0, so that the maximum of -5
// and -2 is -2. No values at all give 0.
template <class Fold>
double FoldValues(IDoubleValueIterator& values, Fold fold) {
  values.First();
  if (values.IsDone()) return 0.0;
  double result = values.Current()->GetValue();
  for (values.Next(); !values.IsDone(); values.Next()) result = fold(result, values.Current()->GetValue());
  return result;
}

// 1 when every value stands in the relation to the one before it.
template <class Relation>
double Ordered(IDoubleValueIterator& values, Relation holds) {
  // Neighbours are compared, not each value with the first: for MuxLess the values 1, 3, 2 pass at
  // 3 > 1 and fail at 2 > 3, giving 0. An empty list counts as ordered.
  values.First();
  if (values.IsDone()) return 1.0;
  double previous = values.Current()->GetValue();
  for (values.Next(); !values.IsDone(); values.Next()) {
    const double x = values.Current()->GetValue();
    if (!holds(previous, x)) return 0.0;
    previous = x;
  }
  return 1.0;
}

double Position(const IConstCaptureParam& param, double value) {
  // Without a mapper the value itself counts as the position.
  const IParamPositionMapper* mapper = param.GetInfo().GetPositionMapper();
  return mapper ? mapper->ValueToPosition(value) : value;
}

}  // namespace

double MuxMax(IDoubleValueIterator& values) {
  return FoldValues(values, [](double a, double b) { return b > a ? b : a; });
}
double MuxMin(IDoubleValueIterator& values) {
  return FoldValues(values, [](double a, double b) { return b < a ? b : a; });
}
double MuxMean(IDoubleValueIterator& values) {
  double sum = 0.0;
  int count = 0;
  for (values.First(); !values.IsDone(); values.Next()) {
    sum += values.Current()->GetValue();
    ++count;
  }
  return count ? sum / count : 0.0;
}
// The sign changes after the fold: 2 and 5 give -5, not the larger of -2 and -5.
double MuxNegMax(IDoubleValueIterator& values) { return -MuxMax(values); }
double MuxNegMin(IDoubleValueIterator& values) { return -MuxMin(values); }
double MuxNegMean(IDoubleValueIterator& values) { return -MuxMean(values); }
double MuxLess(IDoubleValueIterator& values) {
  return Ordered(values, [](double a, double b) { return b > a; });
}
double MuxLessOrEqual(IDoubleValueIterator& values) {
  return Ordered(values, [](double a, double b) { return b >= a; });
}
double MuxGreater(IDoubleValueIterator& values) {
  return Ordered(values, [](double a, double b) { return b < a; });
}
double MuxGreaterOrEqual(IDoubleValueIterator& values) {
  return Ordered(values, [](double a, double b) { return b <= a; });
}
double MuxEqual(IDoubleValueIterator& values) {
  // Equality is exact, with no tolerance for rounding.
  return Ordered(values, [](double a, double b) { return !(b < a || b > a); });
}

MultiplexFunction GetMuxFunction(const char* word) {
  struct Entry {
    const char* word;
    MultiplexFunction function;
  };
  static constexpr Entry kTable[] = {
      {"max", &MuxMax},     {"min", &MuxMin},           {"mean", &MuxMean}, {"-max", &MuxNegMax},
      {"-min", &MuxNegMin}, {"-mean", &MuxNegMean},     {"<", &MuxLess},    {"<=", &MuxLessOrEqual},
      {">", &MuxGreater},   {">=", &MuxGreaterOrEqual}, {"=", &MuxEqual},
  };
  if (word) {
    for (const auto& e : kTable) {
      if (std::strcmp(e.word, word) == 0) return e.function;
    }
  }
  return &MuxMean;
}

// ---- parameters

CMultipleCaptureParamLink::CMultipleCaptureParamLink() {
  const Math::IFunction* mapping = nullptr;
  const Math::IFunction* inverse = nullptr;
  // ComputeValue dereferences the mapping without a test, so it is set from the start; the
  // function is shared and therefore not owned.
  GetMappingFunctionPair(kCurveLinear, mapping, inverse);
  m_mapping.SetObject(mapping, 0);
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

void CMultipleCaptureParamLink::SetMuxFunction(MultiplexFunction function) {
  m_mux = function;
  // A disabled link only stores the function, since enabling it runs an update anyway. With
  // trigger on modify, writing waits for the next change of a source.
  if (m_enabled && !IsTriggerOnModify()) Refresh();
}

void CMultipleCaptureParamLink::SetMappingFunction(const Math::IFunction* function, int ownership) {
  // Null keeps the current mapping, because ComputeValue relies on having one.
  if (!function) return;
  m_mapping.SetObject(function, ownership);
  if (!IsTriggerOnModify()) Refresh();
}

void CMultipleCaptureParamLink::SetResponseCurve(std::int32_t code) {
  const Math::IFunction* mapping = nullptr;
  const Math::IFunction* inverse = nullptr;
  GetMappingFunctionPair(code, mapping, inverse);
  m_mapping.SetObject(mapping, 0);
  if (m_enabled && !IsTriggerOnModify()) Refresh();
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized) {
  if (normalized == m_normalized) return;
  m_normalized = normalized;
  if (m_enabled && !IsTriggerOnModify()) Refresh();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse) {
  if (reverse == m_reverse) return;
  m_reverse = reverse;
  if (m_enabled && !IsTriggerOnModify()) Refresh();
  // Listeners are told after the refresh, so on a refreshed link they find the targets already
  // written.
  m_reverseChanged.Notify();
}

bool CMultipleCaptureParamLink::PassesTrigger(const IConstCaptureParam* param) const {
  if (!param) return true;
  double x = param->GetValue();
  if (m_normalized) x = Position(*param, x);
  // Both bounds are inclusive and apply only when switched on. In normalized mode they are
  // compared with the position, otherwise with the value in the parameter's units.
  return (!m_minOn || x >= m_minTrigger) && (!m_maxOn || x <= m_maxTrigger);
}

double CMultipleCaptureParamLink::ComputeValue() const {
  const std::size_t count = m_sources.size();
  std::vector<const IConstDoubleValue*> values(count);
  std::vector<std::unique_ptr<Core::TValue<double, Core::CEventProvider>>> positions;
  // The multiplexing function reads value objects, not plain numbers, so each position is wrapped
  // in one. The objects belong to positions, which has to live until m_mux returns.
  if (m_normalized) {
    positions.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const IConstCaptureParam* source = m_sources[i]->source;
      positions.push_back(std::make_unique<Core::TValue<double, Core::CEventProvider>>(
          source ? Position(*source, source->GetValue()) : 0.0));
      values[i] = positions.back().get();
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) values[i] = m_sources[i]->source;
  }
  CValueArrayIterator iterator(values.data(), count);
  // The mapping is applied once to the combined value, not to each source.
  double y = m_mapping->Evaluate(m_mux(iterator));
  if (m_normalized) {
    // Clamping comes before reversal, so 1 - y stays within 0..1: a mapped 1.2 becomes 1 and then
    // 0.
    y = std::max(std::min(y, 1.0), 0.0);
    if (m_reverse) y = 1.0 - y;
  }
  return y;
}

void CMultipleCaptureParamLink::Update(IConstCaptureParam* changed) {
  if (changed && !PassesTrigger(changed)) return;
  if (m_sources.empty() || !m_mux) return;
  // Computed once before any write, so a target that is also a source cannot alter what the later
  // targets get.
  const double x = ComputeValue();
  const bool anyBound = m_minOn || m_maxOn;
  for (std::size_t i = 0; i < m_targets.size(); ++i) {
    ICaptureParam* target = m_targets[i];
    // A change is written to every target except the one that changed. A refresh with a lower
    // bound of 3 in value mode writes a target at 1 but leaves one at 5 alone.
    const bool write = changed ? !IsSame(target, changed) : (!anyBound || !PassesTrigger(target));
    if (!write) continue;
    // Any reversal of a position is already done in ComputeValue and must not be repeated here.
    if (m_normalized) {
      const IParamPositionMapper* mapper = target->GetInfo().GetPositionMapper();
      target->SetValue(mapper ? mapper->PositionToValue(x) : x);
    } else if (m_reverse) {
      const IConstParamInfo& info = target->GetInfo();
      // Mirrors within this target's own range: with 2..10, an x of 4 becomes 8.
      target->SetValue((info.GetMax() - x) + info.GetMin());
    } else {
      target->SetValue(x);
    }
  }
}

// ---- curves

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
    : m_operation(std::make_unique<Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>>(0, 1)) {}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink() = default;

void CMultipleCaptureCurveLink::SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>& operation) {
  m_operation.reset(operation.CloneAggregate());  // a copy owns its functions
  // Only the kind of operation is kept; Update fills in the functions.
  m_operation->SetCount(0);
  if (m_enabled && !IsTriggerOnModify()) Refresh();
}

void CMultipleCaptureCurveLink::Update(IConstCaptureCurve* changed) {
  const auto count = static_cast<std::int32_t>(m_sources.size());
  m_operation->SetCount(count);
  // Entries are clones, so setting a target that is also a source leaves the operation intact for
  // the remaining targets.
  for (std::int32_t i = 0; i < count; ++i) m_operation->SetEntry(i, m_sources[i]->source->GetValue().Clone());
  for (std::size_t i = 0; i < m_targets.size(); ++i) {
    if (!IsSame(m_targets[i], changed)) m_targets[i]->SetValue(*m_operation);
  }
  // Drops the clones, which are needed until the last target is set.
  m_operation->SetCount(0);
}

// ---- strings

CMultipleCaptureStringLink::~CMultipleCaptureStringLink() = default;

void CMultipleCaptureStringLink::SetSeparator(const char* separator) {
  // Null and an empty string mean the same separator.
  const std::string text = separator ? separator : "";
  if (text == m_separator) return;
  m_separator = text;
  if (m_enabled && !IsTriggerOnModify()) Refresh();
}

void CMultipleCaptureStringLink::Update(IConstCaptureString*) {
  std::string joined;
  for (std::size_t i = 0; i < m_sources.size(); ++i) {
    // The separator depends on the index, not on the text: "a", null and "b" joined with "-" give
    // "a--b".
    if (i) joined += m_separator;
    const char* text = m_sources[i]->source->GetValue();
    if (text) joined += text;
  }
  for (std::size_t i = 0; i < m_targets.size(); ++i) m_targets[i]->SetValue(joined.c_str());
}

}  // namespace Wexel::DataModel::Objects
