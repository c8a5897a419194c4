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

#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Functions.h"

namespace {

using namespace Wexel::Math;
namespace Lib = Wexel::Math::FunctionsLibrary;
using Wexel::Runtime::CreateObject;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct NamedId {
  const char* name;
  const char* id;
  bool shared;
};
struct UnaryCase {
  const char* name;
  double x;
  double expected;
};
struct BinaryCase {
  const char* name;
  double x;
  double y;
  double expected;
};

const NamedId kUnaryIds[] = {
    {"Abs", "{7D162F87-5903-4052-9DE6-1A40211A5812}", true},
    {"Ceil", "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", true},
    {"Cos", "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", true},
    {"Cosh", "{83C7C189-D7BB-4b92-899F-892D82545E44}", true},
    {"Exp", "{40211AEA-B310-4254-BE94-B7E5B99CE707}", true},
    {"Floor", "{D40F8690-718C-4618-8C0F-0557C0DE4093}", true},
    {"FromdB", "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", false},
    {"Identity", "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", true},
    {"Log", "{7367BBAB-A156-48b9-A512-4F1912C56839}", true},
    {"Negate", "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", true},
    {"NormExp", "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", true},
    {"NormExp1", "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", true},
    {"NormExp2", "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", true},
    {"NormExp3", "{F9CA1474-22AE-400b-AFC8-D9A077738A81}", true},
    {"NormLog", "{94E073D9-BACD-49be-B08C-A70980F5E84E}", true},
    {"NormLog1", "{10DF14BD-357A-4458-905B-369AD2FD8B21}", true},
    {"NormLog2", "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", true},
    {"NormLog3", "{7F4CF089-3DF2-40e4-83F3-736603B40160}", true},
    {"NormSymSquare", "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}", false},
    {"NormSymSquareRoot", "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}", false},
    {"Not", "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", true},
    {"Round", "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", true},
    {"SignedSquare", "{9753A270-3E4D-48B8-AA98-37483A960268}", false},
    {"SignedSquareRoot", "{44A1E876-9610-4AF3-8684-D90A779E2E7B}", false},
    {"Sin", "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", true},
    {"Sinh", "{07429AE8-D018-4df8-B2F3-C9534773818F}", true},
    {"Square", "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", true},
    {"SquareRoot", "{9BA5267D-D300-4315-8C25-BDF46423F139}", true},
    {"Tan", "{4E0F4888-B561-4e5a-9563-315B667D1E18}", true},
    {"Tanh", "{37350F24-0D6A-43ac-BAF2-EC78838DA237}", true},
    {"TodB", "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", false},
};
const NamedId kBinaryIds[] = {
    {"And", "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", true},
    {"Average", "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", true},
    {"BitValue", "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}", true},
    {"Difference", "{B32E9916-D75D-4a9f-B240-C07B49A87E16}", true},
    {"Distance", "{9704DD1D-629D-45ea-AB62-D54657D47EC9}", false},
    {"Division", "{B5669294-5F80-4c67-B405-5D4B61363532}", true},
    {"Equality", "{63B8D979-D152-438a-87B6-B48231AA2B6E}", true},
    {"GreaterThan", "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", true},
    {"GreaterThanEqual", "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", true},
    {"LowerThan", "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", true},
    {"LowerThanEqual", "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", true},
    {"Max", "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", true},
    {"Min", "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", true},
    {"Module", "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", false},
    {"Modulo", "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", true},
    {"NotEqual", "{BA4B3571-18B4-41af-90BE-C43889CFB186}", true},
    {"Or", "{31547569-62DE-4f2d-817B-E272ACD7E188}", true},
    {"Power", "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", true},
    {"Product", "{6CD1764A-CCA1-4872-B522-E5D286388A08}", true},
    {"Sum", "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", true},
    {"X", "{665E9CCB-3130-40d1-A010-CF45501EF826}", true},
    {"Y", "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", true},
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

const char* IdOf(const NamedId* table, std::size_t count, const char* name) {
  for (std::size_t i = 0; i < count; ++i)
    if (std::strcmp(table[i].name, name) == 0) return table[i].id;
  return nullptr;
}

// Transcendental results may differ from python's in the last place on another libm;
// exact results (zeros, whole numbers, comparisons) must match to the bit.
::testing::AssertionResult Matches(double actual, double expected) {
  if (std::isnan(expected)) {
    return std::isnan(actual) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << actual << " is not NaN";
  }
  if (expected == 0 || std::isinf(expected)) {
    if (actual == expected && std::signbit(actual) == std::signbit(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " != " << expected << " (signed)";
  }
  if (std::fabs(actual - expected) <= 4e-16 * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << actual << " != " << expected;
}

TEST(ElementaryFunctions, ValueTableCoversAllFiftyThree) {
  std::vector<const char*> seen;
  for (const auto& c : kUnaryCases) {
    const char* id = IdOf(kUnaryIds, std::size(kUnaryIds), c.name);
    ASSERT_NE(id, nullptr) << c.name;
    std::unique_ptr<IFunction> f(static_cast<IFunction*>(CreateObject(id, IFunction::InterfaceId)));
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_STREQ(f->GetTypeId(), id);
    EXPECT_TRUE(Matches(f->Evaluate(c.x), c.expected)) << c.name << "(" << c.x << ")";
    seen.push_back(id);
  }
  for (const auto& c : kBinaryCases) {
    const char* id = IdOf(kBinaryIds, std::size(kBinaryIds), c.name);
    ASSERT_NE(id, nullptr) << c.name;
    std::unique_ptr<IBinaryFunction> f(static_cast<IBinaryFunction*>(CreateObject(id, IBinaryFunction::InterfaceId)));
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_STREQ(f->GetTypeId(), id);
    EXPECT_TRUE(Matches(f->Evaluate(c.x, c.y), c.expected)) << c.name << "(" << c.x << ", " << c.y << ")";
    seen.push_back(id);
  }
  std::sort(seen.begin(), seen.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  seen.erase(std::unique(seen.begin(), seen.end(), [](const char* a, const char* b) { return !std::strcmp(a, b); }),
             seen.end());
  EXPECT_EQ(seen.size(), 53u);
}

TEST(ElementaryFunctions, FactoriesAnswerOnlyTheirExactPair) {
  const char* normLog1 = "{10DF14BD-357A-4458-905B-369AD2FD8B21}";
  std::unique_ptr<IFunction> f(static_cast<IFunction*>(CreateObject(normLog1, IFunction::InterfaceId)));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Evaluate(0), 0);
  EXPECT_DOUBLE_EQ(f->Evaluate(1), 1);
  EXPECT_EQ(CreateObject("{10df14bd-357a-4458-905b-369ad2fd8b21}", IFunction::InterfaceId), nullptr);
  EXPECT_EQ(CreateObject(normLog1, IBinaryFunction::InterfaceId), nullptr);
  EXPECT_EQ(CreateObject("{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", IFunction::InterfaceId), nullptr);
  EXPECT_EQ(CreateObject("{a5e6ba89-dbc5-4659-bcab-6cad11c0fdb3}", IBinaryFunction::InterfaceId), nullptr);
  // A factory asked directly refuses foreign pairs as well.
  auto& factory = Wexel::Runtime::TObjectFactory<TFunction<&Lib::Sin>, IFunction>::Instance();
  EXPECT_EQ(factory.CreateObject(TFunction<&Lib::Cos>::ClassId, IFunction::InterfaceId), nullptr);
}

TEST(ElementaryFunctions, InversePairsReturnTheArgument) {
  const std::pair<UnaryLibraryFunction, UnaryLibraryFunction> pairs[] = {
      {&Lib::NormExp, &Lib::NormLog},     {&Lib::NormExp1, &Lib::NormLog1},
      {&Lib::NormExp2, &Lib::NormLog2},   {&Lib::NormExp3, &Lib::NormLog3},
      {&Lib::NormSymSquare, &Lib::NormSymSquareRoot}, {&Lib::Square, &Lib::SquareRoot},
      {&Lib::FromdB, &Lib::TodB},
  };
  for (const auto& [forward, inverse] : pairs) {
    for (double x : {0.0, 0.1, 0.3, 0.5, 0.8, 1.0}) {
      EXPECT_NEAR(inverse(forward(x)), x, 1e-12);
      EXPECT_NEAR(forward(inverse(x)), x, 1e-12);
    }
  }
  for (double x : {-5.0, -0.3, 0.0, 0.7, 12.0}) {
    EXPECT_NEAR(Lib::SignedSquareRoot(Lib::SignedSquare(x)), x, 1e-12);
    EXPECT_NEAR(Lib::SignedSquare(Lib::SignedSquareRoot(x)), x, 1e-12);
  }
  EXPECT_NEAR(Lib::NormLog3(0.1), 0.668, 1e-3);
  EXPECT_NEAR(Lib::NormLog1(0.1), 0.289, 1e-3);
  EXPECT_NEAR(Lib::FromdB(-6), 0.501, 1e-3);
}

// Integer conversions are defined for every double (the sanitizer build traps
// float-cast-overflow): NaN gives 0 and out-of-range values saturate.
TEST(ElementaryFunctions, IntegerConversionsAreDefinedEverywhere) {
  const double extremes[] = {kNaN, -kNaN, kInf, -kInf, 1e300, -1e300, 9.3e18, -9.3e18, 9223372036854775807.0,
                             -9223372036854775808.0, 2147483648.0, -2147483649.0, 4e9, -4e9};
  for (double v : extremes) {
    EXPECT_FALSE(std::isnan(Lib::Round(v)));
    EXPECT_LE(std::fabs(Lib::Round(v)), 2147483648.0);
    EXPECT_TRUE(std::isnan(v) ? std::isnan(Lib::Ceil(v)) : Lib::Ceil(v) == v) << v;
    EXPECT_TRUE(std::isnan(v) ? std::isnan(Lib::Floor(v)) : Lib::Floor(v) == v) << v;
    for (double w : extremes) {
      const double bit = Lib::BitValue(v, w);
      EXPECT_TRUE(bit == 0 || bit == 1);
    }
  }
  EXPECT_EQ(Lib::Round(kNaN), 0);
  EXPECT_EQ(Lib::Round(1e300), 2147483647.0);
  EXPECT_EQ(Lib::Round(-1e300), -2147483648.0);
  EXPECT_EQ(Lib::BitValue(kNaN, 1), 0);
  EXPECT_EQ(Lib::BitValue(1e300, 1), 1);  // saturated to 2^63 - 1, whose bit 1 is set
  EXPECT_EQ(Lib::BitValue(3, kNaN), 0);   // mask 0
}

template <class T>
concept HasInstance = requires { T::Instance(); };

TEST(ElementaryFunctions, SharedInstancesAreCreatedOnceAcrossThreads) {
  EXPECT_EQ(&TFunction<&Lib::Sin>::Instance(), &TFunction<&Lib::Sin>::Instance());
  EXPECT_EQ(&TBinaryFunction<&Lib::Sum>::Instance(), &TBinaryFunction<&Lib::Sum>::Instance());
  EXPECT_EQ(&GetIdentityFunction(), &TFunction<&Lib::Identity>::Instance());
  for (double x : {-3.0, 0.0, 7.5}) EXPECT_EQ(GetIdentityFunction().Evaluate(x), x);

  std::vector<const IFunction*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[std::size_t(i)] = &TFunction<&Lib::Tanh>::Instance(); });
  for (auto& t : threads) t.join();
  for (const IFunction* p : seen) EXPECT_EQ(p, seen[0]);

  // The six without a shared instance, and Distance and Module, offer none.
  static_assert(!HasInstance<TFunction<&Lib::FromdB>>);
  static_assert(!HasInstance<TFunction<&Lib::SignedSquareRoot>>);
  static_assert(!HasInstance<TBinaryFunction<&Lib::Distance>>);
  static_assert(!HasInstance<TBinaryFunction<&Lib::Module>>);
  static_assert(HasInstance<TBinaryFunction<&Lib::Modulo>>);

  // A clone is a new object of the same class.
  std::unique_ptr<IFunction> clone(TFunction<&Lib::Sin>::Instance().Clone());
  EXPECT_NE(clone.get(), &TFunction<&Lib::Sin>::Instance());
  EXPECT_STREQ(clone->GetTypeId(), TFunction<&Lib::Sin>::ClassId);
}

}  // namespace
