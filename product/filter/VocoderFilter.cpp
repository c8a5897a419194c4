#include "product/filter/VocoderFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/dsp/FilterProductInfo.h"
#include "core/ProcessWide.h"
#include "datamodel/ParamValueToText.h"
#include "product/dsp/EventMessages.h"
#include "product/dsp/simd/SimdLevel.h"
#include "product/engines/common/SampleCleaning.h"
#include "product/filter/ParamTable.h"
#include "product/filter/variant/ProductVariant.h"
#include "product/folders/DataFolders.h"

namespace SOLVARAVOCODER {

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::IConstMIDIEvent;
using Wexel::Audio::MIDI::IConstMIDIEvents;
using Wexel::DataModel::Objects::CCustomPropertyInfo;
using Wexel::DataModel::Objects::CParamInfo;
using Wexel::DataModel::Objects::CStringInfo;

namespace {

// The synthesizer's shared tables go with the module's other process-wide objects.
std::atomic<bool> g_engineTablesRegistered{false};

// The set-ups (rate, carrier channels) whose engine code and shared tables a warm-up has met
// in this process; a warm-up runs once for each (see WarmEngineCode).
std::mutex g_warmedMutex;
std::vector<std::pair<double, int>> g_warmedSetups;
std::atomic<int> g_warmUpsPlayed{0};

// Whether a set-up is the process's first of its rate and channels, which then counts as warmed.
bool FirstOfItsKind(double rate, int channels) {
  const std::lock_guard<std::mutex> lock(g_warmedMutex);
  const std::pair<double, int> setup{rate, channels};
  if (std::find(g_warmedSetups.begin(), g_warmedSetups.end(), setup) != g_warmedSetups.end()) return false;
  g_warmedSetups.push_back(setup);
  return true;
}

void ReleaseEngineTables() {
  SynthEngineReleaseSharedTables();
  {
    const std::lock_guard<std::mutex> lock(g_warmedMutex);
    g_warmedSetups.clear();
  }
  g_engineTablesRegistered.store(false);
}

constexpr int kDefaultBlockSize = 8192;
constexpr int kSynthVoices = 64;
constexpr int kSynthMacroRow = 58;
// Room for every MIDI note, so that note lists never grow on the audio thread.
constexpr std::size_t kNoteCapacity = 128;
constexpr float kGuiVelocity = 100.0f;
// Every output sample is held within +60 dB of full scale: far above any real signal, low
// enough that no host meets infinity or a runaway value.
constexpr float kOutputLimit = 1000.0f;

// The build's configurations: mono input, and stereo input unless the build is the mono-input
// one; the last one added is the default.
void AddConfigurations(Qoravel::CQorWexelPluginIO& io, const EngineValues& values) {
  io.AddConfiguration("MISO", 1, 2, std::vector<std::int32_t>{0, 0, 0, 0}, 1);
  if (!GetProductVariant().stereoInput) return;
  const float* synthOn = &values[kUseSynth];
  io.AddConfiguration(
      "SISO/DISO", 2, 2,
      [synthOn](int channel, const Qoravel::CQorWexelPluginIO::IOInfo&) {
        return RouteDualInputChannel(channel, *synthOn);
      },
      2);
}

template <class E, class I>
using Descriptions = Wexel::CoreUtilities::TCollection<E, I>;

const Descriptions<CCustomPropertyInfo, Wexel::DataModel::IConstCustomPropertyInfo>& InputCustomInfos() {
  static const CCustomPropertyInfo list[2] = {
      CCustomPropertyInfo("SOLVARA VOCODER Persistent Notes", "", GetUnlockedMetadata()),
      CCustomPropertyInfo("SOLVARA VOCODER Freeze Buffer", "", GetUnlockedMetadata())};
  static const Descriptions<CCustomPropertyInfo, Wexel::DataModel::IConstCustomPropertyInfo> infos(2, list);
  return infos;
}

CParamInfo LevelInfo(const char* name) {
  return CParamInfo(Wexel::DataModel::kReal, -60, 0, -60, name, "dB", "",
                    new Wexel::DataModel::Objects::CParamValueToText("%+.1f", false, "{value}"));
}

CParamInfo SwitchInfo(const char* name) {
  return CParamInfo(Wexel::DataModel::kBoolean, 0, 1, 0, name, "", "",
                    new Wexel::DataModel::Objects::CEnumToText("off;on", 0));
}

// Peak follower: jumps to a new peak, decays slowly.
inline float FollowPeak(float f, float p) noexcept { return p > f ? p : f * 0.999f + p * 0.001f; }

// False for a missing channel, which stops that follower for the block.
bool MeterPeaks(const float* a, const float* b, int count, float* peaks) noexcept {
  if (!a || !b) return false;
  Qor::Engines::PairPeaks(a, b, peaks, count);
  return true;
}

// The three meters' followers in one loop, so that their chains of dependent steps overlap.
void FollowPeaks(float* const levels[3], const float* const peaks[3], const bool present[3],
                 int count) noexcept {
  if (!present[0] || !present[1] || !present[2]) {
    for (int k = 0; k < 3; ++k) {
      if (!present[k]) continue;
      float f = *levels[k];
      for (int i = 0; i < count; ++i) f = FollowPeak(f, peaks[k][i]);
      *levels[k] = f;
    }
    return;
  }
  float f = *levels[0], g = *levels[1], h = *levels[2];
  for (int i = 0; i < count; ++i) {
    f = FollowPeak(f, peaks[0][i]);
    g = FollowPeak(g, peaks[1][i]);
    h = FollowPeak(h, peaks[2][i]);
  }
  *levels[0] = f;
  *levels[1] = g;
  *levels[2] = h;
}

int EventOffset(const IConstMIDIEvent& event) noexcept {
  const double t = event.GetTime();
  return t > 0 ? int(std::min(t, 2.0e9)) : 0;
}

// A follower as a meter reading, -60..0 dB.
float LevelDb(float follower) noexcept {
  const float v = std::clamp(std::isfinite(follower) ? follower : 1.0f, 0.001f, 1.0f);
  return 20.0f * std::log10(v);
}

// Note lists stay within their reserved room.
void CopyNotes(std::vector<std::int32_t>& to, const std::vector<std::int32_t>& from) {
  to.assign(from.begin(), from.begin() + long(std::min(from.size(), kNoteCapacity)));
}

}  // namespace

CSOLVARAVOCODERFilter::CSOLVARAVOCODERFilter() {
  Construct();
  AddConfigurations(m_io, m_engineValues);
}

CSOLVARAVOCODERFilter::CSOLVARAVOCODERFilter(const CSOLVARAVOCODERFilter& other)
    : m_freezeBuffer(other.m_freezeBuffer),
      m_soundingNotes(other.m_soundingNotes),
      m_heldNotes(other.m_heldNotes),
      m_soundingValue(other.m_soundingValue),
      m_ioConfigurationId(other.m_ioConfigurationId),
      m_blockTooLong(other.m_blockTooLong) {
  Construct();
  m_inputsChanged = false;
  AddConfigurations(m_io, m_engineValues);
}

void CSOLVARAVOCODERFilter::Construct() {
  m_macros.ResetOffsets();
  for (int row = 0; row < kNumParams; ++row) m_receivedValues[row] = float(GetParamRow(row).defaultValue);
  for (int row = 0; row < kNumParams; ++row)
    m_engineValues[row] = EngineValue(row, float(GetParamRow(row).defaultValue), m_engineValues, *this);
  m_engineValues[kEntryOutputLevel] = m_engineValues[kEntryInputLevel] =
      m_engineValues[kEntrySidechainLevel] = -60.0f;

  const double outputDefaults[kNumOutputParams] = {-60, -60, -60, 0, 0, 0};
  for (int i = 0; i < kNumOutputParams; ++i) m_outputParamValues.SetAt(i, outputDefaults[i]);
  m_outputCustomValues.SetAt(0, m_notesOut);
  m_freezeBuffer.SetStatus(FreezeIdle);
  m_persistentState.CopyFreezeBufferFrom(m_freezeBuffer);
  m_outputCustomValues.SetAt(1, m_freezeBuffer);
  m_outputCustomDirty.SetCount(2);
  m_outputStringsDirty.SetCount(kNumOutputStrings);
  for (int i = 0; i < kNumOutputStrings; ++i) {
    // Labels and the latency text fit: setting them later allocates nothing.
    m_outputStrings.ElementAt(i).Reserve(32);
    m_outputStrings.ElementAt(i).AssignEx("-", false);
  }
  m_cacheFolder = SOLVARAVOCODER::GetCacheFolder();
  m_soundingNotes.reserve(kNoteCapacity);
  m_heldNotes.reserve(kNoteCapacity);
  m_notesOut.notes.reserve(kNoteCapacity);
  m_notesOut.startedNotes.reserve(kNoteCapacity);
  m_orderedEvents.resize(kMaxBlockEvents);
  m_eventOffsets.resize(kMaxBlockEvents);
  m_eventLists.resize(kMaxBlockEvents);
}

CSOLVARAVOCODERFilter::~CSOLVARAVOCODERFilter() {
  DestroyEngines();
  FlushMessages();
}

void CSOLVARAVOCODERFilter::DestroyEngines() {
  if (m_vocoderEngine) Qor::Engines::DspEngineDestroy(m_vocoderEngine);
  m_vocoderEngine = nullptr;
  if (m_synthEngine) {
    SynthEngineSetEventCallback(nullptr, nullptr, m_synthEngine);
    SynthEngineSetNotesCallback(nullptr, nullptr, m_synthEngine);
    SynthEngineDestroy(m_synthEngine);
  }
  m_synthEngine = nullptr;
  m_synthParamsResult = nullptr;
  m_synthTook = false;
}

void CSOLVARAVOCODERFilter::SetSynthParameters() noexcept {
  constexpr std::size_t kTaken = sizeof(float) * std::size_t(kSynthReadEntries);
  if (m_synthTook && std::memcmp(m_engineValues, m_synthTookValues, kTaken) == 0) return;
  m_synthParamsResult = CallSynthSetParameters(RealEngineTable(), m_engineValues, m_synthEngine);
  std::memcpy(m_synthTookValues, m_engineValues, kTaken);
  m_synthTook = m_synthEngine != nullptr;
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

const IConstCustomPropertyInfos& CSOLVARAVOCODERFilter::GetInputCustomPropertyInfos() const {
  return InputCustomInfos();
}

const IConstParamInfos& CSOLVARAVOCODERFilter::GetOutputParamInfos() const {
  static const CParamInfo list[kNumOutputParams] = {
      LevelInfo("OUTPUT LEVEL"),
      LevelInfo("INPUT LEVEL"),
      LevelInfo("SIDECHAIN LEVEL"),
      SwitchInfo("FLASH KBD MODE BTN TRIGGER"),
      CParamInfo(Wexel::DataModel::kInteger, 0, 2, 0, "FILTER STATUS", "", "",
                 new Wexel::DataModel::Objects::CParamValueToText("%.0f", false, "{value}")),
      SwitchInfo("FILTER STATUS UPDATED")};
  static const Descriptions<CParamInfo, Wexel::DataModel::IConstParamInfo> infos(kNumOutputParams, list);
  return infos;
}

const IConstStringInfos& CSOLVARAVOCODERFilter::GetOutputStringInfos() const {
  static const CStringInfo list[kNumOutputStrings] = {CStringInfo("SOLVARA VOCODER Source Label A", ""),
                                                      CStringInfo("SOLVARA VOCODER Source Label B", ""),
                                                      CStringInfo("SOLVARA VOCODER Source Label Freeze", ""),
                                                      CStringInfo("SOLVARA VOCODER Source Label Voice", ""),
                                                      CStringInfo("SOLVARA VOCODER Source Label Vocoder", ""),
                                                      CStringInfo("SOLVARA VOCODER Source Label Carrier", ""),
                                                      CStringInfo("SOLVARA VOCODER Label Latency", "")};
  static const Descriptions<CStringInfo, Wexel::DataModel::IConstStringInfo> infos(kNumOutputStrings, list);
  return infos;
}

const IConstCustomPropertyInfos& CSOLVARAVOCODERFilter::GetOutputCustomPropertyInfos() const {
  static const CCustomPropertyInfo list[2] = {CCustomPropertyInfo("SOLVARA VOCODER Notes Out", ""),
                                              CCustomPropertyInfo("SOLVARA VOCODER FreezeBuffer Out", "")};
  static const Descriptions<CCustomPropertyInfo, Wexel::DataModel::IConstCustomPropertyInfo> infos(2, list);
  return infos;
}

bool CSOLVARAVOCODERFilter::IsSupportedSampleRate(double rate) noexcept {
  return rate == 44100 || rate == 48000 || rate == 88200 || rate == 96000 || rate == 176400 || rate == 192000;
}

// ---- Preparing ----

void CSOLVARAVOCODERFilter::OnPrepare(const FilterSetup& setup, bool) {
  PrepareEngines(setup);
  UpdateLatency();
}

void CSOLVARAVOCODERFilter::PrepareEngines(const FilterSetup& setup) {
  m_valuesReceivedSincePrepare = false;
  // Before the host's set-up the input copies feed no engine: they wait for one for processing.
  FilterSetup ioSetup = setup;
  if (!setup.forProcessing) ioSetup.maxBlockSize = 1;
  m_io.Prepare(ioSetup);
  if (m_vocoderEngine) Qor::Engines::DspEngineDestroy(m_vocoderEngine);
  m_vocoderEngine = nullptr;
  if (m_synthEngine) {
    // The frozen spectrum outlives the engine: the next one gets it after its first block.
    m_freezeBuffer.Clear();
    int size = 0;
    if (float* data = SynthEngineGetFreezeBuffer(0, 0, &size, m_synthEngine)) {
      m_freezeBuffer.AddChannel(data, std::uint64_t(std::max(size, 0)));
      SynthEngineFreeFreezeBuffer(data, m_synthEngine);
      m_freezeBuffer.SetStatus(FreezeReapplyAfterPrepare);
    }
  }
  DestroyEngines();
  const std::int32_t blockSize = setup.maxBlockSize < 1 ? kDefaultBlockSize : setup.maxBlockSize;
  m_bufferSize = blockSize;
  const auto* configuration = m_io.GetCurrentConfiguration();
  if (!configuration || configuration->mainChannels + configuration->sideChainChannels < 1 ||
      configuration->outputChannels < 1)
    return;
  const double rate = GetSampleRate();
  if (!IsSupportedSampleRate(rate) || !setup.forProcessing) return;
  if (m_workBuffers.empty() || m_workBuffers[0].size() != std::size_t(blockSize))
    m_workBuffers.assign(8, std::vector<float>(std::size_t(blockSize), 0.0f));  // 5 engine, 3 meter
  if (!g_engineTablesRegistered.exchange(true)) Wexel::System::AtProcessWideRelease(&ReleaseEngineTables);
  m_vocoderEngine = Qor::Engines::DspEngineCreate(float(rate), blockSize);
  // The synthesizer reads its cache files there, or writes the missing ones.
  SOLVARAVOCODER::MakeChosenCacheFolder(m_cacheFolder);
  m_synthEngine =
      SynthEngineCreate(float(rate), kSynthVoices, configuration->outputChannels, m_cacheFolder.c_str());
  PrepareProcessors(rate, blockSize);
  if (!HasEngines()) return;
  if (FirstOfItsKind(rate, configuration->outputChannels)) {
    // On a thread of its own, whose heap malloc as a rule keeps apart and gives back when the
    // pair is dropped: in this thread's, the pair's pages would stay with the process as a
    // hole under what it allocated since. A host out of threads warms up here.
    const int channels = configuration->outputChannels;
    try {
      std::thread([&] { WarmEngineCode(rate, blockSize, channels); }).join();
    } catch (const std::system_error&) {
      WarmEngineCode(rate, blockSize, channels);
    }
  }
  SynthEngineSetNotesCallback(&OnSoundingNotes, this, m_synthEngine);
  SynthEngineSetEventCallback(&OnSynthEvents, this, m_synthEngine);
  if (configuration->id != m_ioConfigurationId) {
    m_ioConfigurationId = configuration->id;
    m_inputsChanged = true;
  }
}

// The host's first block would meet the engines' code, and what their instances share, cold (in
// a fresh process not even paged in) and run at a fraction of the speed of the next blocks. A
// pair of engines of the same set-up and settings plays a chord here, for at least a frame hop
// at the highest analysis rate, and is dropped. It is made after the instance's own engines,
// which then lie together in fresh memory: made in the holes the pair leaves, they lay spread
// over more pages than a block needs. Once a process has warmed a rate and channel count, the
// code and tables stay in, and further set-ups of it skip the pair: its time, and the pages it
// would leave with malloc.
void CSOLVARAVOCODERFilter::WarmEngineCode(double rate, int blockSize, int channels) {
  g_warmUpsPlayed.fetch_add(1);
  Qor::Engines::DspEngine* dsp = Qor::Engines::DspEngineCreate(float(rate), blockSize);
  SynthEngineHandle synth = SynthEngineCreate(float(rate), kSynthVoices, channels, m_cacheFolder.c_str());
  if (dsp && synth) {
    std::vector<std::vector<float>> buffers(7, std::vector<float>(std::size_t(blockSize), 0.0f));
    float* inputs[2] = {buffers[0].data(), buffers[0].data()};
    float* work[5] = {buffers[1].data(), buffers[2].data(), buffers[3].data(), buffers[4].data(),
                      buffers[5].data()};
    const float* signals[5] = {work[0], work[1], work[2], work[3], work[4]};
    float* outputs[2] = {buffers[6].data(), buffers[6].data()};
    for (int i = 0; i < blockSize; ++i) buffers[0][std::size_t(i)] = 0.3f * std::sin(float(i) * 0.0078f);
    const int* synthLatency = CallSynthSetParameters(RealEngineTable(), m_engineValues, synth);
    int latency = synthLatency ? *synthLatency : 0;
    for (int note : {48, 52, 55, 60}) SynthEngineNoteOn(note, 100, synth);
    for (int done = 0; done < 2 * blockSize || done < 1024; done += blockSize) {
      for (float* w : work) std::fill_n(w, blockSize, 0.0f);
      SynthEngineProcess(inputs, work, blockSize, 0, synth);
      CallDspProcess(RealEngineTable(), m_engineValues, {blockSize, signals, outputs, &latency}, dsp);
    }
  }
  if (dsp) Qor::Engines::DspEngineDestroy(dsp);
  if (synth) SynthEngineDestroy(synth);
}

int CSOLVARAVOCODERFilter::WarmUpsPlayed() noexcept { return g_warmUpsPlayed.load(); }

void CSOLVARAVOCODERFilter::PrepareProcessors(double rate, int blockSize) {
  const Qor::Core::ProcessingSpec stereo{rate, 2, std::uint64_t(blockSize)};
  m_inputGain.Prepare(stereo, m_inputGain.GetSettings());
  m_auxInputGain.Prepare(stereo, m_auxInputGain.GetSettings());
  m_quantiserHandover.SetProcessing({rate, 1, std::uint64_t(blockSize)});
  m_quantiserKeys.Clear();
  m_quantiserPrepared = QuantiserRuns();
  m_pitchQuantiser = m_quantiserPrepared ? m_quantiserHandover.PrepareNow()
                                         : std::make_unique<Qor::BrutalPitchQuantizerSynth>();
  Qor::Core::SizeBlock(m_pitchQuantiserBlock, 1, std::size_t(blockSize));
  // The processors take the settings the rows hold now rather than fixed start values: no
  // value set after a preparation maps the internal rows again.
  SetInputGainDb(m_engineValues[kInputLevel]);
  SetAuxInputGainDb(m_engineValues[kAuxInputLevel]);
  ApplyQuantiserSettings();
}

void CSOLVARAVOCODERFilter::ApplyQuantiserSettings() noexcept {
  const EngineValues& E = m_engineValues;
  const float quantiser[8] = {
      E[kPitchQAttack],        E[kPitchQRelease],   E[kPitchQVelAmount], E[kEntryQuantiserVoiceMode],
      E[kEntryQuantiserGlide], E[kPitchQMorphRate], float(kSynthVoices), E[kTuning]};
  for (int i = 0; i < 8; ++i) SetQuantiserParameter(i, quantiser[i]);
}

namespace {

// Writes one value for the whole block into parameter `index` of a prepared processor.
void SetProcessorParameter(Qor::Core::Processor& processor, int index, float value) noexcept {
  Qor::Core::ParameterBuffers& buffers = processor.GetParameterValues();
  if (index < 0 || std::size_t(index) >= buffers.size() || buffers[std::size_t(index)].capacity() == 0)
    return;
  buffers[std::size_t(index)].assign(1, value);
  processor.ParametersChanged();
}

}  // namespace

void CSOLVARAVOCODERFilter::SetQuantiserParameter(int index, float value) {
  SetProcessorParameter(*m_pitchQuantiser, index, value);
}

void CSOLVARAVOCODERFilter::OnUpdateEnd() {
  FlushMessages();
  if (HasEngines() && QuantiserRuns() && !m_quantiserPrepared)
    AdoptQuantiser(m_quantiserHandover.PrepareNow());
}

void CSOLVARAVOCODERFilter::AdoptQuantiser(std::unique_ptr<Qor::BrutalPitchQuantizerSynth> quantiser) {
  m_pitchQuantiser = std::move(quantiser);
  QuantiserAdopted(m_bufferSize);
}

// A fresh quantiser gets the current settings, the keys still down and the new latency.
void CSOLVARAVOCODERFilter::QuantiserAdopted(std::int64_t blockLength) noexcept {
  m_quantiserPrepared = true;
  ApplyQuantiserSettings();
  m_quantiserKeys.Replay(*m_pitchQuantiser, blockLength);
  m_engineSettingsChanged = true;
}

void CSOLVARAVOCODERFilter::QuantiserEvent(const Qor::Event::Msg& event) noexcept {
  if (m_quantiserPrepared)
    m_pitchQuantiser->HandleEvent(event);
  else
    m_quantiserKeys.Record(event);
}

void CSOLVARAVOCODERFilter::SetInputGainDb(float db) { SetProcessorParameter(m_inputGain, 0, db); }

void CSOLVARAVOCODERFilter::SetAuxInputGainDb(float db) { SetProcessorParameter(m_auxInputGain, 0, db); }

int CSOLVARAVOCODERFilter::GetPitchQuantiserLatency() noexcept {
  const std::vector<std::int32_t>& report = m_pitchQuantiser->GetLatencyBuffer();
  return report.empty() ? 0 : std::max(0, int(report[0]));
}

int CSOLVARAVOCODERFilter::VoiceLatency() noexcept {
  return (m_synthParamsResult ? *m_synthParamsResult : 0) +
         (QuantiserRuns() ? GetPitchQuantiserLatency() : 0);
}

// Worked out when the settings arrive rather than after the block that uses them: the host
// and the bypass line must know the latency before that block. The synthesizer takes the
// settings now to report its share.
void CSOLVARAVOCODERFilter::UpdateLatency() noexcept {
  m_engineSettingsChanged = false;
  m_latencyLabelDirty = true;
  if (!HasEngines()) {
    m_latency = 0;
    return;
  }
  SetSynthParameters();
  m_voiceLatency = VoiceLatency();
  m_latency = CallDspLatency(RealEngineTable(), m_engineValues, &m_voiceLatency, m_vocoderEngine);
}

void CSOLVARAVOCODERFilter::OnReset() {
  if (!m_synthEngine || !KeyboardIsGui()) return;
  SynthEngineAllNotesOff(m_synthEngine);
  KillAllQuantiserVoices();
  m_resendHeldNotes = true;
}

// ---- Input values and notes ----

namespace {

bool ChangedInput(int row, const void* context) {
  return InputParamChanged(*static_cast<const Wexel::Containers::IConstVector<Wexel::Core::IDirty>*>(context),
                           row);
}

}  // namespace

void CSOLVARAVOCODERFilter::SetInputValues(const IConstFilterProperties& properties) {
  ApplyValueSet(properties);
  const auto& customFlags = properties.GetDirtyFlags(kCustomPropertyKind);
  const auto& customs = properties.GetCustomPropertyValues();
  if (customFlags.GetCount() > 0 && customFlags.GetAt(0).IsDirty() && customs.GetCount() > 0) {
    // The value set holds its reference for the length of the call.
    if (const auto* item = &customs.GetAt(0)) ApplyPersistentNotes(item->GetValue());
  }
  const auto& flags = properties.GetDirtyFlags(kParameterKind);
  if (m_synthEngine && InputParamChanged(flags, kKeyboardMode)) {
    if (std::lround(m_engineValues[kKeyboardMode]) != 0) {
      SynthEngineAllNotesOff(m_synthEngine);
      SynthEngineSustainOff(m_synthEngine);
      SynthEnginePitchBend(64, m_synthEngine);
      KillAllQuantiserVoices();
      Qor::Event::PitchBend centre(0.0f, m_bufferSize, 0.0f);
      QuantiserEvent(centre);
    } else {
      RestartHeldNotes();
    }
  }
  m_valuesReceivedSincePrepare = true;
  if (m_engineSettingsChanged) UpdateLatency();
}

void CSOLVARAVOCODERFilter::ApplyValueSet(const IConstFilterProperties& properties) {
  const IConstParamsValues& values = properties.GetParamValues();
  const auto& flags = properties.GetDirtyFlags(kParameterKind);
  const int count = std::min(values.GetCount(), kNumInputParams);
  for (int i = 0; i < count; ++i) m_receivedValues[i] = float(values.GetAt(i));
  if (!m_valuesReceivedSincePrepare)
    for (int i = kNumInputParams; i < kNumParams; ++i)
      m_receivedValues[i] = float(GetParamRow(i).defaultValue);
  m_macros.Recompute();
  for (int i = 0; i < count; ++i) {
    if (!InputParamChanged(flags, i) && !m_macros.OffsetChanged(i)) continue;
    m_engineValues[i] = EngineValue(i, m_macros.ApplyOffset(m_receivedValues[i], i), m_engineValues, *this);
  }
  UpdateDerived(m_engineValues, m_receivedValues, &ChangedInput, &flags, *this);
}

void CSOLVARAVOCODERFilter::ApplyPersistentNotes(
    const Wexel::DataModel::Objects::IDynamicPropertyValue& value) {
  const auto* notes = static_cast<const CSOLVARAVOCODERPersistentNotes*>(
      value.GetConstInterface(CSOLVARAVOCODERPersistentNotes::ClassId));
  if (!notes) return;
  if (notes->loadedFromStream) {
    CopyNotes(m_heldNotes, notes->notes);
    RestartHeldNotes();
  } else if (KeyboardIsGui()) {
    CopyNotes(m_heldNotes, notes->notes);
    StopAndStartNotes(notes->stoppedNotes, notes->startedNotes);
  } else if (notes->command == CSOLVARAVOCODERNotes::kFlashKeyboardModeButton) {
    m_flashKeyboardModeRequest = 1;
  } else if (notes->command == CSOLVARAVOCODERNotes::kAllVoicesOff && m_synthEngine) {
    SynthEngineAllNotesOff(m_synthEngine);
    KillAllQuantiserVoices();
  }
}

void CSOLVARAVOCODERFilter::KillAllQuantiserVoices() noexcept {
  Qor::Event::KillAllVoices kill(0.0f, m_bufferSize);
  QuantiserEvent(kill);
}

void CSOLVARAVOCODERFilter::RestartHeldNotes() noexcept {
  if (!m_synthEngine || !KeyboardIsGui()) return;
  SynthEngineAllNotesOff(m_synthEngine);
  KillAllQuantiserVoices();
  static const std::vector<std::int32_t> none;
  StopAndStartNotes(none, m_heldNotes);
}

void CSOLVARAVOCODERFilter::StopAndStartNotes(const std::vector<std::int32_t>& stop,
                                              const std::vector<std::int32_t>& start) noexcept {
  if (!m_synthEngine || !KeyboardIsGui() || (stop.empty() && start.empty())) return;
  for (std::int32_t note : stop) {
    SynthEngineNoteOff(note, m_synthEngine);
    Qor::Event::NoteOff off(0.0f, m_bufferSize, float(note));
    QuantiserEvent(off);
  }
  for (std::int32_t note : start) {
    SynthEngineNoteOn(note, int(kGuiVelocity), m_synthEngine);
    Qor::Event::NoteOn on(0.0f, m_bufferSize, float(note), kGuiVelocity / 127.0f);
    QuantiserEvent(on);
  }
  // Notes given to an engine that has not run yet are lost with its first block's reset.
  if (!m_synthHasRun) m_resendHeldNotes = true;
}

void CSOLVARAVOCODERFilter::OnSoundingNotes(int* notes, int count, int value, void* user) {
  auto* filter = static_cast<CSOLVARAVOCODERFilter*>(user);
  const int n = notes ? std::clamp(count, 0, int(kNoteCapacity)) : 0;
  filter->m_soundingNotes.assign(notes, notes + n);
  std::sort(filter->m_soundingNotes.begin(), filter->m_soundingNotes.end());
  filter->m_soundingValue = value;
}

// ---- Persistent state ----

void CSOLVARAVOCODERFilter::UpdatePersistentState() {
  if (!m_freezeChanged) return;
  m_persistentState.CopyFreezeBufferFrom(m_freezeBuffer);
  m_freezeChanged = false;
}

void CSOLVARAVOCODERFilter::ApplyPersistentState() {
  // A loaded buffer is pending (2 or 8) in the state; a current one (3) is taken the same way.
  m_persistentState.ApplyFreezeBufferTo(m_freezeBuffer);
}

// ---- Block processing ----

void CSOLVARAVOCODERFilter::ProcessBlock(const FilterProcessData& data) noexcept {
  m_blockTooLong = 0;
  Qor::simd::CDenormalScope denormals;  // the host's setting comes back after the block
  m_io.Check(data);
  const int n = std::max(data.sampleCount, 0);
  if (data.propertyVariations) {
    SetInputValues(data.propertyVariations->GetStartProperties());
    SetInputValues(data.propertyVariations->GetEndProperties());
  }
  ApplyModulationWheel(data.inputEvents);
  if (m_engineSettingsChanged) UpdateLatency();  // the rows the wheel remaps may ask for it too
  OrderEvents(data.inputEvents, n);
  // Hosts may exceed the announced maximum in offline renders: work in pieces of it.
  if (n > m_bufferSize) m_blockTooLong = 1;
  for (int offset = 0; offset < n; offset += m_bufferSize)
    ProcessPiece(data, offset, std::min(m_bufferSize, n - offset));
}

void CSOLVARAVOCODERFilter::ApplyModulationWheel(const IConstMIDIEvents* events) noexcept {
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
    if (row == kOsc1Pitch || row == kOsc2Pitch) x = std::clamp(x, -24.99f, 24.99f);
    m_engineValues[row] = EngineValue(row, m_macros.ApplyOffset(x, row), m_engineValues, *this);
  }
  UpdateDerived(
      m_engineValues, m_receivedValues, [](int, const void*) { return true; }, nullptr, *this);
}

// The block's events ordered by their sample offset (arrival order within one offset). An
// event at or past the block's end plays at its last sample: a lost note-off hangs a note.
void CSOLVARAVOCODERFilter::OrderEvents(const IConstMIDIEvents* events, int sampleCount) noexcept {
  m_nextEvent = 0;
  m_eventCount = 0;
  const int total = events ? events->GetCount() : 0;
  const int kept = std::min(total, kMaxBlockEvents);
  const int last = std::max(sampleCount, 1) - 1;
  for (int i = 0; i < kept; ++i) {
    const IConstMIDIEvent& event = events->GetAt(i);
    const int offset = std::min(EventOffset(event), last);
    // Insertion keeps equal offsets in arrival order; hosts send them sorted, so this is linear.
    int at = m_eventCount++;
    for (; at > 0 && m_eventOffsets[std::size_t(at - 1)] > offset; --at) {
      m_eventOffsets[std::size_t(at)] = m_eventOffsets[std::size_t(at - 1)];
      m_orderedEvents[std::size_t(at)] = m_orderedEvents[std::size_t(at - 1)];
    }
    m_eventOffsets[std::size_t(at)] = offset;
    m_orderedEvents[std::size_t(at)] = &event;
  }
  // More than the reserved room: the rest still reach the synthesizer, at the block's start.
  if (m_synthEngine)
    for (int i = kept; i < total; ++i) PlayEvent(events->GetAt(i));
}

// One list per offset; the engine plays a list at the start of the 32-sample chunk that holds
// its offset, and keeps the list's address until the piece is rendered.
int CSOLVARAVOCODERFilter::ScheduleEvents(int offset, int count) noexcept {
  const int end = offset + count;
  int lists = 0;
  int i = m_nextEvent;
  while (i < m_eventCount && m_eventOffsets[std::size_t(i)] < end) {
    const int at = m_eventOffsets[std::size_t(i)];
    int j = i;
    while (j < m_eventCount && m_eventOffsets[std::size_t(j)] == at) ++j;
    EventList& list = m_eventLists[std::size_t(lists++)];
    list.events = &m_orderedEvents[std::size_t(i)];
    list.count = j - i;
    if (SynthEngineScheduleEvents(at - offset, &list, count, m_synthEngine) != 0)
      for (int k = i; k < j; ++k) PlayEvent(*m_orderedEvents[std::size_t(k)]);
    i = j;
  }
  // An entry without a list: the engine then runs its scheduled path (the quantiser's
  // velocity track) on blocks without events too.
  if (lists == 0) SynthEngineScheduleEvents(0, nullptr, count, m_synthEngine);
  return i;
}

void CSOLVARAVOCODERFilter::OnSynthEvents(int, void* events, void* user) {
  auto* filter = static_cast<CSOLVARAVOCODERFilter*>(user);
  const auto* list = static_cast<const EventList*>(events);
  if (!filter || !list) return;
  for (int i = 0; i < list->count; ++i) filter->PlayEvent(*list->events[i]);
}

void CSOLVARAVOCODERFilter::PlayEvent(const IConstMIDIEvent& event) noexcept {
  if (!m_synthEngine) return;
  const int size = event.GetSize();
  const std::uint8_t* bytes = event.GetData();
  if (size < 1 || !bytes) return;
  const int status = bytes[0] & 0xF0;
  const int data1 = size > 1 ? bytes[1] : -1;
  const int data2 = size > 2 ? bytes[2] : -1;
  if (status == 0x90 && KeyboardIsGui()) {
    // The editor's keyboard plays; a MIDI note asks the editor to show the mode instead.
    m_flashKeyboardModeRequest = 1;
  } else if (status == 0x80 && data1 >= 0) {
    SynthEngineNoteOff(data1, m_synthEngine);
  } else if (status == 0x90 && data1 >= 0 && data2 >= 0) {
    SynthEngineNoteOn(data1, data2, m_synthEngine);
  } else if (status == 0xB0 && data1 == 64 && data2 >= 0) {
    data2 >= 64 ? SynthEngineSustainOn(m_synthEngine) : SynthEngineSustainOff(m_synthEngine);
  } else if (status == 0xB0 && data1 == 121) {
    SynthEngineSustainOff(m_synthEngine);
  }
  // Pitch bend only from channel 1.
  if (bytes[0] == 0xE0 && data2 >= 0) SynthEnginePitchBend(data2, m_synthEngine);
}

// The pitch quantiser follows MIDI only in the two modes where it plays the keys itself.
void CSOLVARAVOCODERFilter::SendQuantiserEvents(int first, int end, int offset, int count) noexcept {
  if (KeyboardIsGui() || m_engineValues[kVoicePitchMode] < 3) return;
  for (int i = first; i < end; ++i) {
    const IConstMIDIEvent& event = *m_orderedEvents[std::size_t(i)];
    const std::uint8_t* bytes = event.GetData();
    const int size = event.GetSize();
    if (size < 2 || !bytes) continue;
    const float t = float(m_eventOffsets[std::size_t(i)] - offset);
    const int status = bytes[0] & 0xF0;
    const float note = float(bytes[1]);
    const int value = size > 2 ? bytes[2] : -1;
    if (status == 0x80 || (status == 0x90 && value == 0)) {
      Qor::Event::NoteOff off(t, count, note);
      QuantiserEvent(off);
    } else if (status == 0x90 && value > 0) {
      Qor::Event::NoteOn on(t, count, note, float(value) / 127.0f);
      QuantiserEvent(on);
    } else if (status == 0xB0 && bytes[1] == 64 && value >= 64) {
      Qor::Event::SustainPedalOn pedal(t, count);
      QuantiserEvent(pedal);
    } else if (status == 0xB0 && (bytes[1] == 64 || bytes[1] == 121) && (value >= 0 || bytes[1] == 121)) {
      Qor::Event::SustainPedalOff pedal(t, count);
      QuantiserEvent(pedal);
    }
    if (bytes[0] == 0xE0 && value >= 0) {
      Qor::Event::PitchBend bend(t, count, float(value - 64) * 0.015625f * m_engineValues[kPitchBendRange]);
      QuantiserEvent(bend);
    }
  }
}

void CSOLVARAVOCODERFilter::ProcessPiece(const FilterProcessData& data, int offset, int count) noexcept {
  m_io.MapChannels(data, offset);
  if (!HasEngines()) {
    WriteSilence(0, count);
    return;
  }
  const int firstEvent = m_nextEvent;
  m_nextEvent = ScheduleEvents(offset, count);
  SendQuantiserEvents(firstEvent, m_nextEvent, offset, count);

  float* inputs[4];
  for (int c = 0; c < 4; ++c) inputs[c] = m_io.CopiedInputChannel(c);
  float* work[5];
  for (int c = 0; c < 5; ++c) {
    work[c] = m_workBuffers[std::size_t(c)].data();
    std::fill_n(work[c], count, 0.0f);
  }
  RunGain(m_inputGain, inputs[0], inputs[1], count);
  RunGain(m_auxInputGain, inputs[2], inputs[3], count);
  // The synthesizer cleans the voice in place: the input meters take the peaks before it.
  float* peaks[3] = {m_workBuffers[5].data(), m_workBuffers[6].data(), m_workBuffers[7].data()};
  bool metered[3] = {MeterPeaks(inputs[0], inputs[1], count, peaks[0]),
                     MeterPeaks(inputs[2], inputs[3], count, peaks[1]), false};

  SetSynthParameters();
  SynthEngineProcess(inputs, work, count, 0, m_synthEngine);
  m_synthHasRun = true;
  if (QuantiserRuns()) {
    if (!m_quantiserPrepared && m_quantiserHandover.Exchange(m_pitchQuantiser)) QuantiserAdopted(count);
    RunPitchQuantiser(work[4], count);
  }
  m_voiceLatency = VoiceLatency();

  const float* channels[5] = {work[0], work[1], work[2], work[3], work[4]};
  if (m_engineValues[kUseSynth] == 0) {
    channels[2] = inputs[2];
    channels[3] = inputs[3];
  }
  if (m_engineValues[kFlipInputs] != 0) {
    std::swap(channels[0], channels[2]);
    std::swap(channels[1], channels[3]);
  }
  float* outputs[2] = {m_io.OutputChannel(0), m_io.OutputChannel(1)};
  CallDspProcess(RealEngineTable(), m_engineValues, {count, channels, outputs, &m_voiceLatency},
                 m_vocoderEngine);
  for (float* channel : outputs) Qor::Engines::GuardOutput(channel, count, kOutputLimit);

  if (m_engineValues[kFreezeA] != 0 &&
      m_freezeBuffer.IsStatusIn({FreezeReapplyAfterPrepare, FreezeLoadPending}))
    HandFreezeBufferToEngine();
  if (m_resendHeldNotes) {
    RestartHeldNotes();
    m_resendHeldNotes = false;
  }
  metered[2] = MeterPeaks(outputs[0], outputs[1], count, peaks[2]);
  float* const levels[3] = {&m_engineValues[kEntryInputLevel], &m_engineValues[kEntrySidechainLevel],
                            &m_engineValues[kEntryOutputLevel]};
  FollowPeaks(levels, peaks, metered, count);
}

// The gains work in place on the input copies; a channel that stands for both sides is one.
void CSOLVARAVOCODERFilter::RunGain(Qor::SmoothedGainDB& gain, float* left, float* right,
                                    int count) noexcept {
  if (!left || !right) return;
  float* const channels[2] = {left, right};
  gain.ProcessChannels(channels, left == right ? 1 : 2, std::size_t(count));
}

void CSOLVARAVOCODERFilter::RunPitchQuantiser(float* channel, int count) noexcept {
  if (m_pitchQuantiserBlock.empty()) return;
  // Until the worker hands one over, the quantiser sounds as one without voices.
  if (!m_quantiserPrepared) {
    std::fill_n(channel, count, 0.0f);
    return;
  }
  Qor::Core::SizeBlock(m_pitchQuantiserBlock, 1, std::size_t(count));
  std::copy_n(channel, count, m_pitchQuantiserBlock[0].begin());
  const Qor::Core::Block* out = m_pitchQuantiser->Process(&m_pitchQuantiserBlock);
  if (!out || out->empty() || (*out)[0].size() < std::size_t(count)) return;
  std::copy_n((*out)[0].begin(), count, channel);
}

// Every channel is handed over even after one fails; a failure leaves the status for the
// next block to try again.
void CSOLVARAVOCODERFilter::HandFreezeBufferToEngine() noexcept {
  bool failed = false;
  for (int k = 0; k < m_freezeBuffer.GetChannelCount(); ++k) {
    const std::vector<std::uint8_t>& block = m_freezeBuffer.GetChannel(k);
    if (!SynthEngineIsFreezeEngaged(0, k, m_synthEngine)) {
      failed = true;
      continue;
    }
    // The engine copies the data during the call, and the channel's storage is float-aligned.
    const int size = int(std::min<std::size_t>(block.size(), 1u << 30));
    const auto* data = reinterpret_cast<const float*>(block.data());
    if (SynthEngineSetFreezeBuffer(0, k, data, size, m_synthEngine) != 0) failed = true;
  }
  if (failed) return;
  m_freezeBuffer.SetStatus(
      m_freezeBuffer.GetStatus() == FreezeReapplyAfterPrepare ? FreezeReappliedAfterPrepare : FreezeCurrent);
}

void CSOLVARAVOCODERFilter::WriteSilence(int offset, int count) noexcept {
  for (int c = 0; c < 2; ++c)
    if (float* out = m_io.OutputChannel(c)) std::fill_n(out + offset, count, 0.0f);
}

// ---- Outputs ----

void CSOLVARAVOCODERFilter::SetOutputString(int index, const char* text) {
  m_outputStrings.ElementAt(index).AssignEx(text, false);
  m_outputStringsDirty.GetStorage()[index].SetDirty();
}

void CSOLVARAVOCODERFilter::RefreshOutputs() {
  // Off the audio thread: what the macros counted there is written out here.
  m_macros.ReportUnknownDestinations();
  if (!m_vocoderEngine) return;
  m_outputParamValues.SetAt(kInputLevelOut, LevelDb(m_engineValues[kEntryInputLevel]));
  m_outputParamValues.SetAt(kSidechainLevel, LevelDb(m_engineValues[kEntrySidechainLevel]));
  m_outputParamValues.SetAt(kOutputLevel, LevelDb(m_engineValues[kEntryOutputLevel]));
  if (m_soundingNotes != m_notesOut.notes || m_heldNotes != m_notesOut.startedNotes ||
      m_soundingValue != m_notesOut.engineValue) {
    m_notesOut.notes.assign(m_soundingNotes.begin(), m_soundingNotes.end());
    m_notesOut.startedNotes.assign(m_heldNotes.begin(), m_heldNotes.end());
    m_notesOut.engineValue = m_soundingValue;
    m_outputCustomDirty.GetStorage()[0].SetDirty();
  }
  if (m_inputsChanged) {
    m_inputsChanged = false;
    RefreshLabels();
  }
  if (m_latencyLabelDirty) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", GetLatency());
    SetOutputString(kLatencyLabel, text);
    m_latencyLabelDirty = false;
  }
  RefreshFreezeBuffer();
  RefreshStatus();
}

namespace {

// "CH " and the host channel numbers of an engine channel pair; an unrouted channel is 0.
void ChannelLabel(char (&text)[32], const Qoravel::CQorWexelPluginIO::IOInfo* configuration, int pair) {
  const int a = configuration ? configuration->Route(2 * pair) : -1;
  const int b = configuration ? configuration->Route(2 * pair + 1) : -1;
  if (b != a)
    std::snprintf(text, sizeof text, "CH %d/%d", a + 1, b + 1);
  else
    std::snprintf(text, sizeof text, "CH %d", a + 1);
}

}  // namespace

void CSOLVARAVOCODERFilter::RefreshLabels() {
  char voice[32];
  char carrier[32];
  ChannelLabel(voice, m_io.GetCurrentConfiguration(), 0);
  ChannelLabel(carrier, m_io.GetCurrentConfiguration(), 1);
  const EngineValues& E = m_engineValues;
  SetOutputString(0, voice);
  SetOutputString(1, carrier);
  SetOutputString(2, E[kEntryFreezeBypass] != 0 ? voice : "FREEZE");
  SetOutputString(3, E[kPitchQOnOff] != 0 ? "PITCH-Q" : m_outputStrings.GetAt(2));
  SetOutputString(5, E[kUseSynth] != 0 ? "SYNTH" : carrier);
  if (E[kVocoderOnOff] != 0)
    SetOutputString(4, "VOCODER");
  else
    SetOutputString(4, E[kFlipInputs] != 0 ? m_outputStrings.GetAt(5) : m_outputStrings.GetAt(2));
}

void CSOLVARAVOCODERFilter::RefreshFreezeBuffer() {
  auto publish = [this] {
    m_freezeBuffer.SetStatus(FreezeCurrent);
    m_outputCustomDirty.GetStorage()[1].SetDirty();
  };
  if (m_freezeBuffer.GetStatus() == FreezeClearRequested) {
    m_freezeBuffer.Clear();
    publish();
    m_freezeChanged = true;
  }
  if (m_synthEngine && m_freezeBuffer.GetStatus() == FreezeCaptureRequested) {
    m_freezeBuffer.Clear();
    int size = 0;
    if (float* data = SynthEngineGetFreezeBuffer(0, 0, &size, m_synthEngine)) {
      m_freezeBuffer.AddChannel(data, std::uint64_t(std::max(size, 0)));
      SynthEngineFreeFreezeBuffer(data, m_synthEngine);
      publish();
    }
    m_freezeChanged = true;
  } else if (m_freezeBuffer.GetStatus() == FreezePublishRequested) {
    publish();
    m_freezeChanged = true;
  }
}

void CSOLVARAVOCODERFilter::RefreshStatus() noexcept {
  m_outputParamValues.SetAt(kFlashKeyboardModeTrigger, 0);
  if (m_flashKeyboardModeRequest) {
    m_flashKeyboardModeRequest = 0;
    m_outputParamValues.SetAt(kFlashKeyboardModeTrigger, 1);
  }
  // The update flag pulses for one refresh each time a long block is seen.
  if (m_blockTooLong == 0 || m_outputParamValues.GetAt(kFilterStatusUpdated) != 0) {
    m_outputParamValues.SetAt(kFilterStatusUpdated, 0);
  } else {
    m_outputParamValues.SetAt(kFilterStatus, m_blockTooLong);
    m_outputParamValues.SetAt(kFilterStatusUpdated, 1);
  }
}

}  // namespace SOLVARAVOCODER
