/*
 * Checks the sampling model through its plain functions: creation, loading from bytes, and drawing
 * parameter values. Most tests build a specification from a few examples, turn it into file bytes
 * and load those. The examples are spread so that a random draw has only known outcomes, which
 * allows exact comparison. Loading returns the parameter count even for a refused file, so success
 * has to be read from KaleidriftModelIsLoaded. A draw returns 0 on success, 1 for a model that is
 * not loaded and -1 for a null model.
 */
#include "product/filter/KaleidriftModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "KaleidriftTestSupport.h"

using namespace Qoravel::Kaleidrift;
using namespace KaleidriftTest;

namespace {

using ModelPtr = std::unique_ptr<KaleidriftModel, void (*)(KaleidriftModel*)>;

// The deleter releases the model with its own function, also when a test stops early at an ASSERT.
// Accuracy 0 asks for the default of 25.
ModelPtr Create(std::int64_t n, int accuracy = 0) {
  return {KaleidriftModelCreate(n, accuracy), &KaleidriftModelFree};
}

// The model is created with the default accuracy although most files here are built with 5; the
// file decides. The return value would also be n after a refusal, hence the second check.
ModelPtr Loaded(const ModelSpec& spec) {
  ModelPtr model = Create(std::int64_t(spec.n));
  const auto bytes = WriteModel(spec);
  EXPECT_EQ(KaleidriftModelLoad(bytes.data(), bytes.size(), model.get()), spec.n);
  EXPECT_TRUE(KaleidriftModelIsLoaded(model.get()));
  return model;
}

// Four parameters; each example lies in a bin of its own (of five) for every parameter, so that
// a draw around any pivot gives back a whole example.
const std::vector<std::vector<float>> kExamples = {
    {0.1f, 0.9f, 0.3f, 0.5f}, {0.5f, 0.7f, 0.1f, 0.3f}, {0.7f, 0.3f, 0.5f, 0.9f}, {1.0f, 0.1f, 0.7f, 0.1f}};
const std::vector<float> kOffsets = {10.0f, -1.0f, 0.0f, 5.0f};
const std::vector<float> kScales = {100.0f, 2.0f, 1.0f, -4.0f};

// Example 0 becomes 20, 0.8, 0.3 and 3. The arithmetic stays in float, scale first and offset
// second, because the tests compare the results for equality.
std::vector<float> Mapped(const std::vector<float>& example) {
  std::vector<float> out(example.size());
  for (std::size_t i = 0; i < example.size(); ++i) out[i] = example[i] * kScales[i] + kOffsets[i];
  return out;
}

}  // namespace

TEST(KaleidriftModel, CreationClampsCountAndAccuracyWithItsMessages) {
  struct Row {
    std::int64_t n;
    int accuracy;
    std::vector<std::string> messages;
  };
  // Limits are 5 and 256 for the accuracy and 1 for the count. Zero accuracy selects the default
  // instead of the minimum, and the last row shows that 256 itself passes without a message.
  const Row rows[] = {
      {0,
       0,
       {"Illegal number of parameters (numParms = 0) - setting to 1\n", "Using default accuracy of 25\n",
        "Allocating...\n", "...done\n"}},
      {-4,
       3,
       {"Illegal number of parameters (numParms = -4) - setting to 1\n", "Accuracy too small, using 5\n",
        "Allocating...\n", "...done\n"}},
      {3, 300, {"Accuracy too big, using 256\n", "Allocating...\n", "...done\n"}},
      {3, 256, {"Allocating...\n", "...done\n"}},
  };
  for (const Row& r : rows) {
    MessageCapture messages;
    ModelPtr model = Create(r.n, r.accuracy);
    EXPECT_EQ(messages.Lines(), r.messages) << r.n << " " << r.accuracy;
    EXPECT_FALSE(KaleidriftModelIsLoaded(model.get()));
    // Not loaded: nothing is touched.
    float values[3] = {7, 8, 9};
    EXPECT_EQ(KaleidriftModelRandomise(values, nullptr, 10, true, model.get()), 1);
    EXPECT_EQ(values[0], 7.0f);
  }
  float value = 1;
  // A null model is answered with -1 by a draw and 0 by a load, and freeing it does nothing.
  EXPECT_EQ(KaleidriftModelRandomise(&value, nullptr, 1, false, nullptr), -1);
  EXPECT_EQ(KaleidriftModelLoad("QoKn", 4, nullptr), 0u);
  KaleidriftModelFree(nullptr);
}

TEST(KaleidriftModel, UnconditionedDrawsAreWholeTrainingExamplesMapped) {
  // No example contains 0.77, so a draw that picked it up would miss the expected set.
  ModelPtr model = Loaded(FromExamples(kExamples, 5, kOffsets, kScales, 0.77f));
  std::set<std::vector<float>> expected, seen;
  for (const auto& ex : kExamples) expected.insert(Mapped(ex));
  // Enough draws to meet every example: at equal odds, one given example would be missed with a
  // chance of 0.75 to the power of 300.
  for (int i = 0; i < 300; ++i) {
    // Null modes sample every parameter, so none of these start values may remain.
    std::vector<float> values(4, -5.0f);
    ASSERT_EQ(KaleidriftModelRandomise(values.data(), nullptr, 1, false, model.get()), 0);
    ASSERT_TRUE(expected.count(values))
        << values[0] << " " << values[1] << " " << values[2] << " " << values[3];
    seen.insert(values);
  }
  EXPECT_EQ(seen, expected);
}

TEST(KaleidriftModel, AnchorsKeepTheirValuesAndPullTheRestFromTheirBin) {
  ModelPtr model = Loaded(FromExamples(kExamples, 5, kOffsets, kScales, 0.77f));
  // The bin is the value times five, rounded down and limited to 0..4. 0.52 gives 2.6 and bin 2,
  // which holds example 1; 0.62 gives 3.1 and bin 3 with example 2; 0.96 gives 4.8 and bin 4 with
  // example 3.
  struct Row {
    float anchor;  // parameter 0's current (normalised) value
    int example;   // the example it snaps to
  };
  // 1.0 and the cut-off 0.9999 fall into the last bin, a negative value into the first; the
  // decoy in the never-consulted bin P would show up otherwise.
  for (const Row& r :
       {Row{0.52f, 1}, Row{0.12f, 0}, Row{-3.0f, 0}, Row{1.0f, 3}, Row{0.96f, 3}, Row{0.62f, 2}}) {
    std::vector<float> values = {r.anchor, 123.0f, 456.0f, 789.0f};
    const int modes[4] = {kModeAnchor, kModeSample, kModeSample, kModeSample};
    ASSERT_EQ(KaleidriftModelRandomise(values.data(), modes, 20, false, model.get()), 0);
    auto want = Mapped(kExamples[std::size_t(r.example)]);
    // An anchor keeps the raw number it came with. For 0.52 the result starts with 0.52, not with
    // the 60 that example 1 maps to.
    want[0] = r.anchor;
    EXPECT_EQ(values, want) << r.anchor;
  }
  // Keep, zero and sample per parameter (other numbers keep); a huge iteration count is clamped.
  std::vector<float> values = {0.5f, 3.0f, 4.0f, 6.0f};
  const int modes[4] = {kModeAnchor, kModeKeep, kModeZero, 7};
  ASSERT_EQ(KaleidriftModelRandomise(values.data(), modes, 5000, false, model.get()), 0);
  EXPECT_EQ(values, (std::vector<float>{0.5f, 3.0f, 0.0f, 6.0f}));
  // The plain numbers 1 and 0 are the keep and zero modes, here applied to all parameters with
  // nothing left to sample.
  const int keepAll[4] = {1, 1, 1, 1}, zeroAll[4] = {0, 0, 0, 0};
  ASSERT_EQ(KaleidriftModelRandomise(values.data(), keepAll, 1, false, model.get()), 0);
  EXPECT_EQ(values, (std::vector<float>{0.5f, 3.0f, 0.0f, 6.0f}));
  ASSERT_EQ(KaleidriftModelRandomise(values.data(), zeroAll, 1, false, model.get()), 0);
  EXPECT_EQ(values, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(KaleidriftModel, SeveralAnchorsChooseTheCandidateNearestTheMean) {
  // Parameters 0 and 1 point to example 0, parameter 2 to example 2: the mean lies nearer
  // example 0, whichever anchor comes first.
  ModelPtr model = Loaded(FromExamples(kExamples, 5, kOffsets, kScales));
  // In the first set two anchors point to example 0 and one to example 2, so the mean of parameter
  // 3 is (0.5 + 0.5 + 0.9) / 3 = 0.63, nearer 0.5. In the second set the majority is example 2,
  // and the odd one comes last again.
  for (const auto& anchors : {std::vector<float>{0.1f, 0.9f, 0.5f}, std::vector<float>{0.7f, 0.3f, 0.3f}}) {
    std::vector<float> values = {anchors[0], anchors[1], anchors[2], 0.0f};
    const int modes[4] = {kModeAnchor, kModeAnchor, kModeAnchor, kModeSample};
    ASSERT_EQ(KaleidriftModelRandomise(values.data(), modes, 7, false, model.get()), 0);
    // The equality test on floats holds because both sides come from the same literal.
    const int majority = anchors[0] == 0.1f ? 0 : 2;
    EXPECT_EQ(values[3], Mapped(kExamples[std::size_t(majority)])[3]);
  }
}

TEST(KaleidriftModel, TheTopOfTheRangeMapsToExactlyScalePlusOffset) {
  // Plain mapping would give 0.9999995 * 0.5 + 0.25 = 0.74999975, which a float can tell from
  // 0.75. The exact result therefore needs values this close to 1 to be treated as the top. The
  // anchor 0.2 selects the first example.
  const std::vector<std::vector<float>> examples = {{0.2f, 0.9999995f}, {0.8f, 0.3f}};
  ModelPtr model = Loaded(FromExamples(examples, 5, {1.0f, 0.25f}, {3.0f, 0.5f}));
  std::vector<float> values = {0.2f, 0.0f};
  const int modes[2] = {kModeAnchor, kModeSample};
  ASSERT_EQ(KaleidriftModelRandomise(values.data(), modes, 1, false, model.get()), 0);
  EXPECT_EQ(values[1], 0.75f);
}

TEST(KaleidriftModel, ParametersWithoutObservationsNeverHangTheSampler) {
  // Parameter 1 was never observed as a pivot; parameter 2 has empty cells everywhere.
  ModelSpec spec = FromExamples(kExamples, 5, kOffsets, kScales);
  // Cells are indexed by pivot, bin and parameter. The first loop empties all that pivot 1 knows,
  // the second removes parameter 2 from every pivot. Empty lists are legal in a file, so this
  // model still loads.
  for (auto& bin : spec.cells[1])
    for (auto& list : bin) list.clear();
  for (auto& pivot : spec.cells)
    for (auto& bin : pivot) bin[2].clear();
  ModelPtr model = Loaded(spec);
  MessageCapture messages;
  for (int i = 0; i < 100; ++i) {
    std::vector<float> values(4, 0.5f);
    ASSERT_EQ(KaleidriftModelRandomise(values.data(), nullptr, 1, false, model.get()), 0);
    EXPECT_EQ(values[2], kOffsets[2]);  // its empty cells leave 0
  }
  // An anchor on the never-observed parameter falls back to an unconditioned draw.
  std::vector<float> values = {0.0f, 0.3f, 0.0f, 0.0f};
  // All cells of pivot 1 are empty, so its anchor finds no candidate. The draw must still end with
  // 0, keep the anchor and give the warning.
  const int modes[4] = {kModeSample, kModeAnchor, kModeSample, kModeSample};
  ASSERT_EQ(KaleidriftModelRandomise(values.data(), modes, 2, true, model.get()), 0);
  EXPECT_EQ(values[1], 0.3f);
  EXPECT_TRUE(
      messages.WaitFor("!!! WARNING: Anchored parameter/value combination {param[1] = 0.300000} never "
                       "actually occurred in training set, pulling stuff out of hats\n"));

  // A model without any observation gives the offsets.
  ModelSpec empty = FromExamples({}, 5, kOffsets, kScales);
  // Without examples every list is empty, each normalised value stays 0, and 0 * scale + offset
  // leaves the offset.
  ModelPtr nothing = Loaded(empty);
  ASSERT_EQ(KaleidriftModelRandomise(values.data(), nullptr, 1, false, nothing.get()), 0);
  EXPECT_EQ(values, kOffsets);
}

TEST(KaleidriftModel, BadFilesAreRefusedWithTheirMessageAndLeaveTheModelUnloaded) {
  const auto good = WriteModel(FromExamples(kExamples, 5, kOffsets, kScales));
  // Overwrites bytes in a fresh copy, so the cases do not affect each other. The length stays the
  // same, and the new bytes must fit behind the given position.
  const auto edited = [&](std::size_t at, std::vector<unsigned char> with) {
    auto bytes = good;
    std::copy(with.begin(), with.end(), bytes.begin() + std::ptrdiff_t(at));
    return bytes;
  };
  const auto u64 = [](std::uint64_t v) {
    std::vector<unsigned char> out;
    PutU64(out, v);
    return out;
  };
  // The header takes 44 bytes, followed by an offset and a scale of four bytes each for four
  // parameters, so the lists begin at byte 76.
  const std::size_t firstList = 44 + 8 * 4;
  const auto f32 = [](float v) {
    std::vector<unsigned char> out;
    PutF32(out, v);
    return out;
  };
  // Where the first observed value is stored: after the first list whose count is not 0.
  const std::size_t firstValue = [&] {
    // An empty list consists of its 8-byte count alone, so the walk advances by 8 until a count is
    // not zero. It has no check for the end and needs at least one observation in the file, which
    // kExamples provides.
    std::size_t at = firstList;
    for (;;) {
      std::uint64_t count = 0;
      // The count is stored with its lowest byte first and is put together by shifts, independent
      // of the machine's byte order.
      for (int i = 0; i < 8; ++i) count |= std::uint64_t(good[at + std::size_t(i)]) << (8 * i);
      if (count > 0) return at + 8;
      at += 8;
    }
  }();
  // All lists before this one are empty and 8 bytes long, so the distance gives the index. A first
  // value at byte 92 would belong to list (92 - 8 - 76) / 8 = 1.
  const std::size_t firstValueList = (firstValue - 8 - firstList) / 8;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::string message;
  };
  // The file stores one bin more than the accuracy, so 5 and 258 bins stand for accuracies 4 and
  // 257. The good file has 6 bins and 4 * 6 * 4 = 96 lists, the last being number 95. With 200
  // bins the counts alone need 4 * 200 * 4 * 8 = 25600 bytes, plus 76 before them: 25676.
  const Case cases[] = {
      {"first letter", edited(0, {'X'}), "!!! ERROR: unwrapTensor: Wrong ID ('XoKn'), exiting...\n"},
      {"second letter", edited(1, {'O'}), "!!! ERROR: unwrapTensor: Wrong ID ('QOKn'), exiting...\n"},
      {"third letter", edited(2, {'k'}), "!!! ERROR: unwrapTensor: Wrong ID ('Qokn'), exiting...\n"},
      {"fourth letter", edited(3, {'N'}), "!!! ERROR: unwrapTensor: Wrong ID ('QoKN'), exiting...\n"},
      {"three bytes", {'Q', 'o', 'K'}, "!!! ERROR: unwrapTensor: Wrong ID ('    '), exiting...\n"},
      {"header cut", std::vector<unsigned char>(good.begin(), good.begin() + 30),
       "!!! ERROR: unwrapTensor: Header cut short (30 bytes), exiting...\n"},
      {"no parameters", edited(12, u64(0)),
       "!!! ERROR: unwrapTensor: Illegal sizes (N = 0, M = 4), exiting...\n"},
      {"N differs from M", edited(28, u64(3)),
       "!!! ERROR: unwrapTensor: Illegal sizes (N = 4, M = 3), exiting...\n"},
      {"too many parameters", edited(12, u64(1ull << 40)),
       "!!! ERROR: unwrapTensor: Illegal sizes (N = 1099511627776, M = 4), exiting...\n"},
      {"accuracy 4", edited(20, u64(5)), "!!! ERROR: unwrapTensor: Illegal accuracy (5 bins), exiting...\n"},
      {"accuracy 257", edited(20, u64(258)),
       "!!! ERROR: unwrapTensor: Illegal accuracy (258 bins), exiting...\n"},
      {"bins beyond the file", edited(20, u64(200)),
       "!!! ERROR: unwrapTensor: File too short for its sizes (" + std::to_string(good.size()) +
           " of at least 25676 bytes), exiting...\n"},
      {"a count beyond the file", edited(firstList, u64(1ull << 61)),
       "!!! ERROR: unwrapTensor: File cut short in list 0, exiting...\n"},
      {"NaN offset", edited(44, f32(std::nanf(""))),
       "!!! ERROR: unwrapTensor: Non-finite mapping of parameter 0, exiting...\n"},
      {"infinite scale", edited(44 + 8 + 4, f32(INFINITY)),
       "!!! ERROR: unwrapTensor: Non-finite mapping of parameter 1, exiting...\n"},
      {"offset and scale whose sum overflows",
       edited(44 + 16,
              [&] {
                // Each number is finite as a float, but their sum of 6e38 is beyond the float
                // range, so the top of this parameter would map to infinity.
                auto both = f32(3e38f);
                const auto scale = f32(3e38f);
                both.insert(both.end(), scale.begin(), scale.end());
                return both;
              }()),
       "!!! ERROR: unwrapTensor: Non-finite mapping of parameter 2, exiting...\n"},
      {"NaN observation", edited(firstValue, f32(std::nanf(""))),
       "!!! ERROR: unwrapTensor: Non-finite value in list " + std::to_string(firstValueList) +
           ", exiting...\n"},
      {"observation above 1", edited(firstValue, f32(1.5f)),
       "!!! ERROR: unwrapTensor: Value out of 0..1 in list " + std::to_string(firstValueList) +
           ", exiting...\n"},
      {"observation below 0", edited(firstValue, f32(-1e30f)),
       "!!! ERROR: unwrapTensor: Value out of 0..1 in list " + std::to_string(firstValueList) +
           ", exiting...\n"},
      {"last byte missing", std::vector<unsigned char>(good.begin(), good.end() - 1),
       "!!! ERROR: unwrapTensor: File cut short at list 95, exiting...\n"},
      {"one byte too many",
       [&] {
         // The lists must end exactly at the last byte; extra data is refused just like missing
         // data.
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "!!! ERROR: unwrapTensor: 1 bytes after the last list, exiting...\n"},
  };
  for (const Case& c : cases) {
    // Each case starts from a loaded model, so the checks show that a refused file also discards
    // what was loaded before.
    ModelPtr model = Loaded(FromExamples(kExamples, 5, kOffsets, kScales));
    MessageCapture messages;
    EXPECT_EQ(KaleidriftModelLoad(c.bytes.data(), c.bytes.size(), model.get()), 4u) << c.what;
    EXPECT_FALSE(KaleidriftModelIsLoaded(model.get())) << c.what;
    const auto lines = messages.Lines();
    ASSERT_FALSE(lines.empty()) << c.what;
    // The refusal comes right before the closing line, which is written for failed loads too.
    EXPECT_EQ(lines[lines.size() - 2], c.message) << c.what;
    EXPECT_EQ(lines.back(), "...done\n") << c.what;
    float values[4] = {1, 2, 3, 4};
    EXPECT_EQ(KaleidriftModelRandomise(values, nullptr, 1, false, model.get()), 1) << c.what;
    EXPECT_EQ(values[3], 4.0f) << c.what;
  }
  ModelPtr model = Create(3);
  // Starts after Create, so its allocation messages are not collected. Null data and a size of
  // zero are refused before the load proper, each with a single line and no closing one.
  MessageCapture messages;
  EXPECT_EQ(KaleidriftModelLoad(nullptr, 10, model.get()), 3u);
  EXPECT_EQ(KaleidriftModelLoad(good.data(), 0, model.get()), 3u);
  EXPECT_EQ(messages.Lines(), (std::vector<std::string>{"!!! ERROR: unwrapTensor: data is nil\n",
                                                        "!!! ERROR: unwrapTensor: byteSize is zero\n"}));
  EXPECT_FALSE(KaleidriftModelIsLoaded(model.get()));
}
