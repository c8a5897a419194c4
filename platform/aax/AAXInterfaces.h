// Our own declaration of the description side of the AAX plug-in interface: the result codes,
// stem formats, the collection, effect and component descriptors, the property map, the
// description host with its feature info, and the host's assertion service. Written from what
// the adapter calls; every behaviour a host would add is left to the host.
#pragma once

#include <cstdint>

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CPropertyValue = std::int32_t;
using AAX_CFieldIndex = std::int32_t;
using AAX_CProcPtrID = std::int32_t;
using AAX_EStemFormat = std::int32_t;

constexpr AAX_Result AAX_SUCCESS = 0;
constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;
constexpr AAX_Result AAX_ERROR_UNIMPLEMENTED = -20009;

// A stem format is layout index * 65536 + channel count; the largest value means "no format".
constexpr AAX_EStemFormat AAX_STEM_FORMAT(std::int32_t layout, std::int32_t channels) {
  return static_cast<AAX_EStemFormat>(static_cast<std::uint32_t>(layout) << 16 |
                                      static_cast<std::uint32_t>(channels));
}
constexpr AAX_EStemFormat AAX_eStemFormat_None = AAX_STEM_FORMAT(-100, 0);
constexpr AAX_EStemFormat AAX_eStemFormat_INT32_MAX = 0x7fffffff;
constexpr std::int32_t AAX_STEM_FORMAT_INDEX(AAX_EStemFormat format) { return format >> 16; }
constexpr std::int32_t AAX_STEM_FORMAT_CHANNEL_COUNT(AAX_EStemFormat format) { return format & 0xffff; }

// The feature-support level that makes a host decide stem formats by property.
constexpr std::int32_t AAX_eSupportLevel_ByProperty = 4;
constexpr AAX_CPropertyValue AAX_eSupportLevel_Supported = 2;
constexpr char AAX_eFeature_StemFormat[] = "{729DD3E6-D3DC-484C-9169-F064A012601D}";

// Resource kinds of AddResourceInfo.
constexpr std::int32_t AAX_eResourceType_PageTable = 1;
constexpr std::int32_t AAX_eResourceType_PageTableDir = 2;
// Data-in port types and MIDI node kinds.
constexpr std::int32_t AAX_eDataInPortType_Buffered = 1;
constexpr std::int32_t AAX_eMIDINodeType_LocalInput = 0;
constexpr std::int32_t AAX_eMIDINodeType_LocalOutput = 1;

// The procedures a description hands over. Creation procedures return a new object the host
// owns; the process procedure gets the range of context records of the instances it runs.
using AAX_CreateObjectProc = void* (*)();
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);
using AAX_CInitProc = std::int32_t (*)(const void* instance, std::int32_t action);
using AAX_CBackgroundProc = std::int32_t (*)();

class AAX_IPropertyMap {
 public:
  virtual bool GetProperty(AAX_CTypeID property, AAX_CPropertyValue* value) const = 0;
  virtual AAX_Result AddProperty(AAX_CTypeID property, AAX_CPropertyValue value) = 0;
  // Ends the map's life for the one who acquired it.
  virtual void Release() = 0;

 protected:
  virtual ~AAX_IPropertyMap() = default;
};

class AAX_IFeatureInfo {
 public:
  virtual AAX_Result SupportLevel(std::int32_t& level) const = 0;
  // A map the caller releases; null when the host keeps none.
  virtual AAX_IPropertyMap* AcquireProperties() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~AAX_IFeatureInfo() = default;
};

class AAX_IDescriptionHost {
 public:
  // The host's knowledge of one feature, or null; the caller releases it.
  virtual AAX_IFeatureInfo* AcquireFeatureProperties(const char* featureId) = 0;

 protected:
  virtual ~AAX_IDescriptionHost() = default;
};

class AAX_IComponentDescriptor {
 public:
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize,
                                   std::int32_t portType) = 0;
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format, const char* name) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name,
                                 std::uint32_t channelMask) = 0;
  // A map the descriptor owns; null when it cannot make one.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                           AAX_CInitProc init, AAX_CBackgroundProc background,
                                           AAX_CProcPtrID* idOut) = 0;

 protected:
  virtual ~AAX_IComponentDescriptor() = default;
};

class AAX_IEffectDescriptor {
 public:
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(std::uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(AAX_CreateObjectProc proc, AAX_CProcPtrID id) = 0;
  // Maps and component descriptors are owned by this descriptor.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
  virtual AAX_Result AddResourceInfo(std::int32_t resourceType, const char* info) = 0;
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;

 protected:
  virtual ~AAX_IEffectDescriptor() = default;
};

class AAX_ICollection {
 public:
  // Null when the host offers no description services.
  virtual AAX_IDescriptionHost* DescriptionHost() = 0;
  // Owned by the collection.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;

 protected:
  virtual ~AAX_ICollection() = default;
};

// The host's assertion service: reports of failed conditions that do not stop the caller.
class AAX_IHostServices {
 public:
  virtual AAX_Result HandleAssertFailure(const char* file, std::int32_t line, const char* condition) = 0;

 protected:
  virtual ~AAX_IHostServices() = default;
};

// The services the module was started with (ACFStartup), or ones a test host sets; may be null.
void AAX_SetHostServices(AAX_IHostServices* services) noexcept;
AAX_IHostServices* AAX_GetHostServices() noexcept;
// Reports to the host's services when there are any.
void AAX_ReportAssertFailure(const char* file, std::int32_t line, const char* condition) noexcept;

// Defined by the plug-in: fills the collection with the module's effects.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
// Defined by the plug-in: frees what the module keeps for the process unless an instance still
// lives; the last ACFShutdown calls it, so that a module unloaded and loaded again loses nothing.
void AAX_ReleaseModuleResources();
