/*
 * Combines the fixed texts with the build's variant into two shared information records, and looks
 * up the fixed modulation ranges.
 */
#include "product/filter/ProductConstants.h"

#include "product/filter/ParamTable.h"
#include "product/filter/variant/ProductVariant.h"

namespace SOLVARAVOCODER {
namespace {

constexpr char kMaker[] = "Qoravel";
constexpr char kVersionText[] = "4.0.3 Build 88 (3c3efeba)";
constexpr char kCopyright[] = "Copyright (c) 2023 Qoravel";

}  // namespace

const Wexel::Audio::DSP::IConstFilterProductInfo& GetProductInfo() {
  const char* name = GetProductVariant().productName;
  // Built once, on the first call, even when several threads arrive together; later calls return
  // the same object, and their name has no effect on it.
  static const Wexel::Audio::DSP::CFilterProductInfo info(kMaker, name, kVersionText, kCopyright, "",
                                                          Wexel::Audio::DSP::kCategoryUnclassified, name);
  return info;
}

const Wexel::Audio::Plugin::IPackageInfo& GetPackageInfo() {
  static const Wexel::Audio::Plugin::CPackageInfo info(kMaker, GetProductVariant().packageName, "");
  return info;
}

double GetFixedModulationRange(int param) noexcept {
  switch (param) {
    case kOsc1Pitch:
    case kOsc2Pitch:
      return 24.0;
    case kOscBalance:
      return 2.0;
    // Also catches negative and unknown indices, so callers need no range check.
    default:
      return 0.0;
  }
}

}  // namespace SOLVARAVOCODER
