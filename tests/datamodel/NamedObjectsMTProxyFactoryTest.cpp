// The proxy factory: which proxy for which identifier, exact identifiers, destruction
// by identifier, description and serialization proxies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProxySupport.h"
#include "TestSupport.h"
#include "core/MutexThreadInvoker.h"
#include "datamodel/CaptureObjectMTProxy.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/NamedObjectsMTProxyFactory.h"
#include "serialization/MemDataObject.h"
#include "serialization/ValueSerialize.h"

using namespace Wexel;
using namespace Wexel::DataModel;
using DataModelTest::CNotifyCounter;
using Objects::CNamedObjectsMTProxyFactory;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace namedObjectsMTProxyFactoryTest {

namespace {

// Identifiers are compared as exact text, so the mixed case of the hex digits must be kept as
// written.
constexpr char kParamW[] = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
constexpr char kParamR[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
// The two proxy identifiers are not registered as parts of an item below. The factory still
// answers to them and derives the proxy from the item's plain parameter part.
constexpr char kParamProxyR[] = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
constexpr char kParamProxyW[] = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";
constexpr char kStringR[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
constexpr char kInfo[] = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
constexpr char kSerialize[] = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";

// Writes the value it holds, counting the calls.
class FakeSerializer : public Serialization::IValueSerialize {
 public:
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override {
    ++calls;
    return holder.WriteDouble(4.5);
  }
  // Mutable because SerializeValue is const but has to count.
  mutable int calls = 0;
};

// The member order matters. The invoker comes first because the parameter and the text take its
// lock while being constructed. The dictionary comes last and so is destroyed first, while the
// objects its parts point to still exist.
struct FactoryFixture : ::testing::Test {
  FactoryFixture() : param(&invoker.GetLock()), text(&invoker.GetLock()) {
    // The range is set before the value, so 3 is checked against 0 to 10.
    param.GetInfoObject().CopyFrom(Objects::CParamInfo(kReal, 0, 10, 2, "Level"));
    param.SetValue(3);
    text.SetValue("hello");
    auto* p = new Runtime::CDynamicObject();
    // The parts point at fixture members, which the fixture itself owns; just the dynamic object
    // around them is allocated for the dictionary.
    p->AddPart<ICaptureParam>(&param, 0, kParamW);
    p->AddPart<IConstCaptureParam>(&param, 0, kParamR);
    p->AddPart<const IConstObjectInfo>(&param.GetInfo(), 0, kInfo);
    p->AddPart<Serialization::IValueSerialize>(&serializer, 0, kSerialize);
    dictionary.AddObject("level", p, 1);
    auto* s = new Runtime::CDynamicObject();
    // This item offers only the read-only string, which is why the table expects no writable proxy
    // for it.
    s->AddPart<IConstCaptureString>(&text, 0, kStringR);
    dictionary.AddObject("label", s, 1);
  }

  System::CMutexThreadInvoker invoker;
  Objects::CMTCaptureParam param;
  Objects::CMTCaptureString text;
  FakeSerializer serializer;
  Runtime::CDynamicObjectsDictionary dictionary;
};

}  // namespace

// A proxy needs a known name, an exactly spelled identifier and an item that offers the matching
// part. If one of them is missing, the result is null rather than a proxy of another kind.
TEST_F(FactoryFixture, ProxyKindsByIdentifierTable) {
  CNamedObjectsMTProxyFactory factory(&dictionary, &invoker);
  struct Case {
    const char* name;
    const char* id;
    bool made;
  } cases[] = {
      {"level", kParamR, true},
      {"level", kParamProxyR, true},
      {"level", kParamW, true},
      {"level", kParamProxyW, true},
      {"level", "{99671d9a-e4f3-4fd8-bccd-6f28e23a6b3f}", false},  // identifiers are exact
      {"label", kParamR, false},                                   // a string is no parameter
      {"label", kStringR, true},
      {"label", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}", false},  // read-only item: no writable proxy
      {"missing", kParamR, false},
      {"level", nullptr, false},
      {"level", "{00000000-0000-0000-0000-000000000000}", false},
      {"level", kInfo, true},
      {"level", kSerialize, true},
      {"level", "{DC3A7CEB-F679-4717-9E05-43AA308C0208}", false},  // the item does not offer it
  };
  for (const Case& c : cases) {
    // A null identifier is one of the rows, and adding a null pointer to a std::string is
    // undefined, hence the substitute word.
    SCOPED_TRACE(std::string(c.name) + " " + (c.id ? c.id : "null"));
    void* made = factory.CreateObject(c.name, c.id, nullptr);
    EXPECT_EQ(made != nullptr, c.made);
    if (made) {
      // The pointer is a void* and carries no type, so the same identifier has to come back with
      // it for the factory to know what to destroy.
      EXPECT_TRUE(factory.DestroyObject(made, c.id));
    }
  }
}

// Three proxies over one parameter: a plain one that follows the item, one whose updates can be
// held back, and a writable one.
TEST_F(FactoryFixture, ReadOnlyProxyAndItsProxyInterface) {
  CNamedObjectsMTProxyFactory factory(&dictionary, &invoker);
  // The cast from void* must name exactly the interface that belongs to the identifier; a
  // different base class could sit at another address in the object.
  auto* plain = static_cast<IConstCaptureParam*>(factory.CreateObject("level", kParamR, nullptr));
  ASSERT_NE(plain, nullptr);
  EXPECT_DOUBLE_EQ(plain->GetValue(), 3);
  EXPECT_STREQ(plain->GetInfo().GetName(), "Level");
  using ProxyI = TIConstCaptureObjectProxy<IConstCaptureParam>;
  // This identifier yields the proxy interface rather than the plain parameter interface, so the
  // cast target differs from the one above.
  auto* proxy = static_cast<ProxyI*>(factory.CreateObject("level", kParamProxyR, nullptr));
  ASSERT_NE(proxy, nullptr);
  {
    // The inner scope ends the counter's life before the proxy whose events it listens to is
    // destroyed below.
    CNotifyCounter changes(proxy->GetValueChangedEvents());
    param.SetValue(7);
    // The item already holds 7 here, yet the proxy goes on reporting 3 until SetChanged(true) lets
    // the new value through. The whole exchange counts as one change.
    proxy->SetChanged(false);
    EXPECT_DOUBLE_EQ(proxy->GetValue(), 3);  // held back
    proxy->SetChanged(true);
    EXPECT_DOUBLE_EQ(proxy->GetValue(), 7);
    EXPECT_EQ(changes.Count(), 1);
  }
  EXPECT_DOUBLE_EQ(plain->GetValue(), 7);
  factory.DestroyObject(plain, kParamR);
  factory.DestroyObject(proxy, kParamProxyR);

  // A writable proxy writes through to the item, under the item's lock.
  auto* writable = static_cast<ICaptureParam*>(factory.CreateObject("level", kParamW, nullptr));
  // 20 is outside the range and is clamped to 10. The item and the proxy must both report the
  // clamped value.
  writable->SetValue(20);
  EXPECT_DOUBLE_EQ(param.GetValue(), 10);
  EXPECT_DOUBLE_EQ(writable->GetValue(), 10);
  delete writable;  // through its interface works as well
}

// The result tells whether the identifier is known, not whether something was deleted: a null
// object is accepted with a registered identifier and refused with an unknown or null one.
TEST_F(FactoryFixture, DestroyByIdentifier) {
  CNamedObjectsMTProxyFactory factory(&dictionary, &invoker);
  EXPECT_TRUE(factory.DestroyObject(nullptr, kInfo));
  EXPECT_FALSE(factory.DestroyObject(nullptr, "{not-registered}"));
  EXPECT_FALSE(factory.DestroyObject(nullptr, nullptr));
  int stays = 0;
  // The address is that of a local variable, so the factory must refuse without trying to delete
  // it.
  EXPECT_FALSE(factory.DestroyObject(&stays, "{not-registered}"));
  // The caller owns the iterator, hence the unique_ptr.
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory.CreateNamesIterator());
  int n = 0;
  for (names->First(); !names->IsDone(); names->Next()) ++n;
  // The two names are "level" and "label" from the fixture.
  EXPECT_EQ(n, 2);
}

// With no consumer given, the notification arrives during SetName itself, so the count is checked
// without pumping a queue.
TEST_F(FactoryFixture, DescriptionProxyWithoutConsumerNotifiesOnTheSourceSide) {
  CNamedObjectsMTProxyFactory factory(&dictionary, &invoker);
  auto* info = static_cast<IConstObjectInfo*>(factory.CreateObject("level", kInfo, nullptr));
  {
    CNotifyCounter changes(info->GetChangedEventProvider());
    param.GetInfoObject().SetName("Volume");
    EXPECT_EQ(changes.Count(), 1);
    EXPECT_STREQ(info->GetName(), "Volume");
  }
  factory.DestroyObject(info, kInfo);
}

// With a consumer, a change on the source side is only queued for the proxy. The count stays 0
// until the consumer side pumps, then becomes 1, and the read returns the new name.
TEST(DescriptionProxy, WithConsumerNotifiesAfterThePostedCallAndCopiesOnRead) {
  DataModelTest::CTwoSides sides;
  std::unique_ptr<Objects::CMTCaptureParam> param;
  Runtime::CDynamicObjectsDictionary dictionary;
  // The parameter and its dictionary entry are created on the source side, and they are taken down
  // there too at the end.
  sides.OnSource([&] {
    param = std::make_unique<Objects::CMTCaptureParam>();
    param->GetInfoObject().SetName("A");
    auto* p = new Runtime::CDynamicObject();
    p->AddPart<const IConstObjectInfo>(&param->GetInfo(), 0, kInfo);
    dictionary.AddObject("p", p, 1);
  });
  {
    CNamedObjectsMTProxyFactory factory(&dictionary, &sides.source);
    auto* info = static_cast<IConstObjectInfo*>(factory.CreateObject("p", kInfo, &sides.consumer));
    ASSERT_NE(info, nullptr);
    {
      CNotifyCounter changes(info->GetChangedEventProvider());
      sides.OnSource([&] { param->GetInfoObject().SetName("B"); });
      EXPECT_EQ(changes.Count(), 0);
      sides.Pump();
      EXPECT_EQ(changes.Count(), 1);
      EXPECT_STREQ(info->GetName(), "B");
    }
    // This leaves a notification in the queue on purpose, since nothing pumps before the proxy is
    // destroyed.
    sides.OnSource([&] { param->GetInfoObject().SetComment("c"); });
    factory.DestroyObject(info, kInfo);  // the queued notification finds no proxy
  }
  // By now both the proxy and the factory are gone, so the pending call must be dropped without
  // reaching them.
  sides.Pump();
  sides.OnSource([&] {
    // The dictionary is cleared first because its part points into the parameter that the next
    // line destroys.
    dictionary.Clear();
    param.reset();
  });
}

// The proxy adds no data of its own: one call on it must cause exactly one call on the source's
// serializer, writing into the holder the caller passed in.
TEST_F(FactoryFixture, SerializationProxyRunsTheSourceOperation) {
  CNamedObjectsMTProxyFactory factory(&dictionary, &invoker);
  auto* proxy =
      static_cast<Serialization::IValueSerialize*>(factory.CreateObject("level", kSerialize, nullptr));
  ASSERT_NE(proxy, nullptr);
  Serialization::CMemDataObject stream;
  // The holder writes into the stream under the name "v", so the value is read back from the
  // stream under that name.
  Serialization::CWriteDataStreamAttribute holder(stream, "v");
  EXPECT_TRUE(proxy->SerializeValue(holder));
  EXPECT_EQ(serializer.calls, 1);
  double read = 0;
  EXPECT_TRUE(stream.ReadDouble("v", read));
  EXPECT_DOUBLE_EQ(read, 4.5);
  factory.DestroyObject(proxy, kSerialize);
}
}  // namespace namedObjectsMTProxyFactoryTest
