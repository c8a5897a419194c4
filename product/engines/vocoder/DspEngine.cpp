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

int AnalysisFactor(double rate) noexcept {
  if (IsHostRate(rate)) return 1;
  return std::max(1, static_cast<int>(static_cast<float>(rate / 44100.0)));
}

void Build(DspEngine& e, float givenRate, int maxBlock) {
  e.maxBlock = maxBlock;
  e.sampleRate = std::isfinite(givenRate) && givenRate >= 44100.0f ? givenRate : 44100.0;
  e.factor = AnalysisFactor(e.sampleRate);
  const double graphRate = std::isfinite(givenRate) && givenRate > 0.0f ? givenRate : e.sampleRate;

  for (EqSection& s : e.equaliser) {
    s = EqSection{};
    s.outputGain = 1.0;
    s.coefficientsSet = false;
  }

  const std::size_t hostSize = static_cast<std::size_t>(maxBlock) + 128;
  for (auto& b : e.hostBank) b.assign(hostSize, 0.0f);
  e.hostBankCapacity = maxBlock;
  if (e.factor >= 2) {
    const int analysisBlock = maxBlock / e.factor + 2;
    for (auto& b : e.analysisBank) b.assign(static_cast<std::size_t>(analysisBlock) + 128, 0.0f);
    e.analysisBankCapacity = analysisBlock;
    for (auto& d : e.downConverters) FixedRatioDecimatorPrepare(d, e.factor);
    for (auto& u : e.upConverters) FixedRatioInterpolatorPrepare(u, e.factor);
    for (auto& f : e.upFifo) f.assign(static_cast<std::size_t>(maxBlock + 2 * e.factor), 0.0f);
    e.upFifoCount = e.factor - 1;
  }
  e.chorusPhase = 0.0f;

  for (RoomDelayLine& line : e.chorusLines) RoomDelayLineInitChorus(line);
  e.reverb = ReverbUnitCreate(static_cast<float>(e.sampleRate));
  for (LatencyDelay& d : e.latencyDelays) LatencyDelayCreate(d, e.sampleRate);
  for (int b = 0; b < kEqBands; ++b) {
    for (int side = 0; side < 2; ++side) {
      EqSectionSetPeaking(e.equaliser[static_cast<std::size_t>(side * kEqBands + b)],
                          static_cast<float>(e.sampleRate), kEqFrequencies[static_cast<std::size_t>(b)],
                          kEqOffsetsDb[static_cast<std::size_t>(b)], 1.0f);
    }
  }
  e.eqGains.fill(0.0f);
  e.eqGainsSet = false;

  e.channels[0] = KernelChannelCreate();
  e.channels[1] = KernelChannelCreate();
  e.channelCount = e.channels[0] && e.channels[1] ? 2 : 0;

  for (GainSmoother& s : e.gainSmoothers) GainSmootherInit(s, graphRate, 30.0);

  e.graphSpec.sampleRate = graphRate;
  e.graphSpec.numChannels = 2;
  e.graphSpec.maxBlockSize = static_cast<std::uint64_t>(maxBlock);
  e.graph.Prepare(e.graphSpec, {});
  const std::size_t blockSize = static_cast<std::size_t>(std::max(maxBlock, 2048));
  for (Core::Block* block : {&e.carrierBlock, &e.modulatorBlock}) {
    block->assign(2, Core::Channel{});
    for (Core::Channel& c : *block) {
      c.reserve(blockSize);
      c.assign(2048, 0.0f);
    }
  }
  for (auto& buffer : e.graph.GetParameterValues()) buffer.resize(1, 0.0f);
  e.graph.ParametersChanged();
  e.ready = true;
}

}  // namespace

int DspEngineKernelLatency(double sampleRate) noexcept {
  const double rate = std::isfinite(sampleRate) && sampleRate >= 44100.0 ? sampleRate : 44100.0;
  const int factor = AnalysisFactor(rate);
  if (factor < 2) return KernelGetLatency();
  return KernelGetLatency() * factor + 2 * FixedRatioDelay(factor);
}

DspEngine* DspEngineCreate(float sampleRate, int maxBlockSize) {
  if (sampleRate > kHighestRate) return nullptr;
  const int maxBlock = maxBlockSize > 0 ? std::min(maxBlockSize, kDspEngineLargestBlock) : 8192;
  DspEngine* engine = new (std::nothrow) DspEngine;
  if (engine == nullptr) return nullptr;
  try {
    Build(*engine, sampleRate, maxBlock);
  } catch (const std::bad_alloc&) {
    DspEngineDestroy(engine);
    return nullptr;
  }
  return engine;
}

int DspEngineGetLatency(const DspEngine* engine) noexcept { return engine ? engine->latency : 0; }

const char* DspEngineGetVersion() noexcept { return "4.0.18.0 [2309211245]"; }

void DspEngineDestroy(DspEngine* engine) {
  if (engine == nullptr) return;
  engine->ready = false;
  for (auto& channel : engine->channels) KernelChannelDestroy(channel);
  engine->channelCount = 0;
  RoomDelayLineRelease(engine->chorusLines[1]);
  RoomDelayLineRelease(engine->chorusLines[0]);
  ReverbUnitDestroy(engine->reverb);
  delete engine;
}

}  // namespace Qor::Engines
