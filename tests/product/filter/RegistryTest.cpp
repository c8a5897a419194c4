// Load-time registrations: each product class is created by its class identifier and
// interface identifier and by no other pair; the framework's classes of the product's
// registration list are found in the same registry.
#include <gtest/gtest.h>

#include <memory>

#include "core/ObjectFactory.h"
#include "product/filter/FreezeBuffer.h"
#include "product/filter/Notes.h"
#include "product/filter/PrivateInputParam.h"
#include "product/filter/QorFunctionPositionMapper.h"

using namespace SOLVARAVOCODER;
using Wexel::Runtime::CanCreateObject;
using Wexel::Runtime::CreateObject;

namespace {

// The interface identifiers are written out here and not taken from the headers, so a changed
// identifier in a header shows up as a failed creation. Upper and lower case are mixed within them
// and must be kept exactly, because the registry does not fold case.
constexpr char kFunction[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
// Pairs with the functions of two arguments. Sum, Product, Difference and Division are listed
// twice below, once here and once under kFunction, with a different class identifier each time.
constexpr char kBinaryFunction[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
constexpr char kConstant[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
// The interface under which the four value classes of the product are registered. Objects asked
// for with it are cast to IDynamicPropertyValue, so identifier and cast have to change together.
constexpr char kPropertyValue[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

// The lookup needs both halves of the pair. A known class asked for with the wrong interface gives
// null, so callers must test the result before they use it.
TEST(Registry, ProductClassesAreCreatedByTheirPairOnly) {
  using Wexel::DataModel::Objects::IDynamicPropertyValue;
  // These classes share one interface, which lets a single loop cover them; the function mapper
  // has another and is checked separately below.
  const char* values[] = {CSOLVARAVOCODERFreezeBuffer::ClassId, CSOLVARAVOCODERNotes::ClassId,
                          CSOLVARAVOCODERPersistentNotes::ClassId, CSOLVARAVOCODERPrivateInputParam::ClassId};
  for (const char* id : values) {
    SCOPED_TRACE(id);
    // CreateObject returns an untyped pointer, so the cast must name the interface that was
    // requested; nothing checks a mismatch. The caller owns the new object, and the unique_ptr
    // releases it at the end of each pass.
    std::unique_ptr<IDynamicPropertyValue> made(
        static_cast<IDynamicPropertyValue*>(CreateObject(id, kPropertyValue)));
    ASSERT_NE(made, nullptr);
    // An object reports the identifier it was created by, so the type of an existing object is
    // enough to make another of the same class.
    EXPECT_STREQ(made->GetTypeId(), id);
    // A made object answers to its own class identifier as an interface. The registry does not:
    // the loop below also asks for the pair of id with itself and expects null.
    EXPECT_NE(made->GetConstInterface(id), nullptr);
    // Tries each class with the three interfaces it is not registered for and with its own
    // identifier. The result is expected to be null, so nothing has to be released.
    for (const char* other : {kFunction, kBinaryFunction, kConstant, id})
      EXPECT_EQ(CreateObject(id, other), nullptr);
  }
  // The reverse of the loop above: this class is made as a function and refused as a property
  // value.
  std::unique_ptr<Wexel::Math::IFunction> mapper(static_cast<Wexel::Math::IFunction*>(
      CreateObject(Qoravel::Utils::WexelUtils::QorFunctionPositionMapper::ClassId, kFunction)));
  ASSERT_NE(mapper, nullptr);
  EXPECT_EQ(CreateObject(Qoravel::Utils::WexelUtils::QorFunctionPositionMapper::ClassId, kPropertyValue),
            nullptr);

  // Identifiers are compared byte for byte.
  EXPECT_EQ(CreateObject("{c0a0333e-1874-4fa6-ad46-3b2bc7ba894f}", kPropertyValue), nullptr);
  // Here the class identifier is right and the interface differs from kPropertyValue only in the
  // case of 4CCF against 4ccf. The check before it does the same with the class half, so neither
  // half is matched loosely.
  EXPECT_EQ(CreateObject(CSOLVARAVOCODERFreezeBuffer::ClassId, "{DED55871-A4C3-4CCF-856E-9EBFB0637FD9}"),
            nullptr);
}

// Offers a factory for a pair that is already taken. The registration must report false and leave
// the first entry working, so what a pair creates does not change once it is registered.
TEST(Registry, ASecondRegistrationKeepsTheFirstFactory) {
  // The factory for the notes class, a shared instance. It makes the same interface as the freeze
  // buffer's factory, so the cast further down would be valid whichever of the two answered.
  auto& notesFactory =
      Wexel::Runtime::TObjectFactory<CSOLVARAVOCODERNotes,
                                     Wexel::DataModel::Objects::IDynamicPropertyValue>::Instance();
  // As the call is refused, the registry is the same afterwards, and tests that run later in this
  // process still find the freeze buffer under its identifier.
  EXPECT_FALSE(Wexel::Runtime::RegisterObjectFactory(CSOLVARAVOCODERFreezeBuffer::ClassId, kPropertyValue,
                                                     &notesFactory));
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> made(
      static_cast<Wexel::DataModel::Objects::IDynamicPropertyValue*>(
          CreateObject(CSOLVARAVOCODERFreezeBuffer::ClassId, kPropertyValue)));
  ASSERT_NE(made, nullptr);
  // The type identifier tells which factory answered. Had the second registration replaced the
  // first, the identifier of the notes class would appear here.
  EXPECT_STREQ(made->GetTypeId(), CSOLVARAVOCODERFreezeBuffer::ClassId);
}

// Every registration of the product's list whose class the libraries below the filter
// hold; the others (plug-in hosting, skins, the bipolar control curves) register with
// their own libraries.
TEST(Registry, FrameworkClassesOfTheListArePresent) {
  // One row is one lookup key. The rows for char, float, double and CDataBuffer carry the same
  // identifier in both fields, because these are registered under their own identifier as the
  // interface. The product's value classes refuse such a pair.
  struct Pair {
    // Copied with the exact case of the registration. Some identifiers use lower-case letters in
    // their middle groups and others do not, and a row that differs in case alone would fail.
    const char* classId;
    // The same display name may stand in several rows with different interfaces, so a row has to
    // be read as a pair and not by the name beside it.
    const char* interfaceId;
  } pairs[] = {
      {"{C0A0333E-1874-4FA6-AD46-3B2BC7BA894F}", kPropertyValue},   // CSOLVARAVOCODERFreezeBuffer
      {"{4DF3D76A-AE27-4BCA-AB30-6CB9BE7CD0B5}", kPropertyValue},   // CSOLVARAVOCODERNotes
      {"{DE566C48-AD9D-44F1-BCE8-B196C21214D2}", kPropertyValue},   // CSOLVARAVOCODERPersistentNotes
      {"{8E3B06D1-4B17-4A2C-955C-0CCCCE1E6059}", kPropertyValue},   // CSOLVARAVOCODERPrivateInputParam
      {"{3D6DB829-301C-4993-88A4-EA16038CC61E}", kFunction},        // QorFunctionPositionMapper
      {"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", kFunction},        // CConstantFunction
      {"{D21815E0-885C-4996-B493-90E08E953055}", kBinaryFunction},  // CConstantBinaryFunction
      {"{161949FE-1A10-44e5-80F6-0B946CA65F5B}", kPropertyValue},   // CEmptyDynamicPropertyValue
      {"{7D162F87-5903-4052-9DE6-1A40211A5812}", kFunction},        // Abs
      {"{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", kFunction},        // Ceil
      {"{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", kFunction},        // Cos
      {"{83C7C189-D7BB-4b92-899F-892D82545E44}", kFunction},        // Cosh
      {"{40211AEA-B310-4254-BE94-B7E5B99CE707}", kFunction},        // Exp
      {"{D40F8690-718C-4618-8C0F-0557C0DE4093}", kFunction},        // Floor
      {"{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", kFunction},        // FromdB
      {"{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", kFunction},        // Identity
      {"{7367BBAB-A156-48b9-A512-4F1912C56839}", kFunction},        // Log
      {"{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", kFunction},        // Negate
      {"{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", kFunction},        // NormExp1
      {"{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", kFunction},        // NormExp2
      {"{F9CA1474-22AE-400b-AFC8-D9A077738A81}", kFunction},        // NormExp3
      {"{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", kFunction},        // NormExp
      {"{10DF14BD-357A-4458-905B-369AD2FD8B21}", kFunction},        // NormLog1
      {"{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", kFunction},        // NormLog2
      {"{7F4CF089-3DF2-40e4-83F3-736603B40160}", kFunction},        // NormLog3
      {"{94E073D9-BACD-49be-B08C-A70980F5E84E}", kFunction},        // NormLog
      {"{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}", kFunction},        // NormSymSquare
      {"{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}", kFunction},        // NormSymSquareRoot
      {"{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", kFunction},        // Not
      {"{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", kFunction},        // Round
      {"{9753A270-3E4D-48B8-AA98-37483A960268}", kFunction},        // SignedSquare
      {"{44A1E876-9610-4AF3-8684-D90A779E2E7B}", kFunction},        // SignedSquareRoot
      {"{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", kFunction},        // Sin
      {"{07429AE8-D018-4df8-B2F3-C9534773818F}", kFunction},        // Sinh
      {"{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", kFunction},        // Square
      {"{9BA5267D-D300-4315-8C25-BDF46423F139}", kFunction},        // SquareRoot
      {"{4E0F4888-B561-4e5a-9563-315B667D1E18}", kFunction},        // Tan
      {"{37350F24-0D6A-43ac-BAF2-EC78838DA237}", kFunction},        // Tanh
      {"{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", kFunction},        // TodB
      {"{3CBEA486-8961-436A-8448-1A70D5E80E37}", kBinaryFunction},  // CBinaryFunctionsIf
      {"{549EE09F-9F56-4242-88D7-AE4A6F915E8B}", kConstant},        // CConstantsIf
      {"{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}", kFunction},        // CFunctionsIf
      {"{B8280134-87FF-44ae-809E-1B645160B214}", kFunction},        // Sum (operation)
      {"{3D5E106B-C306-476c-8817-24E755168A5C}", kFunction},        // Product (operation)
      {"{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", kFunction},        // Difference (operation)
      {"{41B8F3B2-540C-4c85-B874-FFA435C71129}", kFunction},        // Division (operation)
      {"{48317915-FFB3-43b3-BE98-21A9441D79C3}", "{48317915-FFB3-43b3-BE98-21A9441D79C3}"},  // char
      {"{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}", "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}"},  // float
      {"{78341601-E4A6-4c98-88F4-79B2619C9AE1}", "{78341601-E4A6-4c98-88F4-79B2619C9AE1}"},  // double
      {"{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}", "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}"},  // CDataBuffer
      {"{8AEA2701-2745-4DF5-A676-A38410DC2723}", kPropertyValue},   // CMIDIRoutingTable
      {"{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", kConstant},        // CConstant
      {"{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}", kFunction},        // CSweptValues
      {"{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}", kBinaryFunction},  // CSweptCurvesFunction
      {"{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", kBinaryFunction},  // And (binary)
      {"{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", kBinaryFunction},  // Average (binary)
      {"{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}", kBinaryFunction},  // BitValue (binary)
      {"{B32E9916-D75D-4a9f-B240-C07B49A87E16}", kBinaryFunction},  // Difference (binary)
      {"{9704DD1D-629D-45ea-AB62-D54657D47EC9}", kBinaryFunction},  // Distance (binary)
      {"{B5669294-5F80-4c67-B405-5D4B61363532}", kBinaryFunction},  // Division (binary)
      {"{63B8D979-D152-438a-87B6-B48231AA2B6E}", kBinaryFunction},  // Equality (binary)
      {"{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", kBinaryFunction},  // GreaterThan (binary)
      {"{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", kBinaryFunction},  // GreaterThanEqual (binary)
      {"{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", kBinaryFunction},  // LowerThan (binary)
      {"{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", kBinaryFunction},  // LowerThanEqual (binary)
      {"{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", kBinaryFunction},  // Max (binary)
      {"{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", kBinaryFunction},  // Min (binary)
      {"{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", kBinaryFunction},  // Module (binary)
      {"{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", kBinaryFunction},  // Modulo (binary)
      {"{BA4B3571-18B4-41af-90BE-C43889CFB186}", kBinaryFunction},  // NotEqual (binary)
      {"{31547569-62DE-4f2d-817B-E272ACD7E188}", kBinaryFunction},  // Or (binary)
      {"{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", kBinaryFunction},  // Power (binary)
      {"{6CD1764A-CCA1-4872-B522-E5D286388A08}", kBinaryFunction},  // Product (binary)
      {"{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", kBinaryFunction},  // Sum (binary)
      {"{665E9CCB-3130-40d1-A010-CF45501EF826}", kBinaryFunction},  // X (binary)
      {"{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", kBinaryFunction},  // Y (binary)
      {"{5145420A-1DCF-449e-8AC4-0006CF96D0F2}", kConstant},        // CConstantsCombination
      {"{83F37E7C-0ABF-4083-9F35-DD6310CC0951}", kConstant},        // CConstantComposition
      {"{FA439331-DF20-4e00-8922-1FEEE83F9B39}", kFunction},        // CFunctionsCombination
      {"{C6B18AB7-10C4-46c3-975E-91255060ECA9}", kFunction},        // CFunctionsComposition
      {"{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}", kFunction},        // CFunctionProxy
      {"{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}", kBinaryFunction},  // CBinaryFunctionsCombination
      {"{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}", kBinaryFunction},  // CBinaryFunctionComposition
      {"{3F409A8F-20F5-4531-80DA-99441215C125}", kBinaryFunction},  // CBinaryFunctionProxy
      {"{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}", kFunction},        // CBiquadGain
      {"{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}", kFunction},        // CBiquadPhaseShift
      {"{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}", kFunction},        // CFilterCascadeGainResponse
      {"{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}", kFunction},        // CMonoQuadGain
      {"{48B0C70A-D795-4688-B588-A030C7283963}", kFunction},        // CMonoQuadPhaseShift
      {"{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}", kPropertyValue},   // IBinaryFunction>
      {"{60E838D9-DCCA-411A-ACB4-8467D45379C0}", kPropertyValue},   // IFunction>
  };
  // Asks whether the pair is known and gets a yes or no, with no object handed back to release. It
  // therefore says nothing about how the created object behaves. EXPECT lets the loop run on after
  // a failure, so one run names each class identifier that is absent.
  for (const Pair& p : pairs) EXPECT_TRUE(CanCreateObject(p.classId, p.interfaceId)) << p.classId;
}

}  // namespace
