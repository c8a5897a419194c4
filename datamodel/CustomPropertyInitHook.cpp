/*
 * Makes hooks that pass each newly read value to an initialiser, once the hook has been shown a
 * custom property description.
 */
#include "datamodel/CustomPropertyInitHook.h"

#include <memory>

#include "datamodel/CustomPropertyInfo.h"

namespace Wexel::DataModel {

namespace {

class CInitHook : public ICustomPropertyHook {
 public:
  explicit CInitHook(ICustomPropertyInit* init) noexcept : m_init(init) {}
  // A description of another kind leaves the values that follow unprepared.
  void PrepareInfo(const IConstObjectInfo& info) override {
    const auto* custom = dynamic_cast<const IConstCustomPropertyInfo*>(&info);
    // Set anew by each description, so one of another kind also stops a hook that was connected
    // before.
    m_connected = custom != nullptr;
    if (custom) m_init->Connect(*custom);
  }
  void OnObjectCreated(Objects::IDynamicPropertyValue* value) override {
    if (m_connected && value) m_init->Execute(value);
  }

 private:
  std::unique_ptr<ICustomPropertyInit> m_init;
  bool m_connected = false;
};

}  // namespace

ICustomPropertyHook* CCustomPropertyInitHookFactory::CreateCustomPropertyHook() {
  ICustomPropertyInit* init = m_inits.CreateInit();
  // The hook takes ownership of the initialiser.
  return init ? new CInitHook(init) : nullptr;
}

}  // namespace Wexel::DataModel
