// Random texts through the formula parser and builders: nothing may crash, leak or
// hang (run under the address sanitizer in CI).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "math/FormulaBuilder.h"
#include "math/FormulaParse.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace formulaFuzzTest {

namespace {

using namespace Wexel::Math;

class Random {
 public:
  explicit Random(std::uint32_t seed) : m_state(seed) {}
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t m_state;
};

// The parser reports every error on the error output: thousands of lines here.
class SilentErrorOutput {
 public:
  SilentErrorOutput() {
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~SilentErrorOutput() {
    std::fflush(stderr);
    if (m_saved >= 0) {
      dup2(m_saved, STDERR_FILENO);
      close(m_saved);
    }
  }

 private:
  int m_saved = -1;
};

// Parses, then builds with a plain and a parametrized builder; true when the
// parametrized build gave a function.
bool Exercise(const std::string& text) {
  { CFormulaParse parse(text.c_str()); }
  std::unique_ptr<IConstant> constant(CreateConstantFromFormula(text.c_str()));
  if (constant) (void)constant->GetValue();
  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
      CreateParametrizedBinaryFunction(text.c_str(), "x", "y"));
  if (surface) {
    surface->SetParameter("a", 2);
    (void)surface->GetRootFunction()->Evaluate(0.25, 0.75);
  }
  return surface != nullptr;
}

TEST(FormulaFuzz, RandomBytes) {
  SilentErrorOutput silent;
  Random random(1);
  for (int i = 0; i < 2000; ++i) {
    const int length = random.Next() % 64;
    std::string text;
    for (int k = 0; k < length; ++k) {
      const char c = static_cast<char>(1 + random.Next() % 255);  // no terminator inside
      text.push_back(c);
    }
    Exercise(text);
  }
}

TEST(FormulaFuzz, RandomTokenSoup) {
  static const char* const pieces[] = {
      "x",  "y",    "a",   "1",    "2.5",  ".5",  "1.",
      "(",  ")",    ",",   "+",    "-",    "*",   "/",
      "%",  "^",    "!",   "not",  "and",  "or",  "&&",
      "||", "==",   "=",   "!=",   "<>",   "<",   "<=",
      ">",  ">=",   "sin", "min",  "if",   "f",   "g",
      "pi", "true", "'s'", "'",    "#",    "#d#", " ",
      ";",  "&",    "|",   "\\",   "\"",   "e3",  "9999999999999999999999",
      "[",  "]",    ".",   "\x80", "\xff",
  };
  const int count = static_cast<int>(sizeof pieces / sizeof pieces[0]);
  SilentErrorOutput silent;
  Random random(7);
  int built = 0;
  for (int i = 0; i < 2000; ++i) {
    const int length = 1 + random.Next() % 40;
    std::string text;
    for (int k = 0; k < length; ++k) text += pieces[random.Next() % count];
    built += Exercise(text);
  }
  // The soup is not all noise: some texts are valid formulas.
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace formulaFuzzTest
