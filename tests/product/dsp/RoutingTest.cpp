/*
 * Checks the processors that route blocks through the graph: selecting, bypassing, splitting and
 * mixing. The caller first sets the input and output index and then calls Process, so a processor
 * with several ports is visited several times per block and the order of visits matters. The visit
 * at input 0 opens a block: there the selector latches its choice and the linear mixer starts a
 * new sum. A small adding processor serves as the inner one, and its output and call count reveal
 * which alternative ran and with which parameter. Mixer gains are smoothed, so those tests run
 * many blocks before they compare values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DspTestUtil.h"
#include "product/dsp/DAAGMixers.h"
#include "product/dsp/DAAGProcessorSelector.h"
#include "product/dsp/DAAGSplitter.h"
#include "product/dsp/Gain.h"
#include "testing/AllocCounter.h"

using Qor::Core::Block;
using Qor::Core::Processor;

namespace {

// Adds its tag to every sample and counts its Process calls.
class Adder : public Processor {
 public:
  explicit Adder(float tag) : Processor(1, {}, {}), m_tag(tag) {}
  Qor::Core::ProcessingSpec Prepare(Qor::Core::ProcessingSpec spec, const std::vector<double>& s) override {
    PrepareBase(1, spec, s);
    // Named after PrepareBase has run, so that the tests can find this descriptor again in the
    // list of the processor that wraps it.
    m_parameterDescriptors[0].name = "Amount";
    return spec;
  }
  Block* Process(Block* block) noexcept override {
    ++calls;
    // The amount added is tag * (1 + parameter), so tag 10 with parameter 1 adds 20. An empty
    // parameter buffer counts as 0, since reading its first element would be undefined.
    for (auto& c : *block)
      for (float& v : c) v += m_tag * (m_parameterValues[0].empty() ? 1.0f : 1.0f + m_parameterValues[0][0]);
    return block;
  }
  void ParametersChanged() override { ++changes; }
  int calls = 0;
  int changes = 0;

 private:
  float m_tag;
};

// Both indices are set on each call because a processor keeps the last ones it was given. Input
// index 0 also makes a selector take up a newly written selection.
float RunOne(Processor& p, float in) {
  Block b = QorTest::MakeBlock(1, 4, in);
  p.SetInputIndex(0);
  p.SetOutputIndex(0);
  return (*p.Process(&b))[0][0];
}

}  // namespace

TEST(DAAGProcessorSelector, RoundsTheSelectionAndHandsParametersDown) {
  auto a = std::make_shared<Adder>(10.0f);
  auto b = std::make_shared<Adder>(100.0f);
  Qor::DAAGProcessorSelector sel;
  sel.AddProcessor(a);
  sel.AddProcessor(b);
  sel.Prepare({48000.0, 1, 4}, {});
  // One parameter for the selection plus one from each of the two adders, so index 2 belongs to
  // the second adder.
  ASSERT_EQ(sel.GetParameterDescriptors().size(), 3u);
  EXPECT_EQ(sel.GetParameterDescriptors()[0].name, "Selected Processor");
  EXPECT_EQ(sel.GetParameterDescriptors()[0].maximum, 1.0f);
  EXPECT_EQ(sel.GetParameterDescriptors()[2].name, "Amount");

  const struct {
    float value;
    float expected;
  } cases[] = {{0.6f, 100.0f}, {0.4f, 10.0f}, {0.0f, 10.0f}, {1.0f, 100.0f}, {7.0f, 100.0f}, {-3.0f, 10.0f}};
  // The value is rounded to the nearest index and then limited to the existing ones: 0.6 gives 1,
  // 7 gives 1 and -3 gives 0. With input 0 and amount 0 the output equals the tag of the adder
  // that ran.
  for (const auto& c : cases) {
    sel.SetParameterValues({{c.value}, {0.0f}, {0.0f}});
    EXPECT_EQ(RunOne(sel, 0.0f), c.expected) << c.value;
  }
  // Parameters after the first go to the alternatives in order.
  sel.SetParameterValues({{0.0f}, {1.0f}, {2.0f}});
  EXPECT_EQ(a->GetParameterValues()[0], std::vector<float>{1.0f});
  EXPECT_EQ(b->GetParameterValues()[0], std::vector<float>{2.0f});
  // The first adder gives 0 + 10 * (1 + 1) = 20; the second one, with its amount of 2, would give
  // 300.
  EXPECT_EQ(RunOne(sel, 0.0f), 20.0f);

  // Preparing again does not grow the parameter list.
  sel.Prepare({48000.0, 1, 4}, {});
  EXPECT_EQ(sel.GetParameterDescriptors().size(), sel.GetParameterValues().size());
  EXPECT_EQ(sel.GetParameterValues().size(), 3u);
}

TEST(DAAGProcessorSelector, SelectionIsLatchedAtInputZero) {
  auto a = std::make_shared<Adder>(10.0f);
  auto b = std::make_shared<Adder>(100.0f);
  Qor::DAAGProcessorSelector sel;
  sel.SetSettings({2.0, 1.0});
  // The input count follows the settings at once, before Prepare is called.
  EXPECT_EQ(sel.GetNumInputs(), 2u);
  sel.AddProcessor(a);
  sel.AddProcessor(b);
  sel.Prepare({48000.0, 1, 4}, {});
  sel.SetParameterValues({{0.0f}});
  Block blk = QorTest::MakeBlock(1, 4);
  sel.SetInputIndex(0);
  sel.Process(&blk);
  sel.SetParameterValues({{1.0f}});  // between the two visits of one block
  sel.SetInputIndex(1);
  sel.Process(&blk);
  // Both visits of the first block went to the first adder although the selection changed in
  // between. Without the latch, the two inputs of one block would end up in different processors.
  // The new choice takes effect at the next visit to input 0.
  EXPECT_EQ(a->calls, 2);
  EXPECT_EQ(b->calls, 0);
  sel.SetInputIndex(0);
  sel.Process(&blk);
  EXPECT_EQ(b->calls, 1);
}

TEST(Bypass, PassesTheBlockUnchangedWithoutCallingTheProcessor) {
  auto inner = std::make_shared<Adder>(10.0f);
  Qor::Bypass bypass;
  bypass.SetProcessor(inner);
  bypass.Prepare({48000.0, 1, 4}, {});
  ASSERT_EQ(bypass.GetParameterDescriptors().size(), 2u);
  EXPECT_EQ(bypass.GetParameterDescriptors()[0].name, "Bypass On");
  // The threshold of 0.5 itself already bypasses; 0.49 further down runs the inner processor.
  for (float v : {0.5f, 1.0f}) {
    bypass.SetParameterValues({{v}, {0.0f}});
    EXPECT_EQ(RunOne(bypass, 3.0f), 3.0f) << v;
  }
  EXPECT_EQ(inner->calls, 0);
  bypass.SetParameterValues({{0.49f}, {1.0f}});
  EXPECT_EQ(inner->GetParameterValues()[0], std::vector<float>{1.0f});
  // The inner parameter sits one place later in the outer list, behind the bypass switch: 3 + 10 *
  // (1 + 1) = 23.
  EXPECT_EQ(RunOne(bypass, 3.0f), 23.0f);
  EXPECT_EQ(inner->calls, 1);
  bypass.Prepare({48000.0, 1, 4}, {});
  EXPECT_EQ(bypass.GetParameterDescriptors().size(), bypass.GetParameterValues().size());
}

TEST(DAAGSplitter, GivesSeparateCopies) {
  Qor::DAAGSplitter split;
  split.Prepare({48000.0, 2, 8}, {});
  EXPECT_EQ(split.GetNumOutputs(), 2u);
  Block in = {{1, 2, 3}, {4, 5, 6}};
  split.SetInputIndex(0);
  split.SetOutputIndex(0);
  Block* first = split.Process(&in);
  // The second visit asks for output 1 with input index -1, and it must still deliver the whole
  // input.
  split.SetInputIndex(-1);
  split.SetOutputIndex(1);
  Block* second = split.Process(&in);
  ASSERT_NE(first, second);
  ASSERT_NE(first, &in);
  EXPECT_EQ(*first, in);
  EXPECT_EQ(*second, in);
  (*first)[0][0] = 99.0f;
  // Writing 99 into the first output must not show in the second, because the nodes behind each
  // output may change their block in place.
  EXPECT_EQ((*second)[0][0], 1.0f);
}

TEST(DAAGLinMixer, SumsInputsThroughSettledGainsAndClearsPerBlock) {
  Qor::DAAGLinMixer mix;
  mix.Prepare({48000.0, 2, 64}, {});
  ASSERT_EQ(mix.GetParameterDescriptors().size(), 2u);
  mix.SetParameterValues({{1.0f}, {0.5f}});
  const Block* out = nullptr;
  // 400 blocks of 64 samples are 25600 samples, about 0.53 s at 48 kHz.
  for (int i = 0; i < 400; ++i) {  // 60 Hz smoothing settles within half a second
    Block a = QorTest::MakeBlock(2, 64, 0.25f);
    Block b = QorTest::MakeBlock(2, 64, 1.0f);
    mix.SetInputIndex(0);
    mix.Process(&a);
    mix.SetInputIndex(1);
    out = mix.Process(&b);
  }
  // 0.25 * 1 + 1 * 0.5 = 0.75. If input 0 did not start a new sum, the result would grow with each
  // round of the loop.
  EXPECT_NEAR((*out)[0][63], 0.25f + 0.5f, 1e-5f);
  EXPECT_NEAR((*out)[1][0], 0.25f + 0.5f, 1e-5f);
  // Settings passed to Prepare count at once: three inputs, three gains.
  mix.Prepare({48000.0, 2, 64}, {3.0, 60.0});
  EXPECT_EQ(mix.GetNumInputs(), 3u);
  EXPECT_EQ(mix.GetParameterDescriptors().size(), 3u);
  EXPECT_EQ(mix.GetParameterValues().size(), 3u);
}

TEST(DAAGTwoInputMixer, CrossfadesAfterSmoothing) {
  // The parameter is a percentage of the second input: at 25 the result is 0.75 * 4 + 0.25 * 8 =
  // 5.
  for (float m : {0.0f, 100.0f, 25.0f}) {
    Qor::DAAGTwoInputMixer mix;
    mix.Prepare({48000.0, 1, 64}, {});
    mix.SetParameterValues({{m}});
    float last = 0.0f;
    for (int i = 0; i < 400; ++i) {
      Block a = QorTest::MakeBlock(1, 64, 4.0f);
      Block b = QorTest::MakeBlock(1, 64, 8.0f);
      mix.SetInputIndex(0);
      // The first visit returns the very block it was given; the blend appears only in the result
      // of the second visit.
      EXPECT_EQ(mix.Process(&a), &a);
      EXPECT_EQ(a[0][0], 4.0f);  // the first visit leaves its block alone
      mix.SetInputIndex(1);
      last = (*mix.Process(&b))[0][63];
    }
    EXPECT_NEAR(last, (1.0f - m / 100.0f) * 4.0f + m / 100.0f * 8.0f, 1e-4f) << m;
  }
}

TEST(Routing, ProcessDoesNotAllocate) {
  Qor::DAAGLinMixer lin;
  Qor::DAAGTwoInputMixer two;
  Qor::DAAGSplitter split;
  for (Processor* p : std::initializer_list<Processor*>{&lin, &two, &split})
    p->Prepare({48000.0, 2, 128}, {});
  lin.SetParameterValues({{1.0f}, {0.5f}});
  two.SetParameterValues({{50.0f}});
  Block a = QorTest::MakeBlock(2, 128, 1.0f);
  Block b = QorTest::MakeBlock(2, 128, 1.0f);
  // The scope opens after preparation and after both blocks exist, so it counts the processing
  // calls alone. The same two blocks are reused in each round, and their contents are not checked.
  TestKit::AllocationScope scope;
  for (int i = 0; i < 5; ++i) {
    for (Processor* p : std::initializer_list<Processor*>{&lin, &two, &split}) {
      p->SetInputIndex(0);
      p->SetOutputIndex(0);
      p->Process(&a);
      p->SetInputIndex(1);
      p->SetOutputIndex(0);
      p->Process(&b);
    }
  }
  EXPECT_EQ(scope.Count(), 0u);
}
