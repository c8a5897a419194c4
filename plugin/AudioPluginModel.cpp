/*
 * Holds one process-wide maker function in an atomic, so that registering it and creating models
 * may happen on different threads without a lock.
 */
#include "plugin/AudioPluginModel.h"

#include <atomic>

namespace Wexel::Audio::Plugin {

namespace {

std::atomic<AudioPluginModelMaker> g_maker{nullptr};

}  // namespace

void SetAudioPluginModelMaker(AudioPluginModelMaker maker) { g_maker.store(maker); }

IAudioPluginModel* CreateAudioPluginModel(ModelInitCallback callback) {
  AudioPluginModelMaker maker = g_maker.load();
  return maker ? maker(callback) : nullptr;
}

}  // namespace Wexel::Audio::Plugin
