// Maps the host's audio streams of one block onto the filter's fixed engine channels and
// describes the input/output configurations the filter accepts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/Filter.h"
#include "audio/dsp/IOConfiguration.h"

namespace Qoravel {

// Holds the pointers through which a filter reaches its engine channels, and the configurations it
// offers. Callers add configurations, call Prepare, then MapChannels for each block before they
// read InputChannel or OutputChannel, whose results may be null. Host samples are borrowed for the
// block, while the input copies are owned here and stay until a longer Prepare replaces them. A
// subclass changes the treatment of inputs through the virtual setters and UseHostInput.
class CQorWexelPluginIO {
 public:
  struct IOInfo;
  // Engine input channel -> host input channel, or -1 for none.
  using RoutingFunction = std::function<int(int channel, const IOInfo& info)>;

  // The routing table is read only by the function that the table overloads install; a
  // configuration added with its own function leaves it empty.
  struct IOInfo {
    std::string name;
    std::int32_t mainChannels = 0;
    std::int32_t sideChainChannels = 0;
    std::int32_t outputChannels = 0;
    std::int32_t id = 0;
    std::vector<std::int32_t> routingTable;
    RoutingFunction routing;

    // Passes the info itself, so the function needs no reference to its owner. Without a function
    // the channel is unconnected, where calling an empty one would throw.
    int Route(int channel) const { return routing ? routing(channel, *this) : -1; }
  };

  explicit CQorWexelPluginIO(bool zeroUnusedInputs);
  CQorWexelPluginIO(std::int32_t engineInputs, std::int32_t engineOutputs, bool zeroUnusedInputs);
  virtual ~CQorWexelPluginIO() = default;

  virtual void Prepare(const Wexel::Audio::DSP::FilterSetup& setup);
  // Maps from sample `offset` of the block on: a block longer than the copies is mapped in
  // pieces of at most CopyLength() samples.
  virtual void MapChannels(const Wexel::Audio::DSP::FilterProcessData& data,
                           std::int32_t offset = 0) noexcept;
  // Decides whether Prepare allocates copies. The base class needs them only as a source of
  // silence for unconnected inputs.
  virtual bool CopiesInputs() const noexcept { return m_zeroUnusedInputs; }
  virtual void ResizeChannelLists();
  virtual void SetInputChannel(int channel, float* samples) noexcept { m_inputChannels[channel] = samples; }
  virtual void SetHostInputChannel(int channel, const float* samples) noexcept {
    // The cast lets host samples and own copies share one list. Host samples remain read-only, and
    // InputChannel hands them out as const.
    m_inputChannels[channel] = const_cast<float*>(samples);
  }
  virtual void ClearInputChannel(int channel) noexcept { m_inputChannels[channel] = nullptr; }
  virtual void UseHostInput(const Wexel::Audio::DSP::FilterProcessData& data, int channel,
                            int hostChannel) noexcept;

  void AddConfiguration(const char* name, std::int32_t main, std::int32_t sideChain, std::int32_t outputs,
                        std::vector<std::int32_t> table, std::int32_t id);
  void AddConfiguration(const char* name, std::int32_t main, std::int32_t sideChain, std::int32_t outputs,
                        RoutingFunction routing, std::int32_t id);
  void AddConfiguration(const char* name, std::int32_t main, std::int32_t outputs,
                        std::vector<std::int32_t> table, std::int32_t id) {
    AddConfiguration(name, main, 0, outputs, std::move(table), id);
  }
  void AddConfiguration(const char* name, std::int32_t main, std::int32_t outputs, RoutingFunction routing,
                        std::int32_t id) {
    AddConfiguration(name, main, 0, outputs, std::move(routing), id);
  }

  // Null only when no configuration has been added.
  const IOInfo* GetCurrentConfiguration() const noexcept;
  std::int32_t InputChannelCount() const noexcept;
  // Reports malformed process data once per distinct message on the debug output.
  bool Check(const Wexel::Audio::DSP::FilterProcessData& data);
  std::unique_ptr<Wexel::Audio::DSP::CProcessInfo> BuildProcessInfo() const;

  const std::vector<IOInfo>& Configurations() const noexcept { return m_configurations; }
  std::int32_t EngineInputCount() const noexcept { return m_engineInputCount; }
  std::int32_t EngineOutputCount() const noexcept { return m_engineOutputCount; }
  // The channel is not range-checked: it must lie from 0 to EngineInputCount() - 1.
  const float* InputChannel(int channel) const noexcept { return m_inputChannels[channel]; }
  float* OutputChannel(int channel) const noexcept { return m_outputChannels[channel]; }
  // Stays 0 while nothing is copied, so it can serve as a piece length only after a Prepare that
  // allocates copies.
  std::int32_t CopyLength() const noexcept { return m_copyLength; }

 protected:
  float* InputCopy(int channel) noexcept { return m_inputCopies[channel].get(); }

  std::int32_t m_engineInputCount = 0;
  std::int32_t m_engineOutputCount = 0;
  std::vector<float*> m_inputChannels;
  std::vector<float*> m_outputChannels;
  std::vector<IOInfo> m_configurations;
  std::int32_t m_defaultConfiguration = -1;
  // Points into m_configurations, whose elements may move when one is added; add them all before
  // Prepare.
  const IOInfo* m_currentConfiguration = nullptr;
  bool m_zeroUnusedInputs = false;
  std::vector<std::unique_ptr<float[]>> m_inputCopies;
  std::int32_t m_copyLength = 0;
  // Start of the mapped piece within the block: set by MapChannels, read by UseHostInput.
  std::int32_t m_mapOffset = 0;
  std::string m_lastMessage;
  std::int32_t m_maxBlockSize = 0;
  // A negative or too large index selects the last configuration.
  std::int32_t m_configurationIndex = -1;
  bool m_resizeFromConfiguration = false;
};

// Copies every routed host input so that the filter may write into its inputs.
class CQorWexelPluginIOCopiedInputs : public CQorWexelPluginIO {
 public:
  explicit CQorWexelPluginIOCopiedInputs(bool zeroUnusedInputs);
  CQorWexelPluginIOCopiedInputs(std::int32_t engineInputs, std::int32_t engineOutputs, bool zeroUnusedInputs);

  // Holds whatever m_zeroUnusedInputs says, since routed inputs need their copies too.
  bool CopiesInputs() const noexcept override { return true; }
  void ResizeChannelLists() override;
  void SetInputChannel(int channel, float* samples) noexcept override;
  void ClearInputChannel(int channel) noexcept override;
  void UseHostInput(const Wexel::Audio::DSP::FilterProcessData& data, int channel,
                    int hostChannel) noexcept override;

  // Writing here leaves InputChannel unchanged for a routed input, but changes it for a zeroed
  // one, where both point to the same copy. Null for an unconnected input without zeroing.
  float* CopiedInputChannel(int channel) const noexcept { return m_copiedInputChannels[channel]; }

 private:
  std::vector<float*> m_copiedInputChannels;
};

}  // namespace Qoravel
