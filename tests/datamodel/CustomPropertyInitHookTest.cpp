// Hooks over an owner's initialisers: what a state reader's values are prepared with.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/CustomPropertyInitHook.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "datamodel/ParamInfo.h"

using namespace Wexel;
using namespace Wexel::DataModel;

namespace {

// Records what each initialiser it made is connected to and runs on.
struct CRecordingInits : ICustomPropertyInitFactory {
  struct CInit : ICustomPropertyInit {
    explicit CInit(CRecordingInits& owner) : m_owner(owner) {}
    ~CInit() override { ++m_owner.destroyed; }
    void Connect(const IConstCustomPropertyInfo& info) override { m_owner.connected.push_back(&info); }
    void Execute(Objects::IDynamicPropertyValue* value) override { m_owner.prepared.push_back(value); }
    CRecordingInits& m_owner;
  };
  ICustomPropertyInit* CreateInit() override { return makes ? new CInit(*this) : nullptr; }
  bool makes = true;
  int destroyed = 0;
  std::vector<const IConstCustomPropertyInfo*> connected;
  std::vector<Objects::IDynamicPropertyValue*> prepared;
};

TEST(CustomPropertyInitHookTest, ValuesAfterACustomPropertyDescriptionArePreparedAndOthersAreNot) {
  CRecordingInits inits;
  CCustomPropertyInitHookFactory factory(inits);
  Objects::CCustomPropertyInfo custom("Table");
  Objects::CParamInfo param;
  Objects::CEmptyDynamicPropertyValue first, second;
  std::unique_ptr<ICustomPropertyHook> hook(factory.CreateCustomPropertyHook());
  ASSERT_NE(hook, nullptr);

  hook->OnObjectCreated(&first);
  EXPECT_TRUE(inits.prepared.empty()) << "not before a description";
  hook->PrepareInfo(custom);
  hook->OnObjectCreated(&first);
  hook->OnObjectCreated(nullptr);
  hook->PrepareInfo(param);
  hook->OnObjectCreated(&second);
  EXPECT_EQ(inits.connected, (std::vector<const IConstCustomPropertyInfo*>{&custom}));
  EXPECT_EQ(inits.prepared, (std::vector<Objects::IDynamicPropertyValue*>{&first}));
  hook.reset();
  EXPECT_EQ(inits.destroyed, 1) << "the hook owns its initialiser";

  inits.makes = false;
  EXPECT_EQ(factory.CreateCustomPropertyHook(), nullptr);
}

}  // namespace
