// Fixtures of the persistence tests: a metadata factory made of live items, and a
// custom property value class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "datamodel/CaptureString.h"
#include "math/DynamicPropertyValue.h"

namespace DataModelTest {

using namespace Wexel;

// Metadata items are live parameters and texts with their own dynamic objects; views
// are the items' parts, so giving a view back does nothing.
class CTestMetadata : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  // Spelled out because declaring the copy constructor removes the implicit default constructor.
  CTestMetadata() = default;
  // Copying rebuilds each item through AddNumber or AddText, since an item's dynamic object is
  // built on that item's own parameter or text and a copy needs its own. Name, current value and
  // default carry over, so later changes on one side do not reach the other.
  CTestMetadata(const CTestMetadata& other) {
    for (const auto& item : other.m_items) {
      if (item->param) {
        AddNumber(item->name.c_str(), item->param->GetValue(), item->param->GetInfo().GetDefaultValue());
      } else {
        AddText(item->name.c_str(), item->text->GetValue(), item->text->GetInfo().GetDefaultValue());
      }
    }
  }

  CTestMetadata& AddNumber(const char* name, double value, double defaultValue = 0) {
    auto item = std::make_unique<CItem>();
    item->name = name;
    item->param = std::make_unique<DataModel::Objects::CCaptureParam>();
    auto& info = item->param->GetInfoObject();
    // The limits come first, so that the default and the value are set against the final range. It
    // has room for values the tests store, such as -1, 0.5 and 2.
    info.SetMax(1000);
    info.SetMin(-1000);
    info.SetDefaultValue(defaultValue);
    item->param->SetValue(value);
    item->object.reset(DataModel::CCaptureSerializerBuilder().BuildParamSerializer(item->param.get(), 0));
    m_items.push_back(std::move(item));
    return *this;
  }
  CTestMetadata& AddText(const char* name, const char* value, const char* defaultValue = "") {
    auto item = std::make_unique<CItem>();
    item->name = name;
    item->text = std::make_unique<DataModel::Objects::CCaptureString>(value);
    item->text->GetInfoObject().SetDefaultValue(defaultValue);
    item->object.reset(DataModel::CCaptureSerializerBuilder().BuildStringSerializer(item->text.get(), 0));
    m_items.push_back(std::move(item));
    return *this;
  }

  // The name must belong to an item made by AddNumber (for Text, by AddText), because the result
  // of Find and the pointer in the item are dereferenced without a check.
  double Number(const char* name) const { return Find(name)->param->GetValue(); }
  void SetNumber(const char* name, double value) { Find(name)->param->SetValue(value); }
  std::string Text(const char* name) const { return Find(name)->text->GetValue(); }

  // An unknown name gives null. For a known one the item's dynamic object picks the part that
  // matches the identifier, so what the caller changes through it is the stored item itself.
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker*) const override {
    const CItem* item = Find(name);
    return item ? item->object->GetInterface(typeId) : nullptr;
  }
  bool DestroyObject(void*, const char*) const override { return true; }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override {
    // The list is rebuilt on each call, in the order the items were added. Its pointers lead into
    // the items' own name strings.
    m_names.clear();
    for (const auto& item : m_items) m_names.push_back(item->name.c_str());
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(m_names);
  }
  IClonableNamedObjectsFactory* Clone() const override { return new CTestMetadata(*this); }

 private:
  // Either param or text is set, never both; the copy constructor tells the two kinds apart by
  // testing param.
  struct CItem {
    std::string name;
    std::unique_ptr<DataModel::Objects::CCaptureParam> param;
    std::unique_ptr<DataModel::Objects::CCaptureString> text;
    // Declared last and so destroyed first, while the parameter or text it was built on still
    // exists.
    std::unique_ptr<Runtime::CDynamicObject> object;
  };
  // A linear search in which the first match wins: if a name is added twice, the second item shows
  // up among the names but cannot be reached by name.
  CItem* Find(const char* name) const {
    for (const auto& item : m_items) {
      if (item->name == name) return item.get();
    }
    return nullptr;
  }

  // Items are held by pointer, so growth of the vector does not move them, and earlier results of
  // Find stay valid.
  std::vector<std::unique_ptr<CItem>> m_items;
  mutable std::vector<const char*> m_names;
};

// Attaches a new metadata factory to a description and returns it for filling.
template <class TInfo>
CTestMetadata& AttachMetadata(TInfo& info) {
  auto* metadata = new CTestMetadata();
  info.AttachMetadataFactory(metadata, 1);
  return *metadata;
}

inline const CTestMetadata& MetadataOf(const DataModel::IConstObjectInfo& info) {
  // The factory interface is a virtual base, from which static_cast cannot go down, hence
  // dynamic_cast. The description must have a factory; one of another class makes the cast throw
  // std::bad_cast.
  return dynamic_cast<const CTestMetadata&>(*info.GetMetadataFactory());
}

// A custom property value holding one number, creatable by class identifier.
class CTestValue : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr const char* ClassId = "{3F0C2A61-7B7E-4F11-A5B1-6A2E9D0C0B01}";
  explicit CTestValue(int n = 0) noexcept : value(n) {}
  CTestValue(const CTestValue&) = default;

  // The address given out is that of the CTestValue, so a caller must cast the void pointer back
  // to exactly this class, as Equals and TestValueOf do.
  const void* GetConstInterface(const char* id) const override {
    return Runtime::Detail::SameId(id, ClassId) ? this : nullptr;
  }
  void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
  bool SerializeTo(Serialization::IWriteDataStream& s) const override { return s.WriteInt("n", value); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& s) override {
    if (s.ReadInt("n", value)) return true;
    // When "n" cannot be read, the stream's flag decides: if it is clear, the number becomes 0 and
    // the read fails; if it is set, the old number stays and the read counts as a success.
    if (!s.GetStreamFlag()) value = 0;
    return s.GetStreamFlag();
  }
  const char* GetTypeId() const override { return ClassId; }
  IDynamicPropertyValue* Clone() const override { return new CTestValue(*this); }
  bool Equals(const IDynamicPropertyValue& other) const override {
    // A value of another class answers null here and so compares unequal.
    const auto* same = static_cast<const CTestValue*>(other.GetConstInterface(ClassId));
    return same && same->value == value;
  }

  int value;
};

// The number of a custom property holding a CTestValue, or -1.
inline int TestValueOf(const DataModel::Objects::IDynamicPropertyValue& value) {
  // A CTestValue holding -1 would look the same as a foreign value, so tests should store other
  // numbers.
  const auto* test = static_cast<const CTestValue*>(value.GetConstInterface(CTestValue::ClassId));
  return test ? test->value : -1;
}

}  // namespace DataModelTest
