// The formula language: tokens, precedence, associativity and tree shapes of the
// generated parser, and which texts count as syntax errors.
#include <gtest/gtest.h>

#include <string>

#include "math/FormulaParse.h"

namespace {

using Wexel::Math::CFormulaNode;
using Wexel::Math::CFormulaParse;
namespace Tokens = Wexel::Math::FormulaTokens;

// A tree as "(root child child ...)", leaves as their text.
std::string TreeText(CFormulaNode node) {
  // A node without children prints bare. That makes the call f() come out as "f", while a variable
  // f is a PARAM node with a child and prints as "(PARAM f)".
  if (node.GetChildCount() == 0) return node.GetText();
  std::string text = "(";
  text += node.GetText();
  // Children are printed in their stored order, so swapped operands change the text. The recursion
  // goes as deep as the tree.
  for (int i = 0; i < node.GetChildCount(); ++i) text += " " + TreeText(node.GetChild(i));
  return text + ")";
}

// The tree of a good parse, or "error" when the parser counted a syntax error.
std::string Parse(const char* formula) {
  CFormulaParse parse(formula);
  // The error count is checked first, so the tree of a failed parse is not walked. With no errors
  // counted, IsValid has to agree.
  if (parse.GetErrorCount() != 0) return "error";
  EXPECT_TRUE(parse.IsValid());
  return TreeText(parse.GetRoot());
}

struct ParseCase {
  const char* formula;
  const char* tree;
};

TEST(FormulaParse, TreesAndErrors) {
  // Comparisons chain from the left, so 1 < 2 < 3 compares the result of 1 < 2 with 3 and is no
  // range test. Prefix operators bind tighter than ^, so !a ^ b negates a alone. Words that merely
  // begin with a keyword, such as order and note, remain names. The parser does not limit f to a
  // fixed argument count: four arguments parse, although the builders refuse them.
  const ParseCase cases[] = {
      // Precedence, lowest first, and left associativity everywhere.
      {"1 + 2 * 3", "(+ 1 (* 2 3))"},
      {"a - b - c", "(- (- (PARAM a) (PARAM b)) (PARAM c))"},
      {"2^3^2", "(^ (^ 2 3) 2)"},
      {"-2^2", "(^ (NEGATE 2) 2)"},
      {"2^-1", "(^ 2 (NEGATE 1))"},
      {"!a ^ b", "(^ (! (PARAM a)) (PARAM b))"},
      {"1 < 2 == 1", "(== (< 1 2) 1)"},
      {"1 < 2 < 3", "(< (< 1 2) 3)"},
      {"a or b and c", "(or (PARAM a) (and (PARAM b) (PARAM c)))"},
      {"a || b && c", "(|| (PARAM a) (&& (PARAM b) (PARAM c)))"},
      {"a = b", "(= (PARAM a) (PARAM b))"},
      {"a == b", "(== (PARAM a) (PARAM b))"},
      {"a <> b", "(<> (PARAM a) (PARAM b))"},
      {"a != b", "(!= (PARAM a) (PARAM b))"},
      {"a <= b >= c > d", "(> (>= (<= (PARAM a) (PARAM b)) (PARAM c)) (PARAM d))"},
      {"7 % 3 / 2", "(/ (% 7 3) 2)"},
      {"not x", "(not (PARAM x))"},
      {"-(-1)", "(NEGATE (NEGATE 1))"},
      {"((1))", "1"},
      // Prefix operators do not stack; juxtaposition is an error.
      {"--1", "error"},
      {"- -1", "error"},
      {"-!x", "error"},
      {"!-x", "error"},
      {"2x", "error"},
      {"x y", "error"},
      // Keywords are lower case and lose to longer identifiers.
      {"order + note", "(+ (PARAM order) (PARAM note))"},
      {"or", "error"},
      {"True", "(PARAM True)"},
      {"true1 + TRUE + Or + NOT", "(+ (+ (+ (PARAM true1) (PARAM TRUE)) (PARAM Or)) (PARAM NOT))"},
      {"true + false", "(+ true false)"},
      {"band[2].gain * 2", "(* (PARAM band[2].gain) 2)"},
      {"dsp.input1", "(PARAM dsp.input1)"},
      {"_a$1", "(PARAM _a$1)"},
      // Calls.
      {"f()", "f"},
      {"f(1,)", "error"},
      {"f(1 2)", "error"},
      {"x (1)", "(x 1)"},
      {"if(x > 0.5, 1, 0)", "(if (> (PARAM x) 0.5) 1 0)"},
      {"f(1, 2, 3, 4)", "(f 1 2 3 4)"},
      {"min(x, -y)", "(min (PARAM x) (NEGATE (PARAM y)))"},
      // Numbers.
      {".5", ".5"},
      {"12.25", "12.25"},
      {"1.", "error"},
      {"1e3", "error"},
      // Literals that parse (and that no builder accepts).
      {"'it\\'s'", "'it\\'s'"},
      {"'a\\u00e9\\n'", "'a\\u00e9\\n'"},
      {"#2020-01-01#", "#2020-01-01#"},
      // Structure errors.
      {"", "error"},
      {" \t\r\n", "error"},
      {"(1", "error"},
      {"1)", "error"},
      {"1 +", "error"},
      {"* 2", "error"},
      {"1 2", "error"},
      // A lexical error fails the parse: skipping characters would make another formula.
      {"1 + 2;", "error"},
      {"1 @+ 2", "error"},
      {"a & b", "error"},
      {"a | b", "error"},
      {"1 | 2 + 3", "error"},
      {"1.e3", "error"},
      {"\"a\"", "error"},
      {"'unterminated", "error"},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.formula), c.tree) << c.formula;
}

// The first error's column is kept, for the caller's message.
TEST(FormulaParse, ErrorsTellTheirColumn) {
  // Columns count from zero, and -1 means no error. In "1 + 2;" the semicolon stands at 5. In "1 |
  // 2 + 3" the bar is at 2 but the error is at 3, the place where a second bar would have to
  // follow.
  const struct {
    const char* formula;
    int column;
  } cases[] = {{"1 + 2", -1}, {"\"a\"", 0}, {"1 + 2;", 5}, {"1 | 2 + 3", 3}, {"1.e3", 2}, {"12 @ 3", 3}};
  for (const auto& c : cases) {
    const CFormulaParse parse(c.formula);
    // The expected column also gives the expected validity: a negative one marks the good text.
    EXPECT_EQ(parse.IsValid(), c.column < 0) << c.formula;
    EXPECT_EQ(parse.GetErrorColumn(), c.column) << c.formula;
  }
}

TEST(FormulaParse, NodeTypesAndTexts) {
  // One formula covers a call, a variable, a negated number, and string, date and boolean
  // literals.
  CFormulaParse parse("if(a, -1.5, 'x') + #d# * true");
  ASSERT_TRUE(parse.IsValid());
  const CFormulaNode root = parse.GetRoot();
  EXPECT_EQ(root.GetType(), Tokens::kPlus);
  const CFormulaNode call = root.GetChild(0);
  // A call is an identifier node with its arguments as children. A variable is a parameter node
  // whose child is the identifier, so its name sits one level lower than a call's name.
  EXPECT_EQ(call.GetType(), Tokens::kIdent);
  EXPECT_STREQ(call.GetText(), "if");
  ASSERT_EQ(call.GetChildCount(), 3);
  EXPECT_EQ(call.GetChild(0).GetType(), Tokens::kParam);
  EXPECT_EQ(call.GetChild(0).GetChild(0).GetType(), Tokens::kIdent);
  EXPECT_STREQ(call.GetChild(0).GetChild(0).GetText(), "a");
  // There are no negative literals: -1.5 is a negation over the float 1.5. The node's text is the
  // word NEGATE, which tells it from a binary minus.
  EXPECT_EQ(call.GetChild(1).GetType(), Tokens::kNegate);
  EXPECT_STREQ(call.GetChild(1).GetText(), "NEGATE");
  EXPECT_EQ(call.GetChild(1).GetChild(0).GetType(), Tokens::kFloat);
  EXPECT_EQ(call.GetChild(2).GetType(), Tokens::kString);
  const CFormulaNode product = root.GetChild(1);
  EXPECT_EQ(product.GetType(), Tokens::kMult);
  EXPECT_EQ(product.GetChild(0).GetType(), Tokens::kDateTime);
  EXPECT_EQ(product.GetChild(1).GetType(), Tokens::kBoolean);
  // Out of range children are null nodes.
  EXPECT_TRUE(product.GetChild(2).IsNull());
  // A negative index is handled like one past the end, so a caller may probe for a child without
  // checking the count first.
  EXPECT_TRUE(product.GetChild(-1).IsNull());
  // A default-constructed node answers queries as well: it has no children, and its text is an
  // empty string instead of a null pointer.
  EXPECT_EQ(CFormulaNode().GetChildCount(), 0);
  EXPECT_STREQ(CFormulaNode().GetText(), "");
}

TEST(FormulaParse, EveryOperatorHasItsTokenType) {
  // Alternative spellings share one type, such as or with || and = with ==, so code can decide by
  // type alone. The text keeps the spelling that was written, as the trees above show.
  const struct {
    const char* formula;
    int type;
  } cases[] = {
      {"a or b", Tokens::kOr},
      {"a || b", Tokens::kOr},
      {"a and b", Tokens::kAnd},
      {"a && b", Tokens::kAnd},
      {"a = b", Tokens::kEquals},
      {"a == b", Tokens::kEquals},
      {"a != b", Tokens::kNotEquals},
      {"a <> b", Tokens::kNotEquals},
      {"a < b", Tokens::kLowerThan},
      {"a <= b", Tokens::kLowerThanEqual},
      {"a > b", Tokens::kGreaterThan},
      {"a >= b", Tokens::kGreaterThanEqual},
      {"a + b", Tokens::kPlus},
      {"a - b", Tokens::kMinus},
      {"a * b", Tokens::kMult},
      {"a / b", Tokens::kDiv},
      {"a % b", Tokens::kMod},
      {"a ^ b", Tokens::kPow},
      {"!a", Tokens::kNot},
      {"not a", Tokens::kNot},
      {"-a", Tokens::kNegate},
      {"a", Tokens::kParam},
      {"12", Tokens::kInteger},
      {".5", Tokens::kFloat},
  };
  for (const auto& c : cases) {
    CFormulaParse parse(c.formula);
    // The root of a failed parse is not examined: the first bad formula ends the test.
    ASSERT_TRUE(parse.IsValid()) << c.formula;
    EXPECT_EQ(parse.GetRoot().GetType(), c.type) << c.formula;
  }
}

TEST(FormulaParse, DeepNestingIsRefusedBeforeParsing) {
  // Exactly kMaxNesting levels are still accepted. Parentheses leave no nodes behind, so the tree
  // is the bare 1.
  std::string nested(CFormulaParse::kMaxNesting, '(');
  nested += "1";
  nested += std::string(CFormulaParse::kMaxNesting, ')');
  EXPECT_EQ(Parse(nested.c_str()), "1");

  // One level more on both sides keeps the text balanced, so the depth is the sole reason for the
  // error.
  std::string deeper(CFormulaParse::kMaxNesting + 1, '(');
  deeper += "1";
  deeper += std::string(CFormulaParse::kMaxNesting + 1, ')');
  EXPECT_EQ(Parse(deeper.c_str()), "error");

  // A long flat formula is not nested.
  std::string flat = "1";
  // Every parenthesis closes before the next one opens, so the nesting stays at 1 although 5000
  // are opened. A limit on the total number of parentheses would wrongly refuse this text.
  for (int i = 0; i < 5000; ++i) flat += "+(1)";
  CFormulaParse parse(flat.c_str());
  EXPECT_TRUE(parse.IsValid());
}

TEST(FormulaParse, NullTextIsAnEmptyText) {
  CFormulaParse parse(nullptr);
  EXPECT_FALSE(parse.IsValid());
  // Some error has to be counted, as for the empty text, but the exact number is left open.
  EXPECT_GT(parse.GetErrorCount(), 0u);
}

}  // namespace
