// Reads WEXML skin markup (files or texts) with the skins' XML reader, runs the
// preprocessor over each element and hands the result to the element handlers that
// the loaders register by element name. Also the services those handlers use while
// they run: current file, line and element, path and number attributes, variables,
// content recording and the preprocessing context.
//
// A parse never changes the process locale (a plug-in shares it with its host): every
// number is read and written independently of it. External DTDs and entities are never
// read: a skin is outside input.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "appengine/document/AppScriptEngine.h"
#include "appengine/document/ParserElementHandler.h"
#include "appengine/document/SkinParserContext.h"
#include "core/Command.h"
#include "core/NumberText.h"

namespace Wexel::Math {
class IConstant;
}  // namespace Wexel::Math

namespace Wexel::AppEngine {

class CParsedTemplateRootNodeInstance;

struct CSkinXmlEvents;

class CSkinParser : public virtual IParserElementHandler {
 public:
  using BeginHandler = Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>;
  using EndHandler = Core::TIReturnCommand<bool>;

  // Limits that keep a hostile or broken skin from running away.
  static constexpr int kMaxTemplateInstances = 128;
  static constexpr int kDefaultMaxRepeatCount = 10000;
  static constexpr int kMaxIncludeDepth = 64;
  // Nested template plays, REPEAT passes and definition expansions: each level costs
  // stack, so a skin cannot nest them without bound.
  static constexpr int kMaxExpansionDepth = 512;
  // Elements nested in one document: the read ends at the first deeper one, since the XML
  // reader's work for each start tag grows with the depth. Above the depths that repeats
  // and the widget pass refuse by themselves, so that their own messages come first.
  static constexpr int kMaxDocumentDepth = 1024;
  // Elements one parse may go through before templates, repeats and includes stop
  // expanding: nesting them multiplies, so a small skin could otherwise expand without
  // practical end.
  static constexpr long kDefaultMaxElementCount = 2000000;
  static constexpr unsigned kEntityExpansionLimit = 1000;
  // The largest skin file (main or included) that is read.
  static constexpr std::size_t kMaxSkinFileBytes = std::size_t(32) << 20;

  explicit CSkinParser(Core::IMessageLog* log);
  CSkinParser(const CSkinParser&) = delete;
  CSkinParser& operator=(const CSkinParser&) = delete;
  ~CSkinParser() override;

  // Runs the registered handler of name; handled tells whether there was one.
  virtual bool HandleBeginElement(const char* name, const Containers::IConstNamedAttributes& attributes,
                                  bool* handled);
  virtual bool HandleEndElement(const char* name, bool* handled);

  // Handler tables; the parser owns the commands. Registering a name again replaces
  // its handler; a null name destroys the command and returns false.
  bool RegisterBeginElementHandler(const char* name, BeginHandler* command);
  bool RegisterEndElementHandler(const char* name, EndHandler* command);
  bool RegisterBeginElementHandler(const char* name,
                                   std::function<bool(const Containers::IConstNamedAttributes&)> function);
  bool RegisterEndElementHandler(const char* name, std::function<bool()> function);
  template <class T>
  bool RegisterBeginElementHandler(const char* name, T* object,
                                   bool (T::*member)(const Containers::IConstNamedAttributes&)) {
    return RegisterBeginElementHandler(
        name, new Core::TArgReturnCommand<T, bool, const Containers::IConstNamedAttributes&>(object, member));
  }
  template <class T>
  bool RegisterEndElementHandler(const char* name, T* object, bool (T::*member)()) {
    return RegisterEndElementHandler(name, new Core::TReturnCommand<T, bool>(object, member));
  }
  void ClearElementHandlers();
  // Clears the tables and registers the built-in preprocessing elements again.
  void ResetElementHandlers();
  void RegisterBuiltInElements();

  void SetRootElementName(const char* name) { m_rootName = name; }
  void SetBaseDirectory(const char* folder);
  // Folders besides the skin's own from which INCLUDE may read (the product's skin
  // folders). An included file elsewhere, also through a link, is refused.
  void SetIncludeFolders(const std::vector<std::string>& folders);
  const char* GetBaseDirectory() const noexcept { return m_context.m_baseFolder.CStr(); }
  void SetVariable(const char* name, const char* value) { m_context.m_variables.SetAttribute(name, value); }
  const char* GetVariable(const char* name) const { return m_context.m_variables.GetAttribute(name); }
  // The factory of the engine that runs build-time scripts; null (the default) refuses
  // them. Not owned.
  void SetScriptEngineFactory(IAppScriptEngineFactory* factory) noexcept { m_scriptFactory = factory; }
  // The largest count (or list length) a REPEAT may have.
  void SetMaxRepeatCount(int count) noexcept { m_maxRepeatCount = count; }
  void SetMaxElementCount(long count) noexcept { m_maxElementCount = count; }
  // The longest text one variable expansion may make, and the work all of a parse's
  // expansions may take together.
  void SetExpansionLimits(std::size_t maxTextBytes, std::size_t workLimit) noexcept {
    m_expansionBudget.maxTextBytes = maxTextBytes;
    m_expansionBudget.workLimit = workLimit;
  }
  CExpansionBudget* GetExpansionBudget() override { return &m_expansionBudget; }

  bool ParseFile(const char* path);
  bool ParseString(const char* markup);
  // Reads one more document inside the running parse (includes).
  bool ParseFileContent(const char* path);
  bool ParseStringContent(const char* markup);

  const char* GetCurrentFile() const noexcept { return m_context.m_currentFile.CStr(); }
  int GetCurrentLine() const;
  const char* GetCurrentElementName() const noexcept { return m_currentElement.CStr(); }
  // True for an existing path that is not a folder; answers are kept for the parser's life.
  bool FileExists(const char* path);
  // path when it names a file, else a file of its folder whose name differs only in
  // case, else "".
  Core::CCharString FindSkinFile(const char* path);
  // Whether path, links resolved, lies in the skin's folders: its own, the include folders
  // and those of the parse its context came from; always while there are none.
  bool IsInsideSkinFolders(const char* path) const;
  // The error for a path outside them, naming what is not read ("file", "picture"); a warning
  // where only the element that named it fails (a worker model).
  void ReportOutsideSkinFolders(const char* path, const char* what, int type = Core::kMessageError) const;

  // New[] texts (the caller frees them) or null; see the preprocessor's path rules.
  [[nodiscard]] char* GetPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                       const char* nameSuffix = nullptr, const char* fileSuffix = nullptr);
  [[nodiscard]] char* GetPathAttributeFromParts(const Containers::IConstNamedAttributes& attributes,
                                                const std::vector<const char*>& parts);
  [[nodiscard]] char* GetPathAttributeWithSuffixes(const Containers::IConstNamedAttributes& attributes,
                                                   const std::vector<const char*>& parts,
                                                   const std::vector<const char*>& suffixes);
  // A number or a constant formula; a missing or empty attribute leaves value as it is.
  bool GetFormulaDoubleAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                 double* value);
  bool GetFormulaIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                              int* value);
  // out receives a new[] text with "$name$" references replaced: parameters of the open
  // template and REPEAT instances first, then the skin variables.
  void ReplaceVariables(const char* text, char** out);

  // A new context (the caller owns it) holding what flags name (CSkinParserContext::ECopyFlags).
  CSkinParserContext* CopyContext(int flags) const;
  void SetContext(const CSkinParserContext& context);

  // Plays recorded content through the preprocessor into the handlers, the parameters
  // (may be null) standing for the content's "$name$" references; inside a running
  // parse or outside one (the items of a collection). True when every handler succeeded.
  bool PlayContent(IParsedTemplate& content, const Containers::IConstNamedAttributes* parameters);

  // Records the elements that follow instead of dispatching them, until EndRecording.
  void BeginRecording(void* owner);
  // The recorded tree (the caller owns it), or null when nothing was recording.
  IParsedTemplate* EndRecording(void** owner);

  // The preprocessor: every start and end tag goes through these.
  bool BeginElement(const char* name, const Containers::IConstNamedAttributes& attributes) override;
  bool EndElement(const char* name) override;

 protected:
  void LogMessage(int type, const Core::CCharString& text) const;

 private:
  struct CRepeatState {
    int count = 0;
    int start = 0;
    Core::CCharString indexList;
    Core::CCharString indexName;
    bool recording = false;
  };
  struct CRecording {
    std::unique_ptr<CTemplateParser> recorder;
    void* owner = nullptr;
    int depth = 0;
  };
  class CVariableResolver;
  // Thrown out of the reader's callbacks to end the document's read.
  struct CReadEnded {};

  void BeginParse();
  void EndParse();
  void DiscardParseState();
  void SetCurrentFile(const char* path);
  // The include folders, those of the context and own (when not empty).
  void SetIncludeRoots(const std::string& own);
  bool ReadSkinFile(const char* path);
  // One document through the XML reader (loaded at the first); systemId names it in messages.
  bool ReadDocument(const char* bytes, std::size_t size, const char16_t* systemId);
  // The reader's events (SkinXmlReader.h).
  static void OnStartElement(void* parser, const char16_t* name, std::size_t count,
                             const char16_t* const* names, const char16_t* const* values, int line);
  static void OnEndElement(void* parser, const char16_t* name, int line);
  static void OnReaderMessage(void* parser, int kind, const char16_t* text, int line);
  // Refuses every external entity: it reads as empty, with an error.
  static void OnExternalEntity(void* parser, const char16_t* systemId, int line);
  Core::CCharString MessageFileName() const;
  void LogLineError(const char* text);
  // Parses a formula against the load's work budget; null when it fails. quiet is set
  // when the failure was already told (the same text failed before, or the work is spent).
  std::unique_ptr<Math::IConstant> ParseFormula(const char* text, bool& quiet);
  // False (told once) when the load's work or elements are spent.
  bool ChargeRepeatPass();

  // Pipelines, each step in its own function (SkinPreprocessor.cpp).
  bool BeginPipeline(const char* name, const Containers::IConstNamedAttributes& attributes);
  bool EndPipeline(const char* name);
  bool IsExpanding(const char* name) const;
  bool IsNestedTooDeeply() const noexcept { return m_expanding.size() >= std::size_t(kMaxExpansionDepth); }
  void LogNestedTooDeeply(const char* name) const;
  // True (with an error the first time) once the parse has gone through too many elements.
  bool IsOverElementBudget();
  // Logs, with the file and line, an expansion the budget refused since the last call.
  void ReportRefusedExpansion(const char* name);
  void RemoveScope(const IParsedTemplateInstance* instance);
  IAppScriptEngine* BuildTimeScriptEngine();
  bool BeginDefineChild(const char* name, const Containers::IConstNamedAttributes& attributes);
  bool TestRoot(const char* name, const Containers::IConstNamedAttributes& attributes);
  bool ExpandDefinedElement(const char* name, Containers::CNamedAttributes& attributes);
  bool InstantiateTemplate(const char* name, IParsedTemplate& parsedTemplate,
                           const Containers::IConstNamedAttributes& attributes);
  bool EndDefinedElement(const char* name);
  bool EndTemplateInstance();
  bool DispatchEnd(const char* name);
  void ReplaceAttributeVariables(Containers::INamedAttributes& attributes);
  void RemoveLocalVariables();
  void PlayRepeatPass(IParsedTemplate& body, const char* indexName, const char* value);
  void StartBuildTimeScripts(const Containers::IConstNamedAttributes& attributes);

  // Built-in elements.
  bool OnInclude(const Containers::IConstNamedAttributes& attributes);
  bool OnIncludeOnce(const Containers::IConstNamedAttributes& attributes);
  bool IncludeFile(const char* element, const char* path,
                   const Containers::IConstNamedAttributes& attributes);
  bool OnDefineBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnDefineEnd();
  bool OnUndefineBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnUndefineEnd();
  bool OnTemplateBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnTemplateEnd();
  bool OnVariable(const Containers::IConstNamedAttributes& attributes);
  bool OnLocalVariable(const Containers::IConstNamedAttributes& attributes);
  bool OnRepeatBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnRepeatEnd();
  bool OnNothing() { return true; }
  void SetBuiltInVariables();

  Core::IMessageLog* m_log;
  CSkinParserContext m_context;
  Serialization::TKeyMap<bool> m_fileExists;
  Serialization::TKeyMap<std::unique_ptr<BeginHandler>> m_beginHandlers;
  Serialization::TKeyMap<std::unique_ptr<EndHandler>> m_endHandlers;
  bool m_success = true;
  Core::CCharString m_currentElement;
  Core::CCharString m_rootName;
  bool m_rootSeen = false;
  CTemplateParser m_repeatRecorder;
  CRepeatState m_repeat;
  CRecording m_recording;
  bool m_inDefine = false;
  bool m_inUndefine = false;
  bool m_inTemplate = false;
  // The line of the reader's event being handled; 0 outside a document.
  int m_currentLine = 0;
  std::set<Core::CCharString> m_includedOnce;
  struct COpenInstance {
    Core::CCharString name;
    std::unique_ptr<IParsedTemplateInstance> instance;  // null when the template was refused
  };
  std::vector<COpenInstance> m_openInstances;
  std::vector<CParsedTemplateRootNodeInstance*> m_parameterScopes;  // null entries are barriers
  std::vector<std::pair<int, Core::CCharString>> m_localVariables;
  int m_depth = 0;
  // Depths at which the root test refused an element: its end is not dispatched either.
  std::vector<int> m_refusedAt;
  // Definition names being expanded (an empty entry starts each playback) and files
  // being read, to refuse cycles.
  std::vector<Core::CCharString> m_expanding;
  std::vector<Core::CCharString> m_openFiles;
  int m_readDepth = 0;
  // Elements open in the document being read.
  int m_documentDepth = 0;
  // Resolved: the folders given to SetIncludeFolders, and for one parse those and the
  // skin's own folder (its file's, or the base folder of a skin given as text); none: no check.
  std::vector<std::string> m_includeFolders;
  std::vector<std::string> m_includeRoots;
  bool m_rootRead = false;
  int m_maxRepeatCount = kDefaultMaxRepeatCount;
  long m_maxElementCount = kDefaultMaxElementCount;
  long m_elementCount = 0;
  bool m_budgetReported = false;
  CExpansionBudget m_expansionBudget;
  bool m_workSpentReported = false;
  // The formula texts that failed in this load, with their places: each fails again at
  // once, told once.
  std::set<std::string, std::less<>> m_failedFormulas;
  // Handlers of a parse read numbers with the C library too: this thread uses the
  // classic locale while a parse runs; the process locale is the host's and stays so.
  std::unique_ptr<Core::CClassicLocaleScope> m_classicLocale;
  IAppScriptEngineFactory* m_scriptFactory = nullptr;
  std::unique_ptr<IAppScriptEngine> m_scriptEngine;
};

}  // namespace Wexel::AppEngine
