// One core parameter as an AAX parameter: its real value is the framework value, mapped through
// the parameter's control setting and printed by its own converter; bound to one adapter that
// carries values to and from the core. Names are read by the host while the refresh renames.
#pragma once

#include <cstddef>

#include "adapters/aax/AAXParamAdapter.h"
#include "core/CriticalSection.h"
#include "datamodel/MIDICCSetting.h"
#include "platform/aax/AAXParameter.h"

namespace WexelExt::AAXPlugin {

class CAAXPluginParameter final : public AAX_CParameter<double> {
 public:
  // Binds itself to the adapter; the adapter and the setting outlive it.
  CAAXPluginParameter(CAAXPluginParamAdapter& adapter, const Wexel::Audio::Plugin::IMIDICCSetting& setting,
                      const char* prefix);

  std::string Name() const override;
  std::string ShortenedName(std::int32_t maxChars) const override;
  void UpdateNormalizedValue(double normalized) override;
  // The same update with nothing recorded by the host (output values).
  void UpdateNormalizedValueQuietly(double normalized) { UpdateNormalizedValue(normalized); }

  // Full name prefix + name; the 16-character name from the full name, the 8- and 4-character
  // ones from the name alone. A second naming replaces the three shortened names.
  void SetAAXParameterName(const char* name, const char* prefix);

 private:
  CAAXPluginParamAdapter& m_adapter;
  mutable Wexel::System::CCriticalSection m_nameLock;
  bool m_named = false;
  std::size_t m_shortIndexes[3] = {};
};

}  // namespace WexelExt::AAXPlugin
