// Walks a library's registration table: each row's class is created through the registry by
// its two identifiers, as an object of that very class, and no two rows share identifiers
// (the registry keeps the first of a pair, so a copied identifier hides a class).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include "core/ObjectFactory.h"

template <class Table>
void ExpectEveryRowCreated() {
  using namespace Wexel::Runtime;
  std::set<std::string> keys;
  Table::ForEach([&keys]<class T, class I>() {
    const char* classId = TClassIdentifier<T>::Get();
    const char* interfaceId = TInterfaceIdentifier<I>::Get();
    std::string key(classId);
    key.append("-").append(interfaceId);
    EXPECT_TRUE(keys.insert(key).second) << "twice: " << classId;
    EXPECT_TRUE(CanCreateObject(classId, interfaceId)) << classId;
    std::unique_ptr<I> object(static_cast<I*>(CreateObject(classId, interfaceId)));
    ASSERT_NE(object, nullptr) << classId;
    if constexpr (std::is_polymorphic_v<I>) {
      EXPECT_NE(dynamic_cast<T*>(object.get()), nullptr) << classId;
    }
  });
  EXPECT_EQ(keys.size(), Table::kRows);
}
