// Formula builders: a formula text becomes a constant, a function of one variable or a
// function of two variables; the result is a new object owned by the caller, or null.
#pragma once

#include <memory>

#include "core/CharString.h"
#include "math/FormulaParse.h"
#include "math/Function.h"
#include "math/ParametrizedFunction.h"

namespace Wexel::Math {

// Entry points; a null text yields null, a null variable name means "x" (first) or
// "y" (second).
IConstant* CreateConstantFromFormula(const char* text);
IFunction* CreateFunctionFromFormula(const char* text, const char* variableName);
TIParametrizedFunction<IConstant>* CreateParametrizedConstant(const char* text);
TIParametrizedFunction<IFunction>* CreateParametrizedFunction(const char* text, const char* variableName);
TIParametrizedFunction<IBinaryFunction>* CreateParametrizedBinaryFunction(const char* text,
                                                                          const char* firstVariableName,
                                                                          const char* secondVariableName);

// The walk shared by the three kinds: one object per node of the syntax tree. Builders
// live on the stack for one build and write no message.
template <class I>
class TLocalFormulaBuilder {
 public:
  // Trees deeper than this yield nothing, so that a crafted formula cannot exhaust
  // the stack while it is built, evaluated or destroyed. Every operator of a chain is a
  // level (a + b + c is (a + b) + c), so this is also the longest sum a formula can be.
  static constexpr int kMaxDepth = 1000;

  // A new object built from the text, or null.
  I* Build(const char* text);

 protected:
  using Ptr = std::unique_ptr<I>;

  TLocalFormulaBuilder() = default;
  ~TLocalFormulaBuilder() = default;
  TLocalFormulaBuilder(const TLocalFormulaBuilder&) = delete;
  TLocalFormulaBuilder& operator=(const TLocalFormulaBuilder&) = delete;

  // A PARAM node: "pi", the variables of the kind, nothing else.
  virtual Ptr BuildParameter(CFormulaNode node);
  // function (owned from here on) applied to the node's single child.
  virtual Ptr ApplyFunction(CFormulaNode node, std::unique_ptr<IFunction> function) = 0;
  virtual Ptr BuildUnaryCall(CFormulaNode node);
  virtual Ptr BuildBinaryCall(CFormulaNode node);
  virtual Ptr BuildTernaryCall(CFormulaNode node);

  // The objects of the builder's kind.
  virtual Ptr MakeConstant(double value) const = 0;
  virtual Ptr MakeVariable(const char* name) const = 0;
  virtual Ptr MakeCombination(Ptr first, Ptr second, std::unique_ptr<IBinaryFunction> combine) const = 0;
  virtual Ptr MakeIf(Ptr condition, Ptr valueIfTrue, Ptr valueIfFalse) const = 0;

  Ptr BuildNode(CFormulaNode node);
  Ptr BuildOperation(CFormulaNode node, std::unique_ptr<IBinaryFunction> function);
  Ptr BuildCall(CFormulaNode node);

  // The name's text under a PARAM node, or null.
  static const char* ParameterName(CFormulaNode node);
  // Clones of the shared instances of the names known to formulas, or null.
  static std::unique_ptr<IFunction> KnownUnaryFunction(const char* name);
  static std::unique_ptr<IBinaryFunction> KnownBinaryFunction(const char* name);

 private:
  int m_depth = 0;
};

class CConstantFormulaBuilder : public TLocalFormulaBuilder<IConstant> {
 protected:
  Ptr ApplyFunction(CFormulaNode node, std::unique_ptr<IFunction> function) override;
  Ptr MakeConstant(double value) const override;
  Ptr MakeVariable(const char* name) const override;
  Ptr MakeCombination(Ptr first, Ptr second, std::unique_ptr<IBinaryFunction> combine) const override;
  Ptr MakeIf(Ptr condition, Ptr valueIfTrue, Ptr valueIfFalse) const override;
};

class CFunctionFormulaBuilder : public TLocalFormulaBuilder<IFunction> {
 public:
  explicit CFunctionFormulaBuilder(const char* variableName = "x")
      : m_variableName(variableName ? variableName : "x") {}

 protected:
  Ptr ApplyFunction(CFormulaNode node, std::unique_ptr<IFunction> function) override;
  Ptr MakeConstant(double value) const override;
  Ptr MakeVariable(const char* name) const override;
  Ptr MakeCombination(Ptr first, Ptr second, std::unique_ptr<IBinaryFunction> combine) const override;
  Ptr MakeIf(Ptr condition, Ptr valueIfTrue, Ptr valueIfFalse) const override;

 private:
  Core::CCharString m_variableName;
};

class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<IBinaryFunction> {
 public:
  explicit CBinaryFunctionFormulaBuilder(const char* firstVariableName = "x",
                                         const char* secondVariableName = "y")
      : m_firstVariableName(firstVariableName ? firstVariableName : "x"),
        m_secondVariableName(secondVariableName ? secondVariableName : "y") {}

 protected:
  Ptr ApplyFunction(CFormulaNode node, std::unique_ptr<IFunction> function) override;
  Ptr MakeConstant(double value) const override;
  Ptr MakeVariable(const char* name) const override;
  Ptr MakeCombination(Ptr first, Ptr second, std::unique_ptr<IBinaryFunction> combine) const override;
  Ptr MakeIf(Ptr condition, Ptr valueIfTrue, Ptr valueIfFalse) const override;

 private:
  Core::CCharString m_firstVariableName;
  Core::CCharString m_secondVariableName;
};

template <class I>
struct TPlainFormulaBuilder;
template <>
struct TPlainFormulaBuilder<IConstant> {
  using Type = CConstantFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<IFunction> {
  using Type = CFunctionFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<IBinaryFunction> {
  using Type = CBinaryFunctionFormulaBuilder;
};

// The plain builder of the kind, where every name it does not know becomes a
// placeholder constant (value 0) or a function proxy (unbound) recorded by name in a
// parametrized function, so that the caller can bind the free names later.
template <class I>
class TParametrizedFunctionFormulaBuilder : public TPlainFormulaBuilder<I>::Type {
  using Base = typename TPlainFormulaBuilder<I>::Type;

 public:
  using Base::Base;

  // A new parametrized function holding the built tree, or null.
  TIParametrizedFunction<I>* BuildParametrized(const char* text);

 protected:
  using typename Base::Ptr;
  Ptr BuildParameter(CFormulaNode node) override;
  Ptr BuildUnaryCall(CFormulaNode node) override;
  Ptr BuildBinaryCall(CFormulaNode node) override;

 private:
  std::unique_ptr<TParametrizedFunction<I>> m_function;
};

class CParametrizedFunctionFormulaBuilder final : public TParametrizedFunctionFormulaBuilder<IFunction> {
 public:
  using TParametrizedFunctionFormulaBuilder<IFunction>::TParametrizedFunctionFormulaBuilder;
};

class CParametrizedBinaryFunctionFormulaBuilder final
    : public TParametrizedFunctionFormulaBuilder<IBinaryFunction> {
 public:
  using TParametrizedFunctionFormulaBuilder<IBinaryFunction>::TParametrizedFunctionFormulaBuilder;
};

}  // namespace Wexel::Math
