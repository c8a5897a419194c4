#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ObjectFactory.h"
#include "tests/core/registration/FixtureWidget.h"

using namespace Wexel::Runtime;
using CoreTestFixture::CFixtureWidget;
using CoreTestFixture::IFixtureWidget;

namespace {

constexpr const char* kDoubleId = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
constexpr const char* kCharId = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";
constexpr const char* kFloatId = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";

struct IShape {
  static constexpr const char* InterfaceId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
  virtual int Sides() const = 0;
  virtual ~IShape() = default;
};
struct IOther {
  static constexpr const char* InterfaceId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
  virtual ~IOther() = default;
};
struct CSquare : IShape {
  static constexpr const char* ClassId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";
  static inline int alive = 0;
  CSquare() { ++alive; }
  ~CSquare() override { --alive; }
  int Sides() const override { return 4; }
};
struct CTriangle : IShape {
  static constexpr const char* ClassId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";  // same key as CSquare
  int Sides() const override { return 3; }
};

}  // namespace

// Registered here at load, like any library's table.
template struct Wexel::Runtime::TStaticFactory<CSquare, IShape>;

TEST(ObjectFactoryTest, RegistrySemantics) {
  EXPECT_TRUE((TStaticFactory<CSquare, IShape>::registered));
  const struct {
    const char* name;
    const char* classId;
    const char* interfaceId;
    bool known;    // a factory is registered under the joined key
    bool created;  // and it accepts the pair
  } rows[] = {
      {"registered pair", CSquare::ClassId, IShape::InterfaceId, true, true},
      {"class in another letter case", "{72E2E475-5248-41CB-BBE2-9E1F1E4BAF30}", IShape::InterfaceId, false,
       false},
      {"interface in another letter case", CSquare::ClassId, "{EC7456EE-AA8C-421C-B49E-3E5CA6519665}", false,
       false},
      {"wrong interface", CSquare::ClassId, IOther::InterfaceId, false, false},
      {"unknown class", "{00000000-0000-0000-0000-000000000000}", IShape::InterfaceId, false, false},
      {"null class", nullptr, IShape::InterfaceId, false, false},
      {"null both", nullptr, nullptr, false, false},
      // The key is one joined text, so a pair split at another "-" finds the
      // entry; the factory itself still refuses what is not its own pair.
      {"same key split elsewhere", "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}-{EC7456EE",
       "AA8C-421c-B49E-3E5CA6519665}", true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CanCreateObject(row.classId, row.interfaceId), row.known);
    void* created = CreateObject(row.classId, row.interfaceId);
    EXPECT_EQ(created != nullptr, row.created);
    if (created) {
      auto* shape = static_cast<IShape*>(created);
      EXPECT_EQ(shape->Sides(), 4);
      delete shape;
    }
  }
  EXPECT_EQ(CSquare::alive, 0);
}

TEST(ObjectFactoryTest, DuplicateRegistrationKeepsTheFirst) {
  EXPECT_FALSE(RegisterObjectFactory(CSquare::ClassId, IShape::InterfaceId,
                                     &TObjectFactory<CTriangle, IShape>::Instance()));
  auto* shape = static_cast<IShape*>(CreateObject(CSquare::ClassId, IShape::InterfaceId));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Sides(), 4);
  delete shape;

  // A null factory is refused and leaves the key free.
  static const char* kNullId = "{66666666-2222-3333-4444-555555555555}";
  EXPECT_FALSE(RegisterObjectFactory(kNullId, IShape::InterfaceId, nullptr));
  EXPECT_FALSE(CanCreateObject(kNullId, IShape::InterfaceId));
  EXPECT_EQ(CreateObject(kNullId, IShape::InterfaceId), nullptr);

  // A key unique to this test registers once.
  static const char* kId = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(
      RegisterObjectFactory(kId, IShape::InterfaceId, &TObjectFactory<CTriangle, IShape>::Instance()));
  EXPECT_TRUE(CanCreateObject(kId, IShape::InterfaceId));
  // The registered factory declines identifiers that are not its own: null.
  EXPECT_EQ(CreateObject(kId, IShape::InterfaceId), nullptr);
}

TEST(ObjectFactoryTest, FactoryChecksItsOwnPair) {
  TObjectFactory<CSquare, IShape>& factory = TObjectFactory<CSquare, IShape>::Instance();
  EXPECT_EQ(&factory, (&TObjectFactory<CSquare, IShape>::Instance()));  // one instance
  EXPECT_EQ(factory.CreateObject(CSquare::ClassId, IOther::InterfaceId), nullptr);
  EXPECT_EQ(factory.CreateObject("{72e2e475-5248-41cb-bbe2-9e1f1e4baf30}", IShape::InterfaceId), nullptr);

  auto* shape = static_cast<IShape*>(factory.CreateObject(CSquare::ClassId, IShape::InterfaceId));
  ASSERT_NE(shape, nullptr);
  EXPECT_FALSE(factory.DestroyObject(IOther::InterfaceId, shape));  // left alone
  EXPECT_EQ(CSquare::alive, 1);
  EXPECT_TRUE(factory.DestroyObject(IShape::InterfaceId, shape));
  EXPECT_EQ(CSquare::alive, 0);
  EXPECT_TRUE(factory.DestroyObject(IShape::InterfaceId, nullptr));
}

TEST(ObjectFactoryTest, PlainValueTypes) {
  auto* d = static_cast<double*>(CreateObject(kDoubleId, kDoubleId));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(*d, 0.0);
  delete d;
  auto* c = static_cast<char*>(CreateObject(kCharId, kCharId));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*c, 0);
  delete c;
  auto* f = static_cast<float*>(CreateObject(kFloatId, kFloatId));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f, 0.0f);
  delete f;
  EXPECT_EQ(CreateObject(kDoubleId, kFloatId), nullptr);
  EXPECT_EQ(CreateObject(kDoubleId, IShape::InterfaceId), nullptr);
  EXPECT_FALSE(CanCreateObject(kFloatId, kDoubleId));
}

TEST(ObjectFactoryTest, StaticLibraryRegistrationFoundAtRunTime) {
  // Registered only by a static object in a static library that the test links
  // whole; nothing in this executable references it otherwise.
  auto* widget =
      static_cast<IFixtureWidget*>(CreateObject(CFixtureWidget::ClassId, IFixtureWidget::InterfaceId));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->Answer(), 42);
  delete widget;
}

namespace {

// One loaded copy of the fixture plug-in module.
struct LoadedPlugin {
  void* handle = nullptr;
  int (*answer)() = nullptr;
  const void* (*registry)() = nullptr;
  bool (*registerKey)(const char*, const char*) = nullptr;
  bool (*canCreate)(const char*, const char*) = nullptr;

  explicit LoadedPlugin(const std::string& path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    answer = reinterpret_cast<int (*)()>(dlsym(handle, "FixturePluginAnswer"));
    registry = reinterpret_cast<const void* (*)()>(dlsym(handle, "FixturePluginRegistry"));
    registerKey =
        reinterpret_cast<bool (*)(const char*, const char*)>(dlsym(handle, "FixturePluginRegister"));
    canCreate = reinterpret_cast<bool (*)(const char*, const char*)>(dlsym(handle, "FixturePluginCanCreate"));
  }
  ~LoadedPlugin() {
    if (handle) dlclose(handle);
  }
  bool Complete() const { return handle && answer && registry && registerKey && canCreate; }
};

}  // namespace

TEST(ObjectFactoryTest, PluginModulesKeepTheirOwnRegistry) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("core_tests_plugin_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path first = dir / "First Build.so";
  const fs::path second = dir / "Second Build.so";
  fs::copy_file(CORE_TEST_PLUGIN, first, fs::copy_options::overwrite_existing);
  fs::copy_file(CORE_TEST_PLUGIN, second, fs::copy_options::overwrite_existing);
  {
    LoadedPlugin a(first.string());
    LoadedPlugin b(second.string());
    ASSERT_TRUE(a.Complete()) << dlerror();
    ASSERT_TRUE(b.Complete()) << dlerror();

    // Each copy finds the factory its static library registered at load.
    EXPECT_EQ(a.answer(), 42);
    EXPECT_EQ(b.answer(), 42);

    // Three distinct registries: the executable's and one per loaded copy.
    EXPECT_NE(a.registry(), b.registry());
    EXPECT_NE(a.registry(), &CObjectsFactory::Instance());
    EXPECT_NE(b.registry(), &CObjectsFactory::Instance());

    // A key registered in one copy is seen by that copy only.
    const char* kClass = "{ABCDEF01-2345-6789-ABCD-EF0123456789}";
    EXPECT_TRUE(a.registerKey(kClass, IShape::InterfaceId));
    EXPECT_FALSE(a.registerKey(kClass, IShape::InterfaceId));
    EXPECT_TRUE(a.canCreate(kClass, IShape::InterfaceId));
    EXPECT_FALSE(b.canCreate(kClass, IShape::InterfaceId));
    EXPECT_FALSE(CanCreateObject(kClass, IShape::InterfaceId));
    EXPECT_TRUE(b.registerKey(kClass, IShape::InterfaceId));

    // Only the entry points are exported: the registry's own symbols are not.
    EXPECT_EQ(dlsym(a.handle, "_ZN5Wexel7Runtime15CObjectsFactory8InstanceEv"), nullptr);
    EXPECT_EQ(dlsym(a.handle, "_ZN5Wexel7Runtime21RegisterObjectFactoryEPKcS2_PNS0_14IObjectFactoryE"),
              nullptr);
  }
  fs::remove_all(dir);
}
