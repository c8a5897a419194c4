// A directed acyclic graph of processors run as one processor. The container computes, once
// when the graph is built, a schedule of node visits in which a node with several inputs is
// visited once per input and a node with several outputs once more per further output; the
// schedule is cut into one segment per container input. One block buffer travels along a
// segment, each node selecting its wrapped processor's ports before its visit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "product/dsp/Processor.h"

namespace Qor::Core {

struct ConnectionResult {
  bool ok = true;
  std::string message;  // empty when ok
};

class DAAGContainer;

// Wraps one processor (owned) inside a container. Every operation forwards to the wrapped
// processor; the node's own input and output indices count its visits within one block.
class DAAGNode : public Processor {
 public:
  explicit DAAGNode(std::unique_ptr<Processor> processor);
  ~DAAGNode() override;

  // Selects the wrapped processor's ports for the next visit (called before each visit).
  void AdvancePorts() noexcept;

  Processor* GetProcessor() const noexcept { return m_processor.get(); }
  // The input port to select at each input visit within one block; an owner may replace it
  // after validation.
  std::vector<std::uint64_t>& InputPortOrder() noexcept { return m_inputPortOrder; }
  std::uint64_t GetIndex() const noexcept { return m_index; }
  int GetPortState() const noexcept { return m_portState; }
  std::size_t GetNumChildren() const noexcept { return m_children.size(); }
  std::size_t GetNumParents() const noexcept { return m_parents.size(); }
  // Output port k feeds child k; parent j arrives on input port j. Null when that node is gone.
  std::shared_ptr<DAAGNode> GetChild(std::size_t k) const { return m_children[k].lock(); }
  std::shared_ptr<DAAGNode> GetParent(std::size_t j) const { return m_parents[j].lock(); }

  ProcessingSpec Prepare(ProcessingSpec spec, const std::vector<double>& settings) override;
  Block* Process(Block* block) noexcept override;
  void SetParameterValues(const ParameterBuffers& values) override;
  const ParameterBuffers& GetParameterValues() const override;
  ParameterBuffers& GetParameterValues() override;
  void ParametersChanged() override;
  const std::vector<ParameterDescriptor>& GetParameterDescriptors() const override;
  std::vector<double> GetSettings() const override;
  void SetSettings(const std::vector<double>& values) override;
  const std::vector<SettingDescriptor>& GetSettingDescriptors() const override;
  std::vector<std::int32_t>& GetLatencyBuffer() override;
  std::vector<std::int32_t>& GetAuxiliaryBuffer() override;
  void SetInputIndex(std::int64_t index) override;
  void SetOutputIndex(std::int64_t index) override;
  std::uint64_t GetNumInputs() const override;
  std::uint64_t GetNumOutputs() const override;

 private:
  friend class DAAGContainer;

  void Select(std::int64_t in, std::int64_t out) noexcept;
  std::uint64_t PortAt(std::int64_t visit) const noexcept;

  std::vector<std::uint64_t> m_inputPortOrder;
  std::uint64_t m_index = 0;
  int m_portState = 0;
  std::uint64_t m_numInputConnections = 0;
  std::uint64_t m_numOutputConnections = 0;
  int m_visitMark = 0;
  std::unique_ptr<Processor> m_processor;
  // Weak: the container (and the owner's handles) keep nodes alive; strong links both ways
  // would keep a graph, and a refused cyclic one in particular, alive for ever.
  std::vector<std::weak_ptr<DAAGNode>> m_children;
  std::vector<std::weak_ptr<DAAGNode>> m_parents;
};

class DAAGContainer : public Processor {
 public:
  DAAGContainer();
  ~DAAGContainer() override;

  // Wraps processor in a new node appended to the node list.
  std::shared_ptr<DAAGNode> AddProcessor(std::unique_ptr<Processor> processor);
  // Connects the next free output port of source to the next free input port of target.
  ConnectionResult Connect(const std::shared_ptr<DAAGNode>& source, const std::shared_ptr<DAAGNode>& target);
  // Feeds the next container input into node.
  ConnectionResult ConnectInput(const std::shared_ptr<DAAGNode>& node);
  // Makes node's output the container output and validates the graph (last building call).
  ConnectionResult ConnectOutput(const std::shared_ptr<DAAGNode>& node);
  // Forgets inputs, outputs and nodes; the schedule stays until the next validation.
  void Clear();
  ConnectionResult Validate();

  ProcessingSpec Prepare(ProcessingSpec spec, const std::vector<double>& settings) override;
  // Runs the segment of the input selected with SetInputIndex.
  Block* Process(Block* block) noexcept override;

  const std::vector<std::uint64_t>& GetSchedule() const noexcept { return m_schedule; }
  // An owner may replace the segments after validation.
  std::vector<std::vector<std::uint64_t>>& Segments() noexcept { return m_segments; }
  const std::vector<std::shared_ptr<DAAGNode>>& GetNodes() const noexcept { return m_nodes; }

 private:
  ConnectionResult Visit(std::uint64_t i);

  std::vector<std::uint64_t> m_inputNodeIndices;
  std::vector<std::shared_ptr<DAAGNode>> m_inputs;
  std::vector<std::shared_ptr<DAAGNode>> m_outputs;
  std::vector<std::shared_ptr<DAAGNode>> m_nodes;
  std::vector<std::uint64_t> m_schedule;
  std::vector<std::vector<std::uint64_t>> m_segments;
  std::vector<std::uint64_t> m_unvisited;
};

}  // namespace Qor::Core
