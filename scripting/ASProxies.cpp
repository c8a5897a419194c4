/*
 * Wraps data model objects in proxies that scripts use as numbers, strings, functions, properties
 * and actions, and registers the matching script types. Proxies live in the memory blocks of a
 * CASObjectSet and share its reference count, so one held handle keeps the whole set allocated.
 * Disconnecting clears a proxy's pointers to the model; later use raises a script exception
 * instead of reaching the object. On the registration side a writable type first registers the
 * members of its const type and then adds its own, and a kind number selects the type name,
 * interface, proxy size and registrar.
 */
#include "scripting/ASProxies.h"

#include <angelscript/scriptdictionary.h>

#include <cstdlib>
#include <memory>

#include "datamodel/ObjectsGroup.h"
#include "math/FunctionPropertyValue.h"
#include "scripting/ASCallingConvention.h"
#include "scripting/ASContainerProxies.h"
#include "scripting/ASDictionaryDataStream.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::AppEngineAngelScript {

using namespace AngelScript;
using DataModel::ICaptureCustomProperty;
using DataModel::IConstCaptureCustomProperty;
using Runtime::TInterfaceIdentifier;

namespace {

bool g_forceGeneric = false;

// One row per kind. Only the plain "Object" row has a null interfaceId, as there is no interface
// to test for.
struct SKind {
  const char* typeName;
  const char* interfaceId;
};

// The kind number is the index into the table, so the rows must stay in the order of the kind
// constants. A new kind also needs a case in GetProxySize and in RegisterKindType, whose defaults
// would otherwise treat it as a plain object.
const SKind& Kind(int kind) {
  static const SKind kKinds[] = {
      {"Object", nullptr},
      {"Param", TInterfaceIdentifier<DataModel::ICaptureParam>::Get()},
      {"ConstParam", TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get()},
      {"String", TInterfaceIdentifier<DataModel::ICaptureString>::Get()},
      {"ConstString", TInterfaceIdentifier<DataModel::IConstCaptureString>::Get()},
      {"Curve", TInterfaceIdentifier<DataModel::ICaptureCurve>::Get()},
      {"ConstCurve", TInterfaceIdentifier<DataModel::IConstCaptureCurve>::Get()},
      {"Surface", TInterfaceIdentifier<DataModel::ICaptureSurface>::Get()},
      {"ConstSurface", TInterfaceIdentifier<DataModel::IConstCaptureSurface>::Get()},
      {"Property", TInterfaceIdentifier<ICaptureCustomProperty>::Get()},
      {"ConstProperty", TInterfaceIdentifier<IConstCaptureCustomProperty>::Get()},
      {"Group", DataModel::IObjectsGroup::InterfaceId},
      {"ConstGroup", DataModel::IConstObjectsGroup::InterfaceId},
      {"Action", DataModel::Objects::IConstAction::InterfaceId},
      {"Collection", DataModel::IConstCollection::InterfaceId},
      {"Event", Core::IEventProvider::InterfaceId},
  };
  // Numbers outside 1 to kEventKind fall back to row 0, so a bad kind reads as "Object" and not
  // past the table.
  return kKinds[kind >= 1 && kind <= kEventKind ? kind : 0];
}

// Registers the members every type of a kind shares and, for per-object types, the
// implicit cast to the kind's standard type.
void RegisterCast(asIScriptEngine* engine, const char* name, const char* typeName, const char* standard) {
  // A null typeName means the standard type itself is being registered, which needs no cast to
  // itself.
  if (!typeName) return;
  // The target is always spelled with the Wz namespace, whatever namespace the type goes into, so
  // the standard type must already be known to the engine when a per-object type is registered.
  const std::string declaration = std::string("Wz::") + standard + "@ opImplCast()";
  engine->RegisterObjectMethod(name, declaration.c_str(), WZ_METHOD(CASProxyBase, ImplCast));
}

}  // namespace

bool UsesGenericConvention() noexcept {
  // The library options are fixed when AngelScript is built, so they are searched once. The force
  // flag is read on each call and can therefore change later.
  static const bool portable =
      std::string(asGetLibraryOptions()).find("AS_MAX_PORTABILITY") != std::string::npos;
  return portable || g_forceGeneric;
}

// Passing false only withdraws the override; a library built with AS_MAX_PORTABILITY still reports
// the generic convention.
void ForceGenericConvention(bool force) noexcept { g_forceGeneric = force; }

// Probes the interfaces in ascending kind order and returns the first match. The table puts each
// writable kind ahead of its const partner, so an object that offers both Param and ConstParam
// interfaces is reported as Param. Null, or an object that matches nothing, is a plain object.
int GetObjectKind(Runtime::IDynamicObject* object) {
  if (!object) return kObjectKind;
  for (int kind = kParamKind; kind <= kEventKind; ++kind) {
    if (object->GetInterface(Kind(kind).interfaceId)) return kind;
  }
  return kObjectKind;
}

const char* GetKindTypeName(int kind) { return Kind(kind).typeName; }
// Null for the plain object kind and for numbers out of range, so callers must be ready for it.
const char* GetKindInterfaceId(int kind) { return Kind(kind).interfaceId; }

// The size must be that of the most derived proxy class of the kind, because the writable classes
// add a pointer to the const ones. A block sized for the const class would be too small for its
// writable partner.
std::size_t GetProxySize(int kind) {
  switch (kind) {
    case kParamKind:
      return sizeof(CASCaptureParamProxy);
    case kConstParamKind:
      return sizeof(CASConstCaptureParamProxy);
    case kStringKind:
      return sizeof(CASCaptureStringProxy);
    case kConstStringKind:
      return sizeof(CASConstCaptureStringProxy);
    case kCurveKind:
      return sizeof(CASCaptureCurveProxy);
    case kConstCurveKind:
      return sizeof(CASConstCaptureCurveProxy);
    case kSurfaceKind:
      return sizeof(CASCaptureSurfaceProxy);
    case kConstSurfaceKind:
      return sizeof(CASConstCaptureSurfaceProxy);
    case kPropertyKind:
      return sizeof(CASCaptureCustomPropertyProxy);
    case kConstPropertyKind:
      return sizeof(CASConstCaptureCustomPropertyProxy);
    case kGroupKind:
      return sizeof(CASObjectsGroupProxy);
    case kConstGroupKind:
      return sizeof(CASConstObjectsGroupProxy);
    case kActionKind:
      return sizeof(CASConstActionProxy);
    case kCollectionKind:
      return sizeof(CASCollectionProxy);
    case kEventKind:
      return sizeof(CASEventProviderProxy);
    default:
      return sizeof(CASProxyBase);
  }
}

// SetException only marks the script context; it does not unwind C++ code. Callers go on running
// and must return a harmless value themselves, which is why the accessors below return 0, an empty
// string or *this. With no active script the call does nothing.
void RaiseScriptException(const char* text) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(text);
}

void RaiseDeadObjectAccess() { RaiseScriptException("Dead object access"); }

// Remembers the namespace in force before switching, so scopes can nest: the registrars below open
// one each and call one another. A null ns selects the global namespace.
CASNamespaceScope::CASNamespaceScope(asIScriptEngine* engine, const char* ns)
    : m_engine(engine), m_previous(engine->GetDefaultNamespace()) {
  engine->SetDefaultNamespace(ns ? ns : "");
}

CASNamespaceScope::~CASNamespaceScope() { m_engine->SetDefaultNamespace(m_previous.c_str()); }

// --- base and set ---------------------------------------------------------------------

CASProxyBase::CASProxyBase(CASObjectSet* set) : m_set(set) {
  // The proxy adds itself to the set's list, through which the set later disconnects and destroys
  // it. A proxy without a set is allowed; its AddRef and Release then do nothing.
  if (set) set->AddProxy(this);
}

void CASProxyBase::AddRef() {
  if (m_set) m_set->AddRef();
}

// May drop the last reference to the set, which destroys this proxy as well, so no member may be
// touched after the call.
void CASProxyBase::Release() {
  if (m_set) m_set->Release();
}

// The script receives a new handle to the same proxy and will release it, so the reference is
// added here. Without it the set would be released once too often.
CASProxyBase* CASProxyBase::ImplCast() {
  AddRef();
  return this;
}

CASObjectSet::CASObjectSet(std::size_t reserve) { m_blocks.reserve(reserve); }

// The order matters. Disconnect is called while all proxies of the set still exist, then their
// destructors run, and only then is the memory under them freed. The destructors are called by
// hand because the blocks come from calloc, where delete must not be used.
CASObjectSet::~CASObjectSet() {
  DisconnectAll();
  for (CASProxyBase* proxy : m_proxies) proxy->~CASProxyBase();
  m_proxies.clear();
  for (void* block : m_blocks) std::free(block);
}

void CASObjectSet::Release() {
  if (--m_count == 0) delete this;
}

// Returns zeroed memory that the set owns and frees in its destructor; callers must not free it. A
// size of 0 is raised to 1, because calloc may return null for an empty request and that would
// look like a failure.
void* CASObjectSet::NewBlock(std::size_t size) {
  void* block = std::calloc(1, size ? size : 1);
  if (!block) throw std::bad_alloc();
  m_blocks.push_back(block);
  return block;
}

// Cuts the proxies off from the model but leaves them allocated, so handles still held by scripts
// point to live proxies that answer with "Dead object access". The destructor calls this again, so
// Disconnect must tolerate a second call.
void CASObjectSet::DisconnectAll() {
  // A disconnect may drop a collection's element sets, never this set's own proxies.
  for (std::size_t i = 0; i < m_proxies.size(); ++i) m_proxies[i]->Disconnect();
}

// --- parameters -----------------------------------------------------------------------

CASConstCaptureParamProxy::CASConstCaptureParamProxy(CASObjectSet* set, DataModel::IConstCaptureParam* read)
    : CASProxyBase(set), m_read(read) {
  // Set in the constructor body, after the base class is built. For a writable proxy this value is
  // stored first and then replaced by the derived constructor, so the most derived kind remains.
  m_kind = kConstParamKind;
}

// Serves as the script's implicit conversion to double. A disconnected parameter yields 0 along
// with the exception.
double CASConstCaptureParamProxy::Value() const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return 0;
  }
  return m_read->GetValue();
}

// The same object is kept twice, as a read pointer in the base and a write pointer here.
CASCaptureParamProxy::CASCaptureParamProxy(CASObjectSet* set, DataModel::ICaptureParam* write)
    : CASConstCaptureParamProxy(set, write), m_write(write) {
  m_kind = kParamKind;
}

// Both pointers must be cleared. If m_read were left set, Value would still call into an object
// that may be gone.
void CASCaptureParamProxy::Disconnect() {
  m_read = nullptr;
  m_write = nullptr;
}

// Returns the proxy by reference, with no AddRef, since a script reference return does not hand
// over a count as a handle does.
CASCaptureParamProxy& CASCaptureParamProxy::Assign(double x) {
  if (!m_write)
    RaiseDeadObjectAccess();
  else
    m_write->SetValue(x);
  return *this;
}

// --- strings --------------------------------------------------------------------------

CASConstCaptureStringProxy::CASConstCaptureStringProxy(CASObjectSet* set,
                                                       DataModel::IConstCaptureString* read)
    : CASProxyBase(set), m_read(read) {
  m_kind = kConstStringKind;
}

std::string CASConstCaptureStringProxy::Text() const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return {};
  }
  const char* text = m_read->GetValue();
  // A null text from the model becomes an empty string, as building a std::string from a null
  // pointer is undefined.
  return text ? text : "";
}

CASCaptureStringProxy::CASCaptureStringProxy(CASObjectSet* set, DataModel::ICaptureString* write)
    : CASConstCaptureStringProxy(set, write), m_write(write) {
  m_kind = kStringKind;
}

void CASCaptureStringProxy::Disconnect() {
  m_read = nullptr;
  m_write = nullptr;
}

// The single place where string proxies write to the model, so the dead object check sits here for
// all of them. The text goes over as a C string, so anything after an embedded zero character is
// lost.
void CASCaptureStringProxy::Write(const std::string& text) {
  if (!m_write)
    RaiseDeadObjectAccess();
  else
    m_write->SetValue(text.c_str());
}

CASCaptureStringProxy& CASCaptureStringProxy::AssignText(const std::string& text) {
  Write(text);
  return *this;
}

// The source is tested before it is read. A dead source's Text would raise the exception but
// return an empty string, and since native code runs on, Write would then blank the target.
CASCaptureStringProxy& CASCaptureStringProxy::AssignString(const CASConstCaptureStringProxy& other) {
  if (!other.IsConnected()) {
    RaiseDeadObjectAccess();
    return *this;
  }
  Write(other.Text());
  return *this;
}

CASCaptureStringProxy& CASCaptureStringProxy::AppendString(const CASConstCaptureStringProxy& other) {
  if (!other.IsConnected()) {
    RaiseDeadObjectAccess();
    return *this;
  }
  // The joined text is complete before the write starts, so appending a string to itself works:
  // "ab" becomes "abab".
  Write(Text() + other.Text());
  return *this;
}

// On a dead target Text raises the exception and returns an empty string; Write then finds no
// object either and stores nothing.
CASCaptureStringProxy& CASCaptureStringProxy::AppendText(const std::string& text) {
  Write(Text() + text);
  return *this;
}

// --- curves and surfaces --------------------------------------------------------------

CASConstCaptureCurveProxy::CASConstCaptureCurveProxy(CASObjectSet* set, DataModel::IConstCaptureCurve* read)
    : CASProxyBase(set), m_read(read) {
  m_kind = kConstCurveKind;
}

// Evaluates the function the model holds at this moment, so a script that keeps the proxy sees
// later changes of the curve.
double CASConstCaptureCurveProxy::Call(double x) const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return 0;
  }
  return m_read->GetValue().Evaluate(x);
}

CASCaptureCurveProxy::CASCaptureCurveProxy(CASObjectSet* set, DataModel::ICaptureCurve* write)
    : CASConstCaptureCurveProxy(set, write), m_write(write) {
  m_kind = kCurveKind;
}

void CASCaptureCurveProxy::Disconnect() {
  m_read = nullptr;
  m_write = nullptr;
}

// Needs both ends alive. The source may be a const or a writable curve, because only its read
// pointer is used.
CASCaptureCurveProxy& CASCaptureCurveProxy::Assign(const CASConstCaptureCurveProxy& other) {
  if (!m_write || !other.GetRead()) {
    RaiseDeadObjectAccess();
    return *this;
  }
  m_write->SetValue(other.GetRead()->GetValue());
  return *this;
}

CASConstCaptureSurfaceProxy::CASConstCaptureSurfaceProxy(CASObjectSet* set,
                                                         DataModel::IConstCaptureSurface* read)
    : CASProxyBase(set), m_read(read) {
  m_kind = kConstSurfaceKind;
}

// The two-argument counterpart of the curve call, with the same 0 result when disconnected.
double CASConstCaptureSurfaceProxy::Call(double x, double y) const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return 0;
  }
  return m_read->GetValue().Evaluate(x, y);
}

CASCaptureSurfaceProxy::CASCaptureSurfaceProxy(CASObjectSet* set, DataModel::ICaptureSurface* write)
    : CASConstCaptureSurfaceProxy(set, write), m_write(write) {
  m_kind = kSurfaceKind;
}

void CASCaptureSurfaceProxy::Disconnect() {
  m_read = nullptr;
  m_write = nullptr;
}

// As with curves, either end being disconnected raises the exception and leaves the target
// unchanged.
CASCaptureSurfaceProxy& CASCaptureSurfaceProxy::Assign(const CASConstCaptureSurfaceProxy& other) {
  if (!m_write || !other.GetRead()) {
    RaiseDeadObjectAccess();
    return *this;
  }
  m_write->SetValue(other.GetRead()->GetValue());
  return *this;
}

// --- custom properties ----------------------------------------------------------------

bool SaveObjectTo(Runtime::IDynamicObject* object, CScriptDictionary& dictionary) {
  // The object must not be null; SaveTo checks that first. GetInterface gives an untyped pointer,
  // so the cast must name the same interface as the identifier passed in.
  auto* serializer = static_cast<Serialization::IValueSerialize*>(
      object->GetInterface(Serialization::IValueSerialize::InterfaceId));
  asIScriptContext* context = asGetActiveContext();
  // The stream needs the script engine, which is taken from the running context. Outside a script
  // call, or for an object that cannot be serialized, the result is false and no exception is
  // raised.
  if (!serializer || !context || !context->GetEngine()) return false;
  AngelScriptEngine::CASDictionaryWriteDataStream stream(context->GetEngine(), &dictionary);
  return Serialization::WriteValue(stream, "", *serializer);
}

// Mirror of SaveObjectTo with the same demands: a non-null object, a running script and an object
// that offers the reading interface.
bool LoadObjectFrom(Runtime::IDynamicObject* object, const CScriptDictionary& dictionary) {
  auto* reader = static_cast<Serialization::IValueDeSerialize*>(
      object->GetInterface(Serialization::IValueDeSerialize::InterfaceId));
  asIScriptContext* context = asGetActiveContext();
  if (!reader || !context || !context->GetEngine()) return false;
  // The cast only removes const to suit the stream's constructor; the dictionary is the source
  // here.
  AngelScriptEngine::CASDictionaryReadDataStream stream(context->GetEngine(),
                                                        const_cast<CScriptDictionary*>(&dictionary));
  return Serialization::ReadValue(stream, "", *reader);
}

// Keeps the general object pointer, not a typed interface, because saving, loading and assigning
// each ask the object for a different one.
CASConstCaptureCustomPropertyProxy::CASConstCaptureCustomPropertyProxy(CASObjectSet* set,
                                                                       Runtime::IDynamicObject* object)
    : CASProxyBase(set), m_read(object) {
  m_kind = kConstPropertyKind;
}

bool CASConstCaptureCustomPropertyProxy::SaveTo(CScriptDictionary& dictionary) const {
  if (!m_read) {
    RaiseDeadObjectAccess();
    return false;
  }
  return SaveObjectTo(m_read, dictionary);
}

CASCaptureCustomPropertyProxy::CASCaptureCustomPropertyProxy(CASObjectSet* set,
                                                             Runtime::IDynamicObject* object)
    : CASConstCaptureCustomPropertyProxy(set, object), m_write(object) {
  m_kind = kPropertyKind;
}

void CASCaptureCustomPropertyProxy::Disconnect() {
  m_read = nullptr;
  m_write = nullptr;
}

// Scripts can tell two failures apart: a dead property raises an exception, while an object that
// cannot load, or a failed read, just returns false.
bool CASCaptureCustomPropertyProxy::LoadFrom(const CScriptDictionary& dictionary) {
  if (!m_write) {
    RaiseDeadObjectAccess();
    return false;
  }
  return LoadObjectFrom(m_write, dictionary);
}

// Null means either a disconnected proxy or an object without the writable interface. The
// assignments below report both as a dead object.
ICaptureCustomProperty* CASCaptureCustomPropertyProxy::Writable() const {
  if (!m_write) return nullptr;
  return static_cast<ICaptureCustomProperty*>(
      m_write->GetInterface(TInterfaceIdentifier<ICaptureCustomProperty>::Get()));
}

CASCaptureCustomPropertyProxy& CASCaptureCustomPropertyProxy::AssignProperty(
    const CASConstCaptureCustomPropertyProxy& other) {
  ICaptureCustomProperty* target = Writable();
  // The source is tested for null before its interface is asked for, so a disconnected source ends
  // in the check below and not in a call through null.
  auto* source = other.GetRead() ? static_cast<IConstCaptureCustomProperty*>(other.GetRead()->GetInterface(
                                       TInterfaceIdentifier<IConstCaptureCustomProperty>::Get()))
                                 : nullptr;
  if (!target || !source) {
    RaiseDeadObjectAccess();
    return *this;
  }
  target->SetValue(source->GetValue());
  return *this;
}

CASCaptureCustomPropertyProxy& CASCaptureCustomPropertyProxy::AssignCurve(
    const CASConstCaptureCurveProxy& curve) {
  ICaptureCustomProperty* target = Writable();
  if (!target || !curve.GetRead()) {
    RaiseDeadObjectAccess();
    return *this;
  }
  // The wrapper is a local that is given only the address of the curve's function. It ends with
  // this call, so the property must not keep a pointer to it after SetValue returns.
  const DataModel::Objects::GenericPropertyValueWrapper<Math::IFunction> value(&curve.GetRead()->GetValue());
  target->SetValue(value);
  return *this;
}

// --- actions --------------------------------------------------------------------------

CASConstActionProxy::CASConstActionProxy(CASObjectSet* set, DataModel::Objects::IConstAction* action)
    : CASProxyBase(set), m_action(action) {
  m_kind = kActionKind;
}

// Runs the action within the script call, so the script continues only after Execute has returned.
void CASConstActionProxy::Call() {
  if (!m_action)
    RaiseDeadObjectAccess();
  else
    m_action->Execute();
}

// --- registration ---------------------------------------------------------------------

bool RegisterObjectType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  // This convention holds for the registrars below: a null typeName registers the standard type,
  // any other name a per-object type.
  const char* name = typeName ? typeName : "Object";
  // A reference type with size 0: scripts hold handles and never the object's bytes. No factory is
  // registered here, so proxies come from native code.
  engine->RegisterObjectType(name, 0, asOBJ_REF);
  engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", WZ_METHOD(CASProxyBase, AddRef));
  engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", WZ_METHOD(CASProxyBase, Release));
  RegisterCast(engine, name, typeName, "Object");
  return true;
}

bool RegisterConstParamType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "ConstParam";
  // Base members go in first, since this call also creates the type that the methods below are
  // added to. It passes name, not typeName, so that even the standard ConstParam gets its cast to
  // Object.
  RegisterObjectType(engine, name, ns);
  using P = CASConstCaptureParamProxy;
  // The implicit conversion lets a script pass a parameter wherever a double is expected.
  engine->RegisterObjectMethod(name, "double opImplConv() const", WZ_METHOD(P, Value));
  engine->RegisterObjectMethod(name, "double opAdd(double) const", WZ_METHOD(P, Add));
  engine->RegisterObjectMethod(name, "double opSub(double) const", WZ_METHOD(P, Sub));
  engine->RegisterObjectMethod(name, "double opMul(double) const", WZ_METHOD(P, Mul));
  engine->RegisterObjectMethod(name, "double opDiv(double) const", WZ_METHOD(P, Div));
  RegisterCast(engine, name, typeName, "ConstParam");
  return true;
}

bool RegisterParamType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "Param";
  // The casts build up along this chain. A per-object type "Gain" gets casts to Object, ConstParam
  // and Param; the standard "Param", registered with a null typeName, gets only the first two,
  // because the last step skips itself.
  RegisterConstParamType(engine, name, ns);
  using P = CASCaptureParamProxy;
  // The return type is the standard Wz::Param even for per-object types, so the name must resolve
  // at this point: the standard type has to be registered first, and in the Wz namespace.
  engine->RegisterObjectMethod(name, "Wz::Param &opAssign(double)", WZ_METHOD(P, Assign));
  engine->RegisterObjectMethod(name, "Wz::Param &opAssign(bool)", WZ_METHOD(P, AssignBool));
  engine->RegisterObjectMethod(name, "Wz::Param &opPostInc()", WZ_METHOD(P, PostInc));
  engine->RegisterObjectMethod(name, "Wz::Param &opPostDec()", WZ_METHOD(P, PostDec));
  engine->RegisterObjectMethod(name, "Wz::Param &opAddAssign(double)", WZ_METHOD(P, AddAssign));
  engine->RegisterObjectMethod(name, "Wz::Param &opSubAssign(double)", WZ_METHOD(P, SubAssign));
  engine->RegisterObjectMethod(name, "Wz::Param &opMulAssign(double)", WZ_METHOD(P, MulAssign));
  engine->RegisterObjectMethod(name, "Wz::Param &opDivAssign(double)", WZ_METHOD(P, DivAssign));
  RegisterCast(engine, name, typeName, "Param");
  return true;
}

bool RegisterConstStringType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "ConstString";
  RegisterObjectType(engine, name, ns);
  using P = CASConstCaptureStringProxy;
  engine->RegisterObjectMethod(name, "string opImplConv() const", WZ_METHOD(P, Text));
  // Two overloads, so that a proxy can be joined with another proxy or with a plain script string.
  // The result is a new string and the model is not changed.
  engine->RegisterObjectMethod(name, "string opAdd(const Wz::ConstString &in) const",
                               WZ_METHOD(P, AddString));
  engine->RegisterObjectMethod(name, "string opAdd(const string &in) const", WZ_METHOD(P, AddText));
  RegisterCast(engine, name, typeName, "ConstString");
  return true;
}

bool RegisterStringType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "String";
  RegisterConstStringType(engine, name, ns);
  using P = CASCaptureStringProxy;
  engine->RegisterObjectMethod(name, "Wz::String &opAssign(const string &in)", WZ_METHOD(P, AssignText));
  // Taking Wz::ConstString covers writable sources too, since a String type also receives the cast
  // to ConstString.
  engine->RegisterObjectMethod(name, "Wz::String &opAssign(const Wz::ConstString &in)",
                               WZ_METHOD(P, AssignString));
  engine->RegisterObjectMethod(name, "Wz::String &opAddAssign(const Wz::ConstString &in)",
                               WZ_METHOD(P, AppendString));
  engine->RegisterObjectMethod(name, "Wz::String &opAddAssign(const string &in)", WZ_METHOD(P, AppendText));
  RegisterCast(engine, name, typeName, "String");
  return true;
}

bool RegisterConstCurveType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "ConstCurve";
  RegisterObjectType(engine, name, ns);
  // opCall lets scripts write a curve like a function, as in curve(0.5).
  engine->RegisterObjectMethod(name, "double opCall(double)const",
                               WZ_METHOD(CASConstCaptureCurveProxy, Call));
  RegisterCast(engine, name, typeName, "ConstCurve");
  return true;
}

bool RegisterCurveType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "Curve";
  RegisterConstCurveType(engine, name, ns);
  // The parameter is the const type, which a writable curve reaches through its implicit cast, so
  // one overload serves both.
  engine->RegisterObjectMethod(name, "Wz::Curve &opAssign(const Wz::ConstCurve &in)",
                               WZ_METHOD(CASCaptureCurveProxy, Assign));
  RegisterCast(engine, name, typeName, "Curve");
  return true;
}

bool RegisterConstSurfaceType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "ConstSurface";
  RegisterObjectType(engine, name, ns);
  engine->RegisterObjectMethod(name, "double opCall(double,double)const",
                               WZ_METHOD(CASConstCaptureSurfaceProxy, Call));
  RegisterCast(engine, name, typeName, "ConstSurface");
  return true;
}

bool RegisterSurfaceType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "Surface";
  RegisterConstSurfaceType(engine, name, ns);
  engine->RegisterObjectMethod(name, "Wz::Surface &opAssign(const Wz::ConstSurface &in)",
                               WZ_METHOD(CASCaptureSurfaceProxy, Assign));
  RegisterCast(engine, name, typeName, "Surface");
  return true;
}

bool RegisterConstPropertyType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "ConstProperty";
  RegisterObjectType(engine, name, ns);
  // The declaration names the dictionary type, so the dictionary add-on must be registered with
  // the engine before this runs.
  engine->RegisterObjectMethod(name, "bool SaveTo(dictionary&)const",
                               WZ_METHOD(CASConstCaptureCustomPropertyProxy, SaveTo));
  RegisterCast(engine, name, typeName, "ConstProperty");
  return true;
}

bool RegisterPropertyType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "Property";
  RegisterConstPropertyType(engine, name, ns);
  using P = CASCaptureCustomPropertyProxy;
  engine->RegisterObjectMethod(name, "bool LoadFrom(const dictionary&)", WZ_METHOD(P, LoadFrom));
  engine->RegisterObjectMethod(name, "Wz::Property &opAssign(const Wz::ConstProperty &in)",
                               WZ_METHOD(P, AssignProperty));
  // Lets a script assign a curve straight to a property; AssignCurve does the wrapping.
  engine->RegisterObjectMethod(name, "Wz::Property &opAssign(const Wz::ConstCurve &in)",
                               WZ_METHOD(P, AssignCurve));
  RegisterCast(engine, name, typeName, "Property");
  return true;
}

bool RegisterActionType(asIScriptEngine* engine, const char* typeName, const char* ns) {
  if (!engine) return false;
  CASNamespaceScope scope(engine, ns);
  const char* name = typeName ? typeName : "Action";
  RegisterObjectType(engine, name, ns);
  engine->RegisterObjectMethod(name, "void opCall()", WZ_METHOD(CASConstActionProxy, Call));
  RegisterCast(engine, name, typeName, "Action");
  return true;
}

// Maps a kind number, such as one from GetObjectKind, to its registrar. A null typeName registers
// the standard type of that kind. Only collections use elementType; the other kinds ignore it. A
// number without a case is registered as a plain object, matching the fallback of the kind table.
bool RegisterKindType(asIScriptEngine* engine, int kind, const char* typeName, const char* elementType,
                      const char* ns) {
  switch (kind) {
    case kParamKind:
      return RegisterParamType(engine, typeName, ns);
    case kConstParamKind:
      return RegisterConstParamType(engine, typeName, ns);
    case kStringKind:
      return RegisterStringType(engine, typeName, ns);
    case kConstStringKind:
      return RegisterConstStringType(engine, typeName, ns);
    case kCurveKind:
      return RegisterCurveType(engine, typeName, ns);
    case kConstCurveKind:
      return RegisterConstCurveType(engine, typeName, ns);
    case kSurfaceKind:
      return RegisterSurfaceType(engine, typeName, ns);
    case kConstSurfaceKind:
      return RegisterConstSurfaceType(engine, typeName, ns);
    case kPropertyKind:
      return RegisterPropertyType(engine, typeName, ns);
    case kConstPropertyKind:
      return RegisterConstPropertyType(engine, typeName, ns);
    case kGroupKind:
      return RegisterGroupType(engine, typeName, ns);
    case kConstGroupKind:
      return RegisterConstGroupType(engine, typeName, ns);
    case kActionKind:
      return RegisterActionType(engine, typeName, ns);
    case kCollectionKind:
      return RegisterCollectionType(engine, typeName, elementType, ns);
    case kEventKind:
      return RegisterEventType(engine, typeName, ns);
    default:
      return RegisterObjectType(engine, typeName, ns);
  }
}

}  // namespace Wexel::AppEngineAngelScript
