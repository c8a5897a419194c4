/*
 * Turns the text of a formula into a tree of function objects, or into null when the text cannot
 * be parsed or built. Build parses the text and BuildNode walks the parse tree from the root; a
 * template handles what the builders share, and three concrete builders supply the leaves and
 * joining objects for constants, functions of one variable and functions of two. A null from a
 * subtree is passed up, so one bad node fails the whole formula. The parametrized builders create
 * their result object before the walk and record unknown names in it as the walk meets them.
 */
#include "math/FormulaBuilder.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/FunctionProxy.h"
#include "math/Functions.h"
#include "math/IfFunction.h"

namespace Wexel::Math {

namespace {

namespace Lib = FunctionsLibrary;
constexpr double kPi = 3.141592653589793;

// The decimal value of an INTEGER or FLOAT token ("12", "0.5", ".5"), whatever the
// process locale. Digits beyond the range of doubles give infinity (or 0 for a
// fraction too small), as strtod would.
bool ParseNumber(const char* text, double& value) {
  const char* end = text + std::strlen(text);
  // The fixed format takes no exponent. When the result is out of range, from_chars leaves value
  // as it was, unlike strtod, so the branch below has to set it.
  const auto [ptr, error] = std::from_chars(text, end, value, std::chars_format::fixed);
  if (ptr == text) return false;
  // The same error stands for too large and too small, and the digits before the point tell which.
  // A 1 followed by 400 zeros has a non-zero digit there and gives infinity; "0." followed by 400
  // zeros and a 1 has none and gives 0. The scan stops at ptr, the end of the matched number.
  if (error == std::errc::result_out_of_range) {
    bool integerPartNonZero = false;
    for (const char* p = text; p < ptr && *p != '.'; ++p)
      integerPartNonZero = integerPartNonZero || *p != '0';
    value = integerPartNonZero ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc()) {
    return false;
  }
  return true;
}

// A name as written in formulas with the accessor of its shared function. Keeping the accessor
// instead of the object means that no instance is asked for until a lookup matches.
struct CUnaryName {
  const char* name;
  IFunction& (*instance)();
};
// Names match exactly, case included. A name added here becomes a built-in of every builder, and
// in the parametrized ones it stops being available for a proxy.
const CUnaryName kUnaryNames[] = {
    {"exp", &TFunction<&Lib::Exp>::Instance},   {"log", &TFunction<&Lib::Log>::Instance},
    {"cosh", &TFunction<&Lib::Cosh>::Instance}, {"sinh", &TFunction<&Lib::Sinh>::Instance},
    {"tanh", &TFunction<&Lib::Tanh>::Instance}, {"sqrt", &TFunction<&Lib::SquareRoot>::Instance},
    {"cos", &TFunction<&Lib::Cos>::Instance},   {"sin", &TFunction<&Lib::Sin>::Instance},
    {"tan", &TFunction<&Lib::Tan>::Instance},   {"floor", &TFunction<&Lib::Floor>::Instance},
    {"ceil", &TFunction<&Lib::Ceil>::Instance}, {"round", &TFunction<&Lib::Round>::Instance},
    {"abs", &TFunction<&Lib::Abs>::Instance},
};

struct CBinaryName {
  const char* name;
  IBinaryFunction& (*instance)();
};
// Searched for calls with two arguments only. "min" with one argument is therefore not a known
// name: a plain builder rejects it, and a parametrized one makes a proxy called "min".
const CBinaryName kBinaryNames[] = {
    {"min", &TBinaryFunction<&Lib::Min>::Instance},
    {"max", &TBinaryFunction<&Lib::Max>::Instance},
    {"bitvalue", &TBinaryFunction<&Lib::BitValue>::Instance},
};

// The combining function of each operator token.
std::unique_ptr<IBinaryFunction> OperatorFunction(int type) {
  IBinaryFunction* shared = nullptr;
  switch (type) {
    case FormulaTokens::kOr:
      shared = &TBinaryFunction<&Lib::Or>::Instance();
      break;
    case FormulaTokens::kAnd:
      shared = &TBinaryFunction<&Lib::And>::Instance();
      break;
    case FormulaTokens::kEquals:
      shared = &TBinaryFunction<&Lib::Equality>::Instance();
      break;
    case FormulaTokens::kNotEquals:
      shared = &TBinaryFunction<&Lib::NotEqual>::Instance();
      break;
    case FormulaTokens::kLowerThan:
      shared = &TBinaryFunction<&Lib::LowerThan>::Instance();
      break;
    case FormulaTokens::kLowerThanEqual:
      shared = &TBinaryFunction<&Lib::LowerThanEqual>::Instance();
      break;
    case FormulaTokens::kGreaterThan:
      shared = &TBinaryFunction<&Lib::GreaterThan>::Instance();
      break;
    case FormulaTokens::kGreaterThanEqual:
      shared = &TBinaryFunction<&Lib::GreaterThanEqual>::Instance();
      break;
    case FormulaTokens::kPlus:
      shared = &TBinaryFunction<&Lib::Sum>::Instance();
      break;
    case FormulaTokens::kMinus:
      shared = &TBinaryFunction<&Lib::Difference>::Instance();
      break;
    case FormulaTokens::kMult:
      shared = &TBinaryFunction<&Lib::Product>::Instance();
      break;
    case FormulaTokens::kDiv:
      shared = &TBinaryFunction<&Lib::Division>::Instance();
      break;
    case FormulaTokens::kMod:
      shared = &TBinaryFunction<&Lib::Modulo>::Instance();
      break;
    case FormulaTokens::kPow:
      shared = &TBinaryFunction<&Lib::Power>::Instance();
      break;
    default:
      return nullptr;
  }
  // The caller owns what it gets and will delete it, so it receives a clone and not the shared
  // instance.
  return std::unique_ptr<IBinaryFunction>(shared->Clone());
}

}  // namespace

// The walk ---------------------------------------------------------------------------

template <class I>
I* TLocalFormulaBuilder<I>::Build(const char* text) {
  if (!text) return nullptr;
  try {
    // The parse object stays alive until the walk has ended, since the nodes are read from it.
    const CFormulaParse parse(text);
    if (!parse.IsValid()) return nullptr;
    m_depth = 0;
    // From here the caller owns the tree through a raw pointer.
    return BuildNode(parse.GetRoot()).release();
  } catch (...) {
    // Out of memory while parsing or building: nothing, and everything built so
    // far has been released by its owner.
    return nullptr;
  }
}

// Builds the object for one node and, through the helpers, for everything below it. Operators and
// calls come back here for each operand, so this is the one place where depth has to be counted.
template <class I>
typename TLocalFormulaBuilder<I>::Ptr TLocalFormulaBuilder<I>::BuildNode(CFormulaNode node) {
  // Bounds the recursion, so that deeply nested text gives null instead of exhausting the call
  // stack. The root arrives with m_depth 0, so kMaxDepth nested levels are accepted and a node one
  // level deeper fails the formula.
  if (m_depth >= kMaxDepth) return nullptr;
  // Takes the level back on every way out, including the many early returns and an exception from
  // an allocation. Siblings thus start from the same depth, and only nesting counts, not the
  // length of a formula.
  struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(++d) {}
    ~DepthScope() { --depth; }
  } scope(m_depth);

  const int type = node.GetType();
  switch (type) {
    case FormulaTokens::kParam:
      return BuildParameter(node);
    case FormulaTokens::kNegate:
      // The unary operators take the same path as named calls of one argument: ApplyFunction
      // builds the node's single child and puts the function on top of it.
      return ApplyFunction(node, std::unique_ptr<IFunction>(TFunction<&Lib::Negate>::Instance().Clone()));
    case FormulaTokens::kNot:
      return ApplyFunction(node, std::unique_ptr<IFunction>(TFunction<&Lib::Not>::Instance().Clone()));
    case FormulaTokens::kInteger:
    case FormulaTokens::kFloat: {
      double value = 0;
      if (!ParseNumber(node.GetText(), value)) return nullptr;
      return MakeConstant(value);
    }
    case FormulaTokens::kBoolean:
      // Truth values are plain numbers here: "true" is 1 and any other text of this token is 0.
      return MakeConstant(std::strcmp(node.GetText(), "true") == 0 ? 1.0 : 0.0);
    case FormulaTokens::kIdent:
      return BuildCall(node);
    default:
      break;
  }
  // Relies on the binary operator tokens lying between kOr and kPow. A token within that range
  // without a case in OperatorFunction yields a null function, which BuildOperation turns into a
  // failure.
  if (type >= FormulaTokens::kOr && type <= FormulaTokens::kPow)
    return BuildOperation(node, OperatorFunction(type));
  // String and date literals are part of the language, but no builder takes them.
  return nullptr;
}

// Joins two operands, for operator tokens and for calls with two arguments alike. Child 0 becomes
// the first operand and child 1 the second, which matters for difference, division, modulo and
// power. On an early return the smart pointers free the function and an operand already built.
template <class I>
typename TLocalFormulaBuilder<I>::Ptr TLocalFormulaBuilder<I>::BuildOperation(
    CFormulaNode node, std::unique_ptr<IBinaryFunction> function) {
  if (!function || node.GetChildCount() != 2) return nullptr;
  Ptr first = BuildNode(node.GetChild(0));
  if (!first) return nullptr;
  Ptr second = BuildNode(node.GetChild(1));
  if (!second) return nullptr;
  return MakeCombination(std::move(first), std::move(second), std::move(function));
}

// The number of arguments alone selects the kind of call; the name is looked up afterwards. No
// arguments, or more than three, fail the formula.
template <class I>
typename TLocalFormulaBuilder<I>::Ptr TLocalFormulaBuilder<I>::BuildCall(CFormulaNode node) {
  switch (node.GetChildCount()) {
    case 1:
      return BuildUnaryCall(node);
    case 2:
      return BuildBinaryCall(node);
    case 3:
      return BuildTernaryCall(node);
    default:
      return nullptr;
  }
}

template <class I>
typename TLocalFormulaBuilder<I>::Ptr TLocalFormulaBuilder<I>::BuildUnaryCall(CFormulaNode node) {
  if (node.GetChildCount() != 1) return nullptr;
  // The name is checked before the argument is built, so an unknown name costs no subtree.
  std::unique_ptr<IFunction> function = KnownUnaryFunction(node.GetText());
  if (!function) return nullptr;
  return ApplyFunction(node, std::move(function));
}

template <class I>
typename TLocalFormulaBuilder<I>::Ptr TLocalFormulaBuilder<I>::BuildBinaryCall(CFormulaNode node) {
  if (node.GetChildCount() != 2) return nullptr;
  std::unique_ptr<IBinaryFunction> function = KnownBinaryFunction(node.GetText());
  if (!function) return nullptr;
  return BuildOperation(node, std::move(function));
}

// The only call with three arguments is "if". Both branches are built whatever the condition is,
// so a branch that would not be chosen can still fail the formula: with the constant builder, a
// variable as third argument gives null even when the condition is "true".
template <class I>
typename TLocalFormulaBuilder<I>::Ptr TLocalFormulaBuilder<I>::BuildTernaryCall(CFormulaNode node) {
  if (node.GetChildCount() != 3 || std::strcmp(node.GetText(), "if") != 0) return nullptr;
  Ptr condition = BuildNode(node.GetChild(0));
  if (!condition) return nullptr;
  Ptr valueIfTrue = BuildNode(node.GetChild(1));
  if (!valueIfTrue) return nullptr;
  Ptr valueIfFalse = BuildNode(node.GetChild(2));
  if (!valueIfFalse) return nullptr;
  return MakeIf(std::move(condition), std::move(valueIfTrue), std::move(valueIfFalse));
}

template <class I>
typename TLocalFormulaBuilder<I>::Ptr TLocalFormulaBuilder<I>::BuildParameter(CFormulaNode node) {
  // The name of a parameter node is the text of its only child, not of the node itself.
  const char* name = ParameterName(node);
  if (!name) return nullptr;
  // pi keeps its meaning even where a variable has that name.
  if (std::strcmp(name, "pi") == 0) return MakeConstant(kPi);
  return MakeVariable(name);
}

template <class I>
const char* TLocalFormulaBuilder<I>::ParameterName(CFormulaNode node) {
  if (node.GetChildCount() != 1) return nullptr;
  return node.GetChild(0).GetText();
}

// Returns a fresh clone that the caller owns, or null for an unknown name. The parametrized
// builder also uses it as a mere test and drops the clone.
template <class I>
std::unique_ptr<IFunction> TLocalFormulaBuilder<I>::KnownUnaryFunction(const char* name) {
  for (const CUnaryName& entry : kUnaryNames) {
    if (std::strcmp(entry.name, name) == 0) return std::unique_ptr<IFunction>(entry.instance().Clone());
  }
  return nullptr;
}

template <class I>
std::unique_ptr<IBinaryFunction> TLocalFormulaBuilder<I>::KnownBinaryFunction(const char* name) {
  for (const CBinaryName& entry : kBinaryNames) {
    if (std::strcmp(entry.name, name) == 0) return std::unique_ptr<IBinaryFunction>(entry.instance().Clone());
  }
  return nullptr;
}

// The member templates are defined in this source file, so other source files can link only
// against the instances listed here. A builder for another interface needs a line of its own.
template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;

// Constants ----------------------------------------------------------------------------

CConstantFormulaBuilder::Ptr CConstantFormulaBuilder::ApplyFunction(CFormulaNode node,
                                                                    std::unique_ptr<IFunction> function) {
  if (node.GetChildCount() != 1) return nullptr;
  Ptr child = BuildNode(node.GetChild(0));
  if (!child) return nullptr;
  // The raw pointers are released only after the new object exists. If the allocation throws, the
  // unique pointers still own function and child and free them; releasing earlier would leak both.
  // The other makers that pass get() to a constructor keep the same order.
  Ptr result(new CConstantComposition(function.get(), child.get(), 1));
  function.release();
  child.release();
  return result;
}

CConstantFormulaBuilder::Ptr CConstantFormulaBuilder::MakeConstant(double value) const {
  return Ptr(new CConstant(value));
}

// A constant has no variables, so a name other than pi fails a plain constant formula. In the
// parametrized builder this null is what leads to a placeholder.
CConstantFormulaBuilder::Ptr CConstantFormulaBuilder::MakeVariable(const char*) const { return nullptr; }

CConstantFormulaBuilder::Ptr CConstantFormulaBuilder::MakeCombination(
    Ptr first, Ptr second, std::unique_ptr<IBinaryFunction> combine) const {
  Ptr result(new CConstantsCombination(first.get(), second.get(), combine.get(), 1));
  first.release();
  second.release();
  combine.release();
  return result;
}

CConstantFormulaBuilder::Ptr CConstantFormulaBuilder::MakeIf(Ptr condition, Ptr valueIfTrue,
                                                             Ptr valueIfFalse) const {
  Ptr result(new CConstantsIf(condition.get(), valueIfTrue.get(), valueIfFalse.get(), 1));
  condition.release();
  valueIfTrue.release();
  valueIfFalse.release();
  return result;
}

// Functions of one variable --------------------------------------------------------------

CFunctionFormulaBuilder::Ptr CFunctionFormulaBuilder::ApplyFunction(CFormulaNode node,
                                                                    std::unique_ptr<IFunction> function) {
  if (node.GetChildCount() != 1) return nullptr;
  Ptr child = BuildNode(node.GetChild(0));
  if (!child) return nullptr;
  // x goes through the child, then through the function.
  auto composition = std::make_unique<CFunctionsComposition>(2, 1);
  // Entry 0 is applied first, so the order of these two calls' indices sets the meaning. For
  // sqrt(x + 1) at x = 8, entry 0 gives 9 and entry 1 then gives 3; swapped, it would compute
  // sqrt(8) + 1.
  composition->SetEntry(0, child.release());
  composition->SetEntry(1, function.release());
  return composition;
}

CFunctionFormulaBuilder::Ptr CFunctionFormulaBuilder::MakeConstant(double value) const {
  return Ptr(new CConstantFunction(value));
}

// The variable itself is the identity function, cloned for each occurrence so that every place in
// the tree owns its own object. A different name gives null.
CFunctionFormulaBuilder::Ptr CFunctionFormulaBuilder::MakeVariable(const char* name) const {
  if (std::strcmp(name, m_variableName.CStr()) != 0) return nullptr;
  return Ptr(TFunction<&Lib::Identity>::Instance().Clone());
}

CFunctionFormulaBuilder::Ptr CFunctionFormulaBuilder::MakeCombination(
    Ptr first, Ptr second, std::unique_ptr<IBinaryFunction> combine) const {
  Ptr result(new CFunctionsCombination(first.get(), second.get(), combine.get(), 1));
  first.release();
  second.release();
  combine.release();
  return result;
}

CFunctionFormulaBuilder::Ptr CFunctionFormulaBuilder::MakeIf(Ptr condition, Ptr valueIfTrue,
                                                             Ptr valueIfFalse) const {
  Ptr result(new CFunctionsIf(condition.get(), valueIfTrue.get(), valueIfFalse.get(), 1));
  condition.release();
  valueIfTrue.release();
  valueIfFalse.release();
  return result;
}

// Functions of two variables ---------------------------------------------------------------

CBinaryFunctionFormulaBuilder::Ptr CBinaryFunctionFormulaBuilder::ApplyFunction(
    CFormulaNode node, std::unique_ptr<IFunction> function) {
  if (node.GetChildCount() != 1) return nullptr;
  Ptr child = BuildNode(node.GetChild(0));
  if (!child) return nullptr;
  // The constructor takes the outer function first and the child second, the reverse of the entry
  // order used for functions of one variable.
  Ptr result(new CBinaryFunctionComposition(function.get(), child.get(), 1));
  function.release();
  child.release();
  return result;
}

CBinaryFunctionFormulaBuilder::Ptr CBinaryFunctionFormulaBuilder::MakeConstant(double value) const {
  return Ptr(new CConstantBinaryFunction(value));
}

CBinaryFunctionFormulaBuilder::Ptr CBinaryFunctionFormulaBuilder::MakeVariable(const char* name) const {
  // Where both variables have the same name, it is the first.
  if (std::strcmp(name, m_firstVariableName.CStr()) == 0) {
    return Ptr(TBinaryFunction<&Lib::X>::Instance().Clone());
  }
  if (std::strcmp(name, m_secondVariableName.CStr()) == 0) {
    return Ptr(TBinaryFunction<&Lib::Y>::Instance().Clone());
  }
  // Neither variable: a plain formula fails here, while a parametrized one goes on to make a
  // placeholder.
  return nullptr;
}

CBinaryFunctionFormulaBuilder::Ptr CBinaryFunctionFormulaBuilder::MakeCombination(
    Ptr first, Ptr second, std::unique_ptr<IBinaryFunction> combine) const {
  Ptr result(new CBinaryFunctionsCombination(first.get(), second.get(), combine.get(), 1));
  first.release();
  second.release();
  combine.release();
  return result;
}

CBinaryFunctionFormulaBuilder::Ptr CBinaryFunctionFormulaBuilder::MakeIf(Ptr condition, Ptr valueIfTrue,
                                                                         Ptr valueIfFalse) const {
  Ptr result(new CBinaryFunctionsIf(condition.get(), valueIfTrue.get(), valueIfFalse.get(), 1));
  condition.release();
  valueIfTrue.release();
  valueIfFalse.release();
  return result;
}

// Parametrized builders ---------------------------------------------------------------------

template <class I>
TIParametrizedFunction<I>* TParametrizedFunctionFormulaBuilder<I>::BuildParametrized(const char* text) {
  try {
    // Must exist before the walk starts, because the overrides below record names in it. They also
    // test it: while it is null they behave like the plain builder.
    m_function = std::make_unique<TParametrizedFunction<I>>();
    // Build turns its own exceptions into null, so a failure while a name is being recorded also
    // arrives here as a null root.
    I* root = this->Build(text);
    if (!root) {
      // The tables refer only to objects of the discarded tree.
      m_function.reset();
      return nullptr;
    }
    m_function->SetRootFunction(root);
    // Releasing leaves m_function null, so the builder holds nothing of the finished result and a
    // later call starts with empty tables.
    return m_function.release();
  } catch (...) {
    m_function.reset();
    return nullptr;
  }
}

// The base class is asked first, so pi and the declared variables keep their meaning and only the
// names it refuses become parameters. With the variable "x", "a*x + a" records "a" twice, with two
// placeholders that both start at 0. A misspelt variable is therefore taken as a parameter and not
// reported.
template <class I>
typename TParametrizedFunctionFormulaBuilder<I>::Ptr TParametrizedFunctionFormulaBuilder<I>::BuildParameter(
    CFormulaNode node) {
  Ptr built = Base::BuildParameter(node);
  const char* name = this->ParameterName(node);
  if (built || !m_function || !name || !name[0]) return built;
  // Each occurrence of a name gets a placeholder of its own; the tree owns them.
  auto placeholder = std::make_unique<typename TParametrizedFunction<I>::Placeholder>(0.0);
  // Recorded while the unique pointer still owns the placeholder, so it is freed if AddParameter
  // throws.
  m_function->AddParameter(name, placeholder.get());
  return Ptr(placeholder.release());
}

// An unknown name with one argument becomes a proxy recorded under that name instead of an error.
template <class I>
typename TParametrizedFunctionFormulaBuilder<I>::Ptr TParametrizedFunctionFormulaBuilder<I>::BuildUnaryCall(
    CFormulaNode node) {
  const char* name = node.GetText();
  // A known name keeps its meaning: when its argument fails, so does the call.
  if (!m_function || this->KnownUnaryFunction(name) || !name[0]) return Base::BuildUnaryCall(node);
  auto proxy = std::make_unique<CFunctionProxy>();
  // The proxy has to be recorded before the next line moves it away. The argument is built after
  // that, so in f(g(1)) the name f is recorded before g. If the argument fails, the proxy is
  // destroyed while the table still points to it, which is why BuildParametrized discards the
  // table together with the tree.
  m_function->AddFunctionProxy(name, proxy.get());
  return this->ApplyFunction(node, std::move(proxy));
}

// The counterpart for two arguments, with proxies recorded separately from those of one argument:
// f(1) and f(1, 2) in one formula make one entry of each kind.
template <class I>
typename TParametrizedFunctionFormulaBuilder<I>::Ptr TParametrizedFunctionFormulaBuilder<I>::BuildBinaryCall(
    CFormulaNode node) {
  const char* name = node.GetText();
  if (!m_function || this->KnownBinaryFunction(name) || !name[0]) return Base::BuildBinaryCall(node);
  auto proxy = std::make_unique<CBinaryFunctionProxy>();
  m_function->AddBinaryFunctionProxy(name, proxy.get());
  // BuildOperation treats the proxy like any operator function and builds both arguments.
  return this->BuildOperation(node, std::move(proxy));
}

template class TParametrizedFunctionFormulaBuilder<IConstant>;
template class TParametrizedFunctionFormulaBuilder<IFunction>;
template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

// Entry points ---------------------------------------------------------------------------------

IConstant* CreateConstantFromFormula(const char* text) {
  // Each entry point uses a builder of its own, so calls share no builder state. The caller owns
  // the result, which is null on failure.
  CConstantFormulaBuilder builder;
  return builder.Build(text);
}

IFunction* CreateFunctionFromFormula(const char* text, const char* variableName) {
  CFunctionFormulaBuilder builder(variableName);
  return builder.Build(text);
}

// With no variables to declare, every name except pi becomes a parameter: "a + 2*pi" has the one
// parameter "a".
TIParametrizedFunction<IConstant>* CreateParametrizedConstant(const char* text) {
  TParametrizedFunctionFormulaBuilder<IConstant> builder;
  return builder.BuildParametrized(text);
}

// The declared variable stays the argument of the function and the other names become parameters:
// in "a*x" with the variable "x", only "a" is recorded.
TIParametrizedFunction<IFunction>* CreateParametrizedFunction(const char* text, const char* variableName) {
  CParametrizedFunctionFormulaBuilder builder(variableName);
  return builder.BuildParametrized(text);
}

TIParametrizedFunction<IBinaryFunction>* CreateParametrizedBinaryFunction(const char* text,
                                                                          const char* firstVariableName,
                                                                          const char* secondVariableName) {
  // The order of the names matters: the first is matched before the second and stands for the
  // first argument.
  CParametrizedBinaryFunctionFormulaBuilder builder(firstVariableName, secondVariableName);
  return builder.BuildParametrized(text);
}

}  // namespace Wexel::Math
