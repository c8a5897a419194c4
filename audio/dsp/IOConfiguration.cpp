/*
 * Builds the channel and bus descriptions of a filter's configurations and answers a host's
 * queries about them. Constructors fill the channel lists first, then the buses, and give a side
 * that has channels but no bus one covering bus. A process info is itself a configuration, the
 * main one, and also holds a list; when that list is empty, several queries fall back to the main
 * one. The selection functions compare configurations by the channels of their first bus on each
 * side, so further input buses count as side chains, not as main width.
 */
#include "audio/dsp/IOConfiguration.h"

#include <algorithm>
#include <cstdlib>

namespace Wexel::Audio::DSP {

void CBusInfo::CopyBusFrom(const IBusInfo& other) {
  CopyFrom(static_cast<const IConstObjectInfo&>(other));
  m_firstChannel = other.GetFirstChannel();
  m_channelCount = other.GetChannelCount();
}

namespace {

// The destination is resized first so that every index written exists; elements are then copied
// through their own assignment operators.
template <class List>
void AssignList(List& destination, const List& source) {
  destination.SetCount(source.GetCount());
  for (std::int32_t i = 0; i < source.GetCount(); ++i) destination.GetStorage()[i] = source.GetStorage()[i];
}

// Buses follow each other from channel 0.
void ChainBuses(CIOConfiguration::Buses& buses) {
  // Buses of 2, 1 and 6 channels get first channels 0, 2 and 3.
  std::int32_t first = 0;
  for (std::int32_t i = 0; i < buses.GetCount(); ++i) {
    CBusInfo& bus = buses.GetStorage()[i];
    bus.SetFirstChannel(first);
    first += bus.GetChannelCount();
  }
}

}  // namespace

// First channels are copied as they stand; buses are not chained again.
CIOConfiguration::CIOConfiguration(const CIOConfiguration& other)
    : CObjectInfo(other),
      m_inputs(other.m_inputs),
      m_outputs(other.m_outputs),
      m_inputBuses(other.m_inputBuses),
      m_outputBuses(other.m_outputBuses) {}

CIOConfiguration::CIOConfiguration(std::int32_t inputs, std::int32_t outputs, const char* name,
                                   const CInputInfo* inputInfos, const COutputInfo* outputInfos)
    : CObjectInfo(name) {
  InitChannels(inputs, outputs, inputInfos, outputInfos);
  AddCoveringBuses();
}

CIOConfiguration::CIOConfiguration(std::int32_t inputs, std::int32_t outputs, const char* name,
                                   const CInputInfo* inputInfos, const COutputInfo* outputInfos,
                                   std::int32_t inputBusCount, std::int32_t outputBusCount,
                                   const CBusInfo* inputBuses, const CBusInfo* outputBuses)
    : CObjectInfo(name) {
  InitChannels(inputs, outputs, inputInfos, outputInfos);
  // A negative count becomes 0, which later lets the covering bus in. With a positive count and a
  // null array the buses stay as SetCount leaves them, and no covering bus is added. A given array
  // must hold at least the requested count.
  m_inputBuses.SetCount(std::max(inputBusCount, 0));
  if (inputBuses)
    for (std::int32_t i = 0; i < m_inputBuses.GetCount(); ++i)
      m_inputBuses.GetStorage()[i].CopyBusFrom(inputBuses[i]);
  m_outputBuses.SetCount(std::max(outputBusCount, 0));
  if (outputBuses)
    for (std::int32_t i = 0; i < m_outputBuses.GetCount(); ++i)
      m_outputBuses.GetStorage()[i].CopyBusFrom(outputBuses[i]);
  // Overwrites the first channels that came with the caller's buses; only their channel counts
  // matter for the layout.
  ChainBuses(m_inputBuses);
  ChainBuses(m_outputBuses);
  AddCoveringBuses();
}

// Negative counts become 0. A null array leaves the channels as SetCount makes them; otherwise it
// must hold one element per channel.
void CIOConfiguration::InitChannels(std::int32_t inputs, std::int32_t outputs, const CInputInfo* inputInfos,
                                    const COutputInfo* outputInfos) {
  m_inputs.SetCount(std::max(inputs, 0));
  m_outputs.SetCount(std::max(outputs, 0));
  if (inputInfos)
    for (std::int32_t i = 0; i < m_inputs.GetCount(); ++i)
      m_inputs.GetStorage()[i].CopyFrom(static_cast<const IConstObjectInfo&>(inputInfos[i]));
  if (outputInfos)
    for (std::int32_t i = 0; i < m_outputs.GetCount(); ++i)
      m_outputs.GetStorage()[i].CopyFrom(static_cast<const IConstObjectInfo&>(outputInfos[i]));
}

// Needs the channel lists at their final size, since the bus takes its width from them. With 2
// inputs and 0 outputs, the result is one "Input" bus over channels 0 and 1 and no output bus.
void CIOConfiguration::AddCoveringBuses() {
  if (m_inputBuses.GetCount() == 0 && m_inputs.GetCount() > 0) {
    m_inputBuses.SetCount(1);
    m_inputBuses.GetStorage()[0] = CBusInfo("Input", m_inputs.GetCount(), 0);
  }
  if (m_outputBuses.GetCount() == 0 && m_outputs.GetCount() > 0) {
    m_outputBuses.SetCount(1);
    m_outputBuses.GetStorage()[0] = CBusInfo("Output", m_outputs.GetCount(), 0);
  }
}

// Replaces only the parts held by this class: called on a process info, it leaves the
// configuration list and default index untouched.
CIOConfiguration& CIOConfiguration::Assign(const CIOConfiguration& other) {
  if (this == &other) return *this;
  CObjectInfo::Assign(other);
  AssignList(m_inputs, other.m_inputs);
  AssignList(m_outputs, other.m_outputs);
  AssignList(m_inputBuses, other.m_inputBuses);
  AssignList(m_outputBuses, other.m_outputBuses);
  return *this;
}

CProcessInfo::CProcessInfo(std::int32_t inputs, std::int32_t outputs, const CInputInfo* inputInfos,
                           const COutputInfo* outputInfos)
    : CIOConfiguration(inputs, outputs, "Main", inputInfos, outputInfos) {}

// The base starts with 0 channels, so no covering bus is made; the channels added at the end
// therefore have no buses until AdoptWidestBuses is called. The default index is stored without a
// range check.
CProcessInfo::CProcessInfo(std::int32_t count, const CIOConfiguration* configurations,
                           std::int32_t defaultIndex)
    : CIOConfiguration(0, 0, "Main"), m_defaultIndex(defaultIndex) {
  // A null array counts as an empty list, whatever the count.
  m_configurations.SetCount(configurations ? std::max(count, 0) : 0);
  for (std::int32_t i = 0; i < m_configurations.GetCount(); ++i)
    m_configurations.GetStorage()[i].Assign(configurations[i]);
  SizeToWidestConfiguration();
}

// Each side's maximum is taken separately, so the result may match no listed configuration: 1 in/6
// out and 2 in/2 out give 2 in/6 out. An empty list gives 0 and 0. Call it again after changing
// the list, because FindBestIOConfiguration reads these counts.
void CProcessInfo::SizeToWidestConfiguration() {
  std::int32_t inputs = 0;
  std::int32_t outputs = 0;
  for (std::int32_t i = 0; i < m_configurations.GetCount(); ++i) {
    const IIOConfiguration& c = m_configurations.GetAt(i);
    inputs = std::max(inputs, c.GetInputs().GetCount());
    outputs = std::max(outputs, c.GetOutputs().GetCount());
  }
  GetInputList().SetCount(inputs);
  GetOutputList().SetCount(outputs);
}

void CProcessInfo::AdoptWidestBuses() {
  // The two sides are chosen independently and may come from different configurations. A choice of
  // -1 means that no configuration had a bus or channel on that side, and the main bus list is
  // then kept.
  std::int32_t inputChoice = -1, inputBuses = 0, inputChannels = 0;
  std::int32_t outputChoice = -1, outputBuses = 0, outputChannels = 0;
  for (std::int32_t i = 0; i < m_configurations.GetCount(); ++i) {
    const IIOConfiguration& c = m_configurations.GetAt(i);
    const std::int32_t ib = c.GetInputBuses().GetCount(), ic = c.GetInputs().GetCount();
    // Bus count decides before channel count: 2 buses with 3 channels beat 1 bus with 8. The
    // strict comparisons keep the earlier entry on a tie.
    if (ib > inputBuses || (ib == inputBuses && ic > inputChannels)) {
      inputChoice = i;
      inputBuses = ib;
      inputChannels = ic;
    }
    const std::int32_t ob = c.GetOutputBuses().GetCount(), oc = c.GetOutputs().GetCount();
    if (ob > outputBuses || (ob == outputBuses && oc > outputChannels)) {
      outputChoice = i;
      outputBuses = ob;
      outputChannels = oc;
    }
  }
  if (outputChoice >= 0)
    AssignList(GetOutputBusList(), m_configurations.GetStorage()[outputChoice].GetOutputBusList());
  if (inputChoice >= 0)
    AssignList(GetInputBusList(), m_configurations.GetStorage()[inputChoice].GetInputBusList());
}

void ResolveChannelCountPair(std::int32_t& inputs, std::int32_t& outputs) noexcept {
  // Order matters: after this line inputs is 0 only if both were, so the last line fires just for
  // that case. 0 and 6 become 6 and 6.
  if (inputs == 0) inputs = outputs;
  if (outputs == 0) outputs = inputs;
  if (inputs == 0 && outputs == 0) inputs = outputs = 2;
}

// Counts channel descriptions, side-chain channels included, and not just the first bus.
void ResolveMainChannelCounts(const IIOConfiguration& configuration, std::int32_t& inputs,
                              std::int32_t& outputs) noexcept {
  inputs = configuration.GetInputs().GetCount();
  outputs = configuration.GetOutputs().GetCount();
  ResolveChannelCountPair(inputs, outputs);
}

std::int32_t ConnectedInputsCount(const IIOConfiguration& configuration) noexcept {
  const std::int32_t buses = configuration.GetInputBuses().GetCount();
  if (buses > 0) return buses;
  return configuration.GetInputs().GetCount() > 0 ? 1 : 0;
}

std::int32_t ConnectedOutputsCount(const IIOConfiguration& configuration) noexcept {
  const std::int32_t buses = configuration.GetOutputBuses().GetCount();
  if (buses > 0) return buses;
  return configuration.GetOutputs().GetCount() > 0 ? 1 : 0;
}

// With input buses of 2 and 1 channels this gives 2, although there may be 3 channel descriptions.
std::int32_t GetSideInputChannels(const IIOConfiguration& configuration) noexcept {
  const IBusInfos& buses = configuration.GetInputBuses();
  return buses.GetCount() > 0 ? buses.GetAt(0).GetChannelCount() : configuration.GetInputs().GetCount();
}

std::int32_t GetSideOutputChannels(const IIOConfiguration& configuration) noexcept {
  const IBusInfos& buses = configuration.GetOutputBuses();
  return buses.GetCount() > 0 ? buses.GetAt(0).GetChannelCount() : configuration.GetOutputs().GetCount();
}

std::int32_t GetIOConfigurationsCount(const IProcessInfo& info) noexcept {
  return std::max(info.GetIOConfigurations().GetCount(), 1);
}

// Indices from 0 up to GetIOConfigurationsCount - 1 give a non-null result. The pointer refers
// into info and is not owned by the caller.
const IIOConfiguration* GetIOConfigurationAt(const IProcessInfo& info, std::int32_t index) noexcept {
  const IIOConfigurations& list = info.GetIOConfigurations();
  if (list.GetCount() == 0) return index == 0 ? &info : nullptr;
  if (index < 0 || index >= list.GetCount()) return nullptr;
  return &list.GetAt(index);
}

bool HasSideChainInput(const IIOConfiguration& configuration) noexcept {
  return configuration.GetInputBuses().GetCount() > 1;
}

bool ProcessInfoHasSideChainInput(const IProcessInfo& info) noexcept {
  const IIOConfigurations& list = info.GetIOConfigurations();
  // The main configuration is consulted only when the list is empty.
  if (list.GetCount() == 0) return HasSideChainInput(info);
  for (std::int32_t i = 0; i < list.GetCount(); ++i)
    if (HasSideChainInput(list.GetAt(i))) return true;
  return false;
}

std::int32_t GetMaxInputBusCount(const IProcessInfo& info) noexcept {
  // Starts from the main configuration, so it counts even beside a filled list. Channels without a
  // bus add nothing here, unlike in ConnectedInputsCount.
  std::int32_t most = info.GetInputBuses().GetCount();
  const IIOConfigurations& list = info.GetIOConfigurations();
  for (std::int32_t i = 0; i < list.GetCount(); ++i)
    most = std::max(most, list.GetAt(i).GetInputBuses().GetCount());
  return most;
}

std::int32_t GetMaxOutputBusCount(const IProcessInfo& info) noexcept {
  std::int32_t most = info.GetOutputBuses().GetCount();
  const IIOConfigurations& list = info.GetIOConfigurations();
  for (std::int32_t i = 0; i < list.GetCount(); ++i)
    most = std::max(most, list.GetAt(i).GetOutputBuses().GetCount());
  return most;
}

bool IsValidIOConfiguration(const IIOConfiguration& configuration) noexcept {
  const IBusInfos& inputs = configuration.GetInputBuses();
  const IBusInfos& outputs = configuration.GetOutputBuses();
  if (inputs.GetCount() == 0 && outputs.GetCount() == 0)
    return configuration.GetInputs().GetCount() < 9 && configuration.GetOutputs().GetCount() < 9;
  for (const IBusInfos* buses : {&inputs, &outputs})
    for (std::int32_t i = 0; i < buses->GetCount(); ++i) {
      const std::int32_t channels = buses->GetAt(i).GetChannelCount();
      if (channels < 1 || channels > 9) return false;
    }
  return true;
}

std::vector<std::int32_t> ListDistinctIOConfigurations(const IProcessInfo& info) {
  const IIOConfigurations& list = info.GetIOConfigurations();
  // Index 0 stands for the main configuration, as in GetIOConfigurationAt. A filled list with no
  // valid entry gives an empty result instead.
  if (list.GetCount() == 0) return {0};
  struct Kept {
    std::int32_t inputs, outputs, index;
  };
  std::vector<Kept> kept;
  for (std::int32_t i = 0; i < list.GetCount(); ++i) {
    const IIOConfiguration& c = list.GetAt(i);
    if (!IsValidIOConfiguration(c)) continue;
    const std::int32_t inputs = GetSideInputChannels(c), outputs = GetSideOutputChannels(c);
    auto same = std::find_if(kept.begin(), kept.end(),
                             [&](const Kept& k) { return k.inputs == inputs && k.outputs == outputs; });
    if (same == kept.end()) {
      kept.push_back({inputs, outputs, i});
      continue;
    }
    const IIOConfiguration& old = list.GetAt(same->index);
    const bool oldSideChain = HasSideChainInput(old), newSideChain = HasSideChainInput(c);
    // A side chain outranks output buses: an entry with one is never replaced by an entry without,
    // however many output buses that has. Full ties keep the earlier index. Only the index
    // changes, as the channel pair is the same.
    if ((!oldSideChain && newSideChain) ||
        (oldSideChain == newSideChain && c.GetOutputBuses().GetCount() > old.GetOutputBuses().GetCount()))
      same->index = i;
  }
  // Orders by inputs, then outputs: (2,2), (1,2), (1,1) become (1,1), (1,2), (2,2). The returned
  // indices thus need not ascend.
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return a.inputs != b.inputs ? a.inputs < b.inputs : a.outputs < b.outputs;
  });
  std::vector<std::int32_t> indices;
  for (const Kept& k : kept) indices.push_back(k.index);
  return indices;
}

std::int32_t FindBestIOConfiguration(const IProcessInfo& info, std::int32_t inputs, std::int32_t outputs,
                                     std::int32_t inputBuses, std::int32_t outputBuses) noexcept {
  const std::int32_t mainInputs = info.GetInputs().GetCount(), mainOutputs = info.GetOutputs().GetCount();
  // With 2 main inputs, a request for -1 or 6 becomes 2. The main channel lists must therefore be
  // sized before this search.
  if (inputs < 0 || inputs > mainInputs) inputs = mainInputs;
  if (outputs < 0 || outputs > mainOutputs) outputs = mainOutputs;
  const IIOConfigurations& list = info.GetIOConfigurations();
  std::int32_t best = -1, bestSurplus = 0, bestInputBus = 0, bestOutputBus = 0;
  for (std::int32_t i = 0; i < list.GetCount(); ++i) {
    const IIOConfiguration& c = list.GetAt(i);
    const std::int32_t in = GetSideInputChannels(c), out = GetSideOutputChannels(c);
    auto busCount = [](const IBusInfos& buses, std::int32_t channels) {
      return buses.GetCount() > 0 ? buses.GetCount() : (channels > 0 ? 1 : 0);
    };
    // Positive means extra buses, negative means missing ones; a request of 0 makes the difference
    // 0, so buses on that side don't affect the choice.
    const std::int32_t inputBus =
        inputBuses == 0 ? 0 : busCount(c.GetInputBuses(), c.GetInputs().GetCount()) - inputBuses;
    const std::int32_t outputBus =
        outputBuses == 0 ? 0 : busCount(c.GetOutputBuses(), c.GetOutputs().GetCount()) - outputBuses;
    if (in == inputs && out == outputs && inputBus == 0 && outputBus == 0) return i;
    // Too few channels on either side rules a configuration out, so the surplus below can't be
    // negative.
    if (in < inputs || out < outputs) continue;
    const std::int32_t surplus = (in - inputs) + (out - outputs);
    // Channel surplus comes first: for a 2/2 request, 2/4 (surplus 2) beats 4/4 (surplus 4)
    // whatever their buses.
    bool better = best < 0 || surplus < bestSurplus;
    if (!better && surplus == bestSurplus) {
      const bool fewerBuses =
          std::abs(inputBus) + std::abs(outputBus) < std::abs(bestInputBus) + std::abs(bestOutputBus);
      // Stops a closer bus count from winning by falling short where the best so far doesn't. For
      // 2 requested input buses, a best with 4 (+2) is kept over an equal-surplus candidate with 1
      // (-1), though 1 is nearer.
      const bool newShortfall = (inputBus < 0 && bestInputBus >= 0) || (outputBus < 0 && bestOutputBus >= 0);
      better = fewerBuses && !newShortfall;
    }
    if (better) {
      best = i;
      bestSurplus = surplus;
      bestInputBus = inputBus;
      bestOutputBus = outputBus;
    }
  }
  return best;
}

}  // namespace Wexel::Audio::DSP
