// The script engines a skin can use, as the skin document sees them. The scripting
// layer implements them; until a factory is given to a parser, skins that need
// scripts at build time are refused with an error.
#pragma once

#include "core/Disconnect.h"
#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

class IScriptLoader {
 public:
  // Adds a script file as a section of the engine's module.
  virtual bool AddScriptFile(const char* path, Core::IMessageLog* log) = 0;
  virtual ~IScriptLoader() = default;
};

class IAppScriptEngine : public virtual Core::IDisconnect, public virtual IScriptLoader {
 public:
  // Builds the module from the sections added so far.
  virtual bool Build(Core::IMessageLog* log) = 0;
  // Runs code that returns a string in the module's scope; out receives a new[]
  // text (the caller frees it) on success.
  virtual bool EvaluateToString(const char* code, char** out, Core::IMessageLog* log) = 0;
};

class IAppScriptEngineFactory {
 public:
  // A new engine owned by the caller, or null when scripting cannot be set up.
  virtual IAppScriptEngine* CreateScriptEngine() = 0;
  virtual ~IAppScriptEngineFactory() = default;
};

}  // namespace Wexel::AppEngine
