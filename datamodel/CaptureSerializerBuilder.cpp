/*
 * Assembles a CDynamicObject by registering one object's interfaces under their identifiers, next
 * to the serializers created for it. Captured values go through BuildConstForm, and writable ones
 * through BuildWritable, which calls it and then AddWritableParts; groups, actions and collections
 * are put together by hand. The dynamic object is created at the innermost step with its part
 * count, so each layer passes the slots it needs down through extra. Where several parts point to
 * the same object, at most one carries ownership, so that it is deleted once.
 */
#include "datamodel/CaptureSerializerBuilder.h"

#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/ModelValueSerializer.h"

namespace Wexel::DataModel {

using Runtime::CDynamicObject;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;

namespace {

// Finds the identifier of an interface known only as a template parameter; code that names a
// concrete interface uses its InterfaceId.
template <class I>
const char* IdOf() {
  return Runtime::TInterfaceIdentifier<I>::Get();
}

// The read-only form of a captured value: the interface, its events, capture side
// and description, and the owned serializer (when one was made).
template <class TConst>
CDynamicObject* BuildConstForm(const TConst* object, int ownership, int extra, IValueSerialize* serializer) {
  // Four parts come from the object itself, and a fifth slot is needed only with a serializer:
  // extra 0 gives 5 slots with one and 4 without.
  auto* result = new CDynamicObject(extra + 4 + (serializer ? 1 : 0));
  // This part alone carries the caller's ownership flag; the next three are views of the same
  // object or its description. The object must not be null, since GetInfo is called on it, and
  // with ownership 0 it has to outlive the result.
  result->AddPart(object, ownership, IdOf<TConst>());
  result->AddPart(static_cast<const Core::IValueChangedEventProvider*>(object), 0,
                  Core::IValueChangedEventProvider::InterfaceId);
  result->AddPart(static_cast<const Core::IConstCapture*>(object), 0, Core::IConstCapture::InterfaceId);
  result->AddPart(static_cast<const IConstObjectInfo*>(&object->GetInfo()), 0, IConstObjectInfo::InterfaceId);
  if (serializer) result->AddPart(serializer, 1, IValueSerialize::InterfaceId);
  return result;
}

// Adds the writable interface, its capture side and the owned deserializer (also as
// IValueDeSerialize, not owned).
template <class TCapture>
void AddWritableParts(CDynamicObject& result, TCapture* object, IValueSerializable* deserializer) {
  result.AddPart(object, 0, IdOf<TCapture>());
  result.AddPart(static_cast<Core::ICapture*>(object), 0, Core::ICapture::InterfaceId);
  if (deserializer) {
    result.AddPart(deserializer, 1, IValueSerializable::InterfaceId);
    // The same deserializer under a second interface; an owning entry here too would delete it
    // twice.
    result.AddPart(static_cast<IValueDeSerialize*>(deserializer), 0, IValueDeSerialize::InterfaceId);
  }
}

// Room for the writable parts on top of the read-only form.
constexpr int kWritableExtra = 4;

// The read-only part carries the ownership flag, so AddWritableParts adds the writable view
// without it. The four extra slots cover two capture interfaces and the deserializer's two
// entries. For a parameter with extra 0, BuildConstForm receives 4 and makes 4 + 4 + 1 = 9 slots:
// five are filled there and four by AddWritableParts.
template <class TConst, class TCapture, template <class> class TSerializer>
CDynamicObject* BuildWritable(TCapture* object, int ownership, int extra, IValueSerializable* deserializer) {
  const TConst* constObject = object;
  CDynamicObject* result =
      BuildConstForm(constObject, ownership, extra + kWritableExtra, new TSerializer<TConst>(*constObject));
  AddWritableParts(*result, object, deserializer);
  return result;
}

}  // namespace

CDynamicObject* CCaptureSerializerBuilder::BuildConstParamSerializer(const IConstCaptureParam* object,
                                                                     int ownership, int extra) const {
  return BuildConstForm(object, ownership, extra, new ModelValueSerializer<IConstCaptureParam>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildConstStringSerializer(const IConstCaptureString* object,
                                                                      int ownership, int extra) const {
  return BuildConstForm(object, ownership, extra, new ModelValueSerializer<IConstCaptureString>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildConstCurveSerializer(const IConstCaptureCurve* object,
                                                                     int ownership, int extra) const {
  // Curves, surfaces and custom properties take the typed serializer, parameters and strings the
  // plain one; the writable forms below choose their serializer the same way.
  return BuildConstForm(object, ownership, extra, new ModelTypedValueSerializer<IConstCaptureCurve>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildConstSurfaceSerializer(const IConstCaptureSurface* object,
                                                                       int ownership, int extra) const {
  return BuildConstForm(object, ownership, extra,
                        new ModelTypedValueSerializer<IConstCaptureSurface>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildConstCustomPropertySerializer(
    const IConstCaptureCustomProperty* object, int ownership, int extra) const {
  // Asks for one slot more than the caller did, so that the saver does not use up the caller's
  // room: extra 0 becomes 1 and gives 1 + 4 + 1 = 6 slots.
  CDynamicObject* result = BuildConstForm(
      object, ownership, extra + 1, new ModelTypedValueSerializer<IConstCaptureCustomProperty>(*object));
  // The saver is a separate object from the value serializer, so it needs an owning entry of its
  // own.
  result->AddPart(static_cast<IFileSaver*>(new CCustomPropertyFileSaver(*object)), 1,
                  IFileSaver::InterfaceId);
  return result;
}

CDynamicObject* CCaptureSerializerBuilder::BuildConstGroupSerializer(const IConstObjectsGroup* group,
                                                                     int ownership, int extra) const {
  // The 5 must match the number of parts added below; another part without a higher count would
  // take a slot meant for the caller.
  auto* result = new CDynamicObject(extra + 5);
  result->AddPart(group, ownership, IConstObjectsGroup::InterfaceId);
  result->AddPart(static_cast<const Core::IValueChangedEventProvider*>(group), 0,
                  Core::IValueChangedEventProvider::InterfaceId);
  result->AddPart(static_cast<const Core::IConstCapture*>(group), 0, Core::IConstCapture::InterfaceId);
  result->AddPart(static_cast<const IConstObjectInfo*>(&group->GetInfo()), 0, IConstObjectInfo::InterfaceId);
  result->AddPart(static_cast<IValueSerialize*>(new CObjectsGroupContentValueSerializer(*group, m_policy)), 1,
                  IValueSerialize::InterfaceId);
  return result;
}

CDynamicObject* CCaptureSerializerBuilder::BuildParamSerializer(ICaptureParam* object, int ownership,
                                                                int extra) const {
  // The deserializer is made on the writable object, while BuildWritable makes the serializer on
  // its read-only view.
  return BuildWritable<IConstCaptureParam, ICaptureParam, ModelValueSerializer>(
      object, ownership, extra, new ModelValueDeSerializer<ICaptureParam>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildStringSerializer(ICaptureString* object, int ownership,
                                                                 int extra) const {
  return BuildWritable<IConstCaptureString, ICaptureString, ModelValueSerializer>(
      object, ownership, extra, new ModelValueDeSerializer<ICaptureString>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildCurveSerializer(ICaptureCurve* object, int ownership,
                                                                int extra) const {
  return BuildWritable<IConstCaptureCurve, ICaptureCurve, ModelTypedValueSerializer>(
      object, ownership, extra, new ModelTypedValueDeSerializer<ICaptureCurve>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildSurfaceSerializer(ICaptureSurface* object, int ownership,
                                                                  int extra) const {
  return BuildWritable<IConstCaptureSurface, ICaptureSurface, ModelTypedValueSerializer>(
      object, ownership, extra, new ModelTypedValueDeSerializer<ICaptureSurface>(*object));
}

CDynamicObject* CCaptureSerializerBuilder::BuildCustomPropertySerializer(ICaptureCustomProperty* object,
                                                                         int ownership, int extra) const {
  // NewHook is called once for the deserializer and once for the loader, so each gets the result
  // of its own factory call, or null without a factory.
  auto* deserializer = new CCustomPropertyDeSerializer(*object, NewHook(), m_invoker);
  auto* loader = new CCustomPropertyFileLoader(*object, NewHook(), m_invoker);
  // Going through BuildWritable and not the read-only builder leaves the file saver out. The added
  // slot is for the loader: with extra 0 the total is 1 + 4 + 4 + 1 = 10 slots for ten parts.
  CDynamicObject* result =
      BuildWritable<IConstCaptureCustomProperty, ICaptureCustomProperty, ModelTypedValueSerializer>(
          object, ownership, extra + 1, deserializer);
  result->AddPart(static_cast<IFileLoader*>(loader), 1, IFileLoader::InterfaceId);
  return result;
}

CDynamicObject* CCaptureSerializerBuilder::BuildGroupSerializer(IObjectsGroup* group, int ownership,
                                                                int extra) const {
  const IConstObjectsGroup* constGroup = group;
  // The read-only form already brings the content serializer and applies the ownership flag, so
  // the group is added again below without it. With extra 0 this makes 4 + 5 = 9 slots, the last
  // four for the parts that follow.
  CDynamicObject* result = BuildConstGroupSerializer(constGroup, ownership, extra + kWritableExtra);
  result->AddPart(group, 0, IObjectsGroup::InterfaceId);
  result->AddPart(static_cast<Core::ICapture*>(group), 0, Core::ICapture::InterfaceId);
  auto* deserializer = new CObjectsGroupContentValueDeSerializer(*group, m_policy);
  result->AddPart(static_cast<IValueSerializable*>(deserializer), 1, IValueSerializable::InterfaceId);
  result->AddPart(static_cast<IValueDeSerialize*>(deserializer), 0, IValueDeSerialize::InterfaceId);
  return result;
}

CDynamicObject* CCaptureSerializerBuilder::BuildActionObject(const Objects::IConstAction* action,
                                                             int ownership, int extra) const {
  // An action gets no capture parts, description or serializer; the one slot beyond extra holds
  // the interface itself.
  auto* result = new CDynamicObject(extra + 1);
  result->AddPart(action, ownership, Objects::IConstAction::InterfaceId);
  return result;
}

CDynamicObject* CCaptureSerializerBuilder::BuildConstCollectionObject(const IConstCollection* collection,
                                                                      int ownership, int extra) const {
  auto* result = new CDynamicObject(extra + 1);
  result->AddPart(collection, ownership, IConstCollection::InterfaceId);
  return result;
}

CDynamicObject* CCaptureSerializerBuilder::BuildCollectionObject(ICollection* collection, int ownership,
                                                                 int extra) const {
  auto* result = new CDynamicObject(extra + 2);
  // Not owned, because the flag goes with the writable interface below; BuildWritable does the
  // reverse and puts it on the read-only part.
  result->AddPart(static_cast<const IConstCollection*>(collection), 0, IConstCollection::InterfaceId);
  result->AddPart(collection, ownership, ICollection::InterfaceId);
  return result;
}

}  // namespace Wexel::DataModel
