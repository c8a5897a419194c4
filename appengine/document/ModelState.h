// The saved values of a skin model's objects: parameters, curves, surfaces, strings,
// custom properties, collection counts, nested groups and persistent metadata items,
// captured from a live dictionary, written to and read from the keyed streams, and
// applied back to a live dictionary.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datamodel/CustomPropertyHook.h"
#include "datamodel/DynamicObjectsDictionary.h"
#include "math/Function.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

class CModelState : public virtual Serialization::ISerializable {
 public:
  template <class T>
  struct TNamedValue {
    std::string name;
    T value{};
  };
  // Copies of a state share the value objects of these entries.
  template <class T>
  struct TNamedPointer {
    std::string name;
    std::shared_ptr<const T> value;
    std::shared_ptr<DataModel::ICustomPropertyHook> init;
  };
  struct CNamedState {
    std::string name;
    std::unique_ptr<CModelState> value;
  };

  // target: the provider of value initialisers for custom property values (may be
  // null, not owned).
  explicit CModelState(DataModel::ICustomPropertyFactory* target = nullptr);
  CModelState(const CModelState& other);
  CModelState& operator=(const CModelState& other);
  ~CModelState() override;

  void Clear();
  // Empties the state and records the dictionary's persistent values (none for null).
  bool CaptureFrom(const Runtime::IConstDynamicObjectsDictionary* dictionary,
                   const Containers::IConstNamedAttributes* context, bool incremental);
  // Writes the recorded values into the objects found under the same identifiers,
  // collection counts first.
  bool ApplyTo(const Runtime::IConstDynamicObjectsDictionary& dictionary);

  // "version" 5, then each list that is not empty.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // On a complete stream a read that fails leaves the state as it was.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  DataModel::ICustomPropertyFactory* SetTargetRecursively(DataModel::ICustomPropertyFactory* target);
  void RefreshTargetRecursively();

  bool IsBound() const noexcept { return m_bound; }
  bool IsIncremental() const noexcept { return m_incremental; }
  const Containers::CNamedAttributes& GetContext() const noexcept { return m_context; }
  const std::vector<TNamedValue<double>>& GetParams() const noexcept { return m_params; }
  const std::vector<TNamedValue<std::string>>& GetStrings() const noexcept { return m_strings; }
  const std::vector<TNamedValue<int>>& GetCollectionCounts() const noexcept { return m_counts; }
  const std::vector<TNamedPointer<Math::IFunction>>& GetCurves() const noexcept { return m_curves; }
  const std::vector<TNamedPointer<Math::IBinaryFunction>>& GetSurfaces() const noexcept { return m_surfaces; }
  const std::vector<TNamedPointer<DataModel::Objects::IDynamicPropertyValue>>& GetProperties()
      const noexcept {
    return m_properties;
  }
  const std::vector<CNamedState>& GetGroups() const noexcept { return m_groups; }
  const std::vector<CNamedState>& GetMeta() const noexcept { return m_meta; }

  // Upper bound on the restarts of the collection count pass of ApplyTo.
  static constexpr int kMaxCountPasses = 4096;

 private:
  friend class CModelStateReader;
  void CopyFrom(const CModelState& other);
  void SortLists();
  void CaptureObject(const std::string& name, Runtime::IDynamicObject& object);
  void CaptureMetadata(const std::string& name, Runtime::IDynamicObject& object);
  void ApplyCounts(const Runtime::IConstDynamicObjectsDictionary& dictionary);
  void ApplyMetadata(const Runtime::IConstDynamicObjectsDictionary& dictionary);
  void ApplyGroups(const Runtime::IConstDynamicObjectsDictionary& dictionary);
  void ResetUnnamed(const Runtime::IConstDynamicObjectsDictionary& dictionary);
  void ApplyValues(const Runtime::IConstDynamicObjectsDictionary& dictionary);
  std::shared_ptr<DataModel::ICustomPropertyHook> NewInit() const;

  std::vector<TNamedValue<double>> m_params;
  std::vector<TNamedPointer<Math::IFunction>> m_curves;
  std::vector<TNamedPointer<Math::IBinaryFunction>> m_surfaces;
  std::vector<TNamedValue<std::string>> m_strings;
  std::vector<TNamedPointer<DataModel::Objects::IDynamicPropertyValue>> m_properties;
  std::vector<TNamedValue<int>> m_counts;
  std::vector<CNamedState> m_groups;
  std::vector<CNamedState> m_meta;
  DataModel::ICustomPropertyFactory* m_target;
  bool m_bound = false;
  Containers::CNamedAttributes m_context;
  bool m_incremental = false;
};

}  // namespace Wexel::AppEngine
