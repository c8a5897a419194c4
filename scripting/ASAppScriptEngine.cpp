#include "scripting/ASAppScriptEngine.h"

#include <cstring>

#include "appengine/model/SkinModelFactory.h"
#include "scripting/ASContainerProxies.h"

namespace Wexel::AppEngineAngelScript {

using namespace AngelScript;

namespace {

constexpr char kIdentifierCharacters[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_1234567890";

bool IsIdentifierCharacter(char c) { return c != '\0' && std::strchr(kIdentifierCharacters, c) != nullptr; }

}  // namespace

std::string ReplaceThis(const std::string& code, const std::string& objectId) {
  if (objectId.empty()) return code;
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = code.find("this"); at != std::string::npos; at = code.find("this", at + 4)) {
    const bool before = at > 0 && IsIdentifierCharacter(code[at - 1]);
    const bool after = at + 4 < code.size() && IsIdentifierCharacter(code[at + 4]);
    if (before || after) continue;
    result.append(code, from, at - from);
    result += objectId;
    from = at + 4;
  }
  result.append(code, from, std::string::npos);
  return result;
}

// One object script: its rewritten code until it is compiled, then its script.
struct CASAppScriptEngine::CObjectScript {
  std::string objectId;
  std::string code;
  std::string section;
  int lineOffset = 0;
  std::unique_ptr<AngelScriptEngine::IASScript> script;
};

namespace {

class CObjectScriptCommand : public virtual Core::ICommand {
 public:
  explicit CObjectScriptCommand(std::shared_ptr<CASAppScriptEngine::CObjectScript> script)
      : m_script(std::move(script)) {}
  void Execute() override {
    if (m_script->script) m_script->script->Execute(nullptr);
  }

 private:
  std::shared_ptr<CASAppScriptEngine::CObjectScript> m_script;
};

}  // namespace

CASAppScriptEngine::CASAppScriptEngine() = default;

CASAppScriptEngine::~CASAppScriptEngine() {
  Disconnect();
  ReleaseObjects();
  ReleaseScripts();
  m_engine.Shutdown();
}

void CASAppScriptEngine::ReleaseObjects() {
  if (m_objects) m_objects->Release();
  m_objects = nullptr;
  for (CASObjectSet* set : m_retired) set->Release();
  m_retired.clear();
}

void CASAppScriptEngine::ReleaseScripts() {
  for (const auto& weak : m_scripts) {
    if (auto script = weak.lock()) script->script.reset();
  }
  m_scripts.clear();
}

bool CASAppScriptEngine::Initialise() {
  Disconnect();
  ReleaseObjects();
  ReleaseScripts();
  m_layouts.clear();
  m_engine.Shutdown();
  if (!m_engine.Initialize(nullptr)) return false;
  asIScriptEngine* engine = m_engine.GetScriptEngine();
  if (!engine) return false;
  using FRegister = bool (*)(asIScriptEngine*, const char*, const char*);
  static constexpr FRegister kStandard[] = {
      RegisterObjectType,        RegisterEventType,    RegisterConstParamType,   RegisterParamType,
      RegisterConstCurveType,    RegisterCurveType,    RegisterConstSurfaceType, RegisterSurfaceType,
      RegisterConstPropertyType, RegisterPropertyType, RegisterConstGroupType,   RegisterGroupType,
      RegisterConstStringType,   RegisterStringType,   RegisterActionType};
  bool ok = true;
  for (FRegister registerType : kStandard) ok = registerType(engine, nullptr, "Wz") && ok;
  for (int kind = kObjectKind; kind <= kEventKind; ++kind) {
    if (kind != kCollectionKind) m_layouts[std::string("Wz::") + GetKindTypeName(kind)].kind = kind;
  }
  engine->RegisterGlobalFunction("ref@ getObjectById(const string &in)", asFUNCTION(GetObjectByIdGeneric),
                                 asCALL_GENERIC, this);
  return ok;
}

void CASAppScriptEngine::Disconnect() {
  m_moduleBuilt = false;
  for (const auto& pending : m_pending) pending->script.reset();
  m_pending.clear();
  if (m_objects) m_objects->DisconnectAll();
  m_objectCount = 0;
  m_dictionary = nullptr;
  m_globalTypes.clear();
  m_elementCounts.clear();
  m_objectClasses.clear();
  m_classSignatures.clear();
  m_namedClasses.clear();
}

bool CASAppScriptEngine::AddScriptFile(const char* path, Core::IMessageLog* log) {
  return m_engine.AddScriptFile(path, log);
}

bool CASAppScriptEngine::ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log) {
  return m_engine.ReadScriptFile(path, text, log);
}

bool CASAppScriptEngine::AddScriptSection(const char* name, const char* code, Core::IMessageLog* log,
                                          int firstLine) {
  return m_engine.AddScriptSection(name, code, log, firstLine);
}

bool CASAppScriptEngine::RequireNamespace(const char* name, Core::IMessageLog*) {
  return m_engine.RequireNamespace(name);
}

Core::ICommand* CASAppScriptEngine::CompileCommand(const char* code, const char* objectId,
                                                   const char* sectionName, int firstLine,
                                                   Core::IMessageLog*) {
  auto script = std::make_shared<CObjectScript>();
  script->objectId = objectId ? objectId : "";
  script->code = ReplaceThis(code ? code : "", script->objectId);
  script->section = sectionName ? sectionName : "";
  script->lineOffset = firstLine;
  m_pending.push_back(script);
  m_scripts.push_back(script);
  return new CObjectScriptCommand(std::move(script));
}

bool CASAppScriptEngine::Build(Core::IMessageLog* log) {
  if (!m_moduleBuilt) {
    m_moduleBuilt = true;
    if (!m_engine.Build(log)) return false;
  }
  bool ok = true;
  for (const auto& pending : m_pending) {
    if (pending->script) continue;
    pending->script.reset(
        m_engine.CompileScript(pending->code.c_str(), log, pending->section.c_str(), pending->lineOffset));
    ok = pending->script != nullptr && ok;
    pending->objectId.clear();
    pending->code.clear();
  }
  m_pending.clear();
  // Scripts whose commands are gone need no watching.
  std::erase_if(m_scripts, [](const std::weak_ptr<CObjectScript>& weak) { return weak.expired(); });
  return ok;
}

bool CASAppScriptEngine::DeclareObjectClass(const char* objectId, const char* className) {
  return m_objectClasses.emplace(objectId ? objectId : "", className ? className : "").second;
}

CScriptHandle CASAppScriptEngine::GetObjectById(const std::string& id) const {
  asIScriptEngine* engine = m_engine.GetScriptEngine();
  CScriptHandle result;
  if (!engine || !m_engine.HasModule() || id.empty()) return result;
  void* object = nullptr;
  int typeId = 0;
  bool first = true;
  std::size_t start = 0;
  while (start <= id.size()) {
    std::size_t end = id.find('.', start);
    if (end == std::string::npos) end = id.size();
    const std::string part = id.substr(start, end - start);
    std::size_t pieceStart = 0;
    while (pieceStart <= part.size()) {
      std::size_t pieceEnd = part.find('[', pieceStart);
      if (pieceEnd == std::string::npos) pieceEnd = part.size();
      const std::string name = (pieceStart == 0 ? "" : "[") + part.substr(pieceStart, pieceEnd - pieceStart);
      if (first) {
        first = false;
        const int index = engine->GetGlobalPropertyIndexByName(name.c_str());
        if (index < 0 ||
            engine->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId, nullptr, nullptr, &object) < 0)
          return result;
        if (object && (typeId & asTYPEID_OBJHANDLE)) object = *static_cast<void**>(object);
      } else {
        asITypeInfo* type = engine->GetTypeInfoById(typeId);
        if (!type || !object) return result;
        bool found = false;
        for (asUINT i = 0; i < type->GetPropertyCount() && !found; ++i) {
          const char* propertyName = nullptr;
          int propertyType = 0;
          int offset = 0;
          type->GetProperty(i, &propertyName, &propertyType, nullptr, nullptr, &offset);
          if (!propertyName || name != propertyName) continue;
          void* address = static_cast<char*>(object) + offset;
          // Handles hold the object's address, objects held by value are the property itself.
          object = (propertyType & asTYPEID_OBJHANDLE)     ? *static_cast<void**>(address)
                   : (propertyType & asTYPEID_MASK_OBJECT) ? address
                                                           : nullptr;
          typeId = propertyType;
          found = true;
        }
        if (!found) return result;
      }
      pieceStart = pieceEnd + 1;
    }
    start = end + 1;
  }
  if (object && (typeId & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT)))
    result.Set(object, engine->GetTypeInfoById(typeId));
  return result;
}

CScriptHandle CASAppScriptEngine::FindScriptObject(const Runtime::IDynamicObject* object) const {
  std::string id;
  if (m_dictionary && object) {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_dictionary->CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next()) {
      if (m_dictionary->GetObject(names->Current()) != object) continue;
      id = names->Current();
      break;
    }
  }
  return GetObjectById(id);
}

void CASAppScriptEngine::GetObjectByIdGeneric(asIScriptGeneric* generic) {
  const auto* self = static_cast<const CASAppScriptEngine*>(generic->GetAuxiliary());
  const auto* id = static_cast<const std::string*>(generic->GetArgAddress(0));
  new (generic->GetAddressOfReturnLocation()) CScriptHandle(self->GetObjectById(id ? *id : std::string()));
}

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::CreateScriptEngine() {
  auto engine = std::make_unique<CASAppScriptEngine>();
  engine->GetEngine().SetMessageLog(nullptr);
  engine->GetEngine().SetSandbox(m_sandbox);
  if (!engine->Initialise()) return nullptr;
  engine->RequireNamespace("Wz::GUI", nullptr);
  return engine.release();
}

CASAppScriptEngineFactory& CASAppScriptEngineFactory::Instance() {
  static CASAppScriptEngineFactory instance;
  return instance;
}

namespace {
// Whoever links the scripting layer gets script engines for its skin models.
const bool g_installed = [] {
  AppEngine::CSkinModelFactory::SetDefaultScriptEngineFactory(&CASAppScriptEngineFactory::Instance());
  return true;
}();
}  // namespace

}  // namespace Wexel::AppEngineAngelScript
