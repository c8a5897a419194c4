// The dynamic objects that the capture serializer builder makes for model objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PersistencySupport.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "serialization/XmlDataObject.h"

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;

constexpr char kParam[] = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
constexpr char kConstParam[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
constexpr char kCustom[] = "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}";
constexpr char kConstCustom[] = "{3DBC9638-F75F-40c4-866D-74377031ECC8}";
constexpr char kCapture[] = "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}";
constexpr char kConstCapture[] = "{40047891-EDD1-426A-877A-93CEEF991585}";
constexpr char kInfo[] = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
constexpr char kEvents[] = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
constexpr char kSerialize[] = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
constexpr char kDeSerialize[] = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
constexpr char kSerializable[] = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";
constexpr char kLoader[] = "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}";
constexpr char kSaver[] = "{E706244D-E092-4670-BF22-3556D6B36683}";
constexpr char kGroup[] = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";
constexpr char kConstGroup[] = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";
constexpr char kAction[] = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
constexpr char kCollection[] = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
constexpr char kConstCollection[] = "{678763D0-382C-4946-A1B9-5F13ACD72127}";

std::vector<std::string> Answered(const Runtime::IDynamicObject& object) {
  std::vector<std::string> ids;
  for (const char* id : {kParam, kConstParam, kCustom, kConstCustom, kCapture, kConstCapture, kInfo, kEvents,
                         kSerialize, kDeSerialize, kSerializable, kLoader, kSaver, kGroup, kConstGroup,
                         kAction, kCollection, kConstCollection}) {
    if (object.GetConstInterface(id)) ids.emplace_back(id);
  }
  return ids;
}

using Ids = std::vector<std::string>;

TEST(CaptureSerializerBuilderTest, EachFormAnswersItsInterfaces) {
  const CCaptureSerializerBuilder builder;
  CCaptureParam param;
  CCaptureCustomProperty property;
  CObjectsGroup group;
  struct Case {
    const char* name;
    std::unique_ptr<Runtime::CDynamicObject> object;
    Ids ids;
  } cases[] = {
      {"writable parameter",
       std::unique_ptr<Runtime::CDynamicObject>(builder.BuildParamSerializer(&param, 0)),
       {kParam, kConstParam, kCapture, kConstCapture, kInfo, kEvents, kSerialize, kDeSerialize,
        kSerializable}},
      {"read-only parameter",
       std::unique_ptr<Runtime::CDynamicObject>(builder.BuildConstParamSerializer(&param, 0)),
       {kConstParam, kConstCapture, kInfo, kEvents, kSerialize}},
      {"writable custom property",
       std::unique_ptr<Runtime::CDynamicObject>(builder.BuildCustomPropertySerializer(&property, 0)),
       {kCustom, kConstCustom, kCapture, kConstCapture, kInfo, kEvents, kSerialize, kDeSerialize,
        kSerializable, kLoader}},
      {"read-only custom property",
       std::unique_ptr<Runtime::CDynamicObject>(builder.BuildConstCustomPropertySerializer(&property, 0)),
       {kConstCustom, kConstCapture, kInfo, kEvents, kSerialize, kSaver}},
      {"group",
       std::unique_ptr<Runtime::CDynamicObject>(builder.BuildGroupSerializer(&group, 0)),
       {kCapture, kConstCapture, kInfo, kEvents, kSerialize, kDeSerialize, kSerializable, kGroup,
        kConstGroup}},
      {"read-only group",
       std::unique_ptr<Runtime::CDynamicObject>(builder.BuildConstGroupSerializer(&group, 0)),
       {kConstCapture, kInfo, kEvents, kSerialize, kConstGroup}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Answered(*c.object), c.ids);
  }
  // The parts are the object's own sides.
  auto& object = *cases[0].object;
  EXPECT_EQ(object.GetInterface(kParam), static_cast<ICaptureParam*>(&param));
  EXPECT_EQ(object.GetConstInterface(kInfo), static_cast<const IConstObjectInfo*>(&param.GetInfo()));
  EXPECT_EQ(object.GetInterface(kDeSerialize),
            static_cast<Serialization::IValueDeSerialize*>(
                static_cast<Serialization::IValueSerializable*>(object.GetInterface(kSerializable))));
}

TEST(CaptureSerializerBuilderTest, OwnershipFlagDecidesWhoDeletesTheObject) {
  static int destroyed = 0;
  struct CCounted : CCaptureParam {
    ~CCounted() override { ++destroyed; }
  };
  const CCaptureSerializerBuilder builder;
  delete builder.BuildParamSerializer(new CCounted, 1);
  EXPECT_EQ(destroyed, 1);
  CCounted kept;
  delete builder.BuildParamSerializer(&kept, 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(CaptureSerializerBuilderTest, CustomPropertiesGetTheirOwnHookObjects) {
  struct CHook : ICustomPropertyHook {
    explicit CHook(std::vector<std::string>& log) : log(log) {}
    ~CHook() override { log.push_back("destroyed"); }
    void PrepareInfo(const IConstObjectInfo& info) override {
      log.push_back(std::string("prepare ") + info.GetName());
    }
    void OnObjectCreated(IDynamicPropertyValue* value) override {
      log.push_back("created " + std::to_string(DataModelTest::TestValueOf(*value)));
    }
    std::vector<std::string>& log;
  };
  struct CFactory : ICustomPropertyFactory {
    std::vector<std::string> log;
    int made = 0;
    ICustomPropertyHook* CreateCustomPropertyHook() override { return ++made, new CHook(log); }
  } factory;
  CCaptureCustomProperty property;
  property.GetInfoObject().SetName("prop");
  {
    const CCaptureSerializerBuilder builder(nullptr, &factory, nullptr);
    std::unique_ptr<Runtime::CDynamicObject> object(builder.BuildCustomPropertySerializer(&property, 0));
    EXPECT_EQ(factory.made, 2) << "one for the deserializer, one for the file loader";
    Serialization::CXmlDataObject state;
    DataModelTest::CTestValue value(6);
    Serialization::CTypeSerializer record(&value);
    state.WriteObject("p", record);
    auto* reader = static_cast<Serialization::IValueDeSerialize*>(object->GetInterface(kDeSerialize));
    ASSERT_TRUE(Serialization::ReadValue(state, "p", *reader));
    EXPECT_EQ(DataModelTest::TestValueOf(property.GetValue()), 6);
  }
  EXPECT_EQ(factory.log, (std::vector<std::string>{"prepare prop", "created 0", "destroyed", "destroyed"}));
}

TEST(CaptureSerializerBuilderTest, ActionFormAnswersOnlyTheAction) {
  std::unique_ptr<Runtime::CDynamicObject> object(
      CCaptureSerializerBuilder().BuildActionObject(new CAction, 1));
  EXPECT_EQ(Answered(*object), Ids{kAction});
}

// A collection that counts its destructions.
class CFakeCollection : public virtual ICollection {
 public:
  explicit CFakeCollection(int& destroyed) : m_destroyed(destroyed) {}
  ~CFakeCollection() override { ++m_destroyed; }
  std::int32_t GetCount() const override { return m_count; }
  void SetCount(std::int32_t count) override { m_count = count; }
  void Disconnect() override {}
  Core::TIArgEventProvider<int>& GetCountEventProvider() const override { return m_countEvents; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
  ICollectionItem* GetItem(int) const override { return nullptr; }
  bool BuildPrototype() override { return true; }

 private:
  int& m_destroyed;
  std::int32_t m_count = 0;
  mutable Core::TArgEventProvider<int> m_countEvents;
  mutable Core::CEventProvider m_changed;
};

TEST(CaptureSerializerBuilderTest, CollectionFormsAnswerOnlyTheCollectionAndOwnItByTheFlag) {
  const CCaptureSerializerBuilder builder;
  int destroyed = 0;
  struct Case {
    const char* name;
    bool writable;
    int ownership;
    Ids ids;
    int destroyedAfter;
  } cases[] = {
      {"read-only, owned", false, 1, {kConstCollection}, 1},
      {"read-only, borrowed", false, 0, {kConstCollection}, 0},
      {"writable, owned", true, 1, {kCollection, kConstCollection}, 1},
      {"writable, borrowed", true, 0, {kCollection, kConstCollection}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    destroyed = 0;
    auto* collection = new CFakeCollection(destroyed);
    {
      std::unique_ptr<Runtime::CDynamicObject> object(
          c.writable ? builder.BuildCollectionObject(collection, c.ownership)
                     : builder.BuildConstCollectionObject(collection, c.ownership));
      EXPECT_EQ(Answered(*object), c.ids);
      EXPECT_EQ(object->GetConstInterface(kConstCollection),
                static_cast<const IConstCollection*>(collection));
      if (c.writable) {
        auto* writable = static_cast<ICollection*>(object->GetInterface(kCollection));
        EXPECT_EQ(writable, static_cast<ICollection*>(collection));
        writable->SetCount(3);
        EXPECT_EQ(
            static_cast<const IConstCollection*>(object->GetConstInterface(kConstCollection))->GetCount(), 3);
      }
      EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, c.destroyedAfter) << "destroyed exactly once with the flag, never without it";
    if (c.destroyedAfter == 0) delete collection;
  }
}

}  // namespace
