/*
 * Builds a graph of processors, orders it and runs it one container input at a time. AddProcessor,
 * Connect and ConnectInput only record nodes and links; ConnectOutput starts Validate, whose
 * recursive Visit fills the schedule, port orders and connection counts before the segments are
 * cut. Prepare must follow, since it sets the nodes' starting port states. Process then walks one
 * segment, calling AdvancePorts and Process on each node. Port states carry over between segments,
 * so a caller has to run segments 0, 1, ... once each per block, in that order. A graph that
 * Validate refuses leaves no segments, and Process returns its block untouched.
 */
#include "product/dsp/DAAGContainer.h"

#include <algorithm>
#include <utility>

namespace Qor::Core {

namespace {

const char* const kSelf = "Cannot connect processor with itself";
const char* const kAlready = "Processors already connected";
const char* const kHalfConnected =
    "Processors already connected from target to parent but not from source to child";
const char* const kSourceFull = "Connection source cannot connect to more processors";
const char* const kTargetFull = "Connection target cannot be connected to more processors";
const char* const kCycle = "Graph has a cycle";
const char* const kInputsOpen = "Processor does not have all inputs connected";
const char* const kOutputsOpen = "Processor does not have all outputs connected";
const char* const kNoNode = "Invalid processor node";

ConnectionResult Fail(const char* message) { return ConnectionResult{false, message}; }

// Expired links lock to null, so they never match the non-null node that Connect passes in.
bool Holds(const std::vector<std::weak_ptr<DAAGNode>>& list, const DAAGNode* node) {
  for (const std::weak_ptr<DAAGNode>& w : list) {
    if (w.lock().get() == node) return true;
  }
  return false;
}

}  // namespace

// ---- node ----

DAAGNode::DAAGNode(std::unique_ptr<Processor> processor)
    : Processor({}, {}), m_processor(std::move(processor)) {}

DAAGNode::~DAAGNode() = default;

void DAAGNode::Select(std::int64_t in, std::int64_t out) noexcept {
  m_processor->SetInputIndex(in);
  m_processor->SetOutputIndex(out);
}

// Turns the running visit number into a port, because parents may be scheduled in another order
// than their ports: with order {1, 0} the first visit uses port 1. Past the end of the order the
// visit number itself is the port.
std::uint64_t DAAGNode::PortAt(std::int64_t visit) const noexcept {
  const auto v = static_cast<std::size_t>(visit);
  return v < m_inputPortOrder.size() ? m_inputPortOrder[v] : static_cast<std::uint64_t>(visit);
}

// Advances one step per visit and is back at its start after nIn + nOut - 1 visits, which make up
// one block; -1 means that side takes no part in the visit. With three inputs and two outputs the
// (in, out) pairs run (0, -1), (1, -1), (2, 0), (-1, 1) through states 0, 1, 2, 4 and back to 0. A
// skipped or extra visit would shift all later ports.
void DAAGNode::AdvancePorts() noexcept {
  const std::uint64_t nIn = m_numInputConnections;
  const std::uint64_t nOut = m_numOutputConnections;
  std::int64_t& in = m_inputIndex;
  std::int64_t& out = m_outputIndex;
  switch (m_portState) {
    case 0:  // first of several inputs
      in = 0;
      out = -1;
      Select(static_cast<std::int64_t>(PortAt(in)), -1);
      m_portState = nIn > 2 ? 1 : 2;
      break;
    case 1:  // middle input
      in += 1;
      out = -1;
      Select(static_cast<std::int64_t>(PortAt(in)), -1);
      // The next visit is number in + 1, so it is the last input when in + 2 equals nIn: with four
      // inputs, in = 1 stays in state 1 and in = 2 moves on to state 2.
      m_portState = static_cast<std::uint64_t>(in + 2) == nIn ? 2 : 1;
      break;
    case 2:
      if (nIn >= 2) {  // last input: the output goes on
        in += 1;
        out = 0;
        Select(static_cast<std::int64_t>(PortAt(in)), 0);
        m_portState = nOut > 2 ? 3 : (nOut == 2 ? 4 : 0);
      } else if (nOut >= 2) {  // single input, first output
        // -1 is left by the last output visit of the previous block; otherwise the selection made
        // by Prepare still stands.
        if (in == -1) {
          in = 0;
          out = 0;
          Select(0, 0);
        }
        m_portState = nOut == 2 ? 4 : 3;
      }
      // One input and one output: the ports stay (0, 0) from Prepare.
      break;
    case 3:  // middle output
      in = -1;
      out += 1;
      Select(-1, out);
      m_portState = static_cast<std::uint64_t>(out + 2) == nOut ? 4 : 3;
      break;
    case 4:  // last output
    default:
      in = -1;
      out += 1;
      Select(-1, out);
      m_portState = nIn >= 2 ? 0 : 2;
      break;
  }
}

ProcessingSpec DAAGNode::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  const ProcessingSpec result = m_processor->Prepare(spec, settings);
  m_processor->SetInputIndex(0);
  // Read after the wrapped Prepare, because applying settings there can change the port counts.
  // From here on these counts drive AdvancePorts.
  m_numInputConnections = m_processor->GetNumInputs();
  m_numOutputConnections = m_processor->GetNumOutputs();
  if (m_numInputConnections < 2) {
    m_portState = 2;
    Select(0, 0);
  } else {
    m_portState = 0;
  }
  return result;
}

Block* DAAGNode::Process(Block* block) noexcept { return m_processor->Process(block); }

void DAAGNode::SetParameterValues(const ParameterBuffers& values) { m_processor->SetParameterValues(values); }

const ParameterBuffers& DAAGNode::GetParameterValues() const {
  // The constness of a unique_ptr does not extend to its target, so as_const is needed to reach
  // the const overload.
  return std::as_const(*m_processor).GetParameterValues();
}

ParameterBuffers& DAAGNode::GetParameterValues() { return m_processor->GetParameterValues(); }

void DAAGNode::ParametersChanged() { m_processor->ParametersChanged(); }

const std::vector<ParameterDescriptor>& DAAGNode::GetParameterDescriptors() const {
  return m_processor->GetParameterDescriptors();
}

std::vector<double> DAAGNode::GetSettings() const { return m_processor->GetSettings(); }

void DAAGNode::SetSettings(const std::vector<double>& values) { m_processor->SetSettings(values); }

const std::vector<SettingDescriptor>& DAAGNode::GetSettingDescriptors() const {
  return m_processor->GetSettingDescriptors();
}

std::vector<std::int32_t>& DAAGNode::GetLatencyBuffer() { return m_processor->GetLatencyBuffer(); }

std::vector<std::int32_t>& DAAGNode::GetAuxiliaryBuffer() { return m_processor->GetAuxiliaryBuffer(); }

// Reaches only the wrapped processor; the node's own m_inputIndex, with which AdvancePorts counts
// visits, stays as it is.
void DAAGNode::SetInputIndex(std::int64_t index) { m_processor->SetInputIndex(index); }

void DAAGNode::SetOutputIndex(std::int64_t index) { m_processor->SetOutputIndex(index); }

std::uint64_t DAAGNode::GetNumInputs() const { return m_processor->GetNumInputs(); }

std::uint64_t DAAGNode::GetNumOutputs() const { return m_processor->GetNumOutputs(); }

// ---- container ----

DAAGContainer::DAAGContainer() : Processor({}, {}) {}

DAAGContainer::~DAAGContainer() = default;

// A null processor adds nothing and gives a null node, which the connect calls then refuse. A
// node's place in m_nodes is the index used by the schedule and the segments.
std::shared_ptr<DAAGNode> DAAGContainer::AddProcessor(std::unique_ptr<Processor> processor) {
  if (!processor) return nullptr;
  auto node = std::make_shared<DAAGNode>(std::move(processor));
  m_nodes.push_back(node);
  return node;
}

// Looks only at the two nodes; a cycle such as A to B to A is found later, by Validate. Port
// limits are read from the processors at this moment, so a DAAGLinMixer still at its default of
// two inputs refuses a third parent.
ConnectionResult DAAGContainer::Connect(const std::shared_ptr<DAAGNode>& source,
                                        const std::shared_ptr<DAAGNode>& target) {
  if (!source || !target) return Fail(kNoNode);
  if (source == target) return Fail(kSelf);
  if (Holds(source->m_children, target.get())) return Fail(kAlready);
  if (Holds(target->m_parents, source.get())) return Fail(kHalfConnected);
  if (source->m_children.size() >= source->m_processor->GetNumOutputs()) return Fail(kSourceFull);
  if (target->m_parents.size() >= target->m_processor->GetNumInputs()) return Fail(kTargetFull);
  // Both lists grow together and only after all checks, so a refusal changes neither node. The
  // position in each list is the port number.
  source->m_children.push_back(target);
  target->m_parents.push_back(source);
  return ConnectionResult{};
}

ConnectionResult DAAGContainer::ConnectInput(const std::shared_ptr<DAAGNode>& node) {
  if (!node) return Fail(kNoNode);
  if (node->m_parents.size() >= node->m_processor->GetNumInputs()) return Fail(kTargetFull);
  m_inputs.push_back(node);
  return ConnectionResult{};
}

ConnectionResult DAAGContainer::ConnectOutput(const std::shared_ptr<DAAGNode>& node) {
  if (!node) return Fail(kNoNode);
  if (node->m_children.size() >= node->m_processor->GetNumOutputs()) return Fail(kSourceFull);
  m_outputs.push_back(node);
  return Validate();
}

void DAAGContainer::Clear() {
  m_inputs.clear();
  m_outputs.clear();
  m_nodes.clear();
}

// Rebuilds everything derived from the links, so it can run again after more connections. For
// splitter 0 feeding 1 and 2, which both feed mixer 3, the schedule becomes 0 1 3 0 2 3: the
// splitter appears once per output, the mixer once per input.
ConnectionResult DAAGContainer::Validate() {
  const std::size_t n = m_nodes.size();
  m_schedule.clear();
  m_segments.clear();
  m_inputNodeIndices.clear();
  m_unvisited.resize(n);
  for (std::size_t i = 0; i < n; ++i) m_unvisited[i] = i;

  for (std::size_t i = 0; i < n; ++i) {
    DAAGNode& node = *m_nodes[i];
    node.m_numInputConnections = 0;
    node.m_numOutputConnections = 0;
    node.m_inputPortOrder.clear();
    node.m_visitMark = 0;
    node.m_index = i;
    // Input nodes are collected in node order, whatever the order of the ConnectInput calls, and a
    // node fed by two container inputs is listed twice.
    for (const auto& in : m_inputs) {
      if (in.get() == &node) {
        m_inputNodeIndices.push_back(i);
        ++node.m_numInputConnections;
      }
    }
    for (const auto& out : m_outputs) {
      if (out.get() == &node) ++node.m_numOutputConnections;
    }
  }

  // Input nodes first, in reverse node order; the others after them in ascending order.
  std::reverse(m_inputNodeIndices.begin(), m_inputNodeIndices.end());
  std::erase_if(m_unvisited, [this](std::uint64_t u) {
    return std::find(m_inputNodeIndices.begin(), m_inputNodeIndices.end(), u) != m_inputNodeIndices.end();
  });
  // A node listed twice is also visited twice: a lone mixer 0 with two container inputs gives the
  // schedule 0 0 and two segments of one visit each.
  m_unvisited.insert(m_unvisited.begin(), m_inputNodeIndices.begin(), m_inputNodeIndices.end());

  while (!m_unvisited.empty()) {
    ConnectionResult r = Visit(m_unvisited.front());
    if (!r.ok) return r;
  }

  for (const auto& node : m_nodes) {
    // The links actually walked must equal the ports offered, so missing and surplus connections
    // both fail here.
    if (node->m_processor->GetNumInputs() != node->m_numInputConnections) return Fail(kInputsOpen);
    if (node->m_processor->GetNumOutputs() != node->m_numOutputConnections) return Fail(kOutputsOpen);
  }

  // Where each container input enters the schedule; its port follows the parents' ports.
  std::reverse(m_inputNodeIndices.begin(), m_inputNodeIndices.end());
  std::vector<std::size_t> starts;
  std::size_t cursor = 0;
  for (std::uint64_t g : m_inputNodeIndices) {
    if (cursor >= m_schedule.size()) break;
    // Searching behind the previous entry lets a node listed twice find two different visits.
    // Sources 0 and 1 into mixer 2 give the schedule 0 2 1 2, starts 0 and 2, and the segments 0 2
    // and 1 2.
    auto it = std::find(m_schedule.begin() + static_cast<std::ptrdiff_t>(cursor), m_schedule.end(), g);
    if (it == m_schedule.end()) break;
    const auto pos = static_cast<std::size_t>(it - m_schedule.begin());
    starts.push_back(pos);
    auto& order = m_nodes[g]->m_inputPortOrder;
    order.push_back(order.size());
    cursor = pos + 1;
  }
  std::sort(starts.begin(), starts.end());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : m_schedule.size();
    m_segments.emplace_back(m_schedule.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                            m_schedule.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return ConnectionResult{};
}

// Depth-first ordering; every insertion goes to the front, so a node stands before each part
// of the schedule that one of its outputs feeds.
ConnectionResult DAAGContainer::Visit(std::uint64_t i) {
  DAAGNode& node = *m_nodes[i];
  auto removeUnvisited = [this](std::uint64_t index) {
    auto it = std::find(m_unvisited.begin(), m_unvisited.end(), index);
    if (it != m_unvisited.end()) m_unvisited.erase(it);
  };
  // A finished node already has everything it feeds in the schedule, so a further input needs just
  // one more visit in front.
  if (node.m_visitMark == 2) {
    m_schedule.insert(m_schedule.begin(), i);
    removeUnvisited(i);
    return ConnectionResult{};
  }
  if (node.m_visitMark == 1) return Fail(kCycle);
  node.m_visitMark = 1;
  // Children are taken in reverse because each part is put in front: child 0's part ends up
  // foremost, matching AdvancePorts, which hands out output 0 first.
  for (std::size_t k = node.m_children.size(); k-- > 0;) {
    // The identity test below also refuses a node of another container whose index happens to be
    // in range.
    std::shared_ptr<DAAGNode> child = node.m_children[k].lock();
    // A child that no longer exists (dropped by Clear) cannot be scheduled.
    if (!child || child->m_index >= m_nodes.size() || m_nodes[child->m_index] != child)
      return Fail(kOutputsOpen);
    ConnectionResult r = Visit(child->m_index);
    if (!r.ok) return r;
    std::size_t p = 0;
    while (p < child->m_parents.size() && child->m_parents[p].lock().get() != &node) ++p;
    // Put in front in step with the child visit just scheduled, so entry v belongs to the child's
    // visit v.
    child->m_inputPortOrder.insert(child->m_inputPortOrder.begin(), p);
    ++child->m_numInputConnections;
    ++node.m_numOutputConnections;
    // Each further child part gets its own visit of this node ahead of it; child 0 gets the one
    // inserted after the loop.
    if (k > 0) m_schedule.insert(m_schedule.begin(), i);
  }
  node.m_visitMark = 2;
  removeUnvisited(i);
  m_schedule.insert(m_schedule.begin(), i);
  return ConnectionResult{};
}

ProcessingSpec DAAGContainer::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  m_spec = spec;
  PrepareSideBuffers();
  m_parameterValues.clear();
  m_parameterDescriptors.clear();
  SetSettings(settings);
  for (const auto& segment : m_segments) {
    // Nodes without parents get the spec the segment began with, however often they occur: in 0 1
    // 3 0 2 3 the second Prepare of node 0 must not receive what node 3 returned. Other nodes take
    // the result of the visit before them.
    const ProcessingSpec segmentSpec = m_spec;
    for (std::uint64_t index : segment) {
      if (index >= m_nodes.size()) continue;
      DAAGNode& node = *m_nodes[index];
      m_spec = node.Prepare(node.m_parents.empty() ? segmentSpec : m_spec, {});
    }
  }
  return m_spec;
}

Block* DAAGContainer::Process(Block* block) noexcept {
  if (m_inputIndex < 0 || static_cast<std::uint64_t>(m_inputIndex) >= m_segments.size()) return block;
  for (std::uint64_t index : m_segments[static_cast<std::size_t>(m_inputIndex)]) {
    // After Clear the segments still hold old indices, so those past the node list are skipped.
    if (index >= m_nodes.size()) continue;
    DAAGNode& node = *m_nodes[index];
    node.AdvancePorts();
    block = node.Process(block);
  }
  return block;
}

}  // namespace Qor::Core
