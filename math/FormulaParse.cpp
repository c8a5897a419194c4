#include "math/FormulaParse.h"

#include <cstring>
#include <string>

#include "FormulaLexer.h"
#include "FormulaParser.h"

namespace Wexel::Math {

static_assert(FormulaTokens::kParam == PARAM && FormulaTokens::kNegate == NEGATE &&
                  FormulaTokens::kString == STRING && FormulaTokens::kOr == OR &&
                  FormulaTokens::kAnd == AND && FormulaTokens::kEquals == EQUALS &&
                  FormulaTokens::kNotEquals == NOTEQUALS && FormulaTokens::kLowerThan == LTH &&
                  FormulaTokens::kLowerThanEqual == LTEQ && FormulaTokens::kGreaterThan == GT &&
                  FormulaTokens::kGreaterThanEqual == GTEQ && FormulaTokens::kPlus == PLUS &&
                  FormulaTokens::kMinus == MINUS && FormulaTokens::kMult == MULT &&
                  FormulaTokens::kDiv == DIV && FormulaTokens::kMod == MOD && FormulaTokens::kPow == POW &&
                  FormulaTokens::kNot == NOT && FormulaTokens::kInteger == INTEGER &&
                  FormulaTokens::kFloat == FLOAT && FormulaTokens::kDateTime == DATETIME &&
                  FormulaTokens::kBoolean == BOOLEAN && FormulaTokens::kIdent == IDENT &&
                  FormulaTokens::kWhiteSpace == WS,
              "the generated token types must match the builders' table");

namespace {

// The first characters of the formula, made printable, for error reports.
void AppendFormulaExcerpt(const char* text, std::string& out) {
  out += '"';
  int i = 0;
  for (; text && text[i] && i < 80; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  out += text && text[i] ? "...\"" : "\"";
}

}  // namespace

// What a recognizer reports lands here (through its state's user pointer), so that a
// lexical error fails the parse, the first error's position is known and the caller
// can show the reports where its user reads them: never on the host's error output.
struct CFormulaParse::CErrors {
  std::uint32_t lexical = 0;
  int firstColumn = -1;
  std::string text;
};

namespace {

// Replaces the runtime's report: one line, positions instead of raw pointers.
void DisplayFormulaError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8*) {
  const pANTLR3_EXCEPTION ex = recognizer->state->exception;
  const bool lexer = recognizer->type == ANTLR3_TYPE_LEXER;
  auto* errors = static_cast<CFormulaParse::CErrors*>(recognizer->state->userp);
  if (errors) {
    if (lexer) ++errors->lexical;
    // The lexer reports the column before the character it could not take.
    if (errors->firstColumn < 0 && ex)
      errors->firstColumn = static_cast<int>(ex->charPositionInLine) + (lexer ? 1 : 0);
  }
  if (!errors) return;
  std::string& text = errors->text;
  if (!text.empty()) text += '\n';
  text += lexer ? "Formula.g: lexical error" : "Formula.g: syntax error";
  if (ex) {
    text += " " + std::to_string(static_cast<unsigned>(ex->type)) + " at column " +
            std::to_string(static_cast<int>(ex->charPositionInLine));
    if (ex->message && static_cast<const char*>(ex->message)[0])
      text += " (" + std::string(static_cast<const char*>(ex->message)).substr(0, 60) + ")";
  }
  text += " in ";
  const char* name = ex && ex->streamName ? reinterpret_cast<const char*>(ex->streamName->chars) : nullptr;
  AppendFormulaExcerpt(name, text);
}

// The deepest run of open parentheses, counted over the whole text.
int NestingDepth(const char* text) {
  int depth = 0;
  int deepest = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '(') {
      if (++depth > deepest) deepest = depth;
    } else if (*p == ')' && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

int CFormulaNode::GetType() const noexcept {
  if (!m_tree) return 0;
  auto* tree = static_cast<pANTLR3_BASE_TREE>(m_tree);
  return static_cast<int>(tree->getType(tree));
}

const char* CFormulaNode::GetText() const noexcept {
  if (!m_tree) return "";
  auto* tree = static_cast<pANTLR3_BASE_TREE>(m_tree);
  const pANTLR3_STRING text = tree->getText(tree);
  return text && text->chars ? reinterpret_cast<const char*>(text->chars) : "";
}

int CFormulaNode::GetChildCount() const noexcept {
  if (!m_tree) return 0;
  auto* tree = static_cast<pANTLR3_BASE_TREE>(m_tree);
  return static_cast<int>(tree->getChildCount(tree));
}

CFormulaNode CFormulaNode::GetChild(int index) const noexcept {
  if (!m_tree || index < 0 || index >= GetChildCount()) return CFormulaNode();
  auto* tree = static_cast<pANTLR3_BASE_TREE>(m_tree);
  return CFormulaNode(tree->getChild(tree, static_cast<ANTLR3_UINT32>(index)));
}

CFormulaParse::CFormulaParse(const char* text) {
  if (!text) text = "";
  const std::size_t length = std::strlen(text);
  m_errors = new CErrors;
  if (length > 0x7FFFFFFFu || NestingDepth(text) > kMaxNesting) {
    m_errors->text = "Formula.g: formula refused (too long or nested too deeply): ";
    AppendFormulaExcerpt(text, m_errors->text);
    m_errorCount = 1;
    m_errorColumn = 0;
    return;
  }

  // The stream's name is the formula itself, so that reports show it.
  auto* bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
  const pANTLR3_INPUT_STREAM input =
      antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), bytes);
  m_input = input;
  if (!input) {
    m_errorCount = 1;
    return;
  }
  const pFormulaLexer lexer = FormulaLexerNew(input);
  m_lexer = lexer;
  if (!lexer) {
    m_errorCount = 1;
    return;
  }
  lexer->pLexer->rec->displayRecognitionError = &DisplayFormulaError;
  lexer->pLexer->rec->state->userp = m_errors;
  const pANTLR3_COMMON_TOKEN_STREAM tokens =
      antlr3CommonTokenStreamSourceNew(ANTLR3_SIZE_HINT, TOKENSOURCE(lexer));
  m_tokens = tokens;
  if (!tokens) {
    m_errorCount = 1;
    return;
  }
  const pFormulaParser parser = FormulaParserNew(tokens);
  m_parser = parser;
  if (!parser) {
    m_errorCount = 1;
    return;
  }
  parser->pParser->rec->displayRecognitionError = &DisplayFormulaError;
  parser->pParser->rec->state->userp = m_errors;

  const FormulaParser_formula_return result = parser->formula(parser);
  // A lexical error fails the parse too: the lexer's recovery skips characters, so the
  // tokens left would make another formula ("1 | 2 + 3" would read as 1 + 3).
  m_errorCount = parser->pParser->rec->state->errorCount + m_errors->lexical;
  m_errorColumn = m_errors->firstColumn;
  m_root = CFormulaNode(result.tree);
}

const char* CFormulaParse::GetErrorText() const noexcept { return m_errors ? m_errors->text.c_str() : ""; }

CFormulaParse::~CFormulaParse() {
  // The tree's nodes belong to the parser and go with it.
  if (m_parser) static_cast<pFormulaParser>(m_parser)->free(static_cast<pFormulaParser>(m_parser));
  if (m_tokens) {
    static_cast<pANTLR3_COMMON_TOKEN_STREAM>(m_tokens)->free(
        static_cast<pANTLR3_COMMON_TOKEN_STREAM>(m_tokens));
  }
  if (m_lexer) static_cast<pFormulaLexer>(m_lexer)->free(static_cast<pFormulaLexer>(m_lexer));
  if (m_input) static_cast<pANTLR3_INPUT_STREAM>(m_input)->close(static_cast<pANTLR3_INPUT_STREAM>(m_input));
  delete m_errors;
}

}  // namespace Wexel::Math
