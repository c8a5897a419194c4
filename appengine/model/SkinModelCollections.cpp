/*
 * Turns the COLLECTION and FOREACH elements of a skin into collections that can make items from
 * recorded content. The pre-parse plays the content back with an item id and an index set as
 * variables, so that the identifiers inside become known. In the build a start handler opens a
 * recording and registers the collection; the end handler wraps the recorded content in an item
 * factory and gives it to that pending collection. Sources and initial counts are queued as
 * commands, since what they need may not exist yet. PreCompile works through the collections the
 * build queued and then empties the queue.
 */
#include "appengine/model/SkinModelCollections.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ModelActions.h"
#include "appengine/model/ObjectLookup.h"
#include "appengine/model/SkinModelCollectionItemFactory.h"
#include "appengine/model/SkinModelFactory.h"
#include "core/Ownership.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/SharedMetadata.h"

namespace Wexel::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

namespace {

// An absent attribute comes as null, from which a std::string must not be built; here it becomes
// empty text.
std::string TextOf(const char* text) { return text ? text : ""; }

// A COLLECTION's initial count, applied once the model is built.
class CSetCountCommand : public Core::ICommand {
 public:
  // The target is held, not owned: the collection has to be alive when the command runs.
  CSetCountCommand(Containers::ICount* target, int count) : m_target(target), m_count(count) {}
  void Execute() override { m_target->SetCount(m_count); }

 private:
  Containers::ICount* m_target;
  int m_count;
};

// Connects a FOREACH to one source, looked up as a read-only collection at the link step.
class CAddSourceCommand : public Core::TIReturnCommand<bool> {
 public:
  CAddSourceCommand(const IAppObjectsDictionary& lookup, CForEachSkinCollection* target, std::string id)
      : m_lookup(lookup), m_target(target), m_id(std::move(id)) {}
  // False when no read-only collection has the identifier; the FOREACH then lacks this source, as
  // each source has a command of its own.
  bool Execute() override {
    DataModel::IConstCollection* found =
        FindObjectOrReport<DataModel::IConstCollection>(m_lookup, m_id.c_str(), true);
    if (!found) return false;
    m_target->AddSource(m_id.c_str(), *found);
    return true;
  }

 private:
  const IAppObjectsDictionary& m_lookup;
  CForEachSkinCollection* m_target;
  std::string m_id;
};

using TCountParam =
    DataModel::TCaptureValueWrapper<Containers::ICount, DataModel::IConstParamInfo, CParamInfo, int, int>;
using TConstCountParam = DataModel::TConstCaptureValueWrapper<Containers::IConstCount,
                                                              DataModel::IConstParamInfo, CParamInfo, int>;

}  // namespace

CSkinModelCollections::CSkinModelCollections(CSkinModelFactory& factory) : m_factory(factory) {}

// Asked of the factory on each call and not kept, so a handler works with the model the factory
// has at that moment. The factory must have one by then.
ISkinModel& CSkinModelCollections::Model() const { return *m_factory.GetSkinModel(); }
ISkinModelExposure* CSkinModelCollections::Required() const { return &m_factory.GetRequiredObjects(); }
CSkinParser& CSkinModelCollections::Parser() const { return m_factory.GetParser(); }

int CSkinModelCollections::ReadImportFlags(const IConstNamedAttributes& attributes) {
  // Items inherit the skin's variables unless told not to, its templates and defines only
  // when asked.
  return CSkinParserContext::ReadImportFlags(
      attributes, CSkinParserContext::kCopyLocation | CSkinParserContext::kCopyVariables);
}

// Both elements share the pre-parse start handler, as recording begins alike for them. Their end
// handlers differ: a COLLECTION may be replayed for each index, a FOREACH is replayed once with
// variables for its sources.
void CSkinModelCollections::RegisterHandlers(bool preParse) {
  CSkinParser& p = m_factory.GetParser();
  if (preParse) {
    p.RegisterBeginElementHandler("COLLECTION", this, &CSkinModelCollections::PreParseStartCollection);
    p.RegisterEndElementHandler("COLLECTION", this, &CSkinModelCollections::PreParseEndCollection);
    p.RegisterBeginElementHandler("FOREACH", this, &CSkinModelCollections::PreParseStartCollection);
    p.RegisterEndElementHandler("FOREACH", this, &CSkinModelCollections::PreParseEndForEach);
    return;
  }
  p.RegisterBeginElementHandler("COLLECTION", this, &CSkinModelCollections::StartCollection);
  p.RegisterEndElementHandler("COLLECTION", this, &CSkinModelCollections::EndCollection);
  p.RegisterBeginElementHandler("FOREACH", this, &CSkinModelCollections::StartForEach);
  p.RegisterEndElementHandler("FOREACH", this, &CSkinModelCollections::EndForEach);
}

// ---- Pre-parse

// The content recorded for a COLLECTION or FOREACH element that ended, and what its passes read.
struct CSkinModelCollections::CRecordedItems {
  std::unique_ptr<IParsedTemplate> content;
  std::unique_ptr<CNamedAttributes> attributes;  // the element's, when the recording was ours
  std::string id;
  std::string itemId, itemIndex;  // the variables' names, from "item_name"
  CNamedAttributes variables;     // the item's id as "id[]" and its index 0
};

// Moves the attributes out of the member before any replay, because a nested element met in the
// replay stores its own there. The texts needed later are copied into the items, so they outlive
// the attributes.
bool CSkinModelCollections::EndRecordedItems(CRecordedItems& items) {
  void* owner = nullptr;
  items.content.reset(Parser().EndRecording(&owner));
  // The parser gives back the pointer passed to BeginRecording, which tells whether the kept
  // attributes belong to this recording. If not, they stay null, the id is empty and the item name
  // is "item".
  if (owner && owner == m_recordedCollection.get()) items.attributes = std::move(m_recordedCollection);
  if (!items.content) return false;
  const CNamedAttributes* a = items.attributes.get();
  items.id = a ? TextOf(a->GetAttribute("id")) : "";
  const char* name = a ? a->GetAttribute("item_name") : nullptr;
  const std::string item = name ? name : "item";
  items.itemId = item + "_id";
  items.itemIndex = item + "_index";
  // For id "mix" and item_name "row" this sets row_id to "mix[]" and row_index to "0"; without
  // item_name the variables are item_id and item_index.
  items.variables.SetAttribute(items.itemId.c_str(), (items.id + "[]").c_str());
  items.variables.SetAttribute(items.itemIndex.c_str(), "0");
  return true;
}

bool CSkinModelCollections::PreParseStartCollection(const IConstNamedAttributes& attributes) {
  // Kept here, not only by the recording: a file cut inside the element never ends it.
  m_recordedCollection = std::make_unique<CNamedAttributes>(attributes);
  // The attributes serve as the recording's owner mark and must live until EndRecording returns
  // them.
  Parser().BeginRecording(m_recordedCollection.get());
  const char* id = attributes.GetAttribute("id");
  // Not an error here: a FOREACH may go without an id, and StartCollection reports a COLLECTION
  // that has none.
  if (IsEmptyText(id)) return true;
  const std::string countId = std::string(id) + ".count";
  const bool exposed = IsAffirmed(attributes.GetAttribute("exposed"));
  // The build makes the count parameter only if its identifier is required, so an exposed or
  // persistent count is asked for here, before the build.
  if (exposed || IsAffirmed(attributes.GetAttribute("persistent"))) Required()->Expose(countId.c_str());
  if (exposed && m_factory.GetExposedObjects()) m_factory.GetExposedObjects()->Expose(countId.c_str());
  return true;
}

// Plays the content once for the prototype and then, unless preprocess_all turns it off, once per
// index. With max_count 3 it is played four times, with index 0, 0, 1 and 2, and three passes are
// charged. A bad or excessive max_count only reduces this to the single pass; the element does not
// fail.
bool CSkinModelCollections::PreParseEndCollection() {
  CRecordedItems items;
  if (!EndRecordedItems(items)) return true;
  const std::string& id = items.id;
  const CNamedAttributes* copy = items.attributes.get();
  const int maxCount = copy ? IntOr(copy->GetAttribute("max_count"), -1) : -1;
  const char* all = copy ? copy->GetAttribute("preprocess_all") : nullptr;
  // An absent attribute counts as "true"; a text other than exactly "true" means a single pass.
  bool everyIndex = !all || std::strcmp(all, "true") == 0;
  if (everyIndex && maxCount < 0) {
    m_factory.ReportWarning("COLLECTION: static requires valid finite max_count value. directive ignored");
    everyIndex = false;
  }
  if (everyIndex && maxCount > m_maxCollectionCount) {
    m_factory.ReportError("COLLECTION " + id + ": max_count " + std::to_string(maxCount) +
                          " is over the limit of " + std::to_string(m_maxCollectionCount) +
                          " items; its content is read once");
    everyIndex = false;
  }
  // Nothing below reads the attributes: the id, the limit and the decision are already copied out,
  // and the replay may recurse into nested collections.
  items.attributes.reset();
  if (!TakePreParsePass(id, 1)) return true;
  Parser().PlayContent(*items.content, &items.variables);
  // The prototype's pass and index 0's are one item's, as the prototype stands in for item 0
  // in the build: a max_count at the limit is read whole.
  for (int i = 0; everyIndex && i < maxCount; ++i) {
    if (i > 0 && !TakePreParsePass(id, maxCount)) break;
    // Only the index changes from pass to pass; the id variable keeps its "[]" form. Identifiers
    // that the content forms from the index are thus met for each value.
    items.variables.SetAttribute(items.itemIndex.c_str(), std::to_string(i).c_str());
    Parser().PlayContent(*items.content, &items.variables);
  }
  return true;
}

// With a limit of 3, three calls succeed. The fourth finds the counter at 3, reports and moves it
// to 4, so later calls fail silently until BeginPreParse sets it back to 0.
bool CSkinModelCollections::TakePreParsePass(const std::string& id, int asked) {
  if (m_preParsePasses < m_maxCollectionCount) {
    ++m_preParsePasses;
    return true;
  }
  // Nested collections multiply their passes: the skin's are spent once, and said once.
  if (m_preParsePasses++ == m_maxCollectionCount)
    m_factory.ReportError("Collection '" + id + "': " + std::to_string(asked) + " items asked for, at most " +
                          std::to_string(m_maxCollectionCount) +
                          " are read for the whole skin; the pre-parse reads no more");
  return false;
}

// Items of nested collections draw on the same budget as the outer ones, because MakeItemFactory
// passes the parent model on as owner instead of the item's own model. Null when there is no
// model.
CSkinItemBudget* CSkinModelCollections::ItemBudget() const {
  ISkinModel* root = m_factory.GetParentModel() ? m_factory.GetParentModel() : m_factory.GetSkinModel();
  return root ? root->GetItemBudget() : nullptr;
}

// A factory with a parent changes only its own per-collection cap; the shared budget is left to
// the factory without one. If that has no model yet, only the cap is stored.
void CSkinModelCollections::SetMaxCollectionCount(int count) noexcept {
  m_maxCollectionCount = count;
  if (CSkinItemBudget* budget = m_factory.GetParentModel() ? nullptr : ItemBudget()) budget->SetLimit(count);
}

// With sources a and b and the default item name, the content sees a_item_id as "a[]" and
// b_item_id as "b[]", beside the FOREACH's own item_id and item_index. There is one pass only,
// with index 0.
bool CSkinModelCollections::PreParseEndForEach() {
  CRecordedItems items;
  if (!EndRecordedItems(items)) return true;
  const CNamedAttributes* copy = items.attributes.get();
  for (const std::string& source :
       ModelActions::SplitList(copy ? copy->GetAttribute("collection_id") : nullptr, false)) {
    items.variables.SetAttribute((source + "_" + items.itemId).c_str(), (source + "[]").c_str());
  }
  items.attributes.reset();
  if (TakePreParsePass(items.id, 1)) Parser().PlayContent(*items.content, &items.variables);
  return true;
}

// ---- Build

bool CSkinModelCollections::StartCollection(const IConstNamedAttributes& attributes) {
  // Recording starts before the checks, so that the content of a refused element is held back too
  // and the end handler has a recording to end.
  Parser().BeginRecording(nullptr);
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    m_factory.ReportError("Cannot create collection, id field is empty.");
    return false;
  }
  m_importFlags = ReadImportFlags(attributes);
  auto* collection = new CSkinCollection(id);
  collection->SetItemCap(m_maxCollectionCount, m_factory.GetMessageLog());
  collection->SetItemBudget(ItemBudget());
  if (const char* itemName = attributes.GetAttribute("item_name")) collection->SetItemName(itemName);
  // Both are cleared before registration and set only after it succeeds. Otherwise the end handler
  // could attach the item factory to an earlier collection or to the one the model has just
  // destroyed.
  m_currentForEach = nullptr;
  m_currentCollection = nullptr;
  if (!Model().AddConnectedCollection(id, collection, nullptr, 1)) return false;  // destroyed by the model
  m_currentCollection = collection;
  m_factory.ApplyPersistenceFlags(id, attributes);
  const std::string countId = std::string(id) + ".count";
  if (!m_factory.IsPreParsed() && IsAffirmed(attributes.GetAttribute("exposed")) &&
      m_factory.GetExposedObjects())
    m_factory.GetExposedObjects()->Expose(countId.c_str());
  const int count = IntOr(attributes.GetAttribute("count"), 0);
  const int minCount = IntOr(attributes.GetAttribute("min_count"), 0);
  const int maxCount = IntOr(attributes.GetAttribute("max_count"), INT_MAX);
  collection->SetCountLimits(minCount, maxCount);
  // The maximum is applied last and wins over the minimum. With min_count 2 and max_count 8, a
  // count of 0 becomes 2 and 12 becomes 8; with min_count 5 and max_count 3 the result is 3.
  int initial = count < minCount ? minCount : count;
  if (initial > maxCount) initial = maxCount;
  bool ok = true;
  if (m_factory.IsRequired(countId.c_str())) ok = BuildCollectionCount(*collection, attributes, initial);
  m_collectionsToCompile.push_back(collection);
  m_factory.AddCollectionCountCommand(new CSetCountCommand(collection, initial));
  return ok;
}

// Describes the count, lets the element's attributes adjust that description, then makes it an
// integer. A failed read still registers the parameter, and the failure is returned afterwards.
bool CSkinModelCollections::BuildCollectionCount(CSkinCollection& collection,
                                                 const IConstNamedAttributes& attributes, int initial) {
  const std::string countId = std::string(collection.GetName()) + ".count";
  CParamInfo info(DataModel::kReal, collection.GetMinCount(), collection.GetMaxCount(), initial,
                  countId.c_str());
  const bool read = m_factory.ReadSubObjectRangeAttributes(info, attributes, "count");
  // Read first when a state comes back, so that the items exist before their values.
  auto* metadata = new DataModel::Objects::CMTSharedMetadata();
  // Metadata read from the attributes is carried into the new set, which is then attached in its
  // place.
  if (info.GetMetadataFactory()) metadata->AddMetadataFactory(info.GetMetadataFactory());
  metadata->AddParam(DataModel::kMetaPersistencePriority,
                     CParamInfo(DataModel::kBoolean, 0, 1, 1, "Priority", nullptr, nullptr,
                                new DataModel::Objects::CEnumToText("Off;On", 0)));
  info.AttachMetadataFactory(metadata, 1);
  info.SetType(DataModel::kInteger);
  info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), 1);
  // The parameter keeps no count of its own: it reads and writes the collection's, and the
  // collection's change event is its own.
  auto* param = new TCountParam(
      &collection, [](Containers::ICount& c) { return int(c.GetCount()); },
      [](Containers::ICount& c, int n) { c.SetCount(n); }, &collection.GetChangedEventProvider());
  param->GetInfoObject().CopyFrom(info);
  return Model().AddParam(countId.c_str(), param, Required(), 1) && read;
}

bool CSkinModelCollections::StartForEach(const IConstNamedAttributes& attributes) {
  Parser().BeginRecording(nullptr);
  const char* sources = attributes.GetAttribute("collection_id");
  if (!sources) {
    m_factory.ReportError("Cannot create \"foreach\" collection, collection_id field is empty.");
    return false;
  }
  const std::string id = TextOf(attributes.GetAttribute("id"));
  m_importFlags = ReadImportFlags(attributes);
  auto* collection = new CForEachSkinCollection(id.c_str());
  collection->SetItemCap(m_maxCollectionCount, m_factory.GetMessageLog());
  collection->SetItemBudget(ItemBudget());
  if (const char* itemName = attributes.GetAttribute("item_name")) collection->SetItemName(itemName);
  m_currentCollection = nullptr;
  m_currentForEach = nullptr;
  if (!id.empty()) {
    if (!Model().AddConnectedConstCollection(id.c_str(), collection, nullptr, 1)) return false;
  } else {
    // Without an id there is no dictionary entry to keep the collection, so the model gets it once
    // to disconnect and once, through the adapter, to destroy.
    Model().AddDisconnectable(collection, 0);
    Model().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CForEachSkinCollection>(collection));
  }
  m_currentForEach = collection;
  const std::string countId = id + ".count";
  if (IsAffirmed(attributes.GetAttribute("exposed")) && m_factory.GetExposedObjects())
    m_factory.GetExposedObjects()->Expose(countId.c_str());
  bool ok = true;
  if (m_factory.IsRequired(countId.c_str())) ok = BuildForEachCount(*collection);
  // Sources are looked up when the commands run, so a FOREACH may name a collection declared
  // further down.
  for (const std::string& source : ModelActions::SplitList(sources, false)) {
    m_factory.AddPreLinkCommand(new CAddSourceCommand(m_factory.GetLookup(), collection, source));
  }
  m_collectionsToCompile.push_back(collection);
  return ok;
}

// Read-only, unlike a COLLECTION's count: the parameter has no setter, and its range is open up to
// INT_MAX.
bool CSkinModelCollections::BuildForEachCount(CForEachSkinCollection& collection) {
  const std::string countId = std::string(collection.GetName()) + ".count";
  CParamInfo info(DataModel::kReal, 0, INT_MAX, collection.GetCount(), countId.c_str());
  // The real-valued description's texts stay when it becomes an integer.
  info.SetType(DataModel::kInteger);
  auto* param = new TConstCountParam(
      &collection, [](Containers::IConstCount& c) { return int(c.GetCount()); },
      &collection.GetChangedEventProvider());
  param->GetInfoObject().CopyFrom(info);
  return Model().AddConstParam(countId.c_str(), param, Required(), 1);
}

// Null when nothing was recorded. The import flags are those the start handler read; nested
// elements are recorded, not built, so they cannot have replaced them.
ISkinCollectionItemFactory* CSkinModelCollections::MakeItemFactory() {
  void* owner = nullptr;
  IParsedTemplate* content = Parser().EndRecording(&owner);
  if (!content) return nullptr;
  ISkinModel& itemOwner =
      m_factory.GetParentModel() ? *m_factory.GetParentModel() : *m_factory.GetSkinModel();
  auto* factory = new CSkinModelCollectionItemFactory(itemOwner, content, Parser().CopyContext(m_importFlags),
                                                      m_factory.GetMessageLog());
  factory->ShareSkinWorkerCount(m_factory.GetSkinWorkerCount());
  m_factory.ForEachApplicationAction([factory](const char* name, ICustomActionFactory& type) {
    // AddActionFactory takes its argument over, so each item factory gets clones and the skin
    // keeps its own.
    factory->AddActionFactory(name, type.Clone());
  });
  return factory;
}

// An element without content is no error: its collection stays registered, without an item
// factory.
bool CSkinModelCollections::EndCollection() {
  ISkinCollectionItemFactory* factory = MakeItemFactory();
  if (!factory) {
    m_currentCollection = nullptr;
    return true;
  }
  return AttachCollectionItemFactory(factory);
}

bool CSkinModelCollections::EndForEach() {
  ISkinCollectionItemFactory* factory = MakeItemFactory();
  if (!factory) {
    m_currentForEach = nullptr;
    return true;
  }
  return AttachForEachItemFactory(factory);
}

namespace {
// The pending collection of either kind takes the item factory; with none pending it is dropped.
template <class TCollection>
bool AttachItemFactory(TCollection*& current, ISkinCollectionItemFactory* itemFactory) {
  // The pending pointer is cleared first, so one element takes one factory; a second call finds
  // none pending and deletes what it is given.
  TCollection* collection = current;
  current = nullptr;
  if (collection) {
    collection->SetItemFactory(itemFactory);
  } else {
    delete itemFactory;
  }
  return true;
}
}  // namespace

bool CSkinModelCollections::AttachCollectionItemFactory(ISkinCollectionItemFactory* itemFactory) {
  return AttachItemFactory(m_currentCollection, itemFactory);
}

bool CSkinModelCollections::AttachForEachItemFactory(ISkinCollectionItemFactory* itemFactory) {
  return AttachItemFactory(m_currentForEach, itemFactory);
}

// ---- Link step

bool CSkinModelCollections::PreCompile() {
  bool ok = true;
  if (!m_factory.GetParentModel() || m_factory.IsPrototypeBuild()) {
    m_factory.ReportInfo("Pre-Compiling Collections...");
    // BuildPrototype stands before "&& ok" so that it runs for every collection even after one has
    // failed.
    for (CSkinCollectionBase* collection : m_collectionsToCompile) ok = collection->BuildPrototype() && ok;
    // Runs while the prototypes exist, so that the scripts can be checked against the objects
    // inside collections.
    ok = m_factory.PreCompileScriptModel() && ok;
    if (!m_factory.IsPrototypeBuild()) {
      // Two passes: all prototypes are disconnected before the first is removed. A prototype build
      // skips both and leaves its own in place.
      for (CSkinCollectionBase* collection : m_collectionsToCompile) collection->DisconnectPrototype();
      for (CSkinCollectionBase* collection : m_collectionsToCompile) collection->RemovePrototype();
    }
  }
  m_collectionsToCompile.clear();
  return ok;
}

// Drops the pointers only; the collections belong to the model. The pre-parse counter and the
// import flags stay as they are.
void CSkinModelCollections::Reset() {
  m_collectionsToCompile.clear();
  m_currentCollection = nullptr;
  m_currentForEach = nullptr;
}

}  // namespace Wexel::AppEngine
