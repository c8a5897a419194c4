/*
 * Turns a nested skin into a value that its parent's model state can store, and back. The data
 * class holds the source type, the source text and the nested model's state. The wrapper fills it
 * from the running skin in GetValue and hands a stored one to Reload in SetValue, after
 * IsAcceptedSubSkinSource has judged the source. Until Disconnect, it passes events of the nested
 * skin on to the value's listeners.
 */
#include "appengine/skinui/load/SubSkinPersistence.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/ObjectFactory.h"
#include "core/Path.h"
#include "core/TextFunctions.h"

namespace Wexel::AppEngine {

namespace {

// Read back into the nested model's state when a model state is read.
[[maybe_unused]] const bool registered =
    Runtime::TStaticFactory<CSubSkinPersistentData, DataModel::Objects::IDynamicPropertyValue>::registered;

std::string TakeText(char* text) {
  std::unique_ptr<char[]> owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

// The real path with '\' read as '/', or "" when it does not exist.
std::string Resolve(const std::string& path) {
  std::string slashes = path;
  for (char& c : slashes) c = c == '\\' ? '/' : c;
  char resolved[PATH_MAX];
  return ::realpath(slashes.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Expects path to be resolved already, since only folder is resolved here. A folder that does not
// exist holds nothing.
bool Inside(const std::string& path, const std::string& folder) {
  const std::string root = Resolve(folder);
  if (root.empty() || path.empty()) return false;
  // The closing slash makes the match end at a folder boundary: "/skins" becomes "/skins/", which
  // "/skins/a.xml" starts with and "/skins2/a.xml" does not.
  const std::string prefix = root.back() == '/' ? root : root + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CSubSkinPersistentData::CSubSkinPersistentData(const CSubSkinPersistentData& other)
    : sourceType(other.sourceType), source(other.source), state(other.state) {}

const void* CSubSkinPersistentData::GetConstInterface(const char* id) const {
  return id && std::strcmp(id, ClassId) == 0 ? this : nullptr;
}

bool CSubSkinPersistentData::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = true;
  if (sourceType == kSourceFile || sourceType == kSourceString)
    ok = stream.WriteString("srcType", sourceType == kSourceFile ? "file" : "string");
  ok = stream.WriteString("src", source.c_str()) && ok;
  return stream.WriteObject("state", state) && ok;
}

bool CSubSkinPersistentData::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  char* text = nullptr;
  if (stream.ReadString("srcType", text)) {
    const std::string type = TakeText(text);
    if (type == "file") sourceType = kSourceFile;
    if (type == "string") sourceType = kSourceString;
  }
  // TakeText has freed the first buffer, so its address must not go into the next read.
  text = nullptr;
  const bool hasSource = stream.ReadString("src", text);
  if (hasSource) source = TakeText(text);
  const bool hasState = stream.ReadObject("state", state);
  return (hasSource && hasState) || stream.GetStreamFlag();
}

bool IsAcceptedSubSkinSource(ISubSkinSource& skin, const std::vector<std::string>& allowedFolders,
                             int sourceType, const std::string& source) {
  if (sourceType == CSubSkinPersistentData::kSourceString) return source == skin.GetDeclaredMarkup();
  if (sourceType != CSubSkinPersistentData::kSourceFile) return false;
  std::string path = source;
  for (char& c : path) c = c == '\\' ? '/' : c;
  // Compared as text first, so the declared file is accepted even when it does not exist. An empty
  // source passes only if the declared file is empty too.
  if (path == skin.GetDeclaredFile()) return true;
  // Resolving comes before the folder checks: with plain folders, "/skins/../other/b.xml" is
  // judged as "/other/b.xml", and "/skins" does not let it in.
  const std::string resolved = Resolve(path);
  if (resolved.empty()) return false;
  if (resolved == Resolve(skin.GetDeclaredFile())) return true;
  for (const std::string& folder : allowedFolders) {
    if (Inside(resolved, folder)) return true;
  }
  return Inside(resolved, skin.GetDeclaringFolder());
}

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(ISubSkinSource* skin,
                                                     std::vector<std::string> allowedFolders,
                                                     Core::IMessageLog* log)
    : m_skin(skin), m_allowed(std::move(allowedFolders)), m_log(log) {
  m_sourceListener = std::make_unique<Core::TCommand<CSubSkinPersistentWrapper>>(
      this, &CSubSkinPersistentWrapper::OnSourceChanged);
  m_loadedListener = std::make_unique<Core::TCommand<CSubSkinPersistentWrapper>>(
      this, &CSubSkinPersistentWrapper::OnSourceChanged);
  m_modelListener = std::make_unique<Core::TCommand<CSubSkinPersistentWrapper>>(
      this, &CSubSkinPersistentWrapper::OnModelChanged);
  m_skin->GetSourceEvents().AddListener(m_sourceListener.get());
  m_skin->GetLoadedEvents().AddListener(m_loadedListener.get());
  m_skin->GetModel().GetStateModifiedEvents().AddListener(m_modelListener.get());
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper() { Disconnect(); }

// Clearing m_skin makes a second call, such as the destructor's, do nothing. Afterwards GetValue
// returns the last value held and SetValue has no effect.
void CSubSkinPersistentWrapper::Disconnect() {
  if (!m_skin) return;
  m_skin->GetSourceEvents().RemoveListener(m_sourceListener.get());
  m_skin->GetLoadedEvents().RemoveListener(m_loadedListener.get());
  m_skin->GetModel().GetStateModifiedEvents().RemoveListener(m_modelListener.get());
  m_skin = nullptr;
}

char* CSubSkinPersistentWrapper::GetValueAsText() const { return Core::DuplicateString(m_info.GetName()); }

void CSubSkinPersistentWrapper::OnModelChanged() {
  // Skips the changes that SetValue's own Reload causes while it runs; those of a load carried out
  // later do mark the snapshot stale.
  if (m_applying) return;
  m_stale = true;
  m_changed.Notify();
}

const DataModel::Objects::IDynamicPropertyValue& CSubSkinPersistentWrapper::GetValue() const {
  if (!m_skin) return m_value;
  // Saving the nested state is put off until somebody reads it, so a run of changes costs one
  // save. The source is read again each time, because a source change does not set m_stale.
  if (m_stale) {
    m_value.state.Clear();
    m_skin->GetModel().SaveState(m_value.state, nullptr, false);
    ++m_saves;
    m_stale = false;
  }
  m_value.sourceType = m_skin->GetSourceType();
  m_value.source = m_skin->GetSource();
  return m_value;
}

void CSubSkinPersistentWrapper::SetValue(const DataModel::Objects::IDynamicPropertyValue& value) {
  if (!m_skin) return;
  m_applying = true;
  const auto* data =
      static_cast<const CSubSkinPersistentData*>(value.GetConstInterface(CSubSkinPersistentData::ClassId));
  // A value of another type gives a null data and goes the same way as a refused source, but
  // without a message.
  const bool accepted = data && IsAcceptedSubSkinSource(*m_skin, m_allowed, data->sourceType, data->source);
  if (data && !accepted && m_log) {
    const std::string what =
        data->sourceType == CSubSkinPersistentData::kSourceString ? "markup" : data->source;
    m_log->Log(Core::kMessageError,
               ("'" + what +
                "': a nested skin loads only its own skin or skins of the skin folders; "
                "its declared skin is loaded instead.")
                   .c_str(),
               0);
  }
  if (accepted) {
    m_value.sourceType = data->sourceType;
    m_value.source = data->source;
    m_value.state = data->state;
  } else {
    m_value.sourceType = CSubSkinPersistentData::kSourceFile;
    m_value.source = m_skin->GetDeclaredFile();
    m_value.state.Clear();
  }
  m_skin->Reload(m_value.sourceType, m_value.source, m_value.state);
  m_applying = false;
  // The assigned state now counts as the snapshot. If the load is still waiting, the model does
  // not hold that state yet, and saving the model would lose it.
  m_stale = false;
}

void CSubSkinPersistentWrapper::BeginCapture() {
  // Calls do not nest: two BeginCapture calls send one notification, and the first EndCapture ends
  // the capture.
  if (m_capturing) return;
  m_capturing = true;
  m_begin.Notify();
}

void CSubSkinPersistentWrapper::EndCapture() {
  if (!m_capturing) return;
  m_capturing = false;
  m_end.Notify();
}

}  // namespace Wexel::AppEngine
