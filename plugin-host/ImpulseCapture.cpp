/*
 * Renders a plug-in's response to a single impulse and stores it as a numbered WAV file. Capture
 * copies the property's saved state into a new value object, reserves a file name, and has
 * CaptureImpulseResponse drive the new instance: a warm-up on silence, one block with the impulse,
 * then silence until the output has died away or the limit is reached. CBlockStreams holds the
 * input or output of a block, and CCaptureBuffers collects the output, then trims, folds and
 * writes it. The next file number is shared by the whole process and moves on only after a
 * complete write.
 */
#include "plugin-host/ImpulseCapture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "core/ObjectFactory.h"
#include "core/WavFileWriter.h"
#include "platform/SpecialFolders.h"
#include "plugin-host/AudioPluginPropertyValue.h"
#include "plugin-host/PluginActionSupport.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::PluginHost {

namespace {

// The number the next capture tries first; shared by every action of the process.
std::atomic<std::int32_t> nextCaptureNumber{1};
// The largest magnitude that still counts as silence, -200 dB against a full scale of 1.0.
constexpr float kSilence = 1e-10f;
// How many taken names a capture walks past before it gives up.
constexpr std::int32_t kNameAttempts = 100000;

bool IsSilent(const DSP::IAudioStream& stream, std::int32_t length) {
  if (stream.IsSilent()) return true;
  const float* samples = stream.GetReadSamples();
  for (std::int32_t i = 0; i < length; ++i)
    if (std::fabs(samples[i]) > kSilence) return false;
  return true;
}

// The render's output channels, each written block after block.
class CCaptureBuffers {
 public:
  CCaptureBuffers(std::int32_t outputs, std::int64_t capacity)
      : m_channels(std::size_t(outputs), std::vector<float>(std::size_t(capacity), 0.0f)) {}

  // Does no bounds check: the capacity given to the constructor must cover every block appended.
  void Append(const DSP::IAudioStreams& outputs, std::int32_t length) {
    for (std::size_t c = 0; c < m_channels.size(); ++c) {
      const DSP::IAudioStream& stream = outputs.GetAt(int(c));
      // The buffer is zero from construction, so a silent block needs no copy, only the move of
      // the position.
      if (stream.IsSilent()) continue;
      const float* samples = stream.GetReadSamples();
      std::copy(samples, samples + length, m_channels[c].begin() + m_position);
    }
    m_position += length;
  }

  // One past the last audible sample of any channel (a channel never written stays zero);
  // every channel cut there.
  std::int64_t Trim() {
    std::int64_t length = 0;
    for (const auto& channel : m_channels) {
      // Each channel is searched backwards, and only as far as the longest end found so far: if
      // the first channel ends at 700, the second is searched only in the samples past 700 and can
      // only raise the length.
      for (std::int64_t i = m_position; i > length; --i) {
        if (std::fabs(channel[std::size_t(i - 1)]) > kSilence) {
          length = i;
          break;
        }
      }
    }
    for (auto& channel : m_channels) channel.resize(std::size_t(length));
    return length;
  }

  // Channels all alike become one; no channel becomes one empty channel.
  void Fold() {
    bool alike = true;
    // Neighbours are compared sample for sample, which is enough to prove all of them equal; Trim
    // has already given them one length.
    for (std::size_t c = 1; c < m_channels.size() && alike; ++c) alike = m_channels[c] == m_channels[c - 1];
    if (alike && m_channels.size() > 1) m_channels.resize(1);
    // Write reads the length from channel 0, so one must exist.
    if (m_channels.empty()) m_channels.emplace_back();
  }

  bool Write(const std::string& path, double sampleRate) const {
    std::vector<CWavChannel> channels;
    for (const auto& channel : m_channels) channels.push_back({channel.data(), 0, 1});
    // The writer refuses a channel without samples; an empty capture still leaves its header.
    static const float none = 0.0f;
    for (auto& channel : channels)
      if (!channel.samples) channel.samples = &none;
    return WriteWavFile(path.c_str(), std::floor(sampleRate), channels.data(), int(channels.size()),
                        std::int64_t(m_channels[0].size()));
  }

 private:
  std::vector<std::vector<float>> m_channels;
  std::int64_t m_position = 0;
};

// I or O streams of one block, zeroed and flagged silent.
class CBlockStreams {
 public:
  CBlockStreams(std::int32_t count, std::int32_t length)
      : m_samples(std::size_t(count), std::vector<float>(std::size_t(length), 0.0f)) {
    for (auto& samples : m_samples) m_streams.emplace_back(samples.data(), length);
    // Made after the loop, because it is given the address of the stream array, which can move
    // while the vector grows.
    m_set = std::make_unique<DSP::CAudioStreams>(count, m_streams.data());
    Silence();
  }
  DSP::CAudioStreams& Get() noexcept { return *m_set; }
  void Silence() {
    for (auto& stream : m_streams) stream.SetSilent(true);
  }
  void Impulse() {
    // Index 0 exists because a planned block is at least one frame long.
    for (auto& stream : m_streams) stream.GetWriteSamples()[0] = 1.0f;
  }

 private:
  std::vector<std::vector<float>> m_samples;
  std::vector<DSP::CAudioStream> m_streams;
  std::unique_ptr<DSP::CAudioStreams> m_set;
};

// Creates the first free "IRCapture<n>.wav" from the next number on (never replacing a file);
// its number, or -1 when none could be created.
std::int32_t ReserveCaptureFile(const std::string& folder, std::string& path) {
  std::int32_t number = nextCaptureNumber.load();
  for (std::int32_t attempt = 0; attempt < kNameAttempts && number > 0; ++attempt, ++number) {
    path = folder + "IRCapture" + std::to_string(number) + ".wav";
    // O_EXCL makes the test for the name and its creation one step, so two captures can't get the
    // same file. With 1 and 2 taken, the loop creates 3 and leaves it empty for the writer to fill
    // by path.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return number;
    }
    if (errno != EEXIST) break;
  }
  path.clear();
  return -1;
}

std::string CaptureFolder() {
  std::string folder = Platform::GetDocumentsFolder();
  if (folder.empty()) return folder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Advances the next number past the one just used, whatever other captures did meanwhile.
void MarkUsed(std::int32_t number) {
  std::int32_t expected = nextCaptureNumber.load();
  // A failed exchange reloads expected, so the loop also ends when another capture has moved the
  // number further. After using 5, a next number of 3 becomes 6, while 8 stays 8.
  while (expected <= number && !nextCaptureNumber.compare_exchange_weak(expected, number + 1)) {
  }
}

}  // namespace

// The warm-up is about one second and the limit about 30 seconds plus the latency, both rounded to
// the nearest block. At 48000 Hz with blocks of 512 and no latency, that is 93.75, so 94 blocks,
// and 2812.5, so 2813.
ImpulseCapturePlan PlanImpulseCapture(double sampleRate, std::int32_t maxBlockSize, std::int32_t latency) {
  ImpulseCapturePlan plan{};
  plan.blockLength = maxBlockSize > 0 ? maxBlockSize : 4096;
  plan.warmUpBlocks = static_cast<std::int64_t>(sampleRate / plan.blockLength + 0.5);
  plan.blockLimit = static_cast<std::int64_t>((30.0 * sampleRate + latency) / plan.blockLength + 0.5);
  return plan;
}

bool CaptureImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, std::int32_t maxBlockSize,
                            const std::string& path, std::int64_t* processedBlocks) {
  // The block length doesn't depend on the latency, so 0 will do here; the real latency is asked
  // for only after Start.
  const std::int32_t block = PlanImpulseCapture(sampleRate, maxBlockSize, 0).blockLength;
  const DSP::IIOConfiguration& io = processor.GetCurrentIOConfiguration();
  const std::int32_t inputs = io.GetInputs().GetCount();
  const std::int32_t outputs = io.GetOutputs().GetCount();
  CBlockStreams in(inputs, block), out(outputs, block);
  DSP::FilterProcessData data;
  data.inputs = &in.Get();
  data.outputs = &out.Get();
  data.sampleCount = block;

  processor.Start();
  const ImpulseCapturePlan plan = PlanImpulseCapture(sampleRate, maxBlockSize, processor.GetLatency());
  for (std::int64_t i = 0; i < plan.warmUpBlocks; ++i) {
    out.Silence();
    processor.Process(data);
  }
  // Allocated once at its largest, before the render.
  CCaptureBuffers capture(outputs, std::max<std::int64_t>(plan.blockLimit, 1) * block);
  in.Impulse();
  out.Silence();
  processor.Process(data);
  capture.Append(out.Get(), block);
  in.Silence();
  // The impulse block is already counted in k. With 94 warm-up blocks and sound up to the tenth
  // block, 94 silent ones follow, k ends at 104 and processedBlocks is 198. A single audible block
  // sets the run back to 0.
  std::int64_t silentRun = 0, k = 1;
  for (; k < plan.blockLimit && silentRun < plan.warmUpBlocks; ++k) {
    // Flagged again before each block, so an output the processor leaves alone counts as silence
    // and not as the samples of an earlier block.
    out.Silence();
    processor.Process(data);
    capture.Append(out.Get(), block);
    bool silent = true;
    for (std::int32_t c = 0; c < outputs && silent; ++c) silent = IsSilent(out.Get().GetAt(c), block);
    silentRun = silent ? silentRun + 1 : 0;
  }
  processor.Stop();
  if (processedBlocks) *processedBlocks = plan.warmUpBlocks + k;
  capture.Trim();
  capture.Fold();
  return capture.Write(path, sampleRate);
}

void CCapturePluginAsImpulseAction::SetIdentifiers(const std::string& propertyId,
                                                   const std::string& sampleRateId,
                                                   const std::string& maxBlockSizeId) {
  m_propertyId = propertyId;
  m_sampleRateId = sampleRateId;
  m_maxBlockSizeId = maxBlockSizeId;
}

Core::IMessageLog* CCapturePluginAsImpulseAction::SetMessageLog(Core::IMessageLog* log) {
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

const DataModel::IConstCaptureParam* CCapturePluginAsImpulseAction::Find(AppEngine::IAppModelConnect& connect,
                                                                         const std::string& id, bool report) {
  return LookUp<const DataModel::IConstCaptureParam>(connect, id, report ? m_log : nullptr);
}

bool CCapturePluginAsImpulseAction::Link(AppEngine::IAppModelConnect& connect) {
  Unlink();
  m_property = LookUp<const DataModel::IConstCaptureCustomProperty>(connect, m_propertyId, m_log);
  m_sampleRate = Find(connect, m_sampleRateId, true);
  // The rest have their defaults when the model lacks them.
  m_maxBlockSize = Find(connect, m_maxBlockSizeId, false);
  m_connectedInputs = Find(connect, "dsp.connected_inputs_count", false);
  m_connectedOutputs = Find(connect, "dsp.connected_outputs_count", false);
  m_inputBuses = Find(connect, "dsp.input_busses_count", false);
  m_outputBuses = Find(connect, "dsp.output_busses_count", false);
  return m_property && m_sampleRate;
}

void CCapturePluginAsImpulseAction::Unlink() {
  m_property = nullptr;
  m_sampleRate = m_maxBlockSize = nullptr;
  m_connectedInputs = m_connectedOutputs = m_inputBuses = m_outputBuses = nullptr;
}

std::int32_t CCapturePluginAsImpulseAction::GetNextCaptureNumber() noexcept {
  return nextCaptureNumber.load();
}

std::string CCapturePluginAsImpulseAction::Capture() {
  if (!m_property || !m_sampleRate) return {};
  const DataModel::Objects::IDynamicPropertyValue& value = m_property->GetValue();
  if (!value.GetConstInterface(CAudioPluginPropertyValue::PluginInterfaceId)) return {};
  Serialization::CMemDataObject state;
  if (!value.SerializeTo(state)) return {};
  const char* valueInterface =
      Runtime::TInterfaceIdentifier<DataModel::Objects::IDynamicPropertyValue>::Get();
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(
          Runtime::CreateObject(value.GetTypeId(), valueInterface)));
  auto* plugin = dynamic_cast<CAudioPluginPropertyValue*>(fresh.get());
  if (!plugin) return {};

  AudioInitSettings settings;
  settings.sampleRate = m_sampleRate->GetValue();
  settings.maxBlockSize = TruncatedParamValue(m_maxBlockSize, 0);
  settings.connectedInputs = TruncatedParamValue(m_connectedInputs, -1);
  settings.connectedOutputs = TruncatedParamValue(m_connectedOutputs, -1);
  settings.inputBuses = TruncatedParamValue(m_inputBuses, 0);
  settings.outputBuses = TruncatedParamValue(m_outputBuses, 0);
  plugin->ConnectMetadata(m_property->GetInfo().GetMetadataFactory());
  // The settings must be in place before the state is read: a value such as
  // TFormatPluginPropertyValue sets a plug-in up while installing it only if a sample rate was
  // given, and the render needs a processor already set up.
  plugin->Init(settings);
  plugin->DeSerializeFrom(state);
  Plugin::IAudioPlugin* instance = plugin->GetHeldPlugin();
  std::string path;
  if (!instance) return {};
  // Reserved only once a plug-in is held, so a failed load leaves no empty file.
  const std::int32_t number = ReserveCaptureFile(CaptureFolder(), path);
  if (number < 0) return {};
  const bool written =
      CaptureImpulseResponse(instance->GetAudioProcessor(), settings.sampleRate, settings.maxBlockSize, path);
  plugin->ConnectMetadata(nullptr);
  if (!written) {
    // A name the writer left empty is given back; a header-only file stays as written.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_size == 0) ::unlink(path.c_str());
    return {};
  }
  // Reached only after a complete write, so a failed capture's number is tried again, and passed
  // over if its header-only file still holds the name.
  MarkUsed(number);
  return path;
}

}  // namespace Wexel::Audio::PluginHost
