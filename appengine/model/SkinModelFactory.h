// The element handler of a skin load's model pass: registers one builder per model
// element in a skin parser, pre-parses a file into the identifiers it refers to, builds
// the objects that are referred to into a skin model, and links them once the whole
// file is read. The element families, the attribute readers, the exposed settings, the
// collections and the action types live in collaborators of their own; the factory
// holds the pass's state and offers their services to the element builders.
#pragma once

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
#include "appengine/model/ModelActionTypes.h"
#include "appengine/model/SkinModelCollections.h"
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
  void ReportInfo(const char* text) const { Info(text); }
  void AddIdentifierList(const char* text, ISkinModelExposure* table = nullptr);
  void RequireAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
  void MarkPersistent(const char* id) { m_persistent.Expose(id); }
  void ApplyPersistenceFlags(const char* id, const Containers::IConstNamedAttributes& attributes);
  // Requires every identifier a parsed formula names; null (the text did not parse)
  // logs id + ": cannot create object (invalid formula)" and fails.
  template <class I>
  bool CollectFormulaIdentifiers(const char* id, const Math::TIParametrizedFunction<I>* formula);
  void AddLinkCommand(BoolCommand* command);
  // Run first at the link step (a FOREACH's sources), and once the objects are stored
  // (the collections' initial counts; not in a prototype build).
  void AddPreLinkCommand(BoolCommand* command) { m_preLinkCommands.emplace_back(command); }
  void AddCollectionCountCommand(Core::ICommand* command) { m_collectionCountCommands.emplace_back(command); }
  // The script engine's pre-compile step over the objects scripts may see (a model
  // without parent only).
  bool PreCompileScriptModel();
  bool IsRequired(const char* id) const { return m_required->IsExposed(id); }
  bool IsPreParsed() const noexcept { return m_preParsed; }

  // The readers of the common attributes (ModelAttributes); prefix may be null.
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
  // required, register a parameter over the setting under that name (ModelSettings).
  bool ExposeEnabledParam(Core::IEnable& object, const Containers::IConstNamedAttributes& attributes,
                          const char* prefix, const char* id);
  bool ExposeReverseParam(DataModel::IReverse& object, const Containers::IConstNamedAttributes& attributes,
                          const char* prefix, const char* id);
  bool ExposeRefreshTimeParam(Core::IRefreshTime& object, const Containers::IConstNamedAttributes& attributes,
                              const char* name, const char* id);
  // Collections: see CSkinModelCollections.
  static int ReadImportFlags(const Containers::IConstNamedAttributes& attributes);
  int GetImportFlags() const noexcept { return m_collections.GetImportFlags(); }
  bool AttachCollectionItemFactory(ISkinCollectionItemFactory* itemFactory);
  bool AttachForEachItemFactory(ISkinCollectionItemFactory* itemFactory);
  // Begins an item's model as a MODEL element without attributes would.
  bool BeginItemModel(bool prototype);
  void SetMaxCollectionCount(int count) noexcept;

  // The files of the worker models that enclose this one, outermost first: a worker that
  // names one of them is refused.
  const std::vector<std::string>& GetEnclosingWorkerFiles() const noexcept { return m_workerFiles; }
  void SetEnclosingWorkerFiles(std::vector<std::string> files) { m_workerFiles = std::move(files); }
  // The worker models the whole skin has started: shared with the factories of its workers and
  // collection items, so that a skin starts at most kMaxSkinWorkers threads however it nests them.
  static constexpr int kMaxSkinWorkers = 8;
  const std::shared_ptr<int>& GetSkinWorkerCount() const noexcept { return m_skinWorkers; }
  void ShareSkinWorkerCount(std::shared_ptr<int> count) {
    if (count) m_skinWorkers = std::move(count);
  }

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
  void Info(const char* text) const;
  void Error(const std::string& text) const;
  void Warning(const std::string& text) const;
  bool RunCommands(std::vector<std::unique_ptr<BoolCommand>>& commands);
  // The MODEL element of the build.
  bool StartModel(const Containers::IConstNamedAttributes& attributes);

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
  CModelActionTypes m_actionTypes;
  bool m_enableAtEnd = true;
  std::vector<std::string> m_workerFiles;
  std::shared_ptr<int> m_skinWorkers = std::make_shared<int>(0);
  bool m_prototypeBuild = false;
  std::map<std::string, int> m_scriptSections;
  Core::ICapture* m_guiCapture = nullptr;
  CSkinModelCollections m_collections;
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
