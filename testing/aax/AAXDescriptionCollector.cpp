/*
 * Plays the host while a plug-in describes itself: the New calls hand out records owned by their
 * parent, the Add and Set calls store their arguments, and a test reads the public members
 * afterwards. Collector, effect and component keep their children in deques, so pointers already
 * handed out stay valid as more are added. Failures are set beforehand through the give flags and
 * result members; a call told to answer with an error result still stores its arguments first.
 */
#include "testing/aax/AAXDescriptionCollector.h"

namespace Wexel::Testing {

// A null value pointer asks only whether the property is present; when it is missing, the caller's
// variable keeps what it held.
bool CAAXPropertyMapRecord::GetProperty(AAX_CTypeID property, AAX_CPropertyValue* value) const {
  const auto found = values.find(property);
  if (found == values.end()) return false;
  if (value) *value = found->second;
  return true;
}

// A property added twice keeps the later value.
AAX_Result CAAXPropertyMapRecord::AddProperty(AAX_CTypeID property, AAX_CPropertyValue value) {
  values[property] = value;
  return AAX_SUCCESS;
}

// Packet size goes in a and port type in b. The record is made before fieldResult is answered, so
// a refused field shows up in fields too.
AAX_Result CAAXComponentRecord::AddDataInPort(AAX_CFieldIndex field, std::uint32_t size, std::int32_t type) {
  fields.push_back({"data", field, size, type, {}});
  return fieldResult;
}

AAX_Result CAAXComponentRecord::AddAudioIn(AAX_CFieldIndex field) {
  fields.push_back({"audioIn", field, 0, 0, {}});
  return fieldResult;
}

AAX_Result CAAXComponentRecord::AddAudioOut(AAX_CFieldIndex field) {
  fields.push_back({"audioOut", field, 0, 0, {}});
  return fieldResult;
}

AAX_Result CAAXComponentRecord::AddAudioBufferLength(AAX_CFieldIndex field) {
  fields.push_back({"length", field, 0, 0, {}});
  return fieldResult;
}

AAX_Result CAAXComponentRecord::AddSideChainIn(AAX_CFieldIndex field) {
  fields.push_back({"sideChain", field, 0, 0, {}});
  return fieldResult;
}

// The stem format goes in a, and b stays 0. A null name is stored as an empty string, since a
// std::string must not be built from null.
AAX_Result CAAXComponentRecord::AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format,
                                                 const char* name) {
  fields.push_back({"auxOut", field, format, 0, name ? name : ""});
  return fieldResult;
}

// Here a is the node type and b the mask.
AAX_Result CAAXComponentRecord::AddMIDINode(AAX_CFieldIndex field, std::int32_t type, const char* name,
                                            std::uint32_t mask) {
  fields.push_back({"midi", field, type, mask, name ? name : ""});
  return fieldResult;
}

AAX_IPropertyMap* CAAXComponentRecord::NewPropertyMap() {
  if (giveNoPropertyMap) return nullptr;
  return &maps.emplace_back();
}

AAX_Result CAAXComponentRecord::AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                                      AAX_CInitProc, AAX_CBackgroundProc, AAX_CProcPtrID*) {
  process = proc;
  // The downcast holds only for maps made by these records. The pointer is kept, not a copy, so
  // properties added to the map later show here as well.
  processProperties = static_cast<const CAAXPropertyMapRecord*>(properties);
  return AAX_SUCCESS;
}

AAX_Result CAAXEffectRecord::AddName(const char* name) {
  names.emplace_back(name ? name : "");
  return addNameResult;
}

AAX_Result CAAXEffectRecord::AddCategory(std::uint32_t category) {
  categories.push_back(category);
  return AAX_SUCCESS;
}

AAX_Result CAAXEffectRecord::AddProcPtr(AAX_CreateObjectProc proc, AAX_CProcPtrID id) {
  procs[id] = proc;
  return AAX_SUCCESS;
}

AAX_IPropertyMap* CAAXEffectRecord::NewPropertyMap() { return &maps.emplace_back(); }

AAX_Result CAAXEffectRecord::SetProperties(AAX_IPropertyMap* map) {
  properties = static_cast<const CAAXPropertyMapRecord*>(map);
  return AAX_SUCCESS;
}

AAX_Result CAAXEffectRecord::AddResourceInfo(std::int32_t type, const char* info) {
  resources.emplace_back(type, info ? info : "");
  return AAX_SUCCESS;
}

AAX_IComponentDescriptor* CAAXEffectRecord::NewComponentDescriptor() {
  if (giveNoComponent) return nullptr;
  // Making a component puts it in made only; AddComponent lists it in components, so a test can
  // tell one that was created and then dropped.
  return &made.emplace_back();
}

AAX_Result CAAXEffectRecord::AddComponent(AAX_IComponentDescriptor* component) {
  components.push_back(static_cast<const CAAXComponentRecord*>(component));
  return addComponentResult;
}

AAX_Result CAAXFeatureRecord::SupportLevel(std::int32_t& out) const {
  out = level;
  return AAX_SUCCESS;
}

// Lends the member itself: ownership stays here, and Release on the map only raises its counter.
AAX_IPropertyMap* CAAXFeatureRecord::AcquireProperties() { return &formats; }

AAX_IEffectDescriptor* CAAXDescriptionCollector::NewDescriptor() {
  if (giveNoDescriptor) return nullptr;
  return &descriptors.emplace_back();
}

AAX_Result CAAXDescriptionCollector::AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) {
  effects.emplace_back(effectId ? effectId : "", descriptor);
  return AAX_SUCCESS;
}

AAX_Result CAAXDescriptionCollector::SetManufacturerName(const char* name) {
  manufacturer = name ? name : "";
  return AAX_SUCCESS;
}

AAX_Result CAAXDescriptionCollector::AddPackageName(const char* name) {
  packageNames.emplace_back(name ? name : "");
  return AAX_SUCCESS;
}

AAX_Result CAAXDescriptionCollector::SetPackageVersion(std::uint32_t version) {
  packageVersion = version;
  return AAX_SUCCESS;
}

// The question is recorded before it is answered, so a test sees features that got null. The stem
// format gets null too while stemFeature is empty.
AAX_IFeatureInfo* CAAXDescriptionCollector::AcquireFeatureProperties(const char* featureId) {
  askedFeatures.emplace_back(featureId ? featureId : "");
  return askedFeatures.back() == AAX_eFeature_StemFormat ? stemFeature.get() : nullptr;
}

// Both lists grow together, so one index in files and conditions belongs to one report; the line
// number is not stored.
AAX_Result CAAXAssertRecorder::HandleAssertFailure(const char* file, std::int32_t, const char* condition) {
  files.emplace_back(file ? file : "");
  conditions.emplace_back(condition ? condition : "");
  return AAX_SUCCESS;
}

}  // namespace Wexel::Testing
