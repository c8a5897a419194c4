#include <gtest/gtest.h>

#include "core/Command.h"
#include "datamodel/ProductInfo.h"

using Wexel::DataModel::Objects::CProductInfo;

namespace {

struct ChangeCounter {
  int count = 0;
  void Changed() { ++count; }
  Wexel::Core::TCommand<ChangeCounter> command{this, &ChangeCounter::Changed};
};

}  // namespace

TEST(ProductInfo, DisplayNameFallsBackToTheNameAndBecomesExplicitOnAssign) {
  CProductInfo product("Qoravel", "SOLVARA VOCODER LITO 4", "4.0.1", "(c) Qoravel", "a vocoder");
  EXPECT_STREQ(product.GetManufacturer(), "Qoravel");
  EXPECT_STREQ(product.GetDisplayName(), "SOLVARA VOCODER LITO 4");
  EXPECT_STREQ(product.GetVersion(), "4.0.1");
  EXPECT_STREQ(product.GetCopyright(), "(c) Qoravel");
  EXPECT_STREQ(product.GetComment(), "a vocoder");

  CProductInfo about;  // the About window starts empty
  EXPECT_STREQ(about.GetManufacturer(), "");
  EXPECT_EQ(about.GetVersion(), nullptr);
  EXPECT_EQ(about.GetCopyright(), nullptr);
  ChangeCounter counter;
  about.GetChangedEventProvider().AddListener(counter.command);
  about.Assign(product);
  EXPECT_STREQ(about.GetName(), "SOLVARA VOCODER LITO 4");
  EXPECT_STREQ(about.GetDisplayName(), "SOLVARA VOCODER LITO 4");
  EXPECT_STREQ(about.GetVersion(), "4.0.1");
  EXPECT_STREQ(about.GetCopyright(), "(c) Qoravel");
  EXPECT_STREQ(about.GetManufacturer(), "Qoravel");
  EXPECT_STREQ(about.GetComment(), "a vocoder");
  // comment, copyright, name, display name, version, manufacturer, then the last one
  EXPECT_EQ(counter.count, 7);
  // The display name is now explicit: renaming does not move it.
  about.SetName("other");
  EXPECT_STREQ(about.GetDisplayName(), "SOLVARA VOCODER LITO 4");
  // Assigning the same texts again notifies once only.
  counter.count = 0;
  about.SetName("SOLVARA VOCODER LITO 4");
  counter.count = 0;
  about.Assign(product);
  EXPECT_EQ(counter.count, 1);
  about.GetChangedEventProvider().RemoveListener(&counter.command);
}

TEST(ProductInfo, SettersNotifyAndNullClears) {
  CProductInfo product("M", "N", "1.0", "c", nullptr);
  ChangeCounter counter;
  product.GetChangedEventProvider().AddListener(counter.command);
  product.SetVersion(nullptr);
  EXPECT_EQ(product.GetVersion(), nullptr);
  product.SetCopyright("(c) 2026");
  EXPECT_STREQ(product.GetCopyright(), "(c) 2026");
  EXPECT_EQ(counter.count, 2);
  product.GetChangedEventProvider().RemoveListener(&counter.command);

  CProductInfo copy(product);
  EXPECT_STREQ(copy.GetName(), "N");
  EXPECT_STREQ(copy.GetDisplayName(), "N");
  EXPECT_EQ(copy.GetVersion(), nullptr);
  EXPECT_STREQ(copy.GetCopyright(), "(c) 2026");
  EXPECT_STREQ(copy.GetManufacturer(), "M");
}
