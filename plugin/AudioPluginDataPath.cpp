/*
 * Derives a plug-in file's paths from the place of its shared library, the package's names and the
 * user's folders, and creates folders only when a write needs them. Both constructors go through
 * Compute, which splits the module path once and builds each text from the pieces.
 * CreateFolderToWrite relies on the user data folder ending with a slash.
 */
#include "plugin/AudioPluginDataPath.h"

#include <string>

#include "core/Path.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

namespace Wexel::Audio::Plugin {

namespace {

const char* const kDefaultMaker = "Pellowin Audio";

std::string Join(const std::string& left, const char* right) {
  Core::Path::CPathString path(left.c_str());
  Core::Path::Append(path, right);
  return path.CStr();
}

std::string Normalised(const std::string& text) {
  Core::Path::CPathString path(text.c_str());
  Core::Path::Normalize(path);
  return path.CStr();
}

std::string AsFolder(const std::string& text) {
  Core::Path::CPathString path(text.c_str());
  Core::Path::Normalize(path);
  Core::Path::AddTrailingSeparator(path);
  return path.CStr();
}

}  // namespace

bool CreateFolderToWrite(const IAudioPluginDataPath& paths, const char* path) {
  const std::string user = paths.GetUserDataFolder();
  const std::string target = Normalised(path ? path : "");
  // The user's data folder ends with "/": only paths inside it.
  if (user.empty() || target.compare(0, user.size(), user) != 0) return true;
  // Cuts off the file name: with the user folder "/d/P/" and the target "/d/P/Presets/a.x", the
  // chain "/d/P/Presets" is made. A slash is certain to be found, since the matched prefix ends
  // with one.
  return Platform::CreateFolderChain(target.substr(0, target.rfind('/')));
}

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package) {
  Compute(Platform::GetModulePath(Platform::GetOwnModuleAddress()).c_str(), package);
}

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const char* modulePath, const IPackageInfo* package) {
  Compute(modulePath, package);
}

void CAudioPluginDllFilePaths::Compute(const char* modulePath, const IPackageInfo* package) {
  const std::string module = Normalised(modulePath ? modulePath : "");
  const std::size_t slash = module.rfind('/');
  // "/p/Synth.so" splits into "/p/" and "Synth.so"; without a slash the folder is empty and the
  // whole text is the file name.
  const std::string folder = slash == std::string::npos ? std::string() : module.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? module : module.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  // Only the last extension goes: "Synth.v2.so" becomes "Synth.v2". A name whose only dot comes
  // first is kept whole.
  if (dot != std::string::npos && dot > 0) file.resize(dot);

  const std::string maker = package && *package->GetMakerName() ? package->GetMakerName() : kDefaultMaker;
  const std::string packageName = package ? package->GetProductName() : "";
  const std::string extra = package ? package->GetExtraText() : "";

  const std::string data = Join(folder, (file + " data").c_str());
  m_factoryDataFolder = data.c_str();
  m_modelFile = Join(Join(data, "Model"), "model.model").c_str();
  m_sharedModelFile = Join(Join(data, "Model"), "shared.model").c_str();
  m_globalModelFile = Join(Join(data, "Model"), "global.model").c_str();
  m_manualFile = Join(data, "manual.pdf").c_str();
  m_aboutFile = Join(Join(data, "About"), "about.xml").c_str();
  m_legalFolder = AsFolder(Join(data, "Legal")).c_str();
  const std::string skins = AsFolder(Join(data, "Skins"));
  m_factorySkinsFolder = skins.c_str();
  m_factoryDefaultSkinFile = Join(skins, "default.xml").c_str();
  m_factoryPresetsFolder = AsFolder(Join(data, "Presets")).c_str();

  // Plug-in files of one package share this folder; the file's own name stands in when the package
  // gives none.
  const std::string base = Join(Join(Platform::GetDocumentsFolder(), maker.c_str()),
                                packageName.empty() ? file.c_str() : packageName.c_str());
  const std::string user = AsFolder(Join(base, extra.c_str()));
  m_userDataFolder = user.c_str();
  m_userSkinsFolder = AsFolder(Join(user, "Skins")).c_str();
  m_userPresetsFolder = AsFolder(Join(user, "Presets")).c_str();

  // The file name is not part of the key. Without a package it is the default maker followed by
  // two underscores.
  m_packageKey = (maker + "_" + packageName + "_" + extra).c_str();

  // Named after the file even when there is a package, so differently named files of one package
  // keep separate settings.
  const std::string settings =
      AsFolder(Join(Join(Platform::GetConfigHomeFolder(), maker.c_str()), file.c_str()));
  // Made by the first file written there ("global.pref", the global model's state).
  m_settingsFolder = settings.c_str();
  m_globalSettingsFile = Join(settings, "global.pref").c_str();
}

}  // namespace Wexel::Audio::Plugin
