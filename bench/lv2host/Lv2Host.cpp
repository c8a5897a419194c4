/*
 * Runs installed LV2 vocoders on a voice and a carrier, so that their speed and behaviour can be
 * set beside our own. Plugins are looked up in one lilv world shared by the process, and an
 * instance connects every port to a buffer of its own and plays the signals block by block.
 * Process renders a whole stream and can time it, while Open hands out a function that plays one
 * block. The harmonic, leak and carrier probes judge the output of Process; the paced comparison
 * runs opened players in the same rounds as our own entries and then reports both.
 */
#include "bench/lv2host/Lv2Host.h"

#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>

#include "testing/DspTestKit.h"

namespace Bench::Lv2 {

namespace {

// One world for the process: loading every bundle's data takes a while.
struct World {
  // Members are initialised in the order they are declared, and the nodes are made from the world,
  // so it has to stay first.
  LilvWorld* world = lilv_world_new();
  LilvNode* audio = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
  LilvNode* control = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
  LilvNode* input = lilv_new_uri(world, LILV_URI_INPUT_PORT);
  World() { lilv_world_load_all(world); }
  // The nodes belong to the world and have to go before it.
  ~World() {
    lilv_node_free(input);
    lilv_node_free(control);
    lilv_node_free(audio);
    lilv_world_free(world);
  }
  // Returns null when no installed plugin has this URI. The plugin belongs to the world, so
  // callers do not free it; only the node made for the lookup is freed here.
  const LilvPlugin* Find(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    return plugin;
  }
};

World& TheWorld() {
  // Built on the first call, which therefore bears the time of loading the bundles; it should not
  // fall inside a timed stretch.
  static World world;
  return world;
}

// An instance with a buffer behind every port; audio buffers hold one block.
class Instance {
 public:
  Instance(const LilvPlugin* plugin, const Anchor& anchor, double rate, int block) : m_block(block) {
    World& w = TheWorld();
    m_instance = lilv_plugin_instantiate(plugin, rate, nullptr);
    // The object stays usable as a failure: Ready reports it and the destructor skips it.
    if (m_instance == nullptr) return;
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    m_buffers.resize(ports);
    for (std::uint32_t i = 0; i < ports; ++i) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
      const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
      const bool isAudio = lilv_port_is_a(plugin, port, w.audio);
      const bool isInput = lilv_port_is_a(plugin, port, w.input);
      std::vector<float>& buffer = m_buffers[i];
      // Ports of other kinds get a zeroed buffer larger than any event header.
      buffer.assign(isAudio ? std::size_t(block) : 1024, 0.0f);
      if (!isAudio && lilv_port_is_a(plugin, port, w.control)) {
        // lilv gives NaN for a port that states no default, and that must not reach the plugin as
        // a control value.
        buffer[0] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
        // The anchor's own settings replace the defaults by port symbol. A symbol that matches no
        // port is passed over without a message.
        for (const auto& [name, value] : anchor.controls)
          if (name == symbol) buffer[0] = value;
      }
      if (isAudio && isInput) {
        // An audio input the anchor does not list keeps its zeros and so stays silent.
        for (const auto& [name, role] : anchor.inputs)
          if (name == symbol) (role == Role::Voice ? m_voicePorts : m_carrierPorts).push_back(i);
      }
      // Only the first audio output is listened to; the others are still connected, as the plugin
      // may write to them.
      if (isAudio && !isInput && m_output < 0) m_output = int(i);
      // The plugin keeps this address and uses it at every run, so the buffer must not be resized
      // afterwards; Block copies into it in place for that reason.
      lilv_instance_connect_port(m_instance, i, buffer.data());
    }
    lilv_instance_activate(m_instance);
  }
  ~Instance() {
    if (m_instance == nullptr) return;
    lilv_instance_deactivate(m_instance);
    lilv_instance_free(m_instance);
  }
  // A copy would free the same lilv instance twice.
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // The missing instance is tested first because it leaves the output and the port lists empty
  // too, and would otherwise be reported as one of those. The reason is left alone on success.
  bool Ready(std::string& reason) const {
    if (m_instance == nullptr)
      reason = "no_instance";
    else if (m_output < 0)
      reason = "no_audio_output";
    else if (m_voicePorts.empty() || m_carrierPorts.empty())
      reason = "inputs_not_found";
    else
      return true;
    return false;
  }

  // Block b of the stream (wrapping around its end) into its place in out, when out is given.
  void Block(const std::vector<float>& voice, const std::vector<float>& carrier, std::size_t b, float* out) {
    // With 96,000 samples and blocks of 256 there are 375 blocks, so block 376 plays block 1, from
    // sample 256. The voice must hold at least one block, or the remainder divides by zero, and
    // the carrier must be as long as the voice for the wrap to suit both. Samples past the last
    // full block are not played.
    const std::size_t blocks = voice.size() / std::size_t(m_block);
    const std::size_t at = (b % blocks) * std::size_t(m_block);
    for (std::uint32_t p : m_voicePorts) std::copy_n(voice.begin() + long(at), m_block, m_buffers[p].begin());
    for (std::uint32_t p : m_carrierPorts)
      std::copy_n(carrier.begin() + long(at), m_block, m_buffers[p].begin());
    lilv_instance_run(m_instance, std::uint32_t(m_block));
    const float* result = m_buffers[std::size_t(m_output)].data();
    Keep(result[0]);
    if (out != nullptr) std::copy_n(result, m_block, out + at);
  }

 private:
  LilvInstance* m_instance = nullptr;
  int m_block;
  int m_output = -1;
  std::vector<std::vector<float>> m_buffers;
  std::vector<std::uint32_t> m_voicePorts, m_carrierPorts;
};

}  // namespace

// The names become part of the bench line names, and the input and control names must equal the
// plugins' port symbols exactly. The list is built once and never changes, so PacedComparison can
// keep pointers to its entries.
const std::vector<Anchor>& Anchors() {
  static const std::vector<Anchor> anchors = {
      // Carrier on the main inputs, the voice on the side-chain.
      {"calf_vocoder_default",
       "http://calf.sourceforge.net/plugins/Vocoder",
       {{"in_l", Role::Carrier},
        {"in_r", Role::Carrier},
        {"sidechain", Role::Voice},
        {"sidechain2", Role::Voice}},
       {}},
      {"calf_vocoder_24_bands_hiq",
       "http://calf.sourceforge.net/plugins/Vocoder",
       {{"in_l", Role::Carrier},
        {"in_r", Role::Carrier},
        {"sidechain", Role::Voice},
        {"sidechain2", Role::Voice}},
       {{"bands", 3.0f}, {"hiq", 1.0f}}},
      {"calf_vocoder_32_bands_hiq",
       "http://calf.sourceforge.net/plugins/Vocoder",
       {{"in_l", Role::Carrier},
        {"in_r", Role::Carrier},
        {"sidechain", Role::Voice},
        {"sidechain2", Role::Voice}},
       {{"bands", 4.0f}, {"hiq", 1.0f}}},
      // "Mod In" at its default, Left: the left input is the modulator; "Quality" on: 16 bands.
      {"mda_vocoder_16_bands",
       "http://drobilla.net/plugins/mda/Vocoder",
       {{"left_in", Role::Voice}, {"right_in", Role::Carrier}},
       {{"quality", 1.0f}}},
      {"lv2vocoder_16_bands",
       "http://home.gna.org/lv2vocoder/1",
       {{"formant", Role::Voice}, {"carrier", Role::Carrier}},
       {{"active", 16.0f}}},
  };
  return anchors;
}

// Says only that the plugin's data was found; instantiating it can still fail, which Process tells
// in its reason.
bool Installed(const Anchor& anchor) { return TheWorld().Find(anchor.uri) != nullptr; }

Run Process(const Anchor& anchor, const std::vector<float>& voice, const std::vector<float>& carrier,
            double rate, int block, bool timed, double minSeconds) {
  Run run;
  const LilvPlugin* plugin = TheWorld().Find(anchor.uri);
  if (plugin == nullptr) {
    run.reason = "not_installed";
    return run;
  }
  const std::size_t blocks = std::min(voice.size(), carrier.size()) / std::size_t(block);
  if (blocks == 0) {
    run.reason = "no_block";
    return run;
  }
  {
    // This instance lives only in this block, so it is gone before the timed one is made, and the
    // timed one starts freshly activated instead of from the state the render left.
    Instance instance(plugin, anchor, rate, block);
    if (!instance.Ready(run.reason)) return run;
    // Sized to the voice, so samples after the last full block stay zero.
    run.output.assign(voice.size(), 0.0f);
    for (std::size_t b = 0; b < blocks; ++b) instance.Block(voice, carrier, b, run.output.data());
  }
  if (timed) {
    Instance instance(plugin, anchor, rate, block);
    // The timer is given the length of a block in seconds: 256 samples at 48 kHz are about 5.3 ms.
    BlockTimer timer(block / rate);
    run.figures = timer.Run(
        blocks, [&](std::size_t b) { instance.Block(voice, carrier, b, nullptr); }, minSeconds);
  }
  run.ok = true;
  return run;
}

// On failure the player has no block function and a reason instead. The voice and the carrier are
// held by reference, so the caller must keep both alive and unmoved as long as the player is used.
Player Open(const Anchor& anchor, const std::vector<float>& voice, const std::vector<float>& carrier,
            double rate, int block) {
  Player player;
  const LilvPlugin* plugin = TheWorld().Find(anchor.uri);
  if (plugin == nullptr) {
    player.reason = "not_installed";
    return player;
  }
  if (std::min(voice.size(), carrier.size()) < std::size_t(block)) {
    player.reason = "no_block";
    return player;
  }
  // Instance cannot be copied but a std::function must be, so copies of the player share one
  // instance and its running state.
  auto instance = std::make_shared<Instance>(plugin, anchor, rate, block);
  if (!instance->Ready(player.reason)) return player;
  player.block = [instance, &voice, &carrier](std::size_t b) { instance->Block(voice, carrier, b, nullptr); };
  return player;
}

// The share of the output's power between 100 Hz and 8 kHz that lies on the carrier's harmonics:
// near 1 when the carrier's pitch comes through, about 3/16 for plain noise. A failed run and a
// silent output both give 0.
double HarmonicShare(const Anchor& anchor, double rate) {
  const auto n = std::size_t(2 * rate);
  // The voice: noise on for 0.3 s, off for 0.2 s; the carrier: a sawtooth on bin 16 of 4096.
  std::vector<float> voice = TestKit::WhiteNoise(n, 7, 0.3);
  for (std::size_t i = 0; i < n; ++i)
    if (std::fmod(double(i) / rate, 0.5) >= 0.3) voice[i] = 0.0f;
  // At 48 kHz this is 187.5 Hz. A period of exactly 256 samples puts every harmonic on a multiple
  // of bin 16, which the bin test below relies on.
  const double f0 = 16.0 * rate / 4096.0;
  const std::vector<float> carrier = TestKit::Sawtooth(f0, rate, n, 0.3);
  const Run run = Process(anchor, voice, carrier, rate, 256);
  if (!run.ok) return 0.0;
  constexpr std::size_t kSize = 4096;
  std::vector<double> power(kSize / 2, 0.0);
  // Starts one window in, to leave out the plugin's onset, and moves on by half a window; the
  // powers of all windows are summed.
  for (std::size_t start = kSize; start + kSize <= n; start += kSize / 2) {
    std::vector<std::complex<double>> x(kSize);
    // The Hann window spreads a tone centred on a bin over that bin and its two neighbours, which
    // is why a distance of 1 counts as on the harmonic.
    for (std::size_t i = 0; i < kSize; ++i)
      x[i] = run.output[start + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kSize)));
    TestKit::Fft(x);
    for (std::size_t k = 0; k < kSize / 2; ++k) power[k] += std::norm(x[k]);
  }
  double onHarmonics = 0.0, total = 0.0;
  for (std::size_t k = std::size_t(100.0 * kSize / rate); k < std::size_t(8000.0 * kSize / rate); ++k) {
    // The distance to the nearest multiple of 16: bin 31 gives min(15, 1) = 1 and counts, bin 24
    // gives 8 and does not.
    const std::size_t fromHarmonic = std::min(k % 16, 16 - k % 16);
    total += power[k];
    if (fromHarmonic <= 1) onHarmonics += power[k];
  }
  return total > 0.0 ? onHarmonics / total : 0.0;
}

// The output's level against the voice's when the carrier is silent; the lower, the less of the
// voice gets through by itself. A run that fails gives 0 dB.
double VoiceLeakDb(const Anchor& anchor, double rate) {
  const auto n = std::size_t(2 * rate);
  const std::vector<float> voice = TestKit::WhiteNoise(n, 3, 0.3), silence(n, 0.0f);
  const Run run = Process(anchor, voice, silence, rate, 256);
  if (!run.ok) return 0.0;
  return TestKit::ToDb(TestKit::Rms(run.output.data(), n) / TestKit::Rms(voice.data(), n));
}

double CarrierAloneDb(const Anchor& anchor, double rate) {
  const auto n = std::size_t(2 * rate);
  const std::vector<float> voice = TestKit::WhiteNoise(n, 5, 0.3), silence(n, 0.0f);
  // The least of three fresh instances (a level that is not a number counts as none): MDA's
  // first instance in a process sometimes puts out NaN whatever its inputs, from state its
  // activation leaves as it found it.
  double least = 1e300;
  for (int k = 0; k < 3; ++k) {
    // The noise goes in as the carrier here, although its variable is called voice.
    const Run run = Process(anchor, silence, voice, rate, 256);
    if (!run.ok) return 0.0;
    const double level = TestKit::Rms(run.output.data(), n) / TestKit::Rms(voice.data(), n);
    if (!std::isnan(level)) least = std::min(least, level);
  }
  // Exact silence has no finite level in decibels, so -300 stands for it. If no run gave a number,
  // least is still 1e300 and the result is a huge level, not a silent one.
  return least > 0.0 ? TestKit::ToDb(least) : -300.0;
}

// The numbers in ours are entries the caller has already added to rounds; the anchors are added
// here, so they run in the same rounds and the shares compare like with like.
void PacedComparison(PacedRounds& rounds, const std::vector<int>& ours, const std::string& prefix,
                     const std::string& suffix, const std::vector<float>& voice,
                     const std::vector<float>& carrier, double rate, int block, int roundCount,
                     std::size_t blocks) {
  auto lineName = [&](const std::string& name) { return prefix + "paced_" + name + suffix; };
  // Opening the plugins and running the rounds takes long, so nothing starts unless a line is
  // wanted. One wanted line is enough to run them all, since each of our lines needs every
  // anchor's figures.
  bool any = false;
  for (int s : ours) any = any || Selected(lineName(rounds.Name(s)));
  for (const Anchor& anchor : Anchors()) any = any || Selected(lineName("anchor_" + anchor.name));
  if (!any) return;
  std::vector<Player> players;  // kept alive through the rounds
  std::vector<std::pair<int, const Anchor*>> anchors;
  for (const Anchor& anchor : Anchors()) {
    Player player = Open(anchor, voice, carrier, rate, block);
    // An anchor that cannot be opened gets a line with its reason, and the comparison goes on with
    // the rest.
    if (!player.block) {
      std::printf("BENCH name=%s skipped=1 reason=%s\n", lineName("anchor_" + anchor.name).c_str(),
                  player.reason.c_str());
      continue;
    }
    anchors.emplace_back(rounds.Add(anchor.name, player.block), &anchor);
    players.push_back(std::move(player));
  }
  rounds.Run(roundCount, blocks, block / rate);
  auto figures = [&](Line& line, int s) {
    line.Add("block", double(block))
        .Add("rounds", double(roundCount))
        .Add("rtf_b2b", rounds.BackToBack(s))
        .Add("rtf_paced", rounds.Paced(s))
        .Add("paced_factor", rounds.Factor(s))
        .Add("rtf_cold", rounds.Cold(s))
        .Add("cold_factor", rounds.ColdFactor(s))
        .Add("touched_kb_per_block", rounds.TouchedKbPerBlock(s));
  };
  for (int s : ours) {
    Line line(lineName(rounds.Name(s)));
    figures(line, s);
    for (const auto& [a, anchor] : anchors) {
      const std::string key = "_" + anchor->name;
      line.Add(("share_b2b" + key).c_str(), rounds.ShareBackToBack(s, a))
          .Add(("share_paced" + key).c_str(), rounds.SharePaced(s, a))
          .Add(("factor_over" + key).c_str(), rounds.FactorOver(s, a));
    }
  }
  for (const auto& [a, anchor] : anchors) {
    Line line(lineName("anchor_" + anchor->name));
    figures(line, a);
    // Probed after the rounds, so its extra instances do not disturb the timing. A carrier that
    // comes out louder than kSilentDb without any voice gives wired 0.
    const double probe = CarrierAloneDb(*anchor, rate);
    line.Add("carrier_alone_db", probe).Add("wired", probe <= kSilentDb ? 1.0 : 0.0);
  }
}

}  // namespace Bench::Lv2
