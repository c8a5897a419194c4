// Script proxies of model objects: small native objects through which scripts read and
// write parameters, texts, curves, surfaces, custom properties and actions. A proxy holds
// no ownership; once disconnected every member raises "Dead object access". Each proxy
// lives at the start of one block of its object set, followed by handles to the blocks
// of its children; a script handle to any proxy keeps the whole set alive.
#pragma once

#include <angelscript.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/DynamicObject.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObject.h"

namespace AngelScript {
class CScriptDictionary;
}

namespace Wexel::AppEngineAngelScript {

using AngelScript::asIScriptEngine;

// The kinds, in the order objects are asked for them.
enum EProxyKind : int {
  kObjectKind = 0,
  kParamKind = 1,
  kConstParamKind = 2,
  kStringKind = 3,
  kConstStringKind = 4,
  kCurveKind = 5,
  kConstCurveKind = 6,
  kSurfaceKind = 7,
  kConstSurfaceKind = 8,
  kPropertyKind = 9,
  kConstPropertyKind = 10,
  kGroupKind = 11,
  kConstGroupKind = 12,
  kActionKind = 13,
  kCollectionKind = 14,
  kEventKind = 15,
};

// 0 for null and for objects of no script kind; writable objects count as writable.
int GetObjectKind(Runtime::IDynamicObject* object);
// "Object" for 0 and for codes outside 1..15.
const char* GetKindTypeName(int kind);
// The interface id the kind's proxy is made from (null for 0 and outside 1..15).
const char* GetKindInterfaceId(int kind);
std::size_t GetProxySize(int kind);

// Sets "Dead object access" on the running script, if any.
void RaiseDeadObjectAccess();
// Sets text as exception on the running script, if any.
void RaiseScriptException(const char* text);

class CASObjectSet;
class CASCollectionProxy;

class CASProxyBase {
 public:
  explicit CASProxyBase(CASObjectSet* set);
  CASProxyBase(const CASProxyBase&) = delete;
  CASProxyBase& operator=(const CASProxyBase&) = delete;
  // Forgets the model references for good.
  virtual void Disconnect() {}
  // Runs in place: the memory belongs to the block.
  virtual ~CASProxyBase() = default;

  int GetKind() const noexcept { return m_kind; }
  CASObjectSet* GetSet() const noexcept { return m_set; }
  // Script handles count on the set.
  void AddRef();
  void Release();
  // The implicit casts hand out a new handle of the same proxy.
  CASProxyBase* ImplCast();

 protected:
  int m_kind = kObjectKind;
  CASObjectSet* m_set;
};

// The owner of one tree of script objects. Counts are plain: scripts run on one thread.
class CASObjectSet {
 public:
  explicit CASObjectSet(std::size_t reserve);
  CASObjectSet(const CASObjectSet&) = delete;
  CASObjectSet& operator=(const CASObjectSet&) = delete;

  void AddRef() noexcept { ++m_count; }
  // At zero: disconnects and destroys the proxies, frees the blocks and the set.
  void Release();
  int GetRefCount() const noexcept { return m_count; }

  // A zeroed block of size bytes that the set owns.
  void* NewBlock(std::size_t size);
  void AddProxy(CASProxyBase* proxy) { m_proxies.push_back(proxy); }
  void SetRoot(void* block) noexcept { m_root = block; }
  void* GetRoot() const noexcept { return m_root; }
  void SetInitialised() noexcept { m_initialised = true; }
  bool IsInitialised() const noexcept { return m_initialised; }
  // Every proxy becomes dead; the blocks and the script handles stay valid.
  void DisconnectAll();
  std::size_t GetBlockCount() const noexcept { return m_blocks.size(); }

 private:
  ~CASObjectSet();

  std::vector<CASProxyBase*> m_proxies;
  int m_count = 1;
  std::vector<void*> m_blocks;
  void* m_root = nullptr;
  bool m_initialised = false;
};

class CASConstCaptureParamProxy : public CASProxyBase {
 public:
  CASConstCaptureParamProxy(CASObjectSet* set, DataModel::IConstCaptureParam* read);
  void Disconnect() override { m_read = nullptr; }
  // The value, or 0 after raising on a dead proxy.
  double Value() const;
  double Add(double x) const { return Value() + x; }
  double Sub(double x) const { return Value() - x; }
  double Mul(double x) const { return Value() * x; }
  double Div(double x) const { return Value() / x; }

 protected:
  DataModel::IConstCaptureParam* m_read;
};

class CASCaptureParamProxy : public CASConstCaptureParamProxy {
 public:
  CASCaptureParamProxy(CASObjectSet* set, DataModel::ICaptureParam* write);
  void Disconnect() override;
  CASCaptureParamProxy& Assign(double x);
  CASCaptureParamProxy& AssignBool(bool x) { return Assign(x ? 1.0 : 0.0); }
  CASCaptureParamProxy& PostInc() { return Assign(Value() + 1); }
  CASCaptureParamProxy& PostDec() { return Assign(Value() - 1); }
  CASCaptureParamProxy& AddAssign(double x) { return Assign(Value() + x); }
  CASCaptureParamProxy& SubAssign(double x) { return Assign(Value() - x); }
  CASCaptureParamProxy& MulAssign(double x) { return Assign(Value() * x); }
  CASCaptureParamProxy& DivAssign(double x) { return Assign(Value() / x); }

 private:
  DataModel::ICaptureParam* m_write;
};

class CASConstCaptureStringProxy : public CASProxyBase {
 public:
  CASConstCaptureStringProxy(CASObjectSet* set, DataModel::IConstCaptureString* read);
  void Disconnect() override { m_read = nullptr; }
  // The text ("" for a null value), or "" after raising on a dead proxy.
  std::string Text() const;
  bool IsConnected() const noexcept { return m_read != nullptr; }
  std::string AddString(const CASConstCaptureStringProxy& other) const { return Text() + other.Text(); }
  std::string AddText(const std::string& text) const { return Text() + text; }

 protected:
  DataModel::IConstCaptureString* m_read;
};

class CASCaptureStringProxy : public CASConstCaptureStringProxy {
 public:
  CASCaptureStringProxy(CASObjectSet* set, DataModel::ICaptureString* write);
  void Disconnect() override;
  CASCaptureStringProxy& AssignText(const std::string& text);
  // A dead source raises and changes nothing.
  CASCaptureStringProxy& AssignString(const CASConstCaptureStringProxy& other);
  CASCaptureStringProxy& AppendString(const CASConstCaptureStringProxy& other);
  CASCaptureStringProxy& AppendText(const std::string& text);

 private:
  void Write(const std::string& text);
  DataModel::ICaptureString* m_write;
};

class CASConstCaptureCurveProxy : public CASProxyBase {
 public:
  CASConstCaptureCurveProxy(CASObjectSet* set, DataModel::IConstCaptureCurve* read);
  void Disconnect() override { m_read = nullptr; }
  double Call(double x) const;
  // Null once dead.
  DataModel::IConstCaptureCurve* GetRead() const noexcept { return m_read; }

 protected:
  DataModel::IConstCaptureCurve* m_read;
};

class CASCaptureCurveProxy : public CASConstCaptureCurveProxy {
 public:
  CASCaptureCurveProxy(CASObjectSet* set, DataModel::ICaptureCurve* write);
  void Disconnect() override;
  CASCaptureCurveProxy& Assign(const CASConstCaptureCurveProxy& other);

 private:
  DataModel::ICaptureCurve* m_write;
};

class CASConstCaptureSurfaceProxy : public CASProxyBase {
 public:
  CASConstCaptureSurfaceProxy(CASObjectSet* set, DataModel::IConstCaptureSurface* read);
  void Disconnect() override { m_read = nullptr; }
  double Call(double x, double y) const;
  DataModel::IConstCaptureSurface* GetRead() const noexcept { return m_read; }

 protected:
  DataModel::IConstCaptureSurface* m_read;
};

class CASCaptureSurfaceProxy : public CASConstCaptureSurfaceProxy {
 public:
  CASCaptureSurfaceProxy(CASObjectSet* set, DataModel::ICaptureSurface* write);
  void Disconnect() override;
  CASCaptureSurfaceProxy& Assign(const CASConstCaptureSurfaceProxy& other);

 private:
  DataModel::ICaptureSurface* m_write;
};

// Writes the object's value into a script dictionary or reads it back, through its
// value serializers; false without them or without a running script. Also used by groups.
bool SaveObjectTo(Runtime::IDynamicObject* object, AngelScript::CScriptDictionary& dictionary);
bool LoadObjectFrom(Runtime::IDynamicObject* object, const AngelScript::CScriptDictionary& dictionary);

// Custom properties are asked for their interfaces on every call.
class CASConstCaptureCustomPropertyProxy : public CASProxyBase {
 public:
  CASConstCaptureCustomPropertyProxy(CASObjectSet* set, Runtime::IDynamicObject* object);
  void Disconnect() override { m_read = nullptr; }
  bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;
  Runtime::IDynamicObject* GetRead() const noexcept { return m_read; }

 protected:
  Runtime::IDynamicObject* m_read;
};

class CASCaptureCustomPropertyProxy : public CASConstCaptureCustomPropertyProxy {
 public:
  CASCaptureCustomPropertyProxy(CASObjectSet* set, Runtime::IDynamicObject* object);
  void Disconnect() override;
  bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
  CASCaptureCustomPropertyProxy& AssignProperty(const CASConstCaptureCustomPropertyProxy& other);
  // The curve's function becomes the value, wrapped as a function-valued property value.
  CASCaptureCustomPropertyProxy& AssignCurve(const CASConstCaptureCurveProxy& curve);

 private:
  DataModel::ICaptureCustomProperty* Writable() const;
  Runtime::IDynamicObject* m_write;
};

class CASConstActionProxy : public CASProxyBase {
 public:
  CASConstActionProxy(CASObjectSet* set, DataModel::Objects::IConstAction* action);
  void Disconnect() override { m_action = nullptr; }
  void Call();

 private:
  DataModel::Objects::IConstAction* m_action;
};

// Registration, one function per kind: a null type name registers the kind's standard
// type, a given name a per-object type that converts implicitly to the standard types.
// False only for a null engine; problems reach the engine's message callback.
bool RegisterObjectType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterConstParamType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterParamType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterConstStringType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterStringType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterConstCurveType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterCurveType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterConstSurfaceType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterSurfaceType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterConstPropertyType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterPropertyType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterActionType(asIScriptEngine* engine, const char* typeName, const char* ns);
// Groups, collections and events (ASContainerProxies.cpp).
bool RegisterConstGroupType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterGroupType(asIScriptEngine* engine, const char* typeName, const char* ns);
bool RegisterCollectionType(asIScriptEngine* engine, const char* typeName, const char* elementType,
                            const char* ns);
bool RegisterEventType(asIScriptEngine* engine, const char* typeName, const char* ns);

// Registers one kind's type by code (kind 14 with elementType).
bool RegisterKindType(asIScriptEngine* engine, int kind, const char* typeName, const char* elementType,
                      const char* ns);

// Makes the given namespace the default one for its lifetime.
class CASNamespaceScope {
 public:
  CASNamespaceScope(asIScriptEngine* engine, const char* ns);
  CASNamespaceScope(const CASNamespaceScope&) = delete;
  CASNamespaceScope& operator=(const CASNamespaceScope&) = delete;
  ~CASNamespaceScope();

 private:
  asIScriptEngine* m_engine;
  std::string m_previous;
};

}  // namespace Wexel::AppEngineAngelScript
