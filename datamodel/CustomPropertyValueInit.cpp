/*
 * Offers a custom property value its surroundings by asking it for each optional interface, and
 * later withdraws the borrowed pointers.
 */
#include "datamodel/CustomPropertyValueInit.h"

#include "datamodel/CustomPropertyInfo.h"

namespace Wexel::DataModel {

namespace {
template <class I>
I* Ask(Runtime::IDynamicObject& value) {
  return static_cast<I*>(value.GetInterface(I::InterfaceId));
}
}  // namespace

bool InitCustomPropertyValue(Runtime::IDynamicObject* value, const IConstCustomPropertyInfo* linkSource,
                             const Runtime::INamedObjectsFactory* objects, const AudioProcessInfo* info) {
  if (!value) return false;
  bool given = false;
  if (linkSource)
    if (auto* link = Ask<IMetadataConnect>(*value)) {
      link->ConnectMetadata(linkSource->GetMetadataFactory());
      given = true;
    }
  if (objects)
    if (auto* connect = Ask<IPreferencesConnect>(*value)) {
      connect->ConnectObjects(objects);
      given = true;
    }
  if (!info) return given;
  // A value at 44100 given 48000 is updated and counts as having received something; one already
  // at 48000 keeps its rate untouched, and so does a value given a rate of 0.
  if (auto* rate = Ask<IAudioSampleRate>(*value);
      rate && info->sampleRate > 0 && rate->GetSampleRate() != info->sampleRate) {
    rate->SetSampleRate(info->sampleRate);
    given = true;
  }
  if (auto* init = Ask<IAudioInit>(*value)) {
    init->SetProcessInfo(*info);
    given = true;
  }
  return given;
}

void DetachCustomPropertyValue(Runtime::IDynamicObject* value, bool linkSource) {
  if (!value) return;
  // Only the pointers are withdrawn; the sample rate and layout stay as they were set.
  if (auto* connect = Ask<IPreferencesConnect>(*value)) connect->ConnectObjects(nullptr);
  if (linkSource)
    if (auto* link = Ask<IMetadataConnect>(*value)) link->ConnectMetadata(nullptr);
}

}  // namespace Wexel::DataModel
