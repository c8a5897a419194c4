// A test plug-in the object factory makes: a fixed FIR filter per channel, chosen by its state,
// so that an impulse response captured from it can be checked against the taps.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/dsp/FilterProductInfo.h"
#include "core/ObjectFactory.h"
#include "plugin-host/BuiltInPluginPropertyValue.h"
#include "serialization/DataStream.h"
#include "testing/IdentityProcessor.h"

namespace HostFir {

namespace W = Wexel;

enum Kind : int {
  kSameOnBoth = 0,     // one kernel on both channels: folds to one channel
  kOwnPerChannel = 1,  // the right channel inverted
  kSilent = 2,         // outputs nothing
  kLateEcho = 3,       // a quiet start, then silence, then an echo within the second of silence
};

// The taps of channel c for a kind.
inline std::vector<float> Taps(int kind, int channel, double sampleRate = 48000.0) {
  std::vector<float> taps;
  if (kind == kSilent) return taps;
  if (kind == kLateEcho) {
    const std::size_t echo = std::size_t(sampleRate * 0.6);
    taps.assign(echo + 1, 0.0f);
    taps[0] = 0.5f;
    taps[echo] = 0.25f;
    return taps;
  }
  for (int n = 0; n < 700; ++n) taps.push_back(float(std::exp(-n / 90.0) * std::cos(n * 0.3)));
  if (kind == kOwnPerChannel && channel == 1)
    for (float& tap : taps) tap = -tap;
  return taps;
}

// Convolution kept as the input samples still sounding, so that sparse input (an impulse)
// costs little however long the taps are.
class CFirProcessor : public TestKit::CIdentityProcessor {
 public:
  CFirProcessor() : CIdentityProcessor(2) {}
  void Setup(double sampleRate, const W::Audio::DSP::FilterSetup& setup) override {
    CIdentityProcessor::Setup(sampleRate, setup);
    Reset();
  }
  void Start() override { ++starts; }
  void Stop() override { ++stops; }
  void Process(const W::Audio::DSP::FilterProcessData& block) override {
    for (int c = 0; c < block.outputs->GetCount(); ++c) {
      const std::vector<float>& taps = m_taps[std::size_t(c)];
      std::vector<Sounding>& sounding = m_sounding[std::size_t(c)];
      const float* in = block.inputs->GetAt(c).GetReadSamples();
      float* out = block.outputs->GetAt(c).GetWriteSamples();
      for (int i = 0; i < block.sampleCount; ++i) {
        if (in[i] != 0.0f) sounding.push_back({0, in[i]});
        double sum = 0.0;
        for (Sounding& s : sounding) sum += double(s.amplitude) * (s.age < taps.size() ? taps[s.age] : 0.0f);
        out[i] = float(sum);
        for (Sounding& s : sounding) ++s.age;
        std::erase_if(sounding, [&](const Sounding& s) { return s.age >= taps.size(); });
      }
    }
  }
  void SetKind(int kind) {
    m_kind = kind;
    Reset();
  }
  int GetKind() const noexcept { return m_kind; }
  int starts = 0, stops = 0;

 private:
  struct Sounding {
    std::size_t age;
    float amplitude;
  };
  void Reset() {
    for (int c = 0; c < 2; ++c) {
      m_taps[std::size_t(c)] = Taps(m_kind, c, rate > 0 ? rate : 48000.0);
      m_sounding[std::size_t(c)].clear();
    }
  }
  int m_kind = kSameOnBoth;
  std::vector<float> m_taps[2];
  std::vector<Sounding> m_sounding[2];
};

class CFirPlugin : public W::Audio::Plugin::IAudioPlugin, public virtual W::Serialization::ISerializable {
 public:
  static constexpr char ClassId[] = "{F1F1F1F1-0000-4000-8000-0000000000F1}";
  CFirPlugin() { ++made; }
  const W::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
  W::Audio::Plugin::IAudioProcessor& GetAudioProcessor() override { return processor; }
  W::Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  W::Audio::Plugin::IPresets& GetPresets() override { return m_presets; }
  W::Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  bool SerializeTo(W::Serialization::IWriteDataStream& s) const override {
    return s.WriteInt("kind", processor.GetKind());
  }
  bool DeSerializeFrom(const W::Serialization::IReadDataStream& s) override {
    std::int32_t kind = 0;
    if (!s.ReadInt("kind", kind)) return false;
    processor.SetKind(kind);
    return true;
  }

  static inline int made = 0;
  CFirProcessor processor;

 private:
  class CNoPresets : public W::Audio::Plugin::IPresets {
   public:
    std::int32_t GetCount() const override { return 0; }
    const W::Audio::Plugin::IPreset& GetAt(int) const override { std::abort(); }
    W::Audio::Plugin::IPreset& GetAt(int) override { std::abort(); }
  };
  W::Audio::DSP::CFilterProductInfo m_info{"Maker", "FIR", nullptr, "Maker", "FIR", 0};
  CNoPresets m_presets;
};

// Makes the plug-in for the object factory, so that values recreate it from its class.
class CFirFactory : public W::Runtime::IObjectFactory {
 public:
  void* CreateObject(const char* classId, const char* interfaceId) override {
    if (std::strcmp(classId, CFirPlugin::ClassId) != 0 ||
        std::strcmp(interfaceId, W::Audio::PluginHost::CBuiltInPluginPropertyValue::PluginInterface) != 0)
      return nullptr;
    return static_cast<W::Audio::Plugin::IAudioPlugin*>(new CFirPlugin());
  }
};

inline CFirFactory firFactory;
inline const bool firRegistered = W::Runtime::RegisterObjectFactory(
    CFirPlugin::ClassId, W::Audio::PluginHost::CBuiltInPluginPropertyValue::PluginInterface, &firFactory);

}  // namespace HostFir
