/*
 * Stands in for the host around one effect instance. Packets posted to the controller land in its
 * members, the block's context points at those members, and Process hands that context to the
 * process procedure. The controller must therefore outlive the block. Separately, the automation
 * delegate logs requests as text, and the chunk store carries a saved state from one effect to
 * another.
 */
#include "testing/aax/AAXTestHost.h"

namespace Wexel::Testing {

namespace {

// A null out pointer gets the same error as a failing controller, and on error nothing is written.
template <class T>
AAX_Result Answer(bool failing, T* out, T value) {
  if (failing || !out) return AAX_ERROR_UNIMPLEMENTED;
  *out = value;
  return AAX_SUCCESS;
}

}  // namespace

AAX_Result CAAXTestController::GetSampleRate(float* rate) const { return Answer(failing, rate, sampleRate); }
AAX_Result CAAXTestController::GetInputStemFormat(AAX_EStemFormat* format) const {
  return Answer(failing, format, input);
}
AAX_Result CAAXTestController::GetOutputStemFormat(AAX_EStemFormat* format) const {
  return Answer(failing, format, output);
}
AAX_Result CAAXTestController::GetMaximumBlockSize(std::int32_t* samples) const {
  return Answer(failing, samples, maxBlock);
}

AAX_Result CAAXTestController::SetSignalLatency(std::int32_t samples) {
  latencies.push_back(samples);
  return AAX_SUCCESS;
}

AAX_Result CAAXTestController::PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) {
  // Counts refused packets too. A packet is accepted only when its size matches the member
  // exactly; for field 1 the bytes copied are the pointer itself, so the algorithm object must
  // stay alive while blocks run.
  ++packets;
  if (field == 0 && size == sizeof bypassPacket)
    std::memcpy(&bypassPacket, data, size);
  else if (field == 1 && size == sizeof algorithmPacket)
    std::memcpy(&algorithmPacket, data, size);
  else
    return AAX_ERROR_NULL_OBJECT;
  return AAX_SUCCESS;
}

AAX_Result CAAXTestController::SendNotification(AAX_CTypeID type, const void*, std::uint32_t) {
  notifications.push_back(type);
  return AAX_SUCCESS;
}

AAX_Result CAAXTestAutomation::PostTouchRequest(const char* id) {
  requests.push_back(std::string("touch ") + id);
  return AAX_SUCCESS;
}

AAX_Result CAAXTestAutomation::PostSetValueRequest(const char* id, double normalized) {
  // std::to_string writes six decimals: id "gain" with 0.5 is logged as "set gain 0.500000".
  requests.push_back(std::string("set ") + id + " " + std::to_string(normalized));
  return AAX_SUCCESS;
}

AAX_Result CAAXTestAutomation::PostReleaseRequest(const char* id) {
  requests.push_back(std::string("release ") + id);
  return AAX_SUCCESS;
}

CAAXTestBlock::CAAXTestBlock(CAAXTestController& controller, int inputCount, int outputCount, int frames)
    : inputs(std::size_t(inputCount), std::vector<float>(std::size_t(frames), 0.0f)),
      outputs(std::size_t(outputCount), std::vector<float>(std::size_t(frames), 0.0f)),
      m_controller(controller) {
  // These pointers are taken once, so a test may change samples but must not resize the channels
  // afterwards.
  for (auto& channel : inputs) m_in.push_back(channel.data());
  for (auto& channel : outputs) m_out.push_back(channel.data());
}

// The frame count must not exceed the one given to the constructor, as the context carries bare
// pointers. Packets are passed by address, so one posted after this call is still seen.
const WexelExt::AAXPlugin::SAAXAlgorithmContext& CAAXTestBlock::Context(std::int32_t frames) {
  m_frames = frames;
  m_context.bypassPacket = &m_controller.bypassPacket;
  m_context.algorithmPacket = &m_controller.algorithmPacket;
  m_context.inputs = m_in.data();
  m_context.outputs = m_out.data();
  m_context.bufferLength = &m_frames;
  m_context.midiInput = withMIDIIn ? &midiIn : nullptr;
  m_context.midiOutput = withMIDIOut ? &midiOut : nullptr;
  m_context.sideChainChannel = &sideChainChannel;
  return m_context;
}

void CAAXTestBlock::Process(std::int32_t frames, AAX_CProcessProc procedure) {
  // The procedure takes a begin and end pointer over an array of contexts; with one instance the
  // end is instances + 1.
  void* const instances[] = {const_cast<WexelExt::AAXPlugin::SAAXAlgorithmContext*>(&Context(frames))};
  (procedure ? procedure : &WexelExt::AAXPlugin::ProcessAAXInstances)(instances, instances + 1);
}

bool CAAXChunkStore::Save(const AAX_CEffectParameters& effect, AAX_CTypeID chunkId) {
  std::uint32_t size = 0;
  // A size below the header is refused before the buffer is touched, so the chunk saved earlier
  // survives; a failing GetChunk comes after the buffer was replaced.
  if (effect.GetChunkSize(chunkId, &size) != AAX_SUCCESS || size < AAX_CHUNK_HEADER_SIZE) return false;
  bytes.assign(size, '\0');
  Chunk()->fChunkID = chunkId;
  id = chunkId;
  return effect.GetChunk(chunkId, Chunk()) == AAX_SUCCESS;
}

AAX_Result CAAXChunkStore::Restore(AAX_CEffectParameters& effect) const {
  return effect.SetChunk(id, Chunk());
}

// Reads up to the first zero byte, or to the end of the data if there is none: 10 data bytes
// holding "abc" and then zeros give "abc". A chunk of only a header gives an empty text.
std::string CAAXChunkStore::Text() const {
  if (bytes.size() <= AAX_CHUNK_HEADER_SIZE) return {};
  return std::string(Chunk()->fData, strnlen(Chunk()->fData, bytes.size() - AAX_CHUNK_HEADER_SIZE));
}

}  // namespace Wexel::Testing
