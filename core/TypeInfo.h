// Run-time type records: one process-wide record per interface with its name and its
// identifier text (the text under which dynamic objects hand the interface out).
#pragma once

#include "core/DynamicObject.h"
#include "core/EventProvider.h"
#include "core/ObjectFactory.h"

namespace Wexel::Runtime {

class IRTTypeInfo {
 public:
  // The interface's name ("ICaptureParam"); empty for interfaces that have none.
  virtual const char* GetTypeName() const = 0;
  // The identifier text, compared byte for byte.
  virtual const char* GetTypeId() const = 0;
  virtual ~IRTTypeInfo() = default;
};

// An interface's name: empty unless specialised beside the interface's declaration
// (WEXEL_TYPE_NAME), so that an interface never takes over the name of its base.
template <class I>
struct TTypeName {
  static const char* Get() noexcept { return ""; }
};

// Names interface `type`; use at namespace scope outside any namespace.
#define WEXEL_TYPE_NAME(type, name)                    \
  template <>                                          \
  struct Wexel::Runtime::TTypeName<type> {             \
    static const char* Get() noexcept { return name; } \
  };

// The record of interface I, made on first use (thread-safe) and never destroyed
// before the process ends. Its identifier is TInterfaceIdentifier<I>'s.
template <class I>
class TTypeInfo final : public IRTTypeInfo {
 public:
  static const TTypeInfo& Instance() noexcept {
    static const TTypeInfo record;
    return record;
  }

  const char* GetTypeName() const override { return TTypeName<I>::Get(); }
  const char* GetTypeId() const override { return TInterfaceIdentifier<I>::Get(); }

 private:
  TTypeInfo() = default;
};

}  // namespace Wexel::Runtime

WEXEL_TYPE_NAME(Wexel::Core::IEventProvider, "IEventProvider")
WEXEL_TYPE_NAME(Wexel::Runtime::IDynamicObject, "Runtime::IDynamicObject")
