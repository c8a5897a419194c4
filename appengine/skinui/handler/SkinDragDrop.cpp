/*
 * Gives a skin's widget its drag source and drop target in two phases. ReadDragDropAttributes
 * makes the two capture objects while the element is read and queues link commands; when these
 * run, they look up the named ids and attach providers, cleanups and receivers. The attribute
 * lists run in parallel: entry i of each list belongs to id i. During a drag, both ends hold a
 * capture that their overrides begin and end. A process-wide count of stored drops joins the two
 * ends, telling the source whether a move may reset its objects.
 */
#include "appengine/skinui/handler/SkinDragDrop.h"

#include <algorithm>
#include <cctype>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "core/Ownership.h"
#include "core/Path.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::AppEngine {

namespace {

// Shared by all targets, because a source does not know which of them takes its data. It is
// compared for inequality alone, so wrapping round to 0 does no harm.
unsigned g_storedDrops = 0;

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Text of whitespace alone leaves here: substr with npos as its start would throw.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Every item, trimmed, empty ones kept so that parallel lists stay in step.
std::vector<std::string> Items(const std::string& text, char separator) {
  std::vector<std::string> items;
  // Empty text gives no items at all, not one empty item. Otherwise there is one more item than
  // separators: "a;;b" gives "a", "" and "b", and "a;" gives "a" and "".
  if (text.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    items.push_back(Trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

// The lists beside the ids may be shorter than the id list; a missing entry reads as empty, just
// like one left blank.
std::string At(const std::vector<std::string>& items, std::size_t index) {
  return index < items.size() ? items[index] : std::string();
}

void LogError(CSkinModelFactory& factory, const std::string& text) {
  if (Core::IMessageLog* log = factory.GetMessageLog()) log->Log(Core::kMessageError, text.c_str(), 0);
}

// The object under id when it offers the interface; else null, with the lookup's message
// or the id followed by refusal.
Runtime::IDynamicObject* FindUsable(CSkinModelFactory& factory, const std::string& id,
                                    const char* interfaceId, const char* refusal) {
  auto* object = FindObjectOrReport<Runtime::IDynamicObject>(factory.GetLookup(), id.c_str(), true);
  if (object && !object->GetInterface(interfaceId)) {
    LogError(factory, id + refusal);
    return nullptr;
  }
  return object;
}

}  // namespace

// Unknown words add nothing and null or blank text gives 0. " Copy; MOVE" sets the copy and move
// bits.
int ReadDragOperations(const char* text) {
  int operations = 0;
  for (std::string word : Items(text ? text : "", ';')) {
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "copy") operations |= GUI::kDragDropCopy;
    if (word == "move") operations |= GUI::kDragDropMove;
    if (word == "link") operations |= GUI::kDragDropLink;
  }
  return operations;
}

int CModelDragSourceCapture::BeginDrag(const GUI::IMouseEvent& event) {
  BeginCapture();
  // Taken before the base starts the drag, so that a drop stored during that call already shows as
  // a change.
  m_dropsAtStart = CModelDropTargetCapture::GetStoredDrops();
  const int allowed = CDragDropSourceBase::BeginDrag(event);
  // A result of 0 means that no operation is possible, so the capture is closed here at once.
  if (allowed == 0) EndCapture();
  return allowed;
}

void CModelDragSourceCapture::EndDrag(GUI::DragDropOperation operation) {
  // Example: the count was 4 when the drag began. A target of this process that stores the data
  // makes it 5 and the move may reset the source; a drop in another program leaves it at 4 and the
  // objects keep their values.
  const bool storedHere = CModelDropTargetCapture::GetStoredDrops() != m_dropsAtStart;
  CDragDropSourceBase::EndDrag(operation);
  if (operation == GUI::kDragDropMove && (GetAllowedOperations() & GUI::kDragDropMove) && storedHere) {
    // Runs over a copy, so a cleanup that leads to AddCleanup cannot invalidate the loop.
    const std::vector<Core::ICommand*> cleanups = m_cleanups;
    for (Core::ICommand* cleanup : cleanups) cleanup->Execute();
  }
  // Ended after the cleanups, so that the resets fall within the same capture as the drag.
  EndCapture();
}

unsigned CModelDropTargetCapture::GetStoredDrops() noexcept { return g_storedDrops; }

GUI::DragDropOperation CModelDropTargetCapture::DragEnter(System::IClipboard& clipboard,
                                                          const GUI::IMouseEvent& event, int allowed) {
  BeginCapture();
  return CDragDropTargetBase::DragEnter(clipboard, event, allowed);
}

void CModelDropTargetCapture::DragLeave() {
  CDragDropTargetBase::DragLeave();
  EndCapture();
}

GUI::DragDropOperation CModelDropTargetCapture::CanDrop(System::IClipboard& clipboard,
                                                        const GUI::IMouseEvent& event, int allowed) {
  // Begun before the base is asked, so whatever the base does to probe the data falls inside the
  // capture. A refusal ends it, and a later call begins it anew.
  BeginCapture();
  const GUI::DragDropOperation operation = CDragDropTargetBase::CanDrop(clipboard, event, allowed);
  if (operation == GUI::kDragDropNone) EndCapture();
  return operation;
}

GUI::DragDropOperation CModelDropTargetCapture::Drop(System::IClipboard& clipboard,
                                                     const GUI::IMouseEvent& event, int allowed) {
  BeginCapture();
  const GUI::DragDropOperation operation = CDragDropTargetBase::Drop(clipboard, event, allowed);
  // Sources compare this count in EndDrag, so a refused drop must leave it alone.
  if (operation != GUI::kDragDropNone) ++g_storedDrops;
  EndCapture();
  return operation;
}

void CCleanupCb::Execute() {
  // The former state is remembered: a model that was already paused stays paused afterwards.
  const bool enabled = m_model.IsEnabled();
  m_model.Enable(false);
  DataModel::ResetToDefault(m_object);
  if (enabled) m_model.Enable(true);
}

// One unusable id makes the result false but does not stop the others: they are connected and the
// source still reaches the widget. When no id is given at all, nothing is added.
bool CDragSourcesConnect::Execute() {
  const std::vector<std::string> ids = Items(m_ids, ';');
  const std::vector<std::string> types = Items(m_types, ';');
  // Text such as " ; " splits into two empty items and is refused like empty text.
  if (std::none_of(ids.begin(), ids.end(), [](const std::string& id) { return !id.empty(); })) {
    LogError(m_factory, "drag_source_ids string is empty");
    return false;
  }
  ISkinModel& model = *m_factory.GetSkinModel();
  bool ok = true;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Skipped without shifting the index: with ids "a;;c" and types "x;y;z", object c still gets
    // type z.
    if (ids[i].empty()) continue;
    Runtime::IDynamicObject* object =
        FindUsable(m_factory, ids[i], Serialization::IValueSerialize::InterfaceId,
                   ": cannot use as drag source, object is not serializable.");
    if (!object) {
      ok = false;
      continue;
    }
    // The model owns the provider and the cleanup; the source keeps plain pointers to them.
    auto* provider = OwnedByModel(model, new CObjectDataProvider(At(types, i).c_str(), m_context.c_str()));
    provider->SetObject(object);
    model.AddDisconnectable(provider, 0);
    m_source.AddDataProvider(provider);
    // One cleanup for each connected object, so a completed move resets them all, whichever of
    // them supplied the data.
    m_source.AddCleanup(OwnedByModel(model, new CCleanupCb(*object, model)));
  }
  m_widget.AddDragSource(&m_source);
  return ok;
}

// Unlike the drag side, a list without ids is no error here: the loop does nothing and the target
// is still added to the widget.
bool CDropTargetsConnect::Execute() {
  const std::vector<std::string> ids = Items(m_lists.ids, ';');
  const std::vector<std::string> files = Items(m_lists.fileTypes, ';');
  const std::vector<std::string> types = Items(m_lists.applicativeTypes, ';');
  const std::vector<std::string> names = Items(m_lists.nameStringIds, ';');
  const std::vector<std::string> paths = Items(m_lists.pathStringIds, ';');
  const std::vector<std::string> roots = Items(m_lists.rootPaths, ';');
  ISkinModel& model = *m_factory.GetSkinModel();
  // Only nested skins have one; without it the receivers work alone.
  auto* alive = FindObjectOrReport<DataModel::ICaptureParam>(m_factory.GetLookup(), "alive", false);
  bool ok = true;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i].empty()) continue;
    Runtime::IDynamicObject* object =
        FindUsable(m_factory, ids[i], Serialization::IValueDeSerialize::InterfaceId,
                   ": cannot use as drop target, object is not deserializable.");
    if (!object) {
      ok = false;
      continue;
    }
    auto* receiver = OwnedByModel(
        model, new GUIActions::CObjectDataReceiver(At(types, i).c_str(), m_lists.context.c_str()));
    receiver->SetObject(object);
    receiver->SetAlive(alive);
    model.AddDisconnectable(receiver, 0);
    m_target.AddDataReceiver(receiver, GUI::kDragDropCopy | GUI::kDragDropMove);
    // A file receiver is optional and comes after the object receiver for the same object. The
    // call stands before "&& ok" so that it runs even when an earlier id failed.
    if (!At(files, i).empty())
      ok = AddFileReceiver(*object, At(types, i), At(files, i), At(names, i), At(paths, i), At(roots, i),
                           alive) &&
           ok;
  }
  m_widget.AddDropTarget(&m_target);
  return ok;
}

// The receiver is registered even when a string id is not found: its pointer then stays null,
// LoadData skips it, and the false result reports the failure.
bool CDropTargetsConnect::AddFileReceiver(Runtime::IDynamicObject& object, const std::string& type,
                                          const std::string& fileTypes, const std::string& nameId,
                                          const std::string& pathId, const std::string& roots,
                                          DataModel::ICaptureParam* alive) {
  ISkinModel& model = *m_factory.GetSkinModel();
  auto* receiver = OwnedByModel(model, new GUIActions::CObjectFileDataReceiver());
  receiver->loader.applicativeType = type;
  receiver->loader.SetAlive(alive);
  receiver->loader.SetObject(&object);
  // The loader is a member of the receiver, so the pointer registered here stays good just as long
  // as the receiver lives.
  model.AddDisconnectable(&receiver->loader, 0);
  receiver->fileTypes = fileTypes;
  bool ok = true;
  auto lookUp = [&](const std::string& id) -> DataModel::ICaptureString* {
    // An empty id means the string is not wanted, which is no failure.
    if (id.empty()) return nullptr;
    auto* string = FindObjectOrReport<DataModel::ICaptureString>(m_factory.GetLookup(), id.c_str(), true);
    ok = ok && string;
    return string;
  };
  receiver->nameString = lookUp(nameId);
  receiver->pathString = lookUp(pathId);
  // Roots are split by ',' because ';' already separates the objects: "a,b;c" gives the first
  // object the roots a and b, the second c.
  receiver->roots.Split(roots.c_str(), ',');
  // Files are taken as copies only, while the object receiver above also takes moves.
  m_target.AddDataReceiver(receiver, GUI::kDragDropCopy);
  return ok;
}

}  // namespace Wexel::AppEngine

namespace Wexel::AppEngine::GUIActions {

Containers::IConstValueIterator<const char*>* CObjectFileDataReceiver::BuildSupportedTypesIterator() const {
  return NewNamesIterator(m_formats);
}

bool CObjectFileDataReceiver::Accepts(const std::string& path) const {
  if (fileTypes.empty() || fileTypes == "*.*") return true;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: in "/a.b/c" the dot is at 2 and the slash
  // at 4, so the file has no extension and no pattern takes it.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  // Only the last extension counts, and it must match exactly, letter case included: "/x/b.tar.gz"
  // is tested as "*.gz".
  const std::string pattern = "*" + path.substr(dot);
  for (const std::string& item : Items(fileTypes, ','))
    if (item == pattern) return true;
  return false;
}

bool CObjectFileDataReceiver::CanLoadData(System::IClipboard& clipboard) {
  if (!HasClipboardFilePath(clipboard)) return false;
  // The path is fetched only when there are patterns to test it against.
  if (fileTypes.empty() || fileTypes == "*.*") return true;
  std::string path;
  return GetClipboardFilePath(clipboard, path) && Accepts(path);
}

bool CObjectFileDataReceiver::LoadData(System::IClipboard& clipboard) {
  std::string path;
  // The patterns are tested again, so the result does not depend on an earlier CanLoadData. The
  // strings below are set only after the object has loaded, so a failed load leaves them as they
  // were.
  if (!GetClipboardFilePath(clipboard, path) || !Accepts(path) || !loader.LoadFromFile(path.c_str()))
    return false;
  Core::Path::CPathString normalised(path.c_str());
  Core::Path::Normalize(normalised);
  std::string stored = normalised.CStr();
  roots.FindContaining(stored);
  if (pathString) pathString->SetValue(stored.c_str());
  if (nameString) nameString->SetValue(FileNameWithoutExtension(path).c_str());
  return true;
}

}  // namespace Wexel::AppEngine::GUIActions

namespace Wexel::AppEngine {

bool SkinUI::ReadDragDropAttributes(CSkinUIElementsHandler& h, GUI::IWidgetBase& widget,
                                    const Containers::IConstNamedAttributes& a,
                                    Graphics::I2DGraphics* dragImage) {
  CSkinModelFactory& f = h.GetModelFactory();
  ISkinModel& model = *f.GetSkinModel();
  auto text = [&a](const char* name) {
    const char* value = a.GetAttribute(name);
    return std::string(value ? value : "");
  };
  const char* id = a.GetAttribute("id");
  const bool named = id && *id;
  bool ok = true;
  if (const char* sources = a.GetAttribute("drag_source_ids"); sources && *sources) {
    auto* source = OwnedByModel(model, new CModelDragSourceCapture());
    // Without the attribute the source keeps its default operations; an attribute with no known
    // word sets 0.
    if (const char* operations = a.GetAttribute("drag_operations"))
      source->SetAllowedOperations(ReadDragOperations(operations));
    source->SetDragImage(dragImage);
    // A drag is an edit of the skin, counted by its host like a control's.
    h.GetHost().AddCaptureSource(source);
    // The ids are resolved when the command runs, not here, so they may name objects that the skin
    // defines further down.
    f.AddLinkCommand(new CDragSourcesConnect(sources, text("drag_applicative_types"), text("drag_context"),
                                             *source, f, widget));
    // The exposed parameters are named after the widget's id, so a widget without one exposes
    // none.
    if (named) {
      ok = f.ExposeEnabledParam(*source, a, "drag_", id) && ok;
      ok = SkinUI::ExposeProperties<GUI::CDragDropSourceBase>(f, *source, a, SkinUI::DragSourceRows()) && ok;
    }
  }
  if (a.GetAttribute("drop_target_ids")) {
    auto* target = OwnedByModel(model, new CModelDropTargetCapture());
    h.GetHost().AddCaptureSource(target);
    CDropLists lists{text("drop_target_ids"),
                     text("drop_file_types"),
                     text("drop_applicative_types"),
                     text("drop_context"),
                     text("dropped_file_name_string_ids"),
                     text("dropped_file_path_string_ids"),
                     text("dropped_file_root_paths")};
    f.AddLinkCommand(new CDropTargetsConnect(std::move(lists), *target, f, widget));
    if (named) {
      ok = f.ExposeEnabledParam(*target, a, "drop_", id) && ok;
      ok = SkinUI::ExposeProperties<GUI::CDragDropTargetBase>(f, *target, a, SkinUI::DropTargetRows()) && ok;
    }
  }
  return ok;
}

}  // namespace Wexel::AppEngine
