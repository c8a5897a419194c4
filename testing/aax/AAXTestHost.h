// A host's side of an AAX instance over our layer: the controller with its sample rate, block
// size and stem formats, which records latency, notifications and posted packets into the
// algorithm context it keeps; an automation delegate that records requests; the context's
// buffers for one block; and a chunk store that saves and restores chunks as a host does.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "adapters/aax/AAXPluginAlgo.h"
#include "platform/aax/AAXEffectParameters.h"
#include "testing/aax/AAXTestMIDINode.h"

namespace Wexel::Testing {

class CAAXTestController final : public AAX_IController {
 public:
  AAX_Result GetSampleRate(float* rate) const override;
  AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override;
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override;
  AAX_Result GetMaximumBlockSize(std::int32_t* samples) const override;
  AAX_Result SetSignalLatency(std::int32_t samples) override;
  AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) override;
  AAX_Result SendNotification(AAX_CTypeID type, const void* data, std::uint32_t size) override;

  float sampleRate = 48000.0f;
  std::int32_t maxBlock = 1024;
  AAX_EStemFormat input = AAX_STEM_FORMAT(1, 2), output = AAX_STEM_FORMAT(1, 2);
  bool failing = false;  // every question fails
  std::vector<std::int32_t> latencies;
  std::vector<AAX_CTypeID> notifications;
  // The packets of fields 0 and 1 as the context hands them to the process procedure.
  float bypassPacket = 0.0f;
  WexelExt::AAXPlugin::CAAXPluginAlgo* algorithmPacket = nullptr;
  int packets = 0;
};

class CAAXTestAutomation final : public AAX_IAutomationDelegate {
 public:
  AAX_Result PostTouchRequest(const char* id) override;
  AAX_Result PostSetValueRequest(const char* id, double normalized) override;
  AAX_Result PostReleaseRequest(const char* id) override;

  // "touch id", "set id value", "release id".
  std::vector<std::string> requests;
};

// The buffers and context of one instance's blocks.
class CAAXTestBlock {
 public:
  CAAXTestBlock(CAAXTestController& controller, int inputs, int outputs, int frames);
  // The context as the host hands it over, with the block's length.
  const WexelExt::AAXPlugin::SAAXAlgorithmContext& Context(std::int32_t frames);
  // Runs the process procedure over this one instance: the adapter's, or one a module gave.
  void Process(std::int32_t frames, AAX_CProcessProc procedure = nullptr);

  std::vector<std::vector<float>> inputs, outputs;
  std::int32_t sideChainChannel = 0;
  CAAXTestMIDINode midiIn, midiOut;
  bool withMIDIIn = true, withMIDIOut = true;

 private:
  CAAXTestController& m_controller;
  std::vector<const float*> m_in;
  std::vector<float*> m_out;
  std::int32_t m_frames = 0;
  WexelExt::AAXPlugin::SAAXAlgorithmContext m_context{};
};

// Saves chunks through size then data, as a host does, and hands them back.
class CAAXChunkStore {
 public:
  // False when the size or the chunk call fails.
  bool Save(const AAX_CEffectParameters& effect, AAX_CTypeID id);
  AAX_Result Restore(AAX_CEffectParameters& effect) const;
  const AAX_SPlugInChunk* Chunk() const { return reinterpret_cast<const AAX_SPlugInChunk*>(bytes.data()); }
  AAX_SPlugInChunk* Chunk() { return reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()); }
  std::string Text() const;

  AAX_CTypeID id = 0;
  std::vector<char> bytes;
};

}  // namespace Wexel::Testing
