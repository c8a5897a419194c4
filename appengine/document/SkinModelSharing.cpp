#include "appengine/document/SkinModelSharing.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "datamodel/CaptureObjectMTProxy.h"
#include "datamodel/NamedObjectsMTProxyFactory.h"

namespace Wexel::AppEngine {

using Runtime::IDynamicObject;

std::string PrefixedIdentifier(const char* sourceName, const char* id) {
  std::string text = sourceName && *sourceName ? std::string(sourceName) + "." : std::string();
  return text + (id ? id : "");
}

namespace {

template <class T>
T* Probe(IDynamicObject& object) {
  return static_cast<T*>(object.GetInterface(Runtime::TInterfaceIdentifier<std::remove_const_t<T>>::Get()));
}

// The proxy of the first interface the object offers, in the order writable before
// read-only, surfaces, curves, properties, actions, numbers, strings; added to the
// target with the proxy operation of its kind. Null optional: no kind matched.
struct CProxyAdd {
  ISkinModel& target;
  const std::string& id;
  System::IThreadInvoker* consumer;
  System::IThreadInvoker* source;
  ISkinModelExposure* exposure;

  template <class TProxy, class TSource, class TAdd>
  bool Try(IDynamicObject& object, TAdd add, bool& matched) {
    if (matched) return true;
    TSource* part = Probe<TSource>(object);
    if (!part) return true;
    matched = true;
    return (target.*add)(id.c_str(), new TProxy(part, consumer, source), exposure, 1);
  }
};

bool AddProxyOf(CProxyAdd& add, IDynamicObject& object) {
  using namespace DataModel;
  using Objects::IConstAction;
  bool matched = false;
  bool ok = add.Try<CSurfaceMTProxy, ICaptureSurface>(object, &ISkinModel::AddSurfaceProxy, matched);
  ok = add.Try<CConstSurfaceMTProxy, const IConstCaptureSurface>(object, &ISkinModel::AddConstSurfaceProxy,
                                                                 matched) &&
       ok;
  ok = add.Try<CCurveMTProxy, ICaptureCurve>(object, &ISkinModel::AddCurveProxy, matched) && ok;
  ok = add.Try<CConstCurveMTProxy, const IConstCaptureCurve>(object, &ISkinModel::AddConstCurveProxy,
                                                             matched) &&
       ok;
  ok = add.Try<CCustomPropertyMTProxy, ICaptureCustomProperty>(object, &ISkinModel::AddCustomPropertyProxy,
                                                               matched) &&
       ok;
  ok = add.Try<CConstCustomPropertyMTProxy, const IConstCaptureCustomProperty>(
           object, &ISkinModel::AddConstCustomPropertyProxy, matched) &&
       ok;
  ok =
      add.Try<Objects::CConstActionMTProxy, IConstAction>(object, &ISkinModel::AddActionProxy, matched) && ok;
  ok = add.Try<CParamMTProxy, ICaptureParam>(object, &ISkinModel::AddParamProxy, matched) && ok;
  ok = add.Try<CConstParamMTProxy, const IConstCaptureParam>(object, &ISkinModel::AddConstParamProxy,
                                                             matched) &&
       ok;
  ok = add.Try<CStringMTProxy, ICaptureString>(object, &ISkinModel::AddStringProxy, matched) && ok;
  ok = add.Try<CConstStringMTProxy, const IConstCaptureString>(object, &ISkinModel::AddConstStringProxy,
                                                               matched) &&
       ok;
  return ok;
}

// The entries of a dictionary, copied first: adding to the target may touch the source
// when both are one model.
std::vector<std::pair<std::string, IDynamicObject*>> EntriesOf(
    const Runtime::IConstDynamicObjectsDictionary& dictionary) {
  std::vector<std::pair<std::string, IDynamicObject*>> entries;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(dictionary.CreateNamesIterator());
  std::unique_ptr<Containers::IIterator<IDynamicObject>> objects(dictionary.CreateObjectsIterator());
  for (names->First(), objects->First(); !names->IsDone() && !objects->IsDone();
       names->Next(), objects->Next()) {
    entries.emplace_back(names->Current(), objects->Current());
  }
  return entries;
}

bool ShareEntries(ISkinModel& target, const char* sourceName,
                  const Runtime::IConstDynamicObjectsDictionary& source, const ISkinModelExposure* exposure,
                  const ISkinModelExposure* exclusions) {
  bool ok = true;
  for (const auto& [name, object] : EntriesOf(source)) {
    const std::string id = PrefixedIdentifier(sourceName, name.c_str());
    if (!IsCovered(exposure, id.c_str())) continue;
    if (exclusions && exclusions->IsExposed(id.c_str())) continue;
    ok = target.GetObjectsDictionary().AddObject(id.c_str(), object, 0) && ok;
  }
  return ok;
}

}  // namespace

bool ExposeModel(ISkinModel& target, ISkinModel& source, ISkinModelExposure* exposure) {
  System::IThreadInvoker* sourceInvoker = source.GetThreadInvoker();
  const char* name = source.GetName();
  bool first = true;
  if (name && *name && (!exposure || exposure->IsExposed(name))) {
    auto* object = new Runtime::CDynamicObject(2);
    object->AddPart<Runtime::INamedObjectsFactory>(
        new DataModel::Objects::CNamedObjectsMTProxyFactory(&source.GetObjectsDictionary(), sourceInvoker), 1,
        kNamedObjectsFactoryInterfaceId);
    object->AddPart<ISkinModel>(&source, 0, ISkinModel::InterfaceId);
    first = target.GetObjectsDictionary().AddObject(name, object, 1);
  }
  const bool second = ExposeModelObjects(target, name, sourceInvoker, source.GetExposedObjects(), exposure);
  return first && second;
}

bool ExposeModelObjects(ISkinModel& target, const char* sourceName, System::IThreadInvoker* sourceInvoker,
                        const Runtime::IConstDynamicObjectsDictionary& source, ISkinModelExposure* exposure) {
  bool ok = true;
  for (const auto& [name, object] : EntriesOf(source)) {
    const std::string id = PrefixedIdentifier(sourceName, name.c_str());
    if (!object || !IsCovered(exposure, id.c_str())) continue;
    // The proxies need the source's thread; without one nothing can cross.
    if (!sourceInvoker) {
      ok = false;
      continue;
    }
    CProxyAdd add{target, id, target.GetThreadInvoker(), sourceInvoker, exposure};
    ok = AddProxyOf(add, *object) && ok;
  }
  return ok;
}

bool ShareModelObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* exposure,
                       const ISkinModelExposure* exclusions) {
  return ShareEntries(target, source.GetName(), source.GetObjectsDictionary(), exposure, exclusions);
}

bool ShareNamedObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* exposure) {
  return ShareEntries(target, source.GetName(), source.GetExposedObjects(), exposure, nullptr);
}

void RemoveNamedObjects(ISkinModel& target, const ISkinModel& source) {
  for (const auto& entry : EntriesOf(source.GetObjectsDictionary())) {
    target.RemoveObject(PrefixedIdentifier(source.GetName(), entry.first.c_str()).c_str());
  }
}

}  // namespace Wexel::AppEngine
