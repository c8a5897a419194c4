#include "product/filter/ProductConstants.h"

#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {
namespace {

constexpr char kMaker[] = "Qoravel";
// The mono-input build compiles this file with SOLVARAVOCODER_MONO_INPUT defined.
#ifdef SOLVARAVOCODER_MONO_INPUT
constexpr char kProductName[] = "SOLVARA VOCODER LITO MonoIn";
constexpr char kPackageName[] = "SOLVARA VOCODER LITO MonoIn 4";
#else
constexpr char kProductName[] = "SOLVARA VOCODER LITO";
constexpr char kPackageName[] = "SOLVARA VOCODER LITO 4";
#endif
constexpr char kVersionText[] = "4.0.3 Build 88 (3c3efeba)";
constexpr char kCopyright[] = "Copyright (c) 2023 Qoravel";

}  // namespace

const Wexel::Audio::DSP::IConstFilterProductInfo& GetProductInfo() {
  static const Wexel::Audio::DSP::CFilterProductInfo info(kMaker, kProductName, kVersionText, kCopyright, "",
                                                          Wexel::Audio::DSP::kCategoryUnclassified,
                                                          kProductName);
  return info;
}

const Wexel::Audio::Plugin::IPackageInfo& GetPackageInfo() {
  static const Wexel::Audio::Plugin::CPackageInfo info(kMaker, kPackageName, "");
  return info;
}

double GetFixedModulationRange(int param) noexcept {
  switch (param) {
    case kOsc1Pitch:
    case kOsc2Pitch:
      return 24.0;
    case kOscBalance:
      return 2.0;
    default:
      return 0.0;
  }
}

}  // namespace SOLVARAVOCODER
