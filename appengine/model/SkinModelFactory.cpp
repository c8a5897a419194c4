/*
 * Turns a model file into linked objects in up to two passes over one parser. PreParse runs
 * handlers that gather the identifiers the file refers to; Parse then swaps in the build handlers,
 * whose builders can ask IsRequired and leave out what nobody uses. Builders queue commands
 * instead of resolving names at once, and the end of the MODEL element triggers LinkAndBuild,
 * which runs the queues in a fixed order. With a parent model, the lookup, required and exposed
 * tables are the parent's, so both models share one set of names. The reader and setting methods
 * near the end forward to the collaborators.
 */
#include "appengine/model/SkinModelFactory.h"

#include <cfloat>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/ExposedSettings.h"
#include "appengine/model/ModelAttributeReaders.h"
#include "appengine/model/ModelPreParseHandlers.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

// In fixed notation DBL_MAX takes 309 digits, a point and 6 decimals, 316 characters in all, so
// 400 are enough. to_chars writes no terminator; the string must be built from result.ptr.
std::string ParamMaxText() {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, DBL_MAX, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

// 2^53 is 9007199254740992; up to it a double holds every integer exactly.
std::string ParamMaxIntText() {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<unsigned long long>(1) << 53);
  return std::string(text, result.ptr);
}

namespace {
// One pointer shared by all factories of the process, without a lock and not deleted here.
IAppScriptEngineFactory* g_defaultScriptEngineFactory = nullptr;
}

// Reaches only factories constructed afterwards, since the constructor is where the default is
// handed to a model.
void CSkinModelFactory::SetDefaultScriptEngineFactory(IAppScriptEngineFactory* factory) noexcept {
  g_defaultScriptEngineFactory = factory;
}

IAppScriptEngineFactory* CSkinModelFactory::GetDefaultScriptEngineFactory() noexcept {
  return g_defaultScriptEngineFactory;
}

// parser and model must not be null, as both are used right here. m_collections receives *this
// before construction ends; it is declared last, so the other members already exist by then.
CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* parent)
    : m_log(log), m_parser(parser), m_model(model), m_actionTypes(log), m_collections(*this) {
  // Must come before the handlers are registered and anything is built: it sets the m_lookup,
  // m_required and m_exposed pointers that the other methods use unchecked.
  SetParentModel(parent);
  // A model with a parent works with the parent's script engine, so the default goes only to one
  // without.
  if (!parent && g_defaultScriptEngineFactory) m_model->SetScriptEngineFactory(g_defaultScriptEngineFactory);
  m_variables.SetAttribute("_PARAM_MAX_", ParamMaxText().c_str());
  m_variables.SetAttribute("_PARAM_MAX_INT_", ParamMaxIntText().c_str());
  RegisterBuildHandlers();
}

CSkinModelFactory::~CSkinModelFactory() { Reset(); }

// Switches the three tables together. Call it before a pass begins: commands already queued hold a
// reference to the earlier lookup table.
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

bool CSkinModelFactory::RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) {
  return m_actionTypes.RegisterApplication(name, factory, owned);
}

bool CSkinModelFactory::RegisterBuiltInActionFactory(const char* name, ICustomActionFactory* factory,
                                                     bool owned) {
  return m_actionTypes.RegisterBuiltIn(name, factory, owned);
}

bool CSkinModelFactory::UnregisterActionFactory(const char* name) {
  return m_actionTypes.UnregisterApplication(name);
}

CCustomActionType* CSkinModelFactory::FindActionType(const char* name) const {
  return m_actionTypes.Find(name);
}

void CSkinModelFactory::ForEachApplicationAction(
    const std::function<void(const char*, ICustomActionFactory&)>& visit) const {
  m_actionTypes.ForEachApplication(visit);
}

void CSkinModelFactory::SetVariable(const char* name, const char* text) {
  m_variables.SetAttribute(name, text);
}

// Walks two iterators over the same attributes in step and tests only the names for the end, so
// both must give the entries in the same order.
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

// The result stays in m_preParsed, which makes the next Parse skip this pass; LinkAndBuild and
// Reset clear it again.
bool CSkinModelFactory::PreParse(const char* path) {
  // The constructor or an earlier pass has left build handlers in the parser; they must go, or
  // this pass would create objects.
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("MODEL");
  Info("Pre-Parsing the model...");
  m_collections.BeginPreParse();
  RegisterPreParseHandlers();
  PassVariablesToParser();
  m_preParsed = m_parser->ParseFile(path);
  return m_preParsed;
}

// Works with or without a pre-pass. If PreParse has already succeeded, its identifiers are used
// and preParseFirst has no effect.
bool CSkinModelFactory::Parse(const char* path, bool preParseFirst) {
  if (!m_preParsed) {
    if (preParseFirst) {
      if (!PreParse(path)) {
        Error("Fatal error: model parsing failed");
        return false;
      }
    } else {
      // Nothing has gathered identifiers in this case, so "*" is exposed in place of a list of
      // names.
      m_required->Expose("*");
    }
  }
  Info("Parsing the model...");
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("MODEL");
  RegisterBuildHandlers();
  PassVariablesToParser();
  // LinkAndBuild runs inside this call, as the end handler of MODEL. After a complete read the
  // objects are therefore linked and m_preParsed is false again.
  const bool ok = m_parser->ParseFile(path);
  if (!ok) Error("Fatal error: model parsing failed");
  return ok;
}

// The queue takes ownership; the command is destroyed after it has run or when the queue is
// cleared.
void CSkinModelFactory::AddLinkCommand(BoolCommand* command) { m_linkCommands.emplace_back(command); }
void CSkinModelFactory::AddPostBuildCommand(BoolCommand* command) {
  m_postBuildCommands.emplace_back(command);
}

// Execute stands left of the &&, so a failed command does not stop the ones after it. An empty
// queue gives true.
bool CSkinModelFactory::RunCommands(std::vector<std::unique_ptr<BoolCommand>>& commands) {
  bool ok = true;
  // A command may queue more of its kind: run by index, then destroy them all.
  for (std::size_t i = 0; i < commands.size(); ++i) ok = commands[i]->Execute() && ok;
  commands.clear();
  return ok;
}

// The order of the steps matters: sources and collections first, then scripts, collection counts,
// links and post-build commands. A failure is remembered in ok, but most later steps still run so
// that their errors are logged too.
bool CSkinModelFactory::LinkAndBuild() {
  bool ok = true;
  // With a parent, m_lookup is the parent's dictionary. Unless this model's objects are entered
  // there, the link commands could not find them.
  if (m_parent) {
    IAppObjectsDictionary& own = m_model->GetObjectsDictionary();
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(own.CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next()) {
      m_parent->GetObjectsDictionary().AddObject(names->Current(), own.GetObject(names->Current()), 0);
    }
  }
  Info("Pre-Linking objects (managing dynamic collections)...");
  ok = RunCommands(m_preLinkCommands) && ok;
  ok = m_collections.PreCompile() && ok;
  ISkinModel* target = m_parent ? m_parent : m_model;
  // A prototype build is linked like any other, but it stores no objects, builds no scripts, sets
  // no counts, loads no state and is not enabled.
  if (!m_prototypeBuild) {
    Info("Storing objects information...");
    IAppObjectsDictionary& own = m_model->GetObjectsDictionary();
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(own.CreateNamesIterator());
    // The ids are copied first so that the iteration is over before target, which is this same
    // model when there is no parent, gets changed.
    std::vector<std::string> ids;
    for (names->First(); !names->IsDone(); names->Next()) ids.emplace_back(names->Current());
    for (const std::string& id : ids) {
      Runtime::IDynamicObject* object = own.GetObject(id.c_str());
      if (m_persistent.IsExposed(id.c_str())) target->AddToPersistentObjects(id.c_str(), object, true);
      if (m_exposed && m_exposed->IsExposed(id.c_str())) target->AddToExposedObjects(id.c_str(), object);
    }
    // GetScriptEngine does not create an engine here; if the model has none, the script steps are
    // left out.
    if (IAppScriptEngine* engine = target->GetScriptEngine()) {
      // Exposed objects of a model with a parent were added to the parent above; the script model
      // over that whole set is built only by the model without parent.
      if (!m_parent) {
        Info("Building Script Model...");
        ok = engine->BuildScriptModel(target->GetExposedObjects()) && ok;
      }
      Info("Compiling Scripts...");
      ok = engine->Build(m_log) && ok;
    }
  }
  Info("Setting up collections count...");
  // Initial counts are set only if everything so far succeeded; otherwise the commands are dropped
  // without running.
  if (!m_prototypeBuild && ok) {
    for (auto& command : m_collectionCountCommands) command->Execute();
  }
  m_collectionCountCommands.clear();
  Info("Linking objects...");
  // Comes after the counts, so that items created by them are there when links look names up.
  ok = RunCommands(m_linkCommands) && ok;
  Info("Executing Post Build Commands");
  ok = RunCommands(m_postBuildCommands) && ok;
  Info("Cleaning...");
  m_persistent.Clear();
  m_preParsed = false;
  m_scriptSections.clear();
  // The queues that ran earlier are cleared once more: a command added to one of them by a later
  // step is dropped without running.
  m_preLinkCommands.clear();
  m_collectionCountCommands.clear();
  m_linkCommands.clear();
  if (!m_prototypeBuild) {
    // The state is loaded before the model is enabled, so it starts with the restored values.
    // Neither step depends on ok.
    if (m_pendingState) m_model->LoadState(*m_pendingState);
    if (m_enableAtEnd) m_model->Enable(true);
  }
  return ok;
}

// A model with a parent, or one without a script engine, has nothing to compile here and reports
// success.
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
    // On equal names the entry from the model's own dictionary wins, as it was added first.
    if (!visible.GetObject(more->Current()))
      visible.AddObject(more->Current(), exposed.GetObject(more->Current()), 0);
  }
  return engine->PreCompile(visible, m_log);
}

// Drops what a pass has gathered so that the factory can begin another. Variables and registered
// action types stay.
void CSkinModelFactory::Reset() {
  m_persistent.Clear();
  m_collections.Reset();
  m_preParsed = false;
  m_preLinkCommands.clear();
  m_collectionCountCommands.clear();
  m_linkCommands.clear();
}

// A null table means the required identifiers. Empty parts are skipped: "a;;b;" exposes just "a"
// and "b".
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

// The whole text is taken as one identifier, without splitting at semicolons; use
// AddIdentifierList for a list.
void CSkinModelFactory::RequireAttribute(const IConstNamedAttributes& attributes, const char* name) {
  if (const char* text = attributes.GetAttribute(name)) m_required->Expose(text);
}

// The persistent mark is set in every case. The exposed one is recorded here only when no pre-pass
// has run; after one, m_exposed is left as it stands.
void CSkinModelFactory::ApplyPersistenceFlags(const char* id, const IConstNamedAttributes& attributes) {
  if (IsAffirmed(attributes.GetAttribute("persistent"))) MarkPersistent(id);
  if (IsAffirmed(attributes.GetAttribute("exposed")) && !m_preParsed && m_exposed) m_exposed->Expose(id);
}

bool CSkinModelFactory::ReadCommonActionAttributes(const IConstNamedAttributes& attributes,
                                                   DataModel::Objects::CAction& action) {
  // The *id*.enabled parameter comes once the action is registered (ExposeActionEnabled):
  // it must be destroyed before the action it shows.
  const char* enabled = attributes.GetAttribute("enabled");
  // A missing attribute enables the action; only "false" and "0" disable it.
  action.Enable(!(enabled && (std::strcmp(enabled, "false") == 0 || std::strcmp(enabled, "0") == 0)));
  return ReadObjectInfoAttributes(action.GetActionInfo(), attributes, nullptr);
}

void CSkinModelFactory::RegisterPreParseHandlers() {
  ModelPreParse::RegisterHandlers(*this);
  m_collections.RegisterHandlers(true);
}

// The whole set is registered anew for each build pass, because Parse resets the parser's handlers
// first. Tying LinkAndBuild to the end of MODEL makes linking wait until every element has been
// read.
void CSkinModelFactory::RegisterBuildHandlers() {
  m_parser->RegisterBeginElementHandler("MODEL", this, &CSkinModelFactory::StartModel);
  m_parser->RegisterEndElementHandler("MODEL", this, &CSkinModelFactory::LinkAndBuild);
  RegisterParamBuilders(*this);
  RegisterWorkerBuilders(*this);
  m_collections.RegisterHandlers(false);
  RegisterScriptBuilders(*this);
  RegisterCurveBuilders(*this);
  RegisterStringBuilders(*this);
  RegisterLinkBuilders(*this);
  RegisterActionBuilders(*this);
  RegisterGroupBuilders(*this);
}

// The model is disabled while it is built, so it does not run half linked; LinkAndBuild enables it
// again unless m_enableAtEnd is false or the build is a prototype.
bool CSkinModelFactory::StartModel(const IConstNamedAttributes& attributes) {
  m_prototypeBuild = false;
  m_model->Enable(false);
  const int refresh = IntOr(attributes.GetAttribute("refresh_time_ms"), -1);
  IAppObjectsDictionary& objects = m_model->GetObjectsDictionary();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  // Covers only objects that are in the model before its elements are read; those built later take
  // their refresh time from their own element.
  for (names->First(); !names->IsDone(); names->Next()) {
    Runtime::IDynamicObject* object = objects.GetObject(names->Current());
    auto* time =
        object
            ? static_cast<Core::IRefreshTime*>(object->GetInterface(Runtime::CDynamicObject::RefreshTimeId))
            : nullptr;
    if (!time) continue;
    // An object's own attribute wins over the model's. With refresh_time_ms="40" and
    // a_refresh_time="10", object "a" gets 10 and the others 40. If both are missing (-1), the
    // time is unchanged.
    const int own =
        IntOr(attributes.GetAttribute((std::string(names->Current()) + "_refresh_time").c_str()), -1);
    if (own != -1) {
      time->SetRefreshTime(own);
    } else if (refresh != -1) {
      time->SetRefreshTime(refresh);
    }
  }
  if (const char* id = attributes.GetAttribute("id")) m_model->SetName(id);
  // Comes after the loop above, so the built-in objects are not touched by the refresh attributes.
  ModelSettings::AddModelBuiltIns(*this);
  return true;
}

// With no attributes, the model keeps its name and its objects keep their refresh times.
bool CSkinModelFactory::BeginItemModel(bool prototype) {
  const Containers::CNamedAttributes none;
  const bool ok = StartModel(none);
  // Must follow StartModel, which sets the flag back to false.
  m_prototypeBuild = prototype;
  return ok;
}

// ---- The services of the element builders, kept under the factory's names.

bool CSkinModelFactory::ReadObjectInfoAttributes(DataModel::IObjectInfo& info,
                                                 const IConstNamedAttributes& attributes,
                                                 const char* prefix) {
  return ModelAttributes::ReadObjectInfo(*this, info, attributes, prefix);
}

bool CSkinModelFactory::ReadParamDescription(DataModel::Objects::CParamInfo& info,
                                             const IConstNamedAttributes& attributes, const char* prefix) {
  return ModelAttributes::ReadParamDescription(*this, info, attributes, prefix);
}

bool CSkinModelFactory::ReadValueFormat(DataModel::Objects::CParamValueToText& format,
                                        const IConstNamedAttributes& attributes, const char* prefix) {
  return ModelAttributes::ReadValueFormat(*this, format, attributes, prefix);
}

bool CSkinModelFactory::ReadTextFormat(DataModel::Objects::CParamDataToText& converter,
                                       const IConstNamedAttributes& attributes, const char* prefix) {
  return ModelAttributes::ReadTextFormat(*this, converter, attributes, prefix);
}

bool CSkinModelFactory::ReadStringDescription(DataModel::Objects::CStringInfo& info,
                                              const IConstNamedAttributes& attributes, const char* prefix) {
  return ModelAttributes::ReadStringDescription(*this, info, attributes, prefix);
}

bool CSkinModelFactory::ReadSubObjectInfoAttributes(DataModel::IObjectInfo& info,
                                                    const IConstNamedAttributes& attributes,
                                                    const std::string& name) {
  return ModelAttributes::ReadSubObjectInfo(*this, info, attributes, name);
}

bool CSkinModelFactory::ReadSubObjectRangeAttributes(DataModel::Objects::CParamInfo& info,
                                                     const IConstNamedAttributes& attributes,
                                                     const std::string& name) {
  return ModelAttributes::ReadSubObjectRange(*this, info, attributes, name);
}

// Call it once the object itself is registered, as StartParamAnimator does, because the added
// parameter refers to the object and has to be destroyed before it.
bool CSkinModelFactory::ExposeEnabledParam(Core::IEnable& object, const IConstNamedAttributes& attributes,
                                           const char* prefix, const char* id) {
  return ModelSettings::ExposeEnabled(*this, object, attributes, prefix, id);
}

bool CSkinModelFactory::ExposeReverseParam(DataModel::IReverse& object,
                                           const IConstNamedAttributes& attributes, const char* prefix,
                                           const char* id) {
  return ModelSettings::ExposeReverse(*this, object, attributes, prefix, id);
}

// Here name is the full attribute name, where the enabled and reverse forms take a prefix.
bool CSkinModelFactory::ExposeRefreshTimeParam(Core::IRefreshTime& object,
                                               const IConstNamedAttributes& attributes, const char* name,
                                               const char* id) {
  return ModelSettings::ExposeRefreshTime(*this, object, attributes, name, id);
}

int CSkinModelFactory::ReadImportFlags(const IConstNamedAttributes& attributes) {
  return CSkinModelCollections::ReadImportFlags(attributes);
}

bool CSkinModelFactory::AttachCollectionItemFactory(ISkinCollectionItemFactory* itemFactory) {
  return m_collections.AttachCollectionItemFactory(itemFactory);
}

bool CSkinModelFactory::AttachForEachItemFactory(ISkinCollectionItemFactory* itemFactory) {
  return m_collections.AttachForEachItemFactory(itemFactory);
}

void CSkinModelFactory::SetMaxCollectionCount(int count) noexcept {
  m_collections.SetMaxCollectionCount(count);
}

}  // namespace Wexel::AppEngine
