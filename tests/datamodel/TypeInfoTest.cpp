// The run-time type records of the model's interfaces: one record per interface, its
// name and its identifier.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/CaptureObject.h"
#include "core/TypeInfo.h"
#include "core/Value.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/Collection.h"
#include "datamodel/ObjectsGroup.h"
#include "datamodel/ParamInfo.h"

// An interface whose record is first asked for by several threads at once.
namespace TypeInfoTestProbe {
// These tests check that a type record gives the expected name and identifier, and that an
// interface has one record however many threads ask for it. This probe is used only by the thread
// test, so its record is first asked for there, by several threads at once. A table covers the
// names and identifiers of the model's interfaces.
class IProbe {
 public:
  static constexpr char InterfaceId[] = "{5B3E0C1A-7D24-4F86-9A51-2C6E8D0F4B17}";
  virtual ~IProbe() = default;
};
}  // namespace TypeInfoTestProbe
// The name is given without its namespace, and the thread test expects exactly this text back.
WEXEL_TYPE_NAME(TypeInfoTestProbe::IProbe, "IProbe")

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;
using Runtime::IRTTypeInfo;
using Runtime::TTypeInfo;

TEST(TypeInfoTest, NamesAndIdentifiers) {
  // The rows hold references, so Instance() must return an object that lasts and not a temporary.
  // Names and identifiers are compared letter by letter, including the mixed case of some
  // identifiers.
  struct Row {
    const IRTTypeInfo& record;
    const char* name;
    const char* id;
  } rows[] = {
      {TTypeInfo<IConstParamInfo>::Instance(), "IConstParamInfo", "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}"},
      {TTypeInfo<IConstObjectInfo>::Instance(), "IConstObjectInfo", "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}"},
      {TTypeInfo<Objects::IConstAction>::Instance(), "IConstAction",
       "{4C631B07-8FDD-4987-9124-736B79C0F3E0}"},
      {TTypeInfo<ICaptureParam>::Instance(), "ICaptureParam", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}"},
      {TTypeInfo<ICaptureCurve>::Instance(), "ICaptureCurve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}"},
      {TTypeInfo<ICaptureSurface>::Instance(), "ICaptureSurface", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}"},
      {TTypeInfo<ICaptureString>::Instance(), "ICaptureString", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}"},
      {TTypeInfo<ICaptureCustomProperty>::Instance(), "ICaptureCustomProperty",
       "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}"},
      {TTypeInfo<IConstCaptureParam>::Instance(), "IConstCaptureParam",
       "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"},
      {TTypeInfo<IConstCaptureCurve>::Instance(), "IConstCaptureCurve",
       "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}"},
      {TTypeInfo<IConstCaptureSurface>::Instance(), "IConstCaptureSurface",
       "{72BCFC64-1048-4321-BA13-3A56808BD2F3}"},
      {TTypeInfo<IConstCaptureString>::Instance(), "IConstCaptureString",
       "{30196F3F-B5D5-4571-930A-83D3F0E32D16}"},
      {TTypeInfo<IConstCaptureCustomProperty>::Instance(), "IConstCaptureCustomProperty",
       "{3DBC9638-F75F-40c4-866D-74377031ECC8}"},
      {TTypeInfo<Core::IEventProvider>::Instance(), "IEventProvider",
       "{BC06277B-720E-490E-A863-C52138618F0B}"},
      {TTypeInfo<Runtime::IDynamicObject>::Instance(), "Runtime::IDynamicObject",
       "{D8677D56-C42F-4831-BB39-F0F1036244A9}"},
      {TTypeInfo<IConstCollection>::Instance(), "IConstCollection", "{678763D0-382C-4946-A1B9-5F13ACD72127}"},
      {TTypeInfo<ICollection>::Instance(), "ICollection", "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}"},
      {TTypeInfo<IConstObjectsGroup>::Instance(), "IConstObjectsGroup",
       "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}"},
      {TTypeInfo<IObjectsGroup>::Instance(), "IObjectsGroup", "{12663D68-42B5-49C5-B0FD-980E2E9CC844}"},
      // Identifiers without a name.
      {TTypeInfo<Core::IValueChangedEventProvider>::Instance(), "", "{DC3A7CEB-F679-4717-9E05-43AA308C0208}"},
      {TTypeInfo<Core::IConstCapture>::Instance(), "", "{40047891-EDD1-426A-877A-93CEEF991585}"},
      {TTypeInfo<Core::ICapture>::Instance(), "", "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}"},
  };
  for (const Row& row : rows) {
    // The identifier labels a failure because some rows have an empty name.
    SCOPED_TRACE(row.id);
    EXPECT_STREQ(row.record.GetTypeName(), row.name);
    EXPECT_STREQ(row.record.GetTypeId(), row.id);
  }
  // A derived interface does not take its base's name.
  EXPECT_STREQ(TTypeInfo<IParamInfo>::Instance().GetTypeName(), "");
}

TEST(TypeInfoTest, OneRecordPerInterfaceForEveryThread) {
  constexpr int kThreads = 8;
  // The vector gets its full size before the threads start. Thread t writes only slots 2t and 2t +
  // 1, for example 6 and 7 for t = 3, so no slot is shared and no lock is needed. Growing the
  // vector inside the threads would break this.
  std::vector<const IRTTypeInfo*> seen(kThreads * 2, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&seen, t] {
      seen[2 * t] = &TTypeInfo<TypeInfoTestProbe::IProbe>::Instance();
      seen[2 * t + 1] = &TTypeInfo<ICaptureString>::Instance();
    });
  }
  // The joins must come before the reads below: they make the threads' writes visible here and end
  // the use of seen.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    // The address seen by each thread must be the one this thread gets, so a second record made in
    // a race would show up here.
    EXPECT_EQ(seen[2 * t], &TTypeInfo<TypeInfoTestProbe::IProbe>::Instance());
    EXPECT_EQ(seen[2 * t + 1], &TTypeInfo<ICaptureString>::Instance());
  }
  // Two interfaces must not share a record.
  EXPECT_NE(static_cast<const void*>(seen[0]), static_cast<const void*>(seen[1]));
  // The name is also complete in a record whose first use was contended.
  EXPECT_STREQ(seen[0]->GetTypeName(), "IProbe");
}

}  // namespace
