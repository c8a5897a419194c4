// Parametrized functions: a function built from a formula together with the tables of
// the free names it uses (named constants, named functions of one and of two
// variables), so that its owner can bind each name to a value or function later.
#pragma once

#include "core/CharString.h"
#include "core/DynamicVector.h"
#include "core/ValueIterator.h"
#include "math/Constant.h"
#include "math/FunctionProxy.h"

#include <boost/unordered_map.hpp>

namespace Wexel::Math {

using Containers::IConstValueIterator;

template <class I>
class TIParametrizedFunction {
 public:
  // The function built from the formula, or null before one is set. Stays owned.
  virtual I* GetRootFunction() const = 0;
  // Sets every placeholder of the name; false for a null or unknown name.
  virtual bool SetParameter(const char* name, double value) = 0;
  // Binds every proxy of the name to one clone of function (the caller keeps its
  // own); false for a null or unknown name or a null function.
  virtual bool SetFunction(const char* name, const IFunction* function) = 0;
  virtual bool SetBinaryFunction(const char* name, const IBinaryFunction* function) = 0;
  // New iterators over the names of each table, in no meaningful order; the caller
  // deletes them. The function must not change while they are used.
  virtual IConstValueIterator<const char*>* CreateParametersIterator() const = 0;
  virtual IConstValueIterator<const char*>* CreateFunctionsIterator() const = 0;
  virtual IConstValueIterator<const char*>* CreateBinaryFunctionsIterator() const = 0;
  virtual ~TIParametrizedFunction() = default;
};

// The placeholder class of parameters in a tree of each kind.
template <class I>
struct TParameterPlaceholder;
template <>
struct TParameterPlaceholder<IConstant> {
  using Type = CConstant;
};
template <>
struct TParameterPlaceholder<IFunction> {
  using Type = CConstantFunction;
};
template <>
struct TParameterPlaceholder<IBinaryFunction> {
  using Type = CConstantBinaryFunction;
};

// The tables refer to objects owned by the root function's tree; they own only their
// lists. Not serialisable: it is rebuilt from its formula.
template <class I>
class TParametrizedFunction : public virtual TIParametrizedFunction<I> {
 public:
  using Placeholder = typename TParameterPlaceholder<I>::Type;

  TParametrizedFunction() = default;
  TParametrizedFunction(const TParametrizedFunction&) = delete;
  TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;
  ~TParametrizedFunction() override {
    m_parameters.clear();
    m_functions.clear();
    m_binaryFunctions.clear();
    delete m_root;
  }

  // Destroys the root held so far and takes ownership of root.
  virtual void SetRootFunction(I* root) {
    if (root == m_root) return;
    delete m_root;
    m_root = root;
  }

  // Table filling while a formula is built: each placeholder or proxy is appended to
  // its name's list, in creation order. The objects belong to the tree.
  void AddParameter(const char* name, Placeholder* placeholder) {
    m_parameters[Core::CCharString(name)].Append(placeholder);
  }
  void AddFunctionProxy(const char* name, CFunctionProxy* proxy) {
    m_functions[Core::CCharString(name)].Append(proxy);
  }
  void AddBinaryFunctionProxy(const char* name, CBinaryFunctionProxy* proxy) {
    m_binaryFunctions[Core::CCharString(name)].Append(proxy);
  }

  I* GetRootFunction() const override { return m_root; }

  bool SetParameter(const char* name, double value) override {
    auto* list = Find(m_parameters, name);
    if (!list) return false;
    for (Placeholder* placeholder : *list) placeholder->SetValue(value);
    return true;
  }

  bool SetFunction(const char* name, const IFunction* function) override {
    return Bind(m_functions, name, function);
  }
  bool SetBinaryFunction(const char* name, const IBinaryFunction* function) override {
    return Bind(m_binaryFunctions, name, function);
  }

  IConstValueIterator<const char*>* CreateParametersIterator() const override {
    return NamesOf(m_parameters);
  }
  IConstValueIterator<const char*>* CreateFunctionsIterator() const override { return NamesOf(m_functions); }
  IConstValueIterator<const char*>* CreateBinaryFunctionsIterator() const override {
    return NamesOf(m_binaryFunctions);
  }

 private:
  template <class T>
  class TList : public Core::TDynamicVector<T*> {
   public:
    void Append(T* item) {
      const int count = this->GetCount();
      this->Resize(count + 1, false);
      (*this)[count] = item;
    }
  };
  template <class T>
  using TTable = boost::unordered_map<Core::CCharString, TList<T>, Core::CCharStringHash>;

  template <class T>
  static TList<T>* Find(TTable<T>& table, const char* name) {
    if (!name) return nullptr;
    auto found = table.find(Core::CCharString(name));
    if (found == table.end() || found->second.GetCount() == 0) return nullptr;
    return &found->second;
  }

  // The first proxy owns the one clone; the others borrow it.
  template <class P, class F>
  static bool Bind(TTable<P>& table, const char* name, const F* function) {
    auto* list = Find(table, name);
    if (!list || !function) return false;
    const F* clone = function->Clone();
    for (int i = 0; i < list->GetCount(); ++i) (*list)[i]->GetTarget().SetObject(clone, i == 0 ? 1 : 0);
    return true;
  }

  template <class T>
  static IConstValueIterator<const char*>* NamesOf(const TTable<T>& table) {
    return new Containers::TStdConstValueIterator<const char*, TTable<T>, Containers::CFirstAdapt>(table);
  }

  TTable<Placeholder> m_parameters;
  TTable<CFunctionProxy> m_functions;
  TTable<CBinaryFunctionProxy> m_binaryFunctions;
  I* m_root = nullptr;
};

}  // namespace Wexel::Math
