// Hooks made from an owner's initialisers: each hook's initialiser connects to the custom
// property description the reader shows it and prepares every value created afterwards, as
// the owner prepares its own.
#pragma once

#include "datamodel/CustomPropertyHook.h"
#include "datamodel/CustomPropertyValueInit.h"

namespace Wexel::DataModel {

class CCustomPropertyInitHookFactory : public ICustomPropertyFactory {
 public:
  // inits: not owned, outlives the factory and its hooks.
  explicit CCustomPropertyInitHookFactory(ICustomPropertyInitFactory& inits) noexcept : m_inits(inits) {}
  // Null when the owner makes no initialiser.
  ICustomPropertyHook* CreateCustomPropertyHook() override;

 private:
  ICustomPropertyInitFactory& m_inits;
};

}  // namespace Wexel::DataModel
