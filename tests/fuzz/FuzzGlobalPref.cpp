// "global.pref": the input is the file, loaded by the settings of a plug-in with four
// input parameters and two output values; a file that loads is saved and loaded again.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "datamodel/ParamInfo.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Wexel::Audio::Plugin;

namespace {

class CPaths : public CAudioPluginFilePathsBase {
 public:
  CPaths() {
    m_factoryDataFolder = (WexelFuzz::Folder() + "/factory").c_str();
    m_factoryDefaultSkinFile = (WexelFuzz::Folder() + "/factory/Skins/default.xml").c_str();
    // Has to be the name that the entry point writes the input under, or the settings would not
    // load it.
    m_globalSettingsFile = (WexelFuzz::Folder() + "/global.pref").c_str();
  }
};

class CInfos : public Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo> {
 public:
  // Ranges widen with the index while the default stays 0 and inside them: the entry for i = 3
  // runs from -3 to 13.
  explicit CInfos(int count) {
    for (int i = 0; i < count; ++i)
      m_infos.push_back(std::make_unique<Wexel::DataModel::Objects::CParamInfo>(2, -i, 10.0 + i, 0.0));
  }
  std::int32_t GetCount() const override { return std::int32_t(m_infos.size()); }
  const Wexel::DataModel::IConstParamInfo& GetAt(int index) const override {
    // The index is not checked, so it must lie from 0 to GetCount() - 1.
    return *m_infos[std::size_t(index)];
  }

 private:
  std::vector<std::unique_ptr<Wexel::DataModel::Objects::CParamInfo>> m_infos;
};

void Quiet(const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Wexel::System::SetDebugSink(&Quiet, nullptr);
  static const CPaths paths;
  static const CInfos inputs(4), outputs(2);
  // The file must be in place before InitParameterDescriptions, which loads it.
  WexelFuzz::WriteFile("global.pref", data, size);
  CAudioPluginDefaultSettings settings(paths);
  settings.InitParameterDescriptions(inputs, outputs);  // loads the file
  const double rate = settings.GetOutputRefreshRate();
  // Written as a negated range test so that NaN, for which both comparisons are false, aborts too.
  // 1000 passes and 0 does not.
  if (!(rate > 0.0 && rate <= 1000.0)) std::abort();
  // A save that reports failure is accepted; after a successful one, a fresh object must load
  // exactly the same rate.
  if (settings.Save()) {
    CAudioPluginDefaultSettings again(paths);
    again.InitParameterDescriptions(inputs, outputs);
    if (again.GetOutputRefreshRate() != rate) std::abort();
  }
  return 0;
}
