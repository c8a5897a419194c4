#include "product/filter/VocoderFilter.h"

#include <algorithm>
#include <cmath>

#include "audio/dsp/FilterProductInfo.h"
#include "product/dsp/simd/SimdLevel.h"
#include "product/filter/DataFolders.h"
#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {

using namespace Wexel::Audio::DSP;

namespace {

constexpr int kDefaultBlockSize = 8192;
constexpr int kSynthVoices = 64;
constexpr int kSynthMacroRow = 58;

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
  m_macros.ResetOffsets();
  for (int row = 0; row < kNumParams; ++row) m_receivedValues[row] = float(GetParamRow(row).defaultValue);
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

void CSOLVARAVOCODERFilter::OnInputParamsChanged(const IConstParamsValues& values) {
  const int count = std::min(values.GetCount(), 11);
  for (int i = 0; i < count; ++i) m_receivedValues[i] = float(values.GetAt(i));
  if (!m_valuesReceivedSincePrepare)
    for (int i = 11; i < kNumParams; ++i) m_receivedValues[i] = float(GetParamRow(i).defaultValue);
  for (int i = 0; i < count; ++i)
    m_engineValues[i] = EngineValue(i, m_receivedValues[i], m_engineValues, *this);
  UpdateDerived(
      m_engineValues, m_receivedValues, [](int, const void*) { return true; }, nullptr, *this);
  m_valuesReceivedSincePrepare = true;
}

namespace {

// Peak follower over a channel pair: jumps to a new peak, decays slowly; a missing channel
// stops it for the block.
void FollowLevel(float& level, const float* a, const float* b, int count) noexcept {
  if (!a || !b) return;
  float f = level;
  for (int i = 0; i < count; ++i) {
    const float p = std::max(std::fabs(a[i]), std::fabs(b[i]));
    f = p > f ? p : f * 0.999f + p * 0.001f;
  }
  level = f;
}

int EventOffset(const Wexel::Audio::MIDI::IConstMIDIEvent& event) noexcept {
  const double t = event.GetTime();
  return t > 0 ? int(std::min(t, 2.0e9)) : 0;
}

}  // namespace

void CSOLVARAVOCODERFilter::ProcessBlock(const FilterProcessData& data) noexcept {
  Qor::simd::CDenormalScope denormals;  // the host's setting comes back after the block
  m_io.Check(data);
  ApplyModulationWheel(data.inputEvents);
  const int n = std::max(data.sampleCount, 0);
  int nextEvent = 0;
  // Hosts may exceed the announced maximum in offline renders: work in pieces of it.
  for (int offset = 0; offset < n; offset += m_bufferSize)
    ProcessPiece(data, offset, std::min(m_bufferSize, n - offset), nextEvent);
}

void CSOLVARAVOCODERFilter::ProcessPiece(const FilterProcessData& data, int offset, int count,
                                         int& nextEvent) noexcept {
  m_io.MapChannels(data, offset);
  if (!HasEngines()) {
    WriteSilence(0, count);
    return;
  }
  m_synthParamsResult = CallSynthSetParameters(RealEngineTable(), m_engineValues, m_synthEngine);
  const int events = data.inputEvents ? data.inputEvents->GetCount() : 0;
  // An event at or past the block's end plays at its last sample: a lost note-off hangs a note.
  const int lastSample = std::max(data.sampleCount, 1) - 1;
  auto due = [&](int index) { return std::min(EventOffset(data.inputEvents->GetAt(index)), lastSample); };
  const int end = offset + count;
  for (int start = offset; start < end;) {
    while (nextEvent < events && due(nextEvent) <= start) ApplyEvent(data.inputEvents->GetAt(nextEvent++));
    const int stop = nextEvent < events ? std::min(due(nextEvent), end) : end;
    Render(start - offset, stop - start);
    start = stop;
  }
}

void CSOLVARAVOCODERFilter::ApplyModulationWheel(
    const Wexel::Audio::MIDI::IConstMIDIEvents* events) noexcept {
  bool moved = false;
  for (int i = 0, n = events ? events->GetCount() : 0; i < n; ++i) {
    const auto& event = events->GetAt(i);
    const std::uint8_t* bytes = event.GetData();
    if (event.GetSize() >= 3 && bytes && (bytes[0] & 0xF0) == 0xB0 && bytes[1] == 1) {
      m_receivedValues[kSynthMacroRow] = float(bytes[2]) * 0.007874016f;
      moved = true;
    }
  }
  if (!moved) return;
  m_macros.Recompute();
  for (int row = 0; row < kNumParams; ++row) {
    if (!m_macros.OffsetChanged(row)) continue;
    float x = m_receivedValues[row];
    if (row == 66 || row == 68) x = std::clamp(x, -24.99f, 24.99f);
    m_engineValues[row] = EngineValue(row, m_macros.ApplyOffset(x, row), m_engineValues, *this);
  }
  UpdateDerived(
      m_engineValues, m_receivedValues, [](int, const void*) { return true; }, nullptr, *this);
}

void CSOLVARAVOCODERFilter::ApplyEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) noexcept {
  const int size = event.GetSize();
  const std::uint8_t* bytes = event.GetData();
  if (size < 1 || !bytes) return;
  const int status = bytes[0] & 0xF0;
  const int data1 = size > 1 ? bytes[1] : -1;
  const int data2 = size > 2 ? bytes[2] : -1;
  if (status == 0x80 && data1 >= 0) SynthEngineNoteOff(data1, m_synthEngine);
  if (status == 0x90 && data1 >= 0 && data2 >= 0) {
    if (data2 > 0)
      SynthEngineNoteOn(data1, data2, m_synthEngine);
    else
      SynthEngineNoteOff(data1, m_synthEngine);
  }
  if (status == 0xB0 && data1 == 64)
    data2 >= 64 ? SynthEngineSustainOn(m_synthEngine) : SynthEngineSustainOff(m_synthEngine);
  if (status == 0xB0 && data1 == 121) SynthEngineSustainOff(m_synthEngine);
  // Pitch bend only from channel 1.
  if (bytes[0] == 0xE0 && data2 >= 0) SynthEnginePitchBend(data2, m_synthEngine);
}

void CSOLVARAVOCODERFilter::Render(int offset, int count) noexcept {
  if (count <= 0) return;
  float* inputs[4];
  for (int c = 0; c < 4; ++c) {
    float* channel = m_io.CopiedInputChannel(c);
    inputs[c] = channel ? channel + offset : nullptr;
  }
  float* work[5];
  for (int c = 0; c < 5; ++c) {
    work[c] = m_workBuffers[std::size_t(c)].data();
    std::fill_n(work[c], count, 0.0f);
  }
  FollowLevel(m_engineValues[252], inputs[0], inputs[1], count);
  FollowLevel(m_engineValues[253], inputs[2], inputs[3], count);
  SynthEngineProcess(inputs, work, count, 0, m_synthEngine);
  m_synthHasRun = true;
  const float* channels[5] = {work[0], work[1], work[2], work[3], work[4]};
  if (m_engineValues[14] == 0) {
    channels[2] = inputs[2];
    channels[3] = inputs[3];
  }
  if (m_engineValues[35] != 0) {
    std::swap(channels[0], channels[2]);
    std::swap(channels[1], channels[3]);
  }
  float* outputs[2];
  for (int c = 0; c < 2; ++c) outputs[c] = m_io.OutputChannel(c) ? m_io.OutputChannel(c) + offset : nullptr;
  CallDspProcess(RealEngineTable(), m_engineValues, {count, channels, outputs, m_synthParamsResult},
                 m_vocoderEngine);
  FollowLevel(m_engineValues[251], outputs[0], outputs[1], count);
  if (m_engineSettingsChanged) {
    m_engineSettingsChanged = false;
    m_latency = Qor::Engines::DspEngineGetLatency(m_vocoderEngine) + ChorusDelaySamples(m_engineValues);
  }
}

void CSOLVARAVOCODERFilter::WriteSilence(int offset, int count) noexcept {
  for (int c = 0; c < 2; ++c)
    if (float* out = m_io.OutputChannel(c)) std::fill_n(out + offset, count, 0.0f);
}

}  // namespace SOLVARAVOCODER
