/*
 * Reads skin markup and turns each XML element into a call on the handler registered for its name.
 * A parse runs through BeginParse, SetIncludeRoots, the read itself and EndParse; a separately
 * loaded XML reader reports back through the static callbacks. ParseFileContent and
 * ParseStringContent can nest inside a running read and restore file and line afterwards. Nested
 * reads share the context of variables, definitions and templates, one success flag and one
 * expansion budget that bounds the work. EndParse empties the context, so whatever is needed later
 * has to be copied with CopyContext before it.
 */
#include "appengine/document/SkinParser.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "appengine/document/SkinXmlReader.h"
#include "appengine/document/TemplateNode.h"
#include "core/NumberText.h"
#include "core/Path.h"
#include "datamodel/SkinAttributes.h"
#include "math/FormulaBuilder.h"
#include "platform/FileSystem.h"
#include "platform/Module.h"
#include "platform/TextEncoding.h"
#include "serialization/XMLNamedAttributes.h"

namespace Wexel::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Core::CCharString;

namespace {

// The XML reader, loaded at the first document and kept for the process: beside the module that
// holds this code, or in a program through the program's run path. Null when it cannot be
// loaded, error telling why.
SkinXmlReadFunction TheXmlReader(std::string& error) {
  // The static is initialised once per process, and a failure is kept as well: after a failed load
  // every later call returns null with the same error text, without another attempt.
  static const std::pair<SkinXmlReadFunction, std::string> reader = [] {
    const std::string module = Platform::GetModulePath(Platform::GetOwnModuleAddress());
    const std::size_t slash = module.rfind('/');
    // For a module at /opt/app/lib/skin.so the reader is looked for in /opt/app/lib/, the slash
    // being kept by slash + 1. If this code is linked into the program itself, or the path has no
    // folder, the program's run path is searched instead.
    void* library = module == Platform::GetProgramPath() || slash == std::string::npos
                        ? Platform::LoadModuleOnProgramPath(kSkinXmlReaderFile)
                        : Platform::LoadModule((module.substr(0, slash + 1) + kSkinXmlReaderFile).c_str());
    void* entry = library ? Platform::GetModuleSymbol(library, kSkinXmlReaderEntry) : nullptr;
    // The loader's error text is fetched right after the failed call and stored, before another
    // loader call can replace it. It covers both a library that did not load and an entry that was
    // not found.
    std::string why = entry ? std::string() : Platform::GetModuleError();
    return std::make_pair(reinterpret_cast<SkinXmlReadFunction>(entry), why);
  }();
  error = reader.second;
  return reader.first;
}

std::string ToUtf8(const char16_t* text) {
  return text ? Platform::Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

template <class A>
class TFunctionCommand : public virtual Core::TIArgReturnCommand<bool, A> {
 public:
  // Adapts a std::function to the command interface of the handler tables. An empty function
  // counts as success, so an element can be registered as known without doing anything.
  explicit TFunctionCommand(std::function<bool(A)> function) : m_function(std::move(function)) {}
  bool Execute(A argument) override { return m_function ? m_function(argument) : true; }

 private:
  std::function<bool(A)> m_function;
};

class CFunctionEndCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  explicit CFunctionEndCommand(std::function<bool()> function) : m_function(std::move(function)) {}
  bool Execute() override { return m_function ? m_function() : true; }

 private:
  std::function<bool()> m_function;
};

}  // namespace

// Parameters of the innermost template scope first, then the skin variables.
class CSkinParser::CVariableResolver : public IDelimitedNameResolver {
 public:
  explicit CVariableResolver(CSkinParser& parser) noexcept : m_parser(parser) {}
  const char* GetReplacement(const char* name) override {
    const auto& scopes = m_parser.m_parameterScopes;
    // A null entry in the scope stack is a barrier: the search covers only the scopes above the
    // topmost null. With the stack A, null, B, C, first goes from 4 to 2, so B and C are searched,
    // two lookups are charged, and A stays hidden.
    std::size_t first = scopes.size();
    while (first > 0 && scopes[first - 1]) --first;
    // Nested repeats stack their scopes: every one searched is work.
    m_parser.m_expansionBudget.Charge((scopes.size() - first) * CExpansionBudget::kLookupUnits);
    // The run is searched upwards from the barrier and the first match wins, so in the example a
    // name set in both B and C takes its value from B. The skin variables are asked only when no
    // scope has the name.
    for (std::size_t i = first; i < scopes.size(); ++i)
      if (const char* value = scopes[i]->GetParameters().GetAttribute(name)) return value;
    return m_parser.m_context.m_variables.GetAttribute(name);
  }

 private:
  CSkinParser& m_parser;
};

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : m_log(log), m_context(log), m_repeatRecorder(SkinKeywords::kRepeat, "", log) {
  RegisterBuiltInElements();
}

CSkinParser::~CSkinParser() { DiscardParseState(); }

void CSkinParser::LogMessage(int type, const CCharString& text) const {
  if (m_log) m_log->Log(type, text.CStr(), 0);
}

// ---- Handler tables

bool CSkinParser::RegisterBeginElementHandler(const char* name, BeginHandler* command) {
  // Owned from the first line, so the command is freed even when a null name is refused.
  std::unique_ptr<BeginHandler> owned(command);
  if (!name) return false;
  auto it = Serialization::FindKey(m_beginHandlers, name);
  // The old handler is erased first because emplace leaves an existing key as it is. This destroys
  // the old command, so a handler must not replace itself while it is executing.
  if (it != m_beginHandlers.end()) m_beginHandlers.erase(it);
  m_beginHandlers.emplace(CCharString(name), std::move(owned));
  return true;
}

bool CSkinParser::RegisterEndElementHandler(const char* name, EndHandler* command) {
  std::unique_ptr<EndHandler> owned(command);
  if (!name) return false;
  auto it = Serialization::FindKey(m_endHandlers, name);
  if (it != m_endHandlers.end()) m_endHandlers.erase(it);
  m_endHandlers.emplace(CCharString(name), std::move(owned));
  return true;
}

bool CSkinParser::RegisterBeginElementHandler(const char* name,
                                              std::function<bool(const IConstNamedAttributes&)> function) {
  return RegisterBeginElementHandler(name,
                                     new TFunctionCommand<const IConstNamedAttributes&>(std::move(function)));
}

bool CSkinParser::RegisterEndElementHandler(const char* name, std::function<bool()> function) {
  return RegisterEndElementHandler(name, new CFunctionEndCommand(std::move(function)));
}

void CSkinParser::ClearElementHandlers() {
  m_beginHandlers.clear();
  m_endHandlers.clear();
}

void CSkinParser::ResetElementHandlers() {
  ClearElementHandlers();
  RegisterBuiltInElements();
}

bool CSkinParser::HandleBeginElement(const char* name, const IConstNamedAttributes& attributes,
                                     bool* handled) {
  auto it = Serialization::FindKey(m_beginHandlers, name);
  // An unknown tag is logged and skipped with a true result, so it does not count as a failure.
  // The flag handled is only ever set to true here, so the caller has to start it at false.
  if (it == m_beginHandlers.end()) {
    CCharString text("Skipping '");
    text.Append(name);
    text.Append("': unknown tag");
    LogMessage(Core::kMessageInformation, text);
    return true;
  }
  if (handled) *handled = true;
  return it->second->Execute(attributes);
}

bool CSkinParser::HandleEndElement(const char* name, bool* handled) {
  auto it = Serialization::FindKey(m_endHandlers, name);
  // No message for an end tag without a handler: many elements register only a beginning, and an
  // unknown tag was already logged by HandleBeginElement.
  if (it == m_endHandlers.end()) return true;
  if (handled) *handled = true;
  return it->second->Execute();
}

// ---- Set-up and parse entry points

void CSkinParser::SetBaseDirectory(const char* folder) {
  m_context.m_baseFolder = folder;
  // An empty folder stays empty. A separator added to it would turn no base folder into the root
  // of the file system.
  if (!m_context.m_baseFolder.IsEmpty()) {
    Core::Path::Normalize(m_context.m_baseFolder);
    Core::Path::AddTrailingSeparator(m_context.m_baseFolder);
  }
}

namespace {

// Gives the real path with links and .. resolved, or an empty string if the path is null or cannot
// be resolved, for instance because it does not exist. Both sides of the comparison in InsideAny
// have to come from here.
std::string Resolved(const char* path) {
  char buffer[PATH_MAX];
  return path && ::realpath(path, buffer) ? std::string(buffer) : std::string();
}

bool InsideAny(const std::string& path, const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    // The closing slash keeps the comparison to whole folder names: /skins/a becomes /skins/a/,
    // which does not match /skins/ab/x.xml. The root folder already ends in one, and a second
    // slash would match nothing. An empty entry would turn into / and match every absolute path,
    // which is why empty roots are filtered out before they reach the list.
    const std::string prefix = root == "/" ? root : root + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace

// Rebuilds the list from the folders set by SetIncludeFolders, those brought by a context and the
// folder of the document itself. BeginParse clears the list, so this has to be called after it and
// before the first read.
void CSkinParser::SetIncludeRoots(const std::string& own) {
  m_includeRoots = m_includeFolders;
  m_includeRoots.insert(m_includeRoots.end(), m_context.m_skinFolders.begin(), m_context.m_skinFolders.end());
  if (!own.empty()) m_includeRoots.push_back(own);
}

bool CSkinParser::IsInsideSkinFolders(const char* path) const {
  // An empty list means no restriction. Otherwise a path that cannot be resolved becomes the empty
  // string and lies inside none of the folders.
  return m_includeRoots.empty() || InsideAny(Resolved(path), m_includeRoots);
}

void CSkinParser::ReportOutsideSkinFolders(const char* path, const char* what, int type) const {
  CCharString text(path);
  text.Append(": outside the skin's folders; the ");
  text.Append(what);
  text.Append(" is not read");
  LogMessage(type, text);
}

void CSkinParser::SetIncludeFolders(const std::vector<std::string>& folders) {
  m_includeFolders.clear();
  for (const std::string& folder : folders) {
    const std::string resolved = Resolved(folder.c_str());
    if (!resolved.empty()) m_includeFolders.push_back(resolved);
  }
}

bool CSkinParser::ParseFile(const char* path) {
  BeginParse();
  Core::Path::CPathString full(path);
  // The base folder survives BeginParse, so one given by SetBaseDirectory still counts for a
  // relative path. The working directory is used only if none was set.
  if (!Core::Path::IsAbsolute(full.CStr()) && m_context.m_baseFolder.IsEmpty()) {
    char folder[4096];
    if (::getcwd(folder, sizeof folder)) m_context.m_baseFolder = folder;
  }
  Core::Path::MakeAbsolute(full, m_context.m_baseFolder.CStr());
  std::unique_ptr<char[]> folder(Core::Path::GetFolder(full.CStr()));
  // From here on the file's own folder is the base. With the base /skins/ and the path a/main.xml,
  // the file is /skins/a/main.xml, and relative paths inside it start from /skins/a. EndParse
  // clears the base, so it has to be set again before the next relative parse.
  m_context.m_baseFolder = folder.get();
  SetIncludeRoots(Resolved(folder.get()));
  const bool result = ParseFileContent(full.CStr());
  EndParse();
  return result;
}

bool CSkinParser::ParseString(const char* markup) {
  BeginParse();
  // A string has no root file, so the first file it includes must already pass the folder check.
  // In ParseFile the flag is still false for the first file, which is the one that defines the
  // folders.
  m_rootRead = true;
  SetIncludeRoots(Resolved(GetBaseDirectory()));
  const bool result = ParseStringContent(markup);
  EndParse();
  return result;
}

void CSkinParser::BeginParse() {
  // Comes first because it clears what the following lines and the callers set up. The context is
  // kept on purpose: base folder, definitions and templates given beforehand are still there for
  // the parse.
  DiscardParseState();
  m_success = true;
  m_scriptEngine.reset();
  SetBuiltInVariables();
  // Held until EndParse, so that the whole parse, handlers included, runs under one locale; the
  // test keeps a scope that is already open.
  if (!m_classicLocale) m_classicLocale = std::make_unique<Core::CClassicLocaleScope>();
}

void CSkinParser::EndParse() {
  DiscardParseState();
  m_context.m_definitions.Clear();
  m_context.m_templates.Clear();
  m_context.m_variables.Clear();
  m_context.m_baseFolder.Clear();
  m_context.m_skinFolders.clear();
  m_scriptEngine.reset();
  m_classicLocale.reset();
}

// Everything that belongs to one parse, also what a parse stopped by the reader left
// behind: instances go before the templates they play from.
void CSkinParser::DiscardParseState() {
  m_openInstances.clear();
  m_parameterScopes.clear();
  m_localVariables.clear();
  m_refusedAt.clear();
  m_expanding.clear();
  m_openFiles.clear();
  m_recording = CRecording();
  m_repeatRecorder.Clear();
  m_repeat = CRepeatState();
  m_includedOnce.clear();
  m_includeRoots.clear();
  m_rootRead = false;
  m_rootSeen = m_inDefine = m_inUndefine = m_inTemplate = false;
  m_depth = 0;
  m_readDepth = 0;
  m_elementCount = 0;
  m_budgetReported = false;
  // Each outermost parse starts with a full budget. Nested reads do not come through here, so they
  // draw on what the outer document has left.
  m_expansionBudget.Reset();
  m_workSpentReported = false;
  m_failedFormulas.clear();
}

// Keeps the variables _FILE_ and _DIR_ in step with the current file. Going back to the including
// file has to use this function too, or its later attributes would expand to the included file's
// folder.
void CSkinParser::SetCurrentFile(const char* path) {
  m_context.m_currentFile = path;
  Core::Path::Normalize(m_context.m_currentFile);
  std::unique_ptr<char[]> folder(Core::Path::GetFolder(m_context.m_currentFile.CStr()));
  SetVariable("_FILE_", m_context.m_currentFile.CStr());
  SetVariable("_DIR_", folder.get());
}

bool CSkinParser::ParseFileContent(const char* path) {
  if (!path) return false;
  const CCharString savedFile(m_context.m_currentFile);
  const int savedLine = m_currentLine;
  m_currentLine = 0;
  // Set before the lookup, so that messages about a missing or refused file already name it as the
  // current one.
  SetCurrentFile(path);
  const CCharString file(m_context.m_currentFile);
  bool result = false;
  CCharString text(path);
  const CCharString found = FindSkinFile(file.CStr());
  if (found.IsEmpty()) {
    text.Append(": file does not exist");
    LogMessage(Core::kMessageError, text);
  } else if (std::find(m_openFiles.begin(), m_openFiles.end(), found) != m_openFiles.end()) {
    // Compares with the files open at this moment, not with all files read so far. A file may
    // therefore be included twice in a row, but not from within itself.
    text.Append(": the file includes itself, directly or through other files; it is not read again");
    LogMessage(Core::kMessageError, text);
  } else if (m_readDepth >= kMaxIncludeDepth) {
    text.Append(": includes are nested too deeply; the file is not read");
    LogMessage(Core::kMessageError, text);
  } else if (m_rootRead && !IsInsideSkinFolders(found.CStr())) {
    // The check uses the path that was found, while the message shows the path as it was asked
    // for.
    ReportOutsideSkinFolders(path, "file");
  } else {
    m_rootRead = true;
    m_openFiles.push_back(found);
    // Only needed when the lookup matched a name in another case; the variables and messages then
    // use the name as it is on disk.
    if (found.NotEqualsString(file)) SetCurrentFile(found.CStr());
    result = ReadSkinFile(found.CStr());
    // ReadDocument turns exceptions thrown during the read into a false result, so a read that was
    // stopped early still comes back to this line and leaves the list balanced.
    m_openFiles.pop_back();
  }
  SetCurrentFile(savedFile.CStr());
  m_currentLine = savedLine;
  return result;
}

// Read whole by us, never by the library (which would block on a FIFO and could fetch
// an address); only a regular file of a bounded size is read.
bool CSkinParser::ReadSkinFile(const char* path) {
  std::string text;
  // The size limit is applied during reading, and a result other than kRead ends here with its
  // reason logged, so the reader gets only complete texts.
  const Platform::FileReadResult read = Platform::ReadRegularFile(path, kMaxSkinFileBytes, text);
  if (read != Platform::FileReadResult::kRead) {
    CCharString message(path);
    message.Append(": ");
    message.Append(Platform::FileReadResultText(read));
    message.Append("; the file is not read");
    LogMessage(Core::kMessageError, message);
    return false;
  }
  // Each read costs its bytes and a reader's set-up: files that include the next one twice
  // spend the load's work instead of reading it over and over.
  constexpr std::size_t kFileUnits = 4096;
  // A file of 1000 bytes costs 5096 units. The flag refused is set before reporting, and the file
  // counts as failed, although its text is already in memory.
  if (!m_expansionBudget.Charge(kFileUnits + text.size())) {
    m_expansionBudget.refused = true;
    ReportRefusedExpansion("INCLUDE");
    return false;
  }
  const std::u16string systemId = Platform::Utf8ToUtf16(path);
  return ReadDocument(text.data(), text.size(), systemId.c_str());
}

bool CSkinParser::ParseStringContent(const char* markup) {
  if (!markup) return false;
  const int savedLine = m_currentLine;
  m_currentLine = 0;
  bool result = false;
  // A text has no path to compare with the open files, so this depth limit is what ends a text
  // that keeps including itself.
  if (m_readDepth >= kMaxIncludeDepth) {
    LogMessage(Core::kMessageError, "Included texts are nested too deeply; the text is not read");
  } else {
    result = ReadDocument(markup, std::strlen(markup), u"");
  }
  m_currentLine = savedLine;
  return result;
}

// The reader is loaded with the first document read, not with the parser: a plug-in's editor
// exists from its instance's creation, and hosts create many instances that never show one.
bool CSkinParser::ReadDocument(const char* bytes, std::size_t size, const char16_t* systemId) {
  std::string error;
  const SkinXmlReadFunction read = TheXmlReader(error);
  if (read == nullptr) {
    LogMessage(Core::kMessageError, CCharString(("The XML reader could not be loaded: " + error).c_str()));
    return false;
  }
  const CSkinXmlEvents events{this, &OnStartElement, &OnEndElement, &OnReaderMessage, &OnExternalEntity};
  ++m_readDepth;
  // Element depth is counted per document: an included file starts again at 0, and the outer count
  // is put back afterwards. The number of nested reads is limited separately through m_readDepth.
  const int outerDepth = std::exchange(m_documentDepth, 0);
  bool ok = true;
  try {
    // Only the out-of-memory code is taken from the result; errors in the markup arrive through
    // OnReaderMessage, which clears m_success. CReadEnded is caught without a message because the
    // place that throws it has already logged the reason.
    if (read(bytes, size, systemId, kEntityExpansionLimit, &events) == kSkinXmlOutOfMemory) {
      LogMessage(Core::kMessageError, "Out of memory");
      ok = false;
    }
  } catch (const CReadEnded&) {
    ok = false;
  } catch (...) {
    LogMessage(Core::kMessageError, "Internal error");
    ok = false;
  }
  m_documentDepth = outerDepth;
  --m_readDepth;
  // The flag m_success belongs to the whole parse, so a read that went well itself still returns
  // false after an error in an earlier document.
  return ok && m_success;
}

// The entity is reported and fails the parse, but reading goes on, so further errors in the same
// document can still be shown.
void CSkinParser::OnExternalEntity(void* context, const char16_t* systemId, int line) {
  auto& parser = *static_cast<CSkinParser*>(context);
  parser.m_currentLine = line;
  CCharString text;
  text.Format("line %d: external entity '%s' is not read (%s)", line, ToUtf8(systemId).c_str(),
              parser.MessageFileName().CStr());
  parser.LogMessage(Core::kMessageError, text);
  parser.m_success = false;
}

// ---- SAX events

void CSkinParser::OnStartElement(void* context, const char16_t* name, std::size_t count,
                                 const char16_t* const* names, const char16_t* const* values, int line) {
  auto& parser = *static_cast<CSkinParser*>(context);
  parser.m_currentLine = line;
  // Counted before the test and taken back in OnEndElement. Throwing leaves the count one too
  // high, which does no harm because ReadDocument restores the outer value.
  if (++parser.m_documentDepth > kMaxDocumentDepth) {
    CCharString text;
    text.Format("line %d: elements nested deeper than %d levels; the rest of the file is not read (%s)", line,
                kMaxDocumentDepth, parser.MessageFileName().CStr());
    parser.LogMessage(Core::kMessageError, text);
    parser.m_success = false;
    throw CReadEnded();
  }
  parser.m_currentElement = ToUtf8(name).c_str();
  CXMLNamedAttributes set;
  for (std::size_t i = 0; i < count; ++i) set.AddXMLAttribute(names[i], values[i]);
  // A copy, because a handler may read another document, whose elements overwrite m_currentElement
  // while BeginElement is still using the name.
  const CCharString element(parser.m_currentElement);
  parser.BeginElement(element.CStr(), set);
}

void CSkinParser::OnEndElement(void* context, const char16_t* name, int line) {
  auto& parser = *static_cast<CSkinParser*>(context);
  parser.m_currentLine = line;
  --parser.m_documentDepth;
  parser.m_currentElement = ToUtf8(name).c_str();
  const CCharString element(parser.m_currentElement);
  parser.EndElement(element.CStr());
}

// Shortens the path for messages: with the base /skins/a/, the file /skins/a/inc/b.xml is shown as
// inc/b.xml. Without a base folder the path stays as it is.
CCharString CSkinParser::MessageFileName() const {
  Core::Path::CPathString file(m_context.m_currentFile);
  if (!m_context.m_baseFolder.IsEmpty()) Core::Path::MakeRelative(file, m_context.m_baseFolder.CStr());
  return CCharString(file);
}

void CSkinParser::OnReaderMessage(void* context, int kind, const char16_t* message, int line) {
  auto& parser = *static_cast<CSkinParser*>(context);
  parser.m_currentLine = line;
  static const char* const kPrefixes[] = {"%d: ", "line %d: ", "Fatal error line %d: "};
  CCharString text;
  // Kinds run from 0 to 2; another value, such as 5, falls back to index 1 and is treated as an
  // error. The message is appended and not formatted, so a percent sign in it stays literal.
  text.Format(kPrefixes[kind < 0 || kind > 2 ? 1 : kind], line);
  text.Append(ToUtf8(message).c_str());
  text.Append(" (");
  text.AppendString(parser.MessageFileName());
  text.Append(")");
  parser.LogMessage(kind == 0 ? Core::kMessageWarning : Core::kMessageError, text);
  if (kind != 0) parser.m_success = false;
}

// ---- Services for handlers

int CSkinParser::GetCurrentLine() const { return m_currentLine; }

bool CSkinParser::FileExists(const char* path) {
  if (!path) return false;
  // Answers are remembered, negative ones too, because the same picture is often asked for under
  // several names. DiscardParseState does not touch this cache, so a file created after the first
  // question is still reported as missing.
  auto it = Serialization::FindKey(m_fileExists, path);
  if (it != m_fileExists.end()) return it->second;
  const bool exists = Platform::PathExists(path) && !Platform::IsDirectory(path);
  m_fileExists.emplace(CCharString(path), exists);
  return exists;
}

CCharString CSkinParser::FindSkinFile(const char* path) {
  if (FileExists(path)) return CCharString(path);
  // Skins written where names ignore case may name a file in another case.
  const std::string match = Platform::MatchPathIgnoringCase(path);
  return !match.empty() && FileExists(match.c_str()) ? CCharString(match.c_str()) : CCharString();
}

char* CSkinParser::GetPathAttribute(const IConstNamedAttributes& attributes, const char* name,
                                    const char* nameSuffix, const char* fileSuffix) {
  // The attribute with the full name wins. Otherwise the file suffix goes into the plain
  // attribute's path: with the suffix -over, knob.png becomes knob-over.png. The result is not
  // tested for existence and is a new array that the caller has to free with delete[].
  CCharString fullName(name);
  fullName.Append(nameSuffix);
  if (char* path = AppEngine::GetPathAttribute(&attributes, fullName.CStr(), GetBaseDirectory())) return path;
  if (!fileSuffix) return nullptr;
  std::unique_ptr<char[]> path(AppEngine::GetPathAttribute(&attributes, name, GetBaseDirectory()));
  if (!path) return nullptr;
  Core::Path::CPathString withSuffix(path.get());
  Core::Path::InsertBeforeExtension(withSuffix, fileSuffix);
  return withSuffix.Duplicate();
}

namespace {

// Joins the parts from first up to but not including last; an empty range gives the empty text.
CCharString Join(const std::vector<const char*>& parts, std::size_t first, std::size_t last) {
  CCharString text;
  for (std::size_t i = first; i < last; ++i) text.Append(parts[i]);
  return text;
}

}  // namespace

char* CSkinParser::GetPathAttributeWithSuffixes(const IConstNamedAttributes& attributes,
                                                const std::vector<const char*>& parts,
                                                const std::vector<const char*>& suffixes) {
  std::vector<const char*> all(parts);
  all.insert(all.end(), suffixes.begin(), suffixes.end());
  if (char* path =
          AppEngine::GetPathAttribute(&attributes, Join(all, 0, all.size()).CStr(), GetBaseDirectory()))
    return path;
  // The attribute of the first k parts, with the rest inserted before its extension.
  auto inserted = [&](const std::vector<const char*>& names, std::size_t k) -> char* {
    std::unique_ptr<char[]> path(
        AppEngine::GetPathAttribute(&attributes, Join(names, 0, k).CStr(), GetBaseDirectory()));
    if (!path) return nullptr;
    Core::Path::CPathString candidate(path.get());
    Core::Path::InsertBeforeExtension(candidate, Join(names, k, names.size()).CStr());
    // Guessed names count only if the file exists, while an attribute written out in full is
    // returned untested by the lines above.
    return FileExists(candidate.CStr()) ? candidate.Duplicate() : nullptr;
  };
  // Goes from the most to the least specific attribute. For the parts image, _on and the suffixes
  // _over, _big, it tries image_on with _over_big and then _big inserted, then image with the same
  // two. With image as k.png, the last candidates are k_over_big.png and k_big.png; the dropped
  // part _on does not enter the file name.
  for (std::size_t i = parts.size(); i >= 1; --i) {
    // Without suffixes the second half of the condition allows one pass, which tries the
    // attribute's own path unchanged.
    for (std::size_t j = 0; j < suffixes.size() || (suffixes.empty() && j == 0); ++j) {
      std::vector<const char*> names(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i));
      if (!suffixes.empty())
        names.insert(names.end(), suffixes.begin() + static_cast<std::ptrdiff_t>(j), suffixes.end());
      if (char* path = inserted(names, i)) return path;
    }
  }
  return nullptr;
}

char* CSkinParser::GetPathAttributeFromParts(const IConstNamedAttributes& attributes,
                                             const std::vector<const char*>& parts) {
  if (char* path =
          AppEngine::GetPathAttribute(&attributes, Join(parts, 0, parts.size()).CStr(), GetBaseDirectory()))
    return path;
  // Unlike above, the parts that are cut from the attribute name go into the file name. For image,
  // _on, _over with only image="k.png" given, the loop ends at k_on_over.png.
  for (std::size_t k = parts.size(); k >= 1; --k) {
    std::unique_ptr<char[]> path(
        AppEngine::GetPathAttribute(&attributes, Join(parts, 0, k).CStr(), GetBaseDirectory()));
    if (!path) continue;
    Core::Path::CPathString candidate(path.get());
    Core::Path::InsertBeforeExtension(candidate, Join(parts, k, parts.size()).CStr());
    if (FileExists(candidate.CStr())) return candidate.Duplicate();
  }
  // Last, the plain picture stands in for a missing state picture.
  std::unique_ptr<char[]> plain(
      parts.empty() ? nullptr : AppEngine::GetPathAttribute(&attributes, parts[0], GetBaseDirectory()));
  return plain && FileExists(plain.get()) ? plain.release() : nullptr;
}

void CSkinParser::LogLineError(const char* formulaText) {
  CCharString text;
  text.Format("Line %d:'%s' is an invalid formula.", GetCurrentLine(), formulaText);
  LogMessage(Core::kMessageError, text);
}

// A formula costs far more than the bytes it is made of: every evaluation is charged
// as a long text would be, so a REPEAT that plays one again and again spends the load.
std::unique_ptr<Math::IConstant> CSkinParser::ParseFormula(const char* text, bool& quiet) {
  constexpr std::size_t kFormulaUnits = 4096;
  const std::size_t length = std::strlen(text);
  // Tells the caller whether to stay silent. It becomes false only when a formula fails for the
  // first time at its place; a repeated failure or a spent budget has already been reported.
  quiet = true;
  // Each place is told about its own formula.
  const std::string place = std::to_string(GetCurrentLine()) + ":" + MessageFileName().CStr() + ":" + text;
  if (m_failedFormulas.count(place)) {
    // A known failure costs far less than an evaluation but is not free, so repeating it still
    // uses up the budget.
    m_expansionBudget.Charge(length + CExpansionBudget::kLookupUnits);
    return nullptr;
  }
  // A formula of three characters such as 1+2 costs 4099 units.
  if (!m_expansionBudget.Charge(kFormulaUnits + length)) {
    m_expansionBudget.refused = true;
    ReportRefusedExpansion("formula");
    return nullptr;
  }
  std::unique_ptr<Math::IConstant> formula(Math::CreateConstantFromFormula(text));
  quiet = formula != nullptr;
  if (!formula) m_failedFormulas.insert(place);
  return formula;
}

bool CSkinParser::GetFormulaDoubleAttribute(const IConstNamedAttributes& attributes, const char* name,
                                            double* value) {
  const char* text = attributes.GetAttribute(name);
  // A missing or empty attribute is no error and leaves *value alone, so the caller can put its
  // default there beforehand.
  if (!text || !*text) return true;
  double number = 0;
  // A plain number is taken directly, but only if it fills the whole text. In 12*2 the number ends
  // after two of four characters, so the text goes on to the formula and gives 24.
  if (Core::ParseDouble(text, number) == static_cast<int>(std::strlen(text))) {
    *value = number;
    return true;
  }
  bool quiet = false;
  std::unique_ptr<Math::IConstant> formula = ParseFormula(text, quiet);
  if (!formula) {
    if (!quiet) LogLineError(text);
    return false;
  }
  *value = formula->GetValue();
  return true;
}

bool CSkinParser::GetFormulaIntAttribute(const IConstNamedAttributes& attributes, const char* name,
                                         int* value) {
  const char* text = attributes.GetAttribute(name);
  int number = 0;
  // Differs from the double version: a missing attribute sets *value to 0, and a failed formula
  // leaves the leading number, so that 12*x with an unknown x ends with 12 and a false result.
  const int used = text ? Core::ParseInt(text, number, 10) : 0;
  *value = used > 0 ? number : 0;
  if (!text || used == static_cast<int>(std::strlen(text))) return true;
  bool quiet = false;
  std::unique_ptr<Math::IConstant> formula = ParseFormula(text, quiet);
  if (!formula) {
    if (!quiet) LogLineError(text);
    return false;
  }
  // Cuts towards zero: 7/2 gives 3 and -7/2 gives -3. The limits are tested before the cast,
  // because converting NaN or a number outside the range of int is undefined in C++.
  const double x = std::trunc(formula->GetValue());
  *value = std::isnan(x)          ? 0
           : x >= double(INT_MAX) ? INT_MAX
           : x <= double(INT_MIN) ? INT_MIN
                                  : static_cast<int>(x);
  return true;
}

// The expanded text is a new array that the caller has to free with delete[]. The budget passed
// along limits how much text and how many lookups the expansion may use.
void CSkinParser::ReplaceVariables(const char* text, char** out) {
  CCharString result(text);
  CVariableResolver resolver(*this);
  ExpandDelimitedNames(resolver, result, '$', &m_expansionBudget);
  *out = result.Duplicate();
}

void CSkinParser::ReplaceAttributeVariables(Containers::INamedAttributes& attributes) {
  CVariableResolver resolver(*this);
  ExpandAttributes(resolver, attributes, '$', &m_expansionBudget);
}

// ---- Context and recording

CSkinParserContext* CSkinParser::CopyContext(int flags) const {
  auto* copy = new CSkinParserContext(nullptr);
  if (flags & CSkinParserContext::kCopyLocation) {
    copy->m_baseFolder = m_context.m_baseFolder;
    copy->m_currentFile = m_context.m_currentFile;
    // Takes the complete list of allowed folders, the document's own included, and not just
    // m_context.m_skinFolders. The list is cleared at the end of a parse, so the copy has to be
    // made while the parse is running.
    copy->m_skinFolders = m_includeRoots;
  }
  if (flags & CSkinParserContext::kCopyVariables) copy->m_variables = m_context.m_variables;
  if (flags & CSkinParserContext::kCopyDefinitions) copy->m_definitions.CopyFrom(m_context.m_definitions);
  if (flags & CSkinParserContext::kCopyTemplates) copy->m_templates.CopyFrom(m_context.m_templates);
  return copy;
}

void CSkinParser::SetContext(const CSkinParserContext& context) {
  m_context.m_currentFile = context.m_currentFile;
  m_context.m_baseFolder = context.m_baseFolder;
  m_context.m_variables = context.m_variables;
  m_context.m_definitions.CopyFrom(context.m_definitions);
  m_context.m_templates.CopyFrom(context.m_templates);
  // Content played from the context reads from its folders; a parse adds its own file's.
  m_context.m_skinFolders = context.m_skinFolders;
  SetIncludeRoots("");
  // With folders known, even the first file read afterwards has to lie inside them. Without any,
  // it is read as a root file would be.
  m_rootRead = !m_includeRoots.empty();
}

void CSkinParser::BeginRecording(void* owner) {
  // A second call during a recording changes nothing: the first owner and what was recorded so far
  // are kept.
  if (m_recording.recorder) return;
  m_recording.recorder = std::make_unique<CTemplateParser>("", "", nullptr);
  CNamedAttributes id;
  id.SetAttribute(SkinKeywords::kId, "RecordedContent");
  m_recording.recorder->BeginDefinition(id);
  m_recording.owner = owner;
  m_recording.depth = 0;
}

IParsedTemplate* CSkinParser::EndRecording(void** owner) {
  // The owner is read before the recording is reset, and comes back as null when nothing was being
  // recorded.
  if (owner) *owner = m_recording.recorder ? m_recording.owner : nullptr;
  if (!m_recording.recorder) return nullptr;
  m_recording.recorder->EndDefinition();
  // The definition has to be closed before it can be taken by its id, and taken before the next
  // line, which destroys the recorder together with its template map.
  IParsedTemplate* recorded = m_recording.recorder->GetTemplatesMap()->TakeTemplate("RecordedContent");
  m_recording = CRecording();
  return recorded;
}

}  // namespace Wexel::AppEngine
