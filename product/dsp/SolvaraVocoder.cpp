/*
 * Wires splitter, expander, filter banks, compressor, gain and mixer into one graph and runs it in
 * two passes, one for each input. Prepare builds two identical graphs once, and later calls either
 * prepare both again for a new spec or reset the running one from its twin. ParametersChanged
 * translates the ten public parameters into node values, and Process halves the block and hands it
 * to the container. The carrier pass has to come before the voice pass that uses it.
 */
#include "product/dsp/SolvaraVocoder.h"

#include <algorithm>

#include "product/dsp/EnvelopeFollower.h"

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

namespace {

// These values index Graph::nodes and also fill the segment lists below. Build adds the nodes to
// the container in this same order, so a new node has to be placed consistently in all three.
enum Node : std::size_t {
  kSplitter = 0,
  kTransient = 1,
  kTraces = 2,
  kSelector = 3,
  kCompressor = 4,
  kDriveGain = 5,
  kMixer = 6
};
// Index into both m_parameterValues and m_parameterDescriptors; the ten entries match the count
// given to PrepareBase.
enum Param : std::size_t {
  kFormant = 0,
  kHighFrequencyBypass = 1,
  kUnvoicedBypass = 2,
  kExpand = 3,
  kExpanderPost = 4,
  kTracesAmount = 5,
  kTracesTone = 6,
  kVocoderMode = 7,
  kDrive = 8,
  kCompressorBypass = 9
};

constexpr std::uint64_t kCarrierSegment[] = {kSelector};
// The list walks the vocoded branch to the mixer and then the transient branch, which is why the
// splitter and the mixer each appear twice.
constexpr std::uint64_t kVoiceSegment[] = {kSplitter, kTraces,   kSelector,  kCompressor, kDriveGain,
                                           kMixer,    kSplitter, kTransient, kMixer};

float First(const std::vector<float>& b) noexcept { return b.empty() ? 0.0f : b[0]; }

// Takes over the whole buffer, so a parameter with one value per sample stays that way, while
// Single reduces the target to one value.
void Copy(std::vector<float>& to, const std::vector<float>& from) noexcept {
  to.assign(from.begin(), from.end());
}

void Single(std::vector<float>& to, float value) noexcept { to.assign(1, value); }

// Copies the whole state of a leaf processor of known type from its fresh twin.
template <typename T>
void CopyAs(Core::Processor* to, const Core::Processor* from) noexcept {
  // A processor of another type makes the cast null and the call does nothing, which lets
  // ResetFrom try several types on the same node.
  auto* a = dynamic_cast<T*>(to);
  const auto* b = dynamic_cast<const T*>(from);
  if (a != nullptr && b != nullptr) *a = *b;
}

Core::Processor* Inner(const std::shared_ptr<Core::DAAGNode>& node) noexcept { return node->GetProcessor(); }

}  // namespace

SolvaraVocoder::SolvaraVocoder() : Core::Processor(10, {}, {}) {}

SolvaraVocoder::~SolvaraVocoder() = default;

void SolvaraVocoder::Build(Graph& g) {
  g.container.Clear();
  auto selector = std::make_unique<DAAGProcessorSelector>();
  selector->SetSettings({2.0, 1.0});
  // The banks, the compressor and the gain are shared between their wrappers and the Graph, so
  // that ResetFrom and ParametersChanged can reach them directly.
  g.bankA = std::make_shared<MinPhaseVocoderOpt>();
  g.bankB = std::make_shared<MinPhaseVocoderOpt>();
  selector->AddProcessor(g.bankA);
  selector->AddProcessor(g.bankB);
  g.bankB->SetSettings({70.0, 200.0, 0.85, 0.2, 2.0, 0.2, 0.005, 2.0, 1.0});
  g.compressor = std::make_shared<FFCompressor>();
  g.drive = std::make_shared<SmoothedGainDB>();
  auto compressorBypass = std::make_unique<Bypass>();
  compressorBypass->SetProcessor(g.compressor);
  auto driveBypass = std::make_unique<Bypass>();
  driveBypass->SetProcessor(g.drive);

  Core::DAAGContainer& c = g.container;
  g.nodes[kSplitter] = c.AddProcessor(std::make_unique<DAAGSplitter>(2.0));
  g.nodes[kTransient] = c.AddProcessor(std::make_unique<HFTransientBypass>());
  g.nodes[kTraces] = c.AddProcessor(std::make_unique<ExpanderTraces>());
  g.nodes[kSelector] = c.AddProcessor(std::move(selector));
  g.nodes[kCompressor] = c.AddProcessor(std::move(compressorBypass));
  g.nodes[kDriveGain] = c.AddProcessor(std::move(driveBypass));
  g.nodes[kMixer] = c.AddProcessor(std::make_unique<DAAGLinMixer>());
  // The order of connection matters: the selector gets the carrier input before the expander
  // output, which makes them its ports 0 and 1.
  c.ConnectInput(g.nodes[kSelector]);
  c.ConnectInput(g.nodes[kSplitter]);
  c.Connect(g.nodes[kSplitter], g.nodes[kTraces]);
  c.Connect(g.nodes[kTraces], g.nodes[kSelector]);
  c.Connect(g.nodes[kSplitter], g.nodes[kTransient]);
  c.Connect(g.nodes[kSelector], g.nodes[kCompressor]);
  c.Connect(g.nodes[kCompressor], g.nodes[kDriveGain]);
  c.Connect(g.nodes[kDriveGain], g.nodes[kMixer]);
  c.Connect(g.nodes[kTransient], g.nodes[kMixer]);
  c.ConnectOutput(g.nodes[kMixer]);
  g.nodes[kMixer]->InputPortOrder() = {0, 1};
  c.Segments().resize(2);
  SetSegments(g);
}

void SolvaraVocoder::SetSegments(Graph& g) noexcept {
  // Carrier first: the filter bank stores it; the voice segment then runs the whole graph.
  auto& segments = g.container.Segments();
  segments[0].assign(std::begin(kCarrierSegment), std::end(kCarrierSegment));
  segments[1].assign(std::begin(kVoiceSegment), std::end(kVoiceSegment));
}

// Sets the values that no public parameter controls. Compressor slot 3 is left out because
// ParametersChanged derives it from Drive.
void SolvaraVocoder::SetFixedValues(Graph& g) {
  Core::Processor& mixer = *Inner(g.nodes[kMixer]);
  Single(mixer.GetParameterValues()[0], 1.0f);
  mixer.ParametersChanged();
  Core::ParameterBuffers& comp = g.compressor->GetParameterValues();
  Single(comp[0], 10.0f);  // attack, ms
  Single(comp[1], 40.0f);  // release, ms
  Single(comp[2], 4.0f);   // ratio
  Single(comp[4], 6.0f);   // soft knee, dB
  g.compressor->ParametersChanged();
}

// Assigns through the pointers, so the objects wired into the graph stay the same and only their
// contents change. Parameter values held by the copied processors are replaced too, so the caller
// has to apply the fixed and mapped values again afterwards.
void SolvaraVocoder::ResetFrom(Graph& g, const Graph& fresh) noexcept {
  CopyAs<DAAGSplitter>(Inner(g.nodes[kSplitter]), Inner(fresh.nodes[kSplitter]));
  CopyAs<HFTransientBypass>(Inner(g.nodes[kTransient]), Inner(fresh.nodes[kTransient]));
  if (auto* traces = dynamic_cast<ExpanderTraces*>(Inner(g.nodes[kTraces]))) {
    if (const auto* twin = dynamic_cast<const ExpanderTraces*>(Inner(fresh.nodes[kTraces])))
      traces->ResetFrom(*twin);
  }
  *g.bankA = *fresh.bankA;
  *g.bankB = *fresh.bankB;
  *g.drive = *fresh.drive;
  CopyAs<DAAGLinMixer>(Inner(g.nodes[kMixer]), Inner(fresh.nodes[kMixer]));
  // The compressor's own graph: node by node, each a leaf of the same type.
  const auto& nodes = g.compressor->Graph().GetNodes();
  const auto& twins = fresh.compressor->Graph().GetNodes();
  for (std::size_t i = 0; i < nodes.size() && i < twins.size(); ++i) {
    Core::Processor* to = nodes[i]->GetProcessor();
    const Core::Processor* from = twins[i]->GetProcessor();
    CopyAs<FFCompressorComputer>(to, from);
    CopyAs<EnvelopeFollower>(to, from);
    CopyAs<DAAGSplitter>(to, from);
  }
}

ProcessingSpec SolvaraVocoder::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(10, spec, settings);
  // All three spec fields have to match, since the twin's buffers were prepared for exactly that
  // rate, channel count and block size.
  const bool sameSpec = m_built && spec.sampleRate == m_preparedSpec.sampleRate &&
                        spec.numChannels == m_preparedSpec.numChannels &&
                        spec.maxBlockSize == m_preparedSpec.maxBlockSize;
  if (sameSpec) {
    // Allocation-free: the fresh twin holds exactly what a full Prepare would produce.
    ResetFrom(m_graph, m_fresh);
    SetSegments(m_graph);
    SetFixedValues(m_graph);
    ParametersChanged();
    return spec;
  }
  // The graphs are built only once; a changed spec prepares the existing nodes again.
  if (!m_built) {
    Build(m_graph);
    Build(m_fresh);
  }
  // Both graphs get the same preparation, otherwise the twin could not serve as the reset source
  // for this spec.
  for (Graph* g : {&m_graph, &m_fresh}) {
    SetSegments(*g);
    g->container.Prepare(spec, {});
  }
  if (!m_built) {
    // Descriptors are borrowed from the nodes only after the container has been prepared, and only
    // the first time. Those whose node name would not suit the public parameter are renamed.
    const Core::ParameterDescriptor& selectorMode = m_graph.nodes[kSelector]->GetParameterDescriptors()[0];
    const auto& traces = m_graph.nodes[kTraces]->GetParameterDescriptors();
    auto linear = [](const char* name, float maximum) {
      return Core::MakeDescriptor(name, "", Core::LinearFromNormalised, Core::LinearToNormalised, 0.0f,
                                  maximum);
    };
    m_parameterDescriptors[kFormant] = m_graph.nodes[kSelector]->GetParameterDescriptors()[1];
    m_parameterDescriptors[kHighFrequencyBypass] = linear("High Frequency Bypass", 2.0f);
    m_parameterDescriptors[kUnvoicedBypass] = linear("Unvoiced Bypass", 2.0f);
    m_parameterDescriptors[kDrive] = linear("Drive", 16.0f);
    m_parameterDescriptors[kVocoderMode] =
        Core::MakeDescriptor("Vocoder Mode", selectorMode.unit, selectorMode.fromNormalised,
                             selectorMode.toNormalised, selectorMode.minimum, selectorMode.maximum);
    m_parameterDescriptors[kCompressorBypass] = m_graph.nodes[kCompressor]->GetParameterDescriptors()[0];
    m_parameterDescriptors[kCompressorBypass].name = "Compressor Bypass";
    m_parameterDescriptors[kExpanderPost] = traces[0];
    m_parameterDescriptors[kExpanderPost].name = "Expander Post";
    m_parameterDescriptors[kExpand] = traces[1];
    m_parameterDescriptors[kTracesAmount] = traces[2];
    m_parameterDescriptors[kTracesTone] =
        Core::MakeDescriptor("Traces Tone", "", Core::UnitFromNormalised, Core::UnitToNormalised, 0.0f, 1.0f);
  }
  SetFixedValues(m_graph);
  SetFixedValues(m_fresh);
  // Set last, because ParametersChanged uses the nodes as soon as this flag is true and returns
  // early before that.
  m_built = true;
  m_preparedSpec = spec;
  return spec;
}

void SolvaraVocoder::ParametersChanged() {
  if (!m_built) return;
  const Core::ParameterBuffers& p = m_parameterValues;
  Graph& g = m_graph;

  Core::Processor& selector = *g.nodes[kSelector];
  Core::ParameterBuffers& sp = selector.GetParameterValues();
  Copy(sp[0], p[kVocoderMode]);
  // Both formant slots of the selector get the same values, so they cannot drift apart.
  Copy(sp[1], p[kFormant]);
  Copy(sp[2], p[kFormant]);
  selector.ParametersChanged();

  // Mean of the two bypass amounts, used as the mixer gain of the transient branch. Each amount
  // reaches 2 at most, so d stays within 0..2 for values in range.
  float d = 0.5f * First(p[kHighFrequencyBypass]) + 0.5f * First(p[kUnvoicedBypass]);
  Core::Processor& mixer = *g.nodes[kMixer];
  Single(mixer.GetParameterValues()[1], d);
  mixer.ParametersChanged();

  // The mixer already holds the real gain here; d is replaced only to avoid dividing by zero, and
  // the share below then comes out as 0.
  if (d <= 0.0f) d = 1.0f;
  Core::Processor& transient = *g.nodes[kTransient];
  // Unvoiced part of the total in percent: with High Frequency Bypass 0.5 and Unvoiced Bypass 1.5,
  // d is 1 and the share is 75.
  Single(transient.GetParameterValues()[0], 0.5f * First(p[kUnvoicedBypass]) * 100.0f / d);
  transient.ParametersChanged();

  const float drive = First(p[kDrive]);
  // More drive lowers compressor slot 3 and raises the gain behind it. Drive 8 gives -16 there and
  // a gain of 12 dB, or only 4 dB when the compressor is bypassed.
  Single(g.compressor->GetParameterValues()[3], -2.0f * drive);
  Single(g.drive->GetParameterValues()[0], First(p[kCompressorBypass]) > 0.5f ? drive * 0.5f : drive * 1.5f);
  g.compressor->ParametersChanged();
  g.drive->ParametersChanged();

  // The bypasses read their switch in Process; a ParametersChanged would overwrite the
  // wrapped processors' values with their own stale copies.
  Copy(g.nodes[kCompressor]->GetParameterValues()[0], p[kCompressorBypass]);
  // The drive gain sits in a bypass as well, but its switch is held at 0 and no public parameter
  // reaches it.
  Single(g.nodes[kDriveGain]->GetParameterValues()[0], 0.0f);

  Core::Processor& traces = *g.nodes[kTraces];
  Core::ParameterBuffers& tp = traces.GetParameterValues();
  // The expander's first two slots are in the opposite order to the public parameters: Expand goes
  // to slot 1 and Expander Post to slot 0, as with the descriptors in Prepare.
  Copy(tp[1], p[kExpand]);
  Copy(tp[0], p[kExpanderPost]);
  Copy(tp[2], p[kTracesAmount]);
  Copy(tp[3], p[kTracesTone]);
  traces.ParametersChanged();
}

Block* SolvaraVocoder::Process(Block* block) noexcept {
  // The halving is done in place, so the caller's block is changed, on the carrier call as well as
  // on the voice call.
  for (Core::Channel& c : *block) ScaleValues(c.data(), 0.5f, c.size());
  // The input index tells the container which input this block belongs to, so it has to be set
  // before the container runs.
  m_graph.container.SetInputIndex(m_inputIndex);
  return m_graph.container.Process(block);
}

}  // namespace Qor
