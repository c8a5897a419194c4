// A host's side of the AAX description: records every descriptor call with its arguments, keeps
// the properties each map received, and can be told to fail calls or to give no objects.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAXInterfaces.h"

namespace Wexel::Testing {

class CAAXPropertyMapRecord final : public AAX_IPropertyMap {
 public:
  bool GetProperty(AAX_CTypeID property, AAX_CPropertyValue* value) const override;
  AAX_Result AddProperty(AAX_CTypeID property, AAX_CPropertyValue value) override;
  void Release() override { ++releases; }

  std::map<AAX_CTypeID, AAX_CPropertyValue> values;
  int releases = 0;
};

struct CAAXFieldRecord {
  std::string kind;  // "data", "audioIn", "audioOut", "length", "sideChain", "auxOut", "midi"
  AAX_CFieldIndex field = 0;
  std::int64_t a = 0, b = 0;  // packet size and port type; node type and mask; stem format
  std::string name;
};

class CAAXComponentRecord final : public AAX_IComponentDescriptor {
 public:
  AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t size, std::int32_t type) override;
  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format, const char* name) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t type, const char* name,
                         std::uint32_t mask) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties, AAX_CInitProc,
                                   AAX_CBackgroundProc, AAX_CProcPtrID*) override;

  std::vector<CAAXFieldRecord> fields;
  std::deque<CAAXPropertyMapRecord> maps;
  AAX_CProcessProc process = nullptr;
  const CAAXPropertyMapRecord* processProperties = nullptr;
  bool giveNoPropertyMap = false;
  AAX_Result fieldResult = AAX_SUCCESS;  // answered by every field call
};

class CAAXEffectRecord final : public AAX_IEffectDescriptor {
 public:
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(std::uint32_t category) override;
  AAX_Result AddProcPtr(AAX_CreateObjectProc proc, AAX_CProcPtrID id) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result SetProperties(AAX_IPropertyMap* properties) override;
  AAX_Result AddResourceInfo(std::int32_t type, const char* info) override;
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;

  std::vector<std::string> names;
  std::vector<std::uint32_t> categories;
  std::map<AAX_CProcPtrID, AAX_CreateObjectProc> procs;
  std::deque<CAAXPropertyMapRecord> maps;
  const CAAXPropertyMapRecord* properties = nullptr;
  std::vector<std::pair<std::int32_t, std::string>> resources;
  std::deque<CAAXComponentRecord> made;                // every component descriptor handed out
  std::vector<const CAAXComponentRecord*> components;  // those added, in order
  bool giveNoComponent = false;
  AAX_Result addComponentResult = AAX_SUCCESS;
  AAX_Result addNameResult = AAX_SUCCESS;
};

// A host's knowledge of the stem-format feature: a support level and formats by property.
class CAAXFeatureRecord final : public AAX_IFeatureInfo {
 public:
  AAX_Result SupportLevel(std::int32_t& level) const override;
  AAX_IPropertyMap* AcquireProperties() override;
  void Release() override { ++releases; }

  std::int32_t level = AAX_eSupportLevel_ByProperty;
  CAAXPropertyMapRecord formats;
  int releases = 0;
};

class CAAXDescriptionCollector final : public AAX_ICollection, private AAX_IDescriptionHost {
 public:
  AAX_IDescriptionHost* DescriptionHost() override { return hasDescriptionHost ? this : nullptr; }
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(std::uint32_t version) override;

  bool hasDescriptionHost = true;
  bool giveNoDescriptor = false;
  std::unique_ptr<CAAXFeatureRecord> stemFeature;  // null: the host knows no such feature
  std::vector<std::string> askedFeatures;
  std::deque<CAAXEffectRecord> descriptors;
  std::vector<std::pair<std::string, const AAX_IEffectDescriptor*>> effects;
  std::string manufacturer;
  std::vector<std::string> packageNames;
  std::uint32_t packageVersion = 0;

 private:
  AAX_IFeatureInfo* AcquireFeatureProperties(const char* featureId) override;
};

// The host's assertion service, recording each report as "file:line:condition".
class CAAXAssertRecorder final : public AAX_IHostServices {
 public:
  CAAXAssertRecorder() { AAX_SetHostServices(this); }
  ~CAAXAssertRecorder() { AAX_SetHostServices(nullptr); }
  AAX_Result HandleAssertFailure(const char* file, std::int32_t line, const char* condition) override;

  std::vector<std::string> files, conditions;
};

}  // namespace Wexel::Testing
