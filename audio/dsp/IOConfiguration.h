// Input/output configurations: the channels a filter reads and writes, grouped into
// named buses, and the process information that lists the configurations a host may
// choose. Built once by their owner and only read while audio runs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Collections.h"
#include "datamodel/ObjectInfo.h"

namespace Wexel::Audio::DSP {

using DataModel::CObjectInfo;
using DataModel::IConstObjectInfo;
using DataModel::IObjectInfo;

// A channel is described only by its name, comment and metadata.
class IInputInfo : public virtual IConstObjectInfo {};
class IOutputInfo : public virtual IConstObjectInfo {};

class CInputInfo : public CObjectInfo, public virtual IInputInfo {
 public:
  CInputInfo() : CObjectInfo("In") {}
  CInputInfo(const CInputInfo& other) : CObjectInfo(other) {}
  CInputInfo& operator=(const CInputInfo& other) {
    if (this != &other) CopyFrom(static_cast<const IConstObjectInfo&>(other));
    return *this;
  }
};

class COutputInfo : public CObjectInfo, public virtual IOutputInfo {
 public:
  COutputInfo() : CObjectInfo("Out") {}
  COutputInfo(const COutputInfo& other) : CObjectInfo(other) {}
  COutputInfo& operator=(const COutputInfo& other) {
    if (this != &other) CopyFrom(static_cast<const IConstObjectInfo&>(other));
    return *this;
  }
};

// A named range of consecutive channels.
class IBusInfo : public virtual IConstObjectInfo {
 public:
  virtual std::int32_t GetFirstChannel() const = 0;
  virtual std::int32_t GetChannelCount() const = 0;
};

class CBusInfo : public CObjectInfo, public virtual IBusInfo {
 public:
  CBusInfo(const char* name = nullptr, std::int32_t channelCount = 0, std::int32_t firstChannel = 0)
      : CObjectInfo(name), m_firstChannel(firstChannel), m_channelCount(channelCount) {}
  CBusInfo(const CBusInfo& other)
      : CObjectInfo(other), m_firstChannel(other.m_firstChannel), m_channelCount(other.m_channelCount) {}
  CBusInfo& operator=(const CBusInfo& other) {
    if (this != &other) CopyBusFrom(other);
    return *this;
  }

  // Name, comment and metadata (one notification), then the channel range.
  virtual void CopyBusFrom(const IBusInfo& other);
  void SetFirstChannel(std::int32_t first) noexcept { m_firstChannel = first; }
  void SetChannelCount(std::int32_t count) noexcept { m_channelCount = count; }

  std::int32_t GetFirstChannel() const override { return m_firstChannel; }
  std::int32_t GetChannelCount() const override { return m_channelCount; }

 private:
  std::int32_t m_firstChannel;
  std::int32_t m_channelCount;
};

using IInputInfos = Containers::IVector<IInputInfo>;
using IOutputInfos = Containers::IVector<IOutputInfo>;
using IBusInfos = Containers::IVector<IBusInfo>;

class IIOConfiguration : public virtual IConstObjectInfo {
 public:
  virtual IInputInfos& GetInputs() = 0;
  virtual const IInputInfos& GetInputs() const = 0;
  virtual IOutputInfos& GetOutputs() = 0;
  virtual const IOutputInfos& GetOutputs() const = 0;
  virtual IBusInfos& GetInputBuses() = 0;
  virtual const IBusInfos& GetInputBuses() const = 0;
  virtual IBusInfos& GetOutputBuses() = 0;
  virtual const IBusInfos& GetOutputBuses() const = 0;
};

class CIOConfiguration : public CObjectInfo, public virtual IIOConfiguration {
 public:
  using Inputs = CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo, IInputInfos>;
  using Outputs = CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo, IOutputInfos>;
  using Buses = CoreUtilities::TDynamicCollection<CBusInfo, IBusInfo, IBusInfos>;

  CIOConfiguration() = default;
  CIOConfiguration(const CIOConfiguration& other);
  // inputs and outputs default channels, copied from the description arrays when
  // given (one element per channel); an "Input" bus over all inputs and an "Output"
  // bus over all outputs when there are any.
  CIOConfiguration(std::int32_t inputs, std::int32_t outputs, const char* name,
                   const CInputInfo* inputInfos = nullptr, const COutputInfo* outputInfos = nullptr);
  // As above with the given buses; their first channels are recomputed so that they
  // follow each other from 0. A side left without buses gets the covering bus.
  CIOConfiguration(std::int32_t inputs, std::int32_t outputs, const char* name, const CInputInfo* inputInfos,
                   const COutputInfo* outputInfos, std::int32_t inputBusCount, std::int32_t outputBusCount,
                   const CBusInfo* inputBuses, const CBusInfo* outputBuses);
  CIOConfiguration& operator=(const CIOConfiguration& other) { return Assign(other); }

  // The description, then the four lists element by element.
  CIOConfiguration& Assign(const CIOConfiguration& other);

  IInputInfos& GetInputs() override { return m_inputs; }
  const IInputInfos& GetInputs() const override { return m_inputs; }
  IOutputInfos& GetOutputs() override { return m_outputs; }
  const IOutputInfos& GetOutputs() const override { return m_outputs; }
  IBusInfos& GetInputBuses() override { return m_inputBuses; }
  const IBusInfos& GetInputBuses() const override { return m_inputBuses; }
  IBusInfos& GetOutputBuses() override { return m_outputBuses; }
  const IBusInfos& GetOutputBuses() const override { return m_outputBuses; }

  Inputs& GetInputList() noexcept { return m_inputs; }
  Outputs& GetOutputList() noexcept { return m_outputs; }
  Buses& GetInputBusList() noexcept { return m_inputBuses; }
  Buses& GetOutputBusList() noexcept { return m_outputBuses; }

 private:
  void InitChannels(std::int32_t inputs, std::int32_t outputs, const CInputInfo* inputInfos,
                    const COutputInfo* outputInfos);
  void AddCoveringBuses();

  Inputs m_inputs;
  Outputs m_outputs;
  Buses m_inputBuses;
  Buses m_outputBuses;
};

using IIOConfigurations = Containers::IVector<IIOConfiguration>;

// A filter's main configuration, with the list of configurations it supports.
class IProcessInfo : public virtual IIOConfiguration {
 public:
  virtual IIOConfigurations& GetIOConfigurations() = 0;
  virtual const IIOConfigurations& GetIOConfigurations() const = 0;
  // -1 = none.
  virtual std::int32_t GetDefaultIOConfigurationIndex() const = 0;
};

class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo {
 public:
  using Configurations =
      CoreUtilities::TDynamicCollection<CIOConfiguration, IIOConfiguration, IIOConfigurations>;

  // No name, channels, buses or configurations.
  CProcessInfo() = default;
  // A main configuration "Main" of the given channels (with its covering buses).
  CProcessInfo(std::int32_t inputs, std::int32_t outputs, const CInputInfo* inputInfos = nullptr,
               const COutputInfo* outputInfos = nullptr);
  // The configurations listed; the main configuration "Main" has the widest channel
  // counts of the list and no buses.
  CProcessInfo(std::int32_t count, const CIOConfiguration* configurations, std::int32_t defaultIndex);

  // Copies into the main bus lists the input buses of the configuration with the
  // most input buses (then channels) and the output buses of the one with the most
  // output buses (then channels); ties keep the earlier configuration.
  void AdoptWidestBuses();
  // Sizes the main channel lists to the largest counts of the list.
  void SizeToWidestConfiguration();

  IIOConfigurations& GetIOConfigurations() override { return m_configurations; }
  const IIOConfigurations& GetIOConfigurations() const override { return m_configurations; }
  std::int32_t GetDefaultIOConfigurationIndex() const override { return m_defaultIndex; }
  Configurations& GetConfigurationList() noexcept { return m_configurations; }
  void SetDefaultIOConfigurationIndex(std::int32_t index) noexcept { m_defaultIndex = index; }

 private:
  Configurations m_configurations;
  std::int32_t m_defaultIndex = -1;
};

// A zero count takes the other; both zero become 2 and 2.
void ResolveChannelCountPair(std::int32_t& inputs, std::int32_t& outputs) noexcept;
void ResolveMainChannelCounts(const IIOConfiguration& configuration, std::int32_t& inputs,
                              std::int32_t& outputs) noexcept;
// The number of buses of a side, or 1 for a side with channels and no buses, else 0.
std::int32_t ConnectedInputsCount(const IIOConfiguration& configuration) noexcept;
std::int32_t ConnectedOutputsCount(const IIOConfiguration& configuration) noexcept;
// The channels of a side: its first bus's channel count when it has buses, else its
// number of channel descriptions.
std::int32_t GetSideInputChannels(const IIOConfiguration& configuration) noexcept;
std::int32_t GetSideOutputChannels(const IIOConfiguration& configuration) noexcept;

// At least 1: an empty list counts the main configuration.
std::int32_t GetIOConfigurationsCount(const IProcessInfo& info) noexcept;
// The listed configuration, or the main one for index 0 of an empty list; null otherwise.
const IIOConfiguration* GetIOConfigurationAt(const IProcessInfo& info, std::int32_t index) noexcept;
// More than one input bus.
bool HasSideChainInput(const IIOConfiguration& configuration) noexcept;
bool ProcessInfoHasSideChainInput(const IProcessInfo& info) noexcept;
std::int32_t GetMaxInputBusCount(const IProcessInfo& info) noexcept;
std::int32_t GetMaxOutputBusCount(const IProcessInfo& info) noexcept;
// Without buses: at most 8 channels a side; with buses: every bus 1 to 9 channels.
bool IsValidIOConfiguration(const IIOConfiguration& configuration) noexcept;
// One index per distinct (input, output) channel pair of the valid configurations,
// preferring side-chain configurations and then more output buses; sorted by pair.
std::vector<std::int32_t> ListDistinctIOConfigurations(const IProcessInfo& info);
// The configuration that fits the request best, or -1. Negative or too large channel
// requests mean the main configuration's counts; a bus count of 0 asks for none.
std::int32_t FindBestIOConfiguration(const IProcessInfo& info, std::int32_t inputs, std::int32_t outputs,
                                     std::int32_t inputBuses, std::int32_t outputBuses) noexcept;

}  // namespace Wexel::Audio::DSP
