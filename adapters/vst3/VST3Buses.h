// The audio buses a VST3 host sees, derived from the filter's input/output
// configurations, and the negotiation that turns the host's speaker arrangements into
// one of those configurations.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/dsp/IOConfiguration.h"
#include "platform/vst3/SpeakerArrangements.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace WexelExt::VST3Plugin {

struct CBusRecord {
  Steinberg::Vst::BusInfo info{};
  Steinberg::Vst::SpeakerArrangement arrangement = 0;
  bool active = false;
};
using CBusRecords = std::vector<CBusRecord>;

enum EBusSide { kInputSide = 0, kOutputSide = 1 };

using Wexel::Vst3::ArrangementOfChannelCount;
int ChannelCountOfArrangement(Steinberg::Vst::SpeakerArrangement arrangement) noexcept;

// Buses of one side of a configuration: its listed buses, or 1 when it has channels and
// no buses.
int ConfigurationBusCount(const Wexel::Audio::DSP::IIOConfiguration& configuration, EBusSide side) noexcept;
// Channels of bus `bus`; a configuration without buses has its main pair (made consistent)
// on bus 0; 0 beyond the last bus.
int ConfigurationBusChannels(const Wexel::Audio::DSP::IIOConfiguration& configuration, EBusSide side,
                             int bus) noexcept;
// All channels of one side.
int ConfigurationChannels(const Wexel::Audio::DSP::IIOConfiguration& configuration, EBusSide side) noexcept;

// How many records each side gets: the most buses of any configuration, at least 1.
int BusRecordCount(const Wexel::Audio::DSP::IProcessInfo& info, EBusSide side) noexcept;

// Fills the records from a configuration; the active flags are kept.
void DescribeBuses(const Wexel::Audio::DSP::IIOConfiguration& configuration, CBusRecords& inputs,
                   CBusRecords& outputs);

struct CNegotiation {
  bool accepted = false;   // some configuration can hold the request
  bool exact = false;      // and holds it exactly
  int configuration = -1;  // the listed index chosen, -1 for the main configuration
};

// Chooses the configuration for the host's arrangements and updates the records as the
// host asked (exactly) or as far as they agree (otherwise). Nothing changes when no
// configuration is acceptable.
CNegotiation NegotiateBuses(const Wexel::Audio::DSP::IProcessInfo& info,
                            const Steinberg::Vst::SpeakerArrangement* inputs, int inputCount,
                            const Steinberg::Vst::SpeakerArrangement* outputs, int outputCount,
                            CBusRecords& inputRecords, CBusRecords& outputRecords);

// Channels the filter should use on one side: every channel of the buses before the
// last active bus, plus that bus's channels as far as the record and the configuration
// both have them.
int ActiveChannelCount(const Wexel::Audio::DSP::IIOConfiguration& configuration, EBusSide side,
                       const CBusRecords& records) noexcept;

}  // namespace WexelExt::VST3Plugin
