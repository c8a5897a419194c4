// The script engines a skin can use, as the skin document sees them. The scripting
// layer implements them; until a factory is given to a parser, skins that need
// scripts at build time are refused with an error.
#pragma once

#include <cstddef>
#include <string>

#include "core/Command.h"
#include "core/Disconnect.h"
#include "datamodel/DynamicObjectsDictionary.h"
#include "platform/FileSystem.h"
#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

inline constexpr std::size_t kMaxScriptFileBytes = std::size_t(16) << 20;

// A script file read whole when it is a regular file of at most kMaxScriptFileBytes;
// false after logging why.
inline bool ReadBoundedScriptFile(const char* path, std::string& text, Core::IMessageLog* log) {
  const Platform::FileReadResult read = Platform::ReadRegularFile(path, kMaxScriptFileBytes, text);
  if (read == Platform::FileReadResult::kRead) return true;
  const std::string message =
      read == Platform::FileReadResult::kCannotOpen
          ? "Failed to open file '" + std::string(path) + "'"
          : "Failed to load file '" + std::string(path) + "': " + Platform::FileReadResultText(read);
  if (log) log->Log(Core::kMessageError, message.c_str(), 0);
  return false;
}

class IScriptLoader {
 public:
  // Adds a script file as a section of the engine's module.
  virtual bool AddScriptFile(const char* path, Core::IMessageLog* log) = 0;
  // The text of a script file that the engine lets a skin read: only a regular file of
  // at most kMaxScriptFileBytes, so that a FIFO or a device never holds or floods the
  // load. False after logging why. Engines with a sandbox check the path first.
  virtual bool ReadScriptFile(const char* path, std::string& text, Core::IMessageLog* log) {
    return ReadBoundedScriptFile(path, text, log);
  }
  // Adds inline code as a named section whose first line is firstLine.
  virtual bool AddScriptSection(const char* /*name*/, const char* /*code*/, Core::IMessageLog* /*log*/,
                                int /*firstLine*/) {
    return false;
  }
  // Makes a script interface ("OpenGL", "Wz::Graphics", "Wz::GUI") available once.
  virtual bool RequireNamespace(const char* /*name*/, Core::IMessageLog* /*log*/) { return false; }
  // A command that runs code in the module's scope, compiled with the module; the
  // caller owns it. Null when the engine compiles no commands.
  virtual Core::ICommand* CompileCommand(const char* /*code*/, const char* /*name*/, const char* /*path*/,
                                         int /*firstLine*/, Core::IMessageLog* /*log*/) {
    return nullptr;
  }
  virtual ~IScriptLoader() = default;
};

class IAppScriptEngine : public virtual Core::IDisconnect, public virtual IScriptLoader {
 public:
  // Builds the module from the sections added so far.
  virtual bool Build(Core::IMessageLog* log) = 0;
  // Runs code that returns a string in the module's scope; out receives a new[]
  // text (the caller frees it) on success.
  virtual bool EvaluateToString(const char* code, char** out, Core::IMessageLog* log) = 0;
  // Prepares the scripts against the objects they may see before the model is
  // complete (collection prototypes still there); true when nothing needs doing.
  virtual bool PreCompile(const Runtime::IConstDynamicObjectsDictionary& /*objects*/,
                          Core::IMessageLog* /*log*/) {
    return true;
  }
  // Builds the scripts' view of the model's exposed objects.
  virtual bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary& /*exposed*/) { return true; }
  // Presents the model object objectId to scripts as an instance of className.
  virtual bool DeclareObjectClass(const char* /*objectId*/, const char* /*className*/) { return false; }
};

class IAppScriptEngineFactory {
 public:
  // A new engine owned by the caller, or null when scripting cannot be set up.
  virtual IAppScriptEngine* CreateScriptEngine() = 0;
  virtual ~IAppScriptEngineFactory() = default;
};

}  // namespace Wexel::AppEngine
