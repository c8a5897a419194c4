/*
 * Fills the process info with a default configuration and then with each new one the plug-in
 * accepts when candidate arrangements are tried on it. The default is read first, because probing
 * changes the plug-in's arrangements and leaves the last tried one set. An accepted candidate goes
 * straight to the code that reads the bus descriptions back and adds configurations not yet in the
 * list. The list and m_records grow in step, so one index serves both.
 */
#include "plugin-host/vst3/VST3BusConfigurations.h"

#include <string>

#include "platform/vst3/SpeakerArrangements.h"
#include "plugin-host/vst3/VST3HostText.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Arrangements = std::vector<SpeakerArrangement>;

namespace {

// Order counts: the same buses in another order compare as different, and so does a changed name
// alone.
bool SameBuses(const DSP::IBusInfos& a, const DSP::IBusInfos& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i) {
    const DSP::IBusInfo& x = a.GetAt(i);
    const DSP::IBusInfo& y = b.GetAt(i);
    if (x.GetChannelCount() != y.GetChannelCount() || x.GetFirstChannel() != y.GetFirstChannel() ||
        std::string(x.GetName()) != y.GetName())
      return false;
  }
  return true;
}

// Speaker arrangements are not compared, so two that yield the same buses and channel counts are
// one configuration, and the record of the first one found is kept.
bool SameConfiguration(const DSP::IIOConfiguration& a, const DSP::IIOConfiguration& b) {
  return a.GetInputs().GetCount() == b.GetInputs().GetCount() &&
         a.GetOutputs().GetCount() == b.GetOutputs().GetCount() &&
         SameBuses(a.GetInputBuses(), b.GetInputBuses()) && SameBuses(a.GetOutputBuses(), b.GetOutputBuses());
}

}  // namespace

void CVST3BusConfigurations::Build(IComponent& component, IAudioProcessor& processor) {
  m_component = &component;
  m_processor = &processor;
  // Both are emptied together, so that another Build starts with matching indexes.
  m_records.clear();
  m_info.GetConfigurationList().SetCount(0);
  m_inputs = component.getBusCount(kAudio, kInput);
  m_outputs = component.getBusCount(kAudio, kOutput);
  m_eventInputs = component.getBusCount(kEvent, kInput);
  m_eventOutputs = component.getBusCount(kEvent, kOutput);
  AddDefault();
  Probe();
  auto& list = m_info.GetConfigurationList();
  list.GetStorage().Resize(list.GetCount(), true);
  // Index 0 is the entry AddDefault made before any probe.
  m_info.SetDefaultIOConfigurationIndex(0);
  m_info.SizeToWidestConfiguration();
  m_info.AdoptWidestBuses();
}

void CVST3BusConfigurations::AddDefault() {
  CArrangementRecord record;
  // Indexed by direction, as kInput is 0 and kOutput is 1. The -1 turns into a count of 0 buses
  // below when none is active.
  std::int32_t lastActive[2] = {-1, -1};
  for (BusDirection direction : {kInput, kOutput}) {
    const std::int32_t count = direction == kInput ? m_inputs : m_outputs;
    for (std::int32_t i = 0; i < count; ++i) {
      BusInfo info{};
      SpeakerArrangement arrangement = 0;
      bool active = false;
      if (m_component->getBusInfo(kAudio, direction, i, info) == kResultOk) {
        // A plug-in that does not tell its arrangement gets the one that goes with the bus's
        // channel count.
        if (m_processor->getBusArrangement(direction, i, arrangement) != kResultOk)
          arrangement = Vst3::ArrangementOfChannelCount(info.channelCount);
        active = (info.flags & BusInfo::kDefaultActive) != 0;
      }
      if (active) lastActive[direction] = i;
      // A bus whose description fails still gets an entry, inactive and with arrangement 0, so
      // that positions in the record stay bus numbers.
      record.active.push_back(active ? 1 : 0);
      record.arrangements.push_back(arrangement);
    }
  }
  auto& list = m_info.GetConfigurationList();
  list.SetCount(1);
  // The configuration reaches to the last active bus: with input buses 0 and 2 active it lists
  // three inputs, while the record keeps bus 1 inactive.
  list.GetStorage()[0] = MakeConfiguration(lastActive[kInput] + 1, lastActive[kOutput] + 1);
  m_records.push_back(std::move(record));
}

// The variable positions are the main input, the auxiliary inputs together, the main output
// and the auxiliary outputs together; each takes 1 to 8 channels.
void CVST3BusConfigurations::Probe() {
  // Each position multiplies the candidates by 8: one input and one output bus give 64, all four
  // positions 4096, and no audio bus at all still gives one.
  const int positions = (m_inputs >= 1) + (m_inputs >= 2) + (m_outputs >= 1) + (m_outputs >= 2);
  std::int32_t candidates = 1;
  for (int p = 0; p < positions; ++p) candidates *= 8;
  Arrangements inputs(static_cast<std::size_t>(m_inputs));
  Arrangements outputs(static_cast<std::size_t>(m_outputs));
  for (std::int32_t k = 0; k < candidates; ++k) {
    // The candidate number is read as base-8 digits, lowest first, each digit plus one being a
    // channel count. With one input and one output bus, k = 10 gives 3 channels in (10 % 8 + 1)
    // and 2 out (1 % 8 + 1). A digit is drawn just for positions that exist, in the order used to
    // count them.
    std::int32_t digits = k;
    auto next = [&digits] {
      const SpeakerArrangement arrangement = Vst3::ArrangementOfChannelCount(digits % 8 + 1);
      digits /= 8;
      return arrangement;
    };
    Arrangements probedIn(inputs.size()), probedOut(outputs.size());
    if (m_inputs >= 1) probedIn[0] = next();
    if (m_inputs >= 2) {
      const SpeakerArrangement aux = next();
      for (std::size_t i = 1; i < probedIn.size(); ++i) probedIn[i] = aux;
    }
    if (m_outputs >= 1) probedOut[0] = next();
    if (m_outputs >= 2) {
      const SpeakerArrangement aux = next();
      for (std::size_t i = 1; i < probedOut.size(); ++i) probedOut[i] = aux;
    }
    // l and m are how many leading buses keep their arrangement; the rest are offered as empty.
    // Counting starts at 1 where there are buses, so the main one is never emptied, and at 0 where
    // there are none, so the loop still runs once.
    for (std::int32_t l = m_inputs ? 1 : 0; l <= m_inputs; ++l) {
      for (std::int32_t m = m_outputs ? 1 : 0; m <= m_outputs; ++m) {
        for (std::int32_t i = 0; i < m_inputs; ++i)
          inputs[std::size_t(i)] = i < l ? probedIn[std::size_t(i)] : 0;
        for (std::int32_t j = 0; j < m_outputs; ++j)
          outputs[std::size_t(j)] = j < m ? probedOut[std::size_t(j)] : 0;
        // The configurations must be made before the next candidate is set, since their channel
        // counts are read from the plug-in as it stands now.
        if (m_processor->setBusArrangements(inputs.data(), m_inputs, outputs.data(), m_outputs) == kResultOk)
          AddConfigurations(inputs, outputs, l, m);
      }
    }
  }
}

// One accepted arrangement gives a configuration for each number of leading active buses: 2 inputs
// and 1 output give 1 in, 1 out and 2 in, 1 out.
void CVST3BusConfigurations::AddConfigurations(const Arrangements& inputs, const Arrangements& outputs,
                                               std::int32_t activeInputs, std::int32_t activeOutputs) {
  auto& list = m_info.GetConfigurationList();
  for (std::int32_t i = activeInputs ? 1 : 0; i <= activeInputs; ++i) {
    for (std::int32_t j = activeOutputs ? 1 : 0; j <= activeOutputs; ++j) {
      DSP::CIOConfiguration configuration = MakeConfiguration(i, j);
      bool known = false;
      for (int c = 0; c < list.GetCount() && !known; ++c)
        known = SameConfiguration(list.GetAt(c), configuration);
      if (known) continue;
      CArrangementRecord record;
      for (std::int32_t k = 0; k < m_inputs; ++k) {
        // A bus from i up to activeInputs is switched off but keeps its arrangement, so the record
        // holds the full set the plug-in accepted.
        record.active.push_back(k < i ? 1 : 0);
        record.arrangements.push_back(k < activeInputs ? inputs[std::size_t(k)] : 0);
      }
      for (std::int32_t k = 0; k < m_outputs; ++k) {
        record.active.push_back(k < j ? 1 : 0);
        record.arrangements.push_back(k < activeOutputs ? outputs[std::size_t(k)] : 0);
      }
      const int at = list.GetCount();
      list.SetCount(at + 1);
      list.GetStorage()[at] = configuration;
      m_records.push_back(std::move(record));
    }
  }
}

// First channels run on from bus to bus within a direction: buses of 2 and 1 channels start at 0
// and 2 and make 3 in total.
DSP::CIOConfiguration CVST3BusConfigurations::MakeConfiguration(std::int32_t inputBuses,
                                                                std::int32_t outputBuses) {
  std::vector<DSP::CBusInfo> buses[2];
  std::int32_t channels[2] = {0, 0};
  for (BusDirection direction : {kInput, kOutput}) {
    const std::int32_t count = direction == kInput ? inputBuses : outputBuses;
    for (std::int32_t i = 0; i < count; ++i) {
      BusInfo info{};
      // A failed call may have filled part of the description; cleared, the bus counts as nameless
      // with no channels and the later ones keep their numbers.
      if (m_component->getBusInfo(kAudio, direction, i, info) != kResultOk) info = BusInfo{};
      buses[direction].emplace_back(ToUtf8(info.name, 128).c_str(), info.channelCount, channels[direction]);
      channels[direction] += info.channelCount;
    }
  }
  return DSP::CIOConfiguration(channels[kInput], channels[kOutput], nullptr, nullptr, nullptr,
                               std::int32_t(buses[kInput].size()), std::int32_t(buses[kOutput].size()),
                               buses[kInput].data(), buses[kOutput].data());
}

}  // namespace Wexel::Audio::VST3Host
