/*
 * Wires small processor graphs in a DAAGContainer and checks the connections it refuses, the visit
 * order it derives and the samples that come out. A graph that runs is joined with Connect and
 * ConnectInput first, because ConnectOutput reports whether the finished graph is valid. Prepare
 * follows, and then blocks go through Process, with SetInputIndex naming the container input where
 * that matters. Probe nodes add tags to the samples and log their selected ports, so both the
 * route and the port choice can be read afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DspTestUtil.h"
#include "product/dsp/DAAGContainer.h"
#include "product/dsp/DAAGMixers.h"
#include "product/dsp/DAAGSplitter.h"
#include "testing/AllocCounter.h"

using namespace Qor::Core;

namespace {

// A processor with chosen port counts that logs the ports selected at each visit and adds
// a tag to the block, so the path of the travelling buffer shows in its samples.
class Probe : public Processor {
 public:
  Probe(std::uint64_t inputs, std::uint64_t outputs, float tag,
        std::vector<std::pair<long, long>>* log = nullptr)
      : Processor({}, {}), m_inputs(inputs), m_outputs(outputs), m_tag(tag), m_log(log) {}
  Block* Process(Block* block) noexcept override {
    // The casts to long make a port that is not selected on this visit show up as -1 in the log.
    if (m_log != nullptr)
      m_log->emplace_back(static_cast<long>(m_inputIndex), static_cast<long>(m_outputIndex));
    for (auto& c : *block)
      for (float& v : c) v += m_tag;
    // The same block goes back, changed in place, so tags add up along the route.
    return block;
  }
  ProcessingSpec Prepare(ProcessingSpec spec, const std::vector<double>& settings) override {
    // Counts calls because a node that is visited several times is also prepared several times.
    ++prepared;
    PrepareBase(0, spec, settings);
    return spec;
  }
  std::uint64_t GetNumInputs() const override { return m_inputs; }
  std::uint64_t GetNumOutputs() const override { return m_outputs; }
  int prepared = 0;

 private:
  std::uint64_t m_inputs, m_outputs;
  float m_tag;
  // Borrowed and may be null; the vector has to outlive the last Process call.
  std::vector<std::pair<long, long>>* m_log;
};

// The container takes the processor and the returned node is the handle for wiring. Nodes are
// numbered from 0 in the order they are added, and the expected schedules use those numbers.
std::shared_ptr<DAAGNode> Add(DAAGContainer& g, std::uint64_t in, std::uint64_t out, float tag = 0.0f,
                              std::vector<std::pair<long, long>>* log = nullptr) {
  return g.AddProcessor(std::make_unique<Probe>(in, out, tag, log));
}

struct NodeShape {
  std::size_t children, parents;
  bool operator==(const NodeShape&) const = default;
};
NodeShape Shape(const DAAGNode& n) { return {n.GetNumChildren(), n.GetNumParents()}; }

}  // namespace

TEST(DAAGContainer, RefusedConnectionsReportAndChangeNothing) {
  DAAGContainer g;
  auto a = Add(g, 1, 1);
  auto b = Add(g, 1, 1);
  auto two = Add(g, 1, 2);
  auto sink = Add(g, 1, 1);
  // These two links fill the output of a and the inputs of b and sink, and leave one output of two
  // free; the refusals below depend on that.
  ASSERT_TRUE(g.Connect(a, b).ok);
  ASSERT_TRUE(g.Connect(two, sink).ok);

  struct Case {
    const char* what;
    std::shared_ptr<DAAGNode> source, target;
    const char* message;
  };
  // The pair a, b is also full at both ends, so its message shows that the duplicate check comes
  // before the port checks.
  const Case cases[] = {
      {"itself", a, a, "Cannot connect processor with itself"},
      {"twice", a, b, "Processors already connected"},
      {"source output full", a, sink, "Connection source cannot connect to more processors"},
      {"target input full", two, b, "Connection target cannot be connected to more processors"},
  };
  for (const Case& c : cases) {
    // Link counts are taken before the attempt, since a refusal must not leave a half-made link on
    // either node.
    const NodeShape s0 = Shape(*c.source), t0 = Shape(*c.target);
    const ConnectionResult r = g.Connect(c.source, c.target);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(Shape(*c.source), s0) << c.what;
    EXPECT_EQ(Shape(*c.target), t0) << c.what;
  }
  // Container ports.
  EXPECT_EQ(g.ConnectInput(b).message, "Connection target cannot be connected to more processors");
  EXPECT_EQ(g.ConnectOutput(a).message, "Connection source cannot connect to more processors");
  EXPECT_TRUE(g.ConnectInput(a).ok);
  EXPECT_TRUE(g.ConnectInput(two).ok);
  EXPECT_TRUE(g.Connect(two, Add(g, 1, 1)).ok);  // a free output left in the splitter-like node
  // Both outputs of two are now taken, yet the duplicate is still what gets reported.
  EXPECT_EQ(g.Connect(two, sink).message, "Processors already connected");
}

TEST(DAAGContainer, ValidationFindsCyclesAndOpenPorts) {
  {
    // Mixer fed by the container input and by a splitter that the mixer feeds.
    DAAGContainer g;
    auto mixer = g.AddProcessor(std::make_unique<Qor::DAAGLinMixer>());
    auto splitter = g.AddProcessor(std::make_unique<Qor::DAAGSplitter>());
    ASSERT_TRUE(g.Connect(mixer, splitter).ok);
    // This link closes the loop. The remaining mixer input and splitter output go to the
    // container, so the cycle is what validation reports.
    ASSERT_TRUE(g.Connect(splitter, mixer).ok);
    ASSERT_TRUE(g.ConnectInput(mixer).ok);
    const ConnectionResult r = g.ConnectOutput(splitter);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Graph has a cycle");
  }
  {
    DAAGContainer g;
    auto mixer = Add(g, 2, 1);
    auto a = Add(g, 1, 1);
    ASSERT_TRUE(g.ConnectInput(a).ok);
    // Fills one of the mixer's two inputs; the other stays open.
    ASSERT_TRUE(g.Connect(a, mixer).ok);
    EXPECT_EQ(g.ConnectOutput(mixer).message, "Processor does not have all inputs connected");
  }
  {
    DAAGContainer g;
    auto splitter = Add(g, 1, 2);
    auto a = Add(g, 1, 1);
    ASSERT_TRUE(g.ConnectInput(splitter).ok);
    // Uses one of the splitter's two outputs; the other stays open.
    ASSERT_TRUE(g.Connect(splitter, a).ok);
    EXPECT_EQ(g.ConnectOutput(a).message, "Processor does not have all outputs connected");
  }
}

// The compressor's layout: node 0 two inputs (output), 1 and 2 in series, 3 a splitter fed by
// the container input.
struct ExampleGraph {
  DAAGContainer g;
  std::vector<std::pair<long, long>> log0, log3;
  std::shared_ptr<DAAGNode> n0, n1, n2, n3;
  ExampleGraph() {
    n0 = Add(g, 2, 1, 1000.0f, &log0);
    n1 = Add(g, 1, 1, 10.0f);
    n2 = Add(g, 1, 1, 100.0f);
    n3 = g.AddProcessor(std::make_unique<Qor::DAAGSplitter>());
    // The direct branch is linked before the one through n1, and the expected schedule visits the
    // branches in that order. EXPECT is used because ASSERT returns from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(g.Connect(n3, n0).ok);
    EXPECT_TRUE(g.Connect(n3, n1).ok);
    EXPECT_TRUE(g.Connect(n1, n2).ok);
    EXPECT_TRUE(g.Connect(n2, n0).ok);
    EXPECT_TRUE(g.ConnectInput(n3).ok);
    const ConnectionResult r = g.ConnectOutput(n0);
    EXPECT_TRUE(r.ok) << r.message;
  }
};

TEST(DAAGContainer, ExampleScheduleAndSegments) {
  ExampleGraph e;
  // The direct path is 3, 0 and the processed path is 3, 1, 2, 0, so the splitter and node 0 each
  // appear twice.
  EXPECT_EQ(e.g.GetSchedule(), (std::vector<std::uint64_t>{3, 0, 3, 1, 2, 0}));
  ASSERT_EQ(e.g.Segments().size(), 1u);
  EXPECT_EQ(e.g.Segments()[0], e.g.GetSchedule());
  EXPECT_EQ(e.n0->InputPortOrder(), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(e.n3->InputPortOrder(), (std::vector<std::uint64_t>{0}));
}

TEST(DAAGContainer, PortsAreSelectedPerVisitAndTheBufferTravels) {
  ExampleGraph e;
  e.g.Prepare({48000.0, 1, 4}, {});
  // Node 0 is prepared once per visit in the segment.
  EXPECT_EQ(static_cast<Probe*>(e.n0->GetProcessor())->prepared, 2);

  Block input = QorTest::MakeBlock(1, 4, 1.0f);
  for (int block = 0; block < 3; ++block) {
    // Processing writes into the block, so each round starts from a fresh copy of the input.
    Block b = input;
    e.g.SetInputIndex(0);
    const Block* out = e.g.Process(&b);
    // The last visit of node 0 receives the copy that went through nodes 1 and 2.
    EXPECT_EQ((*out)[0][0], 1.0f + 10.0f + 100.0f + 1000.0f);
  }
  // On its first visit node 0 takes input 0 and has no output selected; on the second it takes
  // input 1 and delivers on output 0. The same pairs in all three blocks show that port selection
  // starts over with each block.
  const std::vector<std::pair<long, long>> twoInputs = {{0, -1}, {1, 0}, {0, -1}, {1, 0}, {0, -1}, {1, 0}};
  EXPECT_EQ(e.log0, twoInputs);
}

TEST(DAAGContainer, OneInputTwoOutputNodeAlternatesPorts) {
  DAAGContainer g;
  std::vector<std::pair<long, long>> log;
  auto split = Add(g, 1, 2, 0.0f, &log);
  auto a = Add(g, 1, 1);
  auto b = Add(g, 1, 1);
  auto mix = Add(g, 2, 1);
  ASSERT_TRUE(g.Connect(split, a).ok);
  ASSERT_TRUE(g.Connect(split, b).ok);
  ASSERT_TRUE(g.Connect(a, mix).ok);
  ASSERT_TRUE(g.Connect(b, mix).ok);
  ASSERT_TRUE(g.ConnectInput(split).ok);
  ASSERT_TRUE(g.ConnectOutput(mix).ok);
  g.Prepare({48000.0, 1, 4}, {});
  for (int i = 0; i < 3; ++i) {
    Block blk = QorTest::MakeBlock(1, 4);
    g.SetInputIndex(0);
    g.Process(&blk);
  }
  // The first visit reads input 0 and feeds output 0; the second has no new input, hence -1, and
  // feeds output 1.
  const std::vector<std::pair<long, long>> expected = {{0, 0}, {-1, 1}, {0, 0}, {-1, 1}, {0, 0}, {-1, 1}};
  EXPECT_EQ(log, expected);
}

TEST(DAAGContainer, OneSegmentPerContainerInput) {
  // Two container inputs into a two-input crossfader: segment k runs input k.
  DAAGContainer g;
  auto mixer = g.AddProcessor(std::make_unique<Qor::DAAGTwoInputMixer>());
  ASSERT_TRUE(g.ConnectInput(mixer).ok);
  ASSERT_TRUE(g.ConnectInput(mixer).ok);
  ASSERT_TRUE(g.ConnectOutput(mixer).ok);
  // One node, visited once for each container input.
  EXPECT_EQ(g.GetSchedule(), (std::vector<std::uint64_t>{0, 0}));
  ASSERT_EQ(g.Segments().size(), 2u);
  EXPECT_EQ(mixer->InputPortOrder(), (std::vector<std::uint64_t>{0, 1}));

  g.Prepare({48000.0, 1, 64}, {});
  // At 100 the mix consists of the second input alone, so the output should settle at 3 and not at
  // 1.
  mixer->SetParameterValues({{100.0f}});
  const Block* out = nullptr;
  for (int i = 0; i < 200; ++i) {  // let the mix smoother settle at 100 %
    Block first = QorTest::MakeBlock(1, 64, 1.0f);
    Block second = QorTest::MakeBlock(1, 64, 3.0f);
    // Input 0 runs before input 1, because the mixer can deliver only once it has both; the result
    // comes back in the second block.
    g.SetInputIndex(0);
    g.Process(&first);
    g.SetInputIndex(1);
    out = g.Process(&second);
    EXPECT_EQ(out, &second);
    if (i == 199) {
      EXPECT_NEAR((*out)[0][63], 3.0f, 1e-4f);
    }
  }
}

TEST(DAAGContainer, ProcessDoesNotAllocate) {
  ExampleGraph e;
  // Node 0 logs two entries per block, 42 over the 21 blocks run here, so the reserved log never
  // grows while allocations are counted.
  e.log0.reserve(100);  // the probe's own log
  e.g.Prepare({48000.0, 2, 256}, {});
  Block b = QorTest::MakeBlock(2, 256, 0.5f);
  // One block runs before counting starts, so only repeated processing is measured.
  e.g.Process(&b);
  TestKit::AllocationScope scope;
  for (int i = 0; i < 20; ++i) {
    for (auto& c : b) std::fill(c.begin(), c.end(), 0.5f);
    e.g.Process(&b);
  }
  EXPECT_EQ(scope.Count(), 0u);
}
