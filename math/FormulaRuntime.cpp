// The ANTLR 3 C runtime, loaded when the first formula is parsed: only the formula language
// uses it, so the plug-in needs no runtime library at load. The generated lexer and parser
// call the entry points below by name; everything else they reach through the tables the
// runtime fills in. Without the library no input stream is made and a parse fails.
#include <antlr3.h>

#include "platform/Module.h"

namespace {

// Twelve function pointers with one rule: Runtime() hands out either a table with every pointer
// set or one with every pointer null. A test of one field therefore answers for all the others. A
// new entry point needs a field here, a Find line in Runtime() and a forwarder below.
struct FormulaRuntime {
  // decltype takes only the signature from antlr3.h and calls nothing, so each pointer type
  // follows the header's declaration.
  decltype(&antlr3StringStreamNew) stringStreamNew = nullptr;
  decltype(&antlr3LexerNewStream) lexerNewStream = nullptr;
  decltype(&antlr3ParserNewStream) parserNewStream = nullptr;
  decltype(&antlr3CommonTokenStreamSourceNew) tokenStreamSourceNew = nullptr;
  decltype(&ANTLR3_TREE_ADAPTORNew) treeAdaptorNew = nullptr;
  decltype(&antlr3VectorFactoryNew) vectorFactoryNew = nullptr;
  decltype(&antlr3RewriteRuleSubtreeStreamNewAE) subtreeStreamNewAE = nullptr;
  decltype(&antlr3RewriteRuleSubtreeStreamNewAEE) subtreeStreamNewAEE = nullptr;
  decltype(&antlr3RewriteRuleTOKENStreamNewAE) tokenRuleStreamNewAE = nullptr;
  decltype(&antlr3dfapredict) dfaPredict = nullptr;
  decltype(&antlr3dfaspecialStateTransition) dfaSpecialStateTransition = nullptr;
  decltype(&antlr3dfaspecialTransition) dfaSpecialTransition = nullptr;
};

// F is deduced from the field passed in, so the cast yields that field's exact type. The symbol is
// matched by name alone: nothing checks that the library's function has this signature.
template <class F>
bool Find(void* module, const char* name, F& function) {
  function = reinterpret_cast<F>(Wexel::Platform::GetModuleSymbol(module, name));
  return function != nullptr;
}

// The static local is initialised once, and threads that parse their first formula at the same
// time wait for that one load. A failed load is kept as well: the empty table stays until the
// process ends and no later parse tries again.
const FormulaRuntime& Runtime() {
  // Kept loaded for the process: parsed formulas keep the runtime's objects.
  static const FormulaRuntime runtime = [] {
    FormulaRuntime found;
    void* module = Wexel::Platform::LoadModule("libantlr3c-3.4.so.0");
    if (!module) return found;
    // The chain stops at the first name not found. If "antlr3dfapredict" is absent, the nine
    // fields before it are already set and the last two are never looked up.
    const bool all = Find(module, "antlr3StringStreamNew", found.stringStreamNew) &&
                     Find(module, "antlr3LexerNewStream", found.lexerNewStream) &&
                     Find(module, "antlr3ParserNewStream", found.parserNewStream) &&
                     Find(module, "antlr3CommonTokenStreamSourceNew", found.tokenStreamSourceNew) &&
                     Find(module, "ANTLR3_TREE_ADAPTORNew", found.treeAdaptorNew) &&
                     Find(module, "antlr3VectorFactoryNew", found.vectorFactoryNew) &&
                     Find(module, "antlr3RewriteRuleSubtreeStreamNewAE", found.subtreeStreamNewAE) &&
                     Find(module, "antlr3RewriteRuleSubtreeStreamNewAEE", found.subtreeStreamNewAEE) &&
                     Find(module, "antlr3RewriteRuleTOKENStreamNewAE", found.tokenRuleStreamNewAE) &&
                     Find(module, "antlr3dfapredict", found.dfaPredict) &&
                     Find(module, "antlr3dfaspecialStateTransition", found.dfaSpecialStateTransition) &&
                     Find(module, "antlr3dfaspecialTransition", found.dfaSpecialTransition);
    if (all) return found;
    // The fields found so far point into this module, so after the unload the partly filled table
    // must not escape; a fresh, all-null one is returned in its place.
    Wexel::Platform::UnloadModule(module);
    return FormulaRuntime{};
  }();
  return runtime;
}

}  // namespace

extern "C" {

// The first call of every parse: loads the runtime.
pANTLR3_INPUT_STREAM antlr3StringStreamNew(pANTLR3_UINT8 data, ANTLR3_UINT32 encoding, ANTLR3_UINT32 size,
                                           pANTLR3_UINT8 name) {
  // With an empty table the result is null; CFormulaParse then counts one error and returns before
  // it makes a lexer, which keeps the unchecked forwarders below from being reached.
  const auto f = Runtime().stringStreamNew;
  return f ? f(data, encoding, size, name) : nullptr;
}

// The others run only once an input stream exists, so the runtime is there.
pANTLR3_LEXER antlr3LexerNewStream(ANTLR3_UINT32 sizeHint, pANTLR3_INPUT_STREAM input,
                                   pANTLR3_RECOGNIZER_SHARED_STATE state) {
  // No null test here: a call without a loaded runtime would jump through a null pointer. This
  // holds for each forwarder that follows.
  return Runtime().lexerNewStream(sizeHint, input, state);
}

pANTLR3_PARSER antlr3ParserNewStream(ANTLR3_UINT32 sizeHint, pANTLR3_TOKEN_STREAM tstream,
                                     pANTLR3_RECOGNIZER_SHARED_STATE state) {
  return Runtime().parserNewStream(sizeHint, tstream, state);
}

// CFormulaParse calls this itself, between making the lexer and the parser. The stream is later
// released through its own free pointer, so the table needs no entry for releasing objects.
pANTLR3_COMMON_TOKEN_STREAM antlr3CommonTokenStreamSourceNew(ANTLR3_UINT32 hint,
                                                             pANTLR3_TOKEN_SOURCE source) {
  return Runtime().tokenStreamSourceNew(hint, source);
}

pANTLR3_BASE_TREE_ADAPTOR ANTLR3_TREE_ADAPTORNew(pANTLR3_STRING_FACTORY strFactory) {
  return Runtime().treeAdaptorNew(strFactory);
}

pANTLR3_VECTOR_FACTORY antlr3VectorFactoryNew(ANTLR3_UINT32 sizeHint) {
  return Runtime().vectorFactoryNew(sizeHint);
}

pANTLR3_REWRITE_RULE_SUBTREE_STREAM antlr3RewriteRuleSubtreeStreamNewAE(pANTLR3_BASE_TREE_ADAPTOR adaptor,
                                                                        pANTLR3_BASE_RECOGNIZER rec,
                                                                        pANTLR3_UINT8 description) {
  return Runtime().subtreeStreamNewAE(adaptor, rec, description);
}

// Unlike the AE form above, this one also passes on a first element for the new stream to start
// with.
pANTLR3_REWRITE_RULE_SUBTREE_STREAM antlr3RewriteRuleSubtreeStreamNewAEE(pANTLR3_BASE_TREE_ADAPTOR adaptor,
                                                                         pANTLR3_BASE_RECOGNIZER rec,
                                                                         pANTLR3_UINT8 description,
                                                                         void* oneElement) {
  return Runtime().subtreeStreamNewAEE(adaptor, rec, description, oneElement);
}

pANTLR3_REWRITE_RULE_TOKEN_STREAM antlr3RewriteRuleTOKENStreamNewAE(pANTLR3_BASE_TREE_ADAPTOR adaptor,
                                                                    pANTLR3_BASE_RECOGNIZER rec,
                                                                    pANTLR3_UINT8 description) {
  return Runtime().tokenRuleStreamNewAE(adaptor, rec, description);
}

// Prediction reads the tables in cdfa and returns the number of the alternative to take; the input
// position belongs to the caller's stream, and this forwarder keeps no state.
ANTLR3_INT32 antlr3dfapredict(void* ctx, pANTLR3_BASE_RECOGNIZER rec, pANTLR3_INT_STREAM is,
                              pANTLR3_CYCLIC_DFA cdfa) {
  return Runtime().dfaPredict(ctx, rec, is, cdfa);
}

ANTLR3_INT32 antlr3dfaspecialStateTransition(void* ctx, pANTLR3_BASE_RECOGNIZER rec, pANTLR3_INT_STREAM is,
                                             pANTLR3_CYCLIC_DFA dfa, ANTLR3_INT32 s) {
  return Runtime().dfaSpecialStateTransition(ctx, rec, is, dfa, s);
}

ANTLR3_INT32 antlr3dfaspecialTransition(void* ctx, pANTLR3_BASE_RECOGNIZER rec, pANTLR3_INT_STREAM is,
                                        pANTLR3_CYCLIC_DFA dfa, ANTLR3_INT32 s) {
  return Runtime().dfaSpecialTransition(ctx, rec, is, dfa, s);
}

}  // extern "C"
