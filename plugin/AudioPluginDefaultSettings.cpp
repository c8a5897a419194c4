/*
 * Holds the global defaults (skin file, MIDI assignments of input and output parameters, refresh
 * rate, program change channel, MIDI out) and moves them to and from an XML file.
 * InitParameterDescriptions sizes the assignment lists, fills in defaults and then loads the file.
 * Load checks the whole document before it applies any of it, and Save writes a new file beside
 * the old one and renames it. The skin, the inputs and the outputs each have their own lock;
 * change events are sent after these locks are released.
 */
#include "plugin/AudioPluginDefaultSettings.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DebugOutput.h"
#include "core/Path.h"
#include "platform/FileSystem.h"
#include "plugin/ValueCollectionSerializers.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Audio::Plugin {

// Copies only as many entries as both lists have and resizes neither; further entries in the
// target keep their values.
void CopyControllerSettings(const Containers::IConstVector<IMIDICCSetting>& from,
                            Containers::IVector<IMIDICCSetting>& to) {
  const int n = std::min(from.GetCount(), to.GetCount());
  for (int i = 0; i < n; ++i) {
    const IMIDICCSetting& s = from.GetAt(i);
    IMIDICCSetting& d = to.GetAt(i);
    d.SetType(s.GetType());
    d.SetChannel(s.GetChannel());
    d.SetMIDIEnabled(s.IsMIDIEnabled());
    d.SetAutomationEnabled(s.IsAutomationEnabled());
    d.SetNumber(s.GetNumber());
    d.SetCurve(s.GetCurve());
    d.SetMax(s.GetMax());
    d.SetMin(s.GetMin());
  }
}

namespace {

// With a mapper, the range is whatever values the two ends of the control stand for; without one,
// the parameter's own limits serve.
void SetRange(IMIDICCSetting& setting, const DataModel::IConstParamInfo& info) {
  const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
  setting.SetMin(mapper ? mapper->PositionToValue(0.0) : info.GetMin());
  setting.SetMax(mapper ? mapper->PositionToValue(1.0) : info.GetMax());
}

int CountOf(const CParamInfoList* infos) { return infos ? infos->GetCount() : 0; }

// The copy includes the terminating zero and comes from new[], so whoever receives it must release
// it with delete[].
char* Duplicate(const char* text) {
  const std::size_t length = std::char_traits<char>::length(text);
  char* copy = new char[length + 1];
  std::copy(text, text + length + 1, copy);
  return copy;
}

// Checks of a settings file before any of it is applied: each key that is present must
// read as its type and lie in its range. Absent keys follow the format's history.
class CSettingsCheck {
 public:
  explicit CSettingsCheck(const Serialization::IReadDataStream& stream) : m_stream(stream) {}

  // The whole text is a decimal integer within [low, high].
  void Integer(const char* key, std::int32_t low, std::int32_t high) {
    const char* text = Text(key);
    if (!text) return;
    std::int32_t value = 0;
    const char* end = text + std::strlen(text);
    // from_chars stops at the first character that is no digit, so "12x" is caught by the end
    // pointer and a number too large for 32 bits by the error code. A leading space or plus sign
    // fails as well.
    const auto [ptr, ec] = std::from_chars(text, end, value, 10);
    if (ec != std::errc() || ptr != end || value < low || value > high) Fail(key);
  }
  void Real(const char* key, double low, double high) {
    if (!Text(key)) return;
    double value = 0.0;
    // The range test is negated as a whole so that NaN, for which both comparisons are false, is
    // refused too.
    if (!m_stream.ReadDouble(key, value) || !(value >= low && value <= high)) Fail(key);
  }
  void Boolean(const char* key) {
    bool value = false;
    if (Text(key) && !m_stream.ReadBool(key, value)) Fail(key);
  }
  void Name(const char* key, const char* (*nameAt)(int) noexcept, int count) {
    const char* text = Text(key);
    if (!text) return;
    for (int i = 0; i < count; ++i)
      if (std::strcmp(nameAt(i), text) == 0) return;
    Fail(key);
  }
  const std::string& Failure() const noexcept { return m_failure; }
  // Only the first failure is kept, so the order of the checks decides which key is reported.
  void Fail(const std::string& key) {
    if (m_failure.empty()) m_failure = key;
  }

 private:
  // Null means that the key is absent. The array read is owned by m_texts, so the returned pointer
  // stays valid as long as this checker.
  const char* Text(const char* key) {
    char* text = nullptr;
    if (!m_stream.ReadString(key, text)) return nullptr;
    m_texts.emplace_back(text);
    return text;
  }

  const Serialization::IReadDataStream& m_stream;
  std::vector<std::unique_ptr<char[]>> m_texts;
  std::string m_failure;
};

// One MIDI assignment record; its range lies within its parameter's.
class CSettingRecordCheck : public virtual Serialization::IDeSerialize {
 public:
  explicit CSettingRecordCheck(const DataModel::IConstParamInfo* parameter) : m_parameter(parameter) {}
  // Returns true even for a damaged record; the finding travels in the failure member, which the
  // caller reads afterwards.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    failure = FindDamagedMIDISetting(stream, m_parameter);
    return true;
  }
  std::string failure;

 private:
  const DataModel::IConstParamInfo* m_parameter;
};

// The first key of the document that is damaged, "" when none.
struct CRecords {
  int count;
  const CParamInfoList* infos;
};

// A damaged entry inside a list is reported with its path: the list's name, the element's key and
// the field, joined by dots.
std::string FindDamagedSetting(const Serialization::IReadDataStream& stream, CRecords inputs,
                               CRecords outputs) {
  CSettingsCheck check(stream);
  // The upper limit matches the version that SerializeTo writes. A file marked 5 is refused as a
  // whole, so both numbers must be raised together.
  check.Integer("version", 0, 4);
  check.Real("outputRefreshRate", 0.1, 1000.0);
  check.Integer("programChangeChannel", -1, 16);
  check.Boolean("midiOutForInputParamsEnabled");
  for (const auto& [list, records] :
       {std::pair{"inputCCSettings", inputs}, std::pair{"outputCCSettings", outputs}}) {
    struct CList : Serialization::IDeSerialize {
      bool DeSerializeFrom(const Serialization::IReadDataStream& items) override {
        const int described = records.infos ? records.infos->GetCount() : 0;
        for (int i = 0; i < records.count && failure.empty(); ++i) {
          // A record without a described parameter is still checked, but its range then has no
          // parameter limits to meet.
          CSettingRecordCheck record(i < described ? &records.infos->GetAt(i) : nullptr);
          const std::string key = ElementKey("item", i);
          // An absent record is no damage; the loop goes on to the next one.
          if (items.ReadObject(key.c_str(), record) && !record.failure.empty())
            failure = key + "." + record.failure;
        }
        return true;
      }
      CRecords records{};
      std::string failure;
    } items;
    items.records = records;
    stream.ReadObject(list, items);
    if (!items.failure.empty()) check.Fail(std::string(list) + "." + items.failure);
  }
  return check.Failure();
}

// The settings' skin is loaded with its scripts: it must lie in the product's folders
// (links followed as far as the path exists).
bool IsInsideSkinFolders(const IAudioPluginDataPath& paths, const std::string& path) {
  std::error_code error;
  // Links and ".." are resolved before the comparison, so a path is judged by where it leads and
  // not by how it is spelled.
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  for (const char* folder :
       {paths.GetFactoryDataFolder(), paths.GetFactorySkinsFolder(), paths.GetUserSkinsFolder()}) {
    if (!folder || !*folder) continue;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    // A folder that cannot be resolved is passed over; the others can still match.
    if (error || root.empty()) continue;
    // The slash at the end keeps "/a/Skins2/x.xml" from matching the folder "/a/Skins".
    const std::string prefix = root.string() == "/" ? "/" : root.string() + "/";
    if (file.string().compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace

std::string FindDamagedMIDITrigger(const Serialization::IReadDataStream& record) {
  CSettingsCheck check(record);
  check.Integer("channel", 0, 16);
  check.Integer("number", 0, 127);
  check.Boolean("midiEnabled");
  return check.Failure();
}

std::string FindDamagedMIDISetting(const Serialization::IReadDataStream& record,
                                   const DataModel::IConstParamInfo* parameter) {
  // Without a parameter every finite number passes, while an infinity lies beyond these limits and
  // fails.
  const double huge = std::numeric_limits<double>::max();
  double low = -huge, high = huge;
  if (parameter) {
    // The limits are put in order first: a parameter that runs from 10 down to 0 accepts records
    // from 0 to 10.
    low = std::min(parameter->GetMin(), parameter->GetMax());
    high = std::max(parameter->GetMin(), parameter->GetMax());
  }
  CSettingsCheck check(record);
  check.Integer("version", 0, 3);
  check.Integer("channel", 0, 16);
  check.Integer("number", 0, 127);
  for (const char* key : {"midiEnabled", "automationEnabled", "enabled"}) check.Boolean(key);
  check.Name("curve", MIDICurveName, kMIDICurveCount);
  check.Name("type", MIDITypeName, kMIDITypeCount);
  check.Real("min", low, high);
  check.Real("max", low, high);
  return check.Failure();
}

bool SaveReplacing(const Serialization::CXmlDataObject& document, const std::string& path) {
  // The temporary file lies in the same folder as the target, because rename can replace a file in
  // one step only within one file system. mkstemp turns the X's into a unique name.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // The descriptor stays open while the document is saved by name, so that fsync can push the
  // contents to disk before the rename puts them in the old file's place.
  bool ok = document.SaveFile(temporary.c_str()) && fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released even when an earlier
  // step failed.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  // After a failure only the temporary file goes; whatever was at the target path is still there.
  if (!ok) unlink(temporary.c_str());
  return ok;
}

CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths)
    : m_skinFile(paths.GetFactoryDefaultSkinFile()),
      m_paths(paths),
      m_factoryDataFolder(paths.GetFactoryDataFolder()) {}

void CAudioPluginDefaultSettings::InitParameterDescriptions(const CParamInfoList& inputs,
                                                            const CParamInfoList& outputs) {
  {
    System::CLockScope once(m_initLock);
    // Only the first call does the work; later ones leave lists and descriptions as they are.
    if (m_descriptionsSet) return;
    m_descriptionsSet = true;
  }
  {
    System::CLockScope scope(m_inputLock);
    // The description list is kept by address and read again by Load and ResetToDefaults, so it
    // must stay alive as long as they can be called. The same holds for the outputs.
    m_inputInfos = &inputs;
    m_inputs.SetCount(inputs.GetCount());
    InitInputCCSettings(m_inputs);
  }
  {
    System::CLockScope scope(m_outputLock);
    m_outputInfos = &outputs;
    m_outputs.SetCount(outputs.GetCount());
    InitOutputCCSettings(m_outputs);
  }
  // Comes last because Load checks the file against the list sizes set above, and takes both locks
  // itself.
  Load();
}

void CAudioPluginDefaultSettings::InitInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const {
  // Before the descriptions are set the count is 0 and nothing is touched.
  const int n = std::min(settings.GetCount(), CountOf(m_inputInfos));
  // Fewer than 128 parameters fit on one controller number each on every channel;
  // more run through the numbers channel by channel.
  const bool spread = n >= 128;
  // With 100 parameters, all get channel 0 and numbers 0 to 99. With 200, the first 128 fill
  // channel 1, and the parameter at index 128 gets channel 2, number 0.
  int channel = spread ? 1 : 0;
  int number = 0;
  for (int i = 0; i < n; ++i) {
    IMIDICCSetting& s = settings.GetAt(i);
    s.SetChannel(channel);
    s.SetMIDIEnabled(false);
    s.SetAutomationEnabled(true);
    s.SetNumber(spread ? number : i);
    SetRange(s, m_inputInfos->GetAt(i));
    if (spread && ++number > 127) {
      number = 0;
      // After channel 16 the count returns to channel 1, so from index 2048 on the assignments
      // repeat.
      channel = channel >= 16 ? 1 : channel + 1;
    }
  }
}

void CAudioPluginDefaultSettings::InitOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const {
  const int n = std::min(settings.GetCount(), CountOf(m_outputInfos));
  int channel = 1;
  // Numbers start at 1 on the first channel only: index 126 gets channel 1, number 127, and index
  // 127 gets channel 2, number 0.
  int number = 1;
  for (int i = 0; i < n; ++i) {
    IMIDICCSetting& s = settings.GetAt(i);
    s.SetChannel(channel);
    s.SetMIDIEnabled(false);
    // Outputs start with both MIDI and automation off, whereas inputs start with automation on.
    s.SetAutomationEnabled(false);
    s.SetNumber(number);
    SetRange(s, m_outputInfos->GetAt(i));
    if (++number > 127) {
      number = 0;
      channel = channel >= 16 ? 1 : channel + 1;
    }
  }
}

// Takes the three locks one after another, never two at once, and sends no events.
void CAudioPluginDefaultSettings::ResetToDefaults() {
  {
    System::CLockScope scope(m_skinLock);
    m_skinFile = m_paths.GetFactoryDefaultSkinFile();
  }
  {
    System::CLockScope scope(m_inputLock);
    InitInputCCSettings(m_inputs);
  }
  {
    System::CLockScope scope(m_outputLock);
    InitOutputCCSettings(m_outputs);
  }
  m_outputRefreshRate = m_defaultOutputRefreshRate;
}

bool CAudioPluginDefaultSettings::Load() {
  const char* path = m_paths.GetGlobalSettingsFile();
  // Without a settings path there is nothing to load, which counts as success and changes nothing.
  if (!*path) return true;
  Serialization::CXmlDataObject document("Root");
  // No file yet is the normal first run; anything else that fails is reported.
  if (access(path, F_OK) != 0 && errno == ENOENT) {
    ResetToDefaults();
    return true;
  }
  if (!document.LoadFile(path)) {
    const std::string line = std::string("Global settings: cannot read \"") + path + "\" (" +
                             document.GetErrorText() + "); kept the current settings";
    System::OutputDebugLine(line.c_str());
    return false;
  }
  // A damaged file is not applied in part: the settings in force stay whole.
  const std::string damaged = FindDamagedSetting(document, {m_inputs.GetCount(), m_inputInfos},
                                                 {m_outputs.GetCount(), m_outputInfos});
  if (!damaged.empty()) {
    const std::string line = std::string("Global settings: \"") + path + "\" is damaged (\"" + damaged +
                             "\" does not read or is out of range); kept the current settings";
    System::OutputDebugLine(line.c_str());
    return false;
  }
  // Absent keys pass the check, so the defaults go in first; what the file does not mention then
  // starts from them and not from earlier settings.
  ResetToDefaults();
  DeSerializeFrom(document);
  return true;
}

bool CAudioPluginDefaultSettings::Save() {
  const std::string path = m_paths.GetGlobalSettingsFile();
  if (path.empty()) return false;
  char* folder = Core::Path::GetFolder(path.c_str());
  const std::string folderText = folder ? folder : "";
  delete[] folder;
  // The folder may not exist yet, since computing the paths does not create it.
  bool ok = Platform::CreateFolderChain(folderText);
  if (ok) {
    Serialization::CXmlDataObject document("GlobalSettings");
    SerializeTo(document);
    ok = SaveReplacing(document, path);
  }
  if (!ok)
    System::OutputDebugLine(("Global settings: cannot write \"" + path + "\"; the old file is kept").c_str());
  return ok;
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path) {
  System::CLockScope scope(m_skinLock);
  m_skinFile = path ? path : "";
}

// The text is duplicated under the lock, so a SetSkinFile on another thread cannot change it
// halfway. The caller owns the copy.
void CAudioPluginDefaultSettings::GetSkinFile(char*& path) const {
  System::CLockScope scope(m_skinLock);
  path = Duplicate(m_skinFile.CStr());
}

void CAudioPluginDefaultSettings::GetDefaultSkinFile(char*& path) const {
  path = Duplicate(m_paths.GetFactoryDefaultSkinFile());
}

void CAudioPluginDefaultSettings::SetInputCCSettings(
    const Containers::IConstVector<IMIDICCSetting>& settings) {
  {
    System::CLockScope scope(m_inputLock);
    CopyControllerSettings(settings, m_inputs);
  }
  // Sent after the lock is released, so a listener can fetch the new settings without this thread
  // still holding it.
  m_inputEvents.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(
    const Containers::IConstVector<IMIDICCSetting>& settings) {
  {
    System::CLockScope scope(m_outputLock);
    CopyControllerSettings(settings, m_outputs);
  }
  m_outputEvents.Notify();
}

// The caller sizes the list beforehand; a shorter one receives only its first entries.
void CAudioPluginDefaultSettings::GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const {
  System::CLockScope scope(m_inputLock);
  CopyControllerSettings(m_inputs, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const {
  System::CLockScope scope(m_outputLock);
  CopyControllerSettings(m_outputs, settings);
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate) {
  // Setting the present rate again sends no event.
  if (rate == m_outputRefreshRate) return;
  m_outputRefreshRate = rate;
  m_refreshRateEvents.Notify();
}

void CAudioPluginDefaultSettings::SetMIDIOutForInputParamsEnabled(bool enabled) {
  if (enabled == m_midiOut) return;
  m_midiOut = enabled;
  m_midiOutEvents.Notify();
}

bool CAudioPluginDefaultSettings::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("version", 4);
  {
    System::CLockScope scope(m_skinLock);
    Core::Path::CPathString skin(m_skinFile.CStr());
    // Stored relative to the factory data folder, so a skin in it is still found after the plug-in
    // and its data have moved together. DeSerializeFrom turns the path back using the same folder.
    if (*m_factoryDataFolder.CStr()) Core::Path::MakeRelative(skin, m_factoryDataFolder.CStr());
    // The write stands before "&& ok" here and below, so each key is still attempted after an
    // earlier one failed.
    ok = stream.WriteString("skinFile", skin.CStr()) && ok;
  }
  {
    System::CLockScope scope(m_inputLock);
    ok = stream.WriteObject("inputCCSettings", TVectorSerializer<IMIDICCSetting>(m_inputs, "item")) && ok;
  }
  {
    System::CLockScope scope(m_outputLock);
    ok = stream.WriteObject("outputCCSettings", TVectorSerializer<IMIDICCSetting>(m_outputs, "item")) && ok;
  }
  ok = stream.WriteDouble("outputRefreshRate", m_outputRefreshRate) && ok;
  ok = stream.WriteInt("programChangeChannel", m_programChangeChannel) && ok;
  ok = stream.WriteBool("midiOutForInputParamsEnabled", m_midiOut) && ok;
  return ok;
}

bool CAudioPluginDefaultSettings::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  // With this flag set, the version no longer decides which keys are read, a missing MIDI out key
  // leaves that setting alone, and the result is true whatever was missing.
  const bool current = stream.GetStreamFlag();
  std::int32_t version = 0;
  bool ok = stream.ReadInt("version", version);
  char* skin = nullptr;
  if (stream.ReadString("skinFile", skin)) {
    Core::Path::CPathString path(skin);
    delete[] skin;
    Core::Path::MakeAbsolute(path, m_factoryDataFolder.CStr());
    System::CLockScope scope(m_skinLock);
    // Tested only once the path is absolute. A refused skin is replaced by the factory default and
    // does not make the read fail.
    if (IsInsideSkinFolders(m_paths, path.CStr())) {
      m_skinFile = path.CStr();
    } else {
      System::OutputDebugLine(
          (std::string("Global settings: skin outside the skins folders refused: ") + path.CStr()).c_str());
      m_skinFile = m_paths.GetFactoryDefaultSkinFile();
    }
  } else {
    ok = false;
  }
  {
    System::CLockScope scope(m_inputLock);
    TVectorDeSerializer<IMIDICCSetting> inputs(m_inputs, "item");
    ok = stream.ReadObject("inputCCSettings", inputs) && ok;
  }
  {
    System::CLockScope scope(m_outputLock);
    TVectorDeSerializer<IMIDICCSetting> outputs(m_outputs, "item");
    ok = stream.ReadObject("outputCCSettings", outputs) && ok;
  }
  // The version decides between reading and a fallback: a version 2 file gets the default refresh
  // rate and program change channel -1, while a version 3 file supplies its rate and still gets
  // -1.
  if (version >= 3 || current) {
    ok = stream.ReadDouble("outputRefreshRate", m_outputRefreshRate) && ok;
  } else {
    m_outputRefreshRate = m_defaultOutputRefreshRate;
  }
  if (version >= 4 || current) {
    ok = stream.ReadInt("programChangeChannel", m_programChangeChannel) && ok;
  } else {
    m_programChangeChannel = -1;
  }
  // This key has no version of its own; when it is absent, MIDI out is switched off and the read
  // still succeeds.
  if (!stream.ReadBool("midiOutForInputParamsEnabled", m_midiOut) && !current) m_midiOut = false;
  return ok || current;
}

}  // namespace Wexel::Audio::Plugin
