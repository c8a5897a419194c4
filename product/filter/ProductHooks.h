// The product hooks from which every format adapter fills a plug-in description
// record: the filter, the refresh rate, the product information, the settings
// identity and the options.
#pragma once

#include <cstdint>

#include "audio/dsp/PluginDescription.h"

namespace SOLVARAVOCODER {

// Whether an instance may be created.
bool CanCreateInstance();
// A new vocoder filter, owned by the caller; null when it cannot be made.
Wexel::Audio::DSP::IFilter* CreateFilter();
// The build's four-character plug-in identifier ("SVoL", "SVLm" in the mono-input VST2 build),
// first character in the most significant byte.
std::uint32_t GetPluginId();
// The maker's four-character identifier, "QORV", packed the same way.
std::uint32_t GetManufacturerId();
// Whether the AAX description adds a one-in, one-out component: not in this product.
bool OfferMonoComponent();
// Fills the 16 bytes with the product's class identifier (the one every build registers)
// and returns them.
std::uint8_t* GetPluginClassId(std::uint8_t (&id)[16]);
double GetDefaultOutputRefreshRate();
const Wexel::Audio::DSP::IConstFilterProductInfo* GetPluginProductInfo();
const Wexel::Audio::Plugin::IPackageInfo* GetPluginPackageInfo();
// Fills options with the product's values and returns them.
Wexel::Audio::Plugin::CAudioPluginOptions& GetPluginOptions(
    Wexel::Audio::Plugin::CAudioPluginOptions& options);
// The model-initialisation callback: this product prepares nothing.
void InitializeModel(Wexel::AppEngine::CSkinModelFactory* factory, const char* modelPath);

}  // namespace SOLVARAVOCODER
