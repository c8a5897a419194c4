/*
 * Implements two model actions, one that runs other actions in turn and one that lists a directory
 * into collections, with the factories that make them from attributes. Linking resolves
 * identifiers to objects, and Run uses what was found. A directory run copies its settings into a
 * job, which walks the folders inline or on its own thread and hands the results to a publish
 * command. That command writes the collections on the model's thread. The shared block joins
 * action, job and command: a running flag stops a walk, and a generation number rejects results of
 * an earlier run.
 */
#include "appengine/model/ModelActions.h"

#include <sys/stat.h>

#include <cstring>
#include <set>
#include <utility>

#include "core/DirectoryWalker.h"
#include "core/Path.h"
#include "core/TextFunctions.h"

namespace Wexel::AppEngine::ModelActions {

using Containers::IConstNamedAttributes;
using Core::Path::CPathString;

// "a;;b" gives "a", "", "b" with keepEmpty and "a", "b" without; the end of the text closes the
// last item just as a ';' does.
std::vector<std::string> SplitList(const char* text, bool keepEmpty) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text ? text : "";; ++p) {
    if (*p == ';' || *p == '\0') {
      if (keepEmpty || !part.empty()) parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
      continue;
    }
    part.push_back(*p);
  }
  // For a null or empty text the loop has kept one empty item, which is dropped here so that no
  // text means no items.
  if (!keepEmpty || (text && *text)) return parts;
  return {};
}

std::string NormalizedPathAttribute(const IConstNamedAttributes& attributes, const char* name) {
  const char* text = attributes.GetAttribute(name);
  if (!text || !*text) return "";
  CPathString path(text);
  Core::Path::Normalize(path);
  return path.CStr();
}

// Text that is present counts as true only when it is exactly "true", so "1" gives false; the
// fallback serves an absent attribute alone.
bool FlagAttribute(const IConstNamedAttributes& attributes, const char* name, bool fallback) {
  const char* text = attributes.GetAttribute(name);
  return text ? std::strcmp(text, "true") == 0 : fallback;
}

namespace {

std::string Normalized(const std::string& text) {
  CPathString path(text.c_str());
  Core::Path::Normalize(path);
  return path.CStr();
}

// Takes over a char array made with new[], copies it and frees it; null gives an empty string.
template <class TText>
std::string Adopt(TText* text) {
  std::unique_ptr<char[]> owned(text);
  return owned ? owned.get() : "";
}

bool PassesWildcards(const std::string& relative, const std::vector<std::string>& patterns) {
  // No patterns means no filter; otherwise one matching pattern is enough.
  if (patterns.empty()) return true;
  for (const std::string& pattern : patterns) {
    if (Core::WildcardMatch(relative.c_str(), pattern.c_str(), false)) return true;
  }
  return false;
}

}  // namespace

// ---- Sequence

bool CSequenceAction::OnLink(IAppModelConnect& connect) {
  // Cleared so that linking again does not run the actions twice.
  m_actions.clear();
  bool ok = true;
  for (const std::string& id : SplitList(m_actionIds.c_str(), false)) {
    auto* action = LookUp<DataModel::Objects::IConstAction>(connect, id, GetMessageLog(), "action");
    // A missing action stays in the list as null and fails the link, but the rest are still looked
    // up and Run skips the gap.
    m_actions.push_back(action);
    ok = action && ok;
  }
  return ok;
}

void CSequenceAction::Run() {
  for (DataModel::Objects::IConstAction* action : m_actions) {
    if (action) action->Execute();
  }
}

// ---- Directory scan

// What the scan thread and the posted publish commands share with the action. The
// generation names the latest run; a result of another generation is dropped.
struct CScanDirectoryAction::CShared {
  CScanDirectoryAction* owner = nullptr;  // read and cleared on the model's thread only
  std::atomic<bool> running{false};
  std::atomic<std::uint64_t> generation{0};
};

// Runs on the model's thread; publishes when its run is still the latest one.
class CScanDirectoryAction::CPublishCommand : public Core::ICommand {
 public:
  // Holds the shared block weakly, so a command still queued after the action is gone finds no
  // block or no owner and does nothing.
  CPublishCommand(std::weak_ptr<CShared> shared, std::unique_ptr<CResults> results)
      : m_shared(std::move(shared)), m_results(std::move(results)) {}
  void Execute() override {
    std::shared_ptr<CShared> shared = m_shared.lock();
    if (!shared || !shared->owner || shared->generation.load() != m_results->generation) return;
    shared->owner->Publish(*m_results);
  }

 private:
  std::weak_ptr<CShared> m_shared;
  std::unique_ptr<CResults> m_results;
};

// One run: a copy of what it needs, results it fills and hands over.
class CScanDirectoryAction::CScanJob : public Core::ICommand {
 public:
  CScanJob(std::shared_ptr<CShared> shared, const CScanSettings& settings, std::vector<std::string> folders,
           bool wantFiles, bool wantFolders, bool together, System::IThreadInvoker* invoker)
      : m_shared(std::move(shared)),
        m_settings(settings),
        m_folders(std::move(folders)),
        m_wantFiles(wantFiles),
        m_wantFolders(wantFolders),
        m_together(together),
        m_invoker(invoker) {
    m_patterns = SplitList(m_settings.wildcards.c_str(), false);
    m_results = std::make_unique<CResults>();
    // Taken on the thread that calls Run, after StopScan has raised it. If this run holds 1 and a
    // later Run raises the number to 2, these results no longer match and are dropped.
    m_results->generation = m_shared->generation.load();
  }

  void Execute() override {
    for (const std::string& folder : m_folders) {
      // Visited folders are remembered per root, so a folder reachable from two roots is listed
      // under both.
      m_entered.clear();
      ScanFolder(folder, "", 0);
    }
    // A stopped walk has only part of the entries, so nothing is published.
    if (!m_shared->running.load()) return;
    if (m_settings.threaded && m_invoker) {
      // The results are moved out, so a job can be executed only once.
      m_invoker->InvokeAsync(new CPublishCommand(m_shared, std::move(m_results)), true);
    } else {
      CPublishCommand(m_shared, std::move(m_results)).Execute();
    }
  }

 private:
  std::vector<CEntry>* FilesList() { return m_wantFiles ? &m_results->files : nullptr; }
  std::vector<CEntry>* FoldersList() {
    // When one collection serves for both, folders go into the file list and keep their place in
    // walk order.
    if (m_together) return &m_results->files;
    return m_wantFolders ? &m_results->folders : nullptr;
  }

  // A folder is entered once per walk: a link back to one already entered ends there.
  bool Enter(const std::string& path) {
    // stat follows links, so a linked folder has the device and inode of its target and is
    // recognised as already entered. A folder that cannot be read this way is skipped.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return m_entered.insert({info.st_dev, info.st_ino}).second;
  }

  void ScanFolder(const std::string& root, const std::string& relative, int depth) {
    const std::string folder = Core::Path::JoinedPath(root, relative);
    if (depth > kMaxDepth || !Enter(folder.empty() ? "." : folder)) return;
    System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kBaseNameOrder);
    // The flag is tested at each entry so that StopScan need not wait for the whole tree.
    for (walker.First(); !walker.IsDone() && m_shared->running.load(); walker.Next()) {
      const std::string name = walker.Current();
      if (walker.IsFolder() || !FilesList()) {
        if (name == "." || name == "..") continue;
        const std::string path = Core::Path::JoinedPath(relative, name);
        if (std::vector<CEntry>* list = FoldersList(); list && PassesWildcards(path, m_patterns))
          list->push_back({root, relative, name});
        // Done even when the wildcards reject the folder itself, as entries below it may still
        // match.
        if (m_settings.recursive) ScanFolder(root, path, depth + 1);
        continue;
      }
      // Patterns are compared with the path below the root, not with the bare name.
      const std::string path = Normalized(Core::Path::JoinedPath(relative, name));
      if (!PassesWildcards(path, m_patterns)) continue;
      if (!m_settings.fileTypes.empty()) {
        // An extension text of ".wav" becomes "*.wav" and must be one of the words in a list such
        // as "*.wav;*.aif".
        const std::string type = "*" + Adopt(Core::Path::GetExtension(name.c_str()));
        if (!Core::ContainsDelimitedWord(type.c_str(), m_settings.fileTypes.c_str(), ';')) continue;
      }
      FilesList()->push_back({root, relative, name});
    }
  }

  std::shared_ptr<CShared> m_shared;
  CScanSettings m_settings;
  std::vector<std::string> m_folders;
  bool m_wantFiles;
  bool m_wantFolders;
  bool m_together;
  System::IThreadInvoker* m_invoker;
  std::vector<std::string> m_patterns;
  std::unique_ptr<CResults> m_results;
  std::set<std::pair<dev_t, ino_t>> m_entered;
};

CScanDirectoryAction::CScanDirectoryAction(CScanSettings settings)
    : m_settings(std::move(settings)), m_shared(std::make_shared<CShared>()) {
  m_shared->owner = this;
}

CScanDirectoryAction::~CScanDirectoryAction() {
  // The thread is joined before the owner is cleared, so no job is running while the action goes
  // away.
  StopScan();
  m_shared->owner = nullptr;
}

void CScanDirectoryAction::StopScan() {
  // Must precede the join, which would otherwise wait for the full walk.
  m_shared->running.store(false);
  // Rejects results that were already posted, or that the thread posts just before it ends.
  ++m_shared->generation;
  m_thread.reset();  // joins
}

bool CScanDirectoryAction::OnLink(IAppModelConnect& connect) {
  m_invoker = connect.GetThreadInvoker();
  Core::IMessageLog* log = GetMessageLog();
  if (!m_settings.wildcardsStringId.empty())
    m_wildcardsString =
        LookUp<const DataModel::IConstCaptureString>(connect, m_settings.wildcardsStringId, log, "string");
  if (!m_settings.directoryStringId.empty())
    m_folderString =
        LookUp<const DataModel::IConstCaptureString>(connect, m_settings.directoryStringId, log, "string");
  const std::pair<const std::string*, DataModel::ICollection**> collections[] = {
      {&m_settings.filesCollectionId, &m_files}, {&m_settings.foldersCollectionId, &m_folders}};
  for (const auto& [id, into] : collections) {
    if (id->empty()) continue;
    *into = LookUp<DataModel::ICollection>(connect, *id, log, "collection");
    if (*into) continue;
    // Before the build these ask for the items' objects, so that the items get them.
    for (const char* member : {"[].name", "[].path", "[].relative_path", "[].absolute_path"})
      connect.GetObject((*id + member).c_str());
  }
  // Only the files collection decides the result; an unresolved string or folders collection does
  // not fail the link.
  return m_files != nullptr;
}

void CScanDirectoryAction::OnUnlink() {
  // Comes first because the job uses the invoker and queued results are meant for these
  // collections.
  StopScan();
  m_folderString = nullptr;
  m_wildcardsString = nullptr;
  m_files = nullptr;
  m_folders = nullptr;
  m_invoker = nullptr;
}

void CScanDirectoryAction::Run() {
  // Read again at each run, so a changed string takes effect at the next scan and replaces the
  // attribute's wildcards.
  if (m_wildcardsString)
    m_settings.wildcards = Normalized(m_wildcardsString->GetValue() ? m_wildcardsString->GetValue() : "");
  // An empty list matches everything, including names without a dot.
  if (m_settings.wildcards == "*.*") m_settings.wildcards.clear();
  if (!m_files && !m_folders) return;
  // The old thread must be joined before the running flag is set again below, or it would carry on
  // with its walk.
  StopScan();
  std::vector<std::string> folders;
  const char* folderText = m_folderString ? m_folderString->GetValue() : nullptr;
  // The roots are scanned when there is no directory string, or when it is empty and roots exist.
  // Otherwise the string names the one folder, resolved against the roots.
  if (!m_folderString || ((!folderText || !*folderText) && !m_settings.roots.IsEmpty())) {
    for (int i = 0; i < m_settings.roots.GetCount(); ++i) folders.emplace_back(m_settings.roots.GetAt(i));
  } else {
    std::string folder = Normalized(folderText ? folderText : "");
    m_settings.roots.ResolveRelativePath(folder, true, -1);
    folders.push_back(folder);
  }
  m_shared->running.store(true);
  const bool together = m_files && m_files == m_folders;
  auto* job = new CScanJob(m_shared, m_settings, std::move(folders), m_files != nullptr, m_folders != nullptr,
                           together, m_invoker);
  // Without the model's invoker nothing could carry the results back: scan inline.
  if (!m_settings.threaded || !m_invoker) {
    // Here the collections are filled before Run returns.
    std::unique_ptr<CScanJob> inline_(job);
    inline_->Execute();
    return;
  }
  m_thread = std::make_unique<System::CCommandThread>(job, 1, true);
}

void CScanDirectoryAction::Publish(CResults& results) {
  // Skipped for a shared collection, whose folders are already among the files; a second list
  // would overwrite the first.
  if (m_folders && m_folders != m_files) PublishList(*m_folders, results.folders);
  if (m_files) PublishList(*m_files, results.files);
  results.files.clear();
  results.folders.clear();
}

void CScanDirectoryAction::PublishList(DataModel::ICollection& collection,
                                       const std::vector<CEntry>& entries) {
  collection.SetCount(static_cast<std::int32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) PublishEntry(collection, static_cast<int>(i), entries[i]);
}

void CScanDirectoryAction::PublishEntry(DataModel::ICollection& collection, int index, const CEntry& entry) {
  if (index >= collection.GetCount()) collection.SetCount(index + 1);
  // A collection that did not grow to the index drops the entry.
  if (index >= collection.GetCount()) return;
  DataModel::ICollectionItem* item = collection.GetItem(index);
  if (!item) return;
  auto write = [item](const char* member, const std::string& text) {
    // An item without this member, or with one that is not a string, is passed over, so a skin may
    // use just some of the four.
    Runtime::IDynamicObject* object = item->GetObject(member);
    auto* string = object ? static_cast<DataModel::ICaptureString*>(object->GetInterface(
                                Runtime::TInterfaceIdentifier<DataModel::ICaptureString>::Get()))
                          : nullptr;
    if (string) WriteCaptured(*string, text.c_str());
  };
  write("name", m_settings.keepExtensions
                    ? entry.name
                    : Adopt(Core::Path::GetFileNameWithoutExtension(entry.name.c_str())));
  // For root "r", relative "a" and name "b.wav" this joins "a" and "b.wav", while the absolute
  // path also starts with the root.
  write("relative_path", Core::Path::JoinedPath(entry.relative, entry.name));
  const std::string absolute =
      Normalized(Core::Path::JoinedPath(Core::Path::JoinedPath(entry.root, entry.relative), entry.name));
  write("absolute_path", absolute);
  std::string path = absolute;
  m_settings.roots.FindContaining(path);
  write("path", path);
}

// ---- Factories

Core::IMessageLog* CActionFactoryBase::SetMessageLog(Core::IMessageLog* log) {
  // Returns the log used before.
  return std::exchange(m_log, log);
}

ICustomAction* CSequenceActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  const char* ids = attributes.GetAttribute("action_ids");
  // Only an empty text is refused here; unknown identifiers show up when the action is linked.
  if (!ids || !*ids) {
    if (m_log)
      m_log->Log(Core::kMessageError,
                 "cannot create action: action_ids attribute should be a valid list of actions identifiers",
                 0);
    return nullptr;
  }
  return new CSequenceAction(ids);
}

ICustomAction* CScanDirectoryActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  CScanSettings settings;
  auto text = [&](const char* name) {
    return std::string(attributes.GetAttribute(name) ? attributes.GetAttribute(name) : "");
  };
  // All three flags are off unless the attribute is exactly "true".
  settings.recursive = FlagAttribute(attributes, "recursive", false);
  settings.threaded = FlagAttribute(attributes, "threaded", false);
  settings.keepExtensions = FlagAttribute(attributes, "file_extensions", false);
  settings.directoryStringId = text("directory_string_id");
  // Root and wildcard texts are normalized as paths, while identifiers and file types are kept as
  // written.
  settings.roots.Split(NormalizedPathAttribute(attributes, "root_path").c_str());
  settings.wildcards = NormalizedPathAttribute(attributes, "wildcards");
  settings.wildcardsStringId = text("wildcards_string_id");
  settings.fileTypes = text("file_types");
  settings.filesCollectionId = text("files_collection_id");
  settings.foldersCollectionId = text("dirs_collection_id");
  return new CScanDirectoryAction(std::move(settings));
}

}  // namespace Wexel::AppEngine::ModelActions
