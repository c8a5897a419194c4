// A small headless VST2 host: loads a module, enters it under either entry name with a host
// callback that records every call and answers as a host does, and drives one effect through
// its dispatcher, processReplacing and parameter functions.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/VSTInterface.h"

namespace VST2TestHost {

using namespace Wexel::Vst2;

// One call the effect made of its host.
struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  std::thread::id thread;
};

struct MidiMessage {
  VstInt32 deltaFrames;
  std::uint8_t data[3];
};

// The host side of one effect: the answers it gives and what it was asked.
class CHost {
 public:
  CHost();
  // What the callback answers to audioMasterVersion (0: no usable host).
  std::atomic<VstIntPtr> version{2400};
  // Whether audioMasterGetTime gives the record below.
  std::atomic<bool> sendsTime{true};
  VstTimeInfo timeInfo{};
  // The answer to audioMasterCurrentId while a shell plug-in is made.
  std::atomic<VstInt32> currentId{0};

  std::vector<HostCall> Calls() const;
  int Count(VstInt32 opcode) const;
  void ClearCalls();
  std::vector<MidiMessage> TakeMidiOut();

  VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  // The callback every effect of this host gets.
  static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float opt);

 private:
  mutable std::mutex m_lock;
  std::vector<HostCall> m_calls;
  std::vector<MidiMessage> m_midiOut;
};

// A module loaded by path (RTLD_NOW | RTLD_LOCAL); dlclose at destruction.
class CModule {
 public:
  static std::unique_ptr<CModule> Load(const std::string& path, std::string& error);
  CModule(const CModule&) = delete;
  CModule& operator=(const CModule&) = delete;
  ~CModule();
  VSTPluginMainProc GetEntry() const noexcept { return m_entry; }
  void* Symbol(const char* name) const;

 private:
  CModule() = default;
  void* m_handle = nullptr;
  VSTPluginMainProc m_entry = nullptr;
};

// One effect of a module with its host.
class CPlugin {
 public:
  // Null when the entry returns no effect.
  static std::unique_ptr<CPlugin> Create(CModule& module, std::unique_ptr<CHost> host = nullptr);
  CPlugin(const CPlugin&) = delete;
  CPlugin& operator=(const CPlugin&) = delete;
  // effClose (which deletes the effect).
  ~CPlugin();

  AEffect* Effect() const noexcept { return m_effect; }
  CHost& Host() noexcept { return *m_host; }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  // effOpen, sample rate, block size and resume.
  void Start(float sampleRate, VstInt32 blockSize);
  void Suspend() { Dispatch(effMainsChanged, 0, 0); }
  void Resume() { Dispatch(effMainsChanged, 0, 1); }

  // One block: inputs and outputs, one buffer per channel (numInputs and numOutputs of them).
  void Process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
               VstInt32 frames);
  // Events for the next block: (delta frames, status, data1, data2).
  void SendMidi(const std::vector<MidiMessage>& messages);

  void SetParameter(VstInt32 index, float value) { m_effect->setParameter(m_effect, index, value); }
  float GetParameter(VstInt32 index) { return m_effect->getParameter(m_effect, index); }
  std::string Text(VstInt32 opcode, VstInt32 index = 0, std::size_t size = 256);
  VstIntPtr CanDo(const char* text);
  std::vector<char> GetChunk();
  VstIntPtr SetChunk(const void* data, VstInt32 size);

  // The editor calls: the rectangle the effect reports (false when it reports none), opening in
  // an X window of the host's, the idle call a host makes from its user-interface loop, closing.
  bool EditGetRect(ERect& rect);
  bool EditOpen(unsigned long window) {
    return Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window)) != 0;
  }
  void EditIdle() { Dispatch(effEditIdle); }
  void EditClose() { Dispatch(effEditClose); }

 private:
  CPlugin() = default;
  std::unique_ptr<CHost> m_host;
  AEffect* m_effect = nullptr;
  std::vector<float*> m_inputPointers;
  std::vector<float*> m_outputPointers;
};

}  // namespace VST2TestHost
