// The module's description for an AAX host: one effect with its names, category, creation
// procedures, properties, page tables and one algorithm component per usable IO configuration
// and stem variant.
#pragma once

#include <cstdint>
#include <string>

#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/PluginDescription.h"
#include "platform/aax/AAXInterfaces.h"

namespace WexelExt::AAXPlugin {

// The algorithm context the host hands the process procedure, one pointer-sized field each.
enum EAlgorithmField : AAX_CFieldIndex {
  kBypassPacketField = 0,
  kAlgorithmPacketField = 1,
  kAudioInputsField = 2,
  kAudioOutputsField = 3,
  kBufferLengthField = 4,
  kMIDIInputNodeField = 5,
  kMIDIOutputNodeField = 6,
  kSideChainChannelField = 7,
};

// What the description reads of the product besides the filter's process information.
struct CAAXProductIdentity {
  const Wexel::Audio::DSP::IConstFilterProductInfo* productInfo = nullptr;
  Wexel::Audio::Plugin::CAudioPluginOptions options;
  std::uint32_t manufacturerId = 0;
  std::uint32_t pluginId = 0;
  std::string packageIdentifier;
  bool wantsExtraMonoComponent = false;
};

AAX_EStemFormat GetAAXStemFormat(std::int32_t channels, std::int32_t variant) noexcept;
std::uint32_t GetAAXPlugInCategory(std::int32_t productType) noexcept;
bool HasAAXStemFormats(const Wexel::Audio::DSP::IIOConfiguration& configuration, std::int32_t variant);
bool IsStemFormatSupportedByHost(AAX_EStemFormat format, AAX_IFeatureInfo* featureInfo);
bool IsConfigurationSupportedByHost(const Wexel::Audio::DSP::IIOConfiguration& configuration,
                                    AAX_IFeatureInfo* featureInfo, std::int32_t variant);
std::string StripStemSuffixes(const char* text);
// Five lines joined by "\n": the name in 31 characters, the display name in 16, 12, 8 and 4.
std::string BuildAAXNameList(const Wexel::Audio::DSP::IConstFilterProductInfo& productInfo);
// The last four decimal digits of the number as a four-character code.
std::uint32_t FourDigitTypeID(std::int32_t typeNumber) noexcept;

void DescribeAAXAlgorithm(const CAAXProductIdentity& identity,
                          const Wexel::Audio::DSP::IIOConfiguration& configuration,
                          AAX_IComponentDescriptor& component, std::int32_t typeNumber, std::int32_t variant,
                          bool forceMono);
AAX_Result DescribeAAXEffect(const CAAXProductIdentity& identity, const Wexel::Audio::DSP::IProcessInfo& info,
                             AAX_IEffectDescriptor& descriptor, AAX_IFeatureInfo* featureInfo);
// GetEffectDescriptions with the filter and identity given (the module's entry takes them from
// the product's hooks); the module file name completes the effect identifier.
AAX_Result DescribeAAXCollection(AAX_ICollection* collection, const Wexel::Audio::DSP::IFilter* filter,
                                 const CAAXProductIdentity& identity, const char* moduleFileName);

}  // namespace WexelExt::AAXPlugin
