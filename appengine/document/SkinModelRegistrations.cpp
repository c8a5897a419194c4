// The registration operations of the skin model: one recipe for every kind, and the
// description objects each kind brings.
#include <functional>
#include <string>
#include <type_traits>

#include "appengine/document/SkinModel.h"

namespace Wexel::AppEngine {

using DataModel::IConstCollection;
using DataModel::IConstObjectsGroup;
using DataModel::IObjectsGroup;
using DataModel::Objects::IConstAction;
using Runtime::CDynamicObject;

namespace {

// Destroyed through the pointer type the caller handed over.
template <class T>
void SetOwner(std::function<Core::IDestroy*()>& adapter, T* object) {
  adapter = [object] { return new CoreUtilities::TDestroyAdapter<T>(object); };
}

using DataModel::CCaptureSerializerBuilder;
CDynamicObject* Build(const CCaptureSerializerBuilder& b, ICaptureParam* o) {
  return b.BuildParamSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstCaptureParam* o) {
  return b.BuildConstParamSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, ICaptureString* o) {
  return b.BuildStringSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstCaptureString* o) {
  return b.BuildConstStringSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, ICaptureCurve* o) {
  return b.BuildCurveSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstCaptureCurve* o) {
  return b.BuildConstCurveSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, ICaptureSurface* o) {
  return b.BuildSurfaceSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstCaptureSurface* o) {
  return b.BuildConstSurfaceSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, ICaptureCustomProperty* o) {
  return b.BuildCustomPropertySerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstCaptureCustomProperty* o) {
  return b.BuildConstCustomPropertySerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, IObjectsGroup* o) {
  return b.BuildGroupSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstObjectsGroup* o) {
  return b.BuildConstGroupSerializer(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstAction* o) {
  return b.BuildActionObject(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, DataModel::ICollection* o) {
  return b.BuildCollectionObject(o, 0);
}
CDynamicObject* Build(const CCaptureSerializerBuilder& b, const IConstCollection* o) {
  return b.BuildConstCollectionObject(o, 0);
}

// An object that answers one description interface without owning it.
template <class TInfo>
CDynamicObject* DescriptionObject(const TInfo& info, const char* interfaceId) {
  auto* object = new CDynamicObject(1);
  object->AddPart(&info, 0, interfaceId);
  return object;
}

}  // namespace

bool CSkinModel::Register(const char* id, ISkinModelExposure* exposure, int ownership,
                          const CRegistration& how, bool* accepted) {
  bool ok = true;
  bool added = false;
  if (IsCovered(exposure, id)) {
    CDynamicObject* object = how.build();
    if (how.refresh) CDynamicObject::AddRefreshTime(*object, how.refresh, 0);
    if (!m_objects.AddObject(id, object, 1)) {
      // Refused: an object handed over still goes to the model and lives until Reset, since
      // the element that made it may go on using it after the refusal.
      if (ownership == 1) AddOwnedObject(how.adapter());
      if (accepted) *accepted = false;
      return false;
    }
    added = true;
  }
  if (how.infos) ok = how.infos() && ok;
  if (ownership == 1) AddOwnedObject(how.adapter());
  if (accepted) *accepted = added;
  if (!ok) return false;
  const bool result = how.family ? how.family() : true;
  if (result && added) {
    if (how.proxy) KeepProxy(how.proxy);
    if (how.disconnect) KeepForDisconnect(how.disconnect);
  }
  return result;
}

template <class TValue>
bool CSkinModel::RegisterKind(const char* id, TValue* value, ISkinModelExposure* exposure, int ownership,
                              CRegistration& how) {
  how.build = [this, value] { return Build(m_builder, value); };
  if constexpr (std::is_base_of_v<IConstCaptureParam, TValue> ||
                std::is_base_of_v<IConstCaptureCurve, TValue> ||
                std::is_base_of_v<IConstCaptureSurface, TValue>) {
    how.infos = [this, id, value, exposure] { return AddInfos(id, *value, exposure); };
  }
  how.family = [this, id, value, exposure] { return AddFamily(id, *value, exposure); };
  return Register(id, exposure, ownership, how);
}

using ProxyOfParam = TWritableProxy<IConstCaptureParam, ICaptureParam>;
using TimerProxyOfParam = TWritableTimerProxy<IConstCaptureParam, ICaptureParam>;
using ProxyOfCurve = TWritableProxy<IConstCaptureCurve, ICaptureCurve>;
using TimerProxyOfCurve = TWritableTimerProxy<IConstCaptureCurve, ICaptureCurve>;
using ProxyOfString = TWritableProxy<IConstCaptureString, ICaptureString>;
using TimerProxyOfString = TWritableTimerProxy<IConstCaptureString, ICaptureString>;
using ProxyOfSurface = TWritableProxy<IConstCaptureSurface, ICaptureSurface>;
using TimerProxyOfSurface = TWritableTimerProxy<IConstCaptureSurface, ICaptureSurface>;
using ProxyOfCustomProperty = TWritableProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>;
using TimerProxyOfCustomProperty = TWritableTimerProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>;

// One registration operation: owner is what a handed-over object is destroyed through;
// the extras say which model lists it joins.
#define WEXEL_REGISTER(Operation, Value, Object, Extras)                                                    \
  bool CSkinModel::Operation(const char* id, Object* object, ISkinModelExposure* exposure, int ownership) { \
    CRegistration how;                                                                                      \
    SetOwner(how.adapter, object);                                                                          \
    Extras;                                                                                                 \
    return RegisterKind<Value>(id, object, exposure, ownership, how);                                       \
  }
#define WEXEL_PLAIN (void)0
#define WEXEL_CONNECTED how.disconnect = object
#define WEXEL_PROXY how.proxy = object
#define WEXEL_TIMER_PROXY \
  how.proxy = object;     \
  how.refresh = object

WEXEL_REGISTER(AddEditableParam, DataModel::Objects::CCaptureParam, DataModel::Objects::CCaptureParam,
               WEXEL_PLAIN)
WEXEL_REGISTER(AddParam, ICaptureParam, ICaptureParam, WEXEL_PLAIN)
WEXEL_REGISTER(AddConnectedParam, ICaptureParam, IConnectedParam, WEXEL_CONNECTED)
WEXEL_REGISTER(AddParamProxy, ICaptureParam, ProxyOfParam, WEXEL_PROXY)
WEXEL_REGISTER(AddParamTimerProxy, ICaptureParam, TimerProxyOfParam, WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddConstParam, IConstCaptureParam, IConstCaptureParam, WEXEL_PLAIN)
WEXEL_REGISTER(AddConnectedConstParam, IConstCaptureParam, IConnectedConstParam, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConstParamProxy, IConstCaptureParam, TConstProxy<IConstCaptureParam>, WEXEL_PROXY)
WEXEL_REGISTER(AddConstParamTimerProxy, IConstCaptureParam, TConstTimerProxy<IConstCaptureParam>,
               WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddCurve, ICaptureCurve, ICaptureCurve, WEXEL_PLAIN)
WEXEL_REGISTER(AddCurveProxy, ICaptureCurve, ProxyOfCurve, WEXEL_PROXY)
WEXEL_REGISTER(AddCurveTimerProxy, ICaptureCurve, TimerProxyOfCurve, WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddConstCurve, IConstCaptureCurve, IConstCaptureCurve, WEXEL_PLAIN)
WEXEL_REGISTER(AddConnectedConstCurve, IConstCaptureCurve, IConnectedConstCurve, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConstCurveProxy, IConstCaptureCurve, TConstProxy<IConstCaptureCurve>, WEXEL_PROXY)
WEXEL_REGISTER(AddConstCurveTimerProxy, IConstCaptureCurve, TConstTimerProxy<IConstCaptureCurve>,
               WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddString, ICaptureString, ICaptureString, WEXEL_PLAIN)
WEXEL_REGISTER(AddConnectedString, ICaptureString, IConnectedString, WEXEL_CONNECTED)
WEXEL_REGISTER(AddStringProxy, ICaptureString, ProxyOfString, WEXEL_PROXY)
WEXEL_REGISTER(AddStringTimerProxy, ICaptureString, TimerProxyOfString, WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddConstString, IConstCaptureString, IConstCaptureString, WEXEL_PLAIN)
WEXEL_REGISTER(AddConnectedConstString, IConstCaptureString, IConnectedConstString, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConstStringProxy, IConstCaptureString, TConstProxy<IConstCaptureString>, WEXEL_PROXY)
WEXEL_REGISTER(AddConstStringTimerProxy, IConstCaptureString, TConstTimerProxy<IConstCaptureString>,
               WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddSurface, ICaptureSurface, ICaptureSurface, WEXEL_PLAIN)
WEXEL_REGISTER(AddSurfaceProxy, ICaptureSurface, ProxyOfSurface, WEXEL_PROXY)
WEXEL_REGISTER(AddSurfaceTimerProxy, ICaptureSurface, TimerProxyOfSurface, WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddConstSurface, IConstCaptureSurface, IConstCaptureSurface, WEXEL_PLAIN)
WEXEL_REGISTER(AddConnectedConstSurface, IConstCaptureSurface, IConnectedConstSurface, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConstSurfaceProxy, IConstCaptureSurface, TConstProxy<IConstCaptureSurface>, WEXEL_PROXY)
WEXEL_REGISTER(AddConstSurfaceTimerProxy, IConstCaptureSurface, TConstTimerProxy<IConstCaptureSurface>,
               WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddCustomProperty, ICaptureCustomProperty, ICaptureCustomProperty, WEXEL_PLAIN)
WEXEL_REGISTER(AddCustomPropertyProxy, ICaptureCustomProperty, ProxyOfCustomProperty, WEXEL_PROXY)
WEXEL_REGISTER(AddCustomPropertyTimerProxy, ICaptureCustomProperty, TimerProxyOfCustomProperty,
               WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddConstCustomProperty, IConstCaptureCustomProperty, IConstCaptureCustomProperty, WEXEL_PLAIN)
WEXEL_REGISTER(AddConstCustomPropertyProxy, IConstCaptureCustomProperty,
               TConstProxy<IConstCaptureCustomProperty>, WEXEL_PROXY)
WEXEL_REGISTER(AddConstCustomPropertyTimerProxy, IConstCaptureCustomProperty,
               TConstTimerProxy<IConstCaptureCustomProperty>, WEXEL_TIMER_PROXY)
WEXEL_REGISTER(AddAction, IConstAction, IConstAction, WEXEL_PLAIN)
WEXEL_REGISTER(AddActionProxy, IConstAction, DataModel::Objects::IConstActionProxy, WEXEL_PROXY)
WEXEL_REGISTER(AddConnectedAction, IConstAction, DataModel::Objects::IConstActionWrapper, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConnectedConstCollection, IConstCollection, IConstCollection, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConnectedCollection, DataModel::ICollection, DataModel::ICollection, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConnectedGroup, IObjectsGroup, IObjectsGroup, WEXEL_CONNECTED)
WEXEL_REGISTER(AddConnectedConstGroup, IConstObjectsGroup, IConstObjectsGroup, WEXEL_CONNECTED)

#undef WEXEL_REGISTER
#undef WEXEL_PLAIN
#undef WEXEL_CONNECTED
#undef WEXEL_PROXY
#undef WEXEL_TIMER_PROXY

bool CSkinModel::AddEventProvider(const char* id, Core::IEventProvider* provider, ISkinModelExposure*,
                                  int ownership) {
  auto* object = new CDynamicObject(1);
  object->AddPart(provider, ownership, Core::IEventProvider::InterfaceId);
  return m_objects.AddObject(id, object, 1);
}

bool CSkinModel::AddParamInfoObject(const char* id, const DataModel::IConstParamInfo& info,
                                    ISkinModelExposure* exposure) {
  const std::string name = std::string(id) + ".info";
  if (!IsCovered(exposure, name.c_str())) return true;
  return m_objects.AddObject(name.c_str(), DescriptionObject(info, DataModel::IConstParamInfo::InterfaceId),
                             1);
}

bool CSkinModel::AddCurveInfoObjects(const char* id, const DataModel::IConstCurveInfo& info,
                                     ISkinModelExposure* exposure) {
  const std::string base(id);
  auto add = [&](const char* suffix, const DataModel::IConstParamInfo& axis) {
    const std::string name = base + suffix;
    if (!IsCovered(exposure, name.c_str())) return true;
    return m_objects.AddObject(name.c_str(), DescriptionObject(axis, DataModel::IConstParamInfo::InterfaceId),
                               1);
  };
  return add(".x_info", info.GetXInfo()) && add(".y_info", info.GetYInfo());
}

bool CSkinModel::AddSurfaceInfoObjects(const char* id, const DataModel::IConstSurfaceInfo& info,
                                       ISkinModelExposure* exposure) {
  const std::string base(id);
  auto add = [&](const char* suffix, const DataModel::IConstParamInfo& axis) {
    const std::string name = base + suffix;
    if (!IsCovered(exposure, name.c_str())) return true;
    return m_objects.AddObject(name.c_str(), DescriptionObject(axis, DataModel::IConstParamInfo::InterfaceId),
                               1);
  };
  // A failed x axis ends the family; z is tried only after success.
  if (!add(".x_info", info.GetXInfo())) return false;
  const bool ok = add(".y_info", info.GetYInfo());
  return ok && add(".z_info", info.GetZInfo());
}

bool CSkinModel::AddInfos(const char* id, const IConstCaptureParam& object, ISkinModelExposure* exposure) {
  return AddParamInfoObject(id, object.GetInfo(), exposure);
}
bool CSkinModel::AddInfos(const char* id, const IConstCaptureCurve& object, ISkinModelExposure* exposure) {
  return AddCurveInfoObjects(id, object.GetInfo(), exposure);
}
bool CSkinModel::AddInfos(const char* id, const IConstCaptureSurface& object, ISkinModelExposure* exposure) {
  return AddSurfaceInfoObjects(id, object.GetInfo(), exposure);
}

}  // namespace Wexel::AppEngine
