// The plug-in core's hooks, defined for this product.
#include "plugin/ProductHooks.h"

#include <memory>

#include "product/filter/ProductHooks.h"

namespace Wexel::Audio::Plugin {

namespace {

// Null needs no run-time initialisation, so a maker registered from another file's static
// initialiser, as PluginGUIHook.cpp does, is not overwritten later. While it stays null,
// FillPluginDescription still succeeds but leaves gui null.
PluginGUIMaker g_guiMaker = nullptr;

}  // namespace

void SetPluginGUIMaker(PluginGUIMaker maker) { g_guiMaker = maker; }

bool CanCreatePluginInstance() { return SOLVARAVOCODER::CanCreateInstance(); }

bool FillPluginDescription(CAudioPluginDescription& description) {
  // Drops whatever the caller's description held, so a false return below leaves default values
  // and no stale pointers.
  description = CAudioPluginDescription();
  std::unique_ptr<DSP::IFilter> filter(SOLVARAVOCODER::CreateFilter());
  if (!filter) return false;
  // The filter is not kept when the editor cannot be made.
  description.gui = g_guiMaker ? g_guiMaker() : nullptr;
  description.filter = filter.release();
  description.productInfo = SOLVARAVOCODER::GetPluginProductInfo();
  description.packageInfo = SOLVARAVOCODER::GetPluginPackageInfo();
  description.outputRefreshRate = SOLVARAVOCODER::GetDefaultOutputRefreshRate();
  SOLVARAVOCODER::GetPluginOptions(description.options);
  // Only the address is stored; the model is not initialised here.
  description.modelInitCallback = &SOLVARAVOCODER::InitializeModel;
  return true;
}

std::uint32_t GetPluginId() { return SOLVARAVOCODER::GetPluginId(); }

std::uint32_t GetManufacturerId() { return SOLVARAVOCODER::GetManufacturerId(); }

bool OfferMonoComponent() { return SOLVARAVOCODER::OfferMonoComponent(); }

// One literal for the stereo and mono-input builds alike, unlike the names and identifiers in
// ProductVariant.
const char* GetPackageIdentifier() { return "com.qoravel.solvaravocoderlito4"; }

// The array reference makes the compiler reject a buffer that is not exactly 16 bytes.
void GetPluginClassId(std::uint8_t (&id)[16]) { SOLVARAVOCODER::GetPluginClassId(id); }

const DSP::IConstFilterProductInfo* GetPluginProductInfo() { return SOLVARAVOCODER::GetPluginProductInfo(); }

}  // namespace Wexel::Audio::Plugin
