#include "adapters/vst2/VSTEntry.h"

#include <memory>
#include <new>

#include "adapters/vst2/VSTPlug.h"
#include "adapters/vst2/VSTPlugEditor.h"
#include "core/DebugOutput.h"
#include "core/MessageLoop.h"
#include "core/ProcessWide.h"
#include "core/SingletonInstance.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/ProductHooks.h"

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;

namespace {

bool HostAnswers(audioMasterCallback host) {
  return host && host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) != 0;
}

}  // namespace

AEffect* EnterVSTPlugin(audioMasterCallback host) {
  if (!HostAnswers(host)) return nullptr;
  CVSTPlug* effect = DescribeVSTPlugin(host);
  return effect ? effect->getAeffect() : nullptr;
}

CVSTPlug* DescribeVSTPlugin(audioMasterCallback host) {
  if (!Wexel::Audio::Plugin::CanCreatePluginInstance()) return nullptr;
  Wexel::Audio::Plugin::PluginDescription description;
  if (!Wexel::Audio::Plugin::FillPluginDescription(description)) return nullptr;
  return CreateVSTEffect(host, static_cast<VstInt32>(Wexel::Audio::Plugin::GetPluginId()), description);
}

CVSTPlug* CreateVSTEffect(audioMasterCallback host, VstInt32 uniqueId,
                          Wexel::Audio::Plugin::PluginDescription& description) {
  if (!description.filter) return nullptr;
  if (!HostAnswers(host)) {
    delete description.filter;
    delete description.gui;
    description.filter = nullptr;
    description.gui = nullptr;
    return nullptr;
  }
  try {
    auto effect = std::make_unique<CVSTPlug>(host, description);
    effect->setUniqueID(uniqueId);
    if (auto* gui = effect->GetCore().GetGUI()) effect->setEditor(new VSTPlugEditor(effect.get(), gui));
    return effect.release();
  } catch (const std::exception& error) {
    Wexel::System::OutputDebugLine(error.what());
  } catch (...) {
  }
  // The core owns the filter and the editor once it is made; before that they are still ours.
  delete description.filter;
  delete description.gui;
  description.filter = nullptr;
  description.gui = nullptr;
  return nullptr;
}

void ReleaseModuleResources() {
  // Every effect holds the cores' message loop: while one lives, its objects stay.
  using Loop = Wexel::System::TSingletonInstance<Wexel::System::CMessageLoopThread,
                                                 Wexel::Audio::Plugin::CAudioPluginInternalsBase>;
  if (Loop::GetUseCount() == 0) Wexel::System::ReleaseProcessWideObjects();
}

}  // namespace WexelExt::VSTPlugin
