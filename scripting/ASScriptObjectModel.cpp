// How the model's objects become script objects: a tree of nodes by the parts of their
// identifiers, one script type per inner node, one block per node laid out from its type.
#include <cstdlib>
#include <map>

#include "datamodel/ObjectsGroup.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ASContainerProxies.h"

namespace Wexel::AppEngineAngelScript {

using namespace AngelScript;

// One part of a dotted identifier, owned by its parent node. "items[3].color" becomes the node
// "items", its indexed child "[3]" and that one's named child "color". Trees are short-lived:
// PreCompile, BuildObjects and RefreshTree each build one and drop it on return, so no proxy may
// keep a pointer to a node.
struct CASAppScriptEngine::CModelNode {
  // Sorted by name, so signatures and slot numbers don't depend on the order in which the
  // dictionary lists its objects.
  std::map<std::string, std::unique_ptr<CModelNode>> named;
  // The keys keep their brackets and sort as text: "[10]" comes before "[2]".
  std::map<std::string, std::unique_ptr<CModelNode>> indexed;
  // Borrowed from the dictionary; null for a node that exists only as a prefix of longer
  // identifiers.
  Runtime::IDynamicObject* object = nullptr;
  // Indexes are written as "[]", so the elements of a collection share one path: "items[3].color"
  // has "items[].color".
  std::string path;
  std::string className;
  bool root = false;
};

namespace {

// Keeps empty parts and returns at least one: "a..b" gives "a", "" and "b". BuildTree relies on
// the empty part to reject such an identifier.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The number between an index name's brackets as strtol reads it, -1 without digits.
long IndexOf(const std::string& key) {
  const std::string digits = key.size() >= 2 ? key.substr(1, key.size() - 2) : std::string();
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  // Text after the digits is ignored, so "[3x]" gives 3. A negative number passes through;
  // CreateElements skips it like the -1.
  return end == digits.c_str() ? -1 : value;
}

// A registration the library refuses marks its whole configuration as failed, and no
// module builds after that: names are checked before they are registered.
bool IsIdentifier(asIScriptEngine* engine, const std::string& name) {
  asUINT length = 0;
  // ParseToken reads just the first token: for "a-b" it reports an identifier of length 1, and the
  // length test refuses the name. Keywords belong to another token class.
  return !name.empty() && engine->ParseToken(name.c_str(), name.size(), &length) == asTC_IDENTIFIER &&
         length == name.size();
}

// Takes the names that DeclareType returns: "Wz::T" is looked up as "T" within the namespace "Wz",
// a name without colons in the global one.
bool IsTypeDeclared(asIScriptEngine* engine, const std::string& type) {
  const std::size_t colons = type.rfind("::");
  CASNamespaceScope scope(engine, colons == std::string::npos ? "" : type.substr(0, colons).c_str());
  return engine->GetTypeInfoByName(colons == std::string::npos ? type.c_str() : type.c_str() + colons + 2);
}

// Free for a new global name: no global variable, function or type of the global namespace has it.
bool IsGlobalNameFree(asIScriptEngine* engine, const std::string& name) {
  if (!IsIdentifier(engine, name) || engine->GetGlobalPropertyIndexByName(name.c_str()) >= 0) return false;
  CASNamespaceScope scope(engine, "");
  if (engine->GetTypeInfoByName(name.c_str())) return false;
  for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i) {
    const asIScriptFunction* function = engine->GetGlobalFunctionByIndex(i);
    if (function && name == function->GetName() && !*function->GetNamespace()) return false;
  }
  return true;
}

}  // namespace

// Walks each identifier from the root and creates the nodes it lacks, so identifiers with a common
// prefix share nodes whichever comes first. The object goes on the node of the last part.
std::unique_ptr<CASAppScriptEngine::CModelNode> CASAppScriptEngine::BuildTree(
    const Runtime::IConstDynamicObjectsDictionary& objects) const {
  auto root = std::make_unique<CModelNode>();
  root->root = true;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) {
    const std::string id = names->Current();
    CModelNode* node = root.get();
    std::string path;
    bool stopped = false;
    for (const std::string& part : Split(id, '.')) {
      const std::vector<std::string> pieces = Split(part, '[');
      for (std::size_t k = 0; k < pieces.size() && !stopped; ++k) {
        std::string name = k == 0 ? pieces[k] : "[" + pieces[k];
        // For "items[3].color" the path grows from "items" to "items[]" to "items[].color". A
        // class assigned to "items[]" thus applies to every element.
        path += k == 0 ? (path.empty() ? "" : ".") + pieces[k] : "[]";
        const auto found = m_objectClasses.find(path);
        const std::string className = found != m_objectClasses.end() ? found->second : std::string();
        // "default" is a keyword of the script language and could not become a property. The
        // renaming follows the path lookup, so m_objectClasses is still searched with "default".
        if (name == "default") name = "defaultValue";
        const bool index = !name.empty() && name[0] == '[';
        // Rejects an empty name and an index whose first bracket is not its last character, as in
        // "a[3" or "a[3]x". Nodes already made for the earlier parts stay, but this identifier
        // attaches no object.
        if (name.empty() || (index && name.find(']') != name.size() - 1)) {
          stopped = true;
          break;
        }
        auto& children = index ? node->indexed : node->named;
        auto& child = children[name];
        if (!child) {
          child = std::make_unique<CModelNode>();
          child->className = className;
        }
        child->path = path;
        node = child.get();
      }
      if (stopped) break;
    }
    if (!stopped) node->object = objects.GetObject(id.c_str());
  }
  return root;
}

// Declares the named children, recursing through DeclareType, and returns them in name order. That
// order fixes both the text of the signature and the slots of the block.
std::vector<CASAppScriptEngine::CMemberRecord> CASAppScriptEngine::DeclareMembers(CModelNode& node,
                                                                                  Core::IMessageLog* log) {
  std::vector<CMemberRecord> members;
  for (auto& [name, child] : node.named) {
    const CDeclared declared = DeclareType(*child, log);
    if (declared.count > 0 && !declared.type.empty() && !name.empty())
      members.push_back({declared.count, declared.type, name});
  }
  return members;
}

// The root gets no script type: its children become global variables. Their types are kept in
// m_globalTypes for CreateRoot, and the sum of their counts sizes the object set.
CASAppScriptEngine::CDeclared CASAppScriptEngine::DeclareRoot(CModelNode& root, Core::IMessageLog* log) {
  CDeclared result;
  for (const CMemberRecord& member : DeclareMembers(root, log)) {
    m_globalTypes.emplace(member.name, member.type);
    result.count += member.count;
  }
  return result;
}

// Works from the leaves up, as a node's signature and properties name the types of its children.
// Nodes with equal signatures share one generated type.
CASAppScriptEngine::CDeclared CASAppScriptEngine::DeclareType(CModelNode& node, Core::IMessageLog* log) {
  const int kind = GetObjectKind(node.object);
  const std::string standard = GetKindTypeName(kind);
  std::string typeName = standard;
  std::string ns = "Wz";
  std::int64_t count = 1;
  const std::vector<CMemberRecord> members = DeclareMembers(node, log);
  CDeclared element;
  if (!node.indexed.empty()) {
    // The first key in text order stands for all elements: its type becomes the element type, and
    // CreateElements builds the other elements by the same layout.
    const auto& [key, first] = *node.indexed.begin();
    element = DeclareType(*first, log);
    if (element.count <= 0 || element.type.empty() || key.empty()) element = {};
  }
  const bool hasElement = !element.type.empty();
  // A node with neither members nor elements needs no type of its own and uses the standard one of
  // its kind.
  if ((members.empty() && !hasElement) || !GetScriptEngine()) return {count, "Wz::" + typeName};
  if (kind == kCollectionKind && hasElement && !node.path.empty())
    m_elementCounts.emplace(node.path, element.count);
  // For a kind named K with an element type Wz::E and a member a of type Wz::T the signature is
  // "K{Wz::E[];Wz::T a;}".
  std::string signature = standard + "{" + (hasElement ? element.type + "[];" : "");
  for (const CMemberRecord& member : members) signature += member.type + " " + member.name + ";";
  signature += "}";
  if (const auto known = m_classSignatures.find(signature); known != m_classSignatures.end()) {
    typeName = known->second;
    count = hasElement ? 1 : 1 + static_cast<std::int64_t>(members.size());
  } else {
    // BuildObjects clears the signatures but not this counter, so a later load does not reuse a
    // generated name that the engine already has.
    typeName = "_" + standard + "Class" + std::to_string(++m_classCounter);
    m_classSignatures.emplace(signature, typeName);
    count = RegisterNodeType(typeName, "Wz", kind, members, element.type);
  }
  if (!node.className.empty()) {
    const auto named = m_namedClasses.find(node.className);
    // The name is tested only while no class holds it: once registered, the class itself would
    // make it look taken. When the name is refused, the node keeps the generated type.
    if (named == m_namedClasses.end() && !IsGlobalNameFree(GetScriptEngine(), node.className)) {
      if (log)
        log->Log(Core::kMessageError, (node.className + ": not a free name for a script class;").c_str(), 0);
    } else if (named == m_namedClasses.end()) {
      m_namedClasses.emplace(node.className, signature);
      // The class is a second type with the same layout as the generated one, but in the global
      // namespace, where scripts can name it without a prefix.
      count = RegisterNodeType(node.className, "", kind, members, element.type);
      typeName = node.className;
      ns.clear();
    } else if (named->second == signature) {
      typeName = node.className;
      ns.clear();
    } else if (log) {
      // Two nodes ask for one class name with different members. The first definition stays, and
      // this node keeps its generated type.
      log->Log(Core::kMessageWarning,
               (node.path + " is incompatible with previous definition of " + node.className + ":\n" +
                signature + "\nvs\n" + named->second)
                   .c_str(),
               0);
    }
  }
  return {count, ns.empty() ? typeName : ns + "::" + typeName};
}

// Registers one type and records the layout that CreateObject and Refresh follow later. A block is
// the proxy followed by one pointer per member: with a proxy of 24 bytes and 8-byte pointers the
// members sit at 24, 32 and 40. Registered offsets and created blocks must agree, or scripts read
// the wrong memory.
std::int64_t CASAppScriptEngine::RegisterNodeType(const std::string& name, const char* ns, int kind,
                                                  const std::vector<CMemberRecord>& members,
                                                  const std::string& element) {
  asIScriptEngine* engine = GetScriptEngine();
  CTypeLayout layout;
  layout.kind = kind;
  layout.element = element;
  std::size_t offset = GetProxySize(kind);
  std::int64_t count = 1;
  RegisterKindType(engine, kind, name.c_str(), element.c_str(), ns);
  for (const CMemberRecord& member : members) {
    // Read-only handles: a script cannot replace or null a child it never counted. A child
    // named by a keyword, or of a type never registered, keeps its slot but no property.
    if (IsIdentifier(engine, member.name) && IsTypeDeclared(engine, member.type)) {
      CASNamespaceScope scope(engine, ns);
      const std::string declaration = member.type + "@ const " + member.name;
      engine->RegisterObjectProperty(name.c_str(), declaration.c_str(), static_cast<int>(offset));
    }
    // Advances for a skipped property too, as CreateObject fills a slot for each member of the
    // layout.
    offset += sizeof(void*);
    count += member.count;
    layout.members.emplace_back(member.name, member.type);
  }
  // The key must equal the type name that DeclareType returns, since FindLayout searches with that
  // text.
  const std::string full = *ns ? std::string(ns) + "::" + name : name;
  m_layouts[full] = std::move(layout);
  return count;
}

// Declares the types only. It has to run before BuildObjects, which takes the types of the globals
// from m_globalTypes and clears them afterwards.
bool CASAppScriptEngine::PreCompile(const Runtime::IConstDynamicObjectsDictionary& objects,
                                    Core::IMessageLog* log) {
  const std::unique_ptr<CModelNode> root = BuildTree(objects);
  m_objectCount = DeclareRoot(*root, log).count;
  return true;
}

bool CASAppScriptEngine::BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary& objects) {
  return BuildObjects(objects, nullptr);
}

bool CASAppScriptEngine::BuildObjects(const Runtime::IConstDynamicObjectsDictionary& objects,
                                      Core::IMessageLog* log) {
  // Kept as a bare pointer and read again by RefreshTree, so the dictionary must outlive this
  // engine's use of it.
  m_dictionary = &objects;
  // Scripts built against this tree's globals keep it: a later build of the same load
  // (the skin's end after its MODEL's) brings it up to date instead of killing it.
  if (m_objects && m_moduleBuilt) {
    RefreshTree();
    return true;
  }
  const std::unique_ptr<CModelNode> root = BuildTree(objects);
  // The globals of an earlier tree cannot be unregistered: that tree stays, dead.
  if (m_objects) {
    m_objects->DisconnectAll();
    m_retired.push_back(m_objects);
  }
  m_objects = new CASObjectSet(static_cast<std::size_t>(m_objectCount > 0 ? m_objectCount : 0));
  m_objects->SetInitialised();
  m_objects->SetRoot(CreateRoot(*root, *m_objects, log));
  // These maps serve declaration only. m_layouts stays, because a later Refresh takes its types
  // from there and from m_rootSlots.
  m_globalTypes.clear();
  m_objectClasses.clear();
  m_classSignatures.clear();
  m_namedClasses.clear();
  return true;
}

const CASAppScriptEngine::CTypeLayout* CASAppScriptEngine::FindLayout(const std::string& type) const {
  const auto found = m_layouts.find(type);
  return found != m_layouts.end() ? &found->second : nullptr;
}

// Makes one block of pointers, one for each top-level name, and publishes each object as a global
// variable. m_rootSlots records the name and type behind each slot by position.
void* CASAppScriptEngine::CreateRoot(CModelNode& root, CASObjectSet& set, Core::IMessageLog* log) {
  m_rootSlots.clear();
  asIScriptEngine* engine = GetScriptEngine();
  if (!engine || root.named.empty()) return nullptr;
  auto** slots = static_cast<void**>(set.NewBlock(root.named.size() * sizeof(void*)));
  std::size_t i = 0;
  for (auto& [name, child] : root.named) {
    const auto found = m_globalTypes.find(name);
    const std::string type = found != m_globalTypes.end() ? found->second : std::string();
    void* object = type.empty() ? nullptr : CreateObject(child.get(), type, set);
    if (!type.empty()) {
      CASNamespaceScope scope(engine, "");
      const std::string declaration = type + " " + name;
      // A type that was never registered (a collection without elements) makes no object.
      const bool registered = object && IsGlobalNameFree(engine, name) && IsTypeDeclared(engine, type) &&
                              engine->RegisterGlobalProperty(declaration.c_str(), object) >= 0;
      if (!registered && log)
        log->Log(Core::kMessageError, (declaration + ": cannot create script object;").c_str(), 0);
    }
    // A slot is filled even with null, so that m_rootSlots and the block keep the same numbering.
    // An object whose registration failed stays in the tree without a global name.
    slots[i++] = object;
    m_rootSlots.emplace_back(name, object ? type : std::string());
  }
  return slots;
}

// Builds a block and, recursively, those of its members, all in the given set. The type decides
// the shape, not the node: both the proxy and the slots follow the layout.
void* CASAppScriptEngine::CreateObject(CModelNode* node, const std::string& type, CASObjectSet& set) {
  const CTypeLayout* layout = FindLayout(type);
  if (!node || !layout) return nullptr;
  const int kind = layout->kind;
  const std::size_t proxySize = GetProxySize(kind);
  void* block = set.NewBlock(proxySize + layout->members.size() * sizeof(void*));
  Runtime::IDynamicObject* object = node->object;
  // An object that lacks its type's interface gets a dead proxy of that kind.
  void* part = object && kind != kObjectKind ? object->GetInterface(GetKindInterfaceId(kind)) : nullptr;
  // Property and group proxies take the whole object, but only if it has the interface of their
  // kind.
  Runtime::IDynamicObject* whole = part ? object : nullptr;
  CASCollectionProxy* collection = nullptr;
  switch (kind) {
    case kParamKind:
      new (block) CASCaptureParamProxy(&set, static_cast<DataModel::ICaptureParam*>(part));
      break;
    case kConstParamKind:
      new (block) CASConstCaptureParamProxy(&set, static_cast<DataModel::IConstCaptureParam*>(part));
      break;
    case kStringKind:
      new (block) CASCaptureStringProxy(&set, static_cast<DataModel::ICaptureString*>(part));
      break;
    case kConstStringKind:
      new (block) CASConstCaptureStringProxy(&set, static_cast<DataModel::IConstCaptureString*>(part));
      break;
    case kCurveKind:
      new (block) CASCaptureCurveProxy(&set, static_cast<DataModel::ICaptureCurve*>(part));
      break;
    case kConstCurveKind:
      new (block) CASConstCaptureCurveProxy(&set, static_cast<DataModel::IConstCaptureCurve*>(part));
      break;
    case kSurfaceKind:
      new (block) CASCaptureSurfaceProxy(&set, static_cast<DataModel::ICaptureSurface*>(part));
      break;
    case kConstSurfaceKind:
      new (block) CASConstCaptureSurfaceProxy(&set, static_cast<DataModel::IConstCaptureSurface*>(part));
      break;
    case kPropertyKind:
      new (block) CASCaptureCustomPropertyProxy(&set, whole);
      break;
    case kConstPropertyKind:
      new (block) CASConstCaptureCustomPropertyProxy(&set, whole);
      break;
    case kGroupKind:
      new (block) CASObjectsGroupProxy(&set, whole, this);
      break;
    case kConstGroupKind:
      new (block) CASConstObjectsGroupProxy(&set, whole, this);
      break;
    case kActionKind:
      new (block) CASConstActionProxy(&set, static_cast<DataModel::Objects::IConstAction*>(part));
      break;
    case kCollectionKind: {
      // Looks up how many objects one element was counted to need; 0 if the path has no entry.
      const auto reserve = m_elementCounts.find(node->path);
      collection = new (block) CASCollectionProxy(&set, static_cast<DataModel::IConstCollection*>(part),
                                                  reserve != m_elementCounts.end() && reserve->second > 0
                                                      ? static_cast<std::size_t>(reserve->second)
                                                      : 0,
                                                  &m_changeBegin, &m_changeEnd);
      break;
    }
    case kEventKind:
      new (block) CASEventProviderProxy(&set, static_cast<Core::IEventProvider*>(part));
      break;
    default:
      new (block) CASProxyBase(&set);
      break;
  }
  auto** slots = reinterpret_cast<void**>(static_cast<char*>(block) + proxySize);
  for (std::size_t i = 0; i < layout->members.size(); ++i) {
    const auto& [name, memberType] = layout->members[i];
    const auto child = node->named.find(name);
    // Members missing from this node leave a null handle. If the first element has a and b but
    // another has only a, scripts see null for that one's b. Children unknown to the layout are
    // ignored.
    slots[i] = child != node->named.end() ? CreateObject(child->second.get(), memberType, set) : nullptr;
  }
  if (collection) CreateElements(*node, *collection, layout->element, 0);
  return block;
}

// Creates the elements not yet there and refreshes those that existed before the call. previous is
// the element count before the call, 0 for a new collection.
void CASAppScriptEngine::CreateElements(CModelNode& node, CASCollectionProxy& proxy,
                                        const std::string& elementType, std::size_t previous) {
  // An index past both the items found and the collection's count names no item: a
  // stray identifier must not make millions of empty elements.
  std::size_t bound = node.indexed.size();
  if (node.object) {
    if (auto* collection = static_cast<DataModel::IConstCollection*>(
            node.object->GetInterface(DataModel::IConstCollection::InterfaceId));
        collection && collection->GetCount() > 0)
      bound = std::max(bound, static_cast<std::size_t>(collection->GetCount()));
  }
  proxy.SetElementCount(node.indexed.size());
  for (auto& [key, child] : node.indexed) {
    const long index = IndexOf(key);
    if (index < 0 || static_cast<std::size_t>(index) >= bound) continue;
    const auto i = static_cast<std::size_t>(index);
    // Sparse indexes raise the count beyond the number of items: with "[0]", "[1]" and "[4]" it
    // starts at 3 and grows to 5.
    if (i >= proxy.GetCount()) proxy.SetElementCount(i + 1);
    CASObjectSet* element = proxy.GetElement(i);
    if (element->IsInitialised()) {
      // An initialised element at or past previous was made earlier in this same loop, by another
      // key that reads as the same number, such as "[01]" and "[1]". The first key in text order
      // wins.
      if (i < previous) Refresh(child.get(), elementType, element->GetRoot());
      continue;
    }
    element->SetInitialised();
    element->SetRoot(CreateObject(child.get(), elementType, *element));
  }
}

// Walks an existing block beside a new node tree. Proxies stay where they are, since compiled
// scripts hold their addresses; only collections gain elements.
void CASAppScriptEngine::Refresh(CModelNode* node, const std::string& type, void* block) {
  const CTypeLayout* layout = FindLayout(type);
  if (!node || !block || !layout) return;
  if (layout->kind == kCollectionKind && node->object &&
      node->object->GetInterface(DataModel::IConstCollection::InterfaceId)) {
    auto* proxy = static_cast<CASCollectionProxy*>(static_cast<CASProxyBase*>(block));
    // The count is read before CreateElements changes it, which separates old elements from new
    // ones.
    CreateElements(*node, *proxy, layout->element, proxy->GetCount());
  }
  auto** slots = reinterpret_cast<void**>(static_cast<char*>(block) + GetProxySize(layout->kind));
  for (std::size_t i = 0; i < layout->members.size(); ++i) {
    const auto& [name, memberType] = layout->members[i];
    const auto child = node->named.find(name);
    // A slot that was null at creation stays null, even if the object has appeared since.
    if (child != node->named.end() && slots[i]) Refresh(child->second.get(), memberType, slots[i]);
  }
}

void CASAppScriptEngine::OnChangeEnd() {
  // Changes may nest: a counter of 2 drops to 1 without a refresh, and the outermost end brings it
  // to 0 and refreshes once.
  if (--m_changeCounter == 0) RefreshTree();
}

void CASAppScriptEngine::RefreshTree() {
  if (!m_dictionary || !m_objects || !GetScriptEngine()) return;
  const std::unique_ptr<CModelNode> root = BuildTree(*m_dictionary);
  auto** slots = static_cast<void**>(m_objects->GetRoot());
  if (!slots) return;
  // Goes by the recorded slots, not by the new tree: a top-level name added since has no slot, and
  // following the tree's order would shift the others.
  for (std::size_t i = 0; i < m_rootSlots.size(); ++i) {
    const auto& [name, type] = m_rootSlots[i];
    const auto child = root->named.find(name);
    if (child != root->named.end() && slots[i]) Refresh(child->second.get(), type, slots[i]);
  }
}

}  // namespace Wexel::AppEngineAngelScript
