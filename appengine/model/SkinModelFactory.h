// The element handler of a skin load's model pass: registers one builder per model
// element in a skin parser, pre-parses a file into the identifiers it refers to, builds
// the objects that are referred to into a skin model, and links them once the whole
// file is read.
#pragma once

#include <boost/unordered_map.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/AppModelConnect.h"
#include "appengine/document/ModelState.h"
#include "appengine/document/SkinCollection.h"
#include "appengine/document/SkinModel.h"
#include "appengine/document/SkinParser.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ParamDataToText.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/StringInfo.h"
#include "math/ParametrizedFunction.h"

namespace Wexel::AppEngine {

class CWorkerSkinModel;

// How an application adds to a model build.
class ICustomAppModel {
 public:
  // False (and an owned factory destroyed) when the name is taken.
  virtual bool RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) = 0;
  // Reaches the parser at the next pass.
  virtual void SetVariable(const char* name, const char* text) = 0;
  virtual ~ICustomAppModel() = default;
};

// Used on the loading thread only; takes no lock. Owns the commands queued during a
// pass; the objects it builds belong to the model.
class CSkinModelFactory : public virtual ICustomAppModel, public virtual ISkinModelBuildContext {
 public:
  using BoolCommand = Core::TIReturnCommand<bool>;

  // parent may be null; none is owned.
  CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model, ISkinModel* parent);
  CSkinModelFactory(const CSkinModelFactory&) = delete;
  CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;
  ~CSkinModelFactory() override;

  virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);
  // The factory that models built without parent are given (none until the scripting
  // layer, which lives above this one, installs the plug-in's own).
  static void SetDefaultScriptEngineFactory(IAppScriptEngineFactory* factory) noexcept;
  static IAppScriptEngineFactory* GetDefaultScriptEngineFactory() noexcept;

  bool RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) override;
  void SetVariable(const char* name, const char* text) override;
  bool RegisterBuiltInActionFactory(const char* name, ICustomActionFactory* factory, bool owned);
  bool UnregisterActionFactory(const char* name);
  // The application's entry first, then the built-in one; null for neither.
  CCustomActionType* FindActionType(const char* name) const;
  // The application's action types with a factory, for the builders of nested content.
  void ForEachApplicationAction(const std::function<void(const char*, ICustomActionFactory&)>& visit) const;

  void SetParentModel(ISkinModel* parent);
  bool PreParse(const char* path);
  bool Parse(const char* path, bool preParseFirst);
  void RegisterPreParseHandlers();
  void RegisterBuildHandlers();
  void PassVariablesToParser();
  bool LinkAndBuild();
  void Reset();

  // Services of the element builders.
  void AddIdentifierList(const char* text, ISkinModelExposure* table = nullptr);
  void RequireAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
  void MarkPersistent(const char* id) { m_persistent.Expose(id); }
  void ApplyPersistenceFlags(const char* id, const Containers::IConstNamedAttributes& attributes);
  // Requires every identifier a parsed formula names; null (the text did not parse)
  // logs id + ": cannot create object (invalid formula)" and fails.
  template <class I>
  bool CollectFormulaIdentifiers(const char* id, const Math::TIParametrizedFunction<I>* formula);
  void AddLinkCommand(BoolCommand* command);
  bool IsRequired(const char* id) const { return m_required->IsExposed(id); }
  bool IsPreParsed() const noexcept { return m_preParsed; }

  // The readers of the common attributes; prefix may be null.
  bool ReadObjectInfoAttributes(DataModel::IObjectInfo& info,
                                const Containers::IConstNamedAttributes& attributes, const char* prefix);
  bool ReadParamDescription(DataModel::Objects::CParamInfo& info,
                            const Containers::IConstNamedAttributes& attributes, const char* prefix);
  bool ReadValueFormat(DataModel::Objects::CParamValueToText& format,
                       const Containers::IConstNamedAttributes& attributes, const char* prefix);
  // ReadObjectInfoAttributes with the sub-object name and a dot as prefix; the range
  // form then reads name.max, name.min and name.default.
  bool ReadSubObjectInfoAttributes(DataModel::IObjectInfo& info,
                                   const Containers::IConstNamedAttributes& attributes,
                                   const std::string& name);
  bool ReadSubObjectRangeAttributes(DataModel::Objects::CParamInfo& info,
                                    const Containers::IConstNamedAttributes& attributes,
                                    const std::string& name);
  // Apply the attribute to the object and, when id + "." + the attribute name is
  // required, register a parameter over the setting under that name.
  bool ExposeEnabledParam(Core::IEnable& object, const Containers::IConstNamedAttributes& attributes,
                          const char* prefix, const char* id);
  bool ExposeReverseParam(DataModel::IReverse& object, const Containers::IConstNamedAttributes& attributes,
                          const char* prefix, const char* id);
  bool ExposeRefreshTimeParam(Core::IRefreshTime& object, const Containers::IConstNamedAttributes& attributes,
                              const char* name, const char* id);
  // Collections. What the item parsers inherit from the skin's parser, per element:
  // 1 location always, 2 variables unless "import_variables" is "false" or "0",
  // 4 templates and 8 defines when "import_templates" / "import_defines" affirm it.
  static int ReadImportFlags(const Containers::IConstNamedAttributes& attributes);
  int GetImportFlags() const noexcept { return m_importFlags; }
  // Hands the item factory to the open COLLECTION (or FOREACH), or destroys it when
  // none is open; true.
  bool AttachCollectionItemFactory(ISkinCollectionItemFactory* itemFactory);
  bool AttachForEachItemFactory(ISkinCollectionItemFactory* itemFactory);
  // Begins an item's model as a MODEL element without attributes would.
  bool BeginItemModel(bool prototype);
  // The most items one collection builds, and the most pre-parse passes of its content.
  // Each collection's cap, and for a skin's own factory the items of the whole skin.
  void SetMaxCollectionCount(int count) noexcept;

  // The GUI's user-capture object for the MODEL element's "gui." objects (not owned).
  void SetGuiCaptureContext(Core::ICapture* capture) noexcept { m_guiCapture = capture; }

  // ISkinModelBuildContext.
  ISkinModel* GetSkinModel() override { return m_model; }
  ISkinModelExposure& GetReferencedIdentifiers() override { return *m_required; }
  Core::IMessageLog* GetMessageLog() override { return m_log; }
  void AddPostBuildCommand(BoolCommand* command) override;
  bool ReadCommonActionAttributes(const Containers::IConstNamedAttributes& attributes,
                                  DataModel::Objects::CAction& action) override;

  ISkinModelExposure& GetRequiredObjects() { return *m_required; }
  ISkinModelExposure* GetExposedObjects() { return m_exposed; }
  CSkinModelExposure& GetPersistentObjects() { return m_persistent; }
  const Containers::CNamedAttributes& GetVariables() const noexcept { return m_variables; }
  void SetPendingState(CModelState* state) noexcept { m_pendingState = state; }
  void SetEnableAtEnd(bool enable) noexcept { m_enableAtEnd = enable; }
  CSkinParser& GetParser() const noexcept { return *m_parser; }
  // Where deferred commands look identifiers up: the parent model's objects when there
  // is a parent model.
  IAppObjectsDictionary& GetLookup() const noexcept { return *m_lookup; }
  ISkinModel* GetParentModel() const noexcept { return m_parent; }
  bool IsPrototypeBuild() const noexcept { return m_prototypeBuild; }
  Core::ICapture* GetGuiCapture() const noexcept { return m_guiCapture; }
  // The parent model's script engine, or the own model's (created on first use).
  IAppScriptEngine* GetScriptEngine();
  // Counts the inline script sections of one source: 1 for the first.
  int NextScriptSection(const std::string& source) { return ++m_scriptSections[source]; }
  void ReportError(const std::string& text) const { Error(text); }
  void ReportWarning(const std::string& text) const { Warning(text); }
  // The attribute texts of a text converter: p + "content", then the value format.
  bool ReadTextFormat(DataModel::Objects::CParamDataToText& converter,
                      const Containers::IConstNamedAttributes& attributes, const char* prefix);
  // Object attributes with the prefix, then "default" (never prefixed).
  bool ReadStringDescription(DataModel::Objects::CStringInfo& info,
                             const Containers::IConstNamedAttributes& attributes, const char* prefix);

 private:
  using ActionTypes = boost::unordered_map<std::string, std::unique_ptr<CCustomActionType>>;
  bool AddActionType(ActionTypes& map, const char* name, ICustomActionFactory* factory, bool owned);
  void Info(const char* text) const;
  void Error(const std::string& text) const;
  void Warning(const std::string& text) const;
  bool RunCommands(std::vector<std::unique_ptr<BoolCommand>>& commands);
  void RegisterLinkPreParse(const char* element, bool multiple, const char* from, const char* to,
                            const char* what);

  // Pre-parse handlers.
  bool PreParseModel(const Containers::IConstNamedAttributes& attributes);
  bool PreParseObjectFlags(const Containers::IConstNamedAttributes& attributes);
  bool PreParseLists(const Containers::IConstNamedAttributes& attributes, const char* first,
                     const char* second, bool exposeToo);
  bool PreParseFormulaParam(const Containers::IConstNamedAttributes& attributes);
  // Builders.
  bool StartModel(const Containers::IConstNamedAttributes& attributes);
  bool StartParam(const Containers::IConstNamedAttributes& attributes);
  bool StartFormulaParam(const Containers::IConstNamedAttributes& attributes);
  bool StartParamAnimator(const Containers::IConstNamedAttributes& attributes);
  void AddModelBuiltIns();
  bool StartPersistentParams(const Containers::IConstNamedAttributes& attributes);
  bool StartExposedObjects(const Containers::IConstNamedAttributes& attributes);
  // The built-in model actions.
  void RegisterModelActionFactories();
  // The WORKER_MODEL element.
  bool StartWorkerModel(const Containers::IConstNamedAttributes& attributes);
  bool LoadWorkerModel(CWorkerSkinModel& worker, const char* path,
                       const Containers::IConstNamedAttributes& attributes);
  // Collections.
  void RegisterCollectionHandlers(bool preParse);
  bool PreParseStartCollection(const Containers::IConstNamedAttributes& attributes);
  bool PreParseEndCollection();
  bool PreParseEndForEach();
  // The recorded element's attributes, when owner is the recording's.
  std::unique_ptr<Containers::CNamedAttributes> TakeRecordedCollection(void* owner);
  bool StartCollection(const Containers::IConstNamedAttributes& attributes);
  bool StartForEach(const Containers::IConstNamedAttributes& attributes);
  bool EndCollection();
  bool EndForEach();
  bool BuildCollectionCount(CSkinCollection& collection, const Containers::IConstNamedAttributes& attributes,
                            int initial);
  bool BuildForEachCount(CForEachSkinCollection& collection);
  ISkinCollectionItemFactory* MakeItemFactory();
  bool PreCompileCollections();
  CSkinItemBudget* ItemBudget() const;
  // Charges one pre-parse pass over a collection's content; false once the skin's are spent.
  bool TakePreParsePass(const std::string& id, int asked);
  // The script engine's pre-compile step over the objects scripts may see.
  bool PreCompileScriptModel();

  Core::IMessageLog* m_log;
  CSkinParser* m_parser;
  ISkinModel* m_model;
  ISkinModel* m_parent = nullptr;
  CModelState* m_pendingState = nullptr;
  std::vector<std::unique_ptr<BoolCommand>> m_preLinkCommands;
  std::vector<std::unique_ptr<Core::ICommand>> m_collectionCountCommands;
  std::vector<std::unique_ptr<BoolCommand>> m_linkCommands;
  std::vector<std::unique_ptr<BoolCommand>> m_postBuildCommands;
  CSkinModelExposure m_persistent;
  IAppObjectsDictionary* m_lookup = nullptr;
  ISkinModelExposure* m_required = nullptr;
  ISkinModelExposure* m_exposed = nullptr;
  bool m_preParsed = false;
  Containers::CNamedAttributes m_variables;
  ActionTypes m_applicationActions;
  ActionTypes m_builtInActions;
  bool m_enableAtEnd = true;
  // The attributes of the COLLECTION or FOREACH the pre-parse is recording.
  std::unique_ptr<Containers::CNamedAttributes> m_recordedCollection;
  // The files of the worker models that enclose this one, outermost first: a worker that
  // names one of them, or nests deeper than kMaxWorkerDepth, is refused.
  std::vector<std::string> m_workerFiles;
  static constexpr std::size_t kMaxWorkerDepth = 16;
  bool m_prototypeBuild = false;
  std::map<std::string, int> m_scriptSections;
  Core::ICapture* m_guiCapture = nullptr;
  CSkinCollection* m_currentCollection = nullptr;
  CForEachSkinCollection* m_currentForEach = nullptr;
  int m_importFlags = CSkinParserContext::kCopyLocation;
  std::vector<CSkinCollectionBase*> m_collectionsToCompile;
  int m_maxCollectionCount = CSkinCollectionBase::kDefaultMaxItemCount;
  // Passes the pre-parse made over collection contents, however deep they nest.
  int m_preParsePasses = 0;
};

template <class I>
bool CSkinModelFactory::CollectFormulaIdentifiers(const char* id,
                                                  const Math::TIParametrizedFunction<I>* formula) {
  if (!formula) {
    Error(std::string(id ? id : "") + ": cannot create object (invalid formula)");
    return false;
  }
  for (auto* names : {formula->CreateParametersIterator(), formula->CreateFunctionsIterator(),
                      formula->CreateBinaryFunctionsIterator()}) {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(names);
    if (!it) continue;
    for (it->First(); !it->IsDone(); it->Next()) m_required->Expose(it->Current());
  }
  return true;
}

// "%f" of the largest finite double and "%llu" of 2^53, written without the locale.
std::string ParamMaxText();
std::string ParamMaxIntText();

}  // namespace Wexel::AppEngine
