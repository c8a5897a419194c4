#include "product/filter/ProductHooks.h"

#include <cstring>
#include <new>

#include "product/filter/FreezeBuffer.h"
#include "product/filter/Notes.h"
#include "product/filter/ProductConstants.h"
#include "product/filter/VocoderFilter.h"
#include "product/filter/variant/ProductVariant.h"

namespace SOLVARAVOCODER {

bool CanCreateInstance() { return true; }

Wexel::Audio::DSP::IFilter* CreateFilter() { return new (std::nothrow) CSOLVARAVOCODERFilter(); }

namespace {

std::uint32_t FourCharacterId(const char* text) {
  std::uint32_t id = 0;
  for (int i = 0; i < 4 && text[i]; ++i) id = id << 8 | static_cast<unsigned char>(text[i]);
  return id;
}

}  // namespace

std::uint32_t GetPluginId() { return FourCharacterId(GetProductVariant().pluginId); }

std::uint32_t GetManufacturerId() { return FourCharacterId("QORV"); }

bool OfferMonoComponent() { return false; }

std::uint8_t* GetPluginClassId(std::uint8_t (&id)[16]) {
  std::memcpy(id, GetProductVariant().classId, sizeof id);
  return id;
}

double GetDefaultOutputRefreshRate() { return 50.0; }

const Wexel::Audio::DSP::IConstFilterProductInfo* GetPluginProductInfo() { return &GetProductInfo(); }

const Wexel::Audio::Plugin::IPackageInfo* GetPluginPackageInfo() { return &GetPackageInfo(); }

Wexel::Audio::Plugin::CAudioPluginOptions& GetPluginOptions(
    Wexel::Audio::Plugin::CAudioPluginOptions& options) {
  options = Wexel::Audio::Plugin::CAudioPluginOptions();
  // The AAX build also offers an offline component.
  options.aaxOfflineComponent = true;
  // The factory presets keep to a submenu of their own, so that the user's stand apart.
  options.factoryPresetsInline = 0;
  // The held notes and the freeze buffer travel in states and presets as these classes.
  static const char* const classes[] = {CSOLVARAVOCODERPersistentNotes::ClassId,
                                        CSOLVARAVOCODERFreezeBuffer::ClassId, nullptr};
  options.customPropertyClasses = classes;
  options.sampleRateSupported = &CSOLVARAVOCODERFilter::IsSupportedSampleRate;
  return options;
}

void InitializeModel(Wexel::AppEngine::CSkinModelFactory*, const char*) {}

}  // namespace SOLVARAVOCODER
