/*
 * Keeps one nested skin loaded inside a parent skin. A new source enters through RequestLoad,
 * which loads at once, posts a request to the model's invoker or holds it while loading is
 * disabled; these ways meet in Load. Load unloads the old skin, lets LoadSource parse the new one
 * with the parent's objects, and tries the declared file if another file fails. m_sources and
 * m_index say what to show, m_loaded whether it is shown. Disconnect drops waiting requests and
 * unloads.
 */
#include "appengine/skinui/load/SubSkinWidget.h"

#include <filesystem>

#include "appengine/document/SkinModelExposure.h"
#include "appengine/skinui/dialogs/SkinMessageBoxes.h"
#include "appengine/skinui/load/SkinUIFactory.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/windowing/FunctionCommand.h"

namespace Wexel::AppEngine {

namespace fs = std::filesystem;

// m_data is built from m_log and m_parentData, so both must stay declared before it in the class.
// m_parentData is null when the parent is not a CGUISkinData, and no capture source is registered
// then.
CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI& parent, const CHandlerState& state,
                                               CSkinParserContext* context, GUI::IResourcesManager* resources,
                                               std::string folder)
    : m_parent(parent),
      m_parentData(dynamic_cast<CGUISkinData*>(&parent)),
      m_state(state),
      m_context(context),
      m_resources(resources),
      m_folder(std::move(folder)),
      m_data(parent.GetSkinModel().GetTimerProvider(), parent.GetSkinModel().GetThreadInvoker(), nullptr,
             &m_log, m_parentData) {
  SetBackground(new Graphics::C2DEmptyGraphics(false, true));
  m_parent.GetSkinModel().GetEnableEvents().AddListener(&m_parentEnable);
  OnParentEnabled();
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget() {
  m_parent.GetSkinModel().GetEnableEvents().RemoveListener(&m_parentEnable);
  Disconnect();
  delete CInternalSkinLightWidget::SetBackground(nullptr);
}

void CGUISubSkinLightWidget::OnParentEnabled() {
  m_data.GetModel().Enable(m_parent.GetSkinModel().IsEnabled());
}

// Works on the text alone, without looking at the disk: with m_folder "/skins/a" and no root path,
// "../b/x.xml" gives "/skins/b/x.xml". An empty path stays empty, which means no source.
std::string CGUISubSkinLightWidget::Normalized(const std::string& path) const {
  if (path.empty()) return path;
  fs::path p(path);
  if (p.is_relative()) p = fs::path(m_rootPath.empty() ? m_folder : m_rootPath) / p;
  return p.lexically_normal().string();
}

void CGUISubSkinLightWidget::SetRootPath(const char* path) {
  m_rootPath = path && *path ? Normalized(path) : std::string();
}

// From here the widget owns the factory and uses it again for later loads; custom elements are
// kept as plain pointers and must outlive it.
void CGUISubSkinLightWidget::AddActionFactory(const char* name, ICustomActionFactory* factory) {
  if (name && factory) m_actionFactories.emplace_back(name, factory);
}

void CGUISubSkinLightWidget::AddCustomElement(const char* name, ISkinCustomElement* element) {
  if (name && element) m_customElements.emplace_back(name, element);
}

void CGUISubSkinLightWidget::Declare(const std::string& file, const std::string& markup) {
  m_declaredFile = file;
  m_declaredMarkup = markup;
}

void CGUISubSkinLightWidget::Select(int index, const std::string& source) {
  if (index != kFile && index != kInline) return;
  m_index = index;
  m_sources[index] = source;
}

void CGUISubSkinLightWidget::SetLoaded(bool loaded) {
  if (loaded == m_loaded) return;
  m_loaded = loaded;
  m_loadedEvents.Notify();
}

// ---- Requests

bool CGUISubSkinLightWidget::LoadsAtOnce() { return !m_data.IsUIOpen() && !m_data.GetModel().IsEnabled(); }

void CGUISubSkinLightWidget::RequestLoad(const std::string& source, int index, const CModelState* state) {
  if (index != kFile && index != kInline) return;
  bool equal = false;
  if (index == m_index) {
    equal =
        index == kFile ? Normalized(source) == Normalized(m_sources[kFile]) : source == m_sources[kInline];
  }
  if (equal) {
    // The same source without a state asks for nothing, even if its load failed before. With a
    // state, a loaded skin just takes the state and is not parsed again.
    if (!state) return;
    if (m_loaded) {
      CModelState copy(*state);
      m_data.GetModel().LoadState(copy);
      return;
    }
  }
  const bool indexChanged = index != m_index;
  m_index = index;
  m_sources[index] = source;
  SetLoaded(false);
  if (LoadsAtOnce() && m_loadEnabled) {
    Load(state);
  } else {
    // A request carries a state but no source. Load reads m_sources when it runs, so after files A
    // and B are queued in turn, both requests load B.
    auto request = std::make_unique<CRequest>();
    if (state) request->state = std::make_unique<CModelState>(*state);
    if (m_loadEnabled) {
      Post(std::move(request));
    } else {
      // There is one slot: a later request replaces the held one along with its state.
      m_pending = std::move(request);
    }
  }
  // Going from a file to markup notifies both providers, since GetFileSource now gives an empty
  // text.
  if (indexChanged || index == kFile) m_fileEvents.Notify();
  if (indexChanged || index == kInline) m_inlineEvents.Notify();
}

void CGUISubSkinLightWidget::Post(std::unique_ptr<CRequest> request) {
  CRequest* raw = request.get();
  m_queue.push_back(std::move(request));
  std::weak_ptr<bool> alive = m_alive;
  auto* command = new GUI::CFunctionCommand([this, alive, raw] {
    // Never after the widget went or disconnected.
    if (auto token = alive.lock(); token && *token) RunQueued(raw);
  });
  System::IThreadInvoker* invoker = m_data.GetModel().GetThreadInvoker();
  // Without an invoker, or when it refuses, the load runs now instead of being lost.
  if (!invoker || !invoker->InvokeAsync(command, true)) {
    if (!invoker) delete command;
    RunQueued(raw);
  }
}

void CGUISubSkinLightWidget::RunQueued(CRequest* request) {
  auto it =
      std::find_if(m_queue.begin(), m_queue.end(), [request](const auto& r) { return r.get() == request; });
  if (it == m_queue.end()) return;
  // Taken out of the queue before loading, because Load notifies listeners, which may ask for
  // another load or disconnect and so change m_queue.
  std::unique_ptr<CRequest> taken = std::move(*it);
  m_queue.erase(it);
  if (m_connected) Load(taken->state.get());
}

// Returns true even when the load fails or is held; m_loaded tells the outcome. A request already
// held is kept, since it may carry a state.
bool CGUISubSkinLightWidget::Reload() {
  if (m_loadEnabled) {
    std::unique_ptr<CRequest> pending = std::move(m_pending);
    Load(pending ? pending->state.get() : nullptr);
  } else if (!m_pending) {
    m_pending = std::make_unique<CRequest>();
  }
  return true;
}

void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled) {
  if (enabled == m_loadEnabled) return;
  m_loadEnabled = enabled;
  if (!enabled || !m_pending) return;
  std::unique_ptr<CRequest> pending = std::move(m_pending);
  if (LoadsAtOnce()) {
    Load(pending->state.get());
  } else {
    Post(std::move(pending));
  }
}

// ---- Loading

bool CGUISubSkinLightWidget::Load(const CModelState* state) {
  CModelState kept;
  // A reload keeps the nested skin's values.
  if (!state && m_data.IsUIOpen()) m_data.GetModel().SaveState(kept, nullptr, false);
  Layout::ILayoutCell* cell = m_state.layoutCell;
  const bool laidOut = cell && cell->IsLayoutDone();
  // The flag is read before the content changes and put back at the end, so a load does not make
  // an unfinished cell count as laid out.
  if (cell) cell->SetLayoutDone(false, false);
  Unload();
  bool ok = true;
  const std::string& source = m_sources[m_index];
  if (!source.empty()) {
    const std::string text = m_index == kInline ? source : Normalized(source);
    const std::string name = m_index == kInline ? std::string("innerWEXML") : text;
    if (m_parentData) m_parentData->AddCaptureSource(&m_data);
    bool report = true;
    // A parse that succeeds still counts as failed if CountMessages(0) is not zero. That is why
    // the log is cleared before the declared file is tried: the first file's messages would fail
    // it too.
    ok = LoadSource(text, m_index, state ? *state : kept, report) && m_log.CountMessages(0) == 0;
    if (report && !ok) Report(name, name);
    m_log.Clear();
    const std::string declared = Normalized(m_declaredFile);
    // m_sources is left alone here, so the current source still names the requested file while the
    // declared one is shown. With "/skins/b.xml" missing and "/skins/a.xml" declared, nothing is
    // reported unless a.xml fails as well.
    if (!ok && m_index == kFile && !declared.empty() && declared != text) {
      Unload();
      if (m_parentData) m_parentData->AddCaptureSource(&m_data);
      bool second = true;
      ok = LoadSource(declared, kFile, state ? *state : kept, second) && m_log.CountMessages(0) == 0;
      // The message box names the declared skin, the log file the one asked for.
      if (!report && !ok) Report(declared, name);
      m_log.Clear();
    }
    if (!ok) Unload();
  }
  if (cell) cell->SetLayoutDone(laidOut, true);
  SetLoaded(ok && !source.empty());
  return m_loaded;
}

void CGUISubSkinLightWidget::Report(const std::string& boxName, const std::string& fileName) {
  if (m_data.ShowsReportBoxes()) {
    CSkinMessageBoxes boxes;
    m_log.ShowReport(boxes, nullptr, m_info.showWarnings, m_info.showInfo, boxName.c_str());
  }
  if (!m_info.logFilePath.empty())
    m_log.WriteReportToSkinLogFile(m_info.logFilePath.c_str(), m_info.showWarnings, m_info.showInfo,
                                   fileName.c_str());
}

bool CGUISubSkinLightWidget::LoadSource(const std::string& text, int index, const CModelState& state,
                                        bool& report) {
  CSkinParser parser(&m_log);
  if (m_context) parser.SetContext(*m_context);
  CSkinUIFactory factory(&m_log, &parser, this, m_resources, nullptr);
  CSkinUIElementsHandler& handler = factory.GetHandler();
  for (auto& [name, actions] : m_actionFactories)
    handler.GetModelFactory().RegisterActionFactory(name.c_str(), actions.get(), false);
  for (auto& [name, element] : m_customElements) handler.AddCustomElement(name.c_str(), element);
  handler.RestoreState(m_state);
  if (!m_rootPath.empty()) parser.SetBaseDirectory(m_rootPath.c_str());
  const bool preParsed =
      index == kInline ? factory.PreParseModelString(text.c_str()) : factory.PreParseModel(text.c_str());
  // A file that is not there fails silently: the declared one stands in.
  if (!preParsed) {
    if (index == kFile && !fs::exists(text)) report = false;
    return false;
  }
  // Has to stand between the passes: the first collects the identifiers the skin refers to, the
  // second needs the parent's objects in place.
  if (!ShareParentObjects()) return false;
  // One parser serves both passes, so the second is given the inherited context and root path
  // again rather than what the first left behind.
  if (m_context) parser.SetContext(*m_context);
  if (!m_rootPath.empty()) parser.SetBaseDirectory(m_rootPath.c_str());
  CModelState restore(state);
  const bool ok = index == kInline ? factory.ParseSkinString(text.c_str(), &restore)
                                   : factory.ParseSkin(text.c_str(), &restore);
  // Done after a failed parse too, so that Unload can remove what was already placed in the
  // parent.
  handler.TakeOuterPlacements(m_outerCells, m_outerLights);
  if (ok) m_data.SetUIOpen(true);
  for (auto& entry : m_actionFactories) entry.second->SetMessageLog(nullptr);
  return ok;
}

// The parent's objects the nested skin refers to, shared; each skin keeps its own
// "window.loaded" and "alive".
bool CGUISubSkinLightWidget::ShareParentObjects() {
  CSkinModelExposure own;
  for (const char* pattern : {"window.loaded", "window.loaded.*", "alive", "alive.*"}) own.Expose(pattern);
  ISkinModel& nested = m_data.GetModel();
  ISkinModelExposure& required = nested.GetReferencedIdentifiers();
  IAppObjectsDictionary& from = m_parent.GetSkinModel().GetObjectsDictionary();
  std::vector<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(from.CreateNamesIterator());
  for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
  bool ok = true;
  for (const std::string& name : names) {
    // With "panel.width" and "alive" in the parent and both referred to, "panel.width" is shared
    // and "alive" is skipped.
    if (!required.IsExposed(name.c_str()) || own.IsExposed(name.c_str())) continue;
    // An object the nested skin already has under that name wins.
    if (nested.GetObjectsDictionary().GetObject(name.c_str())) continue;
    ok = nested.GetObjectsDictionary().AddObject(name.c_str(), from.GetObject(name.c_str()), 0) && ok;
  }
  return ok;
}

void CGUISubSkinLightWidget::Unload() {
  if (m_parentData) m_parentData->RemoveCaptureSource(&m_data);
  // Cut from the model first; then the cells placed in the parent's, which point at
  // widgets the nested skin owns (native hosts among them), go before those widgets do,
  // newest first.
  m_data.NotifyClose();
  m_data.Disconnect();
  for (auto it = m_outerCells.rbegin(); it != m_outerCells.rend(); ++it)
    it->first->RemoveCell(it->second, true);
  m_outerCells.clear();
  m_data.ClearOwnedObjects();
  for (auto it = m_outerLights.rbegin(); it != m_outerLights.rend(); ++it) {
    if (it->first->RemoveChild(it->second) == 1) delete it->second;
  }
  m_outerLights.clear();
  RemoveAllChildren();
  delete CInternalSkinLightWidget::SetBackground(new Graphics::C2DEmptyGraphics(false, true));
  // Comes last, so listeners hear of the change once the old skin's widgets are gone.
  SetLoaded(false);
}

// Messages go to a local log and are dropped with it; the later load parses again and reports its
// own. Identifiers found before a failure still go to required.
bool CGUISubSkinLightWidget::PreParse(const std::string& source, int index, ISkinModelExposure& required) {
  Unload();
  if (index != kFile && index != kInline) return false;
  m_index = index;
  m_sources[index] = source;
  if (source.empty()) return true;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  if (m_context) parser.SetContext(*m_context);
  CSkinUIFactory factory(&log, &parser, this, m_resources, nullptr);
  for (auto& [name, element] : m_customElements) factory.GetHandler().AddCustomElement(name.c_str(), element);
  const bool ok = index == kInline ? factory.PreParseModelString(source.c_str())
                                   : factory.PreParseModel(Normalized(source).c_str());
  if (auto* table = dynamic_cast<CSkinModelExposure*>(&m_data.GetModel().GetReferencedIdentifiers())) {
    CSkinModelExposure own;
    for (const char* pattern : {"window.loaded", "alive"}) own.Expose(pattern);
    for (const std::string& id : table->GetIdentifiers()) {
      if (!own.IsExposed(id.c_str())) required.Expose(id.c_str());
    }
  }
  m_data.ClearOwnedObjects();
  return ok;
}

// The flags change before Unload, which notifies listeners, and a second call returns at once.
// Clearing the shared flag stops commands already posted, and a held request is dropped with its
// state.
void CGUISubSkinLightWidget::Disconnect() {
  if (!m_connected) return;
  m_connected = false;
  *m_alive = false;
  m_queue.clear();
  m_pending.reset();
  Unload();
}

}  // namespace Wexel::AppEngine
