// What the core asks of the value it gives a custom property marked "self_plugin": the value
// (a built-in plug-in value of the hosting code, made by its class identifier) takes the
// core's own plug-in wrapper.
#pragma once

#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::Plugin {

inline constexpr char kBuiltInPluginValueClassId[] = "{3E2902C6-FFDD-448D-8848-B2BE23C77690}";

class ISelfPluginValue {
 public:
  static constexpr char InterfaceId[] = "{6A1D3F20-5C4B-4E8A-9D27-3B5F0C8E1A74}";
  // Takes over plugin under the identifier; null lets the held plug-in go (its state is not
  // kept: the core is going).
  virtual void HoldPlugin(IAudioPlugin* plugin, const char* pluginID) = 0;
  virtual ~ISelfPluginValue() = default;
};

}  // namespace Wexel::Audio::Plugin
