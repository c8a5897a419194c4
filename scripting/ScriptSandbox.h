// What a skin's scripts may touch. Skins are outside input (user and third-party
// skins, skins named by presets), so every file a script opens, lists, includes,
// loads or saves must lie inside the folders the skin host gives, and shell
// commands run only for skins of the factory data folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexel::Core {
class IMessageLog;
}

namespace Wexel::AngelScriptEngine {

class CScriptSandbox {
 public:
  // A sandbox with no roots: every file and command is refused.
  CScriptSandbox() = default;

  // The skin's own folder: readable, and the base of relative paths. Commands are
  // allowed when it lies inside the factory data folder.
  void SetSkinFolder(const std::string& folder);
  void SetFactoryDataFolder(const std::string& folder);
  // Readable and writable (the user's skins and presets folders, the product's
  // folder inside the documents folder). A folder still missing is created when a
  // script first writes into it.
  void AddUserFolder(const std::string& folder);

  const std::string& GetSkinFolder() const noexcept { return m_skinFolder; }
  // A path made absolute against the skin's folder, without "." and "..".
  std::string MakeAbsolute(const std::string& path) const;

  // The resolved path (symbolic links followed) when it may be read or written,
  // else "" after logging one message that names the call and the path. A path
  // to be written may not exist yet; its folder must. A last name that is a link to
  // nothing is refused: writing through it would create the link's target.
  std::string CheckRead(const std::string& path, const char* call, Core::IMessageLog* log) const;
  std::string CheckWrite(const std::string& path, const char* call, Core::IMessageLog* log) const;
  // True when shell commands may run; otherwise logs that call was refused.
  bool CheckCommand(const std::string& command, Core::IMessageLog* log) const;

  // The skin's budgets of the host's files, shared by the copies of one sandbox (the script
  // worlds of one skin). Each refuses past its limit, and logs the first refusal of each kind.
  bool TakeOpenFile(const char* call, Core::IMessageLog* log) const;
  void GiveBackOpenFile() const noexcept;
  // Room for bytes more, and for the file at path when it is still to be made (path "": none).
  bool ChargeWrite(const std::string& path, std::int64_t bytes, const char* call,
                   Core::IMessageLog* log) const;
  // Bytes a whole-file writer wrote after ChargeWrite let it start.
  void AddWritten(std::int64_t bytes) const noexcept;

 private:
  std::string Resolve(const std::string& path, bool mayBeNew) const;
  // The resolved user folders, with those of m_missingUserFolders that exist by now, after
  // creating the one that the file to be written lies in.
  std::vector<std::string> WriteRoots(const std::string& written) const;
  static bool Inside(const std::string& path, const std::vector<std::string>& roots);
  void Refuse(const char* call, const std::string& path, Core::IMessageLog* log) const;

  struct SUsage {
    std::atomic<int> openFiles{0};
    std::atomic<int> madeFiles{0};
    std::atomic<std::int64_t> writtenBytes{0};
    std::atomic<bool> reported[3] = {false, false, false};
  };
  void RefuseOnce(int kind, const std::string& text, Core::IMessageLog* log) const;

  std::string m_skinFolder;
  std::string m_factoryDataFolder;
  std::vector<std::string> m_readRoots;           // resolved
  std::vector<std::string> m_writeRoots;          // resolved
  std::vector<std::string> m_missingUserFolders;  // normalised; missing when given
  std::shared_ptr<SUsage> m_usage = std::make_shared<SUsage>();
};

}  // namespace Wexel::AngelScriptEngine
