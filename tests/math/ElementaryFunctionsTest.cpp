// The 53 elementary functions against values computed offline, through objects made
// by the registry from their class identifiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "FunctionIds.h"
#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Functions.h"

namespace {

using namespace Wexel::Math;
using MathTest::kBinaryIds;
using MathTest::kUnaryIds;
using MathTest::NamedId;
namespace Lib = Wexel::Math::FunctionsLibrary;
using Wexel::Runtime::CreateObject;

// An infinite expectation is compared exactly, sign included, so Division(1, 0) has to give plus
// infinity and Division(-1, 0) minus infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
// As an expected value this accepts any NaN. As an argument it pins results that are not NaN at
// all: Round and SquareRoot of NaN give 0, and Not of NaN gives 1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the single-argument table. Arguments and results are mostly hexadecimal floating
// literals, which name a double exactly, with no decimal rounding: 0x1.4000000000000p+1 is 1.25 *
// 2 = 2.5.
struct UnaryCase {
  // The key into kUnaryIds. It is compared character by character, so a spelling that differs only
  // in case finds nothing and stops the test.
  const char* name;
  double x;
  // The sign of a zero counts here: the row Negate(0.0) expects -0.0, and a result of +0.0 fails
  // it.
  double expected;
};
// One row of the two-argument table. The order of x and y matters: Modulo(-7, 3) expects -1 and
// Modulo(7, -3) expects 1, so the remainder takes the sign of x.
struct BinaryCase {
  const char* name;
  double x;
  double y;
  double expected;
};

// Generated offline with python3's math module (glibc libm underneath).
const UnaryCase kUnaryCases[] = {
    {"Abs", -0x1.4000000000000p+1, 0x1.4000000000000p+1},
    {"Abs", -0.0, 0.0},
    {"Abs", 0.0, 0.0},
    {"Abs", 0x1.8000000000000p+1, 0x1.8000000000000p+1},
    {"Abs", -kInf, kInf},
    {"Abs", kNaN, kNaN},
    {"Ceil", 0x1.0cccccccccccdp+1, 0x1.8000000000000p+1},
    {"Ceil", -0x1.0cccccccccccdp+1, -0x1.0000000000000p+1},
    {"Ceil", -0x1.0000000000000p-1, 0.0},
    {"Ceil", -0.0, -0.0},
    {"Ceil", 0x1.8000000000000p+1, 0x1.8000000000000p+1},
    {"Ceil", 0x1.7e43c8800759cp+996, 0x1.7e43c8800759cp+996},
    {"Ceil", -0x1.158e460913d00p+63, -0x1.158e460913d00p+63},
    {"Ceil", kNaN, kNaN},
    {"Ceil", kInf, kInf},
    {"Floor", -0x1.0cccccccccccdp+1, -0x1.8000000000000p+1},
    {"Floor", 0x1.7333333333333p+1, 0x1.0000000000000p+1},
    {"Floor", 0x1.0000000000000p-1, 0.0},
    {"Floor", -0.0, -0.0},
    {"Floor", -0x1.8000000000000p+1, -0x1.8000000000000p+1},
    {"Floor", -0x1.7e43c8800759cp+996, -0x1.7e43c8800759cp+996},
    {"Floor", 0x1.158e460913d00p+63, 0x1.158e460913d00p+63},
    {"Floor", kNaN, kNaN},
    {"Floor", -kInf, -kInf},
    {"Cos", 0.0, 0x1.0000000000000p+0},
    {"Cos", 0x1.0000000000000p+0, 0x1.14a280fb5068cp-1},
    {"Cos", -0x1.4000000000000p+1, -0x1.9a2f7ef858b7dp-1},
    {"Cos", 0x1.921fb54442d18p+1, -0x1.0000000000000p+0},
    {"Cos", 0x1.9000000000000p+6, 0x1.b981dbf665fdfp-1},
    {"Cosh", 0.0, 0x1.0000000000000p+0},
    {"Cosh", 0x1.0000000000000p+0, 0x1.8b07551d9f550p+0},
    {"Cosh", -0x1.4000000000000p+1, 0x1.88776e4b30aa3p+2},
    {"Cosh", 0x1.4000000000000p+3, 0x1.5829dd053712ep+13},
    {"Exp", 0.0, 0x1.0000000000000p+0},
    {"Exp", 0x1.0000000000000p+0, 0x1.5bf0a8b145769p+1},
    {"Exp", -0x1.4000000000000p+1, 0x1.50385c094f425p-4},
    {"Exp", 0x1.4000000000000p+3, 0x1.5829dcf950560p+14},
    {"Exp", -kInf, 0.0},
    {"FromdB", -0x1.8000000000000p+2, 0x1.009b9cf334252p-1},
    {"FromdB", 0x1.4000000000000p+4, 0x1.4000000000000p+3},
    {"FromdB", 0.0, 0x1.0000000000000p+0},
    {"FromdB", -kInf, 0.0},
    {"FromdB", 0x1.c000000000000p+1, 0x1.7f094cca08e1cp+0},
    {"Identity", -0.0, -0.0},
    {"Identity", 0x1.8000000000000p+0, 0x1.8000000000000p+0},
    {"Identity", -0x1.1ccf385ebc8a0p+1023, -0x1.1ccf385ebc8a0p+1023},
    {"Identity", kNaN, kNaN},
    {"Log", 0x1.0000000000000p+0, 0.0},
    {"Log", 0x1.5bf0a8b145769p+1, 0x1.0000000000000p+0},
    {"Log", 0x1.0000000000000p-1, -0x1.62e42fefa39efp-1},
    {"Log", 0x1.4000000000000p+3, 0x1.26bb1bbb55516p+1},
    {"Log", 0.0, -kInf},
    {"Log", -0x1.0000000000000p+0, kNaN},
    {"Negate", 0.0, -0.0},
    {"Negate", -0.0, 0.0},
    {"Negate", 0x1.4000000000000p+1, -0x1.4000000000000p+1},
    {"Negate", -kInf, kInf},
    {"NormExp", 0.0, 0.0},
    {"NormExp", 0x1.0000000000000p-1, 0x1.a827999fcef30p-2},
    {"NormExp", 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"NormExp", 0x1.0000000000000p-2, 0x1.837f0518db8a8p-3},
    {"NormExp1", 0.0, 0.0},
    {"NormExp1", 0x1.3333333333333p-2, 0x1.af5d5b57d38b0p-4},
    {"NormExp1", 0x1.0000000000000p+0, 0x1.0000000000001p+0},
    {"NormExp1", 0x1.8000000000000p-1, 0x1.020dab3d39f45p-1},
    {"NormExp2", 0.0, 0.0},
    {"NormExp2", 0x1.3333333333333p-2, 0x1.ea5e66b0c021ap-6},
    {"NormExp2", 0x1.0000000000000p+0, 0x1.0000000000001p+0},
    {"NormExp2", 0x1.8000000000000p-1, 0x1.3c00ba050e4aap-2},
    {"NormExp3", 0.0, 0.0},
    {"NormExp3", 0x1.3333333333333p-2, 0x1.c730e9de9808bp-8},
    {"NormExp3", 0x1.0000000000000p+0, 0x1.fffffffffffffp-1},
    {"NormExp3", 0x1.8000000000000p-1, 0x1.6a6aaeff9b288p-3},
    {"NormLog", 0.0, 0.0},
    {"NormLog", 0x1.0000000000000p-1, 0x1.2b803473f7ad1p-1},
    {"NormLog", 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"NormLog", 0x1.999999999999ap-4, 0x1.199b728cb9d0cp-3},
    {"NormLog1", 0.0, 0.0},
    {"NormLog1", 0x1.999999999999ap-4, 0x1.28009c1dd6453p-2},
    {"NormLog1", 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"NormLog1", 0x1.3333333333333p-2, 0x1.28009c1dd6453p-1},
    {"NormLog2", 0.0, 0.0},
    {"NormLog2", 0x1.999999999999ap-4, 0x1.0a05909a683c7p-1},
    {"NormLog2", 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"NormLog2", 0x1.3333333333333p-2, 0x1.7cf72781ba24dp-1},
    {"NormLog3", 0.0, 0.0},
    {"NormLog3", 0x1.999999999999ap-4, 0x1.560577d722ba3p-1},
    {"NormLog3", 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"NormLog3", 0x1.3333333333333p-2, 0x1.a6f28e5999dd2p-1},
    {"NormSymSquare", 0.0, 0.0},
    {"NormSymSquare", 0x1.0000000000000p-2, 0x1.8000000000000p-2},
    {"NormSymSquare", 0x1.8000000000000p-1, 0x1.4000000000000p-1},
    {"NormSymSquare", 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"NormSymSquare", 0x1.999999999999ap-1, 0x1.5c28f5c28f5c3p-1},
    {"NormSymSquareRoot", 0.0, 0.0},
    {"NormSymSquareRoot", 0x1.8000000000000p-2, 0x1.0000000000000p-2},
    {"NormSymSquareRoot", 0x1.4000000000000p-1, 0x1.8000000000000p-1},
    {"NormSymSquareRoot", 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"NormSymSquareRoot", 0x1.5c28f5c28f5c3p-1, 0x1.999999999999ap-1},
    {"Not", 0.0, 0x1.0000000000000p+0},
    {"Not", -0.0, 0x1.0000000000000p+0},
    {"Not", 0x1.56e1fc2f8f359p-997, 0.0},
    {"Not", 0x1.0000000000000p+1, 0.0},
    {"Not", 0x1.0000000000000p-1, 0.0},
    {"Not", kNaN, 0x1.0000000000000p+0},
    {"Round", 0x1.0000000000000p-1, 0x1.0000000000000p+0},
    {"Round", -0x1.0000000000000p-1, -0x1.0000000000000p+0},
    {"Round", 0x1.4000000000000p+1, 0x1.8000000000000p+1},
    {"Round", -0x1.4000000000000p+1, -0x1.8000000000000p+1},
    {"Round", 0.0, 0.0},
    {"Round", 0x1.8000000000000p+0, 0x1.0000000000000p+1},
    {"Round", -0x1.8000000000000p+0, -0x1.0000000000000p+1},
    {"Round", -0x1.999999999999ap-2, 0.0},
    {"Round", 0x1.2a05f20000000p+33, 0x1.fffffffc00000p+30},
    {"Round", -0x1.2a05f20000000p+33, -0x1.0000000000000p+31},
    {"Round", kNaN, 0.0},
    {"SignedSquare", -0x1.8000000000000p+1, -0x1.2000000000000p+3},
    {"SignedSquare", 0x1.0000000000000p+1, 0x1.0000000000000p+2},
    {"SignedSquare", 0.0, 0.0},
    {"SignedSquareRoot", -0x1.0000000000000p+2, -0x1.0000000000000p+1},
    {"SignedSquareRoot", 0x1.2000000000000p+3, 0x1.8000000000000p+1},
    {"SignedSquareRoot", 0.0, 0.0},
    {"SignedSquareRoot", 0x1.0000000000000p+1, 0x1.6a09e667f3bcdp+0},
    {"Sin", 0.0, 0.0},
    {"Sin", -0.0, -0.0},
    {"Sin", 0x1.0000000000000p+0, 0x1.aed548f090ceep-1},
    {"Sin", -0x1.4000000000000p+1, -0x1.326af0dcfcab1p-1},
    {"Sin", 0x1.9000000000000p+6, -0x1.03425b78c4db8p-1},
    {"Sinh", 0.0, 0.0},
    {"Sinh", -0.0, -0.0},
    {"Sinh", 0x1.0000000000000p+0, 0x1.2cd9fc44eb982p+0},
    {"Sinh", -0x1.4000000000000p+1, -0x1.83368cdb0b6d3p+2},
    {"Square", -0x1.8000000000000p+1, 0x1.2000000000000p+3},
    {"Square", 0x1.8000000000000p+0, 0x1.2000000000000p+1},
    {"Square", -0.0, 0.0},
    {"SquareRoot", 0x1.0000000000000p+2, 0x1.0000000000000p+1},
    {"SquareRoot", 0x1.0000000000000p+1, 0x1.6a09e667f3bcdp+0},
    {"SquareRoot", 0.0, 0.0},
    {"SquareRoot", -0x1.0000000000000p+2, 0.0},
    {"SquareRoot", kNaN, 0.0},
    {"Tan", 0.0, 0.0},
    {"Tan", 0x1.0000000000000p+0, 0x1.8eb245cbee3a6p+0},
    {"Tan", -0x1.4000000000000p+1, 0x1.7e79b4e00bb15p-1},
    {"Tanh", 0.0, 0.0},
    {"Tanh", -0.0, -0.0},
    {"Tanh", 0x1.0000000000000p+0, 0x1.85efab514f394p-1},
    {"Tanh", -0x1.4000000000000p+1, -0x1.f9258260a71c2p-1},
    {"Tanh", 0x1.9000000000000p+5, 0x1.0000000000000p+0},
    {"TodB", 0x1.4000000000000p+3, 0x1.4000000000000p+4},
    {"TodB", 0x1.0000000000000p+0, 0.0},
    {"TodB", 0x1.0000000000000p-1, -0x1.8151824c7587fp+2},
    {"TodB", 0.0, -kInf},
    {"TodB", -0x1.0000000000000p+0, kNaN},
};
// Several rows pin edge behaviour that a rewrite could easily change. Max and Min return y when
// the comparison is a tie or meets a NaN: Max(0.0, -0.0) is -0.0, Max(NaN, 1) is 1 and Max(1, NaN)
// is NaN. Equality(NaN, NaN) is 1 although GreaterThanEqual(NaN, NaN) is 0. In BitValue y is not a
// plain bit index: (9, 0) gives 0. The rows agree with testing x & 2y for nonzero after
// truncation: (5, 1) gives 5 & 2 = 0, and (5, 2) gives 5 & 4, hence 1.
const BinaryCase kBinaryCases[] = {
    {"And", 0x1.0000000000000p+1, -0x1.8000000000000p+1, 0x1.0000000000000p+0},
    {"And", 0.0, 0x1.4000000000000p+2, 0.0},
    {"And", kNaN, 0x1.0000000000000p+0, 0.0},
    {"And", 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"Average", 0x1.0000000000000p+0, 0x1.0000000000000p+1, 0x1.8000000000000p+0},
    {"Average", 0x1.1ccf385ebc8a0p+1023, 0x1.1ccf385ebc8a0p+1023, kInf},
    {"Average", -0x1.8000000000000p+1, 0x1.c000000000000p+1, 0x1.0000000000000p-2},
    {"BitValue", 0x1.8000000000000p+2, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"BitValue", 0x1.4000000000000p+2, 0x1.0000000000000p+0, 0.0},
    {"BitValue", 0x1.4000000000000p+2, 0x1.0000000000000p+1, 0x1.0000000000000p+0},
    {"BitValue", 0x1.0000000000000p+0, 0x1.8000000000000p+1, 0.0},
    {"BitValue", 0x1.c000000000000p+2, 0x1.8000000000000p+1, 0x1.0000000000000p+0},
    {"BitValue", 0x1.2000000000000p+3, 0.0, 0.0},
    {"BitValue", -0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"BitValue", 0x1.0000000000000p+0, -0x1.0000000000000p+0, 0.0},
    {"BitValue", 0x1.8000000000000p+2, 0x1.e666666666666p+0, 0x1.0000000000000p+0},
    {"BitValue", 0x1.8000000000000p+2, 0x1.0000000000000p-1, 0.0},
    {"Difference", -0x1.0000000000000p+1, 0x1.8000000000000p+1, -0x1.4000000000000p+2},
    {"Difference", 0x1.0000000000000p-1, 0x1.0000000000000p-2, 0x1.0000000000000p-2},
    {"Distance", -0x1.0000000000000p+1, 0x1.8000000000000p+1, 0x1.4000000000000p+2},
    {"Distance", 0x1.8000000000000p+1, -0x1.0000000000000p+1, 0x1.4000000000000p+2},
    {"Division", 0x1.0000000000000p+0, 0.0, kInf},
    {"Division", -0x1.0000000000000p+0, 0.0, -kInf},
    {"Division", 0.0, 0.0, kNaN},
    {"Division", 0x1.0000000000000p+0, 0x1.8000000000000p+1, 0x1.5555555555555p-2},
    {"Equality", 0x1.3333333333334p-2, 0x1.3333333333333p-2, 0.0},
    {"Equality", kNaN, kNaN, 0x1.0000000000000p+0},
    {"Equality", 0x1.0000000000000p+1, 0x1.0000000000000p+1, 0x1.0000000000000p+0},
    {"Equality", 0.0, -0.0, 0x1.0000000000000p+0},
    {"GreaterThan", 0x1.0000000000000p+1, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"GreaterThan", 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0.0},
    {"GreaterThan", kNaN, 0x1.0000000000000p+0, 0.0},
    {"GreaterThanEqual", 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"GreaterThanEqual", 0.0, 0x1.0000000000000p+0, 0.0},
    {"GreaterThanEqual", kNaN, kNaN, 0.0},
    {"LowerThan", 0x1.0000000000000p+0, 0x1.0000000000000p+1, 0x1.0000000000000p+0},
    {"LowerThan", 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0.0},
    {"LowerThan", 0x1.0000000000000p+0, kNaN, 0.0},
    {"LowerThanEqual", 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"LowerThanEqual", 0x1.0000000000000p+1, 0x1.0000000000000p+0, 0.0},
    {"LowerThanEqual", kNaN, 0.0, 0.0},
    {"Max", 0x1.0000000000000p+0, 0x1.0000000000000p+1, 0x1.0000000000000p+1},
    {"Max", 0x1.8000000000000p+1, 0x1.0000000000000p+1, 0x1.8000000000000p+1},
    {"Max", 0.0, -0.0, -0.0},
    {"Max", kNaN, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"Max", 0x1.0000000000000p+0, kNaN, kNaN},
    {"Min", 0x1.0000000000000p+0, 0x1.0000000000000p+1, 0x1.0000000000000p+0},
    {"Min", 0x1.8000000000000p+1, 0x1.0000000000000p+1, 0x1.0000000000000p+1},
    {"Min", -0.0, 0.0, 0.0},
    {"Min", kNaN, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"Module", 0x1.8000000000000p+1, 0x1.0000000000000p+2, 0x1.4000000000000p+2},
    {"Module", -0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.6a09e667f3bcdp+0},
    {"Module", 0x1.dd55745cbb7edp+514, 0.0, kInf},
    {"Modulo", -0x1.c000000000000p+2, 0x1.8000000000000p+1, -0x1.0000000000000p+0},
    {"Modulo", 0x1.c000000000000p+2, -0x1.8000000000000p+1, 0x1.0000000000000p+0},
    {"Modulo", 0x1.6000000000000p+2, 0x1.0000000000000p+1, 0x1.8000000000000p+0},
    {"Modulo", 0x1.0000000000000p+0, 0.0, kNaN},
    {"NotEqual", kNaN, 0x1.0000000000000p+0, 0.0},
    {"NotEqual", 0x1.0000000000000p+0, 0x1.0000000000000p+1, 0x1.0000000000000p+0},
    {"NotEqual", 0x1.0000000000000p+1, 0x1.0000000000000p+1, 0.0},
    {"Or", 0.0, 0.0, 0.0},
    {"Or", 0.0, -0x1.0000000000000p-1, 0x1.0000000000000p+0},
    {"Or", kNaN, 0.0, 0.0},
    {"Or", kNaN, 0x1.0000000000000p+0, 0x1.0000000000000p+0},
    {"Power", 0x1.0000000000000p+1, 0x1.4000000000000p+3, 0x1.0000000000000p+10},
    {"Power", -0x1.0000000000000p+3, 0x1.5555555555555p-2, kNaN},
    {"Power", 0.0, 0.0, 0x1.0000000000000p+0},
    {"Power", -0x1.0000000000000p+1, 0x1.8000000000000p+1, -0x1.0000000000000p+3},
    {"Power", 0x1.2000000000000p+3, 0x1.0000000000000p-1, 0x1.8000000000000p+1},
    {"Product", 0x1.0000000000000p+1, 0x1.8000000000000p+1, 0x1.8000000000000p+2},
    {"Product", -0.0, 0x1.0000000000000p+0, -0.0},
    {"Sum", 0x1.0000000000000p+1, 0x1.8000000000000p+1, 0x1.4000000000000p+2},
    {"Sum", -0.0, -0.0, -0.0},
    {"Sum", -0.0, 0.0, 0.0},
    {"X", 0x1.8000000000000p+1, 0x1.c000000000000p+2, 0x1.8000000000000p+1},
    {"Y", 0x1.8000000000000p+1, 0x1.c000000000000p+2, 0x1.c000000000000p+2},
};

// Finds the class identifier for a row's name. The table arrives as a pointer, which has lost its
// length, so callers pass std::size of the same array as count.
const char* IdOf(const NamedId* table, std::size_t count, const char* name) {
  // A linear scan that stops at the first match, so if a name stood in the table twice, the later
  // entry would never be reached.
  for (std::size_t i = 0; i < count; ++i)
    if (std::strcmp(table[i].name, name) == 0) return table[i].id;
  // Null means the name is not in this table. Both callers stop on it with ASSERT_NE before the
  // identifier reaches CreateObject.
  return nullptr;
}

// Transcendental results may differ from python's in the last place on another libm;
// exact results (zeros, whole numbers, comparisons) must match to the bit.
::testing::AssertionResult Matches(double actual, double expected) {
  // NaN has to be handled first, because a comparison with NaN is false and the tolerance test at
  // the end would reject a correct NaN result.
  if (std::isnan(expected)) {
    // Sign and payload of the NaN are not compared, since they can differ between platforms
    // without changing the meaning.
    return std::isnan(actual) ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << actual << " is not NaN";
  }
  // The relative test below works for neither of these. For an expected 0 its tolerance is 0, yet
  // it would still take -0.0 for 0.0. For an expected infinity the difference of two infinities is
  // NaN, so a correct result would fail.
  if (expected == 0 || std::isinf(expected)) {
    // The operator == treats 0.0 and -0.0 as equal, so the sign bits are compared separately.
    if (actual == expected && std::signbit(actual) == std::signbit(expected))
      return ::testing::AssertionSuccess();
    // No rounding residue is forgiven here: a result of 1e-17 where 0 is expected is a failure.
    return ::testing::AssertionFailure() << actual << " != " << expected << " (signed)";
  }
  // The tolerance is relative and allows one or two steps between neighbouring doubles. For an
  // expected 3 it is 1.2e-15 and doubles there lie 4.4e-16 apart, so a result two steps away
  // passes and one three steps away fails. Just above 1 a single step passes and two steps,
  // 4.44e-16, do not. A NaN result fails too, because the comparison is then false.
  if (std::fabs(actual - expected) <= 4e-16 * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << actual << " != " << expected;
}

// Each row goes the whole way from name to identifier to registry object to value. The identifiers
// used are collected along the way, so a function that loses its last row makes the count at the
// end drop below 53, even though all remaining values still match.
TEST(ElementaryFunctions, ValueTableCoversAllFiftyThree) {
  // Holds one entry per table row, not per function, until the duplicates are removed below. The
  // entries point at the strings of the identifier tables and own nothing.
  std::vector<const char*> seen;
  for (const auto& c : kUnaryCases) {
    const char* id = IdOf(kUnaryIds, std::size(kUnaryIds), c.name);
    // ASSERT rather than EXPECT: the next statement uses the identifier, so the test must end here
    // if it is null.
    ASSERT_NE(id, nullptr) << c.name;
    // The static_cast is right only because the interface asked for is the one cast to; the
    // compiler cannot check that the two agree, so change them together. The unique_ptr owns the
    // new object and deletes it at the end of each row.
    std::unique_ptr<IFunction> f(static_cast<IFunction*>(CreateObject(id, IFunction::InterfaceId)));
    ASSERT_NE(f, nullptr) << c.name;
    // Compares the characters, not the pointers, because the class and the table may each hold
    // their own copy of the same identifier.
    EXPECT_STREQ(f->GetTypeId(), id);
    EXPECT_TRUE(Matches(f->Evaluate(c.x), c.expected)) << c.name << "(" << c.x << ")";
    // Recorded even when the value was wrong, so that a numerical failure does not also show up as
    // a missing function in the final count.
    seen.push_back(id);
  }
  // The same path for functions of two arguments, with their own identifier table and their own
  // interface. The results go into the same list, since the final count covers both kinds.
  for (const auto& c : kBinaryCases) {
    const char* id = IdOf(kBinaryIds, std::size(kBinaryIds), c.name);
    ASSERT_NE(id, nullptr) << c.name;
    // As above, the interface identifier and the type in the cast have to name the same interface.
    std::unique_ptr<IBinaryFunction> f(
        static_cast<IBinaryFunction*>(CreateObject(id, IBinaryFunction::InterfaceId)));
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_STREQ(f->GetTypeId(), id);
    // The arguments are passed in the order of the row. Difference(-2, 3) expects -5 and would
    // give 5 if they were swapped.
    EXPECT_TRUE(Matches(f->Evaluate(c.x, c.y), c.expected)) << c.name << "(" << c.x << ", " << c.y << ")";
    seen.push_back(id);
  }
  // std::unique removes only neighbouring duplicates, so equal identifiers must first be brought
  // together. The sort compares the text, because the order of the pointers says nothing about
  // which strings are equal.
  std::sort(seen.begin(), seen.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  // std::unique moves the kept entries to the front and returns where they end; erase then cuts
  // off the rest. The five Cos rows, for example, shrink to one entry.
  seen.erase(
      std::unique(seen.begin(), seen.end(), [](const char* a, const char* b) { return !std::strcmp(a, b); }),
      seen.end());
  // 31 one-argument and 22 two-argument functions. Identifiers are counted, not names, so two
  // functions sharing one identifier would also make this fail. A new function needs its table
  // rows and a higher number here.
  EXPECT_EQ(seen.size(), 53u);
}

// A request consists of a class identifier and an interface identifier, and an object is made only
// if both match. Otherwise the answer is null, which callers rely on because they cast the result
// without any further check.
TEST(ElementaryFunctions, FactoriesAnswerOnlyTheirExactPair) {
  const char* normLog1 = "{10DF14BD-357A-4458-905B-369AD2FD8B21}";
  std::unique_ptr<IFunction> f(static_cast<IFunction*>(CreateObject(normLog1, IFunction::InterfaceId)));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Evaluate(0), 0);
  EXPECT_DOUBLE_EQ(f->Evaluate(1), 1);
  // The same digits in lower case are refused: identifiers are compared as text, with case
  // significant.
  EXPECT_EQ(CreateObject("{10df14bd-357a-4458-905b-369ad2fd8b21}", IFunction::InterfaceId), nullptr);
  // The class exists but does not offer this interface. Null is the only usable answer, since a
  // pointer to a one-argument function cast to IBinaryFunction would lead to undefined calls.
  EXPECT_EQ(CreateObject(normLog1, IBinaryFunction::InterfaceId), nullptr);
  EXPECT_EQ(CreateObject("{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", IFunction::InterfaceId), nullptr);
  EXPECT_EQ(CreateObject("{a5e6ba89-dbc5-4659-bcab-6cad11c0fdb3}", IBinaryFunction::InterfaceId), nullptr);
  // A factory asked directly refuses foreign pairs as well.
  auto& factory = Wexel::Runtime::TObjectFactory<TFunction<&Lib::Sin>, IFunction>::Instance();
  // The interface is right but the class belongs to another factory. Asking the Sin factory
  // without the registry in between shows that it compares the class identifier itself and does
  // not just build its own type.
  EXPECT_EQ(factory.CreateObject(TFunction<&Lib::Cos>::ClassId, IFunction::InterfaceId), nullptr);
}

// Calls the library functions directly, without objects. A round trip shows that two functions
// undo each other but not that either is right: both could be wrong in matching ways, which is why
// a few absolute values follow at the end.
TEST(ElementaryFunctions, InversePairsReturnTheArgument) {
  // In each pair the first function is applied first in one check and second in the other, so both
  // have to accept the whole range from 0 to 1.
  const std::pair<UnaryLibraryFunction, UnaryLibraryFunction> pairs[] = {
      {&Lib::NormExp, &Lib::NormLog},
      {&Lib::NormExp1, &Lib::NormLog1},
      {&Lib::NormExp2, &Lib::NormLog2},
      {&Lib::NormExp3, &Lib::NormLog3},
      {&Lib::NormSymSquare, &Lib::NormSymSquareRoot},
      {&Lib::Square, &Lib::SquareRoot},
      {&Lib::FromdB, &Lib::TodB},
  };
  for (const auto& [forward, inverse] : pairs) {
    // The end points are included because the Norm functions map 0 to 0 and 1 to 1, and because 0
    // is where TodB leaves the finite numbers.
    for (double x : {0.0, 0.1, 0.3, 0.5, 0.8, 1.0}) {
      // An absolute tolerance, wide enough for the rounding errors of two calls in a row. It also
      // works at x = 0, where a relative one would shrink to nothing.
      EXPECT_NEAR(inverse(forward(x)), x, 1e-12);
      // For the last pair at x = 0 the intermediate value is infinite: TodB(0) is minus infinity,
      // and FromdB brings that back to 0.
      EXPECT_NEAR(forward(inverse(x)), x, 1e-12);
    }
  }
  // Negative arguments are possible only for this pair, which keeps the sign: -5 becomes -25 and
  // then -5 again, whereas Square would turn it into 25 and the root would give 5.
  for (double x : {-5.0, -0.3, 0.0, 0.7, 12.0}) {
    EXPECT_NEAR(Lib::SignedSquareRoot(Lib::SignedSquare(x)), x, 1e-12);
    EXPECT_NEAR(Lib::SignedSquare(Lib::SignedSquareRoot(x)), x, 1e-12);
  }
  // Fixed values tell the numbered variants apart, which a round trip cannot do: at 0.1 NormLog3
  // gives about 0.668 and NormLog1 about 0.289.
  EXPECT_NEAR(Lib::NormLog3(0.1), 0.668, 1e-3);
  EXPECT_NEAR(Lib::NormLog1(0.1), 0.289, 1e-3);
  EXPECT_NEAR(Lib::FromdB(-6), 0.501, 1e-3);
}

// Integer conversions are defined for every double (the sanitizer build traps
// float-cast-overflow): NaN gives 0 and out-of-range values saturate.
TEST(ElementaryFunctions, IntegerConversionsAreDefinedEverywhere) {
  // The values lie on and beyond the limits of 32-bit and 64-bit integers. 2147483648 is 2^31, one
  // above the largest 32-bit value, and -2147483649 is one below the smallest. The literal
  // 9223372036854775807.0 is not representable and becomes 2^63, just too large for 64 bits, while
  // -2^63 is exact and still fits.
  const double extremes[] = {kNaN,
                             -kNaN,
                             kInf,
                             -kInf,
                             1e300,
                             -1e300,
                             9.3e18,
                             -9.3e18,
                             9223372036854775807.0,
                             -9223372036854775808.0,
                             2147483648.0,
                             -2147483649.0,
                             4e9,
                             -4e9};
  for (double v : extremes) {
    EXPECT_FALSE(std::isnan(Lib::Round(v)));
    // Round saturates to the 32-bit range, whose largest magnitude is 2^31, at the negative end.
    EXPECT_LE(std::fabs(Lib::Round(v)), 2147483648.0);
    // Every finite value in the list is whole, so Ceil and Floor must return it unchanged, however
    // large, which rules out a detour through a saturating integer. NaN needs its own arm because
    // it is not equal to itself.
    EXPECT_TRUE(std::isnan(v) ? std::isnan(Lib::Ceil(v)) : Lib::Ceil(v) == v) << v;
    EXPECT_TRUE(std::isnan(v) ? std::isnan(Lib::Floor(v)) : Lib::Floor(v) == v) << v;
    // All 14 * 14 pairs, so that each operand is out of range both alone and together with the
    // other.
    for (double w : extremes) {
      const double bit = Lib::BitValue(v, w);
      EXPECT_TRUE(bit == 0 || bit == 1);
    }
  }
  EXPECT_EQ(Lib::Round(kNaN), 0);
  // Saturation is not symmetric: the upper end is 2^31 - 1, the lower end below is -2^31.
  EXPECT_EQ(Lib::Round(1e300), 2147483647.0);
  EXPECT_EQ(Lib::Round(-1e300), -2147483648.0);
  EXPECT_EQ(Lib::BitValue(kNaN, 1), 0);
  EXPECT_EQ(Lib::BitValue(1e300, 1), 1);  // saturated to 2^63 - 1, whose bit 1 is set
  EXPECT_EQ(Lib::BitValue(3, kNaN), 0);   // mask 0
}

// True if the expression T::Instance() compiles for T; nothing is called. It has to be a template,
// because only then does an invalid expression make the concept false instead of stopping the
// compilation.
template <class T>
concept HasInstance = requires {
  T::Instance();
};

TEST(ElementaryFunctions, SharedInstancesAreCreatedOnceAcrossThreads) {
  EXPECT_EQ(&TFunction<&Lib::Sin>::Instance(), &TFunction<&Lib::Sin>::Instance());
  EXPECT_EQ(&TBinaryFunction<&Lib::Sum>::Instance(), &TBinaryFunction<&Lib::Sum>::Instance());
  // The named accessor and the template must hand out the same object, so that code comparing
  // function addresses gets one answer for the identity.
  EXPECT_EQ(&GetIdentityFunction(), &TFunction<&Lib::Identity>::Instance());
  for (double x : {-3.0, 0.0, 7.5}) EXPECT_EQ(GetIdentityFunction().Evaluate(x), x);

  // Sized before the threads start, so each thread writes only to its own element and the vector
  // never reallocates; no lock is needed. Nothing earlier in this test touches the Tanh instance,
  // so the threads can really meet at its first creation.
  std::vector<const IFunction*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it while threads may still be
  // starting. The vector is captured by reference and outlives them thanks to the joins.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&seen, i] { seen[std::size_t(i)] = &TFunction<&Lib::Tanh>::Instance(); });
  // Joining makes the writes of the threads visible here, so the elements may be read only
  // afterwards. Destroying a thread that is still joinable would end the program.
  for (auto& t : threads) t.join();
  for (const IFunction* p : seen) EXPECT_EQ(p, seen[0]);

  // The six without a shared instance, and Distance and Module, offer none.
  static_assert(!HasInstance<TFunction<&Lib::FromdB>>);
  static_assert(!HasInstance<TFunction<&Lib::SignedSquareRoot>>);
  static_assert(!HasInstance<TBinaryFunction<&Lib::Distance>>);
  static_assert(!HasInstance<TBinaryFunction<&Lib::Module>>);
  // Modulo and Module differ in one letter only. Modulo is the remainder and has a shared
  // instance; Module is the length of the vector (x, y), 5 for (3, 4), and has none.
  static_assert(HasInstance<TBinaryFunction<&Lib::Modulo>>);

  // A clone is a new object of the same class.
  std::unique_ptr<IFunction> clone(TFunction<&Lib::Sin>::Instance().Clone());
  // The caller owns the clone, and the unique_ptr deletes it. If Clone returned the shared
  // instance, that delete would destroy an object other code still uses.
  EXPECT_NE(clone.get(), &TFunction<&Lib::Sin>::Instance());
  EXPECT_STREQ(clone->GetTypeId(), TFunction<&Lib::Sin>::ClassId);
}

}  // namespace
