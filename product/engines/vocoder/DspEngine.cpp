/*
 * Sets up and tears down the engine that Process in DspEngineProcess.cpp runs. Create checks its
 * arguments and calls Build, which settles the working rate and the decimation factor first,
 * because the buffers, converters, filters and delays after them are sized from both. Build sets
 * m_ready last; Process returns 1 without it or without both kernel channels. The audio thread
 * must not allocate, so the sizes chosen here bound what it can use.
 */
#include "product/engines/vocoder/DspEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qor::Engines {

const std::array<float, kEqBands> kEqFrequencies = {32.0f,   64.0f,   125.0f,  250.0f,  500.0f,
                                                    1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f};
const std::array<float, kEqBands> kEqOffsetsDb = {3.0f, 2.0f,  1.0f, 0.0f, 0.0f,
                                                  0.0f, 1.25f, 1.5f, 2.0f, 2.5f};

namespace {

constexpr float kHighestRate = 768000.0f;

bool IsHostRate(double rate) noexcept { return rate >= 44000.0 && rate <= 50000.0; }

// The quotient is cut to a whole number: 96000 / 44100 = 2.18 gives 2, and 192000 gives 4. A
// factor of 1 means that the kernels run directly on the host-rate bank.
int AnalysisFactor(double rate) noexcept {
  if (IsHostRate(rate)) return 1;
  return std::max(1, static_cast<int>(static_cast<float>(rate / 44100.0)));
}

}  // namespace

// The kernel counts its latency in analysis samples, so it is multiplied by the factor to give
// host samples; the converters' delay is added twice, for the way down and the way up.
int DspEngine::KernelLatency(double sampleRate) noexcept {
  const double rate = std::isfinite(sampleRate) && sampleRate >= 44100.0 ? sampleRate : 44100.0;
  const int factor = AnalysisFactor(rate);
  if (factor < 2) return KernelGetLatency();
  return KernelGetLatency() * factor + 2 * FixedRatioDelay(factor);
}

std::unique_ptr<DspEngine> DspEngine::Create(float sampleRate, int maxBlockSize) noexcept {
  // A NaN rate passes this test, since comparisons with NaN are false, and Build then replaces it
  // with 44100.
  if (sampleRate > kHighestRate) return nullptr;
  const int maxBlock = maxBlockSize > 0 ? std::min(maxBlockSize, kDspEngineLargestBlock) : 8192;
  std::unique_ptr<DspEngine> engine(new (std::nothrow) DspEngine);
  if (engine == nullptr) return nullptr;
  try {
    // When an allocation throws here, the unique_ptr destroys a half-built engine, so the
    // destructor can meet channels and a reverb that are still null.
    engine->Build(sampleRate, maxBlock);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return engine;
}

void DspEngine::Build(float givenRate, int maxBlock) {
  m_maxBlock = maxBlock;
  m_sampleRate = std::isfinite(givenRate) && givenRate >= 44100.0f ? givenRate : 44100.0;
  m_factor = AnalysisFactor(m_sampleRate);
  // The graph and the gain smoothers keep a low rate as given: 22050 stays 22050 here while
  // m_sampleRate becomes 44100.
  const double graphRate = std::isfinite(givenRate) && givenRate > 0.0f ? givenRate : m_sampleRate;

  for (EqSection& s : m_equaliser) s = EqSection{};

  const std::size_t hostSize = static_cast<std::size_t>(maxBlock) + 128;
  for (auto& b : m_hostBank) b.assign(hostSize, 0.0f);
  m_hostBankCapacity = maxBlock;
  if (m_factor >= 2) {
    const int analysisBlock = maxBlock / m_factor + 2;
    for (auto& b : m_analysisBank) b.assign(static_cast<std::size_t>(analysisBlock) + 128, 0.0f);
    m_analysisBankCapacity = analysisBlock;
    for (auto& d : m_downConverters) FixedRatioDecimatorPrepare(d, m_factor);
    for (auto& u : m_upConverters) FixedRatioInterpolatorPrepare(u, m_factor);
    for (auto& f : m_upFifo) f.assign(static_cast<std::size_t>(maxBlock + 2 * m_factor), 0.0f);
    // ClearVocoderPath restores this same count; the two must stay equal.
    m_upFifoCount = m_factor - 1;
  }
  m_chorusPhase = 0.0f;

  for (RoomDelayLine& line : m_chorusLines) RoomDelayLineInitChorus(line);
  m_reverb = ReverbUnitCreate(static_cast<float>(m_sampleRate));
  for (LatencyDelay& d : m_latencyDelays) LatencyDelayCreate(d, m_sampleRate);
  for (int b = 0; b < kEqBands; ++b) {
    for (int side = 0; side < 2; ++side) {
      // Right-side bands follow the ten left ones, so the right 2000 Hz band (b = 6) is at index
      // 16.
      EqSectionSetPeaking(m_equaliser[static_cast<std::size_t>(side * kEqBands + b)],
                          static_cast<float>(m_sampleRate), kEqFrequencies[static_cast<std::size_t>(b)],
                          kEqOffsetsDb[static_cast<std::size_t>(b)], 1.0f);
    }
  }
  m_eqGains.fill(0.0f);
  m_eqGainsSet = true;  // the coefficients above are those of flat user gains

  m_channels[0] = KernelChannelCreate();
  // The two run one after the other on the audio thread: one work memory serves both.
  m_channels[1] = m_channels[0] ? KernelChannelCreate(m_channels[0].get()) : nullptr;
  m_channelCount = m_channels[0] && m_channels[1] ? 2 : 0;

  for (GainSmoother& s : m_gainSmoothers) GainSmootherInit(s, graphRate, 30.0);

  m_graphSpec.sampleRate = graphRate;
  m_graphSpec.numChannels = 2;
  m_graphSpec.maxBlockSize = static_cast<std::uint64_t>(maxBlock);
  m_graph.Prepare(m_graphSpec, {});
  m_graphPristine = true;
  // Must follow Prepare, which fixes the graph's latency; LatencyFor can then answer before the
  // first block.
  ReadGraphLatency();
  const std::size_t blockSize = static_cast<std::size_t>(std::max(maxBlock, 2048));
  for (Core::Block* block : {&m_carrierBlock, &m_modulatorBlock}) {
    block->assign(2, Core::Channel{});
    for (Core::Channel& c : *block) {
      c.reserve(blockSize);
      c.assign(2048, 0.0f);
    }
  }
  for (auto& buffer : m_graph.GetParameterValues()) buffer.resize(1, 0.0f);
  m_graph.ParametersChanged();
  m_ready = true;
}

DspEngine::~DspEngine() {
  m_ready = false;
  for (auto& channel : m_channels) KernelChannelDestroy(channel);
  m_channelCount = 0;
  RoomDelayLineRelease(m_chorusLines[1]);
  RoomDelayLineRelease(m_chorusLines[0]);
  ReverbUnitDestroy(m_reverb);
}

}  // namespace Qor::Engines
