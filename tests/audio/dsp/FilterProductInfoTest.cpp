/*
 * Checks a filter's descriptive record: how null texts read back, when its change event fires, and
 * how category numbers map to VST3 category texts and back. The notification tests register a
 * counting listener on the record, change fields through setters or Assign, and compare the
 * running count after each step.
 */
#include <gtest/gtest.h>

#include "audio/dsp/FilterProductInfo.h"
#include "core/Command.h"

using namespace Wexel::Audio::DSP;

namespace {

struct NotifyCounter : Wexel::Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

}  // namespace

// A null display name yields the product name, while other null texts read back as empty strings,
// so callers can use the result without a null check.
TEST(FilterProductInfo, DisplayNameFallsBackToName) {
  CFilterProductInfo plain("Maker", "Product", "1.0", "(c)", "comment", 13, nullptr);
  EXPECT_STREQ(plain.GetDisplayName(), "Product");
  CFilterProductInfo named("Maker", "Product", nullptr, nullptr, nullptr, 13, "Shown");
  EXPECT_STREQ(named.GetDisplayName(), "Shown");
  EXPECT_STREQ(named.GetVersion(), "");
  EXPECT_STREQ(named.GetCopyright(), "");
  CFilterProductInfo empty;
  EXPECT_STREQ(empty.GetManufacturer(), "");
  EXPECT_EQ(empty.GetCategory(), kCategoryUnspecified);
}

TEST(FilterProductInfo, SettersNotifyOnRealChanges) {
  CFilterProductInfo info("Maker", "Product", "1.0", nullptr, nullptr, 0, nullptr);
  NotifyCounter counter;
  info.GetChangedEventProvider().AddListener(counter);
  info.SetVersion("1.0");
  EXPECT_EQ(counter.count, 0);
  info.SetVersion("1.1");
  EXPECT_EQ(counter.count, 1);
  info.SetManufacturer("Maker");
  info.SetCategory(0);
  EXPECT_EQ(counter.count, 1);
  info.SetCategory(4);
  info.SetCopyright("(c) 2026");
  EXPECT_EQ(counter.count, 3);
  // The counter is declared after info and so is destroyed first; it has to be unregistered while
  // both still exist.
  info.GetChangedEventProvider().RemoveListener(&counter);
}

TEST(FilterProductInfo, AssignNotifies) {
  CFilterProductInfo source("Maker", "Product", "1.0", "(c)", "comment", 9, nullptr);
  CFilterProductInfo same(source);
  EXPECT_STREQ(same.GetDisplayName(), "Product");
  EXPECT_EQ(same.GetCategory(), 9);
  NotifyCounter counter;
  same.GetChangedEventProvider().AddListener(counter);
  same.Assign(source);
  // Unlike the setters, Assign notifies even when every value is equal.
  EXPECT_EQ(counter.count, 1);
  CFilterProductInfo other("Other maker", "Product", "1.0", "(c)", "comment", 3, nullptr);
  counter.count = 0;
  same.Assign(other);
  // Manufacturer and category differ, which adds two to the one notification seen for an equal
  // source.
  EXPECT_EQ(counter.count, 3);
  EXPECT_STREQ(same.GetManufacturer(), "Other maker");
  same.GetChangedEventProvider().RemoveListener(&counter);
}

TEST(FilterProductInfo, VST3CategoryTexts) {
  struct Code {
    int code;
    const char* text;
  };
  for (Code c : {Code{5, "Fx|EQ"},
                 {2, "Fx|Generator"},
                 {12, "Fx|Generator"},
                 {0, "Fx"},
                 {11, "Fx"},
                 {13, "Fx"},
                 {14, "Fx"},
                 {1, "Instrument"},
                 {9, "Fx|Reverb"}})
    EXPECT_STREQ(FilterCategoryToVST3Text(c.code), c.text) << c.code;
  struct Text {
    const char* text;
    int code;
  };
  // The two mappings are not inverses: 5 gives "Fx|EQ", which reads back as 0, and 2 and 12 share
  // "Fx|Generator", which reads back as 12.
  for (Text t : {Text{"Fx|Dynamics|Compressor", 4},
                 {"Instrument|Synth", 1},
                 {"Fx|EQ", 0},
                 {"Spatial", 14},
                 {"Fx|Generator", 12},
                 {"Fx|Analyzer", 3}})
    EXPECT_EQ(FilterCategoryFromVST3Text(t.text), t.code) << t.text;
}
