// The data side of a loaded skin: every model object that the skin declares or that the
// application offers to it, by identifier, with the derived objects each registration
// brings, the lists of connections, disconnectables, proxies and owned objects, the
// persistent and exposed dictionaries, the script engine and one enabled state.
#pragma once

#include <boost/unordered_map.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/AppObjectsDictionary.h"
#include "appengine/document/AppScriptEngine.h"
#include "appengine/document/SkinCollection.h"
#include "appengine/document/SkinModelExposure.h"
#include "core/CharString.h"
#include "core/Enable.h"
#include "core/Ownership.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"
#include "core/TypeInfo.h"
#include "datamodel/ActionMTProxy.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/CaptureObjectTimerProxy.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "datamodel/CustomPropertyHook.h"
#include "serialization/DataStream.h"

namespace Wexel::AppEngine {

class CModelState;

// The object kinds and variants of the registration operations.
using DataModel::ICaptureCurve;
using DataModel::ICaptureCustomProperty;
using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::ICaptureSurface;
using DataModel::IConstCaptureCurve;
using DataModel::IConstCaptureCustomProperty;
using DataModel::IConstCaptureParam;
using DataModel::IConstCaptureString;
using DataModel::IConstCaptureSurface;
template <class TRead, class TWrite>
using TWritableProxy = DataModel::TICaptureObjectProxy<TRead, TWrite>;
template <class TRead>
using TConstProxy = DataModel::TIConstCaptureObjectProxy<TRead>;
template <class TRead, class TWrite>
using TWritableTimerProxy = DataModel::TICaptureObjectTimerProxy<TRead, TWrite>;
template <class TRead>
using TConstTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<TRead>;
using IConnectedParam = DataModel::TICaptureObjectWrapper<double, DataModel::IConstParamInfo>;
using IConnectedConstParam = DataModel::TIConstCaptureObjectWrapper<double, DataModel::IConstParamInfo>;
using IConnectedString = DataModel::TICaptureObjectWrapper<const char*, DataModel::IConstStringInfo>;
using IConnectedConstString =
    DataModel::TIConstCaptureObjectWrapper<const char*, DataModel::IConstStringInfo>;
using IConnectedConstCurve =
    DataModel::TIConstCaptureObjectWrapper<const Math::IFunction&, DataModel::IConstCurveInfo>;
using IConnectedConstSurface =
    DataModel::TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, DataModel::IConstSurfaceInfo>;

// Ownership arguments: 1 hands the object to the model, any other value leaves it with
// the caller. Exposure arguments may be null (build everything).
class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable {
 public:
  static constexpr char InterfaceId[] = "{B016A005-F4AF-4481-90F5-E26269045BAE}";

  virtual const char* GetName() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual System::ITimerProvider* GetTimerProvider() const = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
  virtual DataModel::ICustomPropertyFactory* GetFileLoaderFactory() const = 0;
  virtual DataModel::ICustomPropertyFactory* SetFileLoaderFactory(
      DataModel::ICustomPropertyFactory* factory) = 0;
  virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
  virtual IAppScriptEngine* GetOrCreateScriptEngine() = 0;
  virtual IAppScriptEngine* GetScriptEngine() const = 0;
  // The items the skin's collections share, however deep they nest (null: none kept).
  virtual CSkinItemBudget* GetItemBudget() { return nullptr; }
  virtual bool SaveState(CModelState& state, const Containers::IConstNamedAttributes* context, bool mode) = 0;
  virtual void LoadState(CModelState& state) = 0;

  virtual bool AddEditableParam(const char* id, DataModel::Objects::CCaptureParam* object,
                                ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddParam(const char* id, ICaptureParam* object, ISkinModelExposure* exposure,
                        int ownership) = 0;
  virtual bool AddConnectedParam(const char* id, IConnectedParam* object, ISkinModelExposure* exposure,
                                 int ownership) = 0;
  virtual bool AddParamProxy(const char* id, TWritableProxy<IConstCaptureParam, ICaptureParam>* object,
                             ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddParamTimerProxy(const char* id,
                                  TWritableTimerProxy<IConstCaptureParam, ICaptureParam>* object,
                                  ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstParam(const char* id, IConstCaptureParam* object, ISkinModelExposure* exposure,
                             int ownership) = 0;
  virtual bool AddConnectedConstParam(const char* id, IConnectedConstParam* object,
                                      ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstParamProxy(const char* id, TConstProxy<IConstCaptureParam>* object,
                                  ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstParamTimerProxy(const char* id, TConstTimerProxy<IConstCaptureParam>* object,
                                       ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddCurve(const char* id, ICaptureCurve* object, ISkinModelExposure* exposure,
                        int ownership) = 0;
  virtual bool AddCurveProxy(const char* id, TWritableProxy<IConstCaptureCurve, ICaptureCurve>* object,
                             ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddCurveTimerProxy(const char* id,
                                  TWritableTimerProxy<IConstCaptureCurve, ICaptureCurve>* object,
                                  ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstCurve(const char* id, IConstCaptureCurve* object, ISkinModelExposure* exposure,
                             int ownership) = 0;
  virtual bool AddConnectedConstCurve(const char* id, IConnectedConstCurve* object,
                                      ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstCurveProxy(const char* id, TConstProxy<IConstCaptureCurve>* object,
                                  ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstCurveTimerProxy(const char* id, TConstTimerProxy<IConstCaptureCurve>* object,
                                       ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddString(const char* id, ICaptureString* object, ISkinModelExposure* exposure,
                         int ownership) = 0;
  virtual bool AddConnectedString(const char* id, IConnectedString* object, ISkinModelExposure* exposure,
                                  int ownership) = 0;
  virtual bool AddStringProxy(const char* id, TWritableProxy<IConstCaptureString, ICaptureString>* object,
                              ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddStringTimerProxy(const char* id,
                                   TWritableTimerProxy<IConstCaptureString, ICaptureString>* object,
                                   ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstString(const char* id, IConstCaptureString* object, ISkinModelExposure* exposure,
                              int ownership) = 0;
  virtual bool AddConnectedConstString(const char* id, IConnectedConstString* object,
                                       ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstStringProxy(const char* id, TConstProxy<IConstCaptureString>* object,
                                   ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstStringTimerProxy(const char* id, TConstTimerProxy<IConstCaptureString>* object,
                                        ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddSurface(const char* id, ICaptureSurface* object, ISkinModelExposure* exposure,
                          int ownership) = 0;
  virtual bool AddSurfaceProxy(const char* id, TWritableProxy<IConstCaptureSurface, ICaptureSurface>* object,
                               ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddSurfaceTimerProxy(const char* id,
                                    TWritableTimerProxy<IConstCaptureSurface, ICaptureSurface>* object,
                                    ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstSurface(const char* id, IConstCaptureSurface* object, ISkinModelExposure* exposure,
                               int ownership) = 0;
  virtual bool AddConnectedConstSurface(const char* id, IConnectedConstSurface* object,
                                        ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstSurfaceProxy(const char* id, TConstProxy<IConstCaptureSurface>* object,
                                    ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstSurfaceTimerProxy(const char* id, TConstTimerProxy<IConstCaptureSurface>* object,
                                         ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddCustomProperty(const char* id, ICaptureCustomProperty* object, ISkinModelExposure* exposure,
                                 int ownership) = 0;
  virtual bool AddCustomPropertyProxy(
      const char* id, TWritableProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>* object,
      ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddCustomPropertyTimerProxy(
      const char* id, TWritableTimerProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>* object,
      ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstCustomProperty(const char* id, IConstCaptureCustomProperty* object,
                                      ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstCustomPropertyProxy(const char* id, TConstProxy<IConstCaptureCustomProperty>* object,
                                           ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConstCustomPropertyTimerProxy(const char* id,
                                                TConstTimerProxy<IConstCaptureCustomProperty>* object,
                                                ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddAction(const char* id, DataModel::Objects::IConstAction* object,
                         ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddActionProxy(const char* id, DataModel::Objects::IConstActionProxy* object,
                              ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConnectedAction(const char* id, DataModel::Objects::IConstActionWrapper* object,
                                  ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConnectedConstCollection(const char* id, DataModel::IConstCollection* object,
                                           ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConnectedCollection(const char* id, DataModel::ICollection* object,
                                      ISkinModelExposure* exposure, int ownership) = 0;
  // The exposure is not consulted.
  virtual bool AddEventProvider(const char* id, Core::IEventProvider* provider, ISkinModelExposure* exposure,
                                int ownership) = 0;
  virtual bool AddConnectedGroup(const char* id, DataModel::IObjectsGroup* object,
                                 ISkinModelExposure* exposure, int ownership) = 0;
  virtual bool AddConnectedConstGroup(const char* id, DataModel::IConstObjectsGroup* object,
                                      ISkinModelExposure* exposure, int ownership) = 0;

  // Registers id + ".meta." + entry for every entry of the factory (true for null).
  virtual bool AddMetadataObjects(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                                  ISkinModelExposure* exposure) = 0;
  // Paused at once while the model is disabled.
  virtual void AddConnection(DataModel::IDisconnectAndPause* connection, int ownership) = 0;
  virtual void AddDisconnectable(Core::IDisconnect* object, int ownership) = 0;
  virtual void RemoveDisconnectable(Core::IDisconnect* object) = 0;
  virtual void AddOwnedObject(Core::IDestroy* object) = 0;
  virtual ISkinModelExposure& GetReferencedIdentifiers() = 0;
  virtual ISkinModelExposure& GetExposedIdentifiers() = 0;
  virtual void SetProxiesChanged(bool changed) = 0;
  // object null: looked up by identifier (false when absent).
  virtual bool AddToPersistentObjects(const char* id, Runtime::IDynamicObject* object, bool notify) = 0;
  virtual bool AddToExposedObjects(const char* id, Runtime::IDynamicObject* object) = 0;
  virtual const IConstAppObjectsDictionary& GetExposedObjects() const = 0;
  virtual IAppObjectsDictionary& GetExposedObjects() = 0;
  virtual const IConstAppObjectsDictionary& GetPersistentObjects() const = 0;
  virtual IAppObjectsDictionary& GetPersistentObjects() = 0;
  virtual const IConstAppObjectsDictionary& GetObjectsDictionary() const = 0;
  virtual IAppObjectsDictionary& GetObjectsDictionary() = 0;
  virtual bool RemoveObject(const char* id) = 0;
  // Every value, count or metadata change of a persistent object.
  virtual Core::IEventProvider& GetPersistentObjectsEvents() = 0;
  // The same for the persistent objects added with notify.
  virtual Core::IEventProvider& GetStateModifiedEvents() = 0;

  // Disables, stops listening and disconnects everything the model keeps; harmless twice.
  virtual void Disconnect() = 0;
  // Disconnect, then empties the dictionaries, destroys the owned objects and the
  // script engine and empties the exposures.
  virtual void Reset() = 0;
};

// Hands the object to the model, which destroys it with itself; returns it.
template <class T>
T* OwnedByModel(ISkinModel& model, T* object) {
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
  return object;
}

// Used on the thread of its thread invoker; takes no lock. Objects of other threads
// reach it only through the proxies registered with the proxy variants.
class CSkinModel : public virtual ISkinModel {
 public:
  // Any argument may be null; none is owned.
  CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
             DataModel::ICustomPropertyFactory* fileLoaderFactory, Core::IMessageLog* log);
  CSkinModel(const CSkinModel&) = delete;
  CSkinModel& operator=(const CSkinModel&) = delete;
  ~CSkinModel() override;

  const char* GetName() const override;
  void SetName(const char* name) override;
  System::ITimerProvider* GetTimerProvider() const override;
  System::IThreadInvoker* GetThreadInvoker() const override;
  DataModel::ICustomPropertyFactory* GetFileLoaderFactory() const override;
  DataModel::ICustomPropertyFactory* SetFileLoaderFactory(
      DataModel::ICustomPropertyFactory* factory) override;
  IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
  IAppScriptEngine* GetOrCreateScriptEngine() override;
  IAppScriptEngine* GetScriptEngine() const override;
  CSkinItemBudget* GetItemBudget() override { return &m_itemBudget; }
  bool SaveState(CModelState& state, const Containers::IConstNamedAttributes* context, bool mode) override;
  void LoadState(CModelState& state) override;
  bool AddEditableParam(const char* id, DataModel::Objects::CCaptureParam* object,
                        ISkinModelExposure* exposure, int ownership) override;
  bool AddParam(const char* id, ICaptureParam* object, ISkinModelExposure* exposure, int ownership) override;
  bool AddConnectedParam(const char* id, IConnectedParam* object, ISkinModelExposure* exposure,
                         int ownership) override;
  bool AddParamProxy(const char* id, TWritableProxy<IConstCaptureParam, ICaptureParam>* object,
                     ISkinModelExposure* exposure, int ownership) override;
  bool AddParamTimerProxy(const char* id, TWritableTimerProxy<IConstCaptureParam, ICaptureParam>* object,
                          ISkinModelExposure* exposure, int ownership) override;
  bool AddConstParam(const char* id, IConstCaptureParam* object, ISkinModelExposure* exposure,
                     int ownership) override;
  bool AddConnectedConstParam(const char* id, IConnectedConstParam* object, ISkinModelExposure* exposure,
                              int ownership) override;
  bool AddConstParamProxy(const char* id, TConstProxy<IConstCaptureParam>* object,
                          ISkinModelExposure* exposure, int ownership) override;
  bool AddConstParamTimerProxy(const char* id, TConstTimerProxy<IConstCaptureParam>* object,
                               ISkinModelExposure* exposure, int ownership) override;
  bool AddCurve(const char* id, ICaptureCurve* object, ISkinModelExposure* exposure, int ownership) override;
  bool AddCurveProxy(const char* id, TWritableProxy<IConstCaptureCurve, ICaptureCurve>* object,
                     ISkinModelExposure* exposure, int ownership) override;
  bool AddCurveTimerProxy(const char* id, TWritableTimerProxy<IConstCaptureCurve, ICaptureCurve>* object,
                          ISkinModelExposure* exposure, int ownership) override;
  bool AddConstCurve(const char* id, IConstCaptureCurve* object, ISkinModelExposure* exposure,
                     int ownership) override;
  bool AddConnectedConstCurve(const char* id, IConnectedConstCurve* object, ISkinModelExposure* exposure,
                              int ownership) override;
  bool AddConstCurveProxy(const char* id, TConstProxy<IConstCaptureCurve>* object,
                          ISkinModelExposure* exposure, int ownership) override;
  bool AddConstCurveTimerProxy(const char* id, TConstTimerProxy<IConstCaptureCurve>* object,
                               ISkinModelExposure* exposure, int ownership) override;
  bool AddString(const char* id, ICaptureString* object, ISkinModelExposure* exposure,
                 int ownership) override;
  bool AddConnectedString(const char* id, IConnectedString* object, ISkinModelExposure* exposure,
                          int ownership) override;
  bool AddStringProxy(const char* id, TWritableProxy<IConstCaptureString, ICaptureString>* object,
                      ISkinModelExposure* exposure, int ownership) override;
  bool AddStringTimerProxy(const char* id, TWritableTimerProxy<IConstCaptureString, ICaptureString>* object,
                           ISkinModelExposure* exposure, int ownership) override;
  bool AddConstString(const char* id, IConstCaptureString* object, ISkinModelExposure* exposure,
                      int ownership) override;
  bool AddConnectedConstString(const char* id, IConnectedConstString* object, ISkinModelExposure* exposure,
                               int ownership) override;
  bool AddConstStringProxy(const char* id, TConstProxy<IConstCaptureString>* object,
                           ISkinModelExposure* exposure, int ownership) override;
  bool AddConstStringTimerProxy(const char* id, TConstTimerProxy<IConstCaptureString>* object,
                                ISkinModelExposure* exposure, int ownership) override;
  bool AddSurface(const char* id, ICaptureSurface* object, ISkinModelExposure* exposure,
                  int ownership) override;
  bool AddSurfaceProxy(const char* id, TWritableProxy<IConstCaptureSurface, ICaptureSurface>* object,
                       ISkinModelExposure* exposure, int ownership) override;
  bool AddSurfaceTimerProxy(const char* id,
                            TWritableTimerProxy<IConstCaptureSurface, ICaptureSurface>* object,
                            ISkinModelExposure* exposure, int ownership) override;
  bool AddConstSurface(const char* id, IConstCaptureSurface* object, ISkinModelExposure* exposure,
                       int ownership) override;
  bool AddConnectedConstSurface(const char* id, IConnectedConstSurface* object, ISkinModelExposure* exposure,
                                int ownership) override;
  bool AddConstSurfaceProxy(const char* id, TConstProxy<IConstCaptureSurface>* object,
                            ISkinModelExposure* exposure, int ownership) override;
  bool AddConstSurfaceTimerProxy(const char* id, TConstTimerProxy<IConstCaptureSurface>* object,
                                 ISkinModelExposure* exposure, int ownership) override;
  bool AddCustomProperty(const char* id, ICaptureCustomProperty* object, ISkinModelExposure* exposure,
                         int ownership) override;
  bool AddCustomPropertyProxy(const char* id,
                              TWritableProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>* object,
                              ISkinModelExposure* exposure, int ownership) override;
  bool AddCustomPropertyTimerProxy(
      const char* id, TWritableTimerProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>* object,
      ISkinModelExposure* exposure, int ownership) override;
  bool AddConstCustomProperty(const char* id, IConstCaptureCustomProperty* object,
                              ISkinModelExposure* exposure, int ownership) override;
  bool AddConstCustomPropertyProxy(const char* id, TConstProxy<IConstCaptureCustomProperty>* object,
                                   ISkinModelExposure* exposure, int ownership) override;
  bool AddConstCustomPropertyTimerProxy(const char* id, TConstTimerProxy<IConstCaptureCustomProperty>* object,
                                        ISkinModelExposure* exposure, int ownership) override;
  bool AddAction(const char* id, DataModel::Objects::IConstAction* object, ISkinModelExposure* exposure,
                 int ownership) override;
  bool AddActionProxy(const char* id, DataModel::Objects::IConstActionProxy* object,
                      ISkinModelExposure* exposure, int ownership) override;
  bool AddConnectedAction(const char* id, DataModel::Objects::IConstActionWrapper* object,
                          ISkinModelExposure* exposure, int ownership) override;
  bool AddConnectedConstCollection(const char* id, DataModel::IConstCollection* object,
                                   ISkinModelExposure* exposure, int ownership) override;
  bool AddConnectedCollection(const char* id, DataModel::ICollection* object, ISkinModelExposure* exposure,
                              int ownership) override;
  bool AddEventProvider(const char* id, Core::IEventProvider* provider, ISkinModelExposure* exposure,
                        int ownership) override;
  bool AddConnectedGroup(const char* id, DataModel::IObjectsGroup* object, ISkinModelExposure* exposure,
                         int ownership) override;
  bool AddConnectedConstGroup(const char* id, DataModel::IConstObjectsGroup* object,
                              ISkinModelExposure* exposure, int ownership) override;
  bool AddMetadataObjects(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                          ISkinModelExposure* exposure) override;
  void AddConnection(DataModel::IDisconnectAndPause* connection, int ownership) override;
  void AddDisconnectable(Core::IDisconnect* object, int ownership) override;
  void RemoveDisconnectable(Core::IDisconnect* object) override;
  void AddOwnedObject(Core::IDestroy* object) override;
  ISkinModelExposure& GetReferencedIdentifiers() override;
  ISkinModelExposure& GetExposedIdentifiers() override;
  void SetProxiesChanged(bool changed) override;
  bool AddToPersistentObjects(const char* id, Runtime::IDynamicObject* object, bool notify) override;
  bool AddToExposedObjects(const char* id, Runtime::IDynamicObject* object) override;
  const IConstAppObjectsDictionary& GetExposedObjects() const override;
  IAppObjectsDictionary& GetExposedObjects() override;
  const IConstAppObjectsDictionary& GetPersistentObjects() const override;
  IAppObjectsDictionary& GetPersistentObjects() override;
  const IConstAppObjectsDictionary& GetObjectsDictionary() const override;
  IAppObjectsDictionary& GetObjectsDictionary() override;
  bool RemoveObject(const char* id) override;
  Core::IEventProvider& GetPersistentObjectsEvents() override;
  Core::IEventProvider& GetStateModifiedEvents() override;
  void Disconnect() override;
  void Reset() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enable) override;

  // Hands the log to the objects dictionary; returns the previous one.
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) { return m_objects.SetMessageLog(log); }

  // The reset of one object as its action ".ResetValue" does it: a group member by
  // member, a parameter, string, custom property, curve or surface to its description's
  // default; other kinds are left alone.
  static void ResetObject(Runtime::IDynamicObject& object);

  std::size_t GetConnectionCount() const noexcept { return m_connections.size(); }
  std::size_t GetDisconnectCount() const noexcept { return m_disconnects.size(); }
  std::size_t GetProxyCount() const noexcept { return m_proxies.size(); }
  std::size_t GetOwnedCount() const noexcept { return m_owned.size(); }

 private:
  struct CRegistration {
    std::function<Runtime::CDynamicObject*()> build;
    std::function<bool()> infos;
    std::function<bool()> family;
    std::function<Core::IDestroy*()> adapter;
    Core::IRefreshTime* refresh = nullptr;
    DataModel::IProxyValueUpdate* proxy = nullptr;
    Core::IDisconnect* disconnect = nullptr;
  };
  struct CMetadataListener;
  using ListenerChain = std::unique_ptr<CMetadataListener>;

  bool Register(const char* id, ISkinModelExposure* exposure, int ownership, const CRegistration& how,
                bool* accepted = nullptr);
  // Adds a derived object (owned by the model on success, destroyed at once on failure)
  // with its companion and, when changed is given, its ".value_changed".
  bool AddDerived(const std::string& id, Runtime::CDynamicObject* object, Core::IDestroy* owned,
                  Core::IDestroy* companion, Core::IEventProvider* changed, ISkinModelExposure* exposure);
  bool AddValueChanged(const char* id, Core::IEventProvider& provider, ISkinModelExposure* exposure);
  bool AddResetValue(const char* id, Core::ICommand* reset, ISkinModelExposure* exposure);
  bool AddParamInfoObject(const char* id, const DataModel::IConstParamInfo& info,
                          ISkinModelExposure* exposure);
  bool AddCurveInfoObjects(const char* id, const DataModel::IConstCurveInfo& info,
                           ISkinModelExposure* exposure);
  bool AddSurfaceInfoObjects(const char* id, const DataModel::IConstSurfaceInfo& info,
                             ISkinModelExposure* exposure);

  // The families of derived objects.
  bool AddParamSubObjects(const char* id, const IConstCaptureParam& param, ISkinModelExposure* exposure);
  bool AddEditableParamSubObjects(const char* id, DataModel::Objects::CCaptureParam& param,
                                  ISkinModelExposure* exposure);
  bool AddParamNumbers(const char* id, const DataModel::IConstParamInfo& info, ISkinModelExposure* exposure);
  bool AddEditableParamNumbers(const char* id, DataModel::Objects::CParamInfo& info,
                               ISkinModelExposure* exposure);
  bool AddTextValue(const char* id, const IConstCaptureParam& param, ISkinModelExposure* exposure);
  bool AddStringSubObjects(const char* id, const IConstCaptureString& string, ISkinModelExposure* exposure);
  bool AddCaptureSubObjects(const char* id, const Core::IConstCapture& capture,
                            const DataModel::IConstObjectInfo& info, ISkinModelExposure* exposure);
  bool AddCaptureCommands(const char* id, Core::ICapture& capture, ISkinModelExposure* exposure);
  bool AddCapturingObject(const char* id, const Core::IConstCapture& capture, ISkinModelExposure* exposure);
  bool AddActionSubObjects(const char* id, DataModel::Objects::IConstAction& action,
                           ISkinModelExposure* exposure);
  template <class TWrite>
  bool AddWritableCaptureFamily(const char* id, TWrite& object, ISkinModelExposure* exposure);
  template <class TValue>
  bool RegisterKind(const char* id, TValue* value, ISkinModelExposure* exposure, int ownership,
                    CRegistration& how);

  // Description objects and families by kind (overloads picked by the value interface).
  bool AddInfos(const char* id, const IConstCaptureParam& object, ISkinModelExposure* exposure);
  bool AddInfos(const char* id, const IConstCaptureCurve& object, ISkinModelExposure* exposure);
  bool AddInfos(const char* id, const IConstCaptureSurface& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, DataModel::Objects::CCaptureParam& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, ICaptureParam& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, IConstCaptureParam& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, ICaptureString& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, IConstCaptureString& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, ICaptureCurve& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, IConstCaptureCurve& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, ICaptureSurface& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, IConstCaptureSurface& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, ICaptureCustomProperty& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, IConstCaptureCustomProperty& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, DataModel::IObjectsGroup& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, DataModel::IConstObjectsGroup& object, ISkinModelExposure* exposure);
  bool AddFamily(const char* id, DataModel::Objects::IConstAction& object, ISkinModelExposure* exposure);
  bool AddFamily(const char*, DataModel::IConstCollection&, ISkinModelExposure*) { return true; }

  void KeepForDisconnect(Core::IDisconnect* object) { m_disconnects.push_back(object); }
  void KeepProxy(DataModel::IProxyValueUpdate* object) { m_proxies.push_back(object); }
  void ListenToStateObject(Runtime::IDynamicObject& object, bool notify);
  void Unlisten(Runtime::IDynamicObject& object);
  ListenerChain BuildMetadataListeners(const DataModel::IConstObjectInfo& info, bool notify);
  void OnPersistentChange() { m_persistentChangeEvents.Notify(); }
  void OnStateModified() { m_stateModifiedEvents.Notify(); }

  std::vector<DataModel::IDisconnectAndPause*> m_connections;
  std::vector<Core::IDisconnect*> m_disconnects;
  std::vector<DataModel::IProxyValueUpdate*> m_proxies;
  std::vector<Core::IDestroy*> m_owned;
  boost::unordered_map<const void*, ListenerChain> m_listenerChains;
  System::ITimerProvider* m_timerProvider;
  System::IThreadInvoker* m_invoker;
  CAppObjectsDictionary m_persistentObjects;
  CAppObjectsDictionary m_exposedObjects;
  CAppObjectsDictionary m_objects;
  Core::CCharString m_name;
  Core::CEventProvider m_stateModifiedEvents;
  Core::CEventProvider m_persistentChangeEvents;
  Core::CEventProvider m_enableEvents;
  Core::TCommand<CSkinModel> m_persistentChangeCommand{this, &CSkinModel::OnPersistentChange};
  Core::TCommand<CSkinModel> m_stateModifiedCommand{this, &CSkinModel::OnStateModified};
  bool m_enabled = false;
  CSkinModelExposure m_referencedIdentifiers;
  CSkinModelExposure m_exposedIdentifiers;
  IAppScriptEngineFactory* m_scriptEngineFactory = nullptr;
  std::unique_ptr<IAppScriptEngine> m_scriptEngine;
  CSkinItemBudget m_itemBudget;
  DataModel::ICustomPropertyFactory* m_fileLoaderFactory;
  DataModel::CCaptureSerializerBuilder m_builder;
};

}  // namespace Wexel::AppEngine

WEXEL_TYPE_NAME(Wexel::AppEngine::ISkinModel, "ISkinModel")
