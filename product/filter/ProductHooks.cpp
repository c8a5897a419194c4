#include "product/filter/ProductHooks.h"

#include <new>

#include "product/filter/ProductConstants.h"
#include "product/filter/VocoderFilter.h"

namespace SOLVARAVOCODER {

bool CanCreateInstance() { return true; }

Wexel::Audio::DSP::IFilter* CreateFilter() { return new (std::nothrow) CSOLVARAVOCODERFilter(); }

double GetDefaultOutputRefreshRate() { return 50.0; }

const Wexel::Audio::DSP::IConstFilterProductInfo* GetPluginProductInfo() { return &GetProductInfo(); }

const Wexel::Audio::Plugin::IPackageInfo* GetPluginPackageInfo() { return &GetPackageInfo(); }

Wexel::Audio::Plugin::CAudioPluginOptions& GetPluginOptions(
    Wexel::Audio::Plugin::CAudioPluginOptions& options) {
  options = Wexel::Audio::Plugin::CAudioPluginOptions();
  // The AAX build also offers an offline component.
  options.aaxOfflineComponent = true;
  return options;
}

void InitializeModel(Wexel::AppEngine::CSkinModelFactory*, const char*) {}

}  // namespace SOLVARAVOCODER
