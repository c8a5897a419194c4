#include "appengine/model/SkinModelFactory.h"

#include <cfloat>
#include <charconv>
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "math/FormulaBuilder.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

std::string ParamMaxText() {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, DBL_MAX, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

std::string ParamMaxIntText() {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<unsigned long long>(1) << 53);
  return std::string(text, result.ptr);
}

namespace {
IAppScriptEngineFactory* g_defaultScriptEngineFactory = nullptr;
}

void CSkinModelFactory::SetDefaultScriptEngineFactory(IAppScriptEngineFactory* factory) noexcept {
  g_defaultScriptEngineFactory = factory;
}

IAppScriptEngineFactory* CSkinModelFactory::GetDefaultScriptEngineFactory() noexcept {
  return g_defaultScriptEngineFactory;
}

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* parent)
    : m_log(log), m_parser(parser), m_model(model) {
  m_applicationActions.max_load_factor(1.0f);
  m_applicationActions.rehash(16);
  m_builtInActions.max_load_factor(1.0f);
  m_builtInActions.rehash(16);
  SetParentModel(parent);
  if (!parent && g_defaultScriptEngineFactory) m_model->SetScriptEngineFactory(g_defaultScriptEngineFactory);
  RegisterModelActionFactories();
  m_variables.SetAttribute("_PARAM_MAX_", ParamMaxText().c_str());
  m_variables.SetAttribute("_PARAM_MAX_INT_", ParamMaxIntText().c_str());
  RegisterBuildHandlers();
}

CSkinModelFactory::~CSkinModelFactory() { Reset(); }

void CSkinModelFactory::SetParentModel(ISkinModel* parent) {
  m_parent = parent;
  ISkinModel* source = parent ? parent : m_model;
  m_lookup = &source->GetObjectsDictionary();
  m_required = &source->GetReferencedIdentifiers();
  m_exposed = &source->GetExposedIdentifiers();
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine() {
  return (m_parent ? m_parent : m_model)->GetOrCreateScriptEngine();
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory) {
  return (m_parent ? m_parent : m_model)->SetScriptEngineFactory(factory);
}

bool CSkinModelFactory::AddActionType(ActionTypes& map, const char* name, ICustomActionFactory* factory,
                                      bool owned) {
  auto type = std::make_unique<CCustomActionType>(name, factory, owned ? 1 : 0);
  if (!name || map.find(name) != map.end()) return false;  // the entry (and an owned factory) goes
  if (factory) factory->SetMessageLog(m_log);
  map.emplace(name, std::move(type));
  return true;
}

bool CSkinModelFactory::RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) {
  return AddActionType(m_applicationActions, name, factory, owned);
}

bool CSkinModelFactory::RegisterBuiltInActionFactory(const char* name, ICustomActionFactory* factory,
                                                     bool owned) {
  return AddActionType(m_builtInActions, name, factory, owned);
}

bool CSkinModelFactory::UnregisterActionFactory(const char* name) {
  return name && m_applicationActions.erase(name) > 0;
}

CCustomActionType* CSkinModelFactory::FindActionType(const char* name) const {
  if (!name) return nullptr;
  auto it = m_applicationActions.find(name);
  if (it != m_applicationActions.end()) return it->second.get();
  it = m_builtInActions.find(name);
  return it != m_builtInActions.end() ? it->second.get() : nullptr;
}

void CSkinModelFactory::ForEachApplicationAction(
    const std::function<void(const char*, ICustomActionFactory&)>& visit) const {
  for (const auto& [name, type] : m_applicationActions) {
    if (type->GetFactory()) visit(name.c_str(), *type->GetFactory());
  }
}

void CSkinModelFactory::SetVariable(const char* name, const char* text) {
  m_variables.SetAttribute(name, text);
}

void CSkinModelFactory::PassVariablesToParser() {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_variables.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_variables.CreateValuesIterator());
  for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next()) {
    m_parser->SetVariable(names->Current(), values->Current());
  }
}

void CSkinModelFactory::Info(const char* text) const {
  if (m_log) m_log->Log(Core::kMessageInformation, text, 0);
}
void CSkinModelFactory::Error(const std::string& text) const {
  if (m_log) m_log->Log(Core::kMessageError, text.c_str(), 0);
}
void CSkinModelFactory::Warning(const std::string& text) const {
  if (m_log) m_log->Log(Core::kMessageWarning, text.c_str(), 0);
}

bool CSkinModelFactory::PreParse(const char* path) {
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("MODEL");
  Info("Pre-Parsing the model...");
  m_preParsePasses = 0;
  RegisterPreParseHandlers();
  PassVariablesToParser();
  m_preParsed = m_parser->ParseFile(path);
  return m_preParsed;
}

bool CSkinModelFactory::Parse(const char* path, bool preParseFirst) {
  if (!m_preParsed) {
    if (preParseFirst) {
      if (!PreParse(path)) {
        Error("Fatal error: model parsing failed");
        return false;
      }
    } else {
      m_required->Expose("*");
    }
  }
  Info("Parsing the model...");
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("MODEL");
  RegisterBuildHandlers();
  PassVariablesToParser();
  const bool ok = m_parser->ParseFile(path);
  if (!ok) Error("Fatal error: model parsing failed");
  return ok;
}

void CSkinModelFactory::AddLinkCommand(BoolCommand* command) { m_linkCommands.emplace_back(command); }
void CSkinModelFactory::AddPostBuildCommand(BoolCommand* command) {
  m_postBuildCommands.emplace_back(command);
}

bool CSkinModelFactory::RunCommands(std::vector<std::unique_ptr<BoolCommand>>& commands) {
  bool ok = true;
  // A command may queue more of its kind: run by index, then destroy them all.
  for (std::size_t i = 0; i < commands.size(); ++i) ok = commands[i]->Execute() && ok;
  commands.clear();
  return ok;
}

bool CSkinModelFactory::LinkAndBuild() {
  bool ok = true;
  if (m_parent) {
    IAppObjectsDictionary& own = m_model->GetObjectsDictionary();
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(own.CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next()) {
      m_parent->GetObjectsDictionary().AddObject(names->Current(), own.GetObject(names->Current()), 0);
    }
  }
  Info("Pre-Linking objects (managing dynamic collections)...");
  ok = RunCommands(m_preLinkCommands) && ok;
  ok = PreCompileCollections() && ok;
  ISkinModel* target = m_parent ? m_parent : m_model;
  if (!m_prototypeBuild) {
    Info("Storing objects information...");
    IAppObjectsDictionary& own = m_model->GetObjectsDictionary();
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(own.CreateNamesIterator());
    std::vector<std::string> ids;
    for (names->First(); !names->IsDone(); names->Next()) ids.emplace_back(names->Current());
    for (const std::string& id : ids) {
      Runtime::IDynamicObject* object = own.GetObject(id.c_str());
      if (m_persistent.IsExposed(id.c_str())) target->AddToPersistentObjects(id.c_str(), object, true);
      if (m_exposed && m_exposed->IsExposed(id.c_str())) target->AddToExposedObjects(id.c_str(), object);
    }
    if (IAppScriptEngine* engine = target->GetScriptEngine()) {
      if (!m_parent) {
        Info("Building Script Model...");
        ok = engine->BuildScriptModel(target->GetExposedObjects()) && ok;
      }
      Info("Compiling Scripts...");
      ok = engine->Build(m_log) && ok;
    }
  }
  Info("Setting up collections count...");
  if (!m_prototypeBuild && ok) {
    for (auto& command : m_collectionCountCommands) command->Execute();
  }
  m_collectionCountCommands.clear();
  Info("Linking objects...");
  ok = RunCommands(m_linkCommands) && ok;
  Info("Executing Post Build Commands");
  ok = RunCommands(m_postBuildCommands) && ok;
  Info("Cleaning...");
  m_persistent.Clear();
  m_preParsed = false;
  m_scriptSections.clear();
  m_preLinkCommands.clear();
  m_collectionCountCommands.clear();
  m_linkCommands.clear();
  if (!m_prototypeBuild) {
    if (m_pendingState) m_model->LoadState(*m_pendingState);
    if (m_enableAtEnd) m_model->Enable(true);
  }
  return ok;
}

bool CSkinModelFactory::PreCompileScriptModel() {
  IAppScriptEngine* engine = m_parent ? nullptr : m_model->GetScriptEngine();
  if (!engine) return true;
  Info("Pre-Compiling Script Model...");
  // What the scripts may see: the exposed objects of the file and of the model.
  CAppObjectsDictionary visible;
  IAppObjectsDictionary& own = m_model->GetObjectsDictionary();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(own.CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) {
    if (m_exposed && m_exposed->IsExposed(names->Current()))
      visible.AddObject(names->Current(), own.GetObject(names->Current()), 0);
  }
  IAppObjectsDictionary& exposed = m_model->GetExposedObjects();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> more(exposed.CreateNamesIterator());
  for (more->First(); !more->IsDone(); more->Next()) {
    if (!visible.GetObject(more->Current()))
      visible.AddObject(more->Current(), exposed.GetObject(more->Current()), 0);
  }
  return engine->PreCompile(visible, m_log);
}

void CSkinModelFactory::Reset() {
  m_persistent.Clear();
  m_collectionsToCompile.clear();
  m_currentCollection = nullptr;
  m_currentForEach = nullptr;
  m_preParsed = false;
  m_preLinkCommands.clear();
  m_collectionCountCommands.clear();
  m_linkCommands.clear();
}

void CSkinModelFactory::AddIdentifierList(const char* text, ISkinModelExposure* table) {
  if (!text) return;
  ISkinModelExposure& into = table ? *table : *m_required;
  std::string part;
  for (const char* p = text;; ++p) {
    if (*p == ';' || *p == '\0') {
      if (!part.empty()) into.Expose(part.c_str());
      part.clear();
      if (*p == '\0') break;
      continue;
    }
    part.push_back(*p);
  }
}

void CSkinModelFactory::RequireAttribute(const IConstNamedAttributes& attributes, const char* name) {
  if (const char* text = attributes.GetAttribute(name)) m_required->Expose(text);
}

namespace {}  // namespace

void CSkinModelFactory::ApplyPersistenceFlags(const char* id, const IConstNamedAttributes& attributes) {
  if (IsAffirmed(attributes.GetAttribute("persistent"))) MarkPersistent(id);
  if (IsAffirmed(attributes.GetAttribute("exposed")) && !m_preParsed && m_exposed) m_exposed->Expose(id);
}

bool CSkinModelFactory::ReadCommonActionAttributes(const IConstNamedAttributes& attributes,
                                                   DataModel::Objects::CAction& action) {
  // The *id*.enabled parameter comes once the action is registered (ExposeActionEnabled):
  // it must be destroyed before the action it shows.
  const char* enabled = attributes.GetAttribute("enabled");
  action.Enable(!(enabled && (std::strcmp(enabled, "false") == 0 || std::strcmp(enabled, "0") == 0)));
  return ReadObjectInfoAttributes(action.GetActionInfo(), attributes, nullptr);
}

}  // namespace Wexel::AppEngine
