/*
 * Describes the plug-in to an AAX host: one effect, with one component for each pairing of channel
 * configuration and stem-format variant that the host accepts. DescribeAAXCollection is the entry
 * point; it asks the host about stem formats, has DescribeAAXEffect fill the effect descriptor and
 * then adds the effect to the collection. DescribeAAXEffect walks the distinct configurations and
 * calls DescribeAAXAlgorithm for each component's fields, identifiers and process procedure. Most
 * failing descriptor calls are reported and the description carries on, while a missing descriptor
 * object ends it with an error.
 */
#include "adapters/aax/AAXPluginDescribe.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "adapters/aax/AAXParameterNames.h"
#include "adapters/aax/AAXProcedures.h"
#include "core/CharString.h"
#include "core/FileUtilities.h"

namespace WexelExt::AAXPlugin {

namespace DSP = Wexel::Audio::DSP;

namespace {

constexpr char kSourceName[] = "AAXPluginDescribe";
constexpr char kResultOk[] = "err == AAX_SUCCESS";

// Reports a failing descriptor call and hands its result on; the description goes on.
AAX_Result Checked(AAX_Result result, int line, const char* condition = kResultOk) {
  if (result != AAX_SUCCESS) AAX_ReportAssertFailure(kSourceName, line, condition);
  return result;
}
// A macro rather than a function, so that __LINE__ gives the line of the failing call and not of
// the helper.
#define AAX_CHECKED(call) Checked((call), __LINE__)

// Component and effect property identifiers.
enum : AAX_CTypeID {
  kPropManufacturerID = 11,
  kPropProductID = 12,
  kPropNativeTypeID = 13,
  kPropOfflineTypeID = 14,
  kPropInputStemFormat = 51,
  kPropOutputStemFormat = 52,
  kPropCanBypass = 60,
  kPropOfflineProcessing = 110,
  kPropSideChainEffect = 116,
  kPropExtraEffect = 308,
};

// One bit for each of the 16 MIDI channels.
constexpr std::uint32_t kAllMIDIChannels = 0xffff;

// One bus without a format rejects the variant; an empty bus list passes.
bool BusesHaveFormats(const DSP::IBusInfos& buses, std::int32_t variant) {
  for (std::int32_t i = 0; i < buses.GetCount(); ++i)
    if (GetAAXStemFormat(buses.GetAt(i).GetChannelCount(), variant) == AAX_eStemFormat_INT32_MAX)
      return false;
  return true;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, since an empty one matches at every position.
void ReplaceAll(std::string& text, const char* from, const char* to) {
  const std::string what(from);
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + std::strlen(to)))
    text.replace(at, what.size(), to);
}

// Gives each pair of configuration and variant its own number. For configuration 1 and variant 2
// out of 3 configurations, the raw form gives 1 + 2 * 3 = 7 and the other form 2 + 10 * 1 = 12.
// The raw form treats a count of 0 as 1 so that variants still differ.
std::uint32_t ProductFlagsTypeNumbers(std::int32_t configIndex, std::int32_t variant,
                                      std::int32_t configCount, bool rawTypeNumbers) {
  return rawTypeNumbers ? std::uint32_t(configIndex + variant * std::max(configCount, 1))
                        : std::uint32_t(variant + 10 * configIndex);
}

// Splits the name list at its line breaks. The last line needs no break after it, and an empty
// list still yields one empty line.
std::vector<std::string> NameLines(const DSP::IConstFilterProductInfo& productInfo) {
  const std::string names = BuildAAXNameList(productInfo);
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = names.find('\n', start);
    lines.push_back(names.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

void AddPageTables(AAX_IEffectDescriptor& descriptor) {
  char* folderText = nullptr;
  Wexel::Core::Path::GetModuleDataFolder(&folderText);
  // Takes ownership of the text at once, so each return below frees it. It may hold null, which
  // the next line tests.
  const std::unique_ptr<char[]> owned(folderText);
  if (!folderText) return;
  const std::filesystem::path folder = std::filesystem::path(folderText) / "PageTables";
  std::error_code error;
  // A plug-in shipped without page tables is normal, so a missing folder adds nothing and reports
  // nothing.
  if (!std::filesystem::is_directory(folder, error)) return;
  AAX_CHECKED(descriptor.AddResourceInfo(AAX_eResourceType_PageTableDir, folder.c_str()));
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code entryError;
    if (entry.is_directory(entryError)) continue;
    const std::string name = entry.path().filename().string();
    const std::size_t dot = name.rfind('.');
    // Looks at the text from the last dot, so "a.b.xml" is taken, while "a.XML" and names without
    // a dot are passed over.
    if (dot == std::string::npos || name.compare(dot, std::string::npos, ".xml") != 0) continue;
    AAX_CHECKED(descriptor.AddResourceInfo(AAX_eResourceType_PageTable, name.c_str()));
  }
}

}  // namespace

// Looks up the layout for a channel count and pairs the two into a format.
// AAX_eStemFormat_INT32_MAX means there is none, and callers compare against it to drop a variant.
// Four channels have layouts 4, 3 and 14 for variants 0, 1 and 2; two channels have only variant
// 0, and 11 channels have no row at all.
AAX_EStemFormat GetAAXStemFormat(std::int32_t channels, std::int32_t variant) noexcept {
  // Layout index per channel count and variant; -1 stands for no format.
  struct Row {
    std::int32_t channels, layouts[3];
  };
  // Zero channels use -100, which is a real entry and distinct from the -1 that marks a gap.
  static constexpr Row kRows[] = {{0, {-100, -1, -1}}, {1, {0, -1, -1}},   {2, {1, -1, -1}},
                                  {3, {2, -1, -1}},    {4, {4, 3, 14}},    {5, {5, -1, -1}},
                                  {6, {6, 7, -1}},     {7, {8, 9, 11}},    {8, {10, 12, -1}},
                                  {9, {20, 18, -1}},   {10, {13, -1, -1}}, {16, {19, -1, -1}}};
  // The variant indexes the layouts array below, so it has to be in range first.
  if (variant < 0 || variant > 2) return AAX_eStemFormat_INT32_MAX;
  for (const Row& row : kRows)
    if (row.channels == channels && row.layouts[variant] != -1)
      return AAX_STEM_FORMAT(row.layouts[variant], channels);
  return AAX_eStemFormat_INT32_MAX;
}

// Types without a case give 0, including the -1 that DescribeAAXCollection passes when there is no
// product info.
std::uint32_t GetAAXPlugInCategory(std::int32_t productType) noexcept {
  switch (productType) {
    case 0:
    case 6:
      return 8192;
    case 1:
    case 12:
      return 2048;
    case 4:
      return 2;
    case 5:
      return 1;
    case 7:
      return 64;
    case 8:
      return 16;
    case 9:
      return 8;
    case 10:
      return 32;
    default:
      return 0;
  }
}

// A configuration without any buses is judged by its main channel counts instead.
bool HasAAXStemFormats(const DSP::IIOConfiguration& configuration, std::int32_t variant) {
  const auto& inputs = configuration.GetInputBuses();
  const auto& outputs = configuration.GetOutputBuses();
  if (inputs.GetCount() == 0 && outputs.GetCount() == 0) {
    std::int32_t in = 0, out = 0;
    DSP::ResolveMainChannelCounts(configuration, in, out);
    return GetAAXStemFormat(in, variant) != AAX_eStemFormat_INT32_MAX &&
           GetAAXStemFormat(out, variant) != AAX_eStemFormat_INT32_MAX;
  }
  return BusesHaveFormats(inputs, variant) && BusesHaveFormats(outputs, variant);
}

// Asks the host about the format when it answers by property, and otherwise decides by layout
// index. A null feature object goes straight to the index rule.
bool IsStemFormatSupportedByHost(AAX_EStemFormat format, AAX_IFeatureInfo* featureInfo) {
  std::int32_t level = 0;
  if (featureInfo && featureInfo->SupportLevel(level) == AAX_SUCCESS &&
      level == AAX_eSupportLevel_ByProperty) {
    if (AAX_IPropertyMap* map = featureInfo->AcquireProperties()) {
      // The four-channel layout 14 is looked up under the nine-channel layout 18. If the property
      // is not found, the changed format also goes through the index rule below, where 18 is
      // refused just as 14 would be.
      if (format == AAX_STEM_FORMAT(14, 4)) format = AAX_STEM_FORMAT(18, 9);
      AAX_CPropertyValue value = 0;
      const bool found = map->GetProperty(AAX_CTypeID(format), &value);
      // The value has already been copied out, so the map is released before the result is used
      // and no return path leaks it.
      map->Release();
      if (found) return value == AAX_eSupportLevel_Supported;
    }
  }
  return AAX_STEM_FORMAT_INDEX(format) <= 12;
}

bool IsConfigurationSupportedByHost(const DSP::IIOConfiguration& configuration, AAX_IFeatureInfo* featureInfo,
                                    std::int32_t variant) {
  const auto& inputs = configuration.GetInputBuses();
  // Only the first input bus is checked; without buses the total input count takes its place.
  const std::int32_t mainInputs =
      inputs.GetCount() > 0 ? inputs.GetAt(0).GetChannelCount() : configuration.GetInputs().GetCount();
  // Having no inputs is acceptable, so a configuration without input buses or channels skips this
  // test.
  if ((inputs.GetCount() > 0 || mainInputs != 0) &&
      !IsStemFormatSupportedByHost(GetAAXStemFormat(mainInputs, variant), featureInfo))
    return false;
  const auto& outputs = configuration.GetOutputBuses();
  if (outputs.GetCount() == 0) {
    const std::int32_t count = configuration.GetOutputs().GetCount();
    return count == 0 || IsStemFormatSupportedByHost(GetAAXStemFormat(count, variant), featureInfo);
  }
  const std::int32_t first = outputs.GetAt(0).GetChannelCount();
  // Buses as wide as the first use the requested variant and all others use variant 0, the same
  // choice DescribeAAXAlgorithm makes for auxiliary outputs. With variant 1 and buses of 8, 8 and
  // 7 channels, the layouts asked for are 12, 12 and 8.
  for (std::int32_t i = 0; i < outputs.GetCount(); ++i) {
    const std::int32_t channels = outputs.GetAt(i).GetChannelCount();
    if (!IsStemFormatSupportedByHost(GetAAXStemFormat(channels, channels == first ? variant : 0),
                                     featureInfo))
      return false;
  }
  return true;
}

// The patterns with a leading space run first so that the space goes too: "Gain (Stereo)" becomes
// "Gain", and "Gain (Dual)" becomes "Gain Dual" with a single space. Null text gives an empty
// string.
std::string StripStemSuffixes(const char* text) {
  std::string result(text ? text : "");
  ReplaceAll(result, " (Stereo)", "");
  ReplaceAll(result, " (Mono)", "");
  ReplaceAll(result, " (Dual)", " Dual");
  ReplaceAll(result, "(Stereo)", "");
  ReplaceAll(result, "(Mono)", "");
  ReplaceAll(result, "(Dual)", " Dual");
  return result;
}

// The first line comes from the product name, where "Gain (Mono)" turns into "Gain M" so that the
// mono version stays recognisable. The shorter lines come from the display name, which loses the
// mono mark entirely.
std::string BuildAAXNameList(const DSP::IConstFilterProductInfo& productInfo) {
  std::string name(productInfo.GetName() ? productInfo.GetName() : "");
  ReplaceAll(name, " (Stereo)", "");
  ReplaceAll(name, " (Mono)", " M");
  ReplaceAll(name, " (Dual)", " Dual");
  ReplaceAll(name, "(Stereo)", "");
  ReplaceAll(name, "(Mono)", " M");
  ReplaceAll(name, "(Dual)", " Dual");
  std::string list = ShortenedName(name, 31);
  const std::string display = StripStemSuffixes(productInfo.GetDisplayName());
  // The line break goes before each name, so the list does not end in one and NameLines returns no
  // empty entry for it.
  for (int length : {16, 12, 8, 4}) list += "\n" + ShortenedName(display, length);
  return list;
}

std::uint32_t FourDigitTypeID(std::int32_t typeNumber) noexcept {
  return Wexel::Core::NumberToFourCharCode(typeNumber);
}

// Declares the context fields, then the identifying properties, and registers the process
// procedure last. The declared fields have to agree with SAAXAlgorithmContext, through which
// ProcessBlock reads them.
void DescribeAAXAlgorithm(const CAAXProductIdentity& identity, const DSP::IIOConfiguration& configuration,
                          AAX_IComponentDescriptor& component, std::int32_t typeNumber, std::int32_t variant,
                          bool forceMono) {
  // The sizes match what the context fields point at: a 4-byte float for bypass and an 8-byte
  // object pointer for the algorithm.
  AAX_CHECKED(component.AddDataInPort(kBypassPacketField, 4, AAX_eDataInPortType_Buffered));
  AAX_CHECKED(component.AddDataInPort(kAlgorithmPacketField, 8, AAX_eDataInPortType_Buffered));
  AAX_CHECKED(component.AddAudioIn(kAudioInputsField));
  AAX_CHECKED(component.AddAudioOut(kAudioOutputsField));
  AAX_CHECKED(component.AddAudioBufferLength(kBufferLengthField));
  if (DSP::HasSideChainInput(configuration)) AAX_CHECKED(component.AddSideChainIn(kSideChainChannelField));
  const auto& outputs = configuration.GetOutputBuses();
  // Starts at 1 because the first output bus is the component's main output, described by the
  // output stem format property below.
  for (std::int32_t i = 1; i < outputs.GetCount(); ++i) {
    const DSP::IBusInfo& bus = outputs.GetAt(i);
    const bool asMain = bus.GetChannelCount() == outputs.GetAt(0).GetChannelCount();
    AAX_CHECKED(component.AddAuxOutputStem(0, GetAAXStemFormat(bus.GetChannelCount(), asMain ? variant : 0),
                                           bus.GetName()));
  }
  const std::string name =
      identity.productInfo && identity.productInfo->GetName() ? identity.productInfo->GetName() : "";
  AAX_CHECKED(component.AddMIDINode(kMIDIInputNodeField, AAX_eMIDINodeType_LocalInput, name.c_str(),
                                    kAllMIDIChannels));
  AAX_CHECKED(component.AddMIDINode(kMIDIOutputNodeField, AAX_eMIDINodeType_LocalOutput,
                                    (name + " Out").c_str(), kAllMIDIChannels));
  AAX_IPropertyMap* properties = component.NewPropertyMap();
  // Without a property map the process procedure cannot be registered with its identifiers, so the
  // component is left with its fields alone.
  if (!properties) {
    Checked(AAX_ERROR_NULL_OBJECT, __LINE__, "properties");
    return;
  }
  // These mono counts stand when forceMono is set. Otherwise the resolved main counts replace
  // them, and the width of the first bus takes precedence over those wherever buses exist.
  std::int32_t in = 1, out = 1;
  if (!forceMono) {
    DSP::ResolveMainChannelCounts(configuration, in, out);
    if (outputs.GetCount() > 0) out = outputs.GetAt(0).GetChannelCount();
    if (configuration.GetInputBuses().GetCount() > 0)
      in = configuration.GetInputBuses().GetAt(0).GetChannelCount();
  }
  const auto& options = identity.options;
  const bool raw = options.aaxPlainIds;
  AAX_CHECKED(properties->AddProperty(kPropManufacturerID, AAX_CPropertyValue(identity.manufacturerId)));
  AAX_CHECKED(properties->AddProperty(kPropProductID, AAX_CPropertyValue(identity.pluginId)));
  AAX_CHECKED(properties->AddProperty(kPropCanBypass, 1));
  AAX_CHECKED(properties->AddProperty(kPropInputStemFormat, GetAAXStemFormat(in, variant)));
  AAX_CHECKED(properties->AddProperty(kPropOutputStemFormat, GetAAXStemFormat(out, variant)));
  if (options.aaxNativeComponent)
    AAX_CHECKED(properties->AddProperty(
        kPropNativeTypeID,
        AAX_CPropertyValue(raw ? std::uint32_t(typeNumber) : FourDigitTypeID(typeNumber))));
  // The offset keeps the offline identifier apart from the native one. Type number 12 gives 12 and
  // 4108 in raw form, or the codes for 12 and 1012 otherwise.
  if (options.aaxOfflineComponent)
    AAX_CHECKED(properties->AddProperty(
        kPropOfflineTypeID,
        AAX_CPropertyValue(raw ? std::uint32_t(typeNumber + 4096) : FourDigitTypeID(typeNumber + 1000))));
  if (options.aaxOfflineComponent && !options.aaxOfflineProcessingFlag)
    AAX_CHECKED(properties->AddProperty(kPropOfflineProcessing, 1));
  AAX_CHECKED(component.AddProcessProc_Native(&AAXPluginProcess, properties, nullptr, nullptr, nullptr));
}

namespace {

void SetEffectProperties(const CAAXProductIdentity& identity, const DSP::IProcessInfo& info,
                         AAX_IEffectDescriptor& descriptor) {
  AAX_IPropertyMap* properties = descriptor.NewPropertyMap();
  if (!properties) return;
  const auto& list = info.GetIOConfigurations();
  bool sideChain = false;
  // The property belongs to the whole effect, so one configuration with a side chain is enough to
  // set it.
  for (std::int32_t i = 0; i < list.GetCount(); ++i)
    sideChain = sideChain || DSP::HasSideChainInput(list.GetAt(i));
  if (sideChain) AAX_CHECKED(properties->AddProperty(kPropSideChainEffect, 1));
  if (identity.options.aaxExtraProperty) AAX_CHECKED(properties->AddProperty(kPropExtraEffect, 1));
  AAX_CHECKED(descriptor.SetProperties(properties));
}

// The one further component of a single-configuration product that is not mono already.
AAX_Result AddExtraMonoComponent(const CAAXProductIdentity& identity, const DSP::IProcessInfo& info,
                                 AAX_IEffectDescriptor& descriptor, std::int32_t typeNumber) {
  AAX_IComponentDescriptor* component = descriptor.NewComponentDescriptor();
  if (!component) return AAX_ERROR_NULL_OBJECT;
  // The process info serves as the configuration here, while forceMono fixes both stem formats at
  // one channel with variant 0.
  DescribeAAXAlgorithm(identity, info, *component, typeNumber, 0, true);
  return AAX_CHECKED(descriptor.AddComponent(component));
}

}  // namespace

// Names, procedures and effect properties come first, then one component per supported pair of
// configuration and variant. The result returned is that of the last component added; a failure of
// an earlier AddComponent is only reported.
AAX_Result DescribeAAXEffect(const CAAXProductIdentity& identity, const DSP::IProcessInfo& info,
                             AAX_IEffectDescriptor& descriptor, AAX_IFeatureInfo* featureInfo) {
  if (identity.productInfo) {
    for (const std::string& line : NameLines(*identity.productInfo))
      AAX_CHECKED(descriptor.AddName(line.c_str()));
  }
  AAX_Result result = AAX_CHECKED(descriptor.AddProcPtr(&CreateAAXPluginParameters, kEffectParametersProcId));
  AAX_CHECKED(descriptor.AddProcPtr(&CreateAAXPluginGUI, kEffectGUIProcId));
  SetEffectProperties(identity, info, descriptor);
  AddPageTables(descriptor);
  // The first component descriptor only tells whether the host can make any.
  if (!descriptor.NewComponentDescriptor()) return AAX_ERROR_NULL_OBJECT;
  const std::vector<std::int32_t> indexes = DSP::ListDistinctIOConfigurations(info);
  if (indexes.empty()) return AAX_ERROR_UNIMPLEMENTED;
  const std::int32_t configCount = DSP::GetIOConfigurationsCount(info);
  std::int32_t lastWithFormats = -1;
  for (std::int32_t index : indexes) {
    const DSP::IIOConfiguration* configuration = DSP::GetIOConfigurationAt(info, index);
    if (!configuration) continue;
    for (std::int32_t variant = 0; variant < 3; ++variant) {
      if (!HasAAXStemFormats(*configuration, variant)) continue;
      const auto typeNumber =
          std::int32_t(ProductFlagsTypeNumbers(index, variant, configCount, identity.options.aaxPlainIds));
      // Recorded before the host is asked, so the number given to the extra mono component does
      // not depend on what the host supports. If a single configuration at index 0 has formats for
      // variants 0 and 1, the mono component gets number 2.
      lastWithFormats = typeNumber;
      if (!IsConfigurationSupportedByHost(*configuration, featureInfo, variant)) continue;
      AAX_IComponentDescriptor* component = descriptor.NewComponentDescriptor();
      if (!component) return AAX_ERROR_NULL_OBJECT;
      DescribeAAXAlgorithm(identity, *configuration, *component, typeNumber, variant, false);
      result = AAX_CHECKED(descriptor.AddComponent(component));
    }
  }
  if (identity.wantsExtraMonoComponent && indexes.size() == 1) {
    std::int32_t in = 0, out = 0;
    const DSP::IIOConfiguration* main =
        DSP::GetIOConfigurationAt(info, info.GetDefaultIOConfigurationIndex());
    DSP::ResolveMainChannelCounts(main ? *main : static_cast<const DSP::IIOConfiguration&>(info), in, out);
    // A product that is already mono in and mono out would only get a duplicate, so it is left
    // out.
    if (in != 1 || out != 1) result = AddExtraMonoComponent(identity, info, descriptor, lastWithFormats + 1);
  }
  return result;
}

AAX_Result DescribeAAXCollection(AAX_ICollection* collection, const DSP::IFilter* filter,
                                 const CAAXProductIdentity& identity, const char* moduleFileName) {
  if (!collection) return AAX_ERROR_NULL_OBJECT;
  AAX_IFeatureInfo* featureInfo = nullptr;
  // Without a description host the feature object stays null, and stem formats are then judged by
  // layout index.
  if (AAX_IDescriptionHost* host = collection->DescriptionHost())
    featureInfo = host->AcquireFeatureProperties(AAX_eFeature_StemFormat);
  // Releases the feature object on every return below, including the early ones.
  const std::unique_ptr<AAX_IFeatureInfo, void (*)(AAX_IFeatureInfo*)> releaseFeature(
      featureInfo, [](AAX_IFeatureInfo* f) {
        if (f) f->Release();
      });
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (!descriptor || !filter || !filter->GetProcessInfo()) return AAX_ERROR_NULL_OBJECT;
  const auto* productInfo = identity.productInfo;
  AAX_CHECKED(descriptor->AddCategory(GetAAXPlugInCategory(productInfo ? productInfo->GetCategory() : -1)));
  AAX_Result result = DescribeAAXEffect(identity, *filter->GetProcessInfo(), *descriptor, featureInfo);
  // An effect whose description failed is not added to the collection.
  if (result != AAX_SUCCESS) return result;
  // The identifier joins the package identifier and the module's file name with a dot; a null file
  // name leaves it ending in that dot.
  const std::string effectId = identity.packageIdentifier + "." + (moduleFileName ? moduleFileName : "");
  // Calls Checked directly so that the report names this condition instead of the default one.
  // This result is what the function returns; failures of the calls after it are only reported.
  result = Checked(collection->AddEffect(effectId.c_str(), descriptor), __LINE__, "result == AAX_SUCCESS");
  AAX_CHECKED(collection->SetManufacturerName(productInfo ? productInfo->GetManufacturer() : ""));
  if (productInfo) {
    for (const std::string& line : NameLines(*productInfo))
      AAX_CHECKED(collection->AddPackageName(line.c_str()));
  }
  AAX_CHECKED(collection->SetPackageVersion(1));
  return result;
}

}  // namespace WexelExt::AAXPlugin
