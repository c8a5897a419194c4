// Renders the impulse response of the plug-in a plug-in property holds into a 32-bit float WAV
// file "IRCapture<n>.wav" in the user's documents folder. It works on a second instance made
// from a copy of the first one's saved state, so the running instance is left alone. No
// command of the product runs it; the load action owns one.
#pragma once

#include <cstdint>
#include <string>

#include "appengine/document/CustomAction.h"
#include "datamodel/CaptureObject.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::PluginHost {

// Renders one impulse through the processor (set up already) and writes what it gives, trimmed
// and folded to one channel when every channel is alike, to path. True when every frame was
// written; a silent response leaves a header-only file and gives false. processedBlocks (may be
// null) receives the number of blocks rendered, warm-up included.
bool CaptureImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, std::int32_t maxBlockSize,
                            const std::string& path, std::int64_t* processedBlocks = nullptr);

// The render's block length, warm-up blocks and block limit.
struct ImpulseCapturePlan {
  std::int32_t blockLength;
  std::int64_t warmUpBlocks;
  std::int64_t blockLimit;
};
ImpulseCapturePlan PlanImpulseCapture(double sampleRate, std::int32_t maxBlockSize, std::int32_t latency);

class CCapturePluginAsImpulseAction : public virtual AppEngine::ICustomAction {
 public:
  CCapturePluginAsImpulseAction() = default;
  ~CCapturePluginAsImpulseAction() override = default;
  CCapturePluginAsImpulseAction(const CCapturePluginAsImpulseAction&) = delete;
  CCapturePluginAsImpulseAction& operator=(const CCapturePluginAsImpulseAction&) = delete;

  // Set by the owner before Link.
  void SetIdentifiers(const std::string& propertyId, const std::string& sampleRateId,
                      const std::string& maxBlockSizeId);

  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  // True when the plug-in property and the sample-rate parameter were found.
  bool Link(AppEngine::IAppModelConnect& connect) override;
  void Unlink() override;
  void Execute() override { Capture(); }
  // The file written, or empty when nothing was captured.
  std::string Capture();

  // The number the next capture tries first.
  static std::int32_t GetNextCaptureNumber() noexcept;

 private:
  const DataModel::IConstCaptureParam* Find(AppEngine::IAppModelConnect& connect, const std::string& id,
                                            bool report);

  std::string m_propertyId;
  std::string m_sampleRateId = "dsp.sample_rate";
  std::string m_maxBlockSizeId = "dsp.max_block_size";
  Core::IMessageLog* m_log = nullptr;
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  const DataModel::IConstCaptureParam* m_sampleRate = nullptr;
  const DataModel::IConstCaptureParam* m_maxBlockSize = nullptr;
  const DataModel::IConstCaptureParam* m_connectedInputs = nullptr;
  const DataModel::IConstCaptureParam* m_connectedOutputs = nullptr;
  const DataModel::IConstCaptureParam* m_inputBuses = nullptr;
  const DataModel::IConstCaptureParam* m_outputBuses = nullptr;
};

}  // namespace Wexel::Audio::PluginHost
