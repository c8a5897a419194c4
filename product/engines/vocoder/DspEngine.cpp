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

}  // namespace

int DspEngine::KernelLatency(double sampleRate) noexcept {
  const double rate = std::isfinite(sampleRate) && sampleRate >= 44100.0 ? sampleRate : 44100.0;
  const int factor = AnalysisFactor(rate);
  if (factor < 2) return KernelGetLatency();
  return KernelGetLatency() * factor + 2 * FixedRatioDelay(factor);
}

std::unique_ptr<DspEngine> DspEngine::Create(float sampleRate, int maxBlockSize) noexcept {
  if (sampleRate > kHighestRate) return nullptr;
  const int maxBlock = maxBlockSize > 0 ? std::min(maxBlockSize, kDspEngineLargestBlock) : 8192;
  std::unique_ptr<DspEngine> engine(new (std::nothrow) DspEngine);
  if (engine == nullptr) return nullptr;
  try {
    engine->Build(sampleRate, maxBlock);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return engine;
}

void DspEngine::Build(float givenRate, int maxBlock) {
  maxBlock_ = maxBlock;
  sampleRate_ = std::isfinite(givenRate) && givenRate >= 44100.0f ? givenRate : 44100.0;
  factor_ = AnalysisFactor(sampleRate_);
  const double graphRate = std::isfinite(givenRate) && givenRate > 0.0f ? givenRate : sampleRate_;

  for (EqSection& s : equaliser_) {
    s = EqSection{};
    s.outputGain = 1.0;
    s.coefficientsSet = false;
  }

  const std::size_t hostSize = static_cast<std::size_t>(maxBlock) + 128;
  for (auto& b : hostBank_) b.assign(hostSize, 0.0f);
  hostBankCapacity_ = maxBlock;
  if (factor_ >= 2) {
    const int analysisBlock = maxBlock / factor_ + 2;
    for (auto& b : analysisBank_) b.assign(static_cast<std::size_t>(analysisBlock) + 128, 0.0f);
    analysisBankCapacity_ = analysisBlock;
    for (auto& d : downConverters_) FixedRatioDecimatorPrepare(d, factor_);
    for (auto& u : upConverters_) FixedRatioInterpolatorPrepare(u, factor_);
    for (auto& f : upFifo_) f.assign(static_cast<std::size_t>(maxBlock + 2 * factor_), 0.0f);
    upFifoCount_ = factor_ - 1;
  }
  chorusPhase_ = 0.0f;

  for (RoomDelayLine& line : chorusLines_) RoomDelayLineInitChorus(line);
  reverb_ = ReverbUnitCreate(static_cast<float>(sampleRate_));
  for (LatencyDelay& d : latencyDelays_) LatencyDelayCreate(d, sampleRate_);
  for (int b = 0; b < kEqBands; ++b) {
    for (int side = 0; side < 2; ++side) {
      EqSectionSetPeaking(equaliser_[static_cast<std::size_t>(side * kEqBands + b)],
                          static_cast<float>(sampleRate_), kEqFrequencies[static_cast<std::size_t>(b)],
                          kEqOffsetsDb[static_cast<std::size_t>(b)], 1.0f);
    }
  }
  eqGains_.fill(0.0f);
  eqGainsSet_ = false;

  channels_[0] = KernelChannelCreate();
  channels_[1] = KernelChannelCreate();
  channelCount_ = channels_[0] && channels_[1] ? 2 : 0;

  for (GainSmoother& s : gainSmoothers_) GainSmootherInit(s, graphRate, 30.0);

  graphSpec_.sampleRate = graphRate;
  graphSpec_.numChannels = 2;
  graphSpec_.maxBlockSize = static_cast<std::uint64_t>(maxBlock);
  graph_.Prepare(graphSpec_, {});
  ReadGraphLatency();
  const std::size_t blockSize = static_cast<std::size_t>(std::max(maxBlock, 2048));
  for (Core::Block* block : {&carrierBlock_, &modulatorBlock_}) {
    block->assign(2, Core::Channel{});
    for (Core::Channel& c : *block) {
      c.reserve(blockSize);
      c.assign(2048, 0.0f);
    }
  }
  for (auto& buffer : graph_.GetParameterValues()) buffer.resize(1, 0.0f);
  graph_.ParametersChanged();
  ready_ = true;
}

DspEngine::~DspEngine() {
  ready_ = false;
  for (auto& channel : channels_) KernelChannelDestroy(channel);
  channelCount_ = 0;
  RoomDelayLineRelease(chorusLines_[1]);
  RoomDelayLineRelease(chorusLines_[0]);
  ReverbUnitDestroy(reverb_);
}

}  // namespace Qor::Engines
