#include "product/filter/VocoderFilter.h"

#include "audio/dsp/FilterProductInfo.h"
#include "product/filter/DataFolders.h"
#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {

using namespace Wexel::Audio::DSP;

namespace {

constexpr int kDefaultBlockSize = 8192;
constexpr int kSynthVoices = 64;

// The build's configurations: mono and stereo input; the last one added is the default.
void AddConfigurations(Qoravel::CQorWexelPluginIO& io, const EngineValues& values) {
  io.AddConfiguration("MISO", 1, 2, std::vector<std::int32_t>{0, 0, 0, 0}, 1);
  const float* synthOn = &values[14];
  io.AddConfiguration(
      "SISO/DISO", 2, 2,
      [synthOn](int channel, const Qoravel::CQorWexelPluginIO::IOInfo&) {
        return RouteDualInputChannel(channel, *synthOn);
      },
      2);
}

}  // namespace

CSOLVARAVOCODERFilter::CSOLVARAVOCODERFilter() {
  Construct();
  AddConfigurations(m_io, m_engineValues);
}

CSOLVARAVOCODERFilter::CSOLVARAVOCODERFilter(const CSOLVARAVOCODERFilter& other)
    : m_ioConfigurationId(other.m_ioConfigurationId) {
  Construct();
  m_inputsChanged = false;
  AddConfigurations(m_io, m_engineValues);
}

void CSOLVARAVOCODERFilter::Construct() {
  for (int row = 0; row < kNumParams; ++row)
    m_engineValues[row] = EngineValue(row, float(GetParamRow(row).defaultValue), m_engineValues, *this);
  m_engineValues[251] = m_engineValues[252] = m_engineValues[253] = -60.0f;
  m_cacheFolder = SOLVARAVOCODER::GetCacheFolder();
}

CSOLVARAVOCODERFilter::~CSOLVARAVOCODERFilter() { DestroyEngines(); }

void CSOLVARAVOCODERFilter::DestroyEngines() {
  if (m_vocoderEngine) Qor::Engines::DspEngineDestroy(m_vocoderEngine);
  m_vocoderEngine = nullptr;
  if (m_synthEngine) {
    SynthEngineSetEventCallback(nullptr, nullptr, m_synthEngine);
    SynthEngineSetNotesCallback(nullptr, nullptr, m_synthEngine);
    SynthEngineDestroy(m_synthEngine);
  }
  m_synthEngine = nullptr;
}

const IConstFilterProductInfo* CSOLVARAVOCODERFilter::GetProductInfo() const {
  static const CFilterProductInfo info("Qoravel", "SOLVARA VOCODER LITO", Qor::Engines::DspEngineGetVersion(),
                                       "Copyright Qoravel", "", 13, "");
  return &info;
}

const IProcessInfo* CSOLVARAVOCODERFilter::GetProcessInfo() const {
  static const std::unique_ptr<CProcessInfo> info = m_io.BuildProcessInfo();
  return info.get();
}

const IConstParamInfos& CSOLVARAVOCODERFilter::GetInputParamInfos() const {
  return SOLVARAVOCODER::GetInputParamInfos();
}

bool CSOLVARAVOCODERFilter::IsSupportedSampleRate(double rate) noexcept {
  return rate == 44100 || rate == 48000 || rate == 88200 || rate == 96000 || rate == 176400 || rate == 192000;
}

void CSOLVARAVOCODERFilter::OnPrepare(const FilterSetup& setup, bool) {
  m_valuesReceivedSincePrepare = false;
  m_io.Prepare(setup);
  DestroyEngines();
  const std::int32_t blockSize = setup.maxBlockSize < 1 ? kDefaultBlockSize : setup.maxBlockSize;
  if (m_workBuffers.empty() || blockSize != m_bufferSize) {
    m_bufferSize = blockSize;
    m_workBuffers.assign(5, std::vector<float>(std::size_t(blockSize), 0.0f));
  }
  const auto* configuration = m_io.GetCurrentConfiguration();
  if (!configuration || configuration->mainChannels + configuration->sideChainChannels < 1 ||
      configuration->outputChannels < 1)
    return;
  const double rate = GetSampleRate();
  if (!IsSupportedSampleRate(rate)) return;
  m_vocoderEngine = Qor::Engines::DspEngineCreate(float(rate), blockSize);
  m_synthEngine =
      SynthEngineCreate(float(rate), kSynthVoices, configuration->outputChannels, m_cacheFolder.c_str());
  if (!HasEngines()) return;
  if (configuration->id != m_ioConfigurationId) {
    m_ioConfigurationId = configuration->id;
    m_inputsChanged = true;
  }
}

}  // namespace SOLVARAVOCODER
