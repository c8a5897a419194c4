// Creation of objects at run time from a class identifier and an interface
// identifier (GUID texts compared byte for byte, so letter case matters).
//
// Every creatable class registers one factory per interface at load time, as a row
// of its library's registration table (TRegistrationTable, named in the library's
// Registrations.h so that tests can walk it, and registered by its Registrations.cpp).
// Such a library is built with wexel_library REGISTERS, which links it whole
// wherever it is used; otherwise the linker would drop the registrations.
#pragma once

#include <boost/unordered_map.hpp>
#include <cstddef>
#include <cstring>

#include "core/HashCString.h"

namespace Wexel::Runtime {

class IObjectFactory {
 public:
  // A new object of the class, as an untyped pointer to the requested interface,
  // owned by the caller; null when the factory does not make that pair.
  virtual void* CreateObject(const char* classId, const char* interfaceId) = 0;
  virtual ~IObjectFactory() = default;
};

// The identifier texts of a class and of an interface: by default the static
// members T::ClassId and I::InterfaceId; the plain value types specialise both.
template <class T>
struct TClassIdentifier {
  static const char* Get() noexcept { return T::ClassId; }
};
template <class I>
struct TInterfaceIdentifier {
  static const char* Get() noexcept { return I::InterfaceId; }
};

// Plain value types serve as their own interface: one identifier for both.
#define WEXEL_VALUE_TYPE_IDENTIFIER(type, id)        \
  template <>                                        \
  struct TClassIdentifier<type> {                    \
    static const char* Get() noexcept { return id; } \
  };                                                 \
  template <>                                        \
  struct TInterfaceIdentifier<type> {                \
    static const char* Get() noexcept { return id; } \
  };
WEXEL_VALUE_TYPE_IDENTIFIER(char, "{48317915-FFB3-43b3-BE98-21A9441D79C3}")
WEXEL_VALUE_TYPE_IDENTIFIER(float, "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}")
WEXEL_VALUE_TYPE_IDENTIFIER(double, "{78341601-E4A6-4c98-88F4-79B2619C9AE1}")

namespace Detail {
inline bool SameId(const char* a, const char* b) noexcept { return std::strcmp(a ? a : "", b ? b : "") == 0; }
}  // namespace Detail

// The factory of objects of class T handed out as interface I. Stateless, so
// safe to call from any thread. One instance per pair, created on first use.
template <class T, class I>
class TObjectFactory : public virtual IObjectFactory {
 public:
  // Deletes the object (when non-null) and returns true when interfaceId is I's;
  // otherwise leaves it alone and returns false.
  virtual bool DestroyObject(const char* interfaceId, I* object) {
    if (!Detail::SameId(interfaceId, TInterfaceIdentifier<I>::Get())) return false;
    delete object;
    return true;
  }

  // A new default-constructed T (a zero value for plain types) as an I, when both
  // identifiers are exactly T's and I's; otherwise null.
  void* CreateObject(const char* classId, const char* interfaceId) override {
    if (!Detail::SameId(classId, TClassIdentifier<T>::Get()) ||
        !Detail::SameId(interfaceId, TInterfaceIdentifier<I>::Get())) {
      return nullptr;
    }
    I* object = new T();
    return object;
  }

  static TObjectFactory& Instance() {
    static TObjectFactory instance;
    return instance;
  }
};

// The process-wide registry (one per loaded plug-in build: builds of plug-in
// modules keep their symbols private). Filled during static initialisation and
// only read afterwards, so lookups need no lock.
class CObjectsFactory : public virtual IObjectFactory {
 public:
  static CObjectsFactory& Instance();

  CObjectsFactory();
  CObjectsFactory(const CObjectsFactory&) = delete;
  CObjectsFactory& operator=(const CObjectsFactory&) = delete;
  // Frees the keys; the factories are static objects of their own.
  ~CObjectsFactory() override;

  // Asks the factory registered under classId + "-" + interfaceId; null when none.
  void* CreateObject(const char* classId, const char* interfaceId) override;
  // True when a factory is registered under the key (it is not asked).
  bool CanCreateObject(const char* classId, const char* interfaceId) const;
  // Adds the factory (borrowed) unless the key is present (the first wins) or the
  // factory is null.
  bool Register(const char* classId, const char* interfaceId, IObjectFactory* factory);

 private:
  struct KeyEqual {
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) == 0; }
  };
  using Map = boost::unordered_map<const char*, IObjectFactory*, CStringHash, KeyEqual>;

  Map m_factories;
};

void* CreateObject(const char* classId, const char* interfaceId);
bool CanCreateObject(const char* classId, const char* interfaceId);
bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);

// Registers TObjectFactory<T, I> at load; `registered` tells whether the pair
// was new. Instantiate explicitly (see the top of this file).
template <class T, class I>
struct TStaticFactory {
  static const bool registered;
};

template <class T, class I>
const bool TStaticFactory<T, I>::registered = RegisterObjectFactory(TClassIdentifier<T>::Get(),
                                                                    TInterfaceIdentifier<I>::Get(),
                                                                    &TObjectFactory<T, I>::Instance());

// One row of a registration table: objects of class T handed out as interface I.
template <class T, class I>
struct TRegistration {
  using Class = T;
  using Interface = I;
};

// A library's registration table. Its Registrations.cpp registers the rows at load:
//   [[maybe_unused]] const bool registered = MyRegistrations::Register();
template <class... Rows>
struct TRegistrationTable {
  static constexpr std::size_t kRows = sizeof...(Rows);

  // Registers every row in order; true when each one was new.
  static bool Register() {
    bool allNew = true;
    ((allNew = RegisterObjectFactory(
                   TClassIdentifier<typename Rows::Class>::Get(),
                   TInterfaceIdentifier<typename Rows::Interface>::Get(),
                   &TObjectFactory<typename Rows::Class, typename Rows::Interface>::Instance()) &&
               allNew),
     ...);
    return allNew;
  }

  // f.template operator()<Class, Interface>() for every row, in order.
  template <class F>
  static void ForEach(F&& f) {
    (f.template operator()<typename Rows::Class, typename Rows::Interface>(), ...);
  }
};

// The core's own rows: the plain value types, each under its identifier as class and
// interface. Registered beside the registry, so that every program that can create
// objects has them.
using ValueTypeRegistrations =
    TRegistrationTable<TRegistration<char, char>, TRegistration<float, float>, TRegistration<double, double>>;

}  // namespace Wexel::Runtime
