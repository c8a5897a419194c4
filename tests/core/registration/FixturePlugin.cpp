// A plug-in module whose only exports are these entry points; the registry it
// reaches is its own.
#include "core/ObjectFactory.h"
#include "tests/core/registration/FixtureWidget.h"

namespace {

// Creates nothing. It has static storage, so the pointer handed to the registry stays valid for as
// long as this module is loaded.
struct LocalFactory : Wexel::Runtime::IObjectFactory {
  void* CreateObject(const char*, const char*) override { return nullptr; }
} g_localFactory;

}  // namespace

// Returns the widget's answer, or -1 if the registry can't create one. The cast from void* relies
// on the factory having returned an IFixtureWidget pointer, as the requested interface id implies.
// The caller owns the object and deletes it through the virtual destructor.
extern "C" __attribute__((visibility("default"))) int FixturePluginAnswer() {
  using namespace CoreTestFixture;
  void* created = Wexel::Runtime::CreateObject(CFixtureWidget::ClassId, IFixtureWidget::InterfaceId);
  if (!created) return -1;
  auto* widget = static_cast<IFixtureWidget*>(created);
  const int answer = widget->Answer();
  delete widget;
  return answer;
}

// The address serves as an identity: comparing it with another module's shows whether both use the
// same registry.
extern "C" __attribute__((visibility("default"))) const void* FixturePluginRegistry() {
  return &Wexel::Runtime::CObjectsFactory::Instance();
}

extern "C" __attribute__((visibility("default"))) bool FixturePluginRegister(const char* classId,
                                                                             const char* interfaceId) {
  return Wexel::Runtime::RegisterObjectFactory(classId, interfaceId, &g_localFactory);
}

extern "C" __attribute__((visibility("default"))) bool FixturePluginCanCreate(const char* classId,
                                                                              const char* interfaceId) {
  return Wexel::Runtime::CanCreateObject(classId, interfaceId);
}
