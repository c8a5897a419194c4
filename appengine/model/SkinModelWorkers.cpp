// The WORKER_MODEL element: a second model file loaded into a model that runs on a
// thread of its own, whose exposed objects the main model reaches through proxies.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinModelSharing.h"
#include "appengine/document/WorkerSkinModel.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/ObjectLookup.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// Starts the worker once the main model is built; keeps the worker without owning it.
class CWorkerModelPostBuildCommand : public Core::TIReturnCommand<bool> {
 public:
  explicit CWorkerModelPostBuildCommand(CWorkerSkinModel* worker) : m_worker(worker) {}
  bool Execute() override {
    if (m_worker) m_worker->Start();
    return true;
  }

 private:
  CWorkerSkinModel* m_worker;
};

// What the main skin refers to, and the worker's own name: a later worker's
// "imported_models" finds it by that name even when nothing else in the skin names it.
class CWorkerExposure : public virtual ISkinModelExposure {
 public:
  CWorkerExposure(ISkinModelExposure& required, const char* name)
      : m_required(required), m_name(name ? name : "") {}
  void Expose(const char* identifier) override { m_required.Expose(identifier); }
  bool IsExposed(const char* identifier) const override {
    return (identifier && !m_name.empty() && m_name == identifier) || m_required.IsExposed(identifier);
  }
  void ExposeTo(ISkinModelExposure& target, const char* fromPrefix, const char* toPrefix) const override {
    m_required.ExposeTo(target, fromPrefix, toPrefix);
  }

 private:
  ISkinModelExposure& m_required;
  std::string m_name;
};

std::vector<std::string> SplitNames(const char* text) {
  std::vector<std::string> names;
  std::string name;
  for (const char* p = text ? text : "";; ++p) {
    if (*p == ';' || *p == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*p == '\0') break;
      continue;
    }
    name.push_back(*p);
  }
  return names;
}

std::string SameFile(const char* path) {
  std::error_code ignored;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path ? path : "", ignored);
  return canonical.empty() ? std::string(path ? path : "") : canonical.string();
}

bool LoadWorkerModel(CSkinModelFactory& f, CWorkerSkinModel& worker, const char* path,
                     const IConstNamedAttributes& attributes) {
  // A worker that loads itself, directly or through others, would start a thread and a
  // parse for every level until the process ends. Only the worker fails: a warning.
  std::vector<std::string> enclosing = f.GetEnclosingWorkerFiles();
  enclosing.push_back(SameFile(f.GetParser().GetCurrentFile()));
  const std::string file = SameFile(path);
  if (std::find(enclosing.begin(), enclosing.end(), file) != enclosing.end()) {
    f.ReportWarning("cannot create worker model, " + std::string(path) + " loads itself");
    return false;
  }
  CSkinParser parser(f.GetMessageLog());
  // The worker's includes read from the folders its skin reads from.
  const std::unique_ptr<CSkinParserContext> location(
      f.GetParser().CopyContext(CSkinParserContext::kCopyLocation));
  parser.SetIncludeFolders(location->m_skinFolders);
  CSkinModelFactory factory(f.GetMessageLog(), &parser, &worker.GetModel(), nullptr);
  factory.SetEnclosingWorkerFiles(std::move(enclosing));
  factory.ShareSkinWorkerCount(f.GetSkinWorkerCount());
  factory.SetEnableAtEnd(false);
  bool ok = factory.PreParse(path);
  if (ok) {
    for (const std::string& name : SplitNames(attributes.GetAttribute("imported_models"))) {
      ISkinModel* imported = FindObjectOrReport<ISkinModel>(f.GetLookup(), name.c_str(), true);
      if (!imported ||
          !ExposeModel(worker.GetModel(), *imported, &worker.GetModel().GetReferencedIdentifiers())) {
        ok = false;
        break;
      }
    }
  }
  // A pre-parse that failed runs again in the build and reports the fatal error there.
  return (ok || !factory.IsPreParsed()) && factory.Parse(path, true) && ok;
}

bool StartWorkerModel(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  std::unique_ptr<char[]> path(f.GetParser().GetPathAttribute(attributes, "src"));
  if (!path || !*path.get()) {
    f.ReportError("cannot create worker model, src field is empty");
    return false;
  }
  // Its file is read only from the skin's folders, as an include is; a missing one is told by
  // the worker's own parse.
  CSkinParser& parser = f.GetParser();
  const Core::CCharString found = parser.FindSkinFile(path.get());
  if (!found.IsEmpty() && !parser.IsInsideSkinFolders(found.CStr())) {
    parser.ReportOutsideSkinFolders(path.get(), "worker model", Core::kMessageWarning);
    return true;
  }
  // Each worker holds a thread and its descriptors while the skin lives: a skin gets a few, and
  // the rest of it loads without the others (a warning, which leaves the skin's load whole).
  int& started = *f.GetSkinWorkerCount();
  if (started >= CSkinModelFactory::kMaxSkinWorkers) {
    f.ReportWarning("cannot create worker model, " + std::string(path.get()) + ": a skin starts at most " +
                    std::to_string(CSkinModelFactory::kMaxSkinWorkers) + " worker models");
    return true;
  }
  ++started;
  auto worker = std::make_unique<CWorkerSkinModel>();
  worker->StartThread(-1.0f);
  worker->GetModel().SetMessageLog(f.GetMessageLog());
  const bool loaded = LoadWorkerModel(f, *worker, path.get(), attributes);
  worker->GetModel().SetMessageLog(nullptr);
  if (!loaded) return true;  // the worker goes, its thread stopped; the messages say why
  if (const char* id = attributes.GetAttribute("id")) worker->GetModel().SetName(id);
  CWorkerSkinModel* kept = worker.release();
  f.GetSkinModel()->AddDisconnectable(kept, 1);
  // Once the main model holds the worker it stays, even when its objects do not come.
  CWorkerExposure exposure(f.GetRequiredObjects(), kept->GetModel().GetName());
  ExposeModel(*f.GetSkinModel(), kept->GetModel(), &exposure);
  f.AddPostBuildCommand(new CWorkerModelPostBuildCommand(kept));
  return true;
}

}  // namespace

void RegisterWorkerBuilders(CSkinModelFactory& factory) {
  RegisterBuilderTable(factory, {{"WORKER_MODEL", &StartWorkerModel}});
}

}  // namespace Wexel::AppEngine
