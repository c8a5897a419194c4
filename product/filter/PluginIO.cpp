/*
 * Turns the host streams of a block into one float pointer per engine channel. Configurations are
 * added first; Prepare selects one, sizes the pointer lists and allocates the input copies, and
 * MapChannels then refills the pointers for each block or piece of a block. Inputs follow the
 * configuration's routing, while outputs are spread over the host streams by modulo. The derived
 * class overrides the hooks that MapChannels calls per input, to keep a second list of writable
 * pointers in step.
 */
#include "product/filter/PluginIO.h"

#include <algorithm>
#include <cstring>

#include "core/DebugOutput.h"

namespace Qoravel {

using Wexel::Audio::DSP::FilterProcessData;
using Wexel::Audio::DSP::FilterSetup;
using Wexel::Audio::DSP::IAudioStream;

namespace {

// Length of the input copies when the setup gives no positive maximum block size.
constexpr std::int32_t kDefaultCopyLength = 16384;

// A stream the filter may read as one channel of samples: a buffer with stride 1.
bool IsConnected(const IAudioStream& stream) {
  return stream.GetReadSamples() != nullptr && stream.GetStride() == 1;
}

// Null covers every reason why an engine input has no host samples: no input streams, a route of
// -1 or beyond the count, no buffer, or a stride other than 1. The stream stays the host's.
const IAudioStream* HostInput(const FilterProcessData& data, int hostChannel) {
  // A routing beyond the host's streams (a host offering fewer inputs) counts as unconnected.
  if (!data.inputs || hostChannel < 0 || hostChannel >= data.inputs->GetCount()) return nullptr;
  const IAudioStream& stream = data.inputs->GetAt(hostChannel);
  return IsConnected(stream) ? &stream : nullptr;
}

}  // namespace

// The engine counts start at 0 and follow the configuration that Prepare selects.
CQorWexelPluginIO::CQorWexelPluginIO(bool zeroUnusedInputs)
    : m_zeroUnusedInputs(zeroUnusedInputs), m_resizeFromConfiguration(true) {}

// The engine counts are fixed here: m_resizeFromConfiguration stays false, so a configuration only
// supplies the routing and Prepare leaves both lists at their size.
CQorWexelPluginIO::CQorWexelPluginIO(std::int32_t engineInputs, std::int32_t engineOutputs,
                                     bool zeroUnusedInputs)
    : m_engineInputCount(engineInputs),
      m_engineOutputCount(engineOutputs),
      m_zeroUnusedInputs(zeroUnusedInputs) {
  m_inputChannels.assign(std::size_t(engineInputs), nullptr);
  m_outputChannels.assign(std::size_t(engineOutputs), nullptr);
}

void CQorWexelPluginIO::ResizeChannelLists() {
  m_inputChannels.resize(std::size_t(m_engineInputCount), nullptr);
}

void CQorWexelPluginIO::AddConfiguration(const char* name, std::int32_t main, std::int32_t sideChain,
                                         std::int32_t outputs, std::vector<std::int32_t> table,
                                         std::int32_t id) {
  IOInfo info{name, main, sideChain, outputs, id, std::move(table), {}};
  // The table is reached through self and not through a capture, because the info is moved into
  // the vector and may move again as that grows. With the table {0, 1, -1}, channel 1 gives 1,
  // while channels 2 and 5 both give -1.
  info.routing = [](int channel, const IOInfo& self) {
    return channel >= 0 && std::size_t(channel) < self.routingTable.size()
               ? self.routingTable[std::size_t(channel)]
               : -1;
  };
  m_configurations.push_back(std::move(info));
  // The configuration added last becomes the default: after three additions the index is 2.
  m_defaultConfiguration = std::int32_t(m_configurations.size()) - 1;
}

void CQorWexelPluginIO::AddConfiguration(const char* name, std::int32_t main, std::int32_t sideChain,
                                         std::int32_t outputs, RoutingFunction routing, std::int32_t id) {
  m_configurations.push_back(IOInfo{name, main, sideChain, outputs, id, {}, std::move(routing)});
  m_defaultConfiguration = std::int32_t(m_configurations.size()) - 1;
}

// A cached choice wins, then a valid index, then the last configuration. With three
// configurations, index 1 gives the second, and -1 or 7 gives the third.
const CQorWexelPluginIO::IOInfo* CQorWexelPluginIO::GetCurrentConfiguration() const noexcept {
  if (m_currentConfiguration) return m_currentConfiguration;
  if (m_configurations.empty()) return nullptr;
  if (m_configurationIndex >= 0 && std::size_t(m_configurationIndex) < m_configurations.size())
    return &m_configurations[std::size_t(m_configurationIndex)];
  return &m_configurations.back();
}

std::int32_t CQorWexelPluginIO::InputChannelCount() const noexcept {
  const IOInfo* info = GetCurrentConfiguration();
  return info ? info->mainChannels + info->sideChainChannels : 0;
}

void CQorWexelPluginIO::Prepare(const FilterSetup& setup) {
  m_maxBlockSize = setup.maxBlockSize;
  m_configurationIndex = setup.ioConfigurationIndex;
  // The cached pointer must be cleared first, or GetCurrentConfiguration would return the old
  // choice and ignore the new index.
  m_currentConfiguration = nullptr;
  m_currentConfiguration = GetCurrentConfiguration();
  if (m_resizeFromConfiguration && m_currentConfiguration) {
    m_engineInputCount = m_currentConfiguration->mainChannels + m_currentConfiguration->sideChainChannels;
    m_engineOutputCount = m_currentConfiguration->outputChannels;
    ResizeChannelLists();
    m_outputChannels.resize(std::size_t(m_engineOutputCount), nullptr);
  }
  if (!CopiesInputs()) return;
  const std::int32_t length = m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultCopyLength;
  // All copies share one length, so growth drops the short arrays and the loop below builds them
  // anew. Preparing for 512, 1024 and then 256 samples leaves arrays of 1024. Pointers mapped
  // earlier may refer to dropped arrays, so MapChannels must run again before the channels are
  // read.
  if (m_copyLength < length) {
    m_copyLength = length;
    m_inputCopies.clear();
  }
  // Copies only grow, so a later smaller prepare keeps the longer arrays.
  while (m_inputCopies.size() < std::size_t(m_engineInputCount))
    m_inputCopies.push_back(std::make_unique<float[]>(std::size_t(m_copyLength)));
}

// Called only after HostInput has accepted hostChannel, which is why neither the inputs nor the
// buffer is checked again.
void CQorWexelPluginIO::UseHostInput(const FilterProcessData& data, int channel, int hostChannel) noexcept {
  SetHostInputChannel(channel, data.inputs->GetAt(hostChannel).GetReadSamples() + m_mapOffset);
}

void CQorWexelPluginIO::MapChannels(const FilterProcessData& data, std::int32_t offset) noexcept {
  // Kept in a member because UseHostInput has no parameter for it. With copies of 512 samples, a
  // block of 1000 is mapped at offset 0 and again at 512, where 488 samples remain.
  m_mapOffset = std::max(offset, 0);
  const IOInfo* info = GetCurrentConfiguration();
  // Each engine input ends as host samples, a zeroed copy or null. The zeroing is repeated on
  // every mapping, since the same copy may have held host samples or been written to since the
  // last one.
  for (int i = 0; i < m_engineInputCount; ++i) {
    const int host = info ? info->Route(i) : -1;
    if (HostInput(data, host)) {
      UseHostInput(data, i, host);
    } else if (m_zeroUnusedInputs && std::size_t(i) < m_inputCopies.size()) {
      // Only the samples this piece reads: the copies are as long as the largest block.
      std::fill_n(InputCopy(i), std::clamp(data.sampleCount - m_mapOffset, 0, m_copyLength), 0.0f);
      SetInputChannel(i, InputCopy(i));
    } else {
      ClearInputChannel(i);
    }
  }
  // Without any host output stream every engine output is unconnected (no modulo by zero).
  const int outputs = data.outputs ? data.outputs->GetCount() : 0;
  for (int i = 0; i < m_engineOutputCount; ++i) {
    float* target = nullptr;
    if (outputs > 0) {
      // With four engine outputs and two host streams, outputs 2 and 3 get the same memory as
      // outputs 0 and 1. A stream that is not connected leaves a null target, which the filter has
      // to expect.
      IAudioStream& stream = data.outputs->GetAt(i % outputs);
      if (IsConnected(stream)) target = stream.GetWriteSamples() + m_mapOffset;
    }
    m_outputChannels[std::size_t(i)] = target;
  }
}

bool CQorWexelPluginIO::Check(const FilterProcessData& data) {
  std::string message;
  if (!data.inputs) message += " Process data input is NULL.";
  if (!data.outputs) message += " Process data output is NULL.";
  const std::int32_t needed = InputChannelCount();
  if (data.inputs && data.inputs->GetCount() < needed) {
    // The configuration cannot be null here: without one the needed count is 0, and no stream
    // count is below that.
    const IOInfo* info = GetCurrentConfiguration();
    message += " Process data input count " + std::to_string(data.inputs->GetCount()) +
               " is lower than input count defined by active IO config " + std::to_string(needed) + " (" +
               info->name + " " + std::to_string(info->mainChannels) + "-" +
               std::to_string(info->sideChainChannels) + "-" + std::to_string(info->outputChannels) + ").";
  }
  if (message.empty()) return true;
  // Each part begins with a space so that parts can be joined; the first one is dropped.
  message.erase(0, 1);
  // Only the latest message is remembered. The same problem on every block is printed once, even
  // with good blocks in between, while two alternating messages are printed each time.
  if (message != m_lastMessage) {
    m_lastMessage = message;
    Wexel::System::OutputDebugLine((message + "\n").c_str());
  }
  return false;
}

std::unique_ptr<Wexel::Audio::DSP::CProcessInfo> CQorWexelPluginIO::BuildProcessInfo() const {
  using namespace Wexel::Audio::DSP;
  std::vector<CIOConfiguration> list;
  list.reserve(m_configurations.size());
  // The list keeps the order of m_configurations, because Prepare uses the setup's configuration
  // index to look up that same vector.
  for (const IOInfo& config : m_configurations) {
    if (config.sideChainChannels > 0) {
      // The side chain counts towards the inputs as well as having its own bus: 2 main and 2
      // side-chain channels are announced as 4 inputs.
      const CBusInfo buses[2] = {CBusInfo("Main", config.mainChannels),
                                 CBusInfo("Side Chain", config.sideChainChannels)};
      list.emplace_back(config.mainChannels + config.sideChainChannels, config.outputChannels,
                        config.name.c_str(), nullptr, nullptr, 2, 0, buses, nullptr);
    } else {
      list.emplace_back(config.mainChannels, config.outputChannels, config.name.c_str());
    }
  }
  return std::make_unique<CProcessInfo>(std::int32_t(list.size()), list.data(), m_defaultConfiguration);
}

CQorWexelPluginIOCopiedInputs::CQorWexelPluginIOCopiedInputs(bool zeroUnusedInputs)
    : CQorWexelPluginIO(zeroUnusedInputs) {}

CQorWexelPluginIOCopiedInputs::CQorWexelPluginIOCopiedInputs(std::int32_t engineInputs,
                                                             std::int32_t engineOutputs,
                                                             bool zeroUnusedInputs)
    : CQorWexelPluginIO(engineInputs, engineOutputs, zeroUnusedInputs) {
  // The base constructor does not call ResizeChannelLists, and Prepare skips it for fixed counts,
  // so the second list gets its size here.
  m_copiedInputChannels.assign(std::size_t(engineInputs), nullptr);
}

void CQorWexelPluginIOCopiedInputs::ResizeChannelLists() {
  CQorWexelPluginIO::ResizeChannelLists();
  m_copiedInputChannels.resize(std::size_t(m_engineInputCount), nullptr);
}

// Reached for a zeroed input, whose copy is writable already and so can stand in both lists.
void CQorWexelPluginIOCopiedInputs::SetInputChannel(int channel, float* samples) noexcept {
  CQorWexelPluginIO::SetInputChannel(channel, samples);
  m_copiedInputChannels[std::size_t(channel)] = samples;
}

void CQorWexelPluginIOCopiedInputs::ClearInputChannel(int channel) noexcept {
  CQorWexelPluginIO::ClearInputChannel(channel);
  m_copiedInputChannels[std::size_t(channel)] = nullptr;
}

void CQorWexelPluginIOCopiedInputs::UseHostInput(const FilterProcessData& data, int channel,
                                                 int hostChannel) noexcept {
  // The base puts the host's own samples in the read list; the copy made below goes only into the
  // writable list.
  CQorWexelPluginIO::UseHostInput(data, channel, hostChannel);
  // Exists only after Prepare, which allocates a copy per engine input because CopiesInputs is
  // true here.
  float* copy = InputCopy(channel);
  const IAudioStream& stream = data.inputs->GetAt(hostChannel);
  // The piece is limited by the block and the copy, then by what the stream holds; the rest
  // becomes silence. With 600 samples, offset 512, copies of 512 and a stream of 550, n is 88: 38
  // samples are copied and 50 zeroed. The copy is filled from its start, not from the offset.
  const std::int32_t n = std::clamp(data.sampleCount - m_mapOffset, 0, m_copyLength);
  const std::int32_t available = std::clamp(stream.GetLength() - m_mapOffset, 0, n);
  std::copy_n(stream.GetReadSamples() + m_mapOffset, available, copy);
  std::fill(copy + available, copy + n, 0.0f);
  m_copiedInputChannels[std::size_t(channel)] = copy;
}

}  // namespace Qoravel
