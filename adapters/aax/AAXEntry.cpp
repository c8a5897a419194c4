// The module's description from the product's hooks: a temporary filter lends its process
// information, and the product's identity and options shape the components; and what the
// module keeps for the process, freed when the host shuts it down.
#include <memory>

#include "adapters/aax/AAXPluginDescribe.h"
#include "core/MessageLoop.h"
#include "core/ModuleFileName.h"
#include "core/ProcessWide.h"
#include "core/SingletonInstance.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/PluginGUI.h"
#include "plugin/ProductHooks.h"

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  namespace Plugin = Wexel::Audio::Plugin;
  Plugin::CAudioPluginDescription description;
  if (!Plugin::FillPluginDescription(description)) description.filter = nullptr;
  const std::unique_ptr<Wexel::Audio::DSP::IFilter> filter(description.filter);
  // The description needs no editor.
  const std::unique_ptr<Plugin::IPluginGUI> gui(description.gui);
  WexelExt::AAXPlugin::CAAXProductIdentity identity;
  identity.productInfo = description.productInfo;
  identity.options = description.options;
  identity.manufacturerId = Plugin::GetManufacturerId();
  identity.pluginId = Plugin::GetPluginId();
  identity.wantsExtraMonoComponent = Plugin::OfferMonoComponent();
  identity.packageIdentifier = Plugin::GetPackageIdentifier();
  const Wexel::System::CModuleFileName module(nullptr);
  return WexelExt::AAXPlugin::DescribeAAXCollection(collection, filter.get(), identity,
                                                    module.GetFileNamePart());
}

void AAX_ReleaseModuleResources() {
  // Every instance holds the cores' message loop: while one lives, its objects stay.
  using Loop = Wexel::System::TSingletonInstance<Wexel::System::CMessageLoopThread,
                                                 Wexel::Audio::Plugin::CAudioPluginInternalsBase>;
  if (Loop::GetUseCount() == 0) Wexel::System::ReleaseProcessWideObjects();
}
