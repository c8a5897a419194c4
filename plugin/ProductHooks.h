// The product as the format adapters see it: the description record filled from the
// product's hooks, its class identifier and information. Adapters stay product-neutral
// and reach the product only through here. The framework declares these; the product
// defines them (product/hooks), and each deliverable links that definition.
#pragma once

#include <cstdint>

#include "audio/dsp/PluginDescription.h"

namespace Wexel::Audio::Plugin {

// Whether the product allows one more instance.
bool CanCreatePluginInstance();
// Fills the record in the hooks' order (filter, GUI object, product information, settings
// identity, refresh rate, options, model callback). False, with nothing owned by the
// record, when the filter cannot be made.
bool FillPluginDescription(CAudioPluginDescription& description);
// The build's four-character plug-in identifier ("SVoL"), first character in the most
// significant byte.
std::uint32_t GetPluginId();
// The four-character manufacturer identifier ("QORV"), packed the same way.
std::uint32_t GetManufacturerId();
// Whether the AAX description offers one more component with one input and one output.
bool OfferMonoComponent();
// The product's package identifier in reverse-domain form, which AAX effect identifiers begin with.
const char* GetPackageIdentifier();
// The product's 16-byte class identifier.
void GetPluginClassId(std::uint8_t (&id)[16]);
const DSP::IConstFilterProductInfo* GetPluginProductInfo();

// Makes the editor object of a new instance (owned by the caller). Process-wide; the product's
// editor library sets it at load, and without it instances have no editor.
using PluginGUIMaker = IPluginGUI* (*)();
void SetPluginGUIMaker(PluginGUIMaker maker);

}  // namespace Wexel::Audio::Plugin
