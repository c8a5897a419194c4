// The preprocessing pipelines of the skin parser and its built-in elements: includes,
// definitions, templates, variables and repeated blocks.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "appengine/document/SkinParser.h"
#include "core/NumberText.h"
#include "core/SpecialFolders.h"
#include "core/StringTokenizer.h"
#include "datamodel/SkinAttributes.h"
#include "math/FormulaBuilder.h"

namespace Wexel::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Core::CCharString;
namespace Keyword = SkinKeywords;

namespace {

CCharString Message(std::initializer_list<const char*> pieces) {
  CCharString text;
  for (const char* piece : pieces) text.Append(piece);
  return text;
}

CCharString IntText(std::int64_t value) {
  CCharString text;
  Core::IntToString(value, text);
  return text;
}

}  // namespace

// A begin handler also reserves its name: BeginDefineChild refuses to redefine it. Elements with
// nothing to do at their end get OnNothing, so their end tag has a handler too.
void CSkinParser::RegisterBuiltInElements() {
  RegisterBeginElementHandler(Keyword::kInclude, this, &CSkinParser::OnInclude);
  RegisterEndElementHandler(Keyword::kInclude, this, &CSkinParser::OnNothing);
  RegisterBeginElementHandler(Keyword::kIncludeOnce, this, &CSkinParser::OnIncludeOnce);
  RegisterEndElementHandler(Keyword::kIncludeOnce, this, &CSkinParser::OnNothing);
  RegisterBeginElementHandler(Keyword::kDefine, this, &CSkinParser::OnDefineBegin);
  RegisterEndElementHandler(Keyword::kDefine, this, &CSkinParser::OnDefineEnd);
  RegisterBeginElementHandler(Keyword::kUndefine, this, &CSkinParser::OnUndefineBegin);
  RegisterEndElementHandler(Keyword::kUndefine, this, &CSkinParser::OnUndefineEnd);
  RegisterBeginElementHandler(Keyword::kTemplate, this, &CSkinParser::OnTemplateBegin);
  RegisterEndElementHandler(Keyword::kTemplate, this, &CSkinParser::OnTemplateEnd);
  RegisterBeginElementHandler(Keyword::kVariable, this, &CSkinParser::OnVariable);
  RegisterEndElementHandler(Keyword::kVariable, this, &CSkinParser::OnNothing);
  RegisterBeginElementHandler(Keyword::kLocalVariable, this, &CSkinParser::OnLocalVariable);
  RegisterEndElementHandler(Keyword::kLocalVariable, this, &CSkinParser::OnNothing);
  RegisterBeginElementHandler(Keyword::kRepeat, this, &CSkinParser::OnRepeatBegin);
  RegisterEndElementHandler(Keyword::kRepeat, this, &CSkinParser::OnRepeatEnd);
}

void CSkinParser::SetBuiltInVariables() {
  SetVariable("_SYSTEM_TYPE_", "Linux");
  SetVariable("_PROCESSOR_ARCHITECTURE_", "x64");
  struct CFolder {
    const char* name;
    int (*get)(char**);
  };
  static const CFolder kFolders[] = {
      {"_PROGRAM_FILES_PATH_", System::GetProgramFilesFolder},
      {"_PROGRAM_FILES_PATH_X86_", System::GetProgramFilesX86Folder},
      {"_PROGRAM_FILES_PATH_X64_", System::GetProgramFilesFolder},
      {"_USER_DOCUMENTS_PATH_", System::GetDocumentsFolderName},
  };
  for (const CFolder& folder : kFolders) {
    char* text = nullptr;
    folder.get(&text);
    SetVariable(folder.name, text ? text : "");
    delete[] text;
  }
}

// ---- Begin pipeline

bool CSkinParser::BeginElement(const char* name, const IConstNamedAttributes& attributes) {
  // A template's parameters were expanded before its element arrived here.
  bool result = !m_expansionBudget.refused;
  ReportRefusedExpansion(name);
  // The refusal was read into result before the report cleared the flag. The pipeline stands left
  // of && so that it runs even then: the matching end tag relies on its depth counting and
  // recording.
  result = BeginPipeline(name, attributes) && result;
  result = !m_expansionBudget.refused && result;
  ReportRefusedExpansion(name);
  m_success = m_success && result;
  return result;
}

void CSkinParser::ReportRefusedExpansion(const char* name) {
  if (!m_expansionBudget.refused) return;
  m_expansionBudget.refused = false;
  // Two limits share the flag: a single text that grew too long is reported each time, spent work
  // once for the load.
  const bool spent = m_expansionBudget.IsSpent();
  if (spent && m_workSpentReported) return;
  m_workSpentReported = m_workSpentReported || spent;
  CCharString text;
  if (spent)
    text.Format(
        "%s line %d: %s: expanding variables takes more work than a skin may take; variables, "
        "templates, repeats and includes are no longer expanded",
        MessageFileName().CStr(), GetCurrentLine(), name);
  else
    text.Format("%s line %d: %s: a variable expands to more than %zu bytes; it is left as written",
                MessageFileName().CStr(), GetCurrentLine(), name, m_expansionBudget.maxTextBytes);
  LogMessage(Core::kMessageError, text);
}

bool CSkinParser::BeginPipeline(const char* name, const IConstNamedAttributes& attributes) {
  // Recorded and expanded elements count too: a REPEAT of 10 passes over 3 plain elements adds 1
  // for itself, 3 while recording and 30 while playing, 34 in all.
  ++m_elementCount;
  // The order of these tests matters. Recording comes first and keeps elements as written, so
  // variables, definitions and templates in a body are resolved when it is played, with the values
  // of that moment.
  if (m_repeat.recording) {
    m_repeatRecorder.RecordBeginElement(name, attributes);
    return true;
  }
  if (m_inDefine) return BeginDefineChild(name, attributes);
  if (m_inTemplate) {
    m_context.m_templates.RecordBeginElement(name, attributes);
    return true;
  }
  if (m_inUndefine) {
    ++m_depth;
    m_context.m_definitions.Undefine(name);
    return true;
  }
  if (!m_rootName.IsEmpty() && !TestRoot(name, attributes)) {
    // m_depth is not raised for a refused element, so its end arrives at this same depth. Refused
    // at 0, its children go to 1 and back to 0, where DispatchEnd finds the 0 and skips the
    // handler.
    m_refusedAt.push_back(m_depth);
    return false;
  }
  CNamedAttributes set(attributes);
  // A name that is both a definition and a template is treated as a definition. Its variables are
  // replaced later, when the base type comes back through this pipeline.
  if (m_context.m_definitions.IsDefined(name)) return ExpandDefinedElement(name, set);
  ReplaceAttributeVariables(set);
  if (IParsedTemplate* found = m_context.m_templates.GetTemplatesMap()->FindTemplate(name))
    return InstantiateTemplate(name, *found, set);
  // This recorder, unlike those of REPEAT and TEMPLATE, gets elements with their variables
  // replaced. Its own depth counter is raised in place of m_depth, and EndPipeline lowers the same
  // one.
  if (m_recording.recorder) {
    ++m_recording.depth;
    m_recording.recorder->RecordBeginElement(name, set);
    return true;
  }
  ++m_depth;
  bool handled = false;
  return HandleBeginElement(name, set, &handled);
}

bool CSkinParser::BeginDefineChild(const char* name, const IConstNamedAttributes& attributes) {
  // Raised before the reserved-name test, because DispatchEnd lowers it whether or not the
  // definition was accepted.
  ++m_depth;
  if (Serialization::FindKey(m_beginHandlers, name) != m_beginHandlers.end()) {
    LogMessage(
        Core::kMessageError,
        Message({name,
                 ": you cannot redefine reserved elements. Please choose another name for your definition"}));
    return false;
  }
  CNamedAttributes set(attributes);
  ReplaceAttributeVariables(set);
  m_context.m_definitions.Define(name, set);
  return true;
}

// Holds the first element to the required name and refuses that name to later ones. m_rootSeen is
// set even on a mismatch, so the elements after a wrong root are not tested as roots.
bool CSkinParser::TestRoot(const char* name, const IConstNamedAttributes& attributes) {
  if (!m_rootSeen) {
    m_rootSeen = true;
    if (m_rootName.NotEquals(name)) {
      LogMessage(Core::kMessageError,
                 Message({"Invalid file: root element must be '", m_rootName.CStr(), "'"}));
      return false;
    }
    StartBuildTimeScripts(attributes);
    return true;
  }
  if (m_rootName.Equals(name)) {
    LogMessage(Core::kMessageError,
               Message({"Invalid file: '", m_rootName.CStr(), "' is reserved for root element"}));
    return false;
  }
  return true;
}

void CSkinParser::LogNestedTooDeeply(const char* name) const {
  LogMessage(
      Core::kMessageError,
      Message(
          {name, ": templates, repeats and definitions are nested too deeply here; the element is ignored"}));
}

// Searches from the innermost expansion outwards and stops at an empty entry, which marks the
// start of a played body. With A, B on the stack A is found; with A, empty, B it is not.
bool CSkinParser::IsExpanding(const char* name) const {
  for (auto it = m_expanding.rbegin(); it != m_expanding.rend() && !it->IsEmpty(); ++it)
    if (it->Equals(name)) return true;
  return false;
}

// A definition whose base_type chain comes back to an element being expanded would
// expand without end: it is refused.
bool CSkinParser::ExpandDefinedElement(const char* name, CNamedAttributes& attributes) {
  if (IsExpanding(name)) {
    LogMessage(
        Core::kMessageError,
        Message({name, ": the base_type chain of this definition leads back to it; the element is ignored"}));
    return false;
  }
  if (IsNestedTooDeeply()) {
    LogNestedTooDeeply(name);
    return false;
  }
  const CCharString baseType(m_context.m_definitions.ExpandDefinition(name, attributes));
  // The name stays on the stack while the base type is begun, so a chain A to B to A is caught at
  // its third step. Failures inside reach m_success through the inner BeginElement, not through
  // this return value.
  m_expanding.emplace_back(name);
  BeginElement(baseType.CStr(), attributes);
  m_expanding.pop_back();
  return true;
}

// Play returns true when the template has nothing left to play. Otherwise the instance waits in
// m_openInstances while the element's content is parsed, and EndTemplateInstance plays the rest.
bool CSkinParser::InstantiateTemplate(const char* name, IParsedTemplate& parsedTemplate,
                                      const IConstNamedAttributes& attributes) {
  if (parsedTemplate.GetInstanceCount() >= kMaxTemplateInstances) {
    LogMessage(Core::kMessageWarning, Message({"Recursion detected: '", name,
                                               "' has been recursively instantiated more than 128 times."}));
    // An entry without an instance is still pushed, so the refused element's end tag pairs with it
    // and not with an outer instance of the same template.
    m_openInstances.push_back({CCharString(name), nullptr});
    return false;
  }
  if (IsNestedTooDeeply() || IsOverElementBudget()) {
    if (IsNestedTooDeeply()) LogNestedTooDeeply(name);
    m_openInstances.push_back({CCharString(name), nullptr});
    return false;
  }
  ++m_depth;
  std::unique_ptr<IParsedTemplateInstance> instance(parsedTemplate.CreateInstance(&attributes, this));
  m_parameterScopes.push_back(nullptr);
  m_parameterScopes.push_back(dynamic_cast<CParsedTemplateRootNodeInstance*>(instance.get()));
  m_expanding.emplace_back();
  const bool finished = instance->Play();
  m_expanding.pop_back();
  // The scope stack holds a plain pointer, so its entry goes before the instance is destroyed. An
  // unfinished instance keeps its entry, and moving the unique_ptr below leaves the object in
  // place, so the pointer stays valid.
  if (finished) {
    RemoveScope(instance.get());
    instance.reset();
  }
  // Lowered here because the end of a template element does not pass through DispatchEnd.
  --m_depth;
  RemoveLocalVariables();
  m_openInstances.push_back({CCharString(name), std::move(instance)});
  return true;
}

// Removes the instance's entry and the barrier below it.
void CSkinParser::RemoveScope(const IParsedTemplateInstance* instance) {
  // The entry is found by identity, as it need not be the topmost. With null, A, null, B on the
  // stack, removing A erases positions 0 and 1 and leaves null, B.
  for (std::size_t i = m_parameterScopes.size(); i-- > 0;) {
    if (m_parameterScopes[i] &&
        static_cast<const IParsedTemplateInstance*>(m_parameterScopes[i]) == instance) {
      const std::size_t first = (i > 0 && !m_parameterScopes[i - 1]) ? i - 1 : i;
      m_parameterScopes.erase(m_parameterScopes.begin() + static_cast<std::ptrdiff_t>(first),
                              m_parameterScopes.begin() + static_cast<std::ptrdiff_t>(i + 1));
      return;
    }
  }
}

void CSkinParser::RemoveLocalVariables() {
  // Entries carry the depth of the element around the declaration. A variable declared in a parent
  // at depth 3 stays when its own end tag returns the depth to 3, and goes when the parent's end
  // makes it 2.
  while (!m_localVariables.empty() && m_localVariables.back().first > m_depth) {
    m_context.m_variables.RemoveAttribute(m_localVariables.back().second.CStr());
    m_localVariables.pop_back();
  }
}

// ---- End pipeline

bool CSkinParser::EndElement(const char* name) {
  const bool result = EndPipeline(name);
  m_success = m_success && result;
  return result;
}

bool CSkinParser::EndPipeline(const char* name) {
  // With one open node the body is complete, so this end is the REPEAT's own and goes on to
  // OnRepeatEnd. The nesting count keeps the end of a nested REPEAT in the recording.
  if (m_repeat.recording && m_repeatRecorder.GetOpenNodeCount() != 1) {
    if (std::strcmp(name, Keyword::kRepeat) != 0 || m_repeatRecorder.GetNestingCount() != 0) {
      m_repeatRecorder.RecordEndElement(name);
      return true;
    }
  }
  if (m_inTemplate && m_context.m_templates.GetOpenNodeCount() != 1) {
    if (std::strcmp(name, Keyword::kTemplate) != 0 || m_context.m_templates.GetNestingCount() != 0) {
      m_context.m_templates.RecordEndElement(name);
      return true;
    }
  }
  // Definitions are tested before templates, as in BeginPipeline, so that an end takes the same
  // branch as its begin. Children of DEFINE are kept out: their names are already defined by their
  // end tag and would pass for uses of the definition.
  if (!m_inDefine && !m_inUndefine && m_context.m_definitions.IsDefined(name)) return EndDefinedElement(name);
  if (!m_openInstances.empty() && m_openInstances.back().name.Equals(name) &&
      m_context.m_templates.GetTemplatesMap()->FindTemplate(name))
    return EndTemplateInstance();
  // At recorder depth 0 the end belongs to the element around the recording and falls through to
  // its handler.
  if (m_recording.recorder && m_recording.depth > 0) {
    --m_recording.depth;
    m_recording.recorder->RecordEndElement(name);
    return true;
  }
  return DispatchEnd(name);
}

bool CSkinParser::EndDefinedElement(const char* name) {
  // Its begin was refused as a cycle or as too deep: nothing to balance.
  if (IsExpanding(name) || IsNestedTooDeeply()) return false;
  const CCharString baseType(m_context.m_definitions.GetBaseType(name));
  // Pushing names as the begin did makes the tests above answer alike for both tags, so the chain
  // of ends stops at the level where the begin was refused.
  m_expanding.emplace_back(name);
  EndElement(baseType.CStr());
  m_expanding.pop_back();
  return true;
}

bool CSkinParser::EndTemplateInstance() {
  std::unique_ptr<IParsedTemplateInstance> instance = std::move(m_openInstances.back().instance);
  // Popped before the rest is played, so that end tags met during that play are not matched
  // against this instance.
  m_openInstances.pop_back();
  if (instance) {
    m_expanding.emplace_back();
    instance->Play();
    m_expanding.pop_back();
    RemoveScope(instance.get());
  }
  return true;
}

bool CSkinParser::DispatchEnd(const char* name) {
  if (!m_refusedAt.empty() && m_refusedAt.back() == m_depth) {
    m_refusedAt.pop_back();
    return true;
  }
  bool result = true;
  // Children of DEFINE and UNDEFINE reached no begin handler, so their ends reach none either. The
  // enclosing element's own end must get through, since its handler clears the flag.
  const bool insideDefine = m_inDefine && std::strcmp(name, Keyword::kDefine) != 0;
  const bool insideUndefine = m_inUndefine && std::strcmp(name, Keyword::kUndefine) != 0;
  if (!insideDefine && !insideUndefine) {
    bool handled = false;
    result = HandleEndElement(name, &handled);
  }
  // Lowered after the handler, so the element's local variables still exist while it runs, for
  // instance while OnRepeatEnd plays a body.
  --m_depth;
  RemoveLocalVariables();
  return result;
}

// ---- Built-in elements

bool CSkinParser::OnInclude(const IConstNamedAttributes& attributes) {
  if (const char* content = attributes.GetAttribute("content"))
    return !IsOverElementBudget() && ParseStringContent(content);
  std::unique_ptr<char[]> path(AppEngine::GetPathAttribute(&attributes, "file", GetBaseDirectory()));
  return IncludeFile(Keyword::kInclude, path.get(), attributes);
}

bool CSkinParser::OnIncludeOnce(const IConstNamedAttributes& attributes) {
  std::unique_ptr<char[]> path(AppEngine::GetPathAttribute(&attributes, "file", GetBaseDirectory()));
  if (path) {
    if (m_includedOnce.count(CCharString(path.get()))) return true;
    // Entered before the file is parsed, so a file that leads back to itself through this element
    // is not parsed again.
    m_includedOnce.insert(CCharString(path.get()));
  }
  return IncludeFile(Keyword::kIncludeOnce, path.get(), attributes);
}

bool CSkinParser::IsOverElementBudget() {
  if (m_expansionBudget.IsSpent()) return true;
  if (m_elementCount <= m_maxElementCount) return false;
  if (!m_budgetReported) {
    m_budgetReported = true;
    LogMessage(Core::kMessageError,
               Message({"The skin expands to more than ", IntText(m_maxElementCount).CStr(),
                        " elements; templates, repeats and includes are no longer expanded"}));
  }
  return true;
}

bool CSkinParser::IncludeFile(const char* element, const char* path,
                              const IConstNamedAttributes& attributes) {
  if (IsOverElementBudget()) return false;
  if (!path) {
    LogMessage(Core::kMessageError, Message({element, ": the 'file' attribute is missing"}));
    return false;
  }
  // Only a file that cannot be found is forgiven; one that is found but fails to parse still fails
  // the include.
  if (AttributeEquals(&attributes, "ignore_missing", "true") && FindSkinFile(path).IsEmpty()) return true;
  return ParseFileContent(path);
}

bool CSkinParser::OnDefineBegin(const IConstNamedAttributes&) {
  m_inDefine = true;
  return true;
}

bool CSkinParser::OnDefineEnd() {
  m_inDefine = false;
  return true;
}

bool CSkinParser::OnUndefineBegin(const IConstNamedAttributes&) {
  m_inUndefine = true;
  return true;
}

bool CSkinParser::OnUndefineEnd() {
  m_inUndefine = false;
  return true;
}

bool CSkinParser::OnTemplateBegin(const IConstNamedAttributes& attributes) {
  m_inTemplate = true;
  return m_context.m_templates.BeginDefinition(attributes);
}

bool CSkinParser::OnTemplateEnd() {
  m_context.m_templates.EndDefinition();
  m_inTemplate = false;
  return true;
}

IAppScriptEngine* CSkinParser::BuildTimeScriptEngine() {
  // Created at first use, so a skin without build-time scripts starts no engine. The result is
  // null without a factory, and callers must test for that.
  if (!m_scriptEngine && m_scriptFactory) m_scriptEngine.reset(m_scriptFactory->CreateScriptEngine());
  return m_scriptEngine.get();
}

void CSkinParser::StartBuildTimeScripts(const IConstNamedAttributes& attributes) {
  std::unique_ptr<char[]> path(
      AppEngine::GetPathAttribute(&attributes, "build_time_script_include", GetBaseDirectory()));
  if (!path) return;
  IAppScriptEngine* engine = BuildTimeScriptEngine();
  if (!engine) {
    LogMessage(Core::kMessageError,
               Message({path.get(), ": build-time scripts need the script engine, which is not available"}));
    // TestRoot accepts the root regardless, so the failure is put into m_success directly and
    // parsing goes on.
    m_success = false;
    return;
  }
  if (engine->AddScriptFile(path.get(), m_log)) engine->Build(m_log);
}

bool CSkinParser::OnVariable(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute(Keyword::kId);
  if (!id || !*id) {
    LogMessage(Core::kMessageError, "mandatory id for VARIABLE attribute empty or missing");
    return false;
  }
  // The override attribute only silences the warning; the new value replaces the old one either
  // way.
  if (GetVariable(id) && !IsAttributeTrue(&attributes, Keyword::kOverride))
    LogMessage(Core::kMessageWarning,
               Message({id, " variable already in use. New definition will overwrite previous one."}));
  if (const char* script = attributes.GetAttribute(Keyword::kScript)) {
    IAppScriptEngine* engine = BuildTimeScriptEngine();
    if (!engine) {
      LogMessage(Core::kMessageError,
                 Message({id, ": script variables need the script engine, which is not available"}));
      return false;
    }
    char* result = nullptr;
    if (!engine->EvaluateToString(script, &result, m_log)) return false;
    std::unique_ptr<char[]> owned(result);
    SetVariable(id, owned ? owned.get() : "");
    return true;
  }
  const char* formula = attributes.GetAttribute(Keyword::kFormula);
  if (!formula) {
    SetVariable(id, attributes.GetAttribute(Keyword::kValue));
    return true;
  }
  bool quiet = false;
  std::unique_ptr<Math::IConstant> constant = ParseFormula(formula, quiet);
  if (!constant) {
    if (!quiet) LogMessage(Core::kMessageError, Message({id, ":'", formula, "' is an invalid formula."}));
    return false;
  }
  const double x = constant->GetValue();
  CCharString text;
  // A result of 5.0 is written as 5, while 2.5 and 3e9 take the other branch. The range tests come
  // first because casting a double outside the int range is undefined; they also turn NaN away.
  if (x >= double(INT_MIN) && x <= double(INT_MAX) && x == double(static_cast<int>(x)))
    Core::IntToString(static_cast<int>(x), text);
  else
    Core::DoubleToString(x, text, 20);
  SetVariable(id, text.CStr());
  return true;
}

bool CSkinParser::OnLocalVariable(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute(Keyword::kId);
  const bool hadValue = id && GetVariable(id);
  const bool result = OnVariable(attributes);
  // Presence is tested before OnVariable sets the value. A name that was already set is not
  // listed, so closing this scope does not remove a variable that came from further out.
  if (id && *id && !hadValue) m_localVariables.emplace_back(m_depth - 1, CCharString(id));
  return result;
}

bool CSkinParser::OnRepeatBegin(const IConstNamedAttributes& attributes) {
  bool result = true;
  int count = 0;
  int start = 0;
  // A bad count or start fails the element, but recording still begins below, so the body is not
  // run as ordinary elements.
  if (!GetFormulaIntAttribute(attributes, "count", &count)) {
    count = 0;
    result = false;
  }
  if (!GetFormulaIntAttribute(attributes, "start", &start)) {
    start = 0;
    result = false;
  }
  const char* indexList = attributes.GetAttribute("index_list");
  if (indexList && attributes.GetAttribute("count"))
    LogMessage(Core::kMessageWarning, "REPEAT: index_list attribute overrides count attribute");
  // A list of n values repeats n times: the same cap holds.
  const std::int64_t passes =
      (indexList && *indexList) ? std::count(indexList, indexList + std::strlen(indexList), ';') + 1 : count;
  // A number equal to the limit is allowed; the list "a;b;c" has two separators and makes 3
  // passes. Clearing both count and list leaves OnRepeatEnd nothing to play.
  if (passes > m_maxRepeatCount) {
    LogMessage(Core::kMessageError,
               Message({"REPEAT: ", IntText(passes).CStr(), " repetitions exceed the limit of ",
                        IntText(m_maxRepeatCount).CStr(), "; nothing is repeated"}));
    count = 0;
    indexList = nullptr;
    result = false;
  }
  m_repeat.recording = true;
  CNamedAttributes id;
  id.SetAttribute(Keyword::kId, "RepeatTemplate");
  m_repeatRecorder.BeginDefinition(id);
  m_repeat.count = count;
  m_repeat.start = start;
  m_repeat.indexList = indexList;
  const char* indexName = attributes.GetAttribute(Keyword::kIndexName);
  m_repeat.indexName = indexName ? indexName : "index";
  return result;
}

bool CSkinParser::OnRepeatEnd() {
  m_repeatRecorder.EndDefinition();
  // Recording must be off before the body is played, or its elements would be recorded again. The
  // state is copied and reset, and the body taken out of the recorder, because a nested REPEAT
  // uses both anew during the play.
  m_repeat.recording = false;
  std::unique_ptr<IParsedTemplate> body(m_repeatRecorder.GetTemplatesMap()->TakeTemplate("RepeatTemplate"));
  const CRepeatState state = m_repeat;
  m_repeat = CRepeatState();
  m_repeatRecorder.Clear();
  if (!body) return true;
  if (IsNestedTooDeeply()) {
    LogNestedTooDeeply(Keyword::kRepeat);
    return false;
  }
  if (!state.indexList.IsEmpty()) {
    Core::CStringTokenizer tokens(state.indexList, ';');
    for (tokens.First(); !tokens.IsAtEnd(); tokens.Next()) {
      if (!ChargeRepeatPass()) return false;
      PlayRepeatPass(*body, state.indexName.CStr(), tokens.GetTokenText());
    }
  } else {
    // With start 2 and count 3 the index takes the values 2, 3 and 4; a zero or negative count
    // plays nothing. The sum is made in 64 bits, so a start near INT_MAX does not overflow.
    for (int i = 0; i < state.count; ++i) {
      if (!ChargeRepeatPass()) return false;
      PlayRepeatPass(*body, state.indexName.CStr(), IntText(std::int64_t(state.start) + i).CStr());
    }
  }
  return true;
}

// A pass costs far more than the bytes it plays (an instance of the body, its scopes and
// variables): each is charged to the load's work, so nested REPEATs stop in about a second.
bool CSkinParser::ChargeRepeatPass() {
  constexpr std::size_t kRepeatPassUnits = 512;
  if (IsOverElementBudget()) return false;
  if (m_expansionBudget.Charge(kRepeatPassUnits)) return true;
  // Set by hand because ReportRefusedExpansion does nothing without it.
  m_expansionBudget.refused = true;
  ReportRefusedExpansion(Keyword::kRepeat);
  return false;
}

void CSkinParser::PlayRepeatPass(IParsedTemplate& body, const char* indexName, const char* value) {
  // The extra depth gives each pass its own scope: local variables declared in the body are
  // removed before the next pass.
  ++m_depth;
  CNamedAttributes parameters;
  parameters.SetAttribute(indexName, value);
  std::unique_ptr<IParsedTemplateInstance> instance(body.CreateInstance(&parameters, this));
  // No barrier is pushed here, unlike for a template, so the body can still reach the parameters
  // of the template around the REPEAT.
  m_parameterScopes.push_back(dynamic_cast<CParsedTemplateRootNodeInstance*>(instance.get()));
  m_expanding.emplace_back();
  instance->Play();
  m_expanding.pop_back();
  m_parameterScopes.pop_back();
  instance.reset();
  --m_depth;
  RemoveLocalVariables();
}

// Plays recorded content as a unit of its own, during a parse or outside one. The return value
// covers this play alone, while m_success also keeps an earlier failure.
bool CSkinParser::PlayContent(IParsedTemplate& content, const IConstNamedAttributes* parameters) {
  // No locale scope means that no parse is running; one is then held for this play and dropped at
  // the end. A scope set by a running parse is left alone.
  const bool outsideParse = !m_classicLocale;
  if (outsideParse) m_classicLocale = std::make_unique<Core::CClassicLocaleScope>();
  const bool savedSuccess = m_success;
  const bool savedRootSeen = m_rootSeen;
  m_success = true;
  // Marks the root as seen, so that the first element of the content is not held to the root name.
  m_rootSeen = true;
  ++m_depth;
  std::unique_ptr<IParsedTemplateInstance> instance(content.CreateInstance(parameters, this));
  // The barrier keeps the parameters of instances open around the play out of it.
  m_parameterScopes.push_back(nullptr);
  m_parameterScopes.push_back(dynamic_cast<CParsedTemplateRootNodeInstance*>(instance.get()));
  m_expanding.emplace_back();
  instance->Play();
  m_expanding.pop_back();
  RemoveScope(instance.get());
  instance.reset();
  --m_depth;
  RemoveLocalVariables();
  const bool ok = m_success;
  m_success = savedSuccess && ok;
  m_rootSeen = savedRootSeen;
  if (outsideParse) m_classicLocale.reset();
  return ok;
}

}  // namespace Wexel::AppEngine
