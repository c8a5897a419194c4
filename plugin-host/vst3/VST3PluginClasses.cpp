/*
 * Maps a class's sub-categories text to a category code by prefix, and tells whether a module
 * declares a given class by loading it for the length of the call.
 */
#include "plugin-host/vst3/VST3PluginClasses.h"

#include <cstring>
#include <iterator>

#include "plugin-host/vst3/VST3Module.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace Wexel::Audio::VST3Host {

std::int32_t CategoryCodeOfSubCategories(const char* subCategories) noexcept {
  struct Entry {
    const char* prefix;
    std::int32_t code;
  };
  // Tested in this order: the first prefix that matches gives the code.
  static constexpr Entry kCodes[] = {
      {"Fx|Analyzer", 3}, {"Fx|Dynamics", 4},    {"Fx|Filter", 6},  {"Fx|Distortion", 7}, {"Fx|Delay", 8},
      {"Fx|Reverb", 9},   {"Fx|Modulation", 10}, {"Instrument", 1}, {"Fx|Generator", 12}, {"Fx", 0},
  };
  if (!subCategories) return 14;
  // "Fx|Reverb|Stereo" passes five entries and gives 9, while "Fx|EQ" fits only the last and gives
  // 0. The bare "Fx" has to stay last, as it would match the text of every longer Fx entry.
  for (const Entry& entry : kCodes)
    if (std::strncmp(subCategories, entry.prefix, std::strlen(entry.prefix)) == 0) return entry.code;
  return 14;
}

bool ModuleHasClass(const std::string& path, const Steinberg::FUID& classId) {
  std::string error;
  auto module = CVST3Module::Load(path, error);
  if (!module) return false;
  Steinberg::IPluginFactory* factory = module->GetFactory();
  if (!factory) return false;
  bool found = false;
  const Steinberg::int32 count = factory->countClasses();
  for (Steinberg::int32 i = 0; i < count && !found; ++i) {
    Steinberg::PClassInfo info{};
    found = factory->getClassInfo(i, &info) == Steinberg::kResultOk &&
            classId == Steinberg::FUID::fromTUID(info.cid);
  }
  // Released before module leaves scope and may unload the factory's code.
  factory->release();
  return found;
}

}  // namespace Wexel::Audio::VST3Host
