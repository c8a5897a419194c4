/*
 * Stores a filter's input values with their change marks and turns the difference between two such
 * sets into per-sample steps for one block. The sets are first sized or reset from the filter's
 * descriptions; for each block, changed values are written and marked in the end set,
 * ComputeVariations derives the steps, and Commit makes the end set the next start. The dirty
 * flags drive both of these steps, so a value written without its mark is neither ramped nor
 * carried over. Values that are not numbers are counted items, which Commit shares between the
 * sets instead of cloning.
 */
#include "audio/dsp/FilterProperties.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/CharString.h"

namespace Wexel::Audio::DSP {

StringItem* NewStringItem(const char* text) {
  return new Core::MTRefCountItem<const char*, Core::CCharString>(text);
}
namespace {

// The item owns the value once made; a value whose item cannot be made is deleted.
template <class Item, class Value>
Item* NewOwningItem(Value* value) {
  std::unique_ptr<Value> owned(value);
  Item* item = new Item(owned.get());
  owned.release();
  return item;
}

}  // namespace

// The item takes over the function and deletes it with itself, so the caller must hand in an
// object of its own, such as a clone.
CurveItem* NewCurveItem(Math::IFunction* function) {
  return NewOwningItem<Core::MTRefCountItem<Math::IFunction&, Core::OwnedPtr<Math::IFunction>>>(function);
}
SurfaceItem* NewSurfaceItem(Math::IBinaryFunction* surface) {
  return NewOwningItem<Core::MTRefCountItem<Math::IBinaryFunction&, Core::OwnedPtr<Math::IBinaryFunction>>>(
      surface);
}
CustomPropertyItem* NewCustomPropertyItem(DataModel::Objects::IDynamicPropertyValue* value) {
  return NewOwningItem<Core::MTRefCountItem<DataModel::Objects::IDynamicPropertyValue&,
                                            Core::OwnedPtr<DataModel::Objects::IDynamicPropertyValue>>>(
      value);
}

namespace {

// Stores a new item in an element and drops the creator's reference.
template <class Vector, class Item>
void Adopt(Vector& values, std::int32_t index, Item* item) {
  // The element must take its reference before the creator's is dropped; the other way round the
  // count would reach zero and the item would be gone before it was stored.
  values.ElementAt(index) = item;
  item->Release();
}

// The counts stay as they are, so indices remain valid but the elements hold no item until new
// ones are stored.
template <class Vector>
void ReleaseAll(Vector& values) {
  for (std::int32_t i = 0; i < values.GetCount(); ++i) values.ElementAt(i) = nullptr;
}

}  // namespace

void CFilterProperties::Resize(const IFilter& filter) {
  const std::int32_t counts[kPropertyKindCount] = {
      filter.GetInputParamInfos().GetCount(), filter.GetInputStringInfos().GetCount(),
      filter.GetInputCurveInfos().GetCount(), filter.GetInputSurfaceInfos().GetCount(),
      filter.GetInputCustomPropertyInfos().GetCount()};
  m_params.SetCount(counts[kParameterKind]);
  m_strings.SetCount(counts[kStringKind]);
  m_curves.SetCount(counts[kCurveKind]);
  m_surfaces.SetCount(counts[kSurfaceKind]);
  m_customs.SetCount(counts[kCustomPropertyKind]);
  for (std::int32_t kind = 0; kind < kPropertyKindCount; ++kind) {
    const std::int32_t old = m_dirty[kind].GetCount();
    m_dirty[kind].SetCount(counts[kind]);
    // Only the added flags are cleaned, so marks on existing values survive a resize. An element
    // that returns after an earlier shrink could otherwise still carry its old mark.
    for (std::int32_t i = old; i < counts[kind]; ++i) m_dirty[kind].GetStorage()[i].SetClean();
  }
}

void CFilterProperties::ResetToDefaults(const IFilter& filter) {
  Resize(filter);
  const IConstParamInfos& params = filter.GetInputParamInfos();
  for (std::int32_t i = 0; i < m_params.GetCount(); ++i) m_params.SetAt(i, params.GetAt(i).GetDefaultValue());
  const IConstStringInfos& strings = filter.GetInputStringInfos();
  for (std::int32_t i = 0; i < m_strings.GetCount(); ++i)
    Adopt(m_strings, i, NewStringItem(strings.GetAt(i).GetDefaultValue()));
  const IConstCurveInfos& curves = filter.GetInputCurveInfos();
  // The description keeps its default value, and the new item will delete the one it is given,
  // hence the clone.
  for (std::int32_t i = 0; i < m_curves.GetCount(); ++i)
    Adopt(m_curves, i, NewCurveItem(curves.GetAt(i).GetDefaultValue().Clone()));
  const IConstSurfaceInfos& surfaces = filter.GetInputSurfaceInfos();
  for (std::int32_t i = 0; i < m_surfaces.GetCount(); ++i)
    Adopt(m_surfaces, i, NewSurfaceItem(surfaces.GetAt(i).GetDefaultValue().Clone()));
  const IConstCustomPropertyInfos& customs = filter.GetInputCustomPropertyInfos();
  for (std::int32_t i = 0; i < m_customs.GetCount(); ++i)
    Adopt(m_customs, i, NewCustomPropertyItem(customs.GetAt(i).GetDefaultValue().Clone()));
  for (auto& flags : m_dirty)
    for (std::int32_t i = 0; i < flags.GetCount(); ++i) flags.GetStorage()[i].SetDirty();
}

void CFilterProperties::ReleaseItems() {
  ReleaseAll(m_strings);
  ReleaseAll(m_curves);
  ReleaseAll(m_surfaces);
  ReleaseAll(m_customs);
}

void CFilterProperties::ClearDirtyFlags() {
  for (auto& flags : m_dirty)
    for (std::int32_t i = 0; i < flags.GetCount(); ++i) flags.GetStorage()[i].SetClean();
}

bool CFilterProperties::IsAnyDirty(std::int32_t kind) const {
  if (kind < 0 || kind >= kPropertyKindCount) return false;
  const CDirtyFlags& flags = m_dirty[kind];
  for (std::int32_t i = 0; i < flags.GetCount(); ++i)
    if (flags.GetStorage()[i].IsDirty()) return true;
  return false;
}

std::int32_t CFilterProperties::GetCount(std::int32_t kind) const {
  switch (kind) {
    case kParameterKind:
      return m_params.GetCount();
    case kStringKind:
      return m_strings.GetCount();
    case kCurveKind:
      return m_curves.GetCount();
    case kSurfaceKind:
      return m_surfaces.GetCount();
    case kCustomPropertyKind:
      return m_customs.GetCount();
    default:
      return 0;
  }
}

// Items are copied by reference, so afterwards both sets point to the same object and a change
// made inside it shows in both. The index must be valid in both sets.
void CFilterProperties::CopyValue(std::int32_t kind, std::int32_t index, const CFilterProperties& other) {
  switch (kind) {
    case kParameterKind:
      m_params.SetAt(index, other.m_params.GetAt(index));
      break;
    case kStringKind:
      m_strings.ElementAt(index) = other.m_strings.ElementAt(index);
      break;
    case kCurveKind:
      m_curves.ElementAt(index) = other.m_curves.ElementAt(index);
      break;
    case kSurfaceKind:
      m_surfaces.ElementAt(index) = other.m_surfaces.ElementAt(index);
      break;
    case kCustomPropertyKind:
      m_customs.ElementAt(index) = other.m_customs.ElementAt(index);
      break;
    default:
      break;
  }
}

namespace {
// One constant list can serve every object here, while the non-const GetDirtyFlags hands out a
// modifiable list and therefore uses the object's own m_noFlags.
const CDirtyFlags& EmptyFlags() {
  static const CDirtyFlags empty;
  return empty;
}
}  // namespace

const Containers::IConstVector<Core::IDirty>& CFilterProperties::GetDirtyFlags(std::int32_t kind) const {
  if (kind < 0 || kind >= kPropertyKindCount) return EmptyFlags();
  return m_dirty[kind];
}

Containers::IVector<Core::IDirty>& CFilterProperties::GetDirtyFlags(std::int32_t kind) {
  if (kind < 0 || kind >= kPropertyKindCount) return m_noFlags;
  return m_dirty[kind];
}

// The sets must have their sizes before this runs, because each entry is given room for one number
// per value. At least one entry is reserved even when 0 is asked for, since ComputeVariations
// always fills entry 0.
void CFilterPropertiesVariations::ReserveVariations(std::int32_t entries) {
  entries = entries > 1 ? entries : 1;
  for (std::int32_t kind = 0; kind < kPropertyKindCount; ++kind) {
    Variations& list = m_variations[kind];
    list.SetCount(entries);
    for (std::int32_t e = 0; e < entries; ++e) list.GetStorage()[e].SetCount(m_start->GetCount(kind));
    list.SetCount(0);  // the storage stays reserved
  }
}

void CFilterPropertiesVariations::Resize(const IFilter& filter, std::int32_t entries) {
  m_sets[0].Resize(filter);
  m_sets[1].Resize(filter);
  ReserveVariations(entries);
}

void CFilterPropertiesVariations::ResetToDefaults(const IFilter& filter, std::int32_t entries) {
  m_start->ResetToDefaults(filter);
  m_end->ResetToDefaults(filter);
  // With the end set clean, the next ComputeVariations finds nothing to ramp. The marks left on
  // the start set last until the next Commit, where that set becomes the end set and is cleaned.
  m_end->ClearDirtyFlags();
  ReserveVariations(entries);
}

void CFilterPropertiesVariations::ComputeVariations(std::int32_t n, const IConstParamsValues* riseLimits,
                                                    const IConstParamsValues* fallLimits) noexcept {
  // An empty block gets steps of 0 instead of a division by zero; a kind with dirty values still
  // keeps its entry.
  const double inv = n != 0 ? 1.0 / double(n) : 0.0;
  // Parameters.
  {
    Variations& list = m_variations[kParameterKind];
    const CDirtyFlags& dirty = m_end->Dirty(kParameterKind);
    const std::int32_t count = dirty.GetCount();
    list.SetCount(1);
    CDynamicParamsValues& increments = list.GetStorage()[0];
    increments.SetCount(count);
    bool any = false;
    CDynamicParamsValues& start = m_start->Params();
    CDynamicParamsValues& end = m_end->Params();
    for (std::int32_t i = 0; i < count; ++i) {
      if (!dirty.GetStorage()[i].IsDirty()) {
        increments.SetAt(i, 0.0);
        continue;
      }
      any = true;
      const double from = start.GetAt(i);
      double increment = (end.GetAt(i) - from) * inv;
      // A limit list may be shorter than the parameter list; parameters beyond its end are not
      // limited.
      if (increment > 0 && riseLimits && i < riseLimits->GetCount()) {
        const double r = riseLimits->GetAt(i);
        // A limit of the wrong sign would turn the ramp round: no limit.
        if (r > 0 && r < increment) {
          increment = r;
          // The end value moves to where the slower ramp arrives. From 0 to 1 over 100 samples the
          // step is 0.01; a rise limit of 0.005 halves it and the end becomes 0.5. The target of 1
          // is not kept here, so the caller has to write and mark it again for the next block to
          // continue.
          end.SetAt(i, from + double(n) * r);
        }
      } else if (increment < 0 && fallLimits && i < fallLimits->GetCount()) {
        const double f = fallLimits->GetAt(i);
        // Fall limits are positive sizes too: a step of -0.02 with a limit of 0.005 becomes
        // -0.005.
        if (f > 0 && f < -increment) {
          increment = -f;
          end.SetAt(i, from - double(n) * f);
        }
      }
      increments.SetAt(i, increment);
    }
    // Emptying the list tells readers that no parameter changes. A dirty parameter whose value
    // equals its start still keeps the list, with a step of 0.
    if (!any) list.SetCount(0);
  }
  // The other kinds only say whether a value changes.
  for (std::int32_t kind = kStringKind; kind < kPropertyKindCount; ++kind) {
    Variations& list = m_variations[kind];
    const CDirtyFlags& dirty = m_end->Dirty(kind);
    const std::int32_t count = dirty.GetCount();
    list.SetCount(1);
    CDynamicParamsValues& marks = list.GetStorage()[0];
    marks.SetCount(count);
    bool any = false;
    for (std::int32_t i = 0; i < count; ++i) {
      const bool changed = dirty.GetStorage()[i].IsDirty();
      any = any || changed;
      // For 64 samples a changed value is marked 0.015625, so the marks add up to 1 over the
      // block.
      marks.SetAt(i, changed ? inv : 0.0);
    }
    if (!any) list.SetCount(0);
  }
}

// Brings both sets to the same values for the next block. With start {0.2, 0.5} and end {0.8,
// 0.5}, only the first value dirty, 0.8 is copied into the start set before the swap; without that
// copy the new end set would still hold 0.2 and fall back to it a block later.
void CFilterPropertiesVariations::Commit(bool clearAll) noexcept {
  for (std::int32_t kind = 0; kind < kPropertyKindCount; ++kind) {
    const CDirtyFlags& dirty = m_end->Dirty(kind);
    const std::int32_t count = std::min(m_start->GetCount(kind), dirty.GetCount());
    for (std::int32_t i = 0; i < count; ++i)
      if (dirty.GetStorage()[i].IsDirty()) m_start->CopyValue(kind, i, *m_end);
  }
  std::swap(m_start, m_end);
  m_end->ClearDirtyFlags();
  // Without clearAll the new start set keeps its marks, which show what changed in the block just
  // ended.
  if (clearAll) m_start->ClearDirtyFlags();
  for (Variations& list : m_variations) list.SetCount(0);
}

void CFilterPropertiesVariations::ReleaseItems() {
  m_sets[0].ReleaseItems();
  m_sets[1].ReleaseItems();
}

const IConstParamsValuesList& CFilterPropertiesVariations::GetVariations(std::int32_t kind) const {
  static const Variations empty;
  if (kind < 0 || kind >= kPropertyKindCount) return empty;
  return m_variations[kind];
}

}  // namespace Wexel::Audio::DSP
