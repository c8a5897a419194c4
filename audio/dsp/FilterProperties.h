// A filter's input values of the five kinds (parameters, strings, curves, surfaces,
// custom properties) with one change mark per value, and the variations of one block:
// the values at its start and end and the per-sample increments between them.
#pragma once

#include <cstdint>

#include "audio/dsp/Filter.h"
#include "audio/dsp/ParamsValues.h"
#include "core/Collections.h"
#include "core/Dirty.h"
#include "core/RefCountItem.h"
#include "core/ValueVector.h"

namespace Wexel::Audio::DSP {

// Kinds, numbered in this order everywhere.
enum EPropertyKind : std::int32_t {
  kParameterKind = 0,
  kStringKind = 1,
  kCurveKind = 2,
  kSurfaceKind = 3,
  kCustomPropertyKind = 4,
  kPropertyKindCount = 5,
};

// Values that are not numbers are shared, atomically counted items: a vector holds
// one reference per element, and both sets of a variations object may hold the same.
using StringItem = Core::IRefCountItem<const char*>;
using CurveItem = Core::IRefCountItem<Math::IFunction&>;
using SurfaceItem = Core::IRefCountItem<Math::IBinaryFunction&>;
using CustomPropertyItem = Core::IRefCountItem<DataModel::Objects::IDynamicPropertyValue&>;

using CStringItemValues = Containers::ValueVector<StringItem&, Core::RefCountItemPtr<const char*>>;
using CCurveItemValues = Containers::ValueVector<CurveItem&, Core::RefCountItemPtr<Math::IFunction&>>;
using CSurfaceItemValues =
    Containers::ValueVector<SurfaceItem&, Core::RefCountItemPtr<Math::IBinaryFunction&>>;
using CCustomPropertyItemValues =
    Containers::ValueVector<CustomPropertyItem&,
                            Core::RefCountItemPtr<DataModel::Objects::IDynamicPropertyValue&>>;

using CDirtyFlags =
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IVector<Core::IDirty>>;

// New shared items; the caller holds the one reference.
StringItem* NewStringItem(const char* text);
CurveItem* NewCurveItem(Math::IFunction* function);
SurfaceItem* NewSurfaceItem(Math::IBinaryFunction* surface);
CustomPropertyItem* NewCustomPropertyItem(DataModel::Objects::IDynamicPropertyValue* value);

class IConstFilterProperties {
 public:
  virtual const IConstParamsValues& GetParamValues() const = 0;
  // Elements read through these may be empty after ReleaseItems.
  virtual const Containers::IConstValueVector<StringItem&>& GetStringValues() const = 0;
  virtual const Containers::IConstValueVector<CurveItem&>& GetCurveValues() const = 0;
  virtual const Containers::IConstValueVector<SurfaceItem&>& GetSurfaceValues() const = 0;
  virtual const Containers::IConstValueVector<CustomPropertyItem&>& GetCustomPropertyValues() const = 0;
  // One flag per value of the kind (EPropertyKind); an empty list for other kinds.
  virtual const Containers::IConstVector<Core::IDirty>& GetDirtyFlags(std::int32_t kind) const = 0;
  virtual ~IConstFilterProperties() = default;
};

class IFilterProperties : public virtual IConstFilterProperties {
 public:
  using IConstFilterProperties::GetCurveValues;
  using IConstFilterProperties::GetCustomPropertyValues;
  using IConstFilterProperties::GetDirtyFlags;
  using IConstFilterProperties::GetParamValues;
  using IConstFilterProperties::GetStringValues;
  using IConstFilterProperties::GetSurfaceValues;
  virtual IParamsValues& GetParamValues() = 0;
  virtual Containers::IValueVector<StringItem&>& GetStringValues() = 0;
  virtual Containers::IValueVector<CurveItem&>& GetCurveValues() = 0;
  virtual Containers::IValueVector<SurfaceItem&>& GetSurfaceValues() = 0;
  virtual Containers::IValueVector<CustomPropertyItem&>& GetCustomPropertyValues() = 0;
  virtual Containers::IVector<Core::IDirty>& GetDirtyFlags(std::int32_t kind) = 0;
};

class CFilterProperties : public virtual IFilterProperties {
 public:
  CFilterProperties() = default;
  CFilterProperties(const CFilterProperties&) = delete;
  CFilterProperties& operator=(const CFilterProperties&) = delete;

  // Sizes every kind to the filter's input descriptions; existing values stay.
  void Resize(const IFilter& filter);
  // Resize, then every value at its description's default and marked dirty.
  void ResetToDefaults(const IFilter& filter);
  // Drops every shared item (parameters stay).
  void ReleaseItems();
  void ClearDirtyFlags();
  bool IsAnyDirty(std::int32_t kind) const;
  // Number of values of a kind.
  std::int32_t GetCount(std::int32_t kind) const;
  // Copies value i of a kind from other (items by reference).
  void CopyValue(std::int32_t kind, std::int32_t index, const CFilterProperties& other);

  const IConstParamsValues& GetParamValues() const override { return m_params; }
  const Containers::IConstValueVector<StringItem&>& GetStringValues() const override { return m_strings; }
  const Containers::IConstValueVector<CurveItem&>& GetCurveValues() const override { return m_curves; }
  const Containers::IConstValueVector<SurfaceItem&>& GetSurfaceValues() const override { return m_surfaces; }
  const Containers::IConstValueVector<CustomPropertyItem&>& GetCustomPropertyValues() const override {
    return m_customs;
  }
  const Containers::IConstVector<Core::IDirty>& GetDirtyFlags(std::int32_t kind) const override;
  IParamsValues& GetParamValues() override { return m_params; }
  Containers::IValueVector<StringItem&>& GetStringValues() override { return m_strings; }
  Containers::IValueVector<CurveItem&>& GetCurveValues() override { return m_curves; }
  Containers::IValueVector<SurfaceItem&>& GetSurfaceValues() override { return m_surfaces; }
  Containers::IValueVector<CustomPropertyItem&>& GetCustomPropertyValues() override { return m_customs; }
  Containers::IVector<Core::IDirty>& GetDirtyFlags(std::int32_t kind) override;

  CDynamicParamsValues& Params() noexcept { return m_params; }
  CStringItemValues& Strings() noexcept { return m_strings; }
  CCurveItemValues& Curves() noexcept { return m_curves; }
  CSurfaceItemValues& Surfaces() noexcept { return m_surfaces; }
  CCustomPropertyItemValues& CustomProperties() noexcept { return m_customs; }
  CDirtyFlags& Dirty(std::int32_t kind) noexcept { return m_dirty[kind]; }

 private:
  CDynamicParamsValues m_params;
  CStringItemValues m_strings;
  CCurveItemValues m_curves;
  CSurfaceItemValues m_surfaces;
  CCustomPropertyItemValues m_customs;
  CDirtyFlags m_dirty[kPropertyKindCount];
  CDirtyFlags m_noFlags;  // answered for an unknown kind
};

using IConstParamsValuesList = Containers::IConstVector<CDynamicParamsValues>;

class IConstFilterPropertiesVariations {
 public:
  virtual const IConstFilterProperties& GetStartProperties() const = 0;
  // Its dirty flags mark the values that change in this block.
  virtual const IConstFilterProperties& GetEndProperties() const = 0;
  // Empty when no value of the kind changes in the block; otherwise entry 0 holds one
  // number per value: the per-sample increment of a parameter, or for the other kinds
  // 1 / sample count when the value changes and 0 when it does not.
  virtual const IConstParamsValuesList& GetVariations(std::int32_t kind) const = 0;
  virtual ~IConstFilterPropertiesVariations() = default;
};

// The start set and the end set swap roles at each commit. Resize reserves what
// ComputeVariations and Commit need, so that they allocate nothing per block.
class CFilterPropertiesVariations : public IConstFilterPropertiesVariations {
 public:
  CFilterPropertiesVariations() = default;
  CFilterPropertiesVariations(const CFilterPropertiesVariations&) = delete;
  CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations&) = delete;

  void Resize(const IFilter& filter, std::int32_t entries);
  // Both sets at the defaults; only the start set is marked dirty.
  void ResetToDefaults(const IFilter& filter, std::int32_t entries);
  // Per-sample increments over n samples. Limits (per sample, optional, indexed by
  // parameter) bound the rise and the fall of dirty parameters and then move the end
  // value to where the limited ramp arrives; 0 or a negative limit does not limit.
  void ComputeVariations(std::int32_t n, const IConstParamsValues* riseLimits,
                         const IConstParamsValues* fallLimits) noexcept;
  // Ends the block: changed values into the start set, swap, clear flags (those of
  // the new start set too when clearAll), empty the variations.
  void Commit(bool clearAll) noexcept;
  void ReleaseItems();

  const IConstFilterProperties& GetStartProperties() const override { return *m_start; }
  const IConstFilterProperties& GetEndProperties() const override { return *m_end; }
  const IConstParamsValuesList& GetVariations(std::int32_t kind) const override;
  CFilterProperties& StartProperties() noexcept { return *m_start; }
  CFilterProperties& EndProperties() noexcept { return *m_end; }

 private:
  using Variations = CoreUtilities::TDynamicCollection<CDynamicParamsValues, CDynamicParamsValues,
                                                       Containers::IVector<CDynamicParamsValues>>;
  void ReserveVariations(std::int32_t entries);

  CFilterProperties m_sets[2];
  CFilterProperties* m_start = &m_sets[0];
  CFilterProperties* m_end = &m_sets[1];
  Variations m_variations[kPropertyKindCount];
};

}  // namespace Wexel::Audio::DSP
