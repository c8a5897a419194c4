#include "appengine/model/SkinModelFactory.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinModelSharing.h"
#include "appengine/document/WorkerSkinModel.h"
#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ConnectCommands.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/ModelActions.h"
#include "appengine/model/ObjectLookup.h"
#include "appengine/model/PrincipalComponentActions.h"
#include "appengine/model/SkinModelCollectionItemFactory.h"
#include "core/CallbackHelper.h"
#include "core/NumberText.h"
#include "core/Ownership.h"
#include "datamodel/CaptureParamTimeLink.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ConstantToCaptureParamAdapter.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/ParamTextEnumValueBuilderString.h"
#include "datamodel/ParametrizedCaptureObject.h"
#include "datamodel/SharedMetadata.h"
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

// ---------------------------------------------------------------- element handlers
// The element handlers of the model factory: what each element records while the model
// is pre-parsed, and the builders of the MODEL, PARAM and identifier-list elements.
namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

std::string Prefixed(const char* prefix, const char* name) {
  return std::string(prefix ? prefix : "") + name;
}

int TypeOr(const char* text, int fallback) {
  if (!text) return fallback;
  if (std::strcmp(text, "boolean") == 0) return DataModel::kBoolean;
  if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0) return DataModel::kInteger;
  return fallback;
}

int CountSeparators(const char* list) {
  int count = 0;
  for (const char* p = list ? list : ""; *p; ++p) count += *p == ';';
  return count;
}

// Makes the loader class under the loader attribute's name, for the loader interface only.
class CFileLoaderFactory : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  CFileLoaderFactory(std::string classId, std::string name)
      : m_classId(std::move(classId)), m_name(std::move(name)) {}
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker*) const override {
    if (!name || !typeId || m_name != name) return nullptr;
    if (std::strcmp(typeId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId) != 0)
      return nullptr;
    return Runtime::CreateObject(m_classId.c_str(), typeId);
  }
  bool DestroyObject(void* object, const char* typeId) const override {
    if (!typeId || std::strcmp(typeId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId) != 0)
      return false;
    delete static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CFileLoaderFactory(m_classId, m_name); }

 private:
  std::string m_classId;
  std::string m_name;
};

}  // namespace

// ---- Common attributes ----

bool CSkinModelFactory::ReadObjectInfoAttributes(DataModel::IObjectInfo& info,
                                                 const IConstNamedAttributes& attributes,
                                                 const char* prefix) {
  auto text = [&](const char* name) { return attributes.GetAttribute(Prefixed(prefix, name).c_str()); };
  if (const char* name = text("name")) info.SetName(name);
  if (const char* comment = text("comment")) info.SetComment(comment);
  DataModel::Objects::CMTSharedMetadata metadata;
  bool used = false;
  const char* locked = text("locked");
  if (locked && std::strcmp(locked, "never") != 0) {
    if (std::strcmp(locked, "always") == 0) {
      metadata.AddLockedParam();
    } else {
      metadata.AddLockedParamWithDefault(IsAffirmed(locked));
    }
    used = true;
  }
  if (const char* context = text("lock_context")) {
    metadata.AddLockContext(context);
    used = true;
  }
  if (const char* context = text("persistence_context"); !IsEmptyText(context)) {
    metadata.AddPersistenceContext(context);
    used = true;
  }
  bool ok = true;
  std::string types = text("load_file_types") ? text("load_file_types") : "";
  std::size_t start = 0;
  while (!types.empty() && start <= types.size()) {
    const std::size_t end = std::min(types.find(';', start), types.size());
    std::string item = types.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    const std::string type = item == "*.*" ? "ANY" : (item.rfind("*.", 0) == 0 ? item.substr(2) : item);
    const std::string attribute = Prefixed(prefix, (type + "_file_loader").c_str());
    const char* classId = attributes.GetAttribute(attribute.c_str());
    if (IsEmptyText(classId)) {
      Error("missing " + attribute + " attribute");
      ok = false;
      continue;
    }
    if (!Runtime::CanCreateObject(classId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId)) {
      Error(std::string(classId) + ": invalid file loader type");
      ok = false;
      continue;
    }
    const CFileLoaderFactory loader(classId, type + "_file_loader");
    metadata.AddMetadataFactory(&loader);
    used = true;
  }
  if (used) info.SetMetadataFactory(&metadata);
  return ok;
}

bool CSkinModelFactory::ReadValueFormat(DataModel::Objects::CParamValueToText& format,
                                        const IConstNamedAttributes& attributes, const char* prefix) {
  auto text = [&](const char* name) { return attributes.GetAttribute(Prefixed(prefix, name).c_str()); };
  if (const char* valueFormat = text("value_format")) {
    if (DataModel::Objects::CParamValueToText::IsValidValueFormat(valueFormat)) {
      format.SetValueFormat(valueFormat);
    } else {
      Warning(std::string(m_parser->GetCurrentElementName()) + ", '" + valueFormat +
              "' : Invalid value format. Using default.");
    }
  }
  format.SetValueSuffix(IsAffirmed(text("value_suffix")));
  format.SetDropTrailingZeros(IsAffirmed(text("drop_trailing_zeros")));
  format.SetSignificantDigits(IntOr(text("significant_digits"), -1));
  format.SetAddSpaceAfterValue(IsAffirmed(text("add_space_after_value")));
  return true;
}

bool CSkinModelFactory::ReadTextFormat(DataModel::Objects::CParamDataToText& converter,
                                       const IConstNamedAttributes& attributes, const char* prefix) {
  if (const char* content = attributes.GetAttribute(Prefixed(prefix, "content").c_str()))
    converter.SetTextFormat(content);
  return ReadValueFormat(converter.m_valueToText, attributes, prefix);
}

bool CSkinModelFactory::ReadStringDescription(DataModel::Objects::CStringInfo& info,
                                              const IConstNamedAttributes& attributes, const char* prefix) {
  const bool ok = ReadObjectInfoAttributes(info, attributes, prefix);
  if (const char* text = attributes.GetAttribute("default")) info.SetDefaultValue(text);
  return ok;
}

bool CSkinModelFactory::ReadParamDescription(DataModel::Objects::CParamInfo& info,
                                             const IConstNamedAttributes& attributes, const char* prefix) {
  auto text = [&](const char* name) { return attributes.GetAttribute(Prefixed(prefix, name).c_str()); };
  info.SetType(TypeOr(text("type"), info.GetType()));
  if (info.GetType() == DataModel::kBoolean || info.GetType() == DataModel::kTwoState) {
    info.SetMin(0);
    info.SetMax(1);
  }
  const bool hasMax = text("max") != nullptr;
  info.SetMax(RealOr(text("max"), info.GetMax()));
  info.SetMin(RealOr(text("min"), info.GetMin()));
  info.SetDefaultValue(RealOr(text("default"), info.GetDefaultValue()));
  info.SetUnit(text("unit"));
  bool ok = ReadObjectInfoAttributes(info, attributes, prefix);
  const char* type = text("type");
  const char* values = text("enum_values");
  const bool enumeration = type && std::strcmp(type, "enumeration") == 0;
  auto fitRange = [&] {
    const int count = CountSeparators(values);
    if (hasMax && info.GetMax() - info.GetMin() != count) {
      Warning("the number of values in the enumeration list is different from specified min/max range");
    }
    info.SetMax(info.GetMin() + count);
  };
  // Value texts that can change at run time, when the skin refers to them.
  const char* id = attributes.GetAttribute("id");
  auto required = [&](const char* name) {
    const std::string sub = IsEmptyText(id) ? std::string() : std::string(id) + "." + Prefixed(prefix, name);
    return !sub.empty() && IsRequired(sub.c_str()) ? sub : std::string();
  };
  const std::string enumId = required("enum_values");
  const std::string formatId = required("value_format");
  const std::string minId = required("min");
  if (!enumId.empty() || !formatId.empty() || !minId.empty()) {
    auto* format = new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
    ReadValueFormat(*format, attributes, prefix);
    auto* names = new DataModel::Objects::CParamTextEnumValueBuilderString(&info, format);
    names->SetCaseSensitive(IsAffirmed(text("case_sensitive")));
    if (const char* outside = attributes.GetAttribute("out_of_bounds_value"))
      names->SetOutOfBoundsValue(outside);
    if (enumeration && values) {
      fitRange();
      names->SetValue(values);
    }
    names->GetInfoObject().SetName("Enum Values");
    // On the disconnect list: it stops following the description before anything goes.
    // A taken identifier would refuse the names and destroy the format with them, which
    // the format's own text still needs: the names are then kept unregistered.
    const bool enumTaken = !enumId.empty() && m_model->GetObjectsDictionary().GetObject(enumId.c_str());
    if (!enumId.empty() && !enumTaken) {
      ok = ReadSubObjectInfoAttributes(names->GetInfoObject(), attributes, Prefixed(prefix, "enum_values")) &&
           ok;
      ok = m_model->AddConnectedString(enumId.c_str(), names, m_required, 1) && ok;
    } else {
      if (enumTaken) {
        Error("'" + enumId + "' : this object identifier already exists, use another identifier.");
        ok = false;
      }
      m_model->AddDisconnectable(names, 1);
    }
    if (!formatId.empty()) {
      using TFormatText =
          DataModel::TCaptureValueWrapper<DataModel::Objects::CParamValueToText, DataModel::IConstStringInfo,
                                          DataModel::Objects::CStringInfo, const char*, const char*>;
      auto* formatText = new TFormatText(
          format, [](DataModel::Objects::CParamValueToText& f) { return f.GetValueFormat(); },
          [](DataModel::Objects::CParamValueToText& f, const char* v) { f.SetValueFormat(v); },
          &format->GetChangedEvents());
      DataModel::Objects::CStringInfo formatInfo(formatId.c_str(), nullptr, format->GetValueFormat());
      ok = ReadSubObjectInfoAttributes(formatInfo, attributes, Prefixed(prefix, "value_format")) && ok;
      formatText->GetInfoObject().CopyFrom(formatInfo);
      ok = m_model->AddString(formatId.c_str(), formatText, m_required, 1) && ok;
    }
  } else if (enumeration) {
    auto* names = new DataModel::Objects::CEnumToText(values ? values : "", static_cast<int>(info.GetMin()));
    names->SetCaseSensitive(IsAffirmed(text("case_sensitive")));
    if (const char* outside = attributes.GetAttribute("out_of_bounds_value"))
      names->SetOutOfBoundsText(outside);
    info.SetValueToText(names, 1);
    fitRange();
  } else {
    auto* format = new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
    ReadValueFormat(*format, attributes, prefix);
    info.SetValueToText(format, 1);
  }
  // A default may be written as one of the enumeration's texts.
  if (values && text("default") && info.GetValueToText()) {
    double value = 0;
    if (info.GetValueToText()->TextToValue(text("default"), &value)) info.SetDefaultValue(value);
  }
  return ok;
}

// ---- Pre-parse handlers ----

bool CSkinModelFactory::PreParseModel(const IConstNamedAttributes& attributes) {
  if (const char* id = attributes.GetAttribute("id")) m_model->SetName(id);
  return true;
}

bool CSkinModelFactory::PreParseObjectFlags(const IConstNamedAttributes& attributes) {
  const bool exposed = IsAffirmed(attributes.GetAttribute("exposed"));
  const char* id = attributes.GetAttribute("id");
  if (!id) return true;
  if (exposed || IsAffirmed(attributes.GetAttribute("persistent"))) m_required->Expose(id);
  if (exposed && m_exposed) m_exposed->Expose(id);
  return true;
}

bool CSkinModelFactory::PreParseLists(const IConstNamedAttributes& attributes, const char* first,
                                      const char* second, bool exposeToo) {
  for (const char* name : {first, second}) {
    if (!name) continue;
    AddIdentifierList(attributes.GetAttribute(name));
    if (exposeToo && m_exposed) AddIdentifierList(attributes.GetAttribute(name), m_exposed);
  }
  return true;
}

void CSkinModelFactory::RegisterLinkPreParse(const char* element, bool multiple, const char* from,
                                             const char* to, const char* what) {
  m_parser->RegisterBeginElementHandler(
      element, [this, multiple, from, to, what](const IConstNamedAttributes& a) {
        const char* source = a.GetAttribute(from);
        const char* target = a.GetAttribute(to);
        if (IsEmptyText(source) || IsEmptyText(target)) {
          const char* missing = IsEmptyText(target) ? to : from;
          Error(std::string(m_parser->GetCurrentElementName()) + ": invalid " + what + ", missing " +
                missing + " attribute.");
          return true;
        }
        if (multiple) {
          AddIdentifierList(source);
          AddIdentifierList(target);
        } else {
          m_required->Expose(source);
          m_required->Expose(target);
        }
        return true;
      });
}

bool CSkinModelFactory::PreParseFormulaParam(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  bool ok = true;
  if (!IsEmptyText(id)) {
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
        Math::CreateParametrizedConstant(attributes.GetAttribute("formula")));
    ok = CollectFormulaIdentifiers(id, formula.get());
  }
  return PreParseObjectFlags(attributes) && ok;
}

void CSkinModelFactory::RegisterPreParseHandlers() {
  using A = const IConstNamedAttributes&;
  CSkinParser& p = *m_parser;
  p.RegisterBeginElementHandler("MODEL", this, &CSkinModelFactory::PreParseModel);
  for (const char* link : {"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK",
                           "PARAM_ANIMATED_LINK", "PROPERTY_LINK"}) {
    RegisterLinkPreParse(link, false, "from", "to", "link");
  }
  for (const char* link : {"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"}) {
    RegisterLinkPreParse(link, true, "from", "to", "link");
  }
  RegisterLinkPreParse("PARAM_CONNECTION", false, "id1", "id2", "connection");
  for (const char* element : {"PARAM", "CURVE", "SURFACE", "STRING", "PROPERTY"}) {
    p.RegisterBeginElementHandler(element, this, &CSkinModelFactory::PreParseObjectFlags);
  }
  struct CRequires {
    const char* element;
    std::vector<const char*> names;
  };
  const std::vector<CRequires> requirements = {
      {"PARAM_ANIMATOR", {"param_id"}},
      {"CURVE_FROM_PARAM_OVER_TIME", {"param_id"}},
      {"CURVE_VALUE_PARAM", {"curve_id", "x_param_id"}},
      {"SURFACE_FROM_CURVE_OVER_TIME", {"curve_id"}},
      {"SURFACE_VALUE_PARAM", {"surface_id", "x_param_id", "y_param_id"}},
  };
  for (const CRequires& row : requirements) {
    p.RegisterBeginElementHandler(row.element, [this, names = row.names](A a) {
      for (const char* name : names) RequireAttribute(a, name);
      return PreParseObjectFlags(a);
    });
  }
  p.RegisterBeginElementHandler("FORMULA_PARAM", this, &CSkinModelFactory::PreParseFormulaParam);
  // The formulas are read with the variables the build uses.
  p.RegisterBeginElementHandler("FORMULA_CURVE", [this](A a) {
    bool ok = true;
    if (const char* id = a.GetAttribute("id"); !IsEmptyText(id)) {
      const char* variable = a.GetAttribute("variable");
      std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(Math::CreateParametrizedFunction(
          a.GetAttribute("formula"), IsEmptyText(variable) ? "x" : variable));
      ok = CollectFormulaIdentifiers(id, formula.get());
    }
    return PreParseObjectFlags(a) && ok;
  });
  p.RegisterBeginElementHandler("FORMULA_SURFACE", [this](A a) {
    bool ok = true;
    if (const char* id = a.GetAttribute("id"); !IsEmptyText(id)) {
      const char* x = a.GetAttribute("x_variable");
      const char* y = a.GetAttribute("y_variable");
      std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
          Math::CreateParametrizedBinaryFunction(a.GetAttribute("formula"), IsEmptyText(x) ? "x" : x,
                                                 IsEmptyText(y) ? "y" : y));
      ok = CollectFormulaIdentifiers(id, formula.get());
    }
    return PreParseObjectFlags(a) && ok;
  });
  for (const char* element :
       {"CONST_PROPERTY_SELECTOR", "PERSISTENT_PARAMS", "PERSISTENT_OBJECTS", "REQUIRED_OBJECTS"}) {
    p.RegisterBeginElementHandler(element,
                                  [this](A a) { return PreParseLists(a, "object_ids", "param_ids", false); });
  }
  p.RegisterBeginElementHandler("CONST_STRING_SELECTOR",
                                [this](A a) { return PreParseLists(a, "string_ids", "param_ids", false); });
  p.RegisterBeginElementHandler("EXPOSED_OBJECTS",
                                [this](A a) { return PreParseLists(a, "object_ids", nullptr, true); });
  p.RegisterBeginElementHandler("GROUP", [this](A a) {
    PreParseLists(a, "object_ids", nullptr, false);
    return PreParseObjectFlags(a);
  });
  p.RegisterBeginElementHandler("SCRIPT",
                                [this](A a) { return PreParseLists(a, "requires", nullptr, true); });
  p.RegisterBeginElementHandler("FUNCTION_INVOKE_ACTION", [this](A a) {
    const char* function = a.GetAttribute("function");
    const char* url = a.GetAttribute("arg_url");
    if (!function || std::strcmp(function, "OpenUrl") != 0 || !url) return true;
    const std::size_t n = std::strlen(url);
    const bool quoted = n >= 2 && url[0] == '\'' && url[n - 1] == '\'';
    if (!quoted) m_required->Expose(url);
    return true;
  });
  p.RegisterBeginElementHandler("ACTION_TRIGGER", [this](A a) {
    RequireAttribute(a, "action_id");
    AddIdentifierList(a.GetAttribute("event_id"));
    AddIdentifierList(a.GetAttribute("event_ids"));
    bool ok = true;
    if (const char* condition = a.GetAttribute("condition_formula")) {
      std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
          Math::CreateParametrizedConstant(condition));
      ok = CollectFormulaIdentifiers("ACTION_TRIGGER", formula.get());
    }
    PreParseLists(a, "requires", nullptr, true);
    return ok;
  });
  p.RegisterBeginElementHandler("ACTION", [this](A a) {
    const char* type = a.GetAttribute("type");
    bool ok = true;
    if (type && std::strcmp(type, "Script") == 0) {
      PreParseLists(a, "requires", nullptr, true);
    } else if (CCustomActionType* entry = FindActionType(type)) {
      entry->SetBuildContext(this);
      ok = entry->PrepareCustomAction(a);
      entry->SetBuildContext(nullptr);
    } else {
      Error(std::string(type ? type : "") + ": unkown action type");
      ok = false;
    }
    return PreParseObjectFlags(a) && ok;
  });
  RegisterCollectionHandlers(true);
}

// ---- Builders ----

void CSkinModelFactory::RegisterBuildHandlers() {
  using A = const IConstNamedAttributes&;
  CSkinParser& p = *m_parser;
  p.RegisterBeginElementHandler("MODEL", this, &CSkinModelFactory::StartModel);
  p.RegisterEndElementHandler("MODEL", this, &CSkinModelFactory::LinkAndBuild);
  p.RegisterBeginElementHandler("PARAM", this, &CSkinModelFactory::StartParam);
  p.RegisterBeginElementHandler("FORMULA_PARAM", this, &CSkinModelFactory::StartFormulaParam);
  p.RegisterBeginElementHandler("PARAM_ANIMATOR", this, &CSkinModelFactory::StartParamAnimator);
  p.RegisterBeginElementHandler("PERSISTENT_PARAMS", this, &CSkinModelFactory::StartPersistentParams);
  p.RegisterBeginElementHandler("PERSISTENT_OBJECTS", this, &CSkinModelFactory::StartPersistentParams);
  p.RegisterBeginElementHandler("EXPOSED_OBJECTS", [this](A a) { return StartExposedObjects(a); });
  p.RegisterBeginElementHandler("WORKER_MODEL", this, &CSkinModelFactory::StartWorkerModel);
  RegisterCollectionHandlers(false);
  RegisterScriptBuilders(*this);
  RegisterCurveBuilders(*this);
  RegisterStringBuilders(*this);
  RegisterLinkBuilders(*this);
  RegisterActionBuilders(*this);
  RegisterGroupBuilders(*this);
}

bool CSkinModelFactory::StartModel(const IConstNamedAttributes& attributes) {
  m_prototypeBuild = false;
  m_model->Enable(false);
  const int refresh = IntOr(attributes.GetAttribute("refresh_time_ms"), -1);
  IAppObjectsDictionary& objects = m_model->GetObjectsDictionary();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) {
    Runtime::IDynamicObject* object = objects.GetObject(names->Current());
    auto* time =
        object
            ? static_cast<Core::IRefreshTime*>(object->GetInterface(Runtime::CDynamicObject::RefreshTimeId))
            : nullptr;
    if (!time) continue;
    const int own =
        IntOr(attributes.GetAttribute((std::string(names->Current()) + "_refresh_time").c_str()), -1);
    if (own != -1) {
      time->SetRefreshTime(own);
    } else if (refresh != -1) {
      time->SetRefreshTime(refresh);
    }
  }
  if (const char* id = attributes.GetAttribute("id")) m_model->SetName(id);
  AddModelBuiltIns();
  return true;
}

bool CSkinModelFactory::StartParam(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    Error("Cannot create parameter, id field is empty.");
    return false;
  }
  if (!IsRequired(id)) return true;
  auto* param = new DataModel::Objects::CCaptureParam();
  // A taken identifier is refused before the description registers value texts that
  // would point at the refused parameter.
  if (m_model->GetObjectsDictionary().GetObject(id))
    return m_model->AddEditableParam(id, param, m_required, 1);
  const char* clip = attributes.GetAttribute("clip_value");
  param->SetValueClipping(!(clip && std::strcmp(clip, "false") == 0));
  const bool described = ReadParamDescription(param->GetInfoObject(), attributes, nullptr);
  param->SetValue(param->GetInfo().GetDefaultValue());
  if (!m_model->AddEditableParam(id, param, m_required, 1)) return false;
  ApplyPersistenceFlags(id, attributes);
  AttachValueChangedScript(*this, *param, id, attributes);
  return described;
}

bool CSkinModelFactory::StartFormulaParam(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    Error("Cannot create param, id field is empty.");
    return false;
  }
  std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
      Math::CreateParametrizedConstant(attributes.GetAttribute("formula")));
  if (!formula) {
    Error("Cannot create param, invalid formula.");
    return false;
  }
  if (!IsRequired(id)) return true;
  auto* param = new CFormulaParam(formula.release());
  // As for an editable parameter: refused before its value texts point at it.
  if (m_model->GetObjectsDictionary().GetObject(id))
    return m_model->AddConnectedConstParam(id, param, m_required, 1);
  const bool described = ReadParamDescription(param->GetInfoObject(), attributes, nullptr);
  // On the disconnect list, so that its bindings go before any source is destroyed.
  if (!m_model->AddConnectedConstParam(id, param, m_required, 1)) return false;
  ApplyPersistenceFlags(id, attributes);
  QueueFormulaConnections(*this, param);
  return described;
}

bool CSkinModelFactory::StartPersistentParams(const IConstNamedAttributes& attributes) {
  const char* ids = attributes.GetAttribute("param_ids");
  if (!ids) ids = attributes.GetAttribute("object_ids");
  AddIdentifierList(ids, &m_persistent);
  return true;
}

bool CSkinModelFactory::StartExposedObjects(const IConstNamedAttributes& attributes) {
  if (!m_preParsed && m_exposed) AddIdentifierList(attributes.GetAttribute("object_ids"), m_exposed);
  return true;
}

}  // namespace Wexel::AppEngine

// ---------------------------------------------------------------- collections
// The model factory's COLLECTION and FOREACH elements: their content is recorded, not
// built; the pre-parse replays it to learn the identifiers inside, the build hands it
// to an item factory, and the link step builds prototypes, sources and initial counts.
namespace Wexel::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

namespace {

std::string TextOf(const char* text) { return text ? text : ""; }

// A COLLECTION's initial count, applied once the model is built.
class CSetCountCommand : public Core::ICommand {
 public:
  CSetCountCommand(Containers::ICount* target, int count) : m_target(target), m_count(count) {}
  void Execute() override { m_target->SetCount(m_count); }

 private:
  Containers::ICount* m_target;
  int m_count;
};

// Connects a FOREACH to one source, looked up as a read-only collection at the link step.
class CAddSourceCommand : public Core::TIReturnCommand<bool> {
 public:
  CAddSourceCommand(const IAppObjectsDictionary& lookup, CForEachSkinCollection* target, std::string id)
      : m_lookup(lookup), m_target(target), m_id(std::move(id)) {}
  bool Execute() override {
    DataModel::IConstCollection* found =
        FindObjectOrReport<DataModel::IConstCollection>(m_lookup, m_id.c_str(), true);
    if (!found) return false;
    m_target->AddSource(m_id.c_str(), *found);
    return true;
  }

 private:
  const IAppObjectsDictionary& m_lookup;
  CForEachSkinCollection* m_target;
  std::string m_id;
};

// The variable names of an element's items.
struct CItemVariables {
  explicit CItemVariables(const IConstNamedAttributes* attributes) {
    const char* name = attributes ? attributes->GetAttribute("item_name") : nullptr;
    const std::string item = name ? name : "item";
    id = item + "_id";
    index = item + "_index";
  }
  std::string id;
  std::string index;
};

using TCountParam =
    DataModel::TCaptureValueWrapper<Containers::ICount, DataModel::IConstParamInfo, CParamInfo, int, int>;
using TConstCountParam = DataModel::TConstCaptureValueWrapper<Containers::IConstCount,
                                                              DataModel::IConstParamInfo, CParamInfo, int>;

}  // namespace

int CSkinModelFactory::ReadImportFlags(const IConstNamedAttributes& attributes) {
  int flags = CSkinParserContext::kCopyLocation;
  const char* variables = attributes.GetAttribute("import_variables");
  if (!variables || (std::strcmp(variables, "false") != 0 && std::strcmp(variables, "0") != 0))
    flags |= CSkinParserContext::kCopyVariables;
  if (IsAffirmed(attributes.GetAttribute("import_templates"))) flags |= CSkinParserContext::kCopyTemplates;
  if (IsAffirmed(attributes.GetAttribute("import_defines"))) flags |= CSkinParserContext::kCopyDefinitions;
  return flags;
}

void CSkinModelFactory::RegisterCollectionHandlers(bool preParse) {
  CSkinParser& p = *m_parser;
  if (preParse) {
    p.RegisterBeginElementHandler("COLLECTION", this, &CSkinModelFactory::PreParseStartCollection);
    p.RegisterEndElementHandler("COLLECTION", this, &CSkinModelFactory::PreParseEndCollection);
    p.RegisterBeginElementHandler("FOREACH", this, &CSkinModelFactory::PreParseStartCollection);
    p.RegisterEndElementHandler("FOREACH", this, &CSkinModelFactory::PreParseEndForEach);
    return;
  }
  p.RegisterBeginElementHandler("COLLECTION", this, &CSkinModelFactory::StartCollection);
  p.RegisterEndElementHandler("COLLECTION", this, &CSkinModelFactory::EndCollection);
  p.RegisterBeginElementHandler("FOREACH", this, &CSkinModelFactory::StartForEach);
  p.RegisterEndElementHandler("FOREACH", this, &CSkinModelFactory::EndForEach);
}

// ---- Pre-parse

std::unique_ptr<CNamedAttributes> CSkinModelFactory::TakeRecordedCollection(void* owner) {
  if (!owner || owner != m_recordedCollection.get()) return nullptr;
  return std::move(m_recordedCollection);
}

bool CSkinModelFactory::PreParseStartCollection(const IConstNamedAttributes& attributes) {
  // Kept here, not only by the recording: a file cut inside the element never ends it.
  m_recordedCollection = std::make_unique<CNamedAttributes>(attributes);
  m_parser->BeginRecording(m_recordedCollection.get());
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) return true;
  const std::string countId = std::string(id) + ".count";
  const bool exposed = IsAffirmed(attributes.GetAttribute("exposed"));
  if (exposed || IsAffirmed(attributes.GetAttribute("persistent"))) m_required->Expose(countId.c_str());
  if (exposed && m_exposed) m_exposed->Expose(countId.c_str());
  return true;
}

bool CSkinModelFactory::PreParseEndCollection() {
  void* owner = nullptr;
  std::unique_ptr<IParsedTemplate> content(m_parser->EndRecording(&owner));
  std::unique_ptr<CNamedAttributes> copy = TakeRecordedCollection(owner);
  if (!content) return true;
  const CItemVariables names(copy.get());
  const std::string id = copy ? TextOf(copy->GetAttribute("id")) : "";
  const int maxCount = copy ? IntOr(copy->GetAttribute("max_count"), -1) : -1;
  const char* all = copy ? copy->GetAttribute("preprocess_all") : nullptr;
  bool everyIndex = !all || std::strcmp(all, "true") == 0;
  if (everyIndex && maxCount < 0) {
    Warning("COLLECTION: static requires valid finite max_count value. directive ignored");
    everyIndex = false;
  }
  if (everyIndex && maxCount > m_maxCollectionCount) {
    Error("COLLECTION " + id + ": max_count " + std::to_string(maxCount) + " is over the limit of " +
          std::to_string(m_maxCollectionCount) + " items; its content is read once");
    everyIndex = false;
  }
  copy.reset();
  CNamedAttributes variables;
  variables.SetAttribute(names.id.c_str(), (id + "[]").c_str());
  variables.SetAttribute(names.index.c_str(), "0");
  if (!TakePreParsePass(id, 1)) return true;
  m_parser->PlayContent(*content, &variables);
  for (int i = 0; everyIndex && i < maxCount; ++i) {
    if (!TakePreParsePass(id, maxCount)) break;
    variables.SetAttribute(names.index.c_str(), std::to_string(i).c_str());
    m_parser->PlayContent(*content, &variables);
  }
  return true;
}

bool CSkinModelFactory::TakePreParsePass(const std::string& id, int asked) {
  if (m_preParsePasses < m_maxCollectionCount) {
    ++m_preParsePasses;
    return true;
  }
  // Nested collections multiply their passes: the skin's are spent once, and said once.
  if (m_preParsePasses++ == m_maxCollectionCount)
    Error("Collection '" + id + "': " + std::to_string(asked) + " items asked for, at most " +
          std::to_string(m_maxCollectionCount) + " are read for the whole skin; the pre-parse reads no more");
  return false;
}

CSkinItemBudget* CSkinModelFactory::ItemBudget() const {
  ISkinModel* root = m_parent ? m_parent : m_model;
  return root ? root->GetItemBudget() : nullptr;
}

void CSkinModelFactory::SetMaxCollectionCount(int count) noexcept {
  m_maxCollectionCount = count;
  if (CSkinItemBudget* budget = m_parent ? nullptr : ItemBudget()) budget->SetLimit(count);
}

bool CSkinModelFactory::PreParseEndForEach() {
  void* owner = nullptr;
  std::unique_ptr<IParsedTemplate> content(m_parser->EndRecording(&owner));
  std::unique_ptr<CNamedAttributes> copy = TakeRecordedCollection(owner);
  if (!content) return true;
  const CItemVariables names(copy.get());
  const std::string id = copy ? TextOf(copy->GetAttribute("id")) : "";
  CNamedAttributes variables;
  variables.SetAttribute(names.id.c_str(), (id + "[]").c_str());
  variables.SetAttribute(names.index.c_str(), "0");
  for (const std::string& source :
       ModelActions::SplitList(copy ? copy->GetAttribute("collection_id") : nullptr, false)) {
    variables.SetAttribute((source + "_" + names.id).c_str(), (source + "[]").c_str());
  }
  copy.reset();
  if (TakePreParsePass(id, 1)) m_parser->PlayContent(*content, &variables);
  return true;
}

// ---- Build

bool CSkinModelFactory::StartCollection(const IConstNamedAttributes& attributes) {
  m_parser->BeginRecording(nullptr);
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    Error("Cannot create collection, id field is empty.");
    return false;
  }
  m_importFlags = ReadImportFlags(attributes);
  auto* collection = new CSkinCollection(id);
  collection->SetItemCap(m_maxCollectionCount, m_log);
  collection->SetItemBudget(ItemBudget());
  if (const char* itemName = attributes.GetAttribute("item_name")) collection->SetItemName(itemName);
  m_currentForEach = nullptr;
  m_currentCollection = nullptr;
  if (!m_model->AddConnectedCollection(id, collection, nullptr, 1)) return false;  // destroyed by the model
  m_currentCollection = collection;
  ApplyPersistenceFlags(id, attributes);
  const std::string countId = std::string(id) + ".count";
  if (!m_preParsed && IsAffirmed(attributes.GetAttribute("exposed")) && m_exposed)
    m_exposed->Expose(countId.c_str());
  const int count = IntOr(attributes.GetAttribute("count"), 0);
  const int minCount = IntOr(attributes.GetAttribute("min_count"), 0);
  const int maxCount = IntOr(attributes.GetAttribute("max_count"), INT_MAX);
  collection->SetCountLimits(minCount, maxCount);
  int initial = count < minCount ? minCount : count;
  if (initial > maxCount) initial = maxCount;
  bool ok = true;
  if (IsRequired(countId.c_str())) ok = BuildCollectionCount(*collection, attributes, initial);
  m_collectionsToCompile.push_back(collection);
  m_collectionCountCommands.emplace_back(new CSetCountCommand(collection, initial));
  return ok;
}

bool CSkinModelFactory::BuildCollectionCount(CSkinCollection& collection,
                                             const IConstNamedAttributes& attributes, int initial) {
  const std::string countId = std::string(collection.GetName()) + ".count";
  CParamInfo info(DataModel::kReal, collection.GetMinCount(), collection.GetMaxCount(), initial,
                  countId.c_str());
  const bool read = ReadSubObjectRangeAttributes(info, attributes, "count");
  // Read first when a state comes back, so that the items exist before their values.
  auto* metadata = new DataModel::Objects::CMTSharedMetadata();
  if (info.GetMetadataFactory()) metadata->AddMetadataFactory(info.GetMetadataFactory());
  metadata->AddParam(DataModel::kMetaPersistencePriority,
                     CParamInfo(DataModel::kBoolean, 0, 1, 1, "Priority", nullptr, nullptr,
                                new DataModel::Objects::CEnumToText("Off;On", 0)));
  info.AttachMetadataFactory(metadata, 1);
  info.SetType(DataModel::kInteger);
  info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), 1);
  auto* param = new TCountParam(
      &collection, [](Containers::ICount& c) { return int(c.GetCount()); },
      [](Containers::ICount& c, int n) { c.SetCount(n); }, &collection.GetChangedEventProvider());
  param->GetInfoObject().CopyFrom(info);
  return m_model->AddParam(countId.c_str(), param, m_required, 1) && read;
}

bool CSkinModelFactory::StartForEach(const IConstNamedAttributes& attributes) {
  m_parser->BeginRecording(nullptr);
  const char* sources = attributes.GetAttribute("collection_id");
  if (!sources) {
    Error("Cannot create \"foreach\" collection, collection_id field is empty.");
    return false;
  }
  const std::string id = TextOf(attributes.GetAttribute("id"));
  m_importFlags = ReadImportFlags(attributes);
  auto* collection = new CForEachSkinCollection(id.c_str());
  collection->SetItemCap(m_maxCollectionCount, m_log);
  collection->SetItemBudget(ItemBudget());
  if (const char* itemName = attributes.GetAttribute("item_name")) collection->SetItemName(itemName);
  m_currentCollection = nullptr;
  m_currentForEach = nullptr;
  if (!id.empty()) {
    if (!m_model->AddConnectedConstCollection(id.c_str(), collection, nullptr, 1)) return false;
  } else {
    m_model->AddDisconnectable(collection, 0);
    m_model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CForEachSkinCollection>(collection));
  }
  m_currentForEach = collection;
  const std::string countId = id + ".count";
  if (IsAffirmed(attributes.GetAttribute("exposed")) && m_exposed) m_exposed->Expose(countId.c_str());
  bool ok = true;
  if (IsRequired(countId.c_str())) ok = BuildForEachCount(*collection);
  for (const std::string& source : ModelActions::SplitList(sources, false)) {
    m_preLinkCommands.emplace_back(new CAddSourceCommand(*m_lookup, collection, source));
  }
  m_collectionsToCompile.push_back(collection);
  return ok;
}

bool CSkinModelFactory::BuildForEachCount(CForEachSkinCollection& collection) {
  const std::string countId = std::string(collection.GetName()) + ".count";
  CParamInfo info(DataModel::kReal, 0, INT_MAX, collection.GetCount(), countId.c_str());
  // The real-valued description's texts stay when it becomes an integer.
  info.SetType(DataModel::kInteger);
  auto* param = new TConstCountParam(
      &collection, [](Containers::IConstCount& c) { return int(c.GetCount()); },
      &collection.GetChangedEventProvider());
  param->GetInfoObject().CopyFrom(info);
  return m_model->AddConstParam(countId.c_str(), param, m_required, 1);
}

ISkinCollectionItemFactory* CSkinModelFactory::MakeItemFactory() {
  void* owner = nullptr;
  IParsedTemplate* content = m_parser->EndRecording(&owner);
  if (!content) return nullptr;
  ISkinModel& itemOwner = m_parent ? *m_parent : *m_model;
  auto* factory =
      new CSkinModelCollectionItemFactory(itemOwner, content, m_parser->CopyContext(m_importFlags), m_log);
  for (const auto& [name, type] : m_applicationActions) {
    if (type->GetFactory()) factory->AddActionFactory(name.c_str(), type->GetFactory()->Clone());
  }
  return factory;
}

bool CSkinModelFactory::EndCollection() {
  ISkinCollectionItemFactory* factory = MakeItemFactory();
  if (!factory) {
    m_currentCollection = nullptr;
    return true;
  }
  return AttachCollectionItemFactory(factory);
}

bool CSkinModelFactory::EndForEach() {
  ISkinCollectionItemFactory* factory = MakeItemFactory();
  if (!factory) {
    m_currentForEach = nullptr;
    return true;
  }
  return AttachForEachItemFactory(factory);
}

bool CSkinModelFactory::AttachCollectionItemFactory(ISkinCollectionItemFactory* itemFactory) {
  CSkinCollection* collection = m_currentCollection;
  m_currentCollection = nullptr;
  if (collection) {
    collection->SetItemFactory(itemFactory);
  } else {
    delete itemFactory;
  }
  return true;
}

bool CSkinModelFactory::AttachForEachItemFactory(ISkinCollectionItemFactory* itemFactory) {
  CForEachSkinCollection* collection = m_currentForEach;
  m_currentForEach = nullptr;
  if (collection) {
    collection->SetItemFactory(itemFactory);
  } else {
    delete itemFactory;
  }
  return true;
}

bool CSkinModelFactory::BeginItemModel(bool prototype) {
  const CNamedAttributes none;
  const bool ok = StartModel(none);
  m_prototypeBuild = prototype;
  return ok;
}

// ---- Link step

bool CSkinModelFactory::PreCompileCollections() {
  bool ok = true;
  if (!m_parent || m_prototypeBuild) {
    Info("Pre-Compiling Collections...");
    for (CSkinCollectionBase* collection : m_collectionsToCompile) ok = collection->BuildPrototype() && ok;
    ok = PreCompileScriptModel() && ok;
    if (!m_prototypeBuild) {
      for (CSkinCollectionBase* collection : m_collectionsToCompile) collection->DisconnectPrototype();
      for (CSkinCollectionBase* collection : m_collectionsToCompile) collection->RemovePrototype();
    }
  }
  m_collectionsToCompile.clear();
  return ok;
}

}  // namespace Wexel::AppEngine

// ---------------------------------------------------------------- exposed settings
// Inner settings of model objects shown as parameters of their own (*id*.enabled,
// *id*.reverse, *id*.refresh_time_ms), the PARAM_ANIMATOR element, and the built-in
// objects of the MODEL element.
namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

namespace {

bool Negated(const char* text) {
  return text && (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0);
}

}  // namespace

CParamInfo BooleanInfo(const std::string& name, double value, const char* texts) {
  return CParamInfo(DataModel::kBoolean, 0, 1, value, name.c_str(), nullptr, nullptr,
                    new DataModel::Objects::CEnumToText(texts, 0));
}

void RegisterBuilderTable(CSkinModelFactory& factory,
                          std::initializer_list<std::pair<const char*, FElementBuilder>> table) {
  for (const auto& [element, builder] : table) {
    factory.GetParser().RegisterBeginElementHandler(
        element,
        [&factory, builder = builder](const IConstNamedAttributes& a) { return builder(factory, a); });
  }
}

std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> items;
  if (!text) return items;
  std::string item;
  for (const char* p = text;; ++p) {
    if (*p == ';' || *p == '\0') {
      items.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item.push_back(*p);
    }
  }
  return items;
}

bool CSkinModelFactory::ReadSubObjectInfoAttributes(DataModel::IObjectInfo& info,
                                                    const IConstNamedAttributes& attributes,
                                                    const std::string& name) {
  return ReadObjectInfoAttributes(info, attributes, (name + ".").c_str());
}

bool CSkinModelFactory::ReadSubObjectRangeAttributes(CParamInfo& info,
                                                     const IConstNamedAttributes& attributes,
                                                     const std::string& name) {
  const bool ok = ReadSubObjectInfoAttributes(info, attributes, name);
  info.SetMax(RealOr(attributes.GetAttribute((name + ".max").c_str()), info.GetMax()));
  info.SetMin(RealOr(attributes.GetAttribute((name + ".min").c_str()), info.GetMin()));
  info.SetDefaultValue(RealOr(attributes.GetAttribute((name + ".default").c_str()), info.GetDefaultValue()));
  return ok;
}

bool CSkinModelFactory::ExposeEnabledParam(Core::IEnable& object, const IConstNamedAttributes& attributes,
                                           const char* prefix, const char* id) {
  const std::string name = std::string(prefix ? prefix : "") + "enabled";
  object.Enable(!Negated(attributes.GetAttribute(name.c_str())));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!IsRequired(subId.c_str())) return true;
  CParamInfo info = BooleanInfo(subId, object.IsEnabled() ? 1 : 0, "disabled;enabled");
  const bool ok = ReadSubObjectInfoAttributes(info, attributes, name);
  auto* setting = new TSetting<Core::IEnable, bool>(
      &object, [](Core::IEnable& o) { return o.IsEnabled(); }, [](Core::IEnable& o, bool v) { o.Enable(v); },
      &object.GetEnableEvents());
  setting->GetInfoObject().CopyFrom(info);
  return m_model->AddParam(subId.c_str(), setting, m_required, 1) && ok;
}

bool CSkinModelFactory::ExposeReverseParam(DataModel::IReverse& object,
                                           const IConstNamedAttributes& attributes, const char* prefix,
                                           const char* id) {
  const std::string name = std::string(prefix ? prefix : "") + "reverse";
  object.SetReverse(IsAffirmed(attributes.GetAttribute(name.c_str())));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!IsRequired(subId.c_str())) return true;
  CParamInfo info = BooleanInfo(subId, object.IsReverse() ? 1 : 0, "normal;reverse");
  const bool ok = ReadSubObjectInfoAttributes(info, attributes, name);
  auto* setting = new TSetting<DataModel::IReverse, bool>(
      &object, [](DataModel::IReverse& o) { return o.IsReverse(); },
      [](DataModel::IReverse& o, bool v) { o.SetReverse(v); }, &object.GetReverseChangedEvent());
  setting->GetInfoObject().CopyFrom(info);
  return m_model->AddParam(subId.c_str(), setting, m_required, 1) && ok;
}

bool CSkinModelFactory::ExposeRefreshTimeParam(Core::IRefreshTime& object,
                                               const IConstNamedAttributes& attributes,
                                               const char* attributeName, const char* id) {
  const std::string name = attributeName ? attributeName : "refresh_time_ms";
  const int before = object.GetRefreshTime();
  object.SetRefreshTime(IntOr(attributes.GetAttribute(name.c_str()), before));
  if (IsEmptyText(id)) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!IsRequired(subId.c_str())) return true;
  CParamInfo info(DataModel::kInteger, 0, 1000000, before, subId.c_str(), "ms");
  const bool ok = ReadSubObjectRangeAttributes(info, attributes, name);
  auto* setting = new TSetting<Core::IRefreshTime, int>(
      &object, [](Core::IRefreshTime& o) { return o.GetRefreshTime(); },
      [](Core::IRefreshTime& o, int v) { o.SetRefreshTime(v); });
  setting->GetInfoObject().CopyFrom(info);
  return m_model->AddParam(subId.c_str(), setting, m_required, 1) && ok;
}

bool CSkinModelFactory::StartParamAnimator(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  const char* paramId = attributes.GetAttribute("param_id");
  if (IsEmptyText(id) || IsEmptyText(paramId)) {
    Error("Cannot create parameter animator, id or param_id field is empty.");
    return false;
  }
  if (!IsRequired(id)) return true;
  auto* animation = new DataModel::Objects::CCaptureParamAnimation(m_model->GetTimerProvider());
  ReadObjectInfoAttributes(animation->GetInfoObject(), attributes, nullptr);
  if (const char* type = attributes.GetAttribute("type"); !IsEmptyText(type)) {
    const bool integer = std::strcmp(type, "integer") == 0 || std::strcmp(type, "enumeration") == 0;
    animation->SetTypeOverride(std::strcmp(type, "boolean") == 0
                                   ? DataModel::kBoolean
                                   : (integer ? DataModel::kInteger : DataModel::kReal));
  }
  if (!m_model->AddParam(id, animation, m_required, 1)) return false;
  ApplyPersistenceFlags(id, attributes);
  m_model->AddConnection(animation, 0);
  AddLinkCommand(new TConnectCommand<DataModel::Objects::CCaptureParamAnimation, ICaptureParam>(
      *m_lookup, animation, &DataModel::Objects::CCaptureParamAnimation::Connect, paramId));
  const bool refresh = ExposeRefreshTimeParam(*animation, attributes, nullptr, id);
  const bool enabled = ExposeEnabledParam(*animation, attributes, nullptr, id);
  const int duration = IntOr(attributes.GetAttribute("duration_ms"), -1);
  if (duration != -1) animation->SetDuration(duration);
  return refresh && enabled;
}

void CSkinModelFactory::AddModelBuiltIns() {
  if (m_parent) return;
  if (IsRequired("alive")) {
    auto* alive = new TSetting<ISkinModel, bool>(
        m_model, [](ISkinModel& m) { return m.IsEnabled(); }, [](ISkinModel& m, bool v) { m.Enable(v); },
        &m_model->GetEnableEvents());
    alive->GetInfoObject().CopyFrom(BooleanInfo("alive", 1, "asleep;alive"));
    m_model->AddParam("alive", alive, m_required, 1);
  }
  if (!m_guiCapture) return;
  IAppObjectsDictionary& objects = m_model->GetObjectsDictionary();
  for (const auto& [name, member] : {std::pair{"gui.BeginCapture", &Core::ICapture::BeginCapture},
                                     std::pair{"gui.EndCapture", &Core::ICapture::EndCapture}}) {
    if (!IsRequired(name) || objects.GetObject(name)) continue;
    auto* action =
        new DataModel::Objects::CAction(new Core::TCommand<Core::ICapture>(m_guiCapture, member), 1);
    m_model->AddAction(name, action, m_required, 1);
  }
  if (!IsRequired("gui.capturing") || objects.GetObject("gui.capturing")) return;
  auto* mux = new CoreUtilities::CEventProviderMux(m_guiCapture->GetBeginCaptureEvents(),
                                                   m_guiCapture->GetEndCaptureEvents());
  m_model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux));
  using TFlag = DataModel::TConstCaptureValueWrapper<const Core::IConstCapture, DataModel::IConstParamInfo,
                                                     CParamInfo, bool>;
  auto* capturing = new TFlag(
      m_guiCapture, [](const Core::IConstCapture& c) { return c.IsCapturing(); }, mux);
  capturing->GetInfoObject().CopyFrom(CParamInfo(DataModel::kBoolean, 0, 1, 0, "User Capture", nullptr,
                                                 "Reflects the state of GUI user capture"));
  m_model->AddConstParam("gui.capturing", capturing, m_required, 1);
}

}  // namespace Wexel::AppEngine

// ---------------------------------------------------------------- worker models
// The WORKER_MODEL element: a second model file loaded into a model that runs on a
// thread of its own, whose exposed objects the main model reaches through proxies.
namespace Wexel::AppEngine {

namespace {

// Starts the worker once the main model is built; keeps the worker without owning it.
class CWorkerModelPostBuildCommand : public Core::TIReturnCommand<bool> {
 public:
  explicit CWorkerModelPostBuildCommand(CWorkerSkinModel* worker) : m_worker(worker) {}
  bool Execute() override {
    if (m_worker) m_worker->Start();
    return true;
  }

 private:
  CWorkerSkinModel* m_worker;
};

// What the main skin refers to, and the worker's own name: a later worker's
// "imported_models" finds it by that name even when nothing else in the skin names it.
class CWorkerExposure : public virtual ISkinModelExposure {
 public:
  CWorkerExposure(ISkinModelExposure& required, const char* name)
      : m_required(required), m_name(name ? name : "") {}
  void Expose(const char* identifier) override { m_required.Expose(identifier); }
  bool IsExposed(const char* identifier) const override {
    return (identifier && !m_name.empty() && m_name == identifier) || m_required.IsExposed(identifier);
  }
  void ExposeTo(ISkinModelExposure& target, const char* fromPrefix, const char* toPrefix) const override {
    m_required.ExposeTo(target, fromPrefix, toPrefix);
  }

 private:
  ISkinModelExposure& m_required;
  std::string m_name;
};

std::vector<std::string> SplitNames(const char* text) {
  std::vector<std::string> names;
  std::string name;
  for (const char* p = text ? text : "";; ++p) {
    if (*p == ';' || *p == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*p == '\0') break;
      continue;
    }
    name.push_back(*p);
  }
  return names;
}

std::string SameFile(const char* path) {
  std::error_code ignored;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path ? path : "", ignored);
  return canonical.empty() ? std::string(path ? path : "") : canonical.string();
}

}  // namespace

bool CSkinModelFactory::LoadWorkerModel(CWorkerSkinModel& worker, const char* path,
                                        const Containers::IConstNamedAttributes& attributes) {
  // A worker that loads itself, directly or through others, would start a thread and a
  // parse for every level until the process ends.
  std::vector<std::string> enclosing = m_workerFiles;
  enclosing.push_back(SameFile(m_parser->GetCurrentFile()));
  const std::string file = SameFile(path);
  if (std::find(enclosing.begin(), enclosing.end(), file) != enclosing.end()) {
    Error("cannot create worker model, " + std::string(path) + " loads itself");
    return false;
  }
  if (enclosing.size() > kMaxWorkerDepth) {
    Error("cannot create worker model, " + std::string(path) + " nests more than " +
          std::to_string(kMaxWorkerDepth) + " worker models");
    return false;
  }
  CSkinParser parser(m_log);
  CSkinModelFactory factory(m_log, &parser, &worker.GetModel(), nullptr);
  factory.m_workerFiles = std::move(enclosing);
  factory.SetEnableAtEnd(false);
  bool ok = factory.PreParse(path);
  if (ok) {
    for (const std::string& name : SplitNames(attributes.GetAttribute("imported_models"))) {
      ISkinModel* imported = FindObjectOrReport<ISkinModel>(*m_lookup, name.c_str(), true);
      if (!imported ||
          !ExposeModel(worker.GetModel(), *imported, &worker.GetModel().GetReferencedIdentifiers())) {
        ok = false;
        break;
      }
    }
  }
  // A pre-parse that failed runs again in the build and reports the fatal error there.
  return (ok || !factory.IsPreParsed()) && factory.Parse(path, true) && ok;
}

bool CSkinModelFactory::StartWorkerModel(const Containers::IConstNamedAttributes& attributes) {
  std::unique_ptr<char[]> path(m_parser->GetPathAttribute(attributes, "src"));
  if (!path || !*path.get()) {
    Error("cannot create worker model, src field is empty");
    return false;
  }
  auto worker = std::make_unique<CWorkerSkinModel>();
  worker->StartThread(-1.0f);
  worker->GetModel().SetMessageLog(m_log);
  const bool loaded = LoadWorkerModel(*worker, path.get(), attributes);
  worker->GetModel().SetMessageLog(nullptr);
  if (!loaded) return true;  // the worker goes, its thread stopped; the messages say why
  if (const char* id = attributes.GetAttribute("id")) worker->GetModel().SetName(id);
  CWorkerSkinModel* kept = worker.release();
  m_model->AddDisconnectable(kept, 1);
  // Once the main model holds the worker it stays, even when its objects do not come.
  CWorkerExposure exposure(*m_required, kept->GetModel().GetName());
  ExposeModel(*m_model, kept->GetModel(), &exposure);
  AddPostBuildCommand(new CWorkerModelPostBuildCommand(kept));
  return true;
}

}  // namespace Wexel::AppEngine

// ---------------------------------------------------------------- built-in actions
// The built-in action types every model factory knows.
namespace Wexel::AppEngine {

void CSkinModelFactory::RegisterModelActionFactories() {
  RegisterBuiltInActionFactory("PCAnalyze", new ModelActions::CPCAnalyzeActionFactory(), true);
  RegisterBuiltInActionFactory("PCSynthesize", new ModelActions::CPCSynthesizeActionFactory(), true);
  RegisterBuiltInActionFactory("PCProject", new ModelActions::CPCProjectActionFactory(), true);
  RegisterBuiltInActionFactory("ScanDirectory", new ModelActions::CScanDirectoryActionFactory(), true);
  RegisterBuiltInActionFactory("Sequence", new ModelActions::CSequenceActionFactory(), true);
}

}  // namespace Wexel::AppEngine
