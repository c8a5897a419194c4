// The product's constants: its information, its settings identity and the fixed modulation
// ranges of the macros (the cache folder suffix is in product/folders/DataFolders.h).
#pragma once

#include "audio/dsp/FilterProductInfo.h"
#include "datamodel/PackageInfo.h"

namespace SOLVARAVOCODER {

// The major version that names the settings and cache folders.
inline constexpr char kMajorVersion[] = "4";

// Read-only objects built on first use and shared by every instance.
const Wexel::Audio::DSP::IConstFilterProductInfo& GetProductInfo();
const Wexel::Audio::Plugin::IPackageInfo& GetPackageInfo();

// How far a macro at full amount moves the parameter: the fixed range of the three
// pitch and balance rows, else 0 (the caller then takes the parameter's maximum).
double GetFixedModulationRange(int param) noexcept;

}  // namespace SOLVARAVOCODER
