// The script elements of a model: SCRIPT (inline sections and script files),
// SCRIPT_OBJECT_CLASS, and the value-change script of a PARAM. All of it goes through
// the model's script engine; without one the elements say so and build nothing.
#include <cstring>
#include <string>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/ModelRuntime.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// The text of a file run through the skin variables as if the parser stood in it. The
// engine reads it: the skin may read only what the engine's sandbox allows.
bool ReadPreprocessed(CSkinModelFactory& f, IAppScriptEngine& engine, const std::string& path,
                      std::string& text) {
  std::string raw;
  if (!engine.ReadScriptFile(path.c_str(), raw, f.GetMessageLog())) return false;
  CSkinParser& parser = f.GetParser();
  // Copied into strings because both variables are overwritten below, and a pointer to the old
  // text could not be relied on afterwards.
  const std::string oldFile = parser.GetVariable("_FILE_") ? parser.GetVariable("_FILE_") : "";
  const std::string oldDir = parser.GetVariable("_DIR_") ? parser.GetVariable("_DIR_") : "";
  const std::size_t slash = path.rfind('/');
  parser.SetVariable("_FILE_", path.c_str());
  // A path of "skins/main/init.txt" gives the directory "skins/main", and a path with no slash
  // gives an empty one. The temporary string lives until the call returns, so its pointer is good
  // for that long.
  parser.SetVariable("_DIR_", slash == std::string::npos ? "" : path.substr(0, slash).c_str());
  char* replaced = nullptr;
  parser.ReplaceVariables(raw.c_str(), &replaced);
  // The parser returns a character array that has to be freed here. If it returns none, the raw
  // text is used unchanged.
  std::unique_ptr<char[]> owned(replaced);
  text = owned ? owned.get() : raw;
  // Put back before returning, so that the rest of the skin sees its own file and directory again.
  parser.SetVariable("_FILE_", oldFile.c_str());
  parser.SetVariable("_DIR_", oldDir.c_str());
  return true;
}

bool StartScript(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  const char* src = attributes.GetAttribute("src");
  const char* code = attributes.GetAttribute("script");
  if (!src && !code) {
    f.ReportError("SCRIPT: missing mandatory src attribute.");
    return false;
  }
  IAppScriptEngine* engine = f.GetScriptEngine();
  if (!engine) {
    f.ReportWarning("SCRIPT: current engine does not supports scripts.");
    return false;
  }
  if (f.GetParentModel()) {
    f.ReportError("cannot use SCRIPT tag inside of a collection - tag is ignored.");
    return false;
  }
  // The objects a script requires join the exposed ones, so that they count as listed there. This
  // is left out of the first pass.
  if (!f.IsPreParsed() && f.GetExposedObjects())
    f.AddIdentifierList(attributes.GetAttribute("requires"), f.GetExposedObjects());
  CSkinParser& parser = f.GetParser();
  // Inline code wins when both attributes have content. A section is named after its file and a
  // running number, such as "main.xml#2", which keeps several sections of one file apart.
  if (!IsEmptyText(code)) {
    const std::string file = parser.GetCurrentFile();
    const std::string name = file + "#" + std::to_string(f.NextScriptSection(file));
    return engine->AddScriptSection(name.c_str(), code, f.GetMessageLog(), parser.GetCurrentLine() - 1);
  }
  // An empty src has nothing to add and is no error.
  if (IsEmptyText(src)) return true;
  // Falls back to the text as written when the parser gives no resolved path.
  std::unique_ptr<char[]> resolved(parser.GetPathAttribute(attributes, "src"));
  const std::string path = resolved ? resolved.get() : src;
  // Without preprocessing the engine is given only the path and loads the file itself.
  if (!IsAffirmed(attributes.GetAttribute("preprocess")))
    return engine->AddScriptFile(path.c_str(), f.GetMessageLog());
  std::string text;
  if (!ReadPreprocessed(f, *engine, path, text)) return true;
  // Numbered like inline code, since one file may be added several times with different variable
  // values. The shift is 0 because the text starts at the file's own first line.
  const std::string name = path + "#" + std::to_string(f.NextScriptSection(path));
  return engine->AddScriptSection(name.c_str(), text.c_str(), f.GetMessageLog(), 0);
}

bool StartScriptObjectClass(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  IAppScriptEngine* engine = f.GetScriptEngine();
  if (!engine) {
    f.ReportError("SCRIPT_OBJECT_CLASS: no script engine available, the class is not declared.");
    return false;
  }
  const char* object = attributes.GetAttribute("object_id");
  const char* name = attributes.GetAttribute("class_name");
  // Absent attributes are passed as empty text, never as null, and the engine's answer becomes the
  // result of the element.
  return engine->DeclareObjectClass(object ? object : "", name ? name : "");
}

}  // namespace

// The handlers keep a reference to the factory, so it must outlive their use by the parser.
void RegisterScriptBuilders(CSkinModelFactory& factory) {
  CSkinParser& p = factory.GetParser();
  p.RegisterBeginElementHandler(
      "SCRIPT", [&factory](const IConstNamedAttributes& a) { return StartScript(factory, a); });
  p.RegisterBeginElementHandler("SCRIPT_OBJECT_CLASS", [&factory](const IConstNamedAttributes& a) {
    return StartScriptObjectClass(factory, a);
  });
}

void AttachValueChangedScript(CSkinModelFactory& f, DataModel::Objects::CCaptureParam& param, const char* id,
                              const IConstNamedAttributes& attributes) {
  const char* code = attributes.GetAttribute("on_value_changed_script");
  // A prototype build gets no script, and nothing is reported for it.
  if (!code || f.IsPrototypeBuild()) return;
  IAppScriptEngine* engine = f.GetScriptEngine();
  if (!engine) return;
  CSkinParser& parser = f.GetParser();
  Core::ICommand* command = engine->CompileCommand(code, id, parser.GetCurrentFile(),
                                                   parser.GetCurrentLine() - 1, f.GetMessageLog());
  // When the script does not compile, the parameter simply stays without one. Nothing is returned,
  // so the PARAM element does not fail because of it.
  if (!command) return;
  ISkinModel& model = *f.GetSkinModel();
  // The model owns the command through this adapter, while the connector below only refers to it.
  // The command therefore has to outlast the connector.
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
  // Disconnected before the owned objects go.
  model.AddDisconnectable(new CEventConnector(param.GetValueChangedEvents(), *command), 1);
}

}  // namespace Wexel::AppEngine
