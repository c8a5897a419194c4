// Package information and the framework version.
#include "TestSupport.h"
#include "datamodel/PackageInfo.h"

namespace {

using Wexel::Audio::Plugin::CPackageInfo;

// Null constructor texts read back as empty strings, so callers can use the getters without a null
// check.
TEST(PackageInfo, TextsAndCopies) {
  CPackageInfo empty(nullptr, nullptr, nullptr);
  EXPECT_STREQ(empty.GetMakerName(), "");
  EXPECT_STREQ(empty.GetProductName(), "");
  EXPECT_STREQ(empty.GetExtraText(), "");

  CPackageInfo product("Qoravel", "SOLVARA VOCODER LITO 4", "");
  CPackageInfo copy("x", "y", "z");
  copy.CopyFrom(product);
  EXPECT_STREQ(copy.GetMakerName(), "Qoravel");
  EXPECT_STREQ(copy.GetProductName(), "SOLVARA VOCODER LITO 4");
  EXPECT_STREQ(copy.GetExtraText(), "");
  // Copying an object onto itself must keep its texts. A copy that released the old strings before
  // reading the source would lose them here.
  copy.CopyFrom(copy);
  EXPECT_STREQ(copy.GetMakerName(), "Qoravel");
  EXPECT_STREQ(Wexel::Audio::Plugin::GetFrameworkVersion(), "4.2.1");
}

}  // namespace
