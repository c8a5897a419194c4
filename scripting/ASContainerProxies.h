// Script proxies of the model's containers and signals: objects groups, collections
// (one object set per item, following the collection's count) and event providers
// (script callbacks run while a script is executing).
#pragma once

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <vector>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/Collection.h"
#include "scripting/ASProxies.h"

namespace AngelScript {
class CScriptArray;
}

namespace Wexel::AppEngineAngelScript {

class CASAppScriptEngine;

class CASConstObjectsGroupProxy : public CASProxyBase {
 public:
  CASConstObjectsGroupProxy(CASObjectSet* set, Runtime::IDynamicObject* object, CASAppScriptEngine* engine);
  void Disconnect() override { m_read = nullptr; }
  bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;
  // The script object of the member stored under alias, or a null handle.
  AngelScript::CScriptHandle Member(const std::string& alias) const;
  // The aliases in the group's order; null without the group or the array type.
  AngelScript::CScriptArray* GetKeys() const;
  Runtime::IDynamicObject* GetRead() const noexcept { return m_read; }

 protected:
  Runtime::IDynamicObject* m_read;
  CASAppScriptEngine* m_engine;
  AngelScript::asITypeInfo* m_arrayType;
};

class CASObjectsGroupProxy : public CASConstObjectsGroupProxy {
 public:
  CASObjectsGroupProxy(CASObjectSet* set, Runtime::IDynamicObject* object, CASAppScriptEngine* engine);
  void Disconnect() override;
  bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
  // Copies the other group by serialisation.
  CASObjectsGroupProxy& Assign(const CASConstObjectsGroupProxy& other);
  bool Add(const std::string& id, const std::string& alias);
  void Remove(const std::string& alias);

 private:
  Runtime::IDynamicObject* m_write;
};

class CASCollectionProxy : public CASProxyBase {
 public:
  CASCollectionProxy(CASObjectSet* set, DataModel::IConstCollection* collection, std::size_t elementReserve,
                     Core::ICommand* changeBegin, Core::ICommand* changeEnd);
  ~CASCollectionProxy() override;
  // Stops following the collection and drops every element.
  void Disconnect() override;

  std::size_t GetCount() const noexcept { return m_elements.size(); }
  CASObjectSet* GetElement(std::size_t index) const { return m_elements[index]; }
  // Drops the elements from count on (their proxies die) and adds empty sets up to it.
  void SetElementCount(std::size_t count);
  // The element's script object; raises and gives null outside the count or before
  // the element's tree is built.
  void* Element(AngelScript::asUINT index) const;

 private:
  void OnCountChanging(int count);
  void OnChanged();

  DataModel::IConstCollection* m_collection;
  std::size_t m_elementReserve;
  std::vector<CASObjectSet*> m_elements;
  Core::ICommand* m_changeEnd;
  Core::ICommand* m_changeBegin;
  Core::TArgCommand<CASCollectionProxy, int> m_countListener{this, &CASCollectionProxy::OnCountChanging};
  Core::TCommand<CASCollectionProxy> m_changeListener{this, &CASCollectionProxy::OnChanged};
};

class CASEventProviderProxy : public CASProxyBase {
 public:
  CASEventProviderProxy(CASObjectSet* set, Core::IEventProvider* provider);
  ~CASEventProviderProxy() override;
  void Disconnect() override;

  CASEventProviderProxy& Connect(AngelScript::asIScriptFunction* callback);
  CASEventProviderProxy& DisconnectCallback(AngelScript::asIScriptFunction* callback);
  // Runs the callbacks nested in the script that is executing; none without one.
  void RunCallbacks();
  std::size_t GetCallbackCount() const noexcept { return m_callbacks.size(); }

 private:
  Core::IEventProvider* m_provider;
  Core::TCommand<CASEventProviderProxy> m_listener{this, &CASEventProviderProxy::RunCallbacks};
  std::vector<AngelScript::asIScriptFunction*> m_callbacks;
};

}  // namespace Wexel::AppEngineAngelScript
