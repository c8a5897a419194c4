// The product hooks that fill a plug-in description record with constants: the
// refresh rate, the product information, the settings identity and the options.
#pragma once

#include "audio/dsp/PluginDescription.h"

namespace SOLVARAVOCODER {

double GetDefaultOutputRefreshRate();
const Wexel::Audio::DSP::IConstFilterProductInfo* GetPluginProductInfo();
const Wexel::Audio::Plugin::IPackageInfo* GetPluginPackageInfo();
// Fills options with the product's values and returns them.
Wexel::Audio::Plugin::CAudioPluginOptions& GetPluginOptions(
    Wexel::Audio::Plugin::CAudioPluginOptions& options);
// The model-initialisation callback: this product prepares nothing.
void InitializeModel(Wexel::AppEngine::CSkinModelFactory* factory, const char* modelPath);

}  // namespace SOLVARAVOCODER
