// One parse of a formula text by the generated lexer and parser, and its syntax tree.
// The ANTLR runtime stays behind this interface: callers see types, texts and children.
#pragma once

#include <cstdint>

namespace Wexel::Math {

// Token types of the formula language, which are also the node types of its trees.
namespace FormulaTokens {
enum : int {
  kParam = 4,  // root of a parameter reference; one IDENT child
  kNegate = 5,
  kString = 6,
  kOr = 7,
  kAnd = 8,
  kEquals = 9,
  kNotEquals = 10,
  kLowerThan = 11,
  kLowerThanEqual = 12,
  kGreaterThan = 13,
  kGreaterThanEqual = 14,
  kPlus = 15,
  kMinus = 16,
  kMult = 17,
  kDiv = 18,
  kMod = 19,
  kPow = 20,
  kNot = 21,
  kInteger = 22,
  kFloat = 23,
  kDateTime = 24,
  kBoolean = 25,
  kIdent = 26,  // a call: the name, with the arguments as children
  kWhiteSpace = 30,
  kOpenParenthesis = 31,
  kCloseParenthesis = 32,
  kComma = 33,
};
}  // namespace FormulaTokens

// A node of a parse's syntax tree; valid while its parse lives. A null node answers
// type 0, an empty text and no children.
class CFormulaNode {
 public:
  CFormulaNode() noexcept = default;
  explicit CFormulaNode(void* tree) noexcept : m_tree(tree) {}

  bool IsNull() const noexcept { return m_tree == nullptr; }
  int GetType() const noexcept;
  // The node's text as written (operators, literals with their quotes, names), or
  // the imaginary token's name ("PARAM", "NEGATE"). Never null.
  const char* GetText() const noexcept;
  int GetChildCount() const noexcept;
  // A null node when index is out of range.
  CFormulaNode GetChild(int index) const noexcept;

 private:
  void* m_tree = nullptr;
};

// Parses at construction; frees the parser, the token stream, the lexer and the
// input, in this order, at destruction. Parses on different threads are independent.
class CFormulaParse {
 public:
  // Parenthesised expressions deeper than this are refused before parsing, so that
  // a crafted text cannot exhaust the parser's stack (about 1.3 KB per level): the
  // deepest parse stays within 64 KB.
  static constexpr int kMaxNesting = 32;

  // text: zero-terminated, one character per byte; null is an empty text.
  explicit CFormulaParse(const char* text);
  ~CFormulaParse();
  CFormulaParse(const CFormulaParse&) = delete;
  CFormulaParse& operator=(const CFormulaParse&) = delete;

  // Lexical and syntax errors; a refused text counts one error.
  std::uint32_t GetErrorCount() const noexcept { return m_errorCount; }
  // The column (from 0) of the first error reported, or -1 when none was.
  int GetErrorColumn() const noexcept { return m_errorColumn; }
  // The recognizers' reports, one a line (empty when there was none).
  const char* GetErrorText() const noexcept;
  // True when there was no error and the parse left a tree.
  bool IsValid() const noexcept { return m_errorCount == 0 && !m_root.IsNull(); }

  struct CErrors;
  CFormulaNode GetRoot() const noexcept { return m_root; }

 private:
  void* m_input = nullptr;
  void* m_lexer = nullptr;
  void* m_tokens = nullptr;
  void* m_parser = nullptr;
  CErrors* m_errors = nullptr;
  CFormulaNode m_root;
  std::uint32_t m_errorCount = 0;
  int m_errorColumn = -1;
};

}  // namespace Wexel::Math
