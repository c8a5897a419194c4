// Class identifiers of the elementary functions, as the registry must know them.
#pragma once

namespace MathTest {

// Pairs each elementary function's name with its class id in two constant tables, one for
// functions of one argument and one for functions of two. Rows are filled by position as name, id,
// shared, so reordering the fields would break every row. The ids are plain text that code can
// loop over without creating any function.
struct NamedId {
  const char* name;
  // Braced id text whose letter case is mixed, as in "4b92" beside "D7BB". A plain string
  // comparison tells the cases apart, so copy an id exactly. Function records carry such an id in
  // their "type" attribute, so a changed id no longer matches documents already written.
  const char* id;
  bool shared;
};

// Rows are sorted by name. The array size comes from the initializer, so a range-based loop picks
// up a new row without a count to update. Being inline, the table is one object however many test
// sources include the header.
inline const NamedId kUnaryIds[] = {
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
// Module and Modulo are neighbours here but separate classes with separate ids: Module of 3 and 4
// is 5, the length of the vector (3, 4). Swapping their ids would leave both rows well formed but
// wrong.
inline const NamedId kBinaryIds[] = {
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

}  // namespace MathTest
