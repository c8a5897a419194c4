// Builds the dynamic object that a model dictionary holds for one captured object: its
// capture interfaces, description, change events and value serializers (and, for
// custom properties, the file loader or saver), each under its interface identifier.
#pragma once

#include "core/DynamicObject.h"
#include "core/ThreadInvoker.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/Collection.h"
#include "datamodel/CustomPropertyHook.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ObjectsGroup.h"

namespace Wexel::DataModel {

// Every operation takes the captured object, an ownership flag for it (1: the new
// dynamic object deletes it) and an extra count (room for interfaces the caller adds
// afterwards), and returns a new dynamic object owned by the caller. Parts that belong
// to the object itself (its change events, capture sides, description) are added
// without ownership; the serializers, loaders and savers made here are owned.
class CCaptureSerializerBuilder {
 public:
  // policy: used by group serializers (may be null); hookFactory and invoker: used by
  // custom properties only (may be null). None is owned.
  explicit CCaptureSerializerBuilder(const IDataModelPersistencyPolicy* policy = nullptr,
                                     ICustomPropertyFactory* hookFactory = nullptr,
                                     System::IThreadInvoker* invoker = nullptr) noexcept
      : m_policy(policy), m_hookFactory(hookFactory), m_invoker(invoker) {}

  Runtime::CDynamicObject* BuildConstParamSerializer(const IConstCaptureParam* object, int ownership,
                                                     int extra = 0) const;
  Runtime::CDynamicObject* BuildConstStringSerializer(const IConstCaptureString* object, int ownership,
                                                      int extra = 0) const;
  Runtime::CDynamicObject* BuildConstCurveSerializer(const IConstCaptureCurve* object, int ownership,
                                                     int extra = 0) const;
  Runtime::CDynamicObject* BuildConstSurfaceSerializer(const IConstCaptureSurface* object, int ownership,
                                                       int extra = 0) const;
  // Also answers IFileSaver.
  Runtime::CDynamicObject* BuildConstCustomPropertySerializer(const IConstCaptureCustomProperty* object,
                                                              int ownership, int extra = 0) const;
  Runtime::CDynamicObject* BuildConstGroupSerializer(const IConstObjectsGroup* group, int ownership,
                                                     int extra = 0) const;

  // The read-only form plus the writable interfaces and a value deserializer.
  Runtime::CDynamicObject* BuildParamSerializer(ICaptureParam* object, int ownership, int extra = 0) const;
  Runtime::CDynamicObject* BuildStringSerializer(ICaptureString* object, int ownership, int extra = 0) const;
  Runtime::CDynamicObject* BuildCurveSerializer(ICaptureCurve* object, int ownership, int extra = 0) const;
  Runtime::CDynamicObject* BuildSurfaceSerializer(ICaptureSurface* object, int ownership,
                                                  int extra = 0) const;
  // Answers IFileLoader (no IFileSaver).
  Runtime::CDynamicObject* BuildCustomPropertySerializer(ICaptureCustomProperty* object, int ownership,
                                                         int extra = 0) const;
  Runtime::CDynamicObject* BuildGroupSerializer(IObjectsGroup* group, int ownership, int extra = 0) const;

  // Only the action interface.
  Runtime::CDynamicObject* BuildActionObject(const Objects::IConstAction* action, int ownership,
                                             int extra = 0) const;
  // Only the read-only collection interface.
  Runtime::CDynamicObject* BuildConstCollectionObject(const IConstCollection* collection, int ownership,
                                                      int extra = 0) const;
  // The collection interface (owned by the flag) and its read-only side (not owned).
  Runtime::CDynamicObject* BuildCollectionObject(ICollection* collection, int ownership, int extra = 0) const;

 private:
  ICustomPropertyHook* NewHook() const {
    return m_hookFactory ? m_hookFactory->CreateCustomPropertyHook() : nullptr;
  }

  const IDataModelPersistencyPolicy* m_policy;
  ICustomPropertyFactory* m_hookFactory;
  System::IThreadInvoker* m_invoker;
};

}  // namespace Wexel::DataModel
