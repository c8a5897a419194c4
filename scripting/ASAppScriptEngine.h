// The script engine of one skin model: the model's script files and sections built into
// one module, the scripts attached to single model objects compiled as commands (the word
// this standing for the object's identifier), and the model's objects reachable from
// scripts as a tree of typed script objects whose top-level nodes are globals.
#pragma once

#include <angelscript/scripthandle.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "appengine/document/AppScriptEngine.h"
#include "scripting/ASEngine.h"
#include "scripting/ASProxies.h"

namespace Wexel::AppEngineAngelScript {

using AngelScriptEngine::CASEngine;

// The code with every standalone word "this" replaced by objectId (none when it is empty).
std::string ReplaceThis(const std::string& code, const std::string& objectId);

class CASAppScriptEngine : public virtual AppEngine::IAppScriptEngine {
 public:
  CASAppScriptEngine();
  CASAppScriptEngine(const CASAppScriptEngine&) = delete;
  CASAppScriptEngine& operator=(const CASAppScriptEngine&) = delete;
  ~CASAppScriptEngine() override;

  // A new script world with the model types and getObjectById; false when the script
  // library or one standard type cannot be set up.
  bool Initialise();

  // Every script object becomes dead; pending object scripts are dropped.
  void Disconnect() override;
  bool AddScriptFile(const char* path, Core::IMessageLog* log) override;
  bool ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log) override;
  bool AddScriptSection(const char* name, const char* code, Core::IMessageLog* log, int firstLine) override;
  bool RequireNamespace(const char* name, Core::IMessageLog* log) override;
  // An object script: compiled by the next Build; runs nothing until then, nor when it
  // does not compile. The caller owns it; one that outlives the engine runs nothing.
  Core::ICommand* CompileCommand(const char* code, const char* objectId, const char* sectionName,
                                 int firstLine, Core::IMessageLog* log) override;
  // Builds the module once, then compiles the pending object scripts.
  bool Build(Core::IMessageLog* log) override;
  bool EvaluateToString(const char* code, char** out, Core::IMessageLog* log) override {
    return m_engine.EvaluateToString(code, out, log);
  }
  // Declares the script types of the objects.
  bool PreCompile(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log) override;
  bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary& objects) override;
  // The first class given for a path stays.
  bool DeclareObjectClass(const char* objectId, const char* className) override;

  // BuildScriptModel with a log for the globals that cannot be made.
  bool BuildObjects(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log);
  // The script object of an identifier ("dsp.gain"), or a null handle.
  AngelScript::CScriptHandle GetObjectById(const std::string& id) const;
  // The script object of the first identifier the bound dictionary holds object under.
  AngelScript::CScriptHandle FindScriptObject(const Runtime::IDynamicObject* object) const;
  const Runtime::IConstDynamicObjectsDictionary* GetDictionary() const noexcept { return m_dictionary; }

  CASEngine& GetEngine() noexcept { return m_engine; }
  asIScriptEngine* GetScriptEngine() const noexcept { return m_engine.GetScriptEngine(); }
  CASObjectSet* GetObjectSet() const noexcept { return m_objects; }
  Core::ICommand& GetChangeBeginCommand() noexcept { return m_changeBegin; }
  Core::ICommand& GetChangeEndCommand() noexcept { return m_changeEnd; }

  struct CObjectScript;
  struct CModelNode;

 private:
  // What a declared script type holds: its kind, its handle members in slot order and,
  // for collections, its elements' type. Blocks are laid out from it, never from the
  // identifiers a later dictionary holds.
  struct CTypeLayout {
    int kind = kObjectKind;
    std::vector<std::pair<std::string, std::string>> members;  // name, full type name
    std::string element;
  };
  struct CMemberRecord {
    std::int64_t count;
    std::string type;
    std::string name;
  };
  struct CDeclared {
    std::int64_t count = 0;
    std::string type;
  };

  std::unique_ptr<CModelNode> BuildTree(const Runtime::IConstDynamicObjectsDictionary& objects) const;
  CDeclared DeclareType(CModelNode& node, Core::IMessageLog* log);
  CDeclared DeclareRoot(CModelNode& root, Core::IMessageLog* log);
  std::vector<CMemberRecord> DeclareMembers(CModelNode& node, Core::IMessageLog* log);
  std::int64_t RegisterNodeType(const std::string& name, const char* ns, int kind,
                                const std::vector<CMemberRecord>& members, const std::string& element);
  void* CreateRoot(CModelNode& root, CASObjectSet& set, Core::IMessageLog* log);
  void* CreateObject(CModelNode* node, const std::string& type, CASObjectSet& set);
  void CreateElements(CModelNode& node, CASCollectionProxy& proxy, const std::string& elementType,
                      std::size_t previous);
  void Refresh(CModelNode* node, const std::string& type, void* block);
  const CTypeLayout* FindLayout(const std::string& type) const;
  void OnChangeBegin() { ++m_changeCounter; }
  void OnChangeEnd();
  // Collection elements made or dropped as the bound dictionary now says.
  void RefreshTree();
  void ReleaseScripts();
  void ReleaseObjects();
  static void GetObjectByIdGeneric(AngelScript::asIScriptGeneric* generic);

  std::int32_t m_classCounter = 0;
  std::unordered_map<std::string, std::string> m_globalTypes;
  std::unordered_map<std::string, std::int64_t> m_elementCounts;
  std::unordered_map<std::string, std::string> m_objectClasses;
  std::unordered_map<std::string, std::string> m_classSignatures;
  std::unordered_map<std::string, std::string> m_namedClasses;
  std::unordered_map<std::string, CTypeLayout> m_layouts;
  // The root's slots: the top-level names and their types when the tree was built.
  std::vector<std::pair<std::string, std::string>> m_rootSlots;
  CASEngine m_engine;
  CASObjectSet* m_objects = nullptr;
  // Trees replaced by a later BuildObjects, kept dead for the globals that still name them.
  std::vector<CASObjectSet*> m_retired;
  std::int64_t m_objectCount = 0;
  const Runtime::IConstDynamicObjectsDictionary* m_dictionary = nullptr;
  Core::TCommand<CASAppScriptEngine> m_changeBegin{this, &CASAppScriptEngine::OnChangeBegin};
  Core::TCommand<CASAppScriptEngine> m_changeEnd{this, &CASAppScriptEngine::OnChangeEnd};
  std::int32_t m_changeCounter = 0;
  std::vector<std::shared_ptr<CObjectScript>> m_pending;
  // Every object script made, so that none keeps a script past this world.
  std::vector<std::weak_ptr<CObjectScript>> m_scripts;
  bool m_moduleBuilt = false;
};

// The plug-in's script engine factory: engines with the GUI script library imported,
// confined to the sandbox it is given (by default nothing may be touched).
class CASAppScriptEngineFactory : public virtual AppEngine::IAppScriptEngineFactory {
 public:
  // Null when the script library cannot be set up.
  AppEngine::IAppScriptEngine* CreateScriptEngine() override;
  void SetSandbox(const AngelScriptEngine::CScriptSandbox& sandbox) { m_sandbox = sandbox; }

  // The process-wide instance, the default factory of models built without parent.
  static CASAppScriptEngineFactory& Instance();

 private:
  AngelScriptEngine::CScriptSandbox m_sandbox;
};

}  // namespace Wexel::AppEngineAngelScript
