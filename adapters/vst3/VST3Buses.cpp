/*
 * Translates between the filter's input/output configurations and the bus records and speaker
 * arrangements of VST3. Bus and channel counts of a configuration come from a few small queries,
 * and both the description of the records and the negotiation build on them. A negotiation
 * measures how far each configuration exceeds the request, picks the closest one that is large
 * enough, rewrites the records from it and then lays the host's arrangements over them. The record
 * vectors are never resized here, so the caller must size them beforehand.
 */
#include "adapters/vst3/VST3Buses.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "adapters/vst3/VST3Text.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Wexel::Audio::DSP::IIOConfiguration;
using Wexel::Audio::DSP::IProcessInfo;

int ChannelCountOfArrangement(SpeakerArrangement arrangement) noexcept {
  // An arrangement has one bit per speaker, so stereo (0x3) counts as 2.
  return std::popcount(static_cast<std::uint64_t>(arrangement));
}

namespace {

const Wexel::Audio::DSP::IBusInfos& ListedBuses(const IIOConfiguration& configuration, EBusSide side) {
  return side == kInputSide ? configuration.GetInputBuses() : configuration.GetOutputBuses();
}

}  // namespace

int ConfigurationBusCount(const IIOConfiguration& configuration, EBusSide side) noexcept {
  return side == kInputSide ? Wexel::Audio::DSP::ConnectedInputsCount(configuration)
                            : Wexel::Audio::DSP::ConnectedOutputsCount(configuration);
}

int ConfigurationBusChannels(const IIOConfiguration& configuration, EBusSide side, int bus) noexcept {
  const auto& buses = ListedBuses(configuration, side);
  // Once a side lists buses, the list alone decides, and an index outside it has no channels.
  if (buses.GetCount() > 0)
    return bus >= 0 && bus < buses.GetCount() ? buses.GetAt(bus).GetChannelCount() : 0;
  if (bus != 0 || ConfigurationBusCount(configuration, side) == 0) return 0;
  std::int32_t inputs = 0, outputs = 0;
  // Both sides are resolved together even though one is returned, because the main counts are made
  // consistent as a pair.
  Wexel::Audio::DSP::ResolveMainChannelCounts(configuration, inputs, outputs);
  return side == kInputSide ? inputs : outputs;
}

int ConfigurationChannels(const IIOConfiguration& configuration, EBusSide side) noexcept {
  int total = 0;
  for (int bus = 0; bus < ConfigurationBusCount(configuration, side); ++bus)
    total += ConfigurationBusChannels(configuration, side, bus);
  return total;
}

int BusRecordCount(const IProcessInfo& info, EBusSide side) noexcept {
  int most = 0;
  for (int k = 0; k < Wexel::Audio::DSP::GetIOConfigurationsCount(info); ++k)
    if (const auto* configuration = Wexel::Audio::DSP::GetIOConfigurationAt(info, k))
      most = std::max(most, ConfigurationBusCount(*configuration, side));
  // A side without buses still gets one record, which DescribeSide then fills as an unused bus.
  return std::max(most, 1);
}

namespace {

void DescribeSide(const IIOConfiguration& configuration, EBusSide side, CBusRecords& records,
                  int unusedChannels) {
  const auto& listed = ListedBuses(configuration, side);
  const int used = ConfigurationBusCount(configuration, side);
  // Every record is rewritten, including those beyond the configuration's buses, so nothing of a
  // previously described configuration remains except the active flag.
  for (int i = 0; i < int(records.size()); ++i) {
    CBusRecord& record = records[std::size_t(i)];
    BusInfo& info = record.info;
    info.mediaType = kAudio;
    info.direction = side == kInputSide ? kInput : kOutput;
    info.busType = i == 0 ? kMain : kAux;
    if (i < used) {
      info.channelCount = ConfigurationBusChannels(configuration, side, i);
      // A configuration can have a bus without listing one, so the index is checked against the
      // list before the name is read. A null or empty name becomes "Main".
      const char* name = i < listed.GetCount() ? listed.GetAt(i).GetName() : nullptr;
      CopyUtf8ToUtf16(name && *name ? name : "Main", info.name);
      info.flags = BusInfo::kDefaultActive;
    } else {
      // A bus the configuration lacks still needs a plausible width: two channels, or for the
      // first bus the width passed in.
      info.channelCount = i == 0 && unusedChannels > 0 ? unusedChannels : 2;
      CopyUtf8ToUtf16("Unused", info.name);
      info.flags = 0;
    }
    record.arrangement = ArrangementOfChannelCount(info.channelCount);
  }
}

// The candidate's distances from the request; smaller is better.
struct CFit {
  int dIn, dOut, eIn, eOut, mIn, mOut;
};

// One member smaller and the other not larger.
bool Better(int a1, int a2, int b1, int b2) { return (a1 < b1 && a2 <= b2) || (a2 < b2 && a1 <= b1); }

// Compares in three levels: main channel excess, then extra buses, then channel differences on the
// other buses. A lower level counts only when the higher one is equal. Within a level neither side
// may win: excesses of (0, 2) and (1, 1) are not better than each other, and the later levels are
// then not looked at.
bool BetterFit(const CFit& a, const CFit& b) {
  if (a.dIn != b.dIn || a.dOut != b.dOut) return Better(a.dIn, a.dOut, b.dIn, b.dOut);
  if (a.eIn != b.eIn || a.eOut != b.eOut) return Better(a.eIn, a.eOut, b.eIn, b.eOut);
  return Better(a.mIn, a.mOut, b.mIn, b.mOut);
}

int ActiveBusCount(const SpeakerArrangement* arrangements, int count) {
  // Only trailing empty arrangements are dropped. {stereo, 0, mono, 0} gives 3, because the empty
  // bus in the middle still holds its position.
  for (int i = count; i > 0; --i)
    if (arrangements[i - 1] != 0) return i;
  return 0;
}

int Mismatch(const IIOConfiguration& configuration, EBusSide side, const SpeakerArrangement* requested,
             int active) {
  int sum = 0;
  // Only buses present on both sides are compared. The loop starts at 1 because bus 0 is already
  // measured by dIn and dOut.
  const int last = std::min(active, ConfigurationBusCount(configuration, side));
  for (int bus = 1; bus < last; ++bus)
    sum += std::abs(ConfigurationBusChannels(configuration, side, bus) -
                    ChannelCountOfArrangement(requested[bus]));
  return sum;
}

CFit FitOf(const IIOConfiguration& configuration, const SpeakerArrangement* inputs, int activeIn,
           const SpeakerArrangement* outputs, int activeOut) {
  std::int32_t in0 = ConfigurationBusChannels(configuration, kInputSide, 0);
  std::int32_t out0 = ConfigurationBusChannels(configuration, kOutputSide, 0);
  Wexel::Audio::DSP::ResolveChannelCountPair(in0, out0);
  CFit fit;
  // These are configuration minus request, so a negative value means that the configuration is too
  // small. A request for 2 channels against a bus of 6 gives 4.
  fit.dIn = in0 - (activeIn > 0 ? ChannelCountOfArrangement(inputs[0]) : 0);
  fit.dOut = out0 - (activeOut > 0 ? ChannelCountOfArrangement(outputs[0]) : 0);
  fit.eIn = ConfigurationBusCount(configuration, kInputSide) - activeIn;
  fit.eOut = ConfigurationBusCount(configuration, kOutputSide) - activeOut;
  fit.mIn = Mismatch(configuration, kInputSide, inputs, activeIn);
  fit.mOut = Mismatch(configuration, kOutputSide, outputs, activeOut);
  return fit;
}

void ApplyRequest(const SpeakerArrangement* requested, int count, CBusRecords& records, bool exact) {
  for (int i = 0; i < count && i < int(records.size()); ++i) {
    CBusRecord& record = records[std::size_t(i)];
    const int channels = ChannelCountOfArrangement(requested[i]);
    // An exact match takes over the host's arrangement and its width. Otherwise the record keeps
    // the configuration's width, and the host's choice of speakers is used only if it has the same
    // number of channels.
    if (exact) {
      record.info.channelCount = channels;
      record.arrangement = requested[i];
    } else if (record.info.channelCount == channels) {
      record.arrangement = requested[i];
    }
  }
}

}  // namespace

void DescribeBuses(const IIOConfiguration& configuration, CBusRecords& inputs, CBusRecords& outputs) {
  // The inputs go first because an unused main output borrows the width of the first input record:
  // with 6 input channels and no outputs it shows 6.
  DescribeSide(configuration, kInputSide, inputs, 0);
  const int inputChannels = inputs.empty() ? 0 : inputs[0].info.channelCount;
  DescribeSide(configuration, kOutputSide, outputs, inputChannels);
}

CNegotiation NegotiateBuses(const IProcessInfo& info, const SpeakerArrangement* inputs, int inputCount,
                            const SpeakerArrangement* outputs, int outputCount, CBusRecords& inputRecords,
                            CBusRecords& outputRecords) {
  CNegotiation result;
  if (inputCount < 0 || outputCount < 0 || (inputCount > 0 && !inputs) || (outputCount > 0 && !outputs))
    return result;
  // For a zero count the array may be null; the loop in ActiveBusCount then never reads it.
  const int activeIn = ActiveBusCount(inputs, inputCount);
  const int activeOut = ActiveBusCount(outputs, outputCount);
  int chosen = -1;
  CFit best{};
  const int candidates = Wexel::Audio::DSP::GetIOConfigurationsCount(info);
  for (int k = 0; k < candidates; ++k) {
    const IIOConfiguration* configuration = Wexel::Audio::DSP::GetIOConfigurationAt(info, k);
    if (!configuration) continue;
    const CFit fit = FitOf(*configuration, inputs, activeIn, outputs, activeOut);
    // A configuration with fewer main channels or fewer buses than requested cannot hold the
    // request.
    if (fit.dIn < 0 || fit.dOut < 0 || fit.eIn < 0 || fit.eOut < 0) continue;
    // Ties and undecided comparisons keep the earlier candidate, so the order of the
    // configurations matters.
    if (chosen < 0 || BetterFit(fit, best)) {
      chosen = k;
      best = fit;
    }
  }
  if (chosen < 0) return result;

  // Extra buses do not spoil an exact match when the host uses fewer buses than there are records.
  // With a main and a side bus, two records and a request for the main bus alone, the excess of 1
  // counts as 0.
  const int eIn = best.eIn > 0 && activeIn != int(inputRecords.size()) ? 0 : best.eIn;
  const int eOut = best.eOut > 0 && activeOut != int(outputRecords.size()) ? 0 : best.eOut;
  result.accepted = true;
  result.exact = best.dIn == 0 && best.dOut == 0 && best.mIn == 0 && best.mOut == 0 && eIn == 0 && eOut == 0;
  // With an empty list the chosen candidate is the main configuration, which has no listed index.
  result.configuration = info.GetIOConfigurations().GetCount() == 0 ? -1 : chosen;
  // The description must come before the requests, since it overwrites the width and arrangement
  // of every record.
  DescribeBuses(*Wexel::Audio::DSP::GetIOConfigurationAt(info, chosen), inputRecords, outputRecords);
  // Passes the full count, not the active one, so in an exact match a trailing empty arrangement
  // sets its record to zero channels.
  ApplyRequest(inputs, inputCount, inputRecords, result.exact);
  ApplyRequest(outputs, outputCount, outputRecords, result.exact);
  return result;
}

int ActiveChannelCount(const IIOConfiguration& configuration, EBusSide side,
                       const CBusRecords& records) noexcept {
  const int buses = std::min(int(records.size()), ConfigurationBusCount(configuration, side));
  int last = 0;
  // An active bus with zero channels does not count as the last one. If no bus qualifies, last
  // stays 0 and the first bus is still used.
  for (int bus = 0; bus < buses; ++bus)
    if (records[std::size_t(bus)].active && records[std::size_t(bus)].info.channelCount != 0) last = bus;
  int total = 0;
  // Buses before the last count in full even when inactive. With widths 2, 2 and 1 and only bus 1
  // active, the result is 2 + 2 = 4.
  for (int bus = 0; bus < last; ++bus) total += ConfigurationBusChannels(configuration, side, bus);
  // Without buses there may be no record to read at index last.
  if (buses == 0) return total;
  return total + std::min(records[std::size_t(last)].info.channelCount,
                          ConfigurationBusChannels(configuration, side, last));
}

}  // namespace WexelExt::VST3Plugin
