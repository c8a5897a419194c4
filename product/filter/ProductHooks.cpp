#include "product/filter/ProductHooks.h"

#include <cstring>
#include <new>

#include "product/filter/FreezeBuffer.h"
#include "product/filter/Notes.h"
#include "product/filter/ProductConstants.h"
#include "product/filter/VocoderFilter.h"

namespace SOLVARAVOCODER {

bool CanCreateInstance() { return true; }

Wexel::Audio::DSP::IFilter* CreateFilter() { return new (std::nothrow) CSOLVARAVOCODERFilter(); }

std::uint8_t* GetPluginClassId(std::uint8_t (&id)[16]) {
  // {C2A16E1D-984C-404B-A03A-C12BBB1C4C87}: fixed for the life of the product; hosts store it.
  static constexpr std::uint8_t kClassId[16] = {0xC2, 0xA1, 0x6E, 0x1D, 0x98, 0x4C, 0x40, 0x4B,
                                                0xA0, 0x3A, 0xC1, 0x2B, 0xBB, 0x1C, 0x4C, 0x87};
  std::memcpy(id, kClassId, sizeof kClassId);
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
  // The held notes and the freeze buffer travel in states and presets as these classes.
  static const char* const classes[] = {CSOLVARAVOCODERPersistentNotes::ClassId,
                                        CSOLVARAVOCODERFreezeBuffer::ClassId, nullptr};
  options.customPropertyClasses = classes;
  options.sampleRateSupported = &CSOLVARAVOCODERFilter::IsSupportedSampleRate;
  return options;
}

void InitializeModel(Wexel::AppEngine::CSkinModelFactory*, const char*) {}

}  // namespace SOLVARAVOCODER
